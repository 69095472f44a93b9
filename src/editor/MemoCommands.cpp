/*
 * Pure text functions do the string work (sorting, case, comment marks, RTF, HTML, link search),
 * and command functions apply them to a QsciScintilla memo. A line command works out its line
 * range, selects it in byte positions, passes the text to one of the pure functions and writes the
 * result back over the selection. Folding, display and export commands talk to Scintilla directly
 * and keep no state of their own; they share a margin layout of 0 for line numbers, 1 for symbols
 * and 2 for folding. The bookmark object at the end does hold state: ten marker handles, set by
 * margin clicks, menus or keys and read back for jumps and tool tips.
 */
#include "editor/MemoCommands.h"

#include "editor/SQLEditorLogic.h"

#include <utility>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QToolTip>
#include <QVariant>
#include <Qsci/qscilexer.h>
#include <Qsci/qsciscintilla.h>
#include <algorithm>

namespace MemoText {

QStringList SortLines(QStringList lines, bool ascending)
{
    // When two lines differ only in case, the exact comparison decides, so the order does not
    // depend on the input order. For example b, a, A becomes A, a, b ascending and b, a, A
    // descending. Identical lines compare false both ways, which the sort requires of its
    // comparator.
    std::stable_sort(lines.begin(), lines.end(), [ascending](const QString& a, const QString& b) {
        int c = a.compare(b, Qt::CaseInsensitive);
        if (c == 0)
            c = a.compare(b, Qt::CaseSensitive);
        return ascending ? c < 0 : c > 0;
    });
    return lines;
}

QString ToggleCase(const QString& text)
{
    QString out = text;
    // Works one UTF-16 unit at a time, so the number of units stays the same; digits, signs and
    // surrogate halves pass through unchanged.
    for (QChar& c : out)
        c = c.isUpper() ? c.toLower() : c.isLower() ? c.toUpper() : c;
    return out;
}

QStringList CommentLines(const QStringList& lines, const QString& line, const QString& blockStart,
                         const QString& blockEnd)
{
    QStringList out;
    for (const QString& l : lines) {
        // Index of the first non-space character; it equals the line's length when the line is
        // empty or blank, and such lines are copied as they are. With the mark "--", "  x" becomes
        // "  --x", so the indentation survives; no space is added after a line mark, while block
        // marks get one on each side.
        const qsizetype first = std::find_if(l.begin(), l.end(), [](QChar c) { return !c.isSpace(); }) - l.begin();
        if (first >= l.size())
            out << l;
        else if (!line.isEmpty())
            out << l.left(first) + line + l.mid(first);
        else
            out << l.left(first) + blockStart + QLatin1Char(' ') + l.mid(first) + QLatin1Char(' ') + blockEnd;
    }
    return out;
}

QStringList UncommentLines(const QStringList& lines, const QString& line, const QString& blockStart,
                           const QString& blockEnd)
{
    QStringList out;
    for (const QString& l : lines) {
        const qsizetype first = std::find_if(l.begin(), l.end(), [](QChar c) { return !c.isSpace(); }) - l.begin();
        const QString rest = l.mid(first);
        // Only the mark itself is removed, so "  -- x" keeps the space that followed it and
        // becomes "   x". A line mark, when given, takes precedence, and block marks are then not
        // looked for.
        if (!line.isEmpty() && rest.startsWith(line)) {
            out << l.left(first) + rest.mid(line.size());
        } else if (line.isEmpty() && rest.startsWith(blockStart) && rest.trimmed().endsWith(blockEnd)) {
            QString inner = rest.trimmed();
            inner = inner.mid(blockStart.size(), inner.size() - blockStart.size() - blockEnd.size());
            if (inner.startsWith(QLatin1Char(' ')))
                inner.remove(0, 1);
            if (inner.endsWith(QLatin1Char(' ')))
                inner.chop(1);
            out << l.left(first) + inner;
        } else {
            out << l;
        }
    }
    return out;
}

QByteArray ToRtf(const QString& text, const QString& fontFamily, int pointSize)
{
    QByteArray out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern ";
    // The font name sits inside an RTF group and ends at a semicolon, so braces, backslashes,
    // semicolons and non-ASCII characters are left out to keep the font table well formed.
    for (const QChar c : fontFamily)
        if (c.unicode() < 0x80 && c != QLatin1Char('{') && c != QLatin1Char('}') && c != QLatin1Char('\\')
            && c != QLatin1Char(';'))
            out += char(c.unicode());
    // RTF gives font sizes in half points, so 10 points is written as \fs20. The space ends the
    // control word; without it, text starting with a digit would be read as part of the size.
    out += ";}}\\f0\\fs" + QByteArray::number(pointSize * 2) + ' ';
    QString normalized = text;
    // CR LF has to be replaced before the lone CR, otherwise each Windows line break would count
    // as two paragraphs.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QChar c : std::as_const(normalized)) {
        const char16_t u = c.unicode();
        if (u == '\n')
            out += "\\par\n";
        else if (u == '\t')
            out += "\\tab ";
        else if (u == '\\' || u == '{' || u == '}')
            out += '\\', out += char(u);
        else if (u < 0x80)
            out += char(u);
        else
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
    }
    out += '}';
    return out;
}

QByteArray ToHtml(const QList<TStyledRun>& runs, const QString& title, const QString& fontFamily)
{
    // The font name stands in a single-quoted CSS string inside a double-quoted attribute: single
    // quotes are removed for the first, and HTML escaping takes care of the second.
    QString out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
                  + title.toHtmlEscaped() + QStringLiteral("</title>\n</head>\n<body>\n<pre style=\"font-family: '")
                  + QString(fontFamily).remove(QLatin1Char('\'')).toHtmlEscaped() + QStringLiteral("', monospace\">");
    for (const TStyledRun& run : runs) {
        QString text = run.Text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        // Escaping comes before the span tags are put around the text, so only the text is escaped
        // and not the markup.
        text = text.toHtmlEscaped();
        QStringList style;
        if (!run.Color.isEmpty())
            style << QStringLiteral("color: ") + run.Color;
        if (run.Bold)
            style << QStringLiteral("font-weight: bold");
        if (run.Italic)
            style << QStringLiteral("font-style: italic");
        // Runs of blanks get no span even when styled, because colour and weight would not show on
        // them; this keeps the page smaller.
        if (style.isEmpty() || run.Text.trimmed().isEmpty())
            out += text;
        else
            out += QStringLiteral("<span style=\"") + style.join(QStringLiteral("; ")) + QStringLiteral("\">") + text
                   + QStringLiteral("</span>");
    }
    out += QStringLiteral("</pre>\n</body>\n</html>\n");
    return out.toUtf8();
}

QList<QPair<int, int>> FindLinks(const QString& text)
{
    // Static, so the pattern is compiled once and reused by later calls. A match runs until white
    // space, a quote, an angle bracket, a parenthesis or a backtick.
    static const QRegularExpression link(
        QStringLiteral(R"((?:\b(?:https?|ftp)://|\bwww\.)[^\s"'<>()`]+)"), QRegularExpression::CaseInsensitiveOption);
    QList<QPair<int, int>> out;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString found = m.captured(0);
        // Punctuation closing a sentence is not part of the address.
        int length = int(found.size());
        while (length > 0 && QStringLiteral(".,;:!?").contains(found.at(length - 1)))
            --length;
        if (found.left(length).endsWith(QStringLiteral("://")) || length <= 4)
            continue;
        out.append({int(m.capturedStart(0)), length});
    }
    return out;
}

} // namespace MemoText

namespace MemoCommands {

namespace {

void selectedLineRange(QsciScintilla* memo, int& first, int& last)
{
    int l1 = 0, i1 = 0, l2 = 0, i2 = 0;
    if (memo->hasSelectedText()) {
        memo->getSelection(&l1, &i1, &l2, &i2);
        // A selection ending at the start of a line leaves that line out.
        if (i2 == 0 && l2 > l1)
            --l2;
    } else {
        memo->getCursorPosition(&l1, &i1);
        l2 = l1;
    }
    first = l1;
    last = l2;
}

// TransformLines hands its callback lines split at plain LF, so this supplies the break that joins
// them again in the memo's own mode.
QString lineBreakOf(QsciScintilla* memo)
{
    switch (memo->eolMode()) {
    case QsciScintilla::EolWindows:
        return QStringLiteral("\r\n");
    case QsciScintilla::EolMac:
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\n");
    }
}

// Replaces the selection and selects the new text, so a command can be repeated on the same block.
// Scintilla positions count bytes, hence the new end comes from the UTF-8 size and not from the
// number of characters; this relies on the memo holding its text as UTF-8.
void replaceSelection(QsciScintilla* memo, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const long start = memo->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    memo->SendScintilla(QsciScintillaBase::SCI_REPLACESEL, 0UL, bytes.constData());
    memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start),
                        static_cast<long>(start + bytes.size()));
}

} // namespace

// The callback gets lines without their breaks and may return a different number of them.
void TransformLines(QsciScintilla* memo, const std::function<QStringList(const QStringList&)>& fn)
{
    int first = 0, last = 0;
    selectedLineRange(memo, first, last);
    const long start = memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
    // The line end position lies before the line break, so the break after the last line stays
    // outside the replaced block and the following line is not joined to it.
    const long end = memo->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
    memo->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), end);
    QString block = memo->selectedText();
    // Every kind of break is brought to LF before splitting, so no stray CR stays on a line to
    // disturb sorting or comment marks. A block with mixed breaks comes back with uniform ones.
    block.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = fn(block.split(QLatin1Char('\n')));
    memo->beginUndoAction();
    replaceSelection(memo, lines.join(lineBreakOf(memo)));
    memo->endUndoAction();
}

void SortLines(QsciScintilla* memo, bool ascending)
{
    TransformLines(memo, [ascending](const QStringList& l) { return MemoText::SortLines(l, ascending); });
}

void IndentLines(QsciScintilla* memo, bool indent)
{
    int first = 0, last = 0;
    selectedLineRange(memo, first, last);
    // Each line is indented by a separate call; the group lets a single undo take them all back.
    memo->beginUndoAction();
    for (int line = first; line <= last; ++line)
        indent ? memo->indent(line) : memo->unindent(line);
    memo->endUndoAction();
}

void ToggleSelectionCase(QsciScintilla* memo)
{
    // Leaves early so that no empty undo step is opened when nothing is selected.
    if (!memo->hasSelectedText())
        return;
    memo->beginUndoAction();
    replaceSelection(memo, MemoText::ToggleCase(memo->selectedText()));
    memo->endUndoAction();
}

void UpperSelection(QsciScintilla* memo)
{
    memo->SendScintilla(QsciScintillaBase::SCI_UPPERCASE);
}

void LowerSelection(QsciScintilla* memo)
{
    memo->SendScintilla(QsciScintillaBase::SCI_LOWERCASE);
}

void FullCollapse(QsciScintilla* memo)
{
    // A memo without the property reads as 0, which folds everything.
    const int keepOpen = memo->property(CollapseLevelProperty).toInt();
    if (keepOpen <= 0) {
        memo->SendScintilla(QsciScintillaBase::SCI_FOLDALL, static_cast<unsigned long>(QsciScintillaBase::SC_FOLDACTION_CONTRACT));
        return;
    }
    // Fold points of the full text: the lexer may not have reached the end yet.
    memo->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
    const int lines = memo->lines();
    // Goes from the last line up, so inner blocks get their state before the block around them is
    // folded.
    for (int line = lines - 1; line >= 0; --line) {
        const long level = memo->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
        if (!(level & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG))
            continue;
        // Fold levels are stored with a base offset and flag bits; masking and subtracting leave
        // the nesting depth, 0 for the outermost block. With a collapse level of 1, headers at
        // depth 0 are opened and those at depth 1 or more are folded.
        const int depth = int(level & QsciScintillaBase::SC_FOLDLEVELNUMBERMASK) - QsciScintillaBase::SC_FOLDLEVELBASE;
        memo->SendScintilla(QsciScintillaBase::SCI_FOLDLINE, static_cast<unsigned long>(line),
                            static_cast<long>(depth >= keepOpen ? QsciScintillaBase::SC_FOLDACTION_CONTRACT
                                                                : QsciScintillaBase::SC_FOLDACTION_EXPAND));
    }
}

void FullExpand(QsciScintilla* memo)
{
    memo->SendScintilla(QsciScintillaBase::SCI_FOLDALL, static_cast<unsigned long>(QsciScintillaBase::SC_FOLDACTION_EXPAND));
}

void FoldSelection(QsciScintilla* memo, bool collapse)
{
    int first = 0, last = 0;
    selectedLineRange(memo, first, last);
    // Lines that do not start a block are skipped, so a selection inside a block does not fold the
    // block around it.
    for (int line = last; line >= first; --line) {
        const long level = memo->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
        if (level & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG)
            memo->SendScintilla(QsciScintillaBase::SCI_FOLDLINE, static_cast<unsigned long>(line),
                                static_cast<long>(collapse ? QsciScintillaBase::SC_FOLDACTION_CONTRACT
                                                           : QsciScintillaBase::SC_FOLDACTION_EXPAND));
    }
}

void ToggleCollapse(QsciScintilla* memo)
{
    int line = 0, index = 0;
    memo->getCursorPosition(&line, &index);
    const long level = memo->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
    if (level & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG)
        memo->SendScintilla(QsciScintillaBase::SCI_TOGGLEFOLD, static_cast<unsigned long>(line));
}

void ToggleCollapseNearest(QsciScintilla* memo)
{
    int line = 0, index = 0;
    memo->getCursorPosition(&line, &index);
    const long level = memo->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
    // A header line acts on its own block; any other line asks for the header enclosing it.
    // Scintilla answers -1 when there is none, and then nothing is toggled.
    if (!(level & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG))
        line = int(memo->SendScintilla(QsciScintillaBase::SCI_GETFOLDPARENT, static_cast<unsigned long>(line)));
    if (line >= 0)
        memo->SendScintilla(QsciScintillaBase::SCI_TOGGLEFOLD, static_cast<unsigned long>(line));
}

void ToggleFolding(QsciScintilla* memo)
{
    const bool on = memo->folding() != QsciScintilla::NoFoldStyle;
    // Everything is unfolded before the fold margin goes, since lines left hidden could no longer
    // be opened by a click there.
    if (on)
        FullExpand(memo);
    memo->setFolding(on ? QsciScintilla::NoFoldStyle : QsciScintilla::BoxedTreeFoldStyle, 2);
}

void ToggleLineNumbers(QsciScintilla* memo)
{
    // This is the state to switch to. The margin counts as off when it has no numbers or no width,
    // so it is turned on in either case.
    const bool on = !memo->marginLineNumbers(0) || memo->marginWidth(0) == 0;
    memo->setMarginLineNumbers(0, on);
    // The width is measured from the text given, which makes room for five digits.
    memo->setMarginWidth(0, on ? QStringLiteral("00000") : QString());
}

void ToggleNonPrinted(QsciScintilla* memo)
{
    // The blanks' visibility alone decides the new state, and the line end marks follow it, so the
    // two agree after each call.
    const bool on = memo->whitespaceVisibility() == QsciScintilla::WsInvisible;
    memo->setWhitespaceVisibility(on ? QsciScintilla::WsVisible : QsciScintilla::WsInvisible);
    memo->setEolVisibility(on);
}

void ToggleWordWrap(QsciScintilla* memo)
{
    memo->setWrapMode(memo->wrapMode() == QsciScintilla::WrapNone ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
}

void CopyAsRtf(QsciScintilla* memo)
{
    const QString text = memo->hasSelectedText() ? memo->selectedText() : memo->text();
    const QFont font = memo->lexer() ? memo->lexer()->defaultFont() : memo->font();
    // The clipboard takes ownership of the data object, so it is not deleted here. Both formats
    // are set so that programs which do not read RTF still get the text.
    auto* data = new QMimeData;
    data->setText(text);
    // A font sized in pixels reports a point size of -1, so the size is raised to at least 1.
    data->setData(QStringLiteral("text/rtf"), MemoText::ToRtf(text, font.family(), qMax(1, font.pointSize())));
    QApplication::clipboard()->setMimeData(data);
}

// Walks the text byte by byte, gathers neighbouring bytes of one style into runs and passes them
// to MemoText::ToHtml. Without a lexer the whole text is a single unstyled run.
bool ExportHtml(QsciScintilla* memo, const QString& path, QString* error)
{
    const QByteArray bytes = memo->bytes(0, memo->length()).left(memo->length()); // without the closing NUL
    QsciLexer* lexer = memo->lexer();
    QList<MemoText::TStyledRun> runs;
    int start = 0;
    int current = -1;
    // Ends the run that began at start and has style current. The empty range at the very first
    // byte, where current is still -1, adds nothing.
    const auto close = [&](int end) {
        if (end <= start)
            return;
        MemoText::TStyledRun run;
        run.Text = QString::fromUtf8(bytes.mid(start, end - start));
        if (lexer && current >= 0) {
            run.Color = lexer->color(current).name();
            run.Bold = lexer->font(current).bold();
            run.Italic = lexer->font(current).italic();
            // Text in the lexer's default colour gets no colour of its own, so ordinary text needs
            // no span.
            if (run.Color == lexer->defaultColor().name())
                run.Color.clear();
        }
        runs << run;
    };
    const int length = int(bytes.size());
    for (int pos = 0; pos < length; ++pos) {
        const int style = lexer ? int(memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)))
                                : 0;
        // A style change inside a character's bytes does not start a run.
        if (style != current && (quint8(bytes[pos]) & 0xC0) != 0x80) {
            close(pos);
            start = pos;
            current = style;
        }
    }
    // The last run is not ended by a style change, so it is added here.
    close(length);
    const QFont font = lexer ? lexer->defaultFont() : memo->font();
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(MemoText::ToHtml(runs, QFileInfo(path).completeBaseName(), font.family()));
    // A failed write also makes commit return false, which is why the result of write is not
    // checked separately.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void UnderlineLinks(QsciScintilla* memo, int indicator)
{
    const long length = memo->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // Clearing and filling both act on the current indicator, so it must be chosen first.
    memo->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(indicator));
    // Marks of the previous run are removed, otherwise an edited address would keep its old
    // underline.
    memo->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL, length);
    const QByteArray bytes = memo->bytes(0, int(length)).left(length);
    const QString text = QString::fromUtf8(bytes);
    int charPos = 0;
    long bytePos = 0;
    for (const auto& [start, size] : MemoText::FindLinks(text)) {
        bytePos += QStringView(text).mid(charPos, start - charPos).toUtf8().size();
        const long byteLength = QStringView(text).mid(start, size).toUtf8().size();
        memo->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(bytePos), byteLength);
        bytePos += byteLength;
        charPos = start + size;
    }
}

void ScrollHome(QsciScintilla* memo)
{
    memo->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0UL);
}

void AskGotoLine(QsciScintilla* memo, QWidget* parent)
{
    int line = 0, index = 0;
    memo->getCursorPosition(&line, &index);
    bool ok = false;
    // People count lines from 1 and the memo from 0, hence the 1 added for the dialog and taken
    // off again for the caret.
    const int target = QInputDialog::getInt(parent, QStringLiteral("Go to Line Number"), QStringLiteral("Line number:"),
                                            line + 1, 1, qMax(1, memo->lines()), 1, &ok);
    if (!ok)
        return;
    memo->setCursorPosition(target - 1, 0);
    // Opens a folded block if the target line is hidden in one.
    memo->ensureLineVisible(target - 1);
    memo->setFocus();
}

// Breaks already in the text are not converted; the mode applies to new ones and to the blocks
// TransformLines writes back.
void SetEolMode(QsciScintilla* memo, int lineBreak)
{
    memo->setEolMode(lineBreak == 1   ? QsciScintilla::EolWindows
                     : lineBreak == 3 ? QsciScintilla::EolMac
                                      : QsciScintilla::EolUnix);
}

void ShowCaretStatus(QsciScintilla* memo, QLabel* caret, QLabel* mode)
{
    const long pos = memo->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // Scintilla expands tabs when it reports the column, so this is the visual column and not the
    // number of characters before the caret.
    const int column = int(memo->SendScintilla(QsciScintillaBase::SCI_GETCOLUMN, static_cast<unsigned long>(pos)));
    const int line = int(memo->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)));
    caret->setText(SQLEditorLogic::CaretText(column, line));
    mode->setText(memo->overwriteMode() ? QStringLiteral("Overwrite") : QStringLiteral("Insert"));
}

} // namespace MemoCommands

namespace EditorStatusBar {

// The caller's panels array must have room for as many pointers as there are widths. The labels
// are children of the bar and are deleted with it.
QStatusBar* Create(QWidget* parent, const QString& name, const QList<int>& widths, QLabel** panels)
{
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(name);
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < widths.size(); ++i) {
        panels[i] = new QLabel(bar);
        panels[i]->setObjectName(name + QStringLiteral("Panel") + QString::number(i));
        panels[i]->setMinimumWidth(widths[i]);
        bar->addWidget(panels[i], i + 1 == widths.size() ? 1 : 0);
    }
    return bar;
}

} // namespace EditorStatusBar

// --- bookmarks ---------------------------------------------------------------------------------------

namespace {

// Scintilla's folding uses markers 25 to 31, so this range does not collide with the fold symbols.
constexpr int BookmarkMarker = 10; // markers 10..19 are bookmarks 0..9

QPixmap bookmarkImage(int n)
{
    QPixmap image(14, 14);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2b, 0x6c, 0xb0));
    painter.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // A size in pixels keeps the digit within the 14-pixel image whatever the screen resolution.
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
    return image;
}

} // namespace

// The memo is the parent, so this object is deleted together with it and needs no separate owner.
TMemoBookmarks::TMemoBookmarks(QsciScintilla* memo)
    : QObject(memo)
    , m_memo(memo)
{
    // -1 means no marker; 0 cannot serve for that, as Delete and Line treat handles from 0 up as
    // set.
    std::fill(std::begin(m_handles), std::end(m_handles), -1);
    for (int n = 0; n < 10; ++n)
        m_memo->markerDefine(bookmarkImage(n), BookmarkMarker + n);
    // A click on a marked line removes the lowest bookmark there and stops. Otherwise the lowest
    // free number is placed: with 0 and 2 in use, the line gets 1. When all ten are in use, a
    // click on an unmarked line does nothing.
    connect(m_memo, &QsciScintilla::marginClicked, this, [this](int margin, int line, Qt::KeyboardModifiers) {
        if (margin != 1)
            return;
        for (int n = 0; n < 10; ++n)
            if (Line(n) == line) {
                Delete(n);
                return;
            }
        for (int n = 0; n < 10; ++n)
            if (Line(n) < 0) {
                Set(n, line);
                return;
            }
    });
    m_viewport = m_memo->viewport();
    m_viewport->installEventFilter(this);
}

// Whether a Goto item is enabled is settled when the menu is built and not updated afterwards. The
// key texts appear only if AddShortcuts was called earlier.
void TMemoBookmarks::AddMenus(QMenu* menu)
{
    QMenu* toggle = menu->addMenu(QStringLiteral("Toggle bookmark"));
    QMenu* go = menu->addMenu(QStringLiteral("Goto bookmark"));
    for (int n = 0; n < 10; ++n) {
        const QString caption = QStringLiteral("Bookmark ") + QString::number(n);
        QAction* set = toggle->addAction(caption, this, [this, n] { Toggle(n); });
        QAction* jump = go->addAction(caption, this, [this, n] { Goto(n); });
        jump->setEnabled(Line(n) >= 0);
        if (m_keys) // shown beside the items; the owner's actions take the keys
            for (auto [a, keys] : {std::pair{set, QStringLiteral("Ctrl+Shift+%1")}, std::pair{jump, QStringLiteral("Ctrl+%1")}}) {
                a->setShortcut(QKeySequence(keys.arg(n)));
                // With this context the menu items do not compete for the keys; if they did, Qt
                // would see two actions for one key and treat it as ambiguous.
                a->setShortcutContext(Qt::WidgetShortcut);
            }
    }
    menu->addAction(QStringLiteral("Clear bookmarks"), this, [this] { Clear(); });
}

// The actions belong to owner and fire while the focus is in it or one of its children. They call
// back into this object, which must therefore exist as long as they can be triggered.
void TMemoBookmarks::AddShortcuts(QWidget* owner)
{
    m_keys = true;
    const auto key = [owner](const QString& keys, const std::function<void()>& run) {
        auto* a = new QAction(owner);
        a->setShortcut(QKeySequence(keys));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(a, &QAction::triggered, owner, run);
        owner->addAction(a);
    };
    for (int n = 0; n < 10; ++n) {
        key(QStringLiteral("Ctrl+Shift+%1").arg(n), [this, n] { Toggle(n); });
        key(QStringLiteral("Ctrl+%1").arg(n), [this, n] { Goto(n); });
    }
}

int TMemoBookmarks::Line(int n) const
{
    // The line is asked from the memo each time, so a bookmark follows its line as text is added
    // or removed above it. A number outside 0 to 9, an unset bookmark and a marker that no longer
    // exists all give -1.
    return n < 0 || n > 9 || m_handles[n] < 0 ? -1 : m_memo->markerLine(m_handles[n]);
}

QString TMemoBookmarks::Hint(int n) const
{
    return Line(n) >= 0 ? QStringLiteral("Bookmark ") + QString::number(n) : QString();
}

int TMemoBookmarks::Image(int n) const
{
    return Line(n) >= 0 ? n + 8 : -1;
}

void TMemoBookmarks::Set(int n, int line)
{
    if (n < 0 || n > 9)
        return;
    // A number marks one line at a time, so its old marker goes first; otherwise the old mark
    // would stay in the margin with no handle left to remove it. Several different numbers may
    // share a line.
    Delete(n);
    m_handles[n] = m_memo->markerAdd(line, BookmarkMarker + n);
}

void TMemoBookmarks::Delete(int n)
{
    if (n < 0 || n > 9 || m_handles[n] < 0)
        return;
    m_memo->markerDeleteHandle(m_handles[n]);
    m_handles[n] = -1;
}

// A bookmark on the caret's line is removed; one that is unset or on another line is placed on the
// caret's line, which moves it.
void TMemoBookmarks::Toggle(int n)
{
    int line = 0, index = 0;
    m_memo->getCursorPosition(&line, &index);
    if (Line(n) == line)
        Delete(n);
    else
        Set(n, line);
}

void TMemoBookmarks::Goto(int n)
{
    const int line = Line(n);
    if (line < 0)
        return;
    m_memo->setCursorPosition(line, 0);
    m_memo->ensureLineVisible(line);
    m_memo->setFocus();
}

void TMemoBookmarks::Clear()
{
    for (int n = 0; n < 10; ++n)
        Delete(n);
}

bool TMemoBookmarks::eventFilter(QObject* watched, QEvent* event)
{
    // Compared by pointer only: while the memo is destroyed its viewport still gets events, and
    // the memo must not be called then.
    if (event->type() == QEvent::ToolTip && watched == m_viewport) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Only the line number and symbol margins show bookmark hints; over the text and the fold
        // margin the event goes on as usual.
        if (help->pos().x() < m_memo->marginWidth(0) + m_memo->marginWidth(1)) {
            // Only the line under the mouse matters, so the x coordinate is given as 0.
            const long pos = m_memo->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMPOINT, 0UL,
                                                   static_cast<long>(help->pos().y()));
            const int line = int(m_memo->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(pos)));
            QStringList hints;
            for (int n = 0; n < 10; ++n)
                if (Line(n) == line)
                    hints << Hint(n);
            if (!hints.isEmpty()) {
                QToolTip::showText(help->globalPos(), hints.join(QLatin1Char('\n')), m_memo);
                // Marks the event as handled, so the viewport does not go on to process it and
                // replace the hint.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
