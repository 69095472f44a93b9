#include "driver/MySQLText.h"

#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// The end of the quoted text, back-quoted name or comment starting at `i`; `i` itself when
// code starts there. Executable comments ("/*! ... */") count as comments.
int skipNonCode(const QString& s, int i, bool backslashEscapes = true)
{
    const int n = int(s.size());
    const QChar c = s[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
        const QChar q = c;
        ++i;
        while (i < n) {
            if (backslashEscapes && s[i] == u'\\' && q != u'`' && i + 1 < n) {
                i += 2;
                continue;
            }
            if (s[i] == q) {
                if (i + 1 < n && s[i + 1] == q) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return i;
    }
    if (c == u'#' || (c == u'-' && i + 1 < n && s[i + 1] == u'-' &&
                      (i + 2 >= n || s[i + 2].isSpace() || s[i + 2].category() == QChar::Other_Control))) {
        while (i < n && s[i] != u'\n')
            ++i;
        return i;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        const int end = int(s.indexOf(QLatin1String("*/"), i + 2));
        return end < 0 ? n : end + 2;
    }
    return i;
}

// Marks which characters of a text are code: not inside a quoted string, a back-quoted name or
// a comment.
std::vector<bool> codeMask(const QString& s, bool backslashEscapes = true)
{
    const int n = int(s.size());
    std::vector<bool> code(size_t(n), false);
    int i = 0;
    while (i < n) {
        const int next = skipNonCode(s, i, backslashEscapes);
        if (next > i) {
            i = next;
            continue;
        }
        code[size_t(i)] = true;
        ++i;
    }
    return code;
}

// The start of the code word (as codeWords() gives them) at or after `i`, and in `end` its end;
// -1 when none follows. A name ends at the first character that is no name character (a quote
// or the start of a comment is none either), so no mask is needed.
int nextCodeWord(const QString& s, int i, int* end)
{
    const int n = int(s.size());
    while (i < n) {
        const int next = skipNonCode(s, i);
        if (next > i) {
            i = next;
            continue;
        }
        const QChar c = s[i];
        if (isNameChar(c)) {
            int j = i;
            while (j < n && isNameChar(s[j]))
                ++j;
            *end = j;
            return i;
        }
        if (c == u';' || c == u'@' || c == u'(') {
            *end = i + 1;
            return i;
        }
        ++i;
    }
    return -1;
}

// The upper-cased words of the code parts of a text, in order, with a marker ";" for statement
// separators and "@" for user variables and "(" for open parentheses.
QStringList codeWords(const QString& s)
{
    QStringList words;
    int end = 0;
    for (int at = nextCodeWord(s, 0, &end); at >= 0; at = nextCodeWord(s, end, &end))
        words << s.mid(at, end - at).toUpper();
    return words;
}

// Length of the quoted literal starting at pos (to the end of the text when unterminated).
int literalLength(const QString& s, int pos)
{
    const QChar q = s[pos];
    int i = pos + 1;
    const int n = int(s.size());
    while (i < n) {
        if (s[i] == u'\\' && i + 1 < n) {
            i += 2;
            continue;
        }
        if (s[i] == q) {
            if (i + 1 < n && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1 - pos;
        }
        ++i;
    }
    return n - pos;
}

} // namespace

namespace {

// Names that follow `mark` in the code parts of `sql` (not in quotes or comments); a doubled mark
// ("::" or "&&") is no reference.
QList<MySQLText::Ref> scanMarkedNames(const QString& sql, char16_t mark, bool backslashEscapes)
{
    QList<MySQLText::Ref> refs;
    const std::vector<bool> code = codeMask(sql, backslashEscapes);
    const int n = int(sql.size());
    for (int i = 0; i < n; ++i) {
        if (!code[size_t(i)] || sql[i] != mark)
            continue;
        if (i + 1 < n && sql[i + 1] == mark) {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && isNameChar(sql[j]))
            ++j;
        if (j == i + 1)
            continue;
        refs << MySQLText::Ref{sql.mid(i + 1, j - i - 1), i, j - i};
        i = j - 1;
    }
    return refs;
}

} // namespace

QList<MySQLText::Ref> MySQLText::ScanParams(const QString& sql, bool backslashEscapes)
{
    return scanMarkedNames(sql, u':', backslashEscapes); // "::" is a literal colon
}

QString MySQLText::UnescapeColons(const QString& sql, bool backslashEscapes)
{
    return ReplaceParams(sql, {}, {}, backslashEscapes);
}

QString MySQLText::ReplaceParams(const QString& sql, const QList<Ref>& refs,
                                 const QStringList& replacements, bool backslashEscapes)
{
    const std::vector<bool> code = codeMask(sql, backslashEscapes);
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    int r = 0;
    for (int i = 0; i < n; ++i) {
        if (r < refs.size() && refs[r].Start == i) {
            out += r < replacements.size() ? replacements[r] : QString();
            i += refs[r].Length - 1;
            ++r;
            continue;
        }
        if (code[size_t(i)] && sql[i] == u':' && i + 1 < n && sql[i + 1] == u':') {
            out += u':';
            ++i;
            continue;
        }
        out += sql[i];
    }
    return out;
}

QList<MySQLText::Ref> MySQLText::ScanMacros(const QString& sql, bool backslashEscapes)
{
    return scanMarkedNames(sql, u'&', backslashEscapes); // "&&" is the logical AND
}

namespace {

// Blanks and comments between the words of a password clause: "IDENTIFIED /* c */ BY" and
// "IDENTIFIED -- c\n BY" hide nothing.
#define TESSALY_SQL_GAP "(?:\\s|/\\*.*?\\*/|(?:--(?=\\s)|#)[^\\n]*(?:\\n|$))"
// Where a literal begins: a quote, a character-set introducer (_utf8mb4'pw'), a hex or bit
// literal (X'70', B'01', N'pw') or a hex or bit number (0x7077).
#define TESSALY_SQL_LITERAL "(?=['\"]|[xXbBnN]'|_[A-Za-z0-9]|0[xXbB][0-9A-Fa-f])"

// Places after which the next literal is a password.
const QRegularExpression& passwordPrefix()
{
    static const QRegularExpression re(
        QStringLiteral(
            "\\bIDENTIFIED(?:" TESSALY_SQL_GAP "+(?:WITH|VIA)" TESSALY_SQL_GAP "+[`'\"]?[\\w.]+[`'\"]?)?"
            TESSALY_SQL_GAP "+(?:BY|AS|USING)" TESSALY_SQL_GAP "+(?:PASSWORD" TESSALY_SQL_GAP "*(?=['\"]))?"
            "|\\bUSING" TESSALY_SQL_GAP "+" TESSALY_SQL_LITERAL
            "|\\b(?:OLD_)?PASSWORD" TESSALY_SQL_GAP "*\\(" TESSALY_SQL_GAP "*"
            "|\\bSET" TESSALY_SQL_GAP "+PASSWORD\\b[^=;]*=" TESSALY_SQL_GAP "*"
            "|\\bMASTER_PASSWORD" TESSALY_SQL_GAP "*=" TESSALY_SQL_GAP "*"
            "|\\bPASSWORD" TESSALY_SQL_GAP "+" TESSALY_SQL_LITERAL),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

// Connection strings that carry a password in their user part: CONNECTION='mysql://u:pw@h/d/t'.
const QRegularExpression& connectionPrefix()
{
    static const QRegularExpression re(
        QStringLiteral("\\bCONNECTION" TESSALY_SQL_GAP "*(?:=" TESSALY_SQL_GAP "*)?(?=['\"])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return re;
}

#undef TESSALY_SQL_GAP
#undef TESSALY_SQL_LITERAL

// The position of the literal that starts at `pos`, past a character-set introducer and the
// blanks after it; -1 when no literal starts there. `prefix` gets the letters of a hex, bit or
// national literal (X, B, N) or "0x"/"0b" for a hex or bit number, whose digits end at
// `numberEnd`.
int literalAt(const QString& text, int pos, int* numberEnd)
{
    const int n = int(text.size());
    *numberEnd = -1;
    int i = pos;
    if (i < n && text[i] == u'_') {
        int j = i + 1;
        while (j < n && (text[j].isLetterOrNumber() || text[j] == u'_'))
            ++j;
        if (j == i + 1)
            return -1;
        while (j < n && text[j].isSpace())
            ++j;
        i = j;
    }
    if (i >= n)
        return -1;
    if (text[i] == u'\'' || text[i] == u'"')
        return i;
    const QChar c = text[i].toUpper();
    if ((c == u'X' || c == u'B' || c == u'N') && i + 1 < n && text[i + 1] == u'\'')
        return i + 1;
    if (text[i] == u'0' && i + 2 < n && (text[i + 1].toUpper() == u'X' || text[i + 1].toUpper() == u'B')) {
        int j = i + 2;
        while (j < n && (text[j].isDigit() || (text[j].toUpper() >= u'A' && text[j].toUpper() <= u'F')))
            ++j;
        if (j == i + 2)
            return -1;
        *numberEnd = j;
        return i + 2;
    }
    return -1;
}

// Masks every password literal of `text` in place.
void maskPasswordLiterals(QString& text)
{
    qsizetype from = 0;
    while (from < text.size()) {
        const QRegularExpressionMatch m = passwordPrefix().match(text, from);
        if (!m.hasMatch())
            break;
        int numberEnd = -1;
        const int pos = literalAt(text, int(m.capturedEnd()), &numberEnd);
        if (pos >= 0 && numberEnd >= 0) {
            // 0x7077: the digits are the password.
            text.replace(pos, numberEnd - pos, QStringLiteral("***"));
            from = pos + 3;
        } else if (pos >= 0) {
            const int len = literalLength(text, pos);
            const QChar q = text[pos];
            const QString masked = QString(q) + QLatin1String("***") + QString(q);
            text.replace(pos, len, masked);
            from = pos + masked.size();
        } else {
            const int end = int(m.capturedEnd());
            from = end > m.capturedStart() ? end : int(m.capturedStart()) + 1;
        }
    }
    from = 0;
    while (from < text.size()) {
        const QRegularExpressionMatch m = connectionPrefix().match(text, from);
        if (!m.hasMatch())
            break;
        const int pos = int(m.capturedEnd());
        const int len = literalLength(text, pos);
        from = pos + 1;
        // scheme://user:password@host...: the password ends at the last '@' before the path.
        const int scheme = int(text.indexOf(QLatin1String("://"), pos));
        if (scheme < 0 || scheme >= pos + len)
            continue;
        const int userStart = scheme + 3;
        int pathStart = int(text.indexOf(u'/', userStart));
        if (pathStart < 0 || pathStart > pos + len)
            pathStart = pos + len;
        const int at = int(text.lastIndexOf(u'@', pathStart - 1));
        if (at < userStart)
            continue;
        const int colon = int(text.indexOf(u':', userStart));
        if (colon < 0 || colon > at)
            continue;
        text.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
        from = colon + 4;
    }
}

} // namespace

QString MySQLText::MaskPasswords(const QString& sql)
{
    if (!sql.contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("USING"), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("CONNECTION"), Qt::CaseInsensitive))
        return sql;
    QString out = sql;
    maskPasswordLiterals(out);
    return out;
}

QString MySQLText::MaskPasswordsInMessage(const QString& message, const QString& statement)
{
    QString out = MaskPasswords(message);
    static const QRegularExpression risky(QStringLiteral("\\b(?:IDENTIFIED|\\w*PASSWORD|CONNECTION)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (statement.isEmpty() || !risky.match(statement).hasMatch())
        return out;
    // The server quotes the statement from the point where it stopped reading
    // ("... near 'BY 'secret'' at line 1"), which may start past the words that mark a
    // password: in a reply to a statement that carries one, every literal of the quote is masked.
    qsizetype start = out.indexOf(QLatin1String("near '"));
    if (start < 0)
        return out;
    start += 6;
    qsizetype end = out.lastIndexOf(QLatin1String("' at line"));
    if (end < start)
        end = out.size();
    QString quoted = out.mid(start, end - start);
    for (int i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != u'\'' && quoted[i] != u'"')
            continue;
        const QChar q = quoted[i];
        const QString masked = QString(q) + QLatin1String("***") + QString(q);
        quoted.replace(i, literalLength(quoted, i), masked);
        i += int(masked.size()) - 1;
    }
    return out.left(start) + quoted + out.mid(end);
}

QString MySQLText::FirstKeyword(const QString& sql)
{
    // The first of codeWords() that is no "(", found without reading the rest of the text.
    int end = 0;
    for (int at = nextCodeWord(sql, 0, &end); at >= 0; at = nextCodeWord(sql, end, &end))
        if (sql[at] != u'(')
            return sql.mid(at, end - at).toUpper();
    return QString();
}

namespace {

// Words that may stand before "(" in a statement that only reads: the server's own functions
// (none of which writes a table) and the keywords that open a list or a subquery. A stored
// function may write, so any other name before "(" makes a statement one that may write.
const QSet<QString>& readOnlyCallWords()
{
    static const QSet<QString> words = [] {
        const char* list =
            // keywords before a parenthesis
            "IN EXISTS VALUES VALUE AS FROM JOIN ON WHERE AND OR NOT XOR SELECT UNION INTERSECT EXCEPT "
            "ALL ANY SOME DISTINCT OVER USING WHEN THEN ELSE CASE BETWEEN LIKE RLIKE REGEXP IS DIV MOD "
            "INDEX KEY WITH RECURSIVE BY HAVING LIMIT OFFSET ROW ROWS LATERAL WINDOW PARTITION ESCAPE "
            "AGAINST MATCH INTERVAL INNER OUTER CROSS NATURAL STRAIGHT_JOIN FOR OF TO ORDER GROUP "
            "COLUMNS PATH NESTED COLLATE ASC DESC FORCE IGNORE USE RETURN "
            // types inside CAST and CONVERT
            "CHAR NCHAR VARCHAR DECIMAL DEC NUMERIC FLOAT DOUBLE SIGNED UNSIGNED INT INTEGER BINARY "
            "DATETIME TIME DATE TIMESTAMP "
            // aggregate and window functions
            "AVG BIT_AND BIT_OR BIT_XOR COUNT GROUP_CONCAT JSON_ARRAYAGG JSON_OBJECTAGG MAX MIN STD STDDEV "
            "STDDEV_POP STDDEV_SAMP SUM VARIANCE VAR_POP VAR_SAMP ROW_NUMBER RANK DENSE_RANK PERCENT_RANK "
            "CUME_DIST NTILE LAG LEAD FIRST_VALUE LAST_VALUE NTH_VALUE MEDIAN PERCENTILE_CONT PERCENTILE_DISC "
            // strings
            "ASCII BIN BIT_LENGTH CHAR_LENGTH CHARACTER_LENGTH CHR CONCAT CONCAT_WS ELT EXPORT_SET FIELD "
            "FIND_IN_SET FORMAT FROM_BASE64 HEX INSERT INSTR LCASE LEFT LENGTH LENGTHB LOCATE LOWER LPAD LTRIM "
            "MAKE_SET MID NATURAL_SORT_KEY OCT OCTET_LENGTH ORD POSITION QUOTE REPEAT REPLACE REVERSE RIGHT "
            "RPAD RTRIM SFORMAT SOUNDEX SPACE STRCMP SUBSTR SUBSTRING SUBSTRING_INDEX TO_BASE64 TO_CHAR TRIM "
            "UCASE UNHEX UPPER WEIGHT_STRING REGEXP_INSTR REGEXP_REPLACE REGEXP_SUBSTR CAST CONVERT COLLATION "
            "CHARSET COERCIBILITY LOAD_FILE "
            // numbers
            "ABS ACOS ASIN ATAN ATAN2 CEIL CEILING CONV COS COT CRC32 CRC32C DEGREES EXP FLOOR GREATEST LEAST "
            "LN LOG LOG10 LOG2 PI POW POWER RADIANS RAND ROUND SIGN SIN SQRT TAN TRUNCATE "
            // dates and times
            "ADDDATE ADDTIME CONVERT_TZ CURDATE CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP CURTIME DATEDIFF "
            "DATE_ADD DATE_FORMAT DATE_SUB DAY DAYNAME DAYOFMONTH DAYOFWEEK DAYOFYEAR EXTRACT FROM_DAYS "
            "FROM_UNIXTIME GET_FORMAT HOUR LAST_DAY LOCALTIME LOCALTIMESTAMP MAKEDATE MAKETIME MICROSECOND "
            "MINUTE MONTH MONTHNAME NOW PERIOD_ADD PERIOD_DIFF QUARTER SECOND SEC_TO_TIME STR_TO_DATE SUBDATE "
            "SUBTIME SYSDATE TIMEDIFF TIMESTAMPADD TIMESTAMPDIFF TIME_FORMAT TIME_TO_SEC TO_DAYS TO_SECONDS "
            "UNIX_TIMESTAMP UTC_DATE UTC_TIME UTC_TIMESTAMP WEEK WEEKDAY WEEKOFYEAR YEAR YEARWEEK "
            // control flow and information
            "IF IFNULL NULLIF COALESCE ISNULL NVL NVL2 DECODE DECODE_ORACLE BENCHMARK CURRENT_USER "
            "CURRENT_ROLE DATABASE SCHEMA SESSION_USER SYSTEM_USER USER VERSION DEFAULT SLEEP "
            // digests, compression, identifiers, addresses
            "AES_DECRYPT AES_ENCRYPT COMPRESS UNCOMPRESS UNCOMPRESSED_LENGTH MD5 SHA SHA1 SHA2 PASSWORD "
            "OLD_PASSWORD RANDOM_BYTES UUID UUID_SHORT SYS_GUID INET_ATON INET_NTOA INET6_ATON INET6_NTOA "
            "IS_IPV4 IS_IPV6 IS_IPV4_COMPAT IS_IPV4_MAPPED "
            // JSON
            "JSON_ARRAY JSON_ARRAY_APPEND JSON_ARRAY_INSERT JSON_COMPACT JSON_CONTAINS JSON_CONTAINS_PATH "
            "JSON_DEPTH JSON_DETAILED JSON_EQUALS JSON_EXISTS JSON_EXTRACT JSON_INSERT JSON_KEYS JSON_LENGTH "
            "JSON_LOOSE JSON_MERGE JSON_MERGE_PATCH JSON_MERGE_PRESERVE JSON_NORMALIZE JSON_OBJECT "
            "JSON_OVERLAPS JSON_QUERY JSON_QUOTE JSON_REMOVE JSON_REPLACE JSON_SEARCH JSON_SET JSON_TABLE "
            "JSON_TYPE JSON_UNQUOTE JSON_VALID JSON_VALUE "
            // geometry constructors
            "POINT LINESTRING POLYGON MULTIPOINT MULTILINESTRING MULTIPOLYGON GEOMETRYCOLLECTION";
        QSet<QString> set;
        for (const QString& w : QString::fromLatin1(list).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            set.insert(w);
        return set;
    }();
    return words;
}

// True when every "(" of the code follows one of readOnlyCallWords() (or no name at all): no
// stored or loadable function, no qualified or back-quoted name is called.
bool callsOnlyServerFunctions(const QString& s)
{
    const std::vector<bool> code = codeMask(s);
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        if (!code[size_t(i)] || s[i] != u'(')
            continue;
        int j = i - 1;
        while (j >= 0 && s[j].isSpace())
            --j;
        if (j < 0)
            continue;
        if (s[j] == u'`')
            return false; // a back-quoted name called: not one of the server's own
        if (!code[size_t(j)] || !isNameChar(s[j]))
            continue; // an operator, a comma, a parenthesis or a literal before it
        int start = j;
        while (start > 0 && code[size_t(start - 1)] && isNameChar(s[start - 1]))
            --start;
        if (start > 0 && s[start - 1] == u'.')
            return false; // db.function(...)
        const QString word = s.mid(start, j - start + 1).toUpper();
        if (word.startsWith(QLatin1String("ST_")) || word.startsWith(QLatin1String("MBR"))
            || word.startsWith(QLatin1String("COLUMN_")))
            continue; // geometry and dynamic-column functions
        if (!readOnlyCallWords().contains(word))
            return false;
    }
    return true;
}

} // namespace

bool MySQLText::IsReadOnlyStatement(const QString& sql)
{
    // Most statements are settled by their first word and whether code follows a ";" (one
    // walk over the text, no word list).
    {
        QString first;
        bool separator = false;
        int end = 0;
        for (int at = nextCodeWord(sql, 0, &end); at >= 0; at = nextCodeWord(sql, end, &end)) {
            const QChar c = sql[at];
            if (c == u';') {
                separator = true;
                continue;
            }
            if (separator)
                return false; // a batch
            if (first.isEmpty() && c != u'(')
                first = sql.mid(at, end - at).toUpper();
        }
        if (first == QLatin1String("SHOW") || first == QLatin1String("DESCRIBE") ||
            first == QLatin1String("DESC") || first == QLatin1String("HELP"))
            return true;
        if (first != QLatin1String("EXPLAIN") && first != QLatin1String("SELECT") && first != QLatin1String("WITH"))
            return false;
    }
    const QStringList words = codeWords(sql);
    // One statement only: a separator followed by more code makes a batch.
    int semi = int(words.indexOf(QStringLiteral(";")));
    if (semi >= 0) {
        for (int i = semi; i < words.size(); ++i)
            if (words[i] != QLatin1String(";"))
                return false;
    }
    QString first;
    for (const QString& w : words)
        if (w != QLatin1String("(")) {
            first = w;
            break;
        }
    if (first == QLatin1String("SHOW") || first == QLatin1String("DESCRIBE") ||
        first == QLatin1String("DESC") || first == QLatin1String("HELP"))
        return true;
    if (first == QLatin1String("EXPLAIN")) {
        const int i = int(words.indexOf(first));
        return !(i + 1 < words.size() && words[i + 1] == QLatin1String("ANALYZE"));
    }
    if (first != QLatin1String("SELECT") && first != QLatin1String("WITH"))
        return false;
    // A stored function may write: a statement calling one is not run a second time.
    if (!callsOnlyServerFunctions(sql))
        return false;
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w == QLatin1String("INTO") || w == QLatin1String("LOCK") ||
            w == QLatin1String("UPDATE") || w == QLatin1String("DELETE") ||
            w == QLatin1String("INSERT") || w == QLatin1String("REPLACE") ||
            w == QLatin1String("GET_LOCK") || w == QLatin1String("RELEASE_LOCK") ||
            w == QLatin1String("RELEASE_ALL_LOCKS") || w == QLatin1String("NEXTVAL") ||
            w == QLatin1String("SETVAL") || w == QLatin1String("NEXT"))
            return false;
    }
    return true;
}

bool MySQLText::NeedsOwnSession(const QString& sql)
{
    static const QStringList sessionWords = {
        QStringLiteral("@"), QStringLiteral("LAST_INSERT_ID"), QStringLiteral("CONNECTION_ID"),
        QStringLiteral("FOUND_ROWS"), QStringLiteral("ROW_COUNT"), QStringLiteral("GET_LOCK"),
        QStringLiteral("RELEASE_LOCK"), QStringLiteral("IS_USED_LOCK"), QStringLiteral("IS_FREE_LOCK"),
        QStringLiteral("RELEASE_ALL_LOCKS"), QStringLiteral("LASTVAL"), QStringLiteral("PREVIOUS"),
        QStringLiteral("TEMPORARY")};
    const QStringList words = codeWords(sql);
    for (const QString& w : words)
        if (sessionWords.contains(w))
            return true;
    return false;
}

bool MySQLText::ChangesSessionSettings(const QString& sql)
{
    if (!sql.contains(QLatin1String("SET"), Qt::CaseInsensitive))
        return false;
    const QStringList words = codeWords(sql);
    bool atStart = true;
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w == QLatin1String(";")) {
            atStart = true;
            continue;
        }
        if (w == QLatin1String("(") && atStart)
            continue;
        if (atStart && w == QLatin1String("SET")) {
            const QString next = words.value(i + 1);
            // SET STATEMENT ... FOR applies to its own statement only. A SET that starts with a
            // user variable may still set session variables after it, so it counts.
            if (next != QLatin1String("PASSWORD") && next != QLatin1String("STATEMENT"))
                return true;
        }
        atStart = false;
    }
    return false;
}

bool MySQLText::ChangesCharset(const QString& sql)
{
    if (!sql.contains(QLatin1String("SET"), Qt::CaseInsensitive) ||
        (!sql.contains(QLatin1String("NAMES"), Qt::CaseInsensitive) &&
         !sql.contains(QLatin1String("CHAR"), Qt::CaseInsensitive)))
        return false;
    const QStringList words = codeWords(sql);
    bool atStart = true;
    bool inSet = false;
    for (int i = 0; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w == QLatin1String(";")) {
            atStart = true;
            inSet = false;
            continue;
        }
        if (w == QLatin1String("(") && atStart)
            continue;
        if (atStart) {
            const QString next = words.value(i + 1);
            inSet = w == QLatin1String("SET") && next != QLatin1String("PASSWORD") &&
                    next != QLatin1String("STATEMENT");
            atStart = false;
            continue;
        }
        if (!inSet)
            continue;
        const bool variable = words.value(i - 1) == QLatin1String("@");  // @names is a user's
        if ((!variable && (w == QLatin1String("NAMES") || w == QLatin1String("CHARSET") ||
                           (w == QLatin1String("CHARACTER") &&
                            words.value(i + 1) == QLatin1String("SET")))) ||
            w == QLatin1String("CHARACTER_SET_CLIENT") ||
            w == QLatin1String("CHARACTER_SET_RESULTS") ||
            w == QLatin1String("CHARACTER_SET_CONNECTION"))
            return true;
    }
    return false;
}

bool MySQLText::VersionNumbers(const QString& version, int* major, int* minor, int* patch)
{
    QString v = version.trimmed();
    // A MariaDB server announces itself to old clients as "5.5.5-<real version>".
    static const QRegularExpression replPrefix(QStringLiteral("^5\\.5\\.5-(?=\\d)"));
    v.remove(replPrefix);
    static const QRegularExpression numbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = numbers.match(v);
    int parts[3] = {0, 0, 0};
    if (m.hasMatch())
        for (int i = 0; i < 3; ++i)
            parts[i] = m.captured(i + 1).toInt();
    if (major)
        *major = parts[0];
    if (minor)
        *minor = parts[1];
    if (patch)
        *patch = parts[2];
    return m.hasMatch();
}

int MySQLText::ServerVersionNumber(const QString& version)
{
    int major = 0, minor = 0, patch = 0;
    VersionNumbers(version, &major, &minor, &patch);
    return major * 10000 + minor * 100 + patch;
}

QString MySQLText::QuoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1String("`"), QLatin1String("``"));
    return u'`' + quoted + u'`';
}

QString MySQLText::PlainQuotingSqlMode(const QString& mode)
{
    static const QStringList dropped = {
        QStringLiteral("ANSI_QUOTES"), QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("ANSI"),
        QStringLiteral("ORACLE"),      QStringLiteral("POSTGRESQL"),           QStringLiteral("MSSQL"),
        QStringLiteral("DB2"),         QStringLiteral("MAXDB")};
    QStringList kept;
    for (const QString& flag : mode.split(u',', Qt::SkipEmptyParts))
        if (!dropped.contains(flag.trimmed(), Qt::CaseInsensitive))
            kept << flag.trimmed();
    return kept.join(u',');
}

QString MySQLText::Literal(const QString& value)
{
    if (value.contains(u'\\') || value.contains(QChar(0)))
        return QStringLiteral("_utf8mb4 X'") + QString::fromLatin1(value.toUtf8().toHex().toUpper()) + u'\'';
    // Without backslashes a literal whose quotes are doubled means the same in every mode.
    return QuoteString(value, true);
}

QString MySQLText::QuoteString(const QString& value, bool noBackslashEscapes)
{
    QString out;
    out.reserve(value.size() + 2);
    out += u'\'';
    for (const QChar c : value) {
        if (c == u'\'') {
            out += QLatin1String("''");
        } else if (!noBackslashEscapes && c == u'\\') {
            out += QLatin1String("\\\\");
        } else if (!noBackslashEscapes && c == QChar(0)) {
            out += QLatin1String("\\0");
        } else if (!noBackslashEscapes && c == u'\n') {
            out += QLatin1String("\\n");
        } else if (!noBackslashEscapes && c == u'\r') {
            out += QLatin1String("\\r");
        } else if (!noBackslashEscapes && c == QChar(26)) {
            out += QLatin1String("\\Z");
        } else {
            out += c;
        }
    }
    out += u'\'';
    return out;
}
