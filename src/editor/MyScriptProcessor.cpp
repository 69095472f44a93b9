/*
 * Cuts a script into statements for a client that sends them one by one. A caller loads text,
 * bytes or a device, then calls NextStatement() until it returns false. Each pass of its loop
 * looks at the bytes at m_scan under the current m_mode; the note... methods collect facts about
 * the statement (first words, open blocks, macros), and emitStatement() turns them into a
 * TScriptStatement. Positions are offsets from the start of the script, while m_buf holds only a
 * window starting at m_base that fill() moves forward. Client commands and DELIMITER come out of
 * the same loop as statements of their own kind.
 */
#include "editor/MyScriptProcessor.h"

#include <QIODevice>
#include <QStringDecoder>
#include <cstring>

namespace {

// The order carries meaning. Up to ckSingle no ASCII byte is ever part of a longer character, so
// scanning and counting may go byte by byte. From ckSjis on, a second byte may lie in the ASCII
// range, and code testing for ">= ckSjis" must step with mbLength(). A new character set has to go
// on the right side of that line.
enum CharsetKind { ckUtf8, ckSingle, ckSjis, ckGbk, ckBig5, ckGb18030, ckEuckr };

bool isWordByte(uchar c)
{
    // Bytes from 0x80 up count as word bytes, so a name with non-ASCII letters stays one word
    // whatever the character set. "$" counts too, which is why the word loop of NextStatement()
    // has to look for a delimiter such as "$$" itself.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$'
        || c >= 0x80;
}

bool isBlankByte(uchar c)
{
    // Every control character counts as blank, a zero byte included, so none of them becomes a
    // symbol or starts a statement.
    return c <= 0x20 || c == 0x7F;
}

bool in(uchar c, uchar lo, uchar hi)
{
    return c >= lo && c <= hi;
}

// Words that leave an expression open: a "&" after them starts a macro reference, an IF or a
// REPEAT after them is the function, a CASE after them is an expression.
bool opensExpression(const QByteArray& w)
{
    // Words are compared as upper case, so callers must pass them that way. THEN and ELSE are left
    // out because they open an expression only inside a CASE expression; exprContext() decides
    // those two from the open blocks.
    static const char* const words[] = {"SELECT", "RETURN", "WHERE", "AND", "OR", "NOT", "WHEN", "ELSEIF",
                                        "IF", "CASE", "SET", "ON", "HAVING", "BY", "VALUES", "IN", "LIKE",
                                        "XOR", "DIV", "MOD", "IS", "WHILE", "UNTIL", "DEFAULT", "INTO",
                                        "LIMIT", "BETWEEN", "REGEXP", "RLIKE", "DO", "USING", "INTERVAL", "ALL",
                                        "ANY", "SOME", "EXISTS", "DISTINCT", "FROM", "JOIN", "UPDATE", "TABLE"};
    for (const char* word : words)
        if (w == word)
            return true;
    return false;
}

bool oneOf(const QByteArray& w, std::initializer_list<const char*> words)
{
    for (const char* word : words)
        if (w == word)
            return true;
    return false;
}

} // namespace

TMyScriptProcessor::TMyScriptProcessor() = default;

void TMyScriptProcessor::SetDelimiter(const QString& delimiter)
{
    // m_prop is the delimiter a run starts with, m_cur the one in force, which DELIMITER commands
    // change. An empty value becomes ";" because the scan reads m_curBytes.at(0) without a check,
    // so the delimiter must never be empty.
    m_prop = delimiter.isEmpty() ? QStringLiteral(";") : delimiter;
    m_cur = m_prop;
    m_curBytes = m_cur.toUtf8();
}

void TMyScriptProcessor::SetCharset(const QString& mysqlName)
{
    // The name is compared without regard to case or outer blanks. An empty name and every name
    // starting with "utf8", such as utf8mb4, count as UTF-8; a name not listed here, such as
    // latin1, is read as one byte per character.
    const QString n = mysqlName.trimmed().toLower();
    if (n.isEmpty() || n.startsWith(QLatin1String("utf8")))
        m_charsetKind = ckUtf8;
    else if (n == QLatin1String("sjis") || n == QLatin1String("cp932"))
        m_charsetKind = ckSjis;
    else if (n == QLatin1String("gbk"))
        m_charsetKind = ckGbk;
    else if (n == QLatin1String("big5"))
        m_charsetKind = ckBig5;
    else if (n == QLatin1String("gb18030"))
        m_charsetKind = ckGb18030;
    else if (n == QLatin1String("euckr"))
        m_charsetKind = ckEuckr;
    else
        m_charsetKind = ckSingle;
}

void TMyScriptProcessor::reset()
{
    // A DELIMITER command of the input read before must not reach into the next one, so the
    // delimiter goes back to m_prop. The character set and the quote settings are left as they
    // are.
    m_cur = m_prop;
    m_curBytes = m_cur.toUtf8();
    m_buf.clear();
    m_base = 0;
    m_linePos = 0;
    m_line = 0;
    m_lineChars = 0;
    m_chars = 0;
    m_lastWasCR = false;
    m_mode = mdCode;
    m_execComment = false;
    m_scan = 0;
    m_openedAt = -1;
    m_atLineStart = true;
    m_skipLine = false;
    m_inStatement = false;
    m_stmtStart = 0;
    m_stmtLine = 1;
    m_device = nullptr;
    // With no device, m_eof stays true and fill() gives up at once; only SetDevice() turns it off.
    m_eof = true;
    m_quit = false;
}

void TMyScriptProcessor::SetText(const QString& text)
{
    reset();
    m_buf = text.toUtf8();
    // Text input makes m_chars count UTF-16 units, as QString does, so that StartOffset can index
    // the caller's string although the buffer holds UTF-8.
    m_textInput = true;
    m_encoding = QStringConverter::Utf8;
}

void TMyScriptProcessor::SetBytes(const QByteArray& bytes)
{
    reset();
    m_buf = bytes;
    m_textInput = false;
    m_encoding = QStringConverter::Utf8;
}

void TMyScriptProcessor::SetDevice(QIODevice* device, QStringConverter::Encoding encoding)
{
    // reset() clears m_device and sets m_eof, so it has to come before the assignments below.
    // Nothing is read yet: the first need() does that. A null device gives an empty script.
    reset();
    m_device = device;
    m_encoding = encoding;
    m_textInput = false;
    m_eof = device == nullptr;
}

// Drops the bytes no longer needed from the front of the buffer and appends the next piece of the
// device. Any pointer into m_buf is void afterwards, while script offsets stay good. It returns
// true even when the read brought nothing, because that sets m_eof and the next call returns
// false, so loops around it end.
bool TMyScriptProcessor::fill()
{
    if (m_eof || !m_device)
        return false;
    // Inside a statement everything from its start must stay, since emitStatement() copies the
    // text out of the buffer and prevWord() goes back into it. Between statements only the bytes
    // from m_scan on are kept.
    const qint64 keep = m_inStatement ? m_stmtStart : m_scan;
    if (keep > m_base) {
        // Lines and characters are counted before the bytes go, as they could not be counted
        // later.
        advanceLinesTo(keep);
        m_buf.remove(0, keep - m_base);
        m_base = keep;
    }
    // Read at least as much as is held, so that a long statement is looked at a bounded number of times.
    const qint64 want = qMax<qint64>(m_chunk, qint64(m_buf.size()));
    const QByteArray bytes = m_device->read(want);
    m_buf += bytes;
    if (bytes.isEmpty() || m_device->atEnd())
        m_eof = true;
    return true;
}

// Makes sure that n bytes from abs on are in the buffer. False means the input ends earlier; the
// bytes that do exist are then loaded all the same, so callers that ignore the answer compare with
// end() afterwards.
bool TMyScriptProcessor::need(qint64 abs, qint64 n)
{
    while (abs + n > end()) {
        if (!fill())
            return false;
    }
    return true;
}

// Gives the length of the character at abs, and 1 for anything that is not a complete valid
// sequence, so a broken lead byte does not swallow the quote after it. In sjis the bytes 0x95 0x5C
// give 2, which keeps 0x5C from being taken for a backslash. It sees only what is in the buffer,
// so callers load up to four bytes first.
int TMyScriptProcessor::mbLength(qint64 abs) const
{
    const qint64 e = end();
    const uchar c = at(abs);
    if (c < 0x80 || abs + 1 >= e)
        return 1;
    const uchar t = at(abs + 1);
    switch (m_charsetKind) {
    case ckSjis:
        return (in(c, 0x81, 0x9F) || in(c, 0xE0, 0xFC)) && (in(t, 0x40, 0x7E) || in(t, 0x80, 0xFC)) ? 2 : 1;
    case ckGbk:
        return in(c, 0x81, 0xFE) && (in(t, 0x40, 0x7E) || in(t, 0x80, 0xFE)) ? 2 : 1;
    case ckBig5:
        return in(c, 0x81, 0xFE) && (in(t, 0x40, 0x7E) || in(t, 0xA1, 0xFE)) ? 2 : 1;
    case ckEuckr:
        return in(c, 0x81, 0xFE) && (in(t, 0x41, 0x5A) || in(t, 0x61, 0x7A) || in(t, 0x81, 0xFE)) ? 2 : 1;
    case ckGb18030:
        if (!in(c, 0x81, 0xFE))
            return 1;
        // A digit as second byte marks the four-byte form of gb18030, which needs its third and
        // fourth bytes checked as well. If they do not fit or are not there, the lead byte stands
        // alone.
        if (in(t, 0x30, 0x39))
            return abs + 3 < e && in(at(abs + 2), 0x81, 0xFE) && in(at(abs + 3), 0x30, 0x39) ? 4 : 1;
        return in(t, 0x40, 0x7E) || in(t, 0x80, 0xFE) ? 2 : 1;
    default:
        return 1;
    }
}

// Moves the line, column and character counters forward from m_linePos to abs. They cannot go
// back: a position before m_linePos changes nothing, and the counters then still describe the
// later place. Callers therefore have to ask for positions in rising order.
void TMyScriptProcessor::advanceLinesTo(qint64 abs)
{
    const qint64 stop = qMin(abs, end());
    const char* b = m_buf.constData() - m_base;   // indexed by script offsets of the buffer
    qint64 p = m_linePos;
    if (stop > p && m_charsetKind <= ckSingle) {
        // Counted in one simple pass: no ASCII byte is ever part of a longer character here.
        const bool utf8 = m_charsetKind == ckUtf8;
        qint64 breaks = 0, pairs = 0, cont = 0, astral = 0;
        // The last byte of the call before is carried over, so a CR and LF that fall into two
        // calls still count as one line break.
        uchar prev = m_lastWasCR ? '\r' : 0;
        for (qint64 i = p; i < stop; ++i) {
            const uchar c = uchar(b[i]);
            // CR, LF and CR LF each end one line. For "a\r\nb" breaks is 2 and pairs is 1, which
            // makes one new line.
            breaks += (c == '\n') + (c == '\r');
            pairs += (c == '\n') & (prev == '\r');
            cont += utf8 & ((c & 0xC0) == 0x80);
            astral += utf8 & (c >= 0xF0);
            prev = c;
        }
        m_line += breaks - pairs;
        // Characters are the bytes less the UTF-8 continuation bytes; text input adds one for each
        // four-byte character, which takes two units in a QString. A two-byte letter followed by a
        // four-byte symbol has 6 bytes, 4 continuation bytes and 1 astral, so 3 units in text
        // input and 2 characters in byte input.
        m_chars += (stop - p) - cont + (m_textInput ? astral : 0);
        // The column needs only what follows the last line break, found by searching backwards.
        // When this stretch has no break, its characters are added to the column reached before.
        // Unlike m_chars, the column counts a four-byte character once.
        qint64 last = stop - 1;
        while (last >= p && b[last] != '\n' && b[last] != '\r')
            --last;
        qint64 from = last >= p ? last + 1 : p;
        qint64 lineChars = 0;
        for (qint64 i = from; i < stop; ++i)
            lineChars += !utf8 || ((uchar(b[i]) & 0xC0) != 0x80);
        m_lineChars = last >= p ? lineChars : m_lineChars + lineChars;
        m_lastWasCR = prev == '\r';
        m_linePos = stop;
        return;
    }
    while (p < stop) {
        const uchar c = uchar(b[p]);
        if (c == '\n') {
            if (!m_lastWasCR)
                ++m_line;
            m_lineChars = 0;
            m_lastWasCR = false;
            ++m_chars;
            ++p;
            continue;
        }
        if (c == '\r') {
            ++m_line;
            m_lineChars = 0;
            m_lastWasCR = true;
            ++m_chars;
            ++p;
            continue;
        }
        m_lastWasCR = false;
        if (c < 0x80 || m_charsetKind == ckSingle) {
            ++m_lineChars;
            ++m_chars;
            ++p;
        } else if (m_charsetKind == ckUtf8) {
            if ((c & 0xC0) != 0x80) {
                ++m_lineChars;
                m_chars += (m_textInput && c >= 0xF0) ? 2 : 1;
            }
            ++p;
        } else {
            ++m_lineChars;
            ++m_chars;
            // Stepping by whole characters keeps a second byte in the ASCII range from being
            // counted as a character of its own.
            p += mbLength(p);
        }
    }
    if (p > m_linePos)
        m_linePos = p;
}

QString TMyScriptProcessor::position(qint64 abs)
{
    // Works only for a place at or after the last one counted, as advanceLinesTo() never goes
    // back. The counters start at 0, the reported line and column at 1.
    advanceLinesTo(abs);
    return QStringLiteral("line %1, column %2").arg(m_line + 1).arg(m_lineChars + 1);
}

void TMyScriptProcessor::startStatement()
{
    // Forgets everything collected about the statement before and begins at m_scan. The scanner's
    // own state, such as m_mode and the delimiter in force, is left alone.
    m_inStatement = true;
    m_stmtStart = m_scan;
    m_sawExecComment = false;
    m_firstToken = -1;
    m_hasContent = false;
    m_significant = 0;
    m_firstWord.clear();
    m_secondWord.clear();
    m_lineCommentOpen = false;
    m_innerSemicolon = false;
    m_compoundStart = false;
    m_label = false;
    m_block = false;
    m_headerTokens = 0;
    m_headerDone = false;
    m_open.clear();
    m_pendingEnd = false;
    m_pendingKeyword = 0;
    m_pendingStmtContext = false;
    m_prevKind = tkNone;
    m_prevWord.clear();
    m_prevWordLength = 0;
    m_wordsMatter = false;
    m_prevSymbol = 0;
    m_sawSqlMode = false;
    m_sawCharset = false;
    m_sawTemporary = false;
    m_writes = false;
    m_macros.clear();
    m_ampAt = -1;
    m_unterminatedAt = -1;
    m_unterminatedWhat.clear();
}

// noteWord() builds the upper-case text of a word only when it expects to need it. Otherwise it
// leaves just place and length, and the text is cut here on demand. That works because fill()
// keeps the buffer from the start of the statement on. With a length of 0 the result is empty and
// matches no keyword.
const QByteArray& TMyScriptProcessor::prevWord()
{
    if (m_prevWord.isEmpty() && m_prevKind == tkWord && m_prevWordLength > 0)
        m_prevWord = m_buf.mid(m_prevWordStart - m_base, m_prevWordLength).toUpper();
    return m_prevWord;
}

bool TMyScriptProcessor::exprContext()
{
    switch (m_prevKind) {
    case tkSymbol:
        return m_prevSymbol != ')' && m_prevSymbol != ';' && m_prevSymbol != ':';
    case tkWord:
        // After THEN or ELSE the innermost open block decides: in a CASE expression ('c') a value
        // follows, elsewhere a statement. So the second CASE in "CASE WHEN a THEN CASE" is an
        // expression, while the one in "IF a THEN CASE" is a statement.
        if (prevWord() == "THEN" || prevWord() == "ELSE")
            return !m_open.empty() && m_open.back() == 'c';
        return opensExpression(prevWord());
    default:
        return false;
    }
}

bool TMyScriptProcessor::stmtContext()
{
    if (m_prevKind == tkSymbol)
        return m_prevSymbol == ';' || m_prevSymbol == ':' || m_prevSymbol == ')';
    // THEN and ELSE pass only when the innermost block is not a CASE expression, which
    // exprContext() finds out.
    if (m_prevKind == tkWord)
        return oneOf(prevWord(), {"BEGIN", "THEN", "ELSE", "DO", "LOOP", "REPEAT", "ROW", "ATOMIC"})
            && !exprContext();
    return false;
}

void TMyScriptProcessor::popBlock(char)
{
    // An END with nothing open is ignored here, as pop_back() on an empty container is undefined.
    if (!m_open.empty())
        m_open.pop_back();
}

void TMyScriptProcessor::noteSignificant(TokenKind kind, qint64 pos)
{
    // The first significant token fixes the place reported as line and column of the statement, so
    // comments before it do not shift the report.
    if (m_firstToken < 0)
        m_firstToken = pos;
    m_hasContent = true;
    m_lineCommentOpen = false;
    ++m_significant;
    (void)kind;
}

void TMyScriptProcessor::noteSymbol(uchar c, qint64 pos)
{
    // A macro name must follow its "&" directly, so any symbol in between drops the pending
    // reference.
    m_ampAt = -1;
    noteSignificant(tkSymbol, pos);
    if (c == ';')
        m_innerSemicolon = true;
    // A word and a colon as the first two tokens are a label, as in "lbl: BEGIN", which keeps the
    // statement out of batches.
    if (m_significant == 2 && c == ':' && m_prevKind == tkWord)
        m_label = true;
    if (m_block) {
        // END closes its block only once the next token is seen, because a word such as IF after
        // it belongs to the END. A symbol cannot, so the block is closed right away.
        if (m_pendingEnd) {
            m_pendingEnd = false;
            popBlock(0);
        }
        // IF and REPEAT also wait for the next token. In "SELECT IF(a, 1, 2)" the "(" shows the
        // function and nothing is opened; in "; IF (a > 0) THEN" the IF stood where a statement
        // starts, so the same "(" opens a block.
        if (m_pendingKeyword) {
            if (c != '(' || m_pendingStmtContext)
                m_open.push_back(m_pendingKeyword == 'I' ? 'I' : 'L');
            m_pendingKeyword = 0;
        }
    }
    m_prevKind = tkSymbol;
    m_prevSymbol = c;
    m_prevWord.clear();
}

void TMyScriptProcessor::noteWord(qint64 start, qint64 stop)
{
    const uchar first = at(start);
    const bool number = first >= '0' && first <= '9';
    // The words that decide something: the first two, and those of statements whose later
    // words matter (SET, CREATE, reading statements, routine bodies).
    QByteArray w;
    // The test runs before noteSignificant() counts this word, so "< 2" means the first two
    // tokens. For later words of a plain statement, such as a long INSERT, w stays empty and no
    // string is built for each of them.
    if (!number && stop - start <= 20 && (m_significant < 2 || m_block || m_wordsMatter))
        w = m_buf.mid(start - m_base, stop - start).toUpper();
    if (m_ampAt >= 0) {
        // Only a word that touches the "&" and does not start with a digit is a reference. In a
        // script "WHERE id = &key" the "&" is at 11 and the word ends at 15, so the macro "key" is
        // stored with start 11 and length 4, the "&" included. The start is a script offset until
        // emitStatement() makes it relative.
        if (m_ampAt + 1 == start && !number)
            m_macros.append({QString::fromUtf8(m_buf.mid(start - m_base, stop - start)), qsizetype(m_ampAt),
                             qsizetype(stop - m_ampAt)});
        m_ampAt = -1;
    }
    noteSignificant(number ? tkNumber : tkWord, start);
    if (m_significant == 1) {
        m_firstWord = QString::fromLatin1(w);
        // For these first words the later ones matter too, so from here on w is filled for each
        // word that is short enough.
        m_wordsMatter = oneOf(w, {"SET", "CREATE", "SELECT", "SHOW", "DESC", "DESCRIBE", "EXPLAIN", "HELP", "WITH"});
        if (oneOf(w, {"BEGIN", "IF", "CASE", "LOOP", "WHILE", "REPEAT", "FOR", "DECLARE", "END", "ELSE",
                      "ELSEIF", "UNTIL", "LEAVE", "ITERATE", "CALL", "EXECUTE", "DELIMITER", "RETURN", "OPEN",
                      "CLOSE", "FETCH", "HANDLER", "XA", "PREPARE"}))
            m_compoundStart = true;
    } else if (m_significant == 2) {
        m_secondWord = QString::fromLatin1(w);
    }
    if (!w.isEmpty()) {
        if (m_firstWord == QLatin1String("SET")) {
            if (w == "SQL_MODE")
                m_sawSqlMode = true;
            else if (oneOf(w, {"NAMES", "CHARSET", "CHARACTER", "CHARACTER_SET_CLIENT", "CHARACTER_SET_RESULTS",
                               "CHARACTER_SET_CONNECTION"}))
                m_sawCharset = true;
        } else if (m_firstWord == QLatin1String("CREATE") && w == "TEMPORARY") {
            m_sawTemporary = true;
        }
        // These words can make a reading statement change or lock something, as in SELECT ...
        // INTO, SELECT ... FOR UPDATE or SELECT NEXTVAL(...). The test looks at words alone: a
        // column named next also sets m_writes, which only costs the statement its ReadOnly mark.
        if (oneOf(w, {"INTO", "UPDATE", "DELETE", "INSERT", "REPLACE", "LOCK", "GET_LOCK", "RELEASE_LOCK",
                      "RELEASE_ALL_LOCKS", "NEXTVAL", "SETVAL", "NEXT", "ANALYZE"}))
            m_writes = true;
        // Looks in the words after CREATE for the kind of object. One with a body turns on
        // m_block, and from then on the words are followed as block structure.
        if (m_firstWord == QLatin1String("CREATE") && !m_headerDone && m_significant >= 2) {
            if (oneOf(w, {"FUNCTION", "PROCEDURE", "TRIGGER", "EVENT", "PACKAGE"})) {
                m_block = true;
                m_headerDone = true;
                m_prevKind = tkWord;
                m_prevWord = w;
                m_prevWordStart = start;
                m_prevWordLength = stop - start;
                return;
            }
            // One of these words ends the search, so that in "CREATE TABLE event (...)" the name
            // does not start a routine body. The search also ends at the 17th word that is none of
            // the known kinds.
            if (oneOf(w, {"TABLE", "VIEW", "INDEX", "DATABASE", "SCHEMA", "USER", "ROLE", "SERVER", "SEQUENCE",
                          "TABLESPACE", "LOGFILE", "UNIQUE", "FULLTEXT", "SPATIAL", "TEMPORARY", "ALGORITHM"})
                || ++m_headerTokens > 16)
                m_headerDone = true;
        }
    }
    if (m_block) {
        bool consumed = false;
        // The word after END tells whether it belongs to it. With BEGIN and IF open, "END IF"
        // closes the IF and uses up the second word, which would otherwise open a new block. After
        // "END lbl" the block is closed as well, and lbl is looked at like any other word.
        if (m_pendingEnd) {
            m_pendingEnd = false;
            popBlock(0);
            consumed = oneOf(w, {"IF", "CASE", "LOOP", "WHILE", "REPEAT", "FOR"});
        }
        if (m_pendingKeyword) {
            // IF NOT EXISTS / IF EXISTS of a CREATE or DROP, unless the IF starts a statement
            const bool compound = m_pendingStmtContext || m_pendingKeyword != 'I' || !(w == "NOT" || w == "EXISTS");
            if (compound)
                m_open.push_back(m_pendingKeyword == 'I' ? 'I' : 'L');
            m_pendingKeyword = 0;
        }
        if (!consumed) {
            if (w == "END") {
                m_pendingEnd = true;
            } else if (w == "BEGIN") {
                m_open.push_back('B');
            } else if (w == "CASE") {
                // END closes both kinds of CASE; the difference is kept because exprContext()
                // needs it to judge what follows THEN and ELSE.
                m_open.push_back(exprContext() ? 'c' : 'C');
            } else if (w == "IF" || w == "REPEAT") {
                m_pendingKeyword = w == "IF" ? 'I' : 'R';
                // Has to be asked now: it depends on the token before the IF or REPEAT, which the
                // end of this method replaces with the word itself.
                m_pendingStmtContext = stmtContext();
            } else if (w == "LOOP" || w == "WHILE") {
                m_open.push_back('L');
            } else if (w == "FOR" && stmtContext() && !(m_prevKind == tkWord && prevWord() == "ROW")) {
                m_open.push_back('L');
            }
        }
    }
    m_prevKind = number ? tkNumber : tkWord;
    m_prevWord = w;
    m_prevWordStart = start;
    // A length of 0 tells prevWord() that there is no text worth fetching.
    m_prevWordLength = number || stop - start > 20 ? 0 : stop - start;
    m_prevSymbol = 0;
}

// Fills st from the facts collected since startStatement(). textEnd is where the statement's text
// stops, the delimiter not included. m_scan is not moved, so the caller has to set it past
// whatever ended the statement. atEnd says that nothing more can follow, which makes a block still
// open an error.
void TMyScriptProcessor::emitStatement(qint64 textEnd, TScriptStatement& st, bool atEnd)
{
    st = TScriptStatement();
    // The counters only run forward, so the places are visited in order: start of the text, first
    // token, and further down the start of an unterminated string or comment.
    advanceLinesTo(m_stmtStart);
    st.StartOffset = m_chars;
    // Comments before the code belong to the text but not to the reported line. A script "--
    // note", line break, "SELECT 1" gives StartOffset 0, yet StartLine 2 and StartColumn 1.
    const qint64 tokenAt = m_firstToken >= 0 ? m_firstToken : m_stmtStart;
    advanceLinesTo(tokenAt);
    st.StartLine = m_line + 1;
    st.StartColumn = m_lineChars + 1;
    st.StartByte = m_stmtStart;
    st.Bytes = m_buf.mid(m_stmtStart - m_base, textEnd - m_stmtStart);
    if (!m_bytesOnly) {
        if (m_encoding == QStringConverter::Utf8) {
            st.SQL = QString::fromUtf8(st.Bytes);
        } else {
            QStringDecoder decoder(m_encoding);
            st.SQL = decoder.decode(st.Bytes);
        }
    }
    st.StatementType = m_block ? stBlock : stOrdinary;
    st.FirstWord = m_firstWord;
    st.EndsInLineComment = m_lineCommentOpen;
    st.ChangesSqlMode = m_sawSqlMode;
    st.ChangesCharset = m_sawCharset;
    // SET PASSWORD changes an account, and SET STATEMENT applies to the one statement it
    // introduces, so neither changes the settings of the session.
    st.ChangesSettings = m_firstWord == QLatin1String("SET") && m_secondWord != QLatin1String("PASSWORD")
        && m_secondWord != QLatin1String("STATEMENT");
    st.MayCreateTemporary = m_sawTemporary;
    st.ReadOnly = !m_writes && !m_innerSemicolon
        && (m_firstWord == QLatin1String("SELECT") || m_firstWord == QLatin1String("SHOW")
            || m_firstWord == QLatin1String("DESCRIBE") || m_firstWord == QLatin1String("DESC")
            || m_firstWord == QLatin1String("EXPLAIN") || m_firstWord == QLatin1String("HELP"));
    st.Macros = m_macros;
    // Makes the macro positions byte offsets in st.Bytes instead of in the script.
    for (TScriptMacro& m : st.Macros)
        m.Start -= m_stmtStart;
    m_stmtLine = st.StartLine;
    if (m_unterminatedAt >= 0) {
        st.Error = QStringLiteral("Unterminated %1 starting at %2").arg(m_unterminatedWhat, position(m_unterminatedAt));
    } else if (atEnd && m_block && qsizetype(m_open.size()) - (m_pendingEnd ? 1 : 0) > 0) {
        st.Error = QStringLiteral("Unterminated block starting at line %1, column %2").arg(st.StartLine).arg(st.StartColumn);
    }
    // A batch is one text for the server, so only statements it surely splits at the same places
    // may join one. Inner semicolons, routine bodies, labels and leading compound words such as
    // BEGIN could be cut or continued differently. After a change of sql_mode or character set,
    // the statements behind it may have to be read by other rules.
    st.Batchable = st.Error.isEmpty() && !m_block && !m_innerSemicolon && !m_compoundStart && !m_label
        && !m_sawSqlMode && !m_sawCharset && m_mode == mdCode && !m_execComment && !m_sawExecComment;
    // Only the flag is cleared. The collected facts stay until startStatement(), and
    // NextStatement() still reads m_block, m_firstToken and m_stmtStart after this call.
    m_inStatement = false;
}

/// The mariadb client's commands by long name, whether each takes the rest of its line, and its
/// backslash letter.
struct TClientCommandInfo {
    const char* name;
    char letter;
    bool takesArgument;
};

namespace {

using ClientCommandInfo = TClientCommandInfo;

// A search takes the first match, so the letter q, listed twice, gives "exit"; makeClientCommand()
// treats both names alike. The longest names have 9 characters, a limit that commandText() and
// NextStatement() use to rule out longer words, so a longer name needs those tests changed too.
constexpr ClientCommandInfo kClientCommands[] = {
    {"?", '?', false},       {"clear", 'c', false},  {"connect", 'r', true}, {"delimiter", 'd', true},
    {"edit", 'e', false},    {"ego", 'G', false},    {"exit", 'q', false},   {"go", 'g', false},
    {"help", 'h', true},    {"nopager", 'n', false}, {"notee", 't', false},  {"pager", 'P', true},
    {"print", 'p', false},   {"prompt", 'R', true},  {"quit", 'q', false},   {"rehash", '#', false},
    {"source", '.', true},   {"status", 's', false}, {"system", '!', true},  {"tee", 'T', true},
    {"use", 'u', true},      {"charset", 'C', true}, {"warnings", 'W', false}, {"nowarning", 'w', false},
};

const ClientCommandInfo* clientCommandByName(const QByteArray& word)
{
    // Names match in any case, whereas letters are compared exactly, since pairs such as "g" and
    // "G" or "c" and "C" are different commands.
    const QByteArray lower = word.toLower();
    for (const ClientCommandInfo& c : kClientCommands)
        if (lower == c.name)
            return &c;
    return nullptr;
}

const ClientCommandInfo* clientCommandByLetter(char letter)
{
    for (const ClientCommandInfo& c : kClientCommands)
        if (c.letter == letter)
            return &c;
    return nullptr;
}

} // namespace

/// The client's test whether a text is one of its commands: its first word names one, it holds
/// neither the delimiter nor "\\g" anywhere, and what follows the name is nothing or, for a
/// command that takes one, an argument whose opening quote is closed.
const TClientCommandInfo* TMyScriptProcessor::commandText(const QByteArray& text, QByteArray* argument) const
{
    qsizetype i = 0;
    while (i < text.size() && uchar(text.at(i)) <= 0x20)
        ++i;
    qsizetype j = i;
    while (j < text.size() && (isWordByte(uchar(text.at(j))) || text.at(j) == '?'))
        ++j;
    const ClientCommandInfo* cmd = j - i >= 1 && j - i <= 9 ? clientCommandByName(text.mid(i, j - i)) : nullptr;
    if (!cmd || (j < text.size() && uchar(text.at(j)) > 0x20))
        return nullptr;
    // A line holding the delimiter is not taken as a command here, so "use db;" goes through the
    // normal scan and is recognised once the ";" has ended it.
    if (text.indexOf(m_curBytes, i) >= 0 || text.indexOf("\\g", i) >= 0)
        return nullptr;
    const QByteArray rest = text.mid(j).trimmed();
    if (!rest.isEmpty()) {
        // "status" alone is the command, but "status x" has text after a name that takes none and
        // remains SQL for the server.
        if (!cmd->takesArgument)
            return nullptr;
        const char q = rest.at(0);
        if ((q == '`' || q == '\'' || q == '"') && rest.indexOf(q, 1) < 0)
            return nullptr;
    }
    if (argument)
        *argument = rest;
    return cmd;
}

/// Where the line holding `from` ends (its line break or the end of the input), reading more
/// input as needed. With `toDelimiter` the current delimiter ends it too: it is not counted in,
/// and *afterDelimiter receives the position after it.
qint64 TMyScriptProcessor::lineEnd(qint64 from, bool toDelimiter, qint64* afterDelimiter)
{
    qint64 v = from;
    for (;;) {
        // need() may move the buffer, so each byte is fetched through m_base again rather than
        // through a pointer kept across passes.
        if (v >= end() && !need(v, 1))
            return v;
        if (v >= end())
            continue;
        const char ch = m_buf.at(v - m_base);
        if (ch == '\n' || ch == '\r')
            return v;
        if (toDelimiter && ch == m_curBytes.at(0)) {
            // The answer can be ignored: if the input ends within the delimiter, mid() returns
            // fewer bytes and the comparison fails.
            need(v, m_curBytes.size());
            if (m_buf.mid(v - m_base, m_curBytes.size()) == m_curBytes) {
                *afterDelimiter = v + m_curBytes.size();
                return v;
            }
        }
        ++v;
    }
}

/// The value of a DELIMITER command whose blanks start at *at: the first word after them (up to
/// a blank, a line break or the end of the input); *at is left after it.
QByteArray TMyScriptProcessor::delimiterValue(qint64* at)
{
    // Line breaks are not skipped, so a DELIMITER with nothing after it on its line gives an empty
    // value instead of taking the first word of the next line.
    qint64 v = *at;
    while ((v < end() || need(v, 1)) && (m_buf.at(v - m_base) == ' ' || m_buf.at(v - m_base) == '\t'))
        ++v;
    const qint64 valueStart = v;
    while ((v < end() || need(v, 1)) && uchar(m_buf.at(v - m_base)) > 0x20)
        ++v;
    *at = v;
    return m_buf.mid(valueStart - m_base, v - valueStart);
}

/// The DELIMITER command from `start` to `stop` as a statement of its own; a valid value becomes
/// the current delimiter, a missing one or one with a backslash is the statement's error.
void TMyScriptProcessor::delimiterStatement(qint64 start, qint64 stop, const QByteArray& value, TScriptStatement& st)
{
    // The command does not go through noteWord(), so the facts emitStatement() reads are set by
    // hand.
    m_firstToken = start;
    m_firstWord = QStringLiteral("DELIMITER");
    m_hasContent = true;
    emitStatement(stop, st, false);
    // These fields have to follow emitStatement(), which fills st anew. Omit marks the statement
    // as one not to be sent.
    st.StatementType = stDelimiter;
    st.Omit = true;
    st.Batchable = false;
    if (value.isEmpty()) {
        st.Error = QStringLiteral("DELIMITER must be followed by a 'delimiter' character or string (line %1)")
                       .arg(st.StartLine);
    } else if (value.contains('\\')) {
        st.Error = QStringLiteral("DELIMITER cannot contain a backslash character (line %1)").arg(st.StartLine);
    } else {
        // Reached only with a valid value, so after an error the old delimiter stays in force.
        // Both forms change together: the scan compares bytes, while the tests for ";" and for the
        // starting delimiter use the text.
        m_curBytes = value;
        m_cur = QString::fromUtf8(value);
    }
    m_scan = stop;
}

/// A client command starting at `start` whose argument starts at `argStart` and runs to the end
/// of its line; written with a backslash, also to the delimiter, which it takes with it.
bool TMyScriptProcessor::clientCommand(qint64 start, qint64 argStart, const QString& name, bool shortForm,
                                       TScriptStatement& st)
{
    qint64 next = -1;
    const qint64 v = lineEnd(argStart, shortForm, &next);
    QByteArray arg = m_buf.mid(argStart - m_base, v - argStart).trimmed();
    m_firstToken = start;
    m_firstWord = name.toUpper();
    m_hasContent = true;
    emitStatement(v, st, false);
    makeClientCommand(st, name, arg);
    m_scan = next >= 0 ? next : v;
    m_atLineStart = next < 0;
    return true;
}

void TMyScriptProcessor::makeClientCommand(TScriptStatement& st, const QString& name, const QByteArray& argument)
{
    st.StatementType = stClient;
    // Replaces what emitStatement() worked out from the words as if they were SQL: a client "help"
    // would otherwise be marked ReadOnly, because HELP is also a server statement.
    st.Omit = false;
    st.Batchable = false;
    st.ReadOnly = false;
    st.ChangesSettings = false;
    st.ClientCommand = name;
    st.ClientArgument =
        m_encoding == QStringConverter::Utf8 ? QString::fromUtf8(argument) : QStringDecoder(m_encoding).decode(argument);
    if (name == QLatin1String("quit") || name == QLatin1String("exit"))
        m_quit = true;
}

// Hands out the next statement or command, and false once the script is used up or quit was read.
// Each pass either steps over one piece and continues or emits and returns. m_scan is the only
// position kept between passes, so a pass that runs short of input can load more and begin again
// from there.
bool TMyScriptProcessor::NextStatement(TScriptStatement& st)
{
    if (m_quit)
        return false;
    for (;;) {
        if (!m_inStatement) {
            if (m_scan == 0 && need(0, 3) && m_buf.startsWith("\xEF\xBB\xBF")) {
                // A UTF-8 byte order mark before the script is no part of it, as for the client.
                advanceLinesTo(3);
                // The mark is counted as a character by advanceLinesTo(), so the column is set
                // back to let the first real character be column 1.
                m_lineChars = 0;
                m_scan = 3;
                m_atLineStart = true;
            }
            startStatement();
            m_atLineStart = m_scan == 0 || m_atLineStart;
        }
        if (!need(m_scan, 1)) {
            // The end of the script.
            if (m_mode == mdString || m_mode == mdBlockComment) {
                // A string or comment left open is reported where it began. m_hasContent is forced
                // on so that even a script holding nothing but an open comment yields a statement
                // that carries the error.
                m_unterminatedAt = m_openedAt;
                m_unterminatedWhat = m_mode == mdBlockComment ? QStringLiteral("comment")
                    : m_quote == '`' || (m_quote == '"' && m_ansiQuotes) ? QStringLiteral("quoted identifier")
                                                                         : QStringLiteral("string");
                m_hasContent = true;
            }
            if (m_skipLine)
                m_stmtStart = end();
            m_skipLine = false;
            m_mode = mdCode;
            m_execComment = false;
            // A rest made up of blanks and closed comments is no statement.
            if (m_hasContent) {
                emitStatement(end(), st, true);
                m_scan = end();
                return true;
            }
            m_inStatement = false;
            return false;
        }
        // Indexed by script offsets. Every need() below may move or reallocate the buffer, so b
        // has to be taken again after each one.
        const char* b = m_buf.constData() - m_base;
        qint64 p = m_scan;
        qint64 e = end();

        if (m_mode == mdString) {
            qint64 missing = 0;   // bytes wanted from p before the string can be read on
            while (p < e) {
                const uchar c = uchar(b[p]);
                // A doubled quote needs no case of its own: the first closes the string and the
                // second opens another at once, which leaves the statement's text the same.
                if (c == m_quote) {
                    ++p;
                    m_mode = mdCode;
                    break;
                }
                if (c == '\\' && m_escapes) {
                    if (p + 1 >= e && !m_eof) {
                        missing = 2;
                        break;
                    }
                    if (p + 1 < e && uchar(b[p + 1]) >= 0x80 && m_charsetKind >= ckSjis) {
                        // the backslash and a whole multibyte character after it
                        if (p + 5 > e && !m_eof) {
                            missing = 5;
                            break;
                        }
                        p += 1 + mbLength(p + 1);
                    } else {
                        p += 2;
                    }
                    continue;
                }
                if (c >= 0x80 && m_charsetKind >= ckSjis) {
                    // Four bytes is the longest character mbLength() knows. With fewer at hand it
                    // could call a cut character a single byte, and the rest of it might then pass
                    // for a backslash or a quote.
                    if (p + 4 > e && !m_eof) {
                        missing = 4;
                        break;
                    }
                    p += mbLength(p);
                    continue;
                }
                ++p;
            }
            // An escape in the last byte of the input steps past the end, hence the limit.
            m_scan = qMin(p, e);
            // If the bytes do not exist, need() leaves m_eof set, the tests above no longer ask
            // for more, and the next pass moves on. Without that the loop would not end.
            if (missing > 0)
                need(m_scan, missing);
            continue;
        }
        if (m_mode == mdLineComment) {
            while (p < e && b[p] != '\n' && b[p] != '\r')
                ++p;
            // The line break is left for the code branch, which notes the new line start and
            // clears m_lineCommentOpen.
            m_scan = p;
            if (p < e) {
                m_mode = mdCode;
                if (m_skipLine) {
                    // Moves the start of the statement behind the dropped line, so it is not part
                    // of what is sent. Nothing of value is lost, as such a line is taken only
                    // before the statement has content.
                    m_stmtStart = p;
                    m_skipLine = false;
                }
            }
            continue;
        }
        if (m_mode == mdBlockComment) {
            bool closed = false;
            while (p < e) {
                if (b[p] == '*') {
                    if (p + 1 >= e) {
                        if (!m_eof)
                            break;
                    } else if (b[p + 1] == '/') {
                        p += 2;
                        closed = true;
                        break;
                    }
                }
                ++p;
            }
            m_scan = p;
            if (closed)
                m_mode = mdCode;
            else if (!m_eof)
                need(p, 2);
            continue;
        }

        // Code.
        const uchar c = uchar(b[p]);
        const qint64 dl = m_curBytes.size();
        // Text in an executable comment is scanned as code, so its end has to be caught here
        // before "*" is taken for a symbol.
        if (m_execComment && c == '*') {
            need(p, 2);
            b = m_buf.constData() - m_base;
            if (p + 1 < end() && b[p + 1] == '/') {
                m_execComment = false;
                m_atLineStart = false;
                m_scan = p + 2;
                continue;
            }
        }
        // Tested before comments, quotes and words, so a delimiter such as "//" wins over what its
        // characters mean otherwise. In strings and comments it is not looked for, as those modes
        // are handled above.
        if (c == uchar(m_curBytes.at(0))) {
            need(p, dl);
            b = m_buf.constData() - m_base;
            if (p + dl <= end() && std::memcmp(b + p, m_curBytes.constData(), size_t(dl)) == 0) {
                // In a routine body ";" does not end the statement while a block is open, and an
                // END just read counts as closed. For "CREATE PROCEDURE p() BEGIN SELECT 1; END;"
                // the first ";" finds 1 - 0 open blocks and goes on as a symbol; the second finds
                // 1 - 1 = 0 and ends it. Any other delimiter ends it in every case.
                const bool inBody = m_block && m_cur == QLatin1String(";")
                    && qsizetype(m_open.size()) - (m_pendingEnd ? 1 : 0) > 0;
                if (!inBody) {
                    m_atLineStart = false;
                    if (m_skipLine) {
                        m_stmtStart = p;
                        m_skipLine = false;
                    }
                    if (m_hasContent) {
                        emitStatement(p, st, false);
                        // A statement that is a client command ("use db;", "status;") is run
                        // as one, as the client does.
                        QByteArray argument;
                        if (!m_block && m_significant >= 1) {
                            // Leading comments are part of the text, but the command name must
                            // come first, so the test begins at the first token.
                            const qsizetype from = m_firstToken >= 0 ? qsizetype(m_firstToken - m_stmtStart) : 0;
                            const ClientCommandInfo* cmd = commandText(st.Bytes.mid(from), &argument);
                            if (cmd && cmd->letter != 'd')
                                makeClientCommand(st, QString::fromLatin1(cmd->name), argument);
                        }
                        m_scan = p + dl;
                        return true;
                    }
                    // Nothing but blanks and comments stood before the delimiter: they are
                    // dropped, and the next pass starts afresh after it.
                    m_inStatement = false;
                    m_scan = p + dl;
                    continue;
                }
            }
        }
        if (c == '\\' && !m_execComment) {
            // A backslash command of the client: found anywhere in code, as the client does.
            need(p, 2);
            b = m_buf.constData() - m_base;
            const ClientCommandInfo* cmd = p + 1 < end() ? clientCommandByLetter(b[p + 1]) : nullptr;
            if (cmd) {
                const char letter = cmd->letter;
                if (letter == 'g' || letter == 'G' || letter == 'c') {
                    // \g and \G send what stands before them, \c drops it.
                    m_atLineStart = false;
                    if (m_skipLine) {
                        m_stmtStart = p;
                        m_skipLine = false;
                    }
                    if (letter != 'c' && m_hasContent) {
                        emitStatement(p, st, false);
                        m_scan = p + 2;
                        return true;
                    }
                    // With m_inStatement off, the next pass starts a new statement at m_scan,
                    // which discards the text read so far.
                    m_inStatement = false;
                    m_scan = p + 2;
                    continue;
                }
                if (m_hasContent) {
                    // The text before it is a statement of its own: the command never joins it.
                    emitStatement(p, st, false);
                    // The scan stays on the backslash, so the next call meets the command again
                    // with nothing before it.
                    m_scan = p;
                    return true;
                }
                if (letter == 'd') {
                    // \d: the delimiter command, its value the first word of the rest of the line.
                    qint64 v = p + 2;
                    const QByteArray value = delimiterValue(&v);
                    delimiterStatement(p, v, value, st);
                    return true;
                }
                if (!cmd->takesArgument) {
                    m_firstToken = p;
                    m_firstWord = QString::fromLatin1(cmd->name).toUpper();
                    m_hasContent = true;
                    emitStatement(p + 2, st, false);
                    makeClientCommand(st, QString::fromLatin1(cmd->name), QByteArray());
                    m_scan = p + 2;
                    m_atLineStart = false;
                    return true;
                }
                return clientCommand(p, p + 2, QString::fromLatin1(cmd->name), true, st);
            }
        }
        if (c == '#') {
            m_mode = mdLineComment;
            m_lineCommentOpen = true;
            m_atLineStart = false;
            m_scan = p + 1;
            continue;
        }
        if (c == '-') {
            need(p, 3);   // short only at the end of the script
            b = m_buf.constData() - m_base;
            e = end();
            if (p + 1 < e && b[p + 1] == '-') {
                // The server takes "--" for a comment only before a blank, a control character or
                // the end. "SELECT 5--1" is therefore code and gives 6.
                const bool serverComment = p + 2 >= e || uchar(b[p + 2]) <= 0x20;
                const bool clientLine = !m_hasContent && m_atLineStart;
                if (serverComment || clientLine) {
                    m_mode = mdLineComment;
                    if (serverComment) {
                        m_lineCommentOpen = true;
                    } else {
                        // The client drops such a line; the server would read it as code.
                        m_skipLine = true;
                    }
                    m_atLineStart = false;
                    m_scan = p + 2;
                    continue;
                }
            }
        }
        if (c == '/') {
            need(p, 4);
            b = m_buf.constData() - m_base;
            e = end();
            if (p + 1 < e && b[p + 1] == '*') {
                qint64 q = -1;
                if (p + 2 < e && b[p + 2] == '!')
                    q = p + 3;
                else if (p + 3 < e && b[p + 2] == 'M' && b[p + 3] == '!')
                    q = p + 4;
                m_atLineStart = false;
                if (q >= 0) {
                    // the version: its digits all belong to it, wherever a read ends
                    while ((q < end() || need(q, 1)) && m_buf.at(q - m_base) >= '0' && m_buf.at(q - m_base) <= '9')
                        ++q;
                    if (m_firstToken < 0)
                        m_firstToken = p;
                    m_hasContent = true;
                    m_lineCommentOpen = false;
                    m_execComment = true;
                    // Code for some servers only: one of them may take it for an empty
                    // statement, which inside a batch would fail the batch.
                    m_sawExecComment = true;
                    m_scan = q;
                    continue;
                }
                m_mode = mdBlockComment;
                m_openedAt = p;
                m_lineCommentOpen = false;
                m_scan = p + 2;
                continue;
            }
            // Taken as an end mark only under the starting delimiter and in a routine or with
            // nothing before it. In a plain "SELECT 6", "/", "2" on three lines it remains a
            // division.
            if (m_atLineStart && m_cur == m_prop && (m_block || !m_hasContent)) {
                qint64 q = p + 1;
                for (;;) {
                    if (q >= end() && !need(q, 1))
                        break;
                    b = m_buf.constData() - m_base;
                    if (b[q] != ' ' && b[q] != '\t')
                        break;
                    ++q;
                }
                b = m_buf.constData() - m_base;
                if (q >= end() || b[q] == '\n' || b[q] == '\r') {
                    // A line holding only "/" ends a block statement (or stands alone).
                    while (q < end() && (b[q] == '\n' || b[q] == '\r'))
                        ++q;
                    m_atLineStart = true;
                    if (m_hasContent) {
                        emitStatement(p, st, false);
                        m_scan = q;
                        return true;
                    }
                    m_inStatement = false;
                    m_scan = q;
                    continue;
                }
            }
        }
        if (isBlankByte(c)) {
            if (c == '\n' || c == '\r') {
                m_atLineStart = true;
                m_lineCommentOpen = false;
            }
            // Blanks before the first byte of a statement are left out of its text. Once anything
            // else has been read, p is past m_stmtStart and the blanks stay.
            if (p == m_stmtStart)
                m_stmtStart = p + 1;
            m_scan = p + 1;
            continue;
        }
        // Kept because the word branch may have to read the word again and then needs the flag as
        // it was.
        const bool lineStart = m_atLineStart;
        m_atLineStart = false;
        if (c == '\'' || c == '"' || c == '`') {
            m_ampAt = -1;
            noteSignificant(tkQuoted, p);
            // A quoted name after END, such as a label, closes the block just as a plain word
            // does.
            if (m_block && m_pendingEnd) {
                m_pendingEnd = false;
                popBlock(0);
            }
            if (m_block && m_pendingKeyword) {
                m_open.push_back(m_pendingKeyword == 'I' ? 'I' : 'L');
                m_pendingKeyword = 0;
            }
            m_prevKind = tkQuoted;
            m_prevWord.clear();
            m_mode = mdString;
            m_quote = c;
            // A backslash escapes only in strings: not in backticks, and not in double quotes when
            // these mark identifiers.
            m_escapes = m_backslashEscapes && (c == '\'' || (c == '"' && !m_ansiQuotes));
            m_openedAt = p;
            m_scan = p + 1;
            continue;
        }
        if (isWordByte(c)) {
            qint64 q = p;
            qint64 missing = 0;   // bytes wanted at q before the word can be read on
            for (;;) {
                if (q >= end()) {
                    if (!m_eof)
                        missing = 1;
                    break;
                }
                b = m_buf.constData() - m_base;
                const uchar w = uchar(b[q]);
                if (!isWordByte(w))
                    break;
                // "$" is a word byte, so with the delimiter "$$" the text "1$$" would otherwise be
                // read as one word. The test starts at the second byte because a delimiter at p
                // has been handled above.
                if (q > p && w == uchar(m_curBytes.at(0))) {
                    // the delimiter ends a word, as the client finds it
                    if (q + m_curBytes.size() > end() && !m_eof) {
                        missing = m_curBytes.size();
                        break;
                    }
                    if (q + m_curBytes.size() <= end()
                        && std::memcmp(b + q, m_curBytes.constData(), size_t(m_curBytes.size())) == 0)
                        break;
                }
                if (w >= 0x80 && m_charsetKind >= ckSjis) {
                    if (q + 4 > end() && !m_eof) {
                        missing = 4;
                        break;
                    }
                    q += mbLength(q);
                } else {
                    ++q;
                }
            }
            if (missing > 0) {
                // Read on until the bytes are there or the input ends; either way the next
                // pass gets further than this one.
                m_atLineStart = lineStart;
                // m_scan has not moved, so the word is read again from its first byte. The line
                // start flag was put back before, or a command name cut by the end of a read would
                // not be recognised.
                need(q, missing);
                continue;   // read the word again with more input
            }
            const qint64 wl = q - p;
            // A client command by its long name: a line that starts a statement and holds the
            // command alone (no delimiter, no "\\g"), as the client finds it; the rest of the
            // line is its argument.
            if (lineStart && m_significant == 0 && !m_execComment && wl >= 2 && wl <= 9
                && clientCommandByName(m_buf.mid(p - m_base, wl)) && clientCommandByName(m_buf.mid(p - m_base, wl))->letter != 'd') {
                // Loads the whole line first, as the command test needs to see the rest of it. If
                // the test fails, the word goes on below as ordinary code.
                const qint64 v = lineEnd(q, false, nullptr);
                QByteArray argument;
                const ClientCommandInfo* cmd = commandText(m_buf.mid(p - m_base, v - p), &argument);
                b = m_buf.constData() - m_base;
                if (cmd) {
                    const char letter = cmd->letter;
                    if (letter == 'g' || letter == 'G' || letter == 'c') {
                        // "go", "ego", "clear" with nothing before them: nothing to do.
                        m_inStatement = false;
                        m_scan = v;
                        m_atLineStart = true;
                        continue;
                    }
                    m_firstToken = p;
                    m_firstWord = QString::fromLatin1(cmd->name).toUpper();
                    m_hasContent = true;
                    emitStatement(v, st, false);
                    makeClientCommand(st, QString::fromLatin1(cmd->name), argument);
                    m_scan = v;
                    m_atLineStart = true;
                    return true;
                }
            }
            // A DELIMITER command: the first word of a statement, or a line of its own that
            // ends a routine body left open.
            if (wl == 9 && (m_significant == 0 || (lineStart && m_block))
                && m_buf.mid(p - m_base, 9).toUpper() == "DELIMITER") {
                need(q, 1);
                b = m_buf.constData() - m_base;
                if (q >= end() || b[q] == ' ' || b[q] == '\t' || b[q] == '\n' || b[q] == '\r') {
                    if (m_significant > 0) {
                        // The routine is ended as if the script stopped here, so a block still
                        // open becomes its error. m_scan stays on the word, and the next call
                        // reads it as a command of its own.
                        emitStatement(p, st, true);
                        m_scan = p;
                        m_atLineStart = true;
                        return true;
                    }
                    qint64 v = q;
                    QByteArray value = delimiterValue(&v);
                    // Quotes around the value are taken off here, so '//' sets the delimiter to
                    // //. Two quotes with nothing between them leave an empty value, which
                    // delimiterStatement() reports.
                    if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"' || value.front() == '`')
                        && value.back() == value.front())
                        value = value.mid(1, value.size() - 2);
                    delimiterStatement(p, v, value, st);
                    return true;
                }
            }
            noteWord(p, q);
            m_scan = q;
            continue;
        }
        if (c == '&') {
            // After an operand "&" is the bitwise operator, so "a & b" has no macro, while "a =
            // &b" refers to b. The second "&" of "&&" counts as following an operand, so "a &&b"
            // is not a reference either. This has to be worked out before noteSymbol() replaces
            // the previous token.
            const bool operand = m_prevKind == tkNumber || m_prevKind == tkQuoted
                || (m_prevKind == tkWord && !opensExpression(prevWord()))
                || (m_prevKind == tkSymbol && (m_prevSymbol == ')' || m_prevSymbol == '&'));
            noteSymbol(c, p);
            if (!operand)
                m_ampAt = p;
            m_scan = p + 1;
            continue;
        }
        // Every other byte is a symbol of its own, among them a ";" inside a routine body and a
        // backslash that starts no command.
        noteSymbol(c, p);
        m_scan = p + 1;
    }
}
