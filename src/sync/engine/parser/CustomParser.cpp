/*
 * Turns a script into a stream of symbols and offers the helpers a dialect parser builds on.
 * ParseScript joins the lines into one buffer, ParseLoaded runs ParseText over it and then frees
 * it. NextSy skips blanks and calls ScanSymbol, which leaves its result in Sy with Ident, StrVal,
 * IntVal or FloatVal. The reading state is shared by the scanning methods: ch is the current
 * character and ix the 1-based position after it, so ch stands at ix - 1. Errors, log lines and
 * progress go to the parser's own listeners first.
 */
#include "sync/engine/parser/CustomParser.h"

#include "sync/engine/CustomDBStructure.h"
#include "sync/engine/FldData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/parser/CustomExtract.h"

#include <QStringEncoder>

#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Display names for the symbol numbers, used in messages and logs. They share the list with the
// real keywords, but none is made of identifier characters alone, so a word of the script does not
// match them.
const TResWordSymb kBaseSymbols[] = {
    {"<EOF>", 0}, {"<Ident>", 1}, {"<Float value>", 2}, {"<String value>", 3},
    {"<Integer value>", 4}, {"<(>", 5}, {"<)>", 6}, {"<,>", 7}, {"<->", 8}, {"<+>", 9},
    {"<*>", 10}, {"</>", 11}, {"<Terminator>", 12}, {"<;>", 13}, {"<=>", 14}, {"<.>", 15},
    {"<:>", 16}, {"<||>", 17}, {"\"<\"", 18}, {"\">\"", 19}, {"\"<=\"", 20}, {"\">=\"", 21},
    {"[<>]", 22}, {"<==>", 23}, {"<[>", 24}, {"<]>", 25}, {"<@>", 26}, {"\\", 27}, {"%", 28},
    {"<&>", 29},
    {"<!>", TCustomParser::syExclamation}, {"<~>", TCustomParser::syTilde},
    {"<^>", TCustomParser::syCaret}, {"<|>", TCustomParser::syBar},
};

// Changes ASCII letters only, without regard to locale; ReadNumber uses it so that "1.5e3" and
// "1.5E3" read alike.
inline char16_t upperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

} // namespace

// The index is the character code and the table ends at 127, so a lookup needs a range test first.
// Digits count as identifier characters here, which is why ScanSymbol tests for a number before it
// tests for a word.
const bool TCustomParser::sIdentChars[128] = {
    // 0..31
    false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
    false, false, false, false, false, false, false, false, false, false, false, false, false, false, false, false,
    // ' ' ! " # $ % & ' ( ) * + , - . /
    false, false, false, false, true, false, false, false, false, false, false, false, false, false, false, false,
    // 0..9 : ; < = > ?
    true, true, true, true, true, true, true, true, true, true, false, false, false, false, false, false,
    // @ A..O
    false, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true,
    // P..Z [ \ ] ^ _
    true, true, true, true, true, true, true, true, true, true, true, false, false, false, false, true,
    // ` a..o
    false, true, true, true, true, true, true, true, true, true, true, true, true, true, true, true,
    // p..z { | } ~ DEL
    true, true, true, true, true, true, true, true, true, true, true, false, false, false, false, false,
};

TCustomParser::TCustomParser(TObjs* aObjs)
    : Objs(aObjs)
    , fMsgMngr(std::make_unique<TMsgManager>())
    , fResWordList(std::make_unique<TResWordList>())
{
    // A plain alias of the list; fResWordList remains the owner.
    aResWordList = fResWordList.get();
    InitResWords();
    DebugLogOptions = {};
    SetTermStr(QStringLiteral(";"));
}

TCustomParser::~TCustomParser()
{
    UnloadText();
}

void TCustomParser::InitResWords()
{
    for (const auto& s : kBaseSymbols)
        fResWordList->AddResWord(QString::fromLatin1(s.Ident), s.Sy);
}

void TCustomParser::SetDatabaseType(TDatabaseType Value)
{
    fDatabaseType = Value;
    if (Objs)
        Objs->SetDatabaseType(Value);
}

void TCustomParser::SetTermStr(const QString& s)
{
    fTermStr = s;
    fTermStrLen = int(s.size());
}

QString TCustomParser::db_prefix() const
{
    return Objs ? Objs->db_prefix() : QString();
}

// ---- text ----------------------------------------------------------------------------------

void TCustomParser::UnloadText()
{
    fText.clear();
    fLatin1.clear();
    fData = nullptr;
    fBytes = nullptr;
    fLen = 0;
    fHasText = false;
    // Pages obtained by ParseScript are unmapped here; text held in fText or fLatin1 was freed by
    // the clears above.
    if (fPages)
        munmap(fPages, fPagesSize);
    fPages = nullptr;
    fPagesSize = 0;
    fReleaseAt = INT_MAX;
}

void TCustomParser::SetReleaseAt()
{
    // INT_MAX means that no release is due: the text is not in pages of its own, or releasing is
    // switched off.
    if (!fPages || fReleaseStep <= 0) {
        fReleaseAt = INT_MAX;
        return;
    }
    // The threshold is a character count while the released amount is in bytes. With nothing
    // released and a step of 1000000, it is 1000000 for one-byte text and 500000 for two-byte
    // text.
    const size_t next = (fReleasedBytes + size_t(fReleaseStep)) / CharBytes();
    fReleaseAt = next >= size_t(INT_MAX) ? INT_MAX : int(next);
}

void TCustomParser::ReleaseReadText()
{
    if (!fPages)
        return;
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    // StBegPos is 1-based: the characters before index StBegPos - 1 belong to earlier statements.
    const size_t end = size_t(StBegPos - 1) * CharBytes() / page * page;
    // Only whole pages go back, so end is rounded down: with pages of 4096 bytes and StBegPos
    // 5001, one-byte text gives 4096 and two-byte text 8192. The mark moves forward only. Released
    // pages of an anonymous mapping read as zeros afterwards, so positions before the current
    // statement must not be read again.
    if (end > fReleasedBytes) {
        madvise(static_cast<char*>(fPages) + fReleasedBytes, end - fReleasedBytes, MADV_DONTNEED);
        fReleasedBytes = end;
    }
    SetReleaseAt();
}

void TCustomParser::LoadText(QString text)
{
    UnloadText();
    // The text is moved into the member before its address is taken, since the scanner reads
    // through that pointer until UnloadText.
    fText = std::move(text);
    StartText(nullptr, fText.constData(), fText.size());
}

void TCustomParser::LoadLatin1Text(QByteArray text)
{
    UnloadText();
    fLatin1 = std::move(text);
    StartText(fLatin1.constData(), nullptr, fLatin1.size());
}

QString TCustomParser::TextMid(qsizetype i, qsizetype n) const
{
    // Here i is a 0-based index. A start outside the text gives an empty string, and a length
    // running past the end is cut.
    if (i < 0 || i >= fLen || n <= 0)
        return {};
    n = std::min(n, fLen - i);
    // Text before the statement being read has been handed back: no reader looks there.
    Q_ASSERT(!fPages || size_t(i) * CharBytes() >= fReleasedBytes);
    return fBytes ? QString::fromLatin1(fBytes + i, n) : QString(fData + i, n);
}

void TCustomParser::StartText(const char* bytes, const QChar* data, qsizetype len)
{
    // Exactly one of the two pointers is set by the callers, and it tells the readers whether the
    // text has one or two bytes a character.
    fBytes = bytes;
    fData = data;
    fLen = len;
    fHasText = true;
    ix = 1;
    Line = 1;
    ChPos = 1;
    ch = 0;
    Sy = syEOF;
    SyBegPos = 0;
    SyTokPos = 0;
    StBegPos = 0;
    // Loads the first character into ch, after which ix is 2. The scanning methods rely on this
    // lookahead being filled, so it comes after the resets.
    NextCh();
}

QString TCustomParser::TextAt(int pos, int count) const
{
    if (!fHasText || count <= 0 || pos < 1 || pos > fLen)
        return {};
    // Positions are 1-based here and 0-based in TextMid.
    return TextMid(pos - 1, count);
}

namespace {

/// The size of the lines joined with CR LF, each line break inside a line (a bare CR or LF, or
/// CR LF) made CR LF too; \a latin1 tells whether every character lies in Latin-1.
/// True when \a line holds a CR or an LF (most lines of a script do not: the fast paths below).
bool hasLineBreak(const QString& line)
{
    return line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'));
}

qsizetype joinedSize(const QStringList& lines, bool& latin1)
{
    // There is one CR LF fewer than there are lines. For "a\nb" and "c" the size is 2 for the
    // join, 3 and 1 for the lines and 1 for the bare LF made CR LF, together 7.
    qsizetype size = lines.isEmpty() ? 0 : 2 * (lines.size() - 1);
    latin1 = true;
    for (const QString& l : lines) {
        const qsizetype len = l.size();
        size += len;
        if (latin1 && !QtPrivate::isLatin1(QStringView(l)))
            latin1 = false;
        if (!hasLineBreak(l))
            continue;
        const char16_t* d = reinterpret_cast<const char16_t*>(l.constData());
        for (qsizetype i = 0; i < len; ++i) {
            const char16_t c = d[i];
            // A CR LF pair already counts as two characters, so its LF is stepped over. This must
            // agree with joinInto, which writes into a buffer of just this size.
            if (c == u'\r' && i + 1 < len && d[i + 1] == u'\n')
                ++i;
            else if (c == u'\r' || c == u'\n')
                ++size;
        }
    }
    return size;
}

/// Copies a line without line breaks into \a out; returns the end of the copy.
char* copyPlainLine(const QString& line, char* out, QStringEncoder& latin1)
{
    return latin1.appendToBuffer(out, QStringView(line));
}

char16_t* copyPlainLine(const QString& line, char16_t* out, QStringEncoder&)
{
    std::memcpy(out, line.constData(), size_t(line.size()) * sizeof(char16_t));
    return out + line.size();
}

/// Writes the lines joined with CR LF into \a out (of the joined size), each line break inside a
/// line made CR LF; with \a release, each line is let go as soon as it is written.
template <typename Char> void joinInto(QStringList& lines, Char* out, bool release)
{
    QStringEncoder latin1(QStringConverter::Latin1);
    for (qsizetype n = 0; n < lines.size(); ++n) {
        if (n > 0) {
            *out++ = Char('\r');
            *out++ = Char('\n');
        }
        // Reading through a const view keeps the access from detaching the list, which would copy
        // it when it is shared.
        const QString& l = std::as_const(lines)[n];
        if (!hasLineBreak(l)) {
            out = copyPlainLine(l, out, latin1);
            if (release)
                lines[n] = QString();
            continue;
        }
        const char16_t* d = reinterpret_cast<const char16_t*>(l.constData());
        const qsizetype len = l.size();
        for (qsizetype i = 0; i < len; ++i) {
            const char16_t c = d[i];
            if (c != u'\r' && c != u'\n') {
                *out++ = Char(c);
                continue;
            }
            *out++ = Char('\r');
            *out++ = Char('\n');
            // The pair was written as one break, so its LF is skipped; otherwise it would come out
            // as a second CR LF.
            if (c == u'\r' && i + 1 < len && d[i + 1] == u'\n')
                ++i;
        }
        if (release)
            lines[n] = QString();
    }
}

} // namespace

void TCustomParser::ParseScript(const QStringList& aScript, TObjs* aObjs)
{
    // The copy shares its data with the caller's list. The overload below then sees a list that is
    // not detached and leaves the lines as they are.
    QStringList lines = aScript;
    ParseScript(std::move(lines), aObjs);
}

void TCustomParser::ParseScript(QStringList&& aScript, TObjs* aObjs)
{
    Objs = aObjs;
    QStringList lines = std::move(aScript);
    const int lineCount = int(lines.size());
    // The text is held in one byte a character when it can be (DDL mostly is ASCII). A list
    // the caller still shares keeps its lines: letting them go here would only copy the list.
    const bool release = lines.isDetached();
    bool latin1 = true;
    const qsizetype size = joinedSize(lines, latin1);
    // In pages of its own, the text read so far goes back to the system as the parse goes on.
    UnloadText();
    fReleasedBytes = 0;
    // At least one byte is asked for, because mapping a length of zero fails even though an empty
    // script is valid.
    const size_t bytes = size_t(std::max<qsizetype>(size, 1)) * (latin1 ? 1 : 2);
    const auto join = [&](void* out) {
        if (latin1)
            joinInto(lines, static_cast<char*>(out), release);
        else
            joinInto(lines, static_cast<char16_t*>(out), release);
        // The text now lives in the buffer, so this reference to the list is dropped before the
        // parse starts.
        lines = QStringList();
    };
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // If the mapping fails, the same join fills an ordinary Qt buffer. The parse then works the
    // same way, without handing read text back on the way.
    if (pages != MAP_FAILED) {
        join(pages);
        fPages = pages;
        fPagesSize = bytes;
        if (latin1)
            StartText(static_cast<const char*>(pages), nullptr, size);
        else
            StartText(nullptr, static_cast<const QChar*>(pages), size);
        // Must come after fPages is set, since without pages the threshold stays at INT_MAX.
        SetReleaseAt();
    } else if (latin1) {
        QByteArray text(size, Qt::Uninitialized);
        join(text.data());
        LoadLatin1Text(std::move(text));
    } else {
        QString text(size, Qt::Uninitialized);
        join(text.data());
        LoadText(std::move(text));
    }
    ParseLoaded(lineCount, aObjs);
}

void TCustomParser::ParseLoaded(int lineCount, TObjs* aObjs)
{
    Objs = aObjs;
    fLinesCount = lineCount;
    DoProgress();
    DoLog(QStringLiteral("Parse Script: ") + fScriptFileName);
    ParseText();
    // The text is gone before AfterParseScript runs, so TextAt gives empty strings there. Whatever
    // that step needs has to be taken during ParseText.
    UnloadText();
    AfterParseScript();
}

// ---- characters ----------------------------------------------------------------------------

bool TCustomParser::SkipBlanks()
{
    bool skipped = false;
    while (ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u' ') {
        if (ch == u' ' || ch == u'\t') {
            // A run of blanks and tabs is measured first and stepped over in one go: starting at
            // position 10 with three blanks, end becomes 13 and SkipRun gets 3. Line breaks go
            // through NextCh one at a time, because SkipRun does not touch Line.
            int end = ix - 1;
            while (end <= fLen && (TextCh(end - 1) == u' ' || TextCh(end - 1) == u'\t'))
                ++end;
            if (end > ix - 1)
                SkipRun(end - (ix - 1));
            else
                NextCh(); // a Ctrl-Z read as a blank
        } else {
            NextCh();
        }
        skipped = true;
    }
    return skipped;
}

void TCustomParser::BeforeScan()
{
    // Clears the last word, so a symbol without text does not carry it into messages and logs.
    Ident.clear();
    while (ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u' ')
        NextCh();
}

void TCustomParser::AfterScan() {}

void TCustomParser::SkipRun(int n)
{
    if (n <= 0)
        return;
    // The lookahead is the first of the run: step over n - 1 characters directly, then read on.
    ix += n - 1;
    ChPos += n - 1;
    NextCh();
}

void TCustomParser::ReadIdent()
{
    // For "name " at the start of the text, ix is 2 and start 1; end stops at 5, the blank, and
    // four characters are taken. The text is read by position, so it does not matter that SkipRun
    // has already moved on.
    const int start = ix - 1;
    // Identifier characters hold no line break: measure the word, then step over it at once.
    int end = start + 1;
    while (end <= fLen && IsIdentChar(TextCh(end - 1)) && TextCh(end - 1) != 26)
        ++end;
    SkipRun(end - start);
    Ident = TextMid(start - 1, end - start);
}

void TCustomParser::ReadWord()
{
    const int start = ix - 1;
    int end = start + 1;
    while (end <= fLen && IsIdentChar(TextCh(end - 1)) && TextCh(end - 1) != 26)
        ++end;
    const qsizetype at = start - 1, n = end - start;
    // The word is looked up straight in the source buffer, so no string is built just to find out
    // whether it is a keyword.
    const int sy = fBytes ? fResWordList->Find(QLatin1StringView(fBytes + at, n))
                          : fResWordList->Find(QStringView(fData + at, n));
    if (sy < 0) {
        Sy = syIdent;
        SkipRun(int(n));
        Ident = TextMid(at, n);
        return;
    }
    // Keywords come back often: their text is kept, not read into a new string each time.
    QString& text = fKeywordText[sy];
    // The kept text is reused only if it has the same spelling as the source. Otherwise it is
    // replaced, so Ident shows a keyword as the script wrote it.
    bool same = text.size() == n;
    for (qsizetype i = 0; same && i < n; ++i)
        same = text.at(i).unicode() == TextCh(at + i);
    if (!same)
        text = TextMid(at, n);
    Sy = (unsigned char)sy;
    SkipRun(int(n));
    Ident = text;
}

qint64 TCustomParser::ReadNumber()
{
    StrVal.clear();
    if (ch == 0) {
        ErrMsg(QStringLiteral("Missing: Integer(Float) value..."));
        return 0;
    }
    // Digits, one point, one exponent "E" with one sign after it; the character after the
    // current one decides whether the number goes on. Numbers hold no line break, so the text
    // is measured first and stepped over at once.
    bool allowDot = true, allowE = true, allowSign = false;
    // In "12.5E-3," the point closes allowDot, the E closes allowE and opens allowSign, and the
    // minus closes that again. The comma ends the number, giving StrVal "12.5E-3" and FloatVal
    // 0.0125. The first character is taken untested, since ScanSymbol calls this on a digit or on
    // a point before a digit.
    const int first = ix - 1;
    int last = first;
    for (;;) {
        const char16_t next = upperAscii(CharAt(last + 1));
        bool ok;
        if (next >= u'0' && next <= u'9')
            ok = true;
        else if (next == u'.')
            ok = allowDot;
        else if (next == u'E')
            ok = allowE;
        else if (next == u'+' || next == u'-')
            ok = allowSign;
        else
            ok = false;
        if (!ok)
            break;
        if (next == u'.') {
            allowDot = false;
        } else if (next == u'E') {
            allowSign = true;
            allowDot = false;
            allowE = false;
        } else if (next == u'+' || next == u'-') {
            allowSign = false;
        }
        ++last;
    }
    StrVal = TextMid(first - 1, last - first + 1);
    SkipRun(last - first + 1);
    // The point alone decides between integer and float.
    if (!StrVal.contains(QLatin1Char('.'))) {
        Sy = syInteger;
        bool ok = false;
        IntVal = StrVal.toLongLong(&ok);
        if (!ok)
            IntVal = 0; // the text in StrVal is what counts
        return IntVal;
    }
    Sy = syFloat;
    FloatVal = StrVal.toDouble();
    return IntVal;
}

QString TCustomParser::ReadQuoted()
{
    const char16_t quote = ch;
    // Backslash escapes hold for MySQL strings, but not for names in backquotes, where a backslash
    // is an ordinary character.
    const bool mysqlEscapes = fDatabaseType == dbMySQL && quote != u'`';
    QString value;
    NextCh();
    for (;;) {
        if (ch == 0 && TextExhausted())
            break; // never closed: ends at the end of the text
        if (ch == quote) {
            // A doubled quote stands for one quote inside the value, so 'it''s' gives it's. Both
            // characters are consumed before reading on.
            if (PeekCh() == quote) {
                value += QChar(quote);
                NextCh();
                NextCh();
                continue;
            }
            NextCh();
            break;
        }
        // The position test catches a backslash that is the very last character. It has nothing to
        // escape and is taken as plain text below.
        if (mysqlEscapes && ch == u'\\' && !(PeekCh() == 0 && qsizetype(ix) > fLen)) {
            NextCh();
            switch (ch) {
            case u'r': value += QChar(u'\r'); break;
            case u'n': value += QChar(u'\n'); break;
            case u't': value += QChar(u'\t'); break;
            case u'b': value += QChar(8); break;
            case u'z': case u'Z': value += QChar(26); break;
            case u'0': value += QChar(0); break;
            case u'%': case u'_':
                // The server keeps the backslash of these two (they are LIKE escapes).
                value += QChar(u'\\');
                value += QChar(ch);
                break;
            default: value += QChar(ch); break;
            }
            NextCh();
            continue;
        }
        // A run of plain characters (no quote, backslash, line feed or Ctrl-Z) is taken at once.
        int end = ix - 1;
        // The run stops at a line feed because SkipRun does not count lines. It also stops at
        // Ctrl-Z and at a zero character, which are left to NextCh and the end test above.
        while (end <= fLen) {
            const char16_t c = TextCh(end - 1);
            if (c == quote || c == u'\\' || c == u'\n' || c == 26 || c == 0)
                break;
            ++end;
        }
        if (end > ix - 1) {
            if (fBytes)
                value.append(QLatin1StringView(fBytes + (ix - 2), end - (ix - 1)));
            else
                value.append(fData + (ix - 2), end - (ix - 1));
            SkipRun(end - (ix - 1));
            continue;
        }
        value += QChar(ch);
        NextCh();
    }
    return value;
}

QString TCustomParser::ReadParenExpr()
{
    // A zero character in the middle of the text is skipped like a blank; just the exhausted text
    // ends the search.
    while (ch == 0 || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u' ') {
        if (ch == 0 && TextExhausted())
            break;
        NextCh();
    }
    QString expr;
    int depth = 0;
    // The result keeps the outer parentheses. For "(a,(b))c" the depth goes 1, 2, 1, 0, the result
    // is "(a,(b))" and ch is left on c. Without an opening parenthesis the result is empty, and an
    // unclosed one runs to the end of the text.
    if (ch == u'(') {
        do {
            if (ch == u'(')
                ++depth;
            else if (ch == u')')
                --depth;
            expr += QChar(ch);
            NextCh();
        } while (depth > 0 && !(ch == 0 && TextExhausted()));
    }
    if (DebugLogOptions.testFlag(dlExpr))
        DoLog(QStringLiteral("Expression: ") + expr);
    return expr;
}

void TCustomParser::SkipToLineEnd()
{
    // Stops on the CR of a CR LF pair and steps past it, leaving the LF to be skipped as a blank.
    // This fits the text built by joinInto, where no bare line feed is left.
    while (!(ch == 0 && TextExhausted()) && !(ch == u'\r' && PeekCh() == u'\n'))
        NextCh();
    NextCh();
}

bool TCustomParser::CheckTerm()
{
    // An empty terminator never matches; the length test also guards the access to its first
    // character.
    if (fTermStrLen <= 0 || ch != fTermStr.at(0).unicode())
        return false;
    for (int i = 1; i < fTermStrLen; ++i) {
        // The rest is compared by looking ahead without moving. With the terminator "$$" and the
        // text "$x", the check fails here and the scanner still stands on the "$".
        if (CharAt(ix + i - 1) != fTermStr.at(i).unicode())
            return false;
    }
    Sy = syTerminator;
    for (int i = 0; i < fTermStrLen; ++i)
        NextCh();
    return true;
}

// ---- symbols -------------------------------------------------------------------------------

void TCustomParser::ScanSymbol()
{
    // The symbol starts at the lookahead, position ix - 1. AddStatement later uses SyBegPos to cut
    // the statement text just before the current symbol.
    SyBegPos = ix - 1;
    SyTokPos = SyBegPos;
    StrPrefix = 0;
    const char16_t c = ch;
    switch (c) {
    case u'"': case u'\'': case u'`':
        Sy = syString;
        StrQuoteCh = c;
        StrVal = ReadQuoted();
        // Branches that return have already moved past their text; reaching the NextCh at the end
        // would swallow one more character.
        return;
    case u'(': Sy = syLParen; break;
    case u')': Sy = syRParen; break;
    case u',': Sy = syComma; break;
    case u'-': Sy = syMinus; break;
    case u'+': Sy = syPlus; break;
    case u'*': Sy = syStar; break;
    case u'/': Sy = sySlash; break;
    case u';': Sy = sySemicolon; break;
    case u':': Sy = syColon; break;
    case u'@': Sy = syAt; break;
    case u'\\': Sy = syBackslash; break;
    case u'%': Sy = syPercent; break;
    case u'&': Sy = syAmpersand; break;
    case u'[': Sy = syLBracket; break;
    case u']': Sy = syRBracket; break;
    case u'~': Sy = syTilde; break;
    case u'^': Sy = syCaret; break;
    case u'|': Sy = syBar; break;
    case u'=':
        // For a symbol of two characters this branch consumes the first and the shared NextCh at
        // the end the second, leaving ch behind both.
        if (PeekCh() == u'=') {
            NextCh();
            Sy = syEqualEqual;
        } else {
            Sy = syEqual;
        }
        break;
    case u'<':
        if (PeekCh() == u'=') {
            NextCh();
            Sy = syLessEqual;
        } else if (PeekCh() == u'>') {
            NextCh();
            // Both "<>" and "!=" give this symbol, so a parser has one case to handle.
            Sy = syNotEqual;
        } else {
            Sy = syLess;
        }
        break;
    case u'>':
        if (PeekCh() == u'=') {
            NextCh();
            Sy = syGreaterEqual;
        } else {
            Sy = syGreater;
        }
        break;
    case u'!':
        if (PeekCh() == u'=') {
            NextCh();
            Sy = syNotEqual;
        } else {
            Sy = syExclamation;
        }
        break;
    case u'.':
        // A point before a digit starts a number, so ".5" is a float, while the point in "t.c" is
        // a symbol of its own.
        if (PeekCh() >= u'0' && PeekCh() <= u'9') {
            ReadNumber();
            return;
        }
        Sy = syDot;
        break;
    default:
        if (c >= u'0' && c <= u'9') {
            ReadNumber();
            return;
        }
        if (IsIdentStart(c)) {
            ReadWord();
            // Plain identifiers are put in upper case and keywords keep the spelling of the
            // script, so comparisons of Ident should ignore case as IsIdentWord does.
            if (Sy == syIdent)
                Ident = std::move(Ident).toUpper(); // in place: the word is read into a string of its own
            return;
        }
        // Sy keeps the syEOF that NextSy put there before the scan. NextSy takes this as "no
        // symbol yet" and reads on.
        ErrMsg(QStringLiteral("Invalid char in source text: \"") + QChar(c) + QStringLiteral("\"."));
        NextCh();
        return;
    }
    NextCh();
}

int TCustomParser::FindResWord()
{
    const int sy = fResWordList->Find(Ident);
    // Find answers with a negative number for an unknown word, which is then an ordinary
    // identifier.
    return sy < 0 ? int(syIdent) : sy;
}

void TCustomParser::NextSy()
{
    // After an error, callers may go on asking for symbols. Holding the terminator in place keeps
    // them from eating into the next statement.
    if (fStmtFailed && Sy == syTerminator)
        return; // a failed statement stops at its terminator
    Sy = syEOF;
    SyBegPos = ix - 1;
    if (ch == 0 && TextExhausted()) {
        SyBegPos = ix;
        SyTokPos = ix;
        return;
    }
    for (;;) {
        while (SkipBlanks()) {
        }
        // A zero in ch is not proof of the end, because the text itself may hold one;
        // TextExhausted settles it.
        if (ch == 0 && TextExhausted()) {
            SyBegPos = ix;
            SyTokPos = ix;
            return;
        }
        const int before = ix;
        BeforeScan();
        ScanSymbol();
        if (Sy != syTerminator)
            AfterScan(); // a terminator is complete as scanned
        // If the scan did not move, loops that read until syEOF would never finish. The error is
        // reported and one character is stepped over to force progress.
        if (ix == before && !TextExhausted()) {
            DoError(QStringLiteral("Parser ") + ClassName() + QStringLiteral(" deadlock."));
            NextCh();
        }
        // A character that yields no symbol was reported and skipped: read on, so that it
        // never passes for the end of the text.
        if (Sy != syEOF || (ch == 0 && TextExhausted()))
            break;
    }
    if (DebugLogOptions.testFlag(dlSymbol)) {
        QString s = QStringLiteral("(") + QString::number(Line) + QLatin1Char(',') + QString::number(ChPos)
            + QStringLiteral(") ") + SymbolName(Sy) + QStringLiteral(": ") + QString::number(Sy);
        if (Sy == syIdent)
            s += QStringLiteral(" =") + Ident;
        else if (Sy == syInteger)
            s += QStringLiteral(" =") + QString::number(IntVal);
        else if (Sy == syString)
            s += QStringLiteral(" =") + QChar(StrQuoteCh) + StrVal + QChar(StrQuoteCh);
        DoLog(s);
    }
    // The listener gets a line for each symbol, so the name is looked up only when someone
    // listens.
    if (OnLogNextLine) {
        SyResWord = SymbolName(Sy); // the display name is only read by this log line
        OnLogNextLine(this, SyResWord + QStringLiteral(": ") + Ident);
    }
}

QString TCustomParser::SymbolName(unsigned char sy) const
{
    return fResWordList->SymbolName(sy);
}

bool TCustomParser::IsIdentWord(const QString& word) const
{
    return Sy == syIdent && Ident.compare(word, Qt::CaseInsensitive) == 0;
}

void TCustomParser::MustBeWord(const QString& word)
{
    if (!IsIdentWord(word))
        ErrMsg(QStringLiteral("Must be: ") + word.toUpper());
}

void TCustomParser::Expect(unsigned char sy)
{
    // Checks the current symbol without moving. On a mismatch the error names both the expected
    // and the found symbol, plus the word itself for an identifier.
    if (Sy == sy)
        return;
    QString expected = sy == syTerminator ? QStringLiteral("<TERM>") : SymbolName(sy);
    QString found = SymbolName(Sy);
    if (Sy == syIdent)
        found += QStringLiteral(": ") + Ident;
    ErrMsg(QStringLiteral("Missing: ") + expected + QStringLiteral(" (") + found + QStringLiteral(")"));
}

void TCustomParser::ExpectAndNext(unsigned char sy)
{
    // Moves on after a mismatch too, so an error here does not stop the reading.
    Expect(sy);
    NextSy();
}

void TCustomParser::NextAndExpect(unsigned char sy)
{
    NextSy();
    Expect(sy);
}

void TCustomParser::ReadPrecision(TFldData* column)
{
    // Steps off the type word first. "(10,2)" then sets Precision 10 and Scale 2, while "(10)"
    // sets Precision and leaves Scale as it was. Without a parenthesis 9 and 0 are stored. In each
    // case Sy ends on the first symbol after the type.
    NextSy();
    if (Sy == syLParen) {
        NextAndExpect(syInteger);
        column->Precision = int(IntVal);
        NextSy();
        if (Sy == syComma) {
            NextAndExpect(syInteger);
            column->Scale = int(IntVal);
            NextSy();
        }
        ExpectAndNext(syRParen);
    } else {
        column->Precision = 9;
        column->Scale = 0;
    }
}

// ---- reporting -----------------------------------------------------------------------------

QString TCustomParser::GetScriptInfo() const
{
    return QStringLiteral("\r\nScript: ") + fScriptFileName + QStringLiteral(" Line:") + QString::number(Line)
        + QStringLiteral(" Pos:") + QString::number(ChPos) + QStringLiteral("\r\n");
}

void TCustomParser::ErrMsg(const QString& msg)
{
    // With fResync on, one error a statement is recorded. The flag set here also makes NextSy stop
    // at the terminator.
    if (fResync) {
        if (fStmtFailed)
            return; // what follows the first error of a statement is its consequence
        fStmtFailed = true;
    }
    // The listener hears of an error only while the message list reports none; later ones go to
    // the list alone. The test has to come before this message is added.
    if (!fMsgMngr->IsErr())
        DoError(msg + GetScriptInfo());
    fMsgMngr->AddScriptMsg(msg, fScriptFileName, PosX(), PosY(), mt_Err);
}

void TCustomParser::WrnMsg(const QString& WrnStr)
{
    fMsgMngr->AddScriptMsg(WrnStr, fScriptFileName, PosX(), PosY(), mt_Wrn);
}

void TCustomParser::DoError(const QString& text)
{
    if (OnErrorMessage)
        OnErrorMessage(this, text);
    else
        EngineShowMessage(QStringLiteral("Error: ") + text);
}

void TCustomParser::DoLog(const QString& text)
{
    // The parser's own listener takes the line alone; the extractor's is used just when there is
    // none.
    if (OnLogNextLine) {
        OnLogNextLine(this, text);
        return;
    }
    if (Objs && Objs->DBStructure()) {
        TCustomExtract* ext = Objs->DBStructure()->Extractor();
        if (ext && ext->OnLogNextLine)
            ext->OnLogNextLine(ext, text);
    }
}

bool TCustomParser::LogWanted() const
{
    // Looks for listeners in the same order as DoLog, so a caller can avoid building a text nobody
    // reads.
    if (OnLogNextLine)
        return true;
    if (Objs && Objs->DBStructure()) {
        TCustomExtract* ext = Objs->DBStructure()->Extractor();
        return ext && ext->OnLogNextLine;
    }
    return false;
}

void TCustomParser::DoDebug(const QString& text)
{
    if (OnDebugMessage)
        OnDebugMessage(this, text);
}

void TCustomParser::DoProgress()
{
    if (!fUpdateProgress)
        return;
    // The current line is reported against the line count given to ParseLoaded. As with the log,
    // the parser's own listener keeps the extractor from being told.
    if (OnProgressUpdate) {
        OnProgressUpdate(this, Line, fLinesCount);
        return;
    }
    if (Objs && Objs->DBStructure()) {
        TCustomExtract* ext = Objs->DBStructure()->Extractor();
        if (ext)
            ext->DoProgressUpdate(Line, fLinesCount);
    }
}

// ---- statements and objects ----------------------------------------------------------------

void TCustomParser::AddStatementText(const QString& aText, TStatType aTyp, const QString& aObjName,
                                     TDbObject aObjType, TDbOperation aOperation, const QString& aOwnName,
                                     TStatement*& Statement)
{
    // Cleared first, so without a listener the caller gets nullptr and not a leftover pointer.
    Statement = nullptr;
    if (OnAddStatement)
        OnAddStatement(this, aText, aTyp, aObjName, aObjType, aOperation, aOwnName, Statement);
}

void TCustomParser::AddStatement(TStatType aTyp, const QString& aObjName, TDbObject aObjType,
                                 TDbOperation aOperation, const QString& aOwnName, TStatement*& Statement)
{
    Statement = nullptr;
    if (!OnAddStatement)
        return;
    // The text runs from the start of the statement up to, but not including, the current symbol.
    // With StBegPos 1 and SyBegPos 9 it holds positions 1 to 8.
    const QString text = TextAt(StBegPos, SyBegPos - StBegPos);
    // Trim blanks and control characters at both ends.
    qsizetype b = 0, e = text.size();
    // The b < e test also ends the loop for a text of blanks alone, which gives an empty
    // statement.
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    OnAddStatement(this, text.mid(b, e - b), aTyp, aObjName, aObjType, aOperation, aOwnName, Statement);
}

void TCustomParser::AddParsedObj(TDbObj* obj, bool FreeNotAdded)
{
    if (!obj)
        return;
    // Once added, the object belongs to the container. If it is refused, or there is no container,
    // it is deleted here when FreeNotAdded is set; otherwise the caller still owns it and must
    // free it.
    if (!Objs || !Objs->AddObj(obj, false)) {
        if (FreeNotAdded)
            delete obj; // rejected, or a duplicate: the first one stays
    }
}

void TCustomParser::AddDepend(TDbObj* obj, TDbObj* other, const QString& fieldName)
{
    if (!obj || !other || !Objs)
        return;
    // The current script position goes along with the link, so this has to be called while the
    // reference is still the symbol being read.
    Objs->LinkDepend(obj, other, fieldName, PosX(), PosY());
}

void TCustomParser::Link_Depend() {}

void TCustomParser::ParseText()
{
    // The base reads through the script to its end without creating objects or statements, though
    // scan errors and symbol logs still appear.
    NextSy();
    while (Sy != syEOF)
        NextSy();
}

QString TCustomParser::GenTerm() const
{
    return QStringLiteral(";");
}

QString TCustomParser::GenComment(const QString& aComment) const
{
    return QStringLiteral("/* ") + aComment + QStringLiteral(" */");
}
