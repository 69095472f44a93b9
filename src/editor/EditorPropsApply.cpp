/*
 * Turns the stored key mapping and highlighting items into settings and back, and puts the editor
 * settings into a QScintilla memo and its lexer. ApplyToMemo sets the widget's tabs, margins and
 * options, then binds the keys that ParseKeyMapping returns; ApplyStyles colours the lexer from
 * what ParseStyles returns. The parsers drop items they cannot read, and the formatters write the
 * same text form again. A memo carries its standard keys and its collapse level as dynamic
 * properties, so ApplyToMemo can run again on the same memo with other settings.
 */
#include "editor/EditorPropsApply.h"

#include "editor/EditorProps.h"
#include "editor/FrameecSQL.h"
#include "editor/MemoCommands.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>
#include <QVariant>

namespace EditorPropsApply {

QList<KeyBinding> ParseKeyMapping(const QStringList& items)
{
    QList<KeyBinding> out;
    for (const QString& item : items) {
        // Splitting at the first "=" keeps a key that is itself "=": "12=Ctrl+=" gives command 12
        // and the text "Ctrl+=". An item with no "=", or with nothing before it, is dropped.
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        bool ok = false;
        const int command = item.left(eq).trimmed().toInt(&ok);
        if (!ok)
            continue;
        const QString keyText = item.mid(eq + 1).trimmed();
        const QKeySequence key = QKeySequence::fromString(keyText, QKeySequence::PortableText);
        // Empty key text is kept, because it means the command has no key; the item is dropped
        // only when text is there but yields no key sequence.
        if (!keyText.isEmpty() && key.isEmpty())
            continue;
        out.append({command, key});
    }
    return out;
}

QStringList FormatKeyMapping(const QList<KeyBinding>& bindings)
{
    QStringList out;
    for (const KeyBinding& b : bindings)
        out << QString::number(b.command) + QLatin1Char('=') + b.key.toString(QKeySequence::PortableText);
    return out;
}

QList<StyleSetting> ParseStyles(const QStringList& items)
{
    QList<StyleSetting> out;
    for (const QString& item : items) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        bool ok = false;
        StyleSetting s;
        s.style = item.left(eq).trimmed().toInt(&ok);
        // "5=#0000ff,1,0" gives style 5 in blue, bold and not italic. A style outside 0 to 255 or
        // any count of parts other than three drops the item.
        const QStringList parts = item.mid(eq + 1).split(QLatin1Char(','));
        if (!ok || s.style < 0 || s.style > 255 || parts.size() != 3)
            continue;
        s.color = QColor::fromString(parts[0].trimmed());
        if (!s.color.isValid())
            continue;
        s.bold = parts[1].trimmed() == QLatin1String("1");
        s.italic = parts[2].trimmed() == QLatin1String("1");
        out.append(s);
    }
    return out;
}

QStringList FormatStyles(const QList<StyleSetting>& styles)
{
    QStringList out;
    for (const StyleSetting& s : styles)
        out << QStringLiteral("%1=%2,%3,%4")
                   .arg(s.style)
                   .arg(s.color.name())
                   .arg(s.bold ? 1 : 0)
                   .arg(s.italic ? 1 : 0);
    return out;
}

// Mixes 85 parts of the paper with 15 of the highlight in each channel, in whole numbers: paper
// 255 and highlight 48 give (21675 + 720) / 100 = 223.
QColor CaretLineColor(const QColor& paper, const QColor& highlight)
{
    const auto mix = [](int a, int b) { return (a * 85 + b * 15) / 100; };
    return QColor(mix(paper.red(), highlight.red()), mix(paper.green(), highlight.green()),
                  mix(paper.blue(), highlight.blue()));
}

// Sets only what belongs to the widget. The text background goes to the lexer in ApplyStyles; here
// it serves only to shade the caret's line. Colours without a valid setting come from the memo's
// palette.
void ApplyToMemo(QsciScintilla* memo, const EditorProps& props)
{
    memo->setTabWidth(props.TabWidth());
    memo->setIndentationWidth(props.BlockIndent());
    memo->setIndentationsUseTabs(!props.TabsAsSpaces());
    memo->setOverwriteMode(props.Overwrite());
    if (props.ShowRightMargin()) {
        memo->setEdgeMode(QsciScintilla::EdgeLine);
        memo->setEdgeColumn(props.RightMargin());
    } else {
        memo->setEdgeMode(QsciScintilla::EdgeNone);
    }
    const QPalette palette = memo->palette();
    const QColor edge = props.RightMarginColor();
    memo->setEdgeColor(edge.isValid() ? edge : palette.color(QPalette::Mid));
    const QColor gutter = props.GutterColor();
    memo->setMarginsBackgroundColor(gutter.isValid() ? gutter : palette.color(QPalette::Window));
    memo->setMarginsFont(props.LineNumbersFont());
    memo->setMarginLineNumbers(0, props.LineNumbersVisible());
    // The width is measured from the string in the line number font, so the font is set before
    // this. Five zeros leave room for five digits, and an empty string closes the margin.
    memo->setMarginWidth(0, props.LineNumbersVisible() ? QStringLiteral("00000") : QString());
    memo->setMarginWidth(1, props.GutterVisible() ? props.GutterWidth() : 0);

    if (auto* syn = qobject_cast<TSynMemo*>(memo))
        syn->SetUndoLimit(props.UndoLimit());
    memo->setProperty(MemoCommands::CollapseLevelProperty, props.CollapseLevel());
    memo->setAutoIndent(props.Option(EditorProps::AutoIndent));
    memo->setBraceMatching(props.Option(EditorProps::BraceMatching) ? QsciScintilla::SloppyBraceMatch
                                                                    : QsciScintilla::NoBraceMatch);
    memo->setIndentationGuides(props.Option(EditorProps::IndentationGuides));
    memo->setCaretLineVisible(props.Option(EditorProps::HighlightCaretLine));
    memo->setCaretLineBackgroundColor(CaretLineColor(props.Color().isValid() ? props.Color() : palette.color(QPalette::Base),
                                                     palette.color(QPalette::Highlight)));
    memo->SendScintilla(QsciScintillaBase::SCI_SETVIRTUALSPACEOPTIONS,
                        static_cast<unsigned long>(props.Option(EditorProps::ScrollPastEndOfLine)
                                                       ? QsciScintillaBase::SCVS_USERACCESSIBLE
                                                       : QsciScintillaBase::SCVS_NONE));

    // The standard keys first (noted the first time), then the mapping over them.
    QsciCommandSet* commands = memo->standardCommands();
    // The keys are noted on the memo before any mapping touches them. Later calls start by
    // restoring them, so a command dropped from the mapping gets its standard key back instead of
    // keeping the one from the earlier settings.
    QVariantMap standard = memo->property("tessalyStandardKeys").toMap();
    if (standard.isEmpty()) {
        for (QsciCommand* cmd : commands->commands())
            standard.insert(QString::number(int(cmd->command())), QVariantList{cmd->key(), cmd->alternateKey()});
        memo->setProperty("tessalyStandardKeys", standard);
    } else {
        for (QsciCommand* cmd : commands->commands()) {
            const QVariantList keys = standard.value(QString::number(int(cmd->command()))).toList();
            if (keys.size() == 2) {
                cmd->setKey(keys[0].toInt());
                cmd->setAlternateKey(keys[1].toInt());
            }
        }
    }
    for (const KeyBinding& b : ParseKeyMapping(props.KeyMapping())) {
        QsciCommand* cmd = commands->find(static_cast<QsciCommand::Command>(b.command));
        if (!cmd)
            continue;
        // Only the first chord of the sequence is used. An empty sequence gives 0, which takes the
        // command's main key away; its alternate key stays.
        const int key = b.key.isEmpty() ? 0 : b.key[0].toCombined();
        if (key != 0 && !QsciCommand::validKey(key))
            continue;
        // A key moves: the command that had it loses it.
        if (key != 0)
            if (QsciCommand* other = commands->boundTo(key); other && other != cmd) {
                if (other->key() == key)
                    other->setKey(0);
                if (other->alternateKey() == key)
                    other->setAlternateKey(0);
            }
        cmd->setKey(key);
    }
}

void ApplyStyles(QsciLexer* lexer, const EditorProps& props)
{
    for (const StyleSetting& s : ParseStyles(props.HighlightStyles())) {
        // An empty description means the lexer does not have this style, so the item is ignored.
        if (lexer->description(s.style).isEmpty())
            continue;
        lexer->setColor(s.color, s.style);
        // Starting from the style's own font keeps its family and size; only bold and italic
        // change.
        QFont font = lexer->font(s.style);
        font.setBold(s.bold);
        font.setItalic(s.italic);
        lexer->setFont(font, s.style);
    }
    const QColor paper = props.Color();
    if (paper.isValid()) {
        lexer->setDefaultPaper(paper);
        // Style -1 stands for all styles, so the background has no patches of another colour.
        lexer->setPaper(paper, -1);
    }
}

} // namespace EditorPropsApply
