#pragma once
// The editor component's standard commands on a syntax memo (sorting, case, comments, folding,
// display toggles, RTF copy, go to line) and the numbered bookmarks 0-9 of a memo. The text
// rules are plain functions a test drives without a display.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QList>
#include <QPair>
#include <functional>

class QLabel;
class QMenu;
class QsciScintilla;
class QStatusBar;
class QWidget;

namespace MemoText {

/// Lines sorted, letter case ignored first (then exact order for a stable result).
QStringList SortLines(QStringList lines, bool ascending);
/// Upper case letters to lower case and the other way round.
QString ToggleCase(const QString& text);
/// Lines commented: `line` before each non-blank line's first character, or, without a line
/// mark, each non-blank line wrapped in `blockStart` + " " ... " " + `blockEnd`.
QStringList CommentLines(const QStringList& lines, const QString& line, const QString& blockStart,
                         const QString& blockEnd);
/// The reverse of CommentLines; lines without the marks stay as they are.
QStringList UncommentLines(const QStringList& lines, const QString& line, const QString& blockStart,
                           const QString& blockEnd);
/// A plain RTF document of the text in one font (characters beyond ASCII as \uN escapes).
QByteArray ToRtf(const QString& text, const QString& fontFamily, int pointSize);

/// One run of characters in one style, for the HTML export.
struct TStyledRun {
    QString Text;
    QString Color;   ///< "#rrggbb"; empty for the default colour
    bool Bold = false;
    bool Italic = false;
};
/// An HTML page showing the runs in a fixed-pitch font (text escaped, line breaks kept).
QByteArray ToHtml(const QList<TStyledRun>& runs, const QString& title, const QString& fontFamily);
/// The web and ftp addresses of a text ("http://", "https://", "ftp://", "www."): start and
/// length of each, in characters, in text order.
QList<QPair<int, int>> FindLinks(const QString& text);

} // namespace MemoText

namespace MemoCommands {

/// Replaces the whole lines under the selection (or the caret's line) by fn of them, as one
/// undo step, and selects them.
void TransformLines(QsciScintilla* memo, const std::function<QStringList(const QStringList&)>& fn);
void SortLines(QsciScintilla* memo, bool ascending);
/// Indents or unindents the selected lines (or the caret's line) by one step.
void IndentLines(QsciScintilla* memo, bool indent);
void ToggleSelectionCase(QsciScintilla* memo);
void UpperSelection(QsciScintilla* memo);
void LowerSelection(QsciScintilla* memo);
/// The memo property holding the collapse level (see FullCollapse).
inline constexpr const char* CollapseLevelProperty = "tessalyCollapseLevel";
/// Folds every block nested at least as deep as the memo's collapse level (0: all of them)
/// and opens the outer ones.
void FullCollapse(QsciScintilla* memo);
void FullExpand(QsciScintilla* memo);
/// Collapses or expands the fold points of the selected lines.
void FoldSelection(QsciScintilla* memo, bool collapse);
/// Folds or unfolds the fold point that starts on the caret's line (nothing elsewhere).
void ToggleCollapse(QsciScintilla* memo);
/// Folds or unfolds the fold point around the caret.
void ToggleCollapseNearest(QsciScintilla* memo);
/// Switches folding on and off.
void ToggleFolding(QsciScintilla* memo);
void ToggleLineNumbers(QsciScintilla* memo);
void ToggleNonPrinted(QsciScintilla* memo);
void ToggleWordWrap(QsciScintilla* memo);
/// The selection (or the whole text) on the clipboard as RTF and as plain text.
void CopyAsRtf(QsciScintilla* memo);
/// Writes the text with its highlighting colours as an HTML page (atomically).
bool ExportHtml(QsciScintilla* memo, const QString& path, QString* error = nullptr);
/// Underlines the web and ftp addresses of the text with an indicator.
void UnderlineLinks(QsciScintilla* memo, int indicator);
/// Scrolls the view back to the text's first column (after the text was replaced).
void ScrollHome(QsciScintilla* memo);
/// Asks a line number (1 to the line count) and moves the caret there.
void AskGotoLine(QsciScintilla* memo, QWidget* parent);
/// The memo's line break for new lines by a line-break index (TEditorTextFormat::LineBreak):
/// 1 CR LF, 3 CR, any other LF.
void SetEolMode(QsciScintilla* memo, int lineBreak);
/// The caret's place ("column: line") in one label and "Insert" or "Overwrite" in the other.
void ShowCaretStatus(QsciScintilla* memo, QLabel* caret, QLabel* mode);

} // namespace MemoCommands

namespace EditorStatusBar {

/// A document's status bar `name` with one label a width, named `name` + "Panel" + index, each
/// at least that wide; the last one takes the rest. The labels go to `panels`.
QStatusBar* Create(QWidget* parent, const QString& name, const QList<int>& widths, QLabel** panels);

} // namespace EditorStatusBar

/// The numbered bookmarks 0-9 of a memo: gutter marks (image 8 + n), the hint "Bookmark n".
class TMemoBookmarks : public QObject {
    Q_OBJECT
public:
    /// Defines the marker images on the memo; a click in the symbol margin toggles the first free
    /// bookmark on that line (or removes the one there).
    explicit TMemoBookmarks(QsciScintilla* memo);
    void Toggle(int n);
    void Set(int n, int line);
    void Delete(int n);
    void Goto(int n);
    void Clear();
    /// Adds the submenus "Toggle bookmark" and "Goto bookmark" ("Bookmark 0".."Bookmark 9", a
    /// free one disabled under Goto) and "Clear bookmarks" to a popup menu.
    void AddMenus(QMenu* menu);
    /// Gives `owner` the keys Ctrl+Shift+0..9 (toggle) and Ctrl+0..9 (go to).
    void AddShortcuts(QWidget* owner);
    /// The line of bookmark n, -1 when not set.
    int Line(int n) const;
    /// "Bookmark n" while set, else empty.
    QString Hint(int n) const;
    /// n + 8 while set, else -1.
    int Image(int n) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QsciScintilla* m_memo;
    QObject* m_viewport = nullptr;   // the memo's viewport, whose tool tips name the bookmarks
    int m_handles[10];
    bool m_keys = false;             // AddShortcuts was called: the menus show the keys
};
