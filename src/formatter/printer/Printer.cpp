#include "formatter/printer/Printer.h"

#include "formatter/scanner/LexxerScanner.h"
#include "formatter/scanner/ScannerError.h"
#include "formatter/scanner/WordList.h"

#include <QMutex>
#include <QSet>

#include <algorithm>

namespace {

// The layouts registered by the formatter's start-up, and the dictionary every printer starts
// from (the default routines with the registered layouts over them). The dictionary is built
// once per change of the registry and handed out as a shared copy: a printer is made for every
// statement formatted, and building the dictionary each time cost more than the formatting.
struct LayoutRegistry {
    QMutex mutex;
    QHash<QString, YPrintRoutine> layouts;
    QHash<QString, YPrintRoutine> dictionary;
    bool dictionaryBuilt = false;
};

LayoutRegistry& layoutRegistry()
{
    static LayoutRegistry registry;
    return registry;
}

QHash<QString, YPrintRoutine> startingDictionary()
{
    LayoutRegistry& r = layoutRegistry();
    QMutexLocker lock(&r.mutex);
    if (!r.dictionaryBuilt) {
        r.dictionary.clear();
        for (const QString& kind : YPrinter::knownKinds())
            r.dictionary.insert(kind, YPrinter::defaultRoutine(kind));
        for (auto it = r.layouts.cbegin(); it != r.layouts.cend(); ++it)
            r.dictionary.insert(it.key(), it.value());
        r.dictionaryBuilt = true;
    }
    return r.dictionary;
}

bool isExemptFromWrap(const QString& symbol)
{
    return symbol.size() == 1
        && (symbol[0] == u',' || symbol[0] == u')' || symbol[0] == u'.' || symbol[0] == u':'
            || symbol[0] == u';');
}

// Where the line holding position pos of the text starts.
qsizetype lineStartIn(const QString& text, qsizetype pos)
{
    for (qsizetype i = pos - 1; i >= 0; --i)
        if (text.at(i) == u'\n' || text.at(i) == u'\r')
            return i + 1;
    return 0;
}

bool isKeywordText(const QString& symbol)
{
    return !symbol.isEmpty() && symbol[0].isLetter();
}

} // namespace

YPrinter::YPrinter(YDataHolder* root, TLexxerScanner* lexx) : FRoot(root)
{
    // The start-up code loads the word lists (and reports a failure); a program that
    // formats without that start-up still gets them, once.
    static const bool wordListsLoaded = PackageNameList().count() > 0 || LoadFormatterWordLists();
    Q_UNUSED(wordListsLoaded);
    if (lexx) {
        fPool = lexx->pool();
        FCmntBetween = lexx->cmntBetween;
        FCmntAfter = lexx->cmntAfter;
        FCmntInline = lexx->cmntInline;
        FHints = lexx->hints;
    }
    FDict = startingDictionary();
    reset();
}

YPrinter::~YPrinter() = default;

void YPrinter::registerLayout(const QString& kind, const YPrintRoutine& routine)
{
    LayoutRegistry& r = layoutRegistry();
    QMutexLocker lock(&r.mutex);
    r.layouts.insert(kind.toLower(), routine);
    r.dictionaryBuilt = false;
}

void YPrinter::setRoutine(const QString& kind, const YPrintRoutine& routine)
{
    FDict.insert(kind.toLower(), routine);
}

void YPrinter::reset()
{
    fOutp.clear();
    FNamedBlocks.clear();
    FListModes = {true};
    FListAlign = {true};
    FListFixed = {0};
    FListAfter.clear();
    FListBetween.clear();
    FLeft = 0;
    FLeftMost = 0;
    FLineNumber = 0;
    FRawChars = 0;
    fWrapColumn = -1;
    fListComma = {};
    fBlankPoint = {};
    fPhraseStart = {};
    fLastWord.clear();
    fLastWordEnd = -1;
    FWraps = 0;
    fTrials.clear();
}

bool YPrinter::print()
{
    reset();
    fError.clear();
    try {
        keyComments(0);
        for (const QString& c : std::as_const(FListAfter)) {
            raw(c);
            fOutp += FLineBreak;
        }
        for (const QString& c : std::as_const(FListBetween)) {
            raw(c);
            fOutp += FLineBreak;
        }
        FListAfter.clear();
        FListBetween.clear();
        if (FRawChars > 0)
            newLine();
        dispatch(FRoot);
        // Comments still waiting after the last token are written too: none is lost.
        flushComments();
        placeHints();
    } catch (const std::exception& e) {
        fError = QString::fromUtf8(e.what());
    } catch (...) {
        fError = QStringLiteral("print failed");
    }
    if (!fError.isEmpty()) {
        reset();
        return false;
    }
    return true;
}

void YPrinter::flushComments()
{
    if (FListAfter.isEmpty() && FListBetween.isEmpty()) {
        trimLineEnd(); // the last line ends in no blank either
        return;
    }
    // As at a line break, the column is not reset between after-comments: the first one
    // starts at the comment column and each further one at column 0, where it stays when
    // the text is formatted again.
    for (const QString& c : std::as_const(FListAfter)) {
        pad(FCommentRight - FRawChars);
        raw(c);
        fOutp += FLineBreak;
    }
    if (FListAfter.isEmpty())
        trimLineEnd();
    if (!FListBetween.isEmpty() && FListAfter.isEmpty() && !lineEmpty())
        fOutp += FLineBreak;
    for (const QString& c : std::as_const(FListBetween)) {
        raw(c);
        fOutp += FLineBreak;
    }
    FListAfter.clear();
    FListBetween.clear();
    FRawChars = 0;
    FLeftMost = qint32(fOutp.size());
}

void YPrinter::placeHints()
{
    if (FHints.isEmpty())
        return;
    // Where every token of the printed text starts and ends. The text holds the source's
    // tokens in the source's order (the formatter checks that afterwards), so the n-th token
    // here is the n-th token there.
    QList<std::pair<qsizetype, qsizetype>> spans;
    // Line comments padded out to the comment column with blanks: where the blanks start,
    // and where the comment starts.
    QList<std::pair<qsizetype, qsizetype>> padded;
    {
        TLexxerScanner scanner(fOutp);
        scanner.onComment = [&](const QString& comment) {
            if (!comment.startsWith(QLatin1String("--")) && !comment.startsWith(QLatin1String("//")))
                return;
            const qsizetype c = scanner.commentStart();
            qsizetype b = c;
            while (b > 0 && fOutp.at(b - 1) == u' ')
                --b;
            if (c - b >= 2 && b > 0 && fOutp.at(b - 1) != u'\t' && fOutp.at(b - 1) != u'\n'
                && fOutp.at(b - 1) != u'\r')
                padded.append({b, c});
        };
        try {
            while (scanner.yylex() != 0)
                spans.append({scanner.tokenStart(), scanner.tokenEnd()});
        } catch (const EScannerError&) {
            throw YPrintError(QStringLiteral("the printed text cannot be scanned"));
        }
    }
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };

    // Each insertion: its place in the printed text, whether it follows a token (false: it
    // comes before one), and the hints written there, in source order.
    struct Insertion {
        qsizetype at;
        bool follows;
        QStringList texts;
    };
    QList<Insertion> insertions;
    // Hints come in text order, so those of one place are neighbours.
    auto add = [&](qsizetype at, bool follows, const QString& text) {
        if (!insertions.isEmpty() && insertions.back().at == at && insertions.back().follows == follows)
            insertions.back().texts.append(text);
        else
            insertions.append({at, follows, {text}});
    };
    for (const YHint& h : std::as_const(FHints)) {
        const qsizetype count = spans.size();
        if (!h.closed) {
            // It runs to the end of the text, so it stays the last thing in it.
            add(fOutp.size(), true, h.data);
        } else if (count == 0) {
            add(0, false, h.data);
        } else if (h.startsStatement && h.before < count) {
            // First thing of a statement: with the statement's first token.
            add(spans[h.before].first, false, h.data);
        } else if (h.before >= 1 && h.before <= count) {
            // Right after the token before it, on that token's line; after the blanks that
            // end the line, if any, so none is left trailing.
            qsizetype at = spans[h.before - 1].second;
            qsizetype e = at;
            while (e < fOutp.size() && (fOutp.at(e) == u' ' || fOutp.at(e) == u'\t'))
                ++e;
            if (e > at && (e == fOutp.size() || fOutp.at(e) == u'\r' || fOutp.at(e) == u'\n'))
                at = e;
            add(at, true, h.data);
        } else {
            throw YPrintError(QStringLiteral("an optimizer hint has no place in the printed text"));
        }
    }
    // Insertions at one place: the ones that follow a token come first.
    std::stable_sort(insertions.begin(), insertions.end(), [](const Insertion& a, const Insertion& b) {
        return a.at != b.at ? a.at < b.at : (a.follows && !b.follows);
    });

    QString out;
    out.reserve(fOutp.size() + 64 * FHints.size());
    qsizetype from = 0;
    qsizetype nextPadded = 0;
    // A line comment after a hint on its line stays at the column it was padded to.
    auto copyUpTo = [&](qsizetype to) {
        for (; nextPadded < padded.size() && padded[nextPadded].first < to; ++nextPadded) {
            const auto [blanks, mark] = padded[nextPadded];
            if (blanks < from)
                continue;
            out.append(QStringView(fOutp).mid(from, blanks - from));
            const qsizetype column = mark - lineStartIn(fOutp, mark);
            const qsizetype now = out.size() - lineStartIn(out, out.size());
            out.append(QString(qBound<qsizetype>(1, column - now, mark - blanks), u' '));
            from = mark;
        }
        out.append(QStringView(fOutp).mid(from, to - from));
        from = to;
    };
    for (const Insertion& i : std::as_const(insertions)) {
        copyUpTo(i.at);
        from = i.at;
        const QString joined = i.texts.join(u' ');
        if (i.follows) {
            // A blank keeps "/" before it from making "//", and one after it keeps the next
            // token apart; none before "," ";" ")" or a line break.
            if (!out.isEmpty() && !isBlank(out.back()))
                out.append(u' ');
            out.append(joined);
            if (i.at < fOutp.size()) {
                const QChar next = fOutp.at(i.at);
                if (!isBlank(next) && next != u',' && next != u';' && next != u')')
                    out.append(u' ');
            }
        } else {
            if (!out.isEmpty() && !isBlank(out.back()))
                out.append(u' ');
            out.append(joined);
            // The blank keeps it apart from the token it comes before; a text of nothing
            // but hints ends in none.
            if (i.at < fOutp.size() && !isBlank(fOutp.at(i.at)))
                out.append(u' ');
        }
    }
    copyUpTo(fOutp.size());
    fOutp = out;
}

bool YPrinter::lineEmpty() const
{
    for (qsizetype i = FLeftMost; i < fOutp.size(); ++i)
        if (fOutp[i] != u' ' && fOutp[i] != u'\t')
            return false;
    return true;
}

void YPrinter::raw(const QString& text)
{
    fOutp += text;
    qint32 n = 0;
    for (QChar c : text)
        if (!c.isLowSurrogate())
            ++n; // columns count characters, not UTF-16 units
    FRawChars += n;
}

void YPrinter::pad(int n)
{
    if (n <= 0)
        return;
    const int c = FRawChars;
    if (!FTabs) {
        fOutp.append(QString(n, u' '));
    } else {
        const int t = qMax(1, FTabSize);
        const int k = (c + n) / t - c / t;
        if (k > 0) {
            fOutp.append(QString(k, u'\t'));
            fOutp.append(QString((c + n) % t, u' '));
        } else {
            fOutp.append(QString(n, u' '));
        }
    }
    FRawChars = c + n;
}

QString YPrinter::applyCase(const QString& text, YCases c)
{
    QString out = text;
    switch (c) {
    case ycUpper:
        for (QChar& ch : out)
            if (ch >= u'a' && ch <= u'z')
                ch = QChar(ch.unicode() - 32);
        break;
    case ycLower:
        for (QChar& ch : out)
            if (ch >= u'A' && ch <= u'Z')
                ch = QChar(ch.unicode() + 32);
        break;
    case ycInits:
        for (qsizetype i = 0; i < out.size(); ++i) {
            QChar& ch = out[i];
            if (i == 0 && ch >= u'a' && ch <= u'z')
                ch = QChar(ch.unicode() - 32);
            else if (i > 0 && ch >= u'A' && ch <= u'Z')
                ch = QChar(ch.unicode() + 32);
        }
        break;
    case ycFixed:
        break;
    }
    return out;
}

void YPrinter::cased(const QString& text, YCases c)
{
    // A word (a name, a keyword of the source) is a word of the line like any other: it may
    // start the next line, or take what it is glued to with it.
    if (!text.isEmpty() && !lineEmpty() && !wrapPhrase(text, false))
        wrapFor(widthOf(text));
    const BreakPoint start = here();
    raw(applyCase(text, c));
    noteWord(text, start);
}

namespace {

/// The words that go on a fixed phrase: a line never breaks between a word and the one
/// before it when the two stand here ("SQL SECURITY INVOKER", "NOT DETERMINISTIC",
/// "READS SQL DATA", "DEFAULT CHARSET", "ON DELETE CASCADE", "WITH GRANT OPTION").
bool continuesPhrase(const QString& before, const QString& word)
{
    static const QSet<QString> pairs = {
        QStringLiteral("SQL SECURITY"),     QStringLiteral("SECURITY INVOKER"),
        QStringLiteral("SECURITY DEFINER"), QStringLiteral("NOT DETERMINISTIC"),
        QStringLiteral("READS SQL"),        QStringLiteral("MODIFIES SQL"),
        QStringLiteral("CONTAINS SQL"),     QStringLiteral("NO SQL"),
        QStringLiteral("SQL DATA"),         QStringLiteral("DEFAULT CHARSET"),
        QStringLiteral("DEFAULT CHARACTER"), QStringLiteral("CHARACTER SET"),
        QStringLiteral("DEFAULT COLLATE"),  QStringLiteral("ON DELETE"),
        QStringLiteral("ON UPDATE"),        QStringLiteral("DELETE CASCADE"),
        QStringLiteral("UPDATE CASCADE"),   QStringLiteral("DELETE RESTRICT"),
        QStringLiteral("UPDATE RESTRICT"),  QStringLiteral("DELETE SET"),
        QStringLiteral("UPDATE SET"),       QStringLiteral("DELETE NO"),
        QStringLiteral("UPDATE NO"),        QStringLiteral("NO ACTION"),
        QStringLiteral("WITH GRANT"),       QStringLiteral("GRANT OPTION"),
        QStringLiteral("WITH ADMIN"),       QStringLiteral("ADMIN OPTION"),
        QStringLiteral("PRIMARY KEY"),      QStringLiteral("FOREIGN KEY"),
    };
    return !before.isEmpty() && pairs.contains(before + u' ' + word.toUpper());
}

} // namespace

YPrinter::BreakPoint YPrinter::here() const
{
    return {fOutp.size(), FRawChars, FLeft, FLineNumber, FNamedBlocks.size()};
}

void YPrinter::noteWord(const QString& text, const BreakPoint& start)
{
    const bool onPhrase = fLastWordEnd >= 0 && start.pos == fLastWordEnd + 1
        && fOutp.at(fLastWordEnd) == u' ' && continuesPhrase(fLastWord, text);
    if (!onPhrase)
        fPhraseStart = start;
    fLastWord = text.toUpper();
    fLastWordEnd = fOutp.size();
}

bool YPrinter::wrapPhrase(const QString& text, bool before)
{
    const bool follows = fLastWordEnd >= 0
        && ((before && fOutp.size() == fLastWordEnd)
            || (!before && fOutp.size() == fLastWordEnd + 1 && lastChar() == u' '));
    // While an inline list item is under trial, or a list item of the line can move to the
    // next one whole, that move comes first.
    if (!follows || !continuesPhrase(fLastWord, text) || fPhraseStart.pos < 0 || !fTrials.isEmpty()
        || (fListComma.pos >= 0 && fListComma.line == FLineNumber && fListComma.pos < fPhraseStart.pos))
        return false;
    if (lineLength() + (before ? 1 : 0) + widthOf(text) <= FMargin || lineEmpty())
        return false;
    const qint32 indent = wrapIndent();
    if (FRawChars <= indent)
        return false;
    const qsizetype before_size = fOutp.size();
    const qsizetype phraseOffset = before_size - fPhraseStart.pos;
    const qsizetype endOffset = before_size - fLastWordEnd;
    if (!moveAfter(fPhraseStart, indent))
        return false;
    fPhraseStart = {fOutp.size() - phraseOffset, qint32(FRawChars - phraseOffset), FLeft, FLineNumber,
                    FNamedBlocks.size()};
    fLastWordEnd = fOutp.size() - endOffset;
    if (before)
        blankWritten();
    return true;
}

void YPrinter::trimLineEnd()
{
    if (lineEmpty()) {
        // A line of nothing but its indent (tabs too) is left with nothing.
        fOutp.truncate(FLeftMost);
        FRawChars = 0;
        return;
    }
    qsizetype end = fOutp.size();
    while (end > FLeftMost && (fOutp.at(end - 1) == u' ' || fOutp.at(end - 1) == u'\t'))
        --end;
    if (end == fOutp.size())
        return;
    if (fOutp.indexOf(u'\t', end) >= 0) {
        // A tab counts to its tab stop: count the column of what stays again.
        FRawChars = 0;
        const qint32 t = qMax(1, FTabSize);
        for (qsizetype i = FLeftMost; i < end; ++i) {
            const QChar ch = fOutp.at(i);
            if (ch == u'\n')
                FRawChars = 0;
            else if (ch == u'\t')
                FRawChars = (FRawChars / t + 1) * t;
            else if (!ch.isLowSurrogate())
                ++FRawChars;
        }
    } else {
        FRawChars -= qint32(fOutp.size() - end);
    }
    fOutp.truncate(end);
}

void YPrinter::emitSymbol(const QString& symbol, bool before, bool after)
{
    // A "(" written right after a name is a call's: MySQL reads "SUM (a)" (and a line break
    // there) as something else than "SUM(a)", so it never goes to the next line.
    const QChar last = lastChar();
    const bool callParen = symbol == QLatin1String("(") && !before
        && (last.isLetterOrNumber() || last == u'_' || last == u'`');
    if (wrapPhrase(symbol, before)) {
    } else if (isExemptFromWrap(symbol) || callParen || !wrapFor(qint32(symbol.size()), before)) {
        if (before)
            blankWritten();
    }
    const BreakPoint start = here();
    if (isKeywordText(symbol))
        raw(applyCase(symbol.toUpper(), FCaseKeyword));
    else
        raw(symbol);
    noteWord(symbol, start);
    if (after)
        blankWritten();
}

bool YPrinter::wrapFor(qint32 width, bool before)
{
    // Words that stand apart (a blank before them) go to the next line when they would run
    // past the margin. Words glued to what stands before them ("DEFINER=`u`@`h`", "t.c",
    // "a*2") go with it: what follows the last blank moves to the next line when it can;
    // otherwise the glued word moves only once the line is past the margin already.
    const QChar last = lastChar();
    const bool apart = before || last == u' ' || last == u'\t';
    const qint32 extra = (before ? 1 : 0) + width;
    if (lineLength() + extra <= FMargin)
        return false;
    const qint32 indent = wrapIndent();
    // Only worth it when the new line starts further left.
    if (FRawChars <= indent || lineEmpty())
        return false;
    // The item of an inline list that does not fit goes to the next line whole.
    if (moveAfter(fListComma, indent) || (!apart && moveAfter(fBlankPoint, indent))) {
        if (lineLength() + extra <= FMargin || FRawChars <= indent)
            return false;
    }
    if (!apart && lineLength() <= FMargin)
        return false;
    wrapLine(indent);
    return true;
}

qint32 YPrinter::wrapIndent() const
{
    // A line broken at the margin goes on at the block's margin; a line that started there
    // goes on one indent step right of it, so the rest does not read as a line of its own.
    // The lines after a broken one go on in the same column while the margin stays.
    if (fWrapColumn >= 0 && fWrapLeft == FLeft)
        return fWrapColumn;
    // Where the line's text starts (after a leading comma: where its item starts).
    const qint32 t = qMax(1, FTabSize);
    qint32 column = 0;
    for (qsizetype i = FLeftMost; i < fOutp.size(); ++i) {
        const QChar ch = fOutp.at(i);
        if (ch == u'\t')
            column = (column / t + 1) * t;
        else if (ch == u' ' || (ch == u',' && i + 1 < fOutp.size() && fOutp.at(i + 1) != u' '))
            ++column;
        else
            break;
    }
    return column < FLeft ? FLeft : FLeft + FIndent;
}

namespace {

/// Thrown by a break at the margin on the line where an inline list item under trial started:
/// the item goes back and starts the next line instead.
struct ItemOverflow {
    int trial;
};

} // namespace

void YPrinter::wrapLine(qint32 indent)
{
    // The outermost list item tried on this line goes to the next line whole instead.
    for (const Trial& t : std::as_const(fTrials))
        if (t.line == FLineNumber)
            throw ItemOverflow{t.id};
    const qint32 saved = FLeft;
    FLeft = indent;
    newLine();
    FLeft = saved;
    fWrapColumn = indent;
    fWrapLeft = FLeft;
    ++FWraps;
}

void YPrinter::inlineItem(const std::function<void()>& print)
{
    const qint32 indent = wrapIndent();
    if (FRawChars <= indent || lineEmpty() || fTrials.size() >= 8) {
        print();
        return;
    }
    // Everything the item may change, to take it back.
    const qint32 leftMost = FLeftMost;
    const QString line = fOutp.mid(FLeftMost);
    const qint32 rawChars = FRawChars, left = FLeft, lineNumber = FLineNumber, wraps = FWraps,
                 wrapColumn = fWrapColumn, wrapLeft = fWrapLeft;
    const QStringList blocks = FNamedBlocks, after = FListAfter, between = FListBetween;
    const QList<bool> modesStack = FListModes, alignStack = FListAlign;
    const QList<qint32> fixedStack = FListFixed;
    const BreakPoint comma = fListComma, blank = fBlankPoint;
    const int id = ++fTrialCount;
    fTrials.append({id, FLineNumber, FRawChars});
    try {
        print();
        fTrials.removeLast();
        return;
    } catch (const ItemOverflow& o) {
        fTrials.removeLast();
        if (o.trial != id)
            throw;
    } catch (...) {
        fTrials.removeLast();
        throw;
    }
    fOutp.truncate(leftMost);
    fOutp += line;
    FLeftMost = leftMost;
    FRawChars = rawChars;
    FLeft = left;
    FLineNumber = lineNumber;
    FWraps = wraps;
    fWrapColumn = wrapColumn;
    fWrapLeft = wrapLeft;
    FNamedBlocks = blocks;
    FListAfter = after;
    FListBetween = between;
    FListModes = modesStack;
    FListAlign = alignStack;
    FListFixed = fixedStack;
    fListComma = comma;
    fBlankPoint = blank;
    wrapLine(indent);
    print();
}

bool YPrinter::moveAfter(BreakPoint& at, qint32 indent)
{
    // Only while nothing that depends on the column has been opened since the point (a
    // parenthesis, a block), no line has ended and no comment waits for the line's end.
    if (at.pos <= FLeftMost || at.pos >= fOutp.size() || at.line != FLineNumber || at.left != FLeft
        || at.blocks != FNamedBlocks.size() || !FListAfter.isEmpty() || !FListBetween.isEmpty())
        return false;
    // A comment that would start the line would be read as a comment of a line of its own
    // the next time: it stays where it is.
    const QString tail = fOutp.mid(at.pos);
    if (tail.contains(u'\t') || tail.contains(u'\n') || at.column <= indent
        || tail.startsWith(QLatin1String("/*")) || tail.startsWith(u'#')
        || tail.startsWith(QLatin1String("--")))
        return false;
    fOutp.truncate(at.pos);
    FRawChars = at.column;
    fListComma.pos = -1;
    fBlankPoint.pos = -1;
    wrapLine(indent);
    raw(tail);
    return true;
}

qint32 YPrinter::widthOf(const QString& text)
{
    // A text that spans lines (a literal) takes its first line on this one.
    qint32 n = 0;
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n')
            break;
        if (!c.isLowSurrogate())
            ++n;
    }
    return n;
}

void YPrinter::blankWritten()
{
    raw(QStringLiteral(" "));
    fBlankPoint = {fOutp.size(), FRawChars, FLeft, FLineNumber, FNamedBlocks.size()};
}

void YPrinter::word(const QString& text, bool before, bool after)
{
    if (!wrapPhrase(text, before) && !wrapFor(widthOf(text), before) && before)
        blankWritten();
    const BreakPoint start = here();
    raw(text);
    if (!text.isEmpty())
        noteWord(text, start);
    if (after)
        blankWritten();
}

void YPrinter::newLine()
{
    if (FListAfter.isEmpty()) {
        // No line ends in a blank: the one written before a word that went to the next line,
        // the blank of an empty part, the indentation of a line that stayed empty.
        trimLineEnd();
        fOutp += FLineBreak;
    } else {
        for (const QString& c : std::as_const(FListAfter)) {
            pad(FCommentRight - FRawChars);
            raw(c);
            fOutp += FLineBreak;
        }
    }
    for (const QString& c : std::as_const(FListBetween)) {
        raw(c);
        fOutp += FLineBreak;
    }
    FListAfter.clear();
    FListBetween.clear();
    FRawChars = 0;
    FLeftMost = qint32(fOutp.size());
    pad(FLeft);
    FLineNumber += 1;
    fWrapColumn = -1;
}

void YPrinter::indentLine()
{
    FLeft += FIndent;
    newLine();
}

void YPrinter::closeBlock(bool byIndent)
{
    const qint32 l = FLeft;
    if (byIndent) {
        FLeft -= FIndent;
    } else if (!FNamedBlocks.isEmpty()) {
        FLeft -= qint32(FNamedBlocks.first().size());
        FNamedBlocks.removeFirst();
    }
    if (FLeft < 0)
        FLeft = 0;
    if (l == FRawChars && lineEmpty()) {
        if (!FTabs) {
            fOutp.truncate(qMax<qsizetype>(FLeftMost, fOutp.size() - (l - FLeft)));
            FRawChars = FLeft;
        } else {
            fOutp.truncate(FLeftMost);
            FRawChars = 0;
            pad(FLeft);
        }
    }
}

void YPrinter::openBlock(const QString& text)
{
    if (FRawChars != FLeft)
        newLine();
    FLeft += qint32(text.size());
    FNamedBlocks.prepend(text);
    cased(text, FCaseKeyword);
}

void YPrinter::backUp(const QString& text, bool useBlock)
{
    int n = useBlock ? int(FNamedBlocks.value(0).size()) : int(text.size());
    const int t = qMax(1, FTabSize);
    while (n > 0 && !fOutp.isEmpty() && qsizetype(fOutp.size()) > FLeftMost) {
        const QChar c = fOutp.back();
        if (c == u'\t') {
            const int d = FRawChars % t;
            if (d != 0) {
                n -= d;
                FRawChars -= d;
            } else {
                n -= t;
                FRawChars -= t;
            }
        } else if (c == u' ') {
            n -= 1;
            FRawChars -= 1;
        } else {
            break;
        }
        fOutp.chop(1);
    }
    if (FRawChars < 0)
        FRawChars = 0;
    pad(-n);
}

void YPrinter::trim()
{
    if (!fOutp.isEmpty() && (fOutp.back() == u' ' || fOutp.back() == u'\t')) {
        fOutp.chop(1);
        FRawChars = qMax(0, FRawChars - 1);
    }
}

void YPrinter::writeComment(const QString& text)
{
    // An inline comment never breaks the line: moved to the start of a line it would be
    // read as a comment of its own line the next time, and the layout would change.
    raw(text);
    raw(QStringLiteral(" "));
}

void YPrinter::keyComments(qint32 key)
{
    const auto inl = FCmntInline.constFind(key);
    if (inl != FCmntInline.constEnd() && !inl->isEmpty()) {
        raw(QStringLiteral(" "));
        for (const YComment& c : *inl)
            writeComment(c.data);
    }
    const auto between = FCmntBetween.constFind(key);
    if (between != FCmntBetween.constEnd())
        for (const YComment& c : *between)
            FListBetween.append(c.data);
    const auto after = FCmntAfter.constFind(key);
    if (after != FCmntAfter.constEnd())
        for (const YComment& c : *after)
            FListAfter.append(c.data);
}

void YPrinter::nodeComments(const YDataHolder& node)
{
    keyComments(node.yykey);
}

void YPrinter::dispatch(YDataHolder* node)
{
    if (!node)
        return;
    const auto it = FDict.constFind(node->name);
    if (it == FDict.constEnd() || !*it)
        return;
    (*it)(*this, *node);
}

void YPrinter::listComma(bool lead)
{
    if (!modes()) {
        emitSymbol(QStringLiteral(","), false, true);
        fListComma = {fOutp.size(), FRawChars, FLeft, FLineNumber, FNamedBlocks.size()};
    } else if (FCommaTrailing) {
        emitSymbol(QStringLiteral(","));
        newLine();
    } else {
        newLine();
        if (FCommaCDMLeading)
            backUp(QStringLiteral(","), false);
        emitSymbol(QStringLiteral(","), lead, false);
    }
}

YCases YPrinter::caseOfName(const QString& name) const
{
    if (PackageNameList().contains(name))
        return FCasePackage;
    if (ExceptionNameList().contains(name))
        return FCaseException;
    return FCaseOther;
}

YDataHolder& YPrinter::requireChild(const YDataHolder& node, int i)
{
    YDataHolder* c = node.child(i);
    if (!c)
        throw YPrintError(QStringLiteral("node %1 has no child %2").arg(node.name).arg(i));
    return *c;
}
