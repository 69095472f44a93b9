/*
 * Cuts SQL text into lexems one at a time and, on top of that, finds and fills in "&name" macro
 * references. readLexem does the scanning and records where the lexem lies; GetNextCode turns
 * plain identifiers into keyword codes, and GetNext also copies the text out. Each read overwrites
 * the token, span and line fields, so they must be used before the next one. ScanMacros runs a
 * lexer of its own over the text, and ExpandMacros splices the values in at the places it reports.
 */
#include "editor/MyParser.h"

#include <algorithm>
#include <array>

namespace {

struct KeywordEntry {
    const char* text;
    int code;
};

// The general SQL keywords followed by the MySQL ones; sorted once at first use.
constexpr KeywordEntry kKeywords[] = {
    {"ALL", 100}, {"AND", 101}, {"AS", 102}, {"BEGIN", 103}, {"BY", 104}, {"COMMIT", 105},
    {"DELETE", 106}, {"END", 108}, {"EXECUTE", 109}, {"FETCH", 110}, {"FOR", 111},
    {"FROM", 112}, {"FULL", 113}, {"GROUP", 114}, {"HAVING", 115}, {"INNER", 116},
    {"INSERT", 117}, {"INTO", 119}, {"IS", 120}, {"JOIN", 121}, {"LEFT", 122},
    {"LIMIT", 123}, {"LOCK", 124}, {"MINUS", 125}, {"NOT", 126}, {"OFFSET", 127},
    {"ON", 128}, {"OR", 130}, {"ORDER", 131}, {"OUTER", 132}, {"RELEASE", 133},
    {"RETURNING", 134}, {"RIGHT", 135}, {"ROLLBACK", 136}, {"SAVEPOINT", 137},
    {"SELECT", 138}, {"SET", 139}, {"TO", 140}, {"TRANSACTION", 141}, {"UNION", 142},
    {"UPDATE", 143}, {"WHERE", 144},
    {"CHARSET", 1000}, {"COLUMNS", 1001}, {"CREATE", 1002}, {"CROSS", 1003},
    {"DELIMITER", 1004}, {"DESC", 1005}, {"DESCRIBE", 1006}, {"EXPLAIN", 1007},
    {"FORCE", 1008}, {"FUNCTION", 1009}, {"IGNORE", 1010}, {"NATURAL", 1011},
    {"PRIVILEGES", 1012}, {"PROCEDURE", 1013}, {"REPLACE", 1014}, {"SHOW", 1015},
    {"SLAVE", 1016}, {"STATUS", 1017}, {"STRAIGHT_JOIN", 1018}, {"TRIGGER", 1019},
    {"USE", 1020}, {"HANDLER", 1021}, {"DISTINCTROW", 1022}, {"ENGINES", 1023},
    {"PROCESSLIST", 1024},
};
constexpr int kKeywordCount = int(sizeof(kKeywords) / sizeof(kKeywords[0]));
// The length of STRAIGHT_JOIN, the longest entry. KeywordCode rejects longer words unseen, so a
// longer keyword needs this raised.
constexpr int kMaxKeywordLength = 13;

// The keyword list is two alphabetical runs, one after the other, while the binary search in
// KeywordCode needs a single order. The constructor merges them by byte value and builds the text
// list in the same order.
struct KeywordTable {
    std::array<KeywordEntry, kKeywordCount> sorted{};
    QStringList texts;
    KeywordTable()
    {
        std::copy(std::begin(kKeywords), std::end(kKeywords), sorted.begin());
        std::sort(sorted.begin(), sorted.end(), [](const KeywordEntry& a, const KeywordEntry& b) {
            return qstrcmp(a.text, b.text) < 0;
        });
        for (const KeywordEntry& e : sorted)
            texts << QString::fromLatin1(e.text);
    }
};

const KeywordTable& keywordTable()
{
    static const KeywordTable table;
    return table;
}

// Symbol codes of the SQL symbol table, by character.
int symbolCodeOf(ushort u)
{
    switch (u) {
    case '*': return 1;
    case '=': return 2;
    case ':': return 3;
    case ',': return 4;
    case '.': return 5;
    case '/': return 6;
    case ';': return 7;
    default: return TMyParser::lexSymbol;
    }
}

// Compares a table entry with a span, folding the span's ASCII a-z to A-Z.
int compareEntry(const char* entry, const QChar* span, qsizetype len)
{
    // The result is negative when the entry sorts before the span and positive when after. Folding
    // must go to upper case to agree with the sort: '_' comes after 'Z' but before 'a', so lower
    // case would misplace STRAIGHT_JOIN.
    qsizetype i = 0;
    for (; i < len && entry[i]; ++i) {
        ushort c = span[i].unicode();
        if (c >= 'a' && c <= 'z')
            c = ushort(c - 32);
        const int d = int(uchar(entry[i])) - int(c);
        if (d != 0)
            return d;
    }
    // When one is a prefix of the other, the shorter sorts first: entry INNER against "in" gives
    // 1, entry INTO against "intox" gives -1.
    if (i == len)
        return entry[i] ? 1 : 0;
    return -1;
}

bool isOperandChar(QChar c)
{
    // Characters that can end an operand, so that a "&" right behind one reads as an operator, as
    // in a&b or (a)&b.
    const ushort u = c.unicode();
    return TMyParser::IsLetterChar(c) || TMyParser::IsDigitChar(c) || u == '_' || u == ')'
        || u == ']' || u == '}' || u == '\'' || u == '"' || u == '`' || u == '&';
}

} // namespace

EParserError::EParserError(const QString& message, qint64 position)
    : m_message(message), m_utf8(message.toUtf8()), m_position(position)
{
}

TMyParser::TMyParser(const QString& text)
{
    SetText(text);
}

void TMyParser::SetText(const QString& text)
{
    m_text = text;
    // Points into m_text's own buffer, so it has to be fetched again whenever m_text changes.
    m_data = m_text.constData();
    m_length = m_text.size();
    ToBegin();
}

void TMyParser::ToBegin()
{
    // Resets positions and line counts; the omit, quote and escape options keep their settings.
    m_pos = m_oldPos = m_oldOldPos = 0;
    m_currBegLine = m_prevBegLine = 0;
    m_currLine = m_prevLine = 0;
    m_tokStart = m_tokEnd = m_spanStart = m_spanEnd = 0;
    m_unterminated = false;
}

void TMyParser::SetPosition(qint64 pos, bool atLineStart)
{
    // All three positions move together, so Back cannot return to a place before the jump. The
    // line number is not recounted, and `pos` is not checked against the text.
    m_pos = m_oldPos = m_oldOldPos = pos;
    if (atLineStart)
        m_currBegLine = m_prevBegLine = pos;
}

bool TMyParser::IsSymbolChar(QChar c)
{
    const ushort u = c.unicode();
    // Leaves out '_' (95), which starts an identifier. '$' is in here and in IsLetterChar as well;
    // readLexem tests symbols first, so a leading '$' is a symbol while one inside a word belongs
    // to the word.
    return (u >= 33 && u <= 47) || (u >= 58 && u <= 64) || (u >= 91 && u <= 94) || u == 96
        || (u >= 123 && u <= 126);
}

bool TMyParser::IsLetterChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 128 || u == '$';
}

const QStringList& TMyParser::SymbolLexems()
{
    // Entry i has symbol code i + 1, as in symbolCodeOf; keep both in the same order.
    static const QStringList symbols = {
        QStringLiteral("*"), QStringLiteral("="), QStringLiteral(":"), QStringLiteral(","),
        QStringLiteral("."), QStringLiteral("/"), QStringLiteral(";")};
    return symbols;
}

const QStringList& TMyParser::KeywordLexems()
{
    return keywordTable().texts;
}

int TMyParser::KeywordCode(QStringView text)
{
    const qsizetype len = text.size();
    if (len == 0 || len > kMaxKeywordLength)
        return 0;
    const auto& sorted = keywordTable().sorted;
    int lo = 0, hi = kKeywordCount - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        // Halves the range until the entry equals the text in any letter case. 0 can mean "no
        // keyword" because no entry has that code.
        const int d = compareEntry(sorted[mid].text, text.data(), len);
        if (d == 0)
            return sorted[mid].code;
        if (d < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return 0;
}

int TMyParser::SymbolCode(QChar c)
{
    return symbolCodeOf(c.unicode());
}

int TMyParser::PosClauseLexem(int code) const
{
    // The clauses in the order they follow each other in a SELECT: WHERE, GROUP, HAVING, ORDER,
    // LIMIT, PROCEDURE, FOR, LOCK. The index is the rank that CompareClauseLexems compares.
    static constexpr int clauses[] = {144, 114, 115, 131, 123, 1013, 111, 124};
    for (int i = 0; i < int(sizeof(clauses) / sizeof(clauses[0])); ++i)
        if (clauses[i] == code)
            return i;
    return -1;
}

int TMyParser::CompareClauseLexems(int code1, int code2) const
{
    const int a = PosClauseLexem(code1);
    const int b = PosClauseLexem(code2);
    // -2 keeps "not a clause" apart from the three orderings. WHERE (0) against ORDER (3) gives
    // -1.
    if (a < 0 || b < 0)
        return -2;
    return a > b ? 1 : (a < b ? -1 : 0);
}

void TMyParser::countBreak(qint64& p)
{
    // p is on a CR or LF; a CR LF pair counts once. Leaves p on the last character of the break.
    if (m_data[p].unicode() == '\r' && p + 1 < m_length && m_data[p + 1].unicode() == '\n')
        ++p;
    ++m_currLine;
    // The caller still has to step past the break. For a CR LF at 5 and 6, p ends on 6 and the new
    // line begins at 7.
    m_currBegLine = p + 1;
}

bool TMyParser::lineCommentAt(qint64 p) const
{
    const ushort c = m_data[p].unicode();
    if (c == '#')
        return true;
    // As in MySQL, "--" opens a comment only before a blank, a control character or the end of the
    // text, so 5--3 stays a number, two minus signs and a number.
    if (c == '-' && p + 1 < m_length && m_data[p + 1].unicode() == '-')
        return p + 2 >= m_length || m_data[p + 2].unicode() <= 0x20;
    return false;
}

void TMyParser::skipToQuote(QChar quote, bool escapes)
{
    // m_pos is on the first character after the opening quote; stops on the closing quote
    // or at the end of the text.
    const ushort q = quote.unicode();
    // A doubled quote gets no special care: 'it''s' ends at the second quote and comes out as two
    // string lexems, one right after the other.
    qint64 p = m_pos;
    while (p < m_length) {
        const ushort c = m_data[p].unicode();
        if (c == q)
            break;
        // The character after a backslash is stepped over unseen, so \' does not close the string.
        // An escaped line break must still be counted, or later line numbers would be too low.
        if (c == '\\' && escapes) {
            ++p;
            if (p >= m_length)
                break;
            const ushort n = m_data[p].unicode();
            if (n == '\r' || n == '\n')
                countBreak(p);
            ++p;
            continue;
        }
        if (c == '\r' || c == '\n')
            countBreak(p);
        ++p;
    }
    m_pos = p;
}

void TMyParser::unknownSymbol(QChar c)
{
    // The code is shown as four hex digits, $007F for character 127. m_pos stays on the character,
    // so a caller that wants to go on must step past it first.
    const QString hex = QStringLiteral("%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
    throw EParserError(QStringLiteral("Parser: The unknown symbol '") + c + QStringLiteral("'  $") + hex, m_pos);
}

int TMyParser::readLexem()
{
    // Saved before blanks and comments are skipped, so Back returns to where this read began and
    // the skipped part is read again.
    m_oldOldPos = m_oldPos;
    m_oldPos = m_pos;
    m_prevLine = m_currLine;
    m_prevBegLine = m_currBegLine;
    m_unterminated = false;

    // Another pass follows each omitted comment, so any mix of blanks and comments is skipped
    // before the lexem proper.
    for (;;) {
        m_tokStart = m_pos;
        if (m_pos >= m_length) {
            m_tokEnd = m_spanStart = m_spanEnd = m_pos;
            return lexEnd;
        }
        // Blanks.
        qint64 p = m_pos;
        while (p < m_length) {
            const ushort c = m_data[p].unicode();
            if (c == ' ' || c == '\t') {
                ++p;
            } else if (c == '\n' || c == '\r') {
                countBreak(p);
                ++p;
            } else {
                break;
            }
        }
        if (p > m_pos) {
            if (!m_omitBlank) {
                m_spanStart = m_pos;
                m_tokEnd = m_spanEnd = m_pos = p;
                return lexBlank;
            }
            m_pos = p;
            m_tokStart = p;
            // Checked again because the code below reads m_data[m_pos], which trailing blanks may
            // have pushed to the end.
            if (m_pos >= m_length) {
                m_tokEnd = m_spanStart = m_spanEnd = m_pos;
                return lexEnd;
            }
        }
        // Comments.
        bool comment = false;
        // A line comment stops before its line break. The break is then read with the blanks,
        // which is where the line gets counted.
        if (lineCommentAt(m_pos)) {
            p = m_pos + 1;
            while (p < m_length) {
                const ushort c = m_data[p].unicode();
                if (c == '\n' || c == '\r')
                    break;
                ++p;
            }
            comment = true;
        } else if (m_data[m_pos].unicode() == '/' && m_pos + 1 < m_length && m_data[m_pos + 1].unicode() == '*') {
            p = m_pos + 2;
            bool closed = false;
            while (p < m_length) {
                const ushort c = m_data[p].unicode();
                if (c == '*' && p + 1 < m_length && m_data[p + 1].unicode() == '/') {
                    p += 2;
                    closed = true;
                    break;
                }
                if (c == '\r' || c == '\n')
                    countBreak(p);
                ++p;
            }
            m_unterminated = !closed;
            comment = true;
        }
        if (comment) {
            if (!m_omitComment) {
                m_spanStart = m_pos;
                m_tokEnd = m_spanEnd = m_pos = p;
                return lexComment;
            }
            m_pos = p;
            // The flag describes the lexem that is returned, so an omitted comment must not leave
            // it set.
            m_unterminated = false;
            continue;
        }
        break;
    }

    const QChar c = m_data[m_pos];
    const ushort u = c.unicode();
    if (IsSymbolChar(c)) {
        if (IsStringQuoteChar(c) || IsIdentQuoteChar(c)) {
            // With m_ansiQuotes on, a double quote encloses an identifier instead of a string;
            // backslash escapes are then off for it, as for any quoted identifier.
            const bool ident = IsIdentQuoteChar(c) || (m_ansiQuotes && u == '"');
            const qint64 open = m_pos;
            ++m_pos;
            skipToQuote(c, !ident && m_backslashEscapes);
            const bool closed = m_pos < m_length;
            m_unterminated = !closed;
            const qint64 contentEnd = m_pos;
            if (closed)
                ++m_pos;
            m_tokEnd = m_pos;
            // The token covers the quotes; the span drops them for a string unless m_quotedString
            // is set. For 'ab' at 10 the token is 10 to 14 and the span 11 to 13. Identifiers keep
            // their quotes because GetNextCode looks at the first character to leave them out of
            // the keyword lookup.
            if (ident || m_quotedString) {
                m_spanStart = open;
                m_spanEnd = m_pos;
            } else {
                m_spanStart = open + 1;
                m_spanEnd = contentEnd;
            }
            return ident ? lexIdent : lexString;
        }
        m_spanStart = m_pos;
        // Symbols are single characters, so <= comes as two lexems.
        m_tokEnd = m_spanEnd = ++m_pos;
        return symbolCodeOf(u);
    }
    if (IsLetterChar(c) || u == '_') {
        qint64 p = m_pos + 1;
        while (p < m_length) {
            const ushort n = m_data[p].unicode();
            if ((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z') || (n >= '0' && n <= '9') || n == '_'
                || n == '$' || n >= 128)
                ++p;
            else
                break;
        }
        m_spanStart = m_pos;
        m_tokEnd = m_spanEnd = m_pos = p;
        return lexIdent;
    }
    if (IsDigitChar(c)) {
        qint64 p = m_pos + 1;
        while (p < m_length && IsDigitChar(m_data[p]))
            ++p;
        // The separator joins the number only when a digit follows it. With '.' as separator, 1.5
        // is one number, "1." a number and a dot, and 1.2.3 reads as 1.2, a dot and 3.
        if (p + 1 < m_length && m_data[p] == DecSeparator && IsDigitChar(m_data[p + 1])) {
            p += 2;
            while (p < m_length && IsDigitChar(m_data[p]))
                ++p;
        }
        m_spanStart = m_pos;
        m_tokEnd = m_spanEnd = m_pos = p;
        return lexNumber;
    }
    // What gets here are control characters other than tab, CR and LF, and character 127. The call
    // throws, so no return follows.
    unknownSymbol(c);
}

int TMyParser::GetNextCode()
{
    int code = readLexem();
    // A quoted name such as `order` stays an identifier even when it spells a keyword.
    if (code == lexIdent && !m_omitKeywords && m_data[m_spanStart].unicode() != '`'
        && !(m_ansiQuotes && m_data[m_spanStart].unicode() == '"')) {
        const int kw = KeywordCode(QStringView(m_data + m_spanStart, m_spanEnd - m_spanStart));
        if (kw)
            code = kw;
    }
    return code;
}

int TMyParser::GetNext(QString& lexem)
{
    const int code = GetNextCode();
    lexem = QString(m_data + m_spanStart, m_spanEnd - m_spanStart);
    // Keyword codes start at 100, so names and strings keep their letter case while select becomes
    // SELECT.
    if (code >= 100 && m_uppered)
        lexem = lexem.toUpper();
    return code;
}

void TMyParser::Back()
{
    // Goes back one read; a second call in a row changes nothing, as m_oldPos is the same.
    m_pos = m_oldPos;
}

int TMyParser::ToLexem(int code)
{
    for (;;) {
        // Reads past the lexem it finds, so the next read starts behind it. Without a match the
        // whole text is consumed. Keyword codes cannot be found while m_omitKeywords is on.
        const int c = GetNextCode();
        if (c == code)
            return c;
        if (c == lexEnd)
            return 0;
    }
}

bool TMyParser::ToLexem(const QString& lexem)
{
    m_desiredLexem = lexem.toUpper();
    const bool savedOmit = m_omitKeywords;
    // With the lookup off, keywords arrive as identifiers and are compared by their text like
    // other words. Strings, blanks and comments are passed over, so a word inside them does not
    // match; a backquoted name is compared with its quotes on.
    m_omitKeywords = true;
    bool found = false;
    for (;;) {
        const int c = GetNextCode();
        if (c == lexEnd)
            break;
        if (c == lexString || c == lexBlank || c == lexComment)
            continue;
        const QStringView span(m_data + m_spanStart, m_spanEnd - m_spanStart);
        if (span.compare(m_desiredLexem, Qt::CaseInsensitive) == 0) {
            found = true;
            break;
        }
    }
    m_omitKeywords = savedOmit;
    m_desiredLexem.clear();
    return found;
}

QList<TMacroReference> TMyParser::ScanMacros(const QString& text, bool operatorAware, bool backslashEscapes)
{
    QList<TMacroReference> refs;
    if (!text.contains(QLatin1Char('&')))
        return refs;
    TMyParser lexer(text);
    // A "&" inside a string or comment is part of that larger lexem and so never shows up as a
    // symbol below.
    lexer.SetOmitBlank(false);
    lexer.SetOmitComment(false);
    lexer.SetUppered(false);
    lexer.SetQuotedString(true);
    lexer.SetBackslashEscapes(backslashEscapes);
    qint64 ampEnd = -1;   // end of the last "&" token that may start a reference
    for (;;) {
        int code;
        try {
            code = lexer.GetNextCode();
        } catch (const EParserError&) {
            // An unknown character ends no reference; scanning goes on after it.
            lexer.SetPosition(lexer.CurrPos() + 1, false);
            ampEnd = -1;
            continue;
        }
        if (code == lexEnd)
            break;
        const qint64 start = lexer.TokenStart();
        if (code == lexSymbol && text.at(start) == QLatin1Char('&')) {
            // In operator-aware mode the character right before decides: a&b is an operation, a &b
            // a reference. '&' counts as an operand too, so &&x gives no reference there.
            const bool operand = operatorAware && start > 0 && isOperandChar(text.at(start - 1));
            ampEnd = (!operand && lexer.IsMacroAllowed(code)) ? lexer.CurrPos() : -1;
            continue;
        }
        // The name must start exactly where the "&" ended, so "& x" is none. Keywords are
        // accepted, which lets &order work; &1 is not, being a number.
        if (ampEnd == start && ((code == lexIdent && text.at(start) != QLatin1Char('`')) || code >= 100)) {
            TMacroReference ref;
            ref.Name = text.mid(start, lexer.TokenLength());
            // Reaches back over the "&": a two-letter name at 11 gives Start 10 and Length 3.
            ref.Start = start - 1;
            ref.Length = lexer.TokenLength() + 1;
            refs << ref;
        }
        ampEnd = -1;
    }
    return refs;
}

QString TMyParser::ExpandMacros(const QString& text, const QHash<QString, QString>& values,
                                bool operatorAware, QStringList* missing, bool backslashEscapes)
{
    const QList<TMacroReference> refs = ScanMacros(text, operatorAware, backslashEscapes);
    if (refs.isEmpty())
        return text;
    // Names are matched in any letter case. If two keys differ in case alone, the one visited last
    // wins, and QHash promises no order.
    QHash<QString, QString> lower;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        lower.insert(it.key().toLower(), it.value());
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (const TMacroReference& ref : refs) {
        // Copies the text between the previous reference and this one. For "a=&x;" with x as 7,
        // "a=" is copied, 7 added, `at` becomes 4 and the tail ";" follows.
        out += QStringView(text).mid(at, ref.Start - at);
        const auto it = lower.constFind(ref.Name.toLower());
        if (it != lower.constEnd()) {
            // The value goes in as it is and is not scanned again, so a "&" inside it stays plain
            // text.
            out += it.value();
        } else {
            // A reference without a value stays in the text, "&" included. Its name is reported
            // once, in the spelling met first.
            out += QStringView(text).mid(ref.Start, ref.Length);
            if (missing && !missing->contains(ref.Name, Qt::CaseInsensitive))
                missing->append(ref.Name);
        }
        at = ref.Start + ref.Length;
    }
    out += QStringView(text).mid(at);
    return out;
}
