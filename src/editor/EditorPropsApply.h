#pragma once
// Puts the shared editor settings into an editor: colours, tabs and indentation, margins,
// overwrite mode, the key mapping and the SQL highlighting styles.
#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

class EditorProps;
class QsciLexer;
class QsciScintilla;

namespace EditorPropsApply {

/// One entry of the key mapping: an editor command (QsciCommand::Command) and its key.
struct KeyBinding {
    int command = 0;
    QKeySequence key;
};
/// The key mapping items ("command id=key") as bindings; unreadable items are skipped.
QList<KeyBinding> ParseKeyMapping(const QStringList& items);
QStringList FormatKeyMapping(const QList<KeyBinding>& bindings);

/// One highlighting style of the SQL lexer.
struct StyleSetting {
    int style = 0;
    QColor color;
    bool bold = false;
    bool italic = false;
};
/// The highlighting items ("style=#rrggbb,bold,italic" with 1 or 0) as settings.
QList<StyleSetting> ParseStyles(const QStringList& items);
QStringList FormatStyles(const QList<StyleSetting>& styles);

/// The shade of the caret's line: the text background with a touch of the selection colour,
/// so the line stands out and its text stays as readable as the rest.
QColor CaretLineColor(const QColor& paper, const QColor& highlight);

/// The memo's settings: tabs and indentation, overwrite, right margin and its colour, the
/// background, line numbers and gutter, and the key mapping (commands not in the mapping keep
/// their standard keys).
void ApplyToMemo(QsciScintilla* memo, const EditorProps& props);
/// The highlighting styles on a lexer (its other styles keep their colours); `font` is the
/// editor font the styles are based on.
void ApplyStyles(QsciLexer* lexer, const EditorProps& props);

} // namespace EditorPropsApply
