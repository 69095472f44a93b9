#include "formatter/scanner/LexxerScanner.h"

#include "formatter/scanner/ScannerError.h"
#include "formatter/scanner/Tokens.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <array>

namespace {

struct KeywordEntry {
    const char* text;
    int token;
};

using namespace ytok;

const KeywordEntry kKeywords[] = {
    {"ABS", K_ABS},
    {"ADD", K_ADD},
    {"AFTER", K_AFTER},
    {"ALL", K_ALL},
    {"ALTER", K_ALTER},
    {"ANALYZE", K_ANALYZE},
    {"AND", K_AND},
    {"ANY", K_ANY},
    {"AS", K_AS},
    {"ASC", K_ASC},
    {"ASCII", K_ASCII},
    {"ASSOCIATE", K_ASSOCIATE},
    {"AUDIT", K_AUDIT},
    {"AVG", K_AVG},
    {"BEFORE", K_BEFORE},
    {"BEGIN", K_BEGIN},
    {"BETWEEN", K_BETWEEN},
    {"BINARY_INTEGER", K_BINARY_INTEGER},
    {"BITMAP", K_BITMAP},
    {"BLOB", K_BLOB},
    {"BODY", K_BODY},
    {"BOOLEAN", K_BOOLEAN},
    {"BY", K_BY},
    {"CACHE", K_CACHE},
    {"CEIL", K_CEIL},
    {"CHAR", K_CHAR},
    {"CHARACTER", K_CHARACTER},
    {"CHARTOROWID", K_CHARTOROWID},
    {"CHECK", K_CHECK},
    {"CHR", K_CHR},
    {"CLOSE", K_CLOSE},
    {"COLUMN", K_COLUMN},
    {"COMMENT", K_COMMENT},
    {"COMMIT", K_COMMIT},
    {"CONCAT", K_CONCAT},
    {"CONNECT", K_CONNECT},
    {"CONSTANT", K_CONSTANT},
    {"CONSTRAINT", K_CONSTRAINT},
    {"CONVERT", K_CONVERT},
    {"COUNT", K_COUNT},
    {"CREATE", K_CREATE},
    {"CURSOR", K_CURSOR},
    {"DATABASE", K_DATABASE},
    {"DATE", K_DATE},
    {"DDL", K_DDL},
    {"DEC", K_DEC},
    {"DECIMAL", K_DECIMAL},
    {"DECLARE", K_DECLARE},
    {"DECODE", K_DECODE},
    {"DEFAULT", K_DEFAULT},
    {"DELETE", K_DELETE},
    {"DESC", K_DESC},
    {"DISASSOCIATE", K_DISASSOCIATE},
    {"DISTINCT", K_DISTINCT},
    {"DOUBLE", K_DOUBLE},
    {"DROP", K_DROP},
    {"DUMP", K_DUMP},
    {"EACH", K_EACH},
    {"ELSE", K_ELSE},
    {"ELSIF", K_ELSIF},
    {"END", K_END},
    {"ESCAPE", K_ESCAPE},
    {"EXCEPTION", K_EXCEPTION},
    {"EXCEPTION_INIT", K_EXCEPTION_INIT},
    {"EXCLUSIVE", K_EXCLUSIVE},
    {"EXECUTE", K_EXECUTE},
    {"EXISTS", K_EXISTS},
    {"EXIT", K_EXIT},
    {"FALSE", K_FALSE},
    {"FETCH", K_FETCH},
    {"FLOOR", K_FLOOR},
    {"FOR", K_FOR},
    {"FOREIGN", K_FOREIGN},
    {"FOUND", K_FOUND},
    {"FROM", K_FROM},
    {"FUNCTION", K_FUNCTION},
    {"GLOBAL", K_GLOBAL},
    {"GOTO", K_GOTO},
    {"GRANT", K_GRANT},
    {"GREATEST", K_GREATEST},
    {"GROUP", K_GROUP},
    {"HAVING", K_HAVING},
    {"HEXTORAW", K_HEXTORAW},
    {"IF", K_IF},
    {"IMMEDIATE", K_IMMEDIATE},
    {"IN", K_IN},
    {"INCREMENT", K_INCREMENT},
    {"INDEX", K_INDEX},
    {"INITCAP", K_INITCAP},
    {"INOUT", K_INOUT},
    {"INSERT", K_INSERT},
    {"INSTEAD", K_INSTEAD},
    {"INSTR", K_INSTR},
    {"INT", K_INT},
    {"INTEGER", K_INTEGER},
    {"INTERSECT", K_INTERSECT},
    {"INTO", K_INTO},
    {"IS", K_IS},
    {"ISOPEN", K_ISOPEN},
    {"KEY", K_KEY},
    {"LEAST", K_LEAST},
    {"LENGTH", K_LENGTH},
    {"LIKE", K_LIKE},
    {"LOCK", K_LOCK},
    {"LOGOFF", K_LOGOFF},
    {"LOGON", K_LOGON},
    {"LONG", K_LONG},
    {"LOOP", K_LOOP},
    {"LOWER", K_LOWER},
    {"LPAD", K_LPAD},
    {"LTRIM", K_LTRIM},
    {"MAX", K_MAX},
    {"MAXVALUE", K_MAXVALUE},
    {"MIN", K_MIN},
    {"MINUS", K_MINUS},
    {"MINVALUE", K_MINVALUE},
    {"MLSLABEL", K_MLSLABEL},
    {"MOD", K_MOD},
    {"MODE", K_MODE},
    {"NATURAL", K_NATURAL},
    {"NCHAR", K_NCHAR},
    {"NOAUDIT", K_NOAUDIT},
    {"NOCOPY", K_NOCOPY},
    {"NOT", K_NOT},
    {"NOTFOUND", K_NOTFOUND},
    {"NOWAIT", K_NOWAIT},
    {"NULL", K_NULL},
    {"NUMBER", K_NUMBER},
    {"NUMERIC", K_NUMERIC},
    {"NVARCHAR2", K_NVARCHAR2},
    {"NVL", K_NVL},
    {"OF", K_OF},
    {"ON", K_ON},
    {"ONLY", K_ONLY},
    {"OPEN", K_OPEN},
    {"OR", K_OR},
    {"ORDER", K_ORDER},
    {"OUT", K_OUT},
    {"PACKAGE", K_PACKAGE},
    {"PLS_INTEGER", K_PLS_INTEGER},
    {"POSITIVE", K_POSITIVE},
    {"POWER", K_POWER},
    {"PRAGMA", K_PRAGMA},
    {"PRECISION", K_PRECISION},
    {"PRIMARY", K_PRIMARY},
    {"PROCEDURE", K_PROCEDURE},
    {"RAISE", K_RAISE},
    {"RAW", K_RAW},
    {"RAWTOHEX", K_RAWTOHEX},
    {"READ", K_READ},
    {"REAL", K_REAL},
    {"RECORD", K_RECORD},
    {"REF", K_REF},
    {"REFERENCES", K_REFERENCES},
    {"RENAME", K_RENAME},
    {"REPLACE", K_REPLACE},
    {"RETURN", K_RETURN},
    {"RETURNING", K_RETURNING},
    {"REVERSE", K_REVERSE},
    {"REVOKE", K_REVOKE},
    {"ROLLBACK", K_ROLLBACK},
    {"ROUND", K_ROUND},
    {"ROW", K_ROW},
    {"ROWCOUNT", K_ROWCOUNT},
    {"ROWIDTOCHAR", K_ROWIDTOCHAR},
    {"ROWTYPE", K_ROWTYPE},
    {"RPAD", K_RPAD},
    {"RTRIM", K_RTRIM},
    {"SAVEPOINT", K_SAVEPOINT},
    {"SELECT", K_SELECT},
    {"SEQUENCE", K_SEQUENCE},
    {"SERVERERROR", K_SERVERERROR},
    {"SET", K_SET},
    {"SHARE", K_SHARE},
    {"SHUTDOWN", K_SHUTDOWN},
    {"SIGN", K_SIGN},
    {"SMALLINT", K_SMALLINT},
    {"SOUNDEX", K_SOUNDEX},
    {"SQRT", K_SQRT},
    {"START", K_START},
    {"STARTUP", K_STARTUP},
    {"STATISTICS", K_STATISTICS},
    {"STDDEV", K_STDDEV},
    {"SUBSTR", K_SUBSTR},
    {"SUBTYPE", K_SUBTYPE},
    {"SUM", K_SUM},
    {"SYSDATE", K_SYSDATE},
    {"TABLE", K_TABLE},
    {"TEMPORARY", K_TEMPORARY},
    {"THEN", K_THEN},
    {"TIMESTAMP", K_TIMESTAMP},
    {"TO", K_TO},
    {"TO_CHAR", K_TO_CHAR},
    {"TO_DATE", K_TO_DATE},
    {"TO_NUMBER", K_TO_NUMBER},
    {"TRANSACTION", K_TRANSACTION},
    {"TRANSLATE", K_TRANSLATE},
    {"TRIGGER", K_TRIGGER},
    {"TRUE", K_TRUE},
    {"TRUNC", K_TRUNC},
    {"TRUNCATE", K_TRUNCATE},
    {"TYPE", K_TYPE},
    {"UID", K_UID},
    {"UNION", K_UNION},
    {"UNIQUE", K_UNIQUE},
    {"UPDATE", K_UPDATE},
    {"UPPER", K_UPPER},
    {"USER", K_USER},
    {"USERENV", K_USERENV},
    {"USING", K_USING},
    {"VALUES", K_VALUES},
    {"VARCHAR", K_VARCHAR},
    {"VARCHAR2", K_VARCHAR2},
    {"VARIANCE", K_VARIANCE},
    {"VIEW", K_VIEW},
    {"VSIZE", K_VSIZE},
    {"WHEN", K_WHEN},
    {"WHERE", K_WHERE},
    {"WHILE", K_WHILE},
    {"WITH", K_WITH},
    {"WORK", K_WORK},
    {"XMLTYPE", K_XMLTYPE},
    {"JOIN", K_JOIN},
    {"INNER", K_INNER},
    {"LEFT", K_LEFT},
    {"RIGHT", K_RIGHT},
    {"CROSS", K_CROSS},
    {"STRAIGHT_JOIN", K_STRAIGHT_JOIN},
    {"LIMIT", K_LIMIT},
    {"CASE", K_CASE},
    {"DIV", K_DIV},
    {"XOR", K_XOR},
    {"REGEXP", K_REGEXP},
    {"RLIKE", K_RLIKE},
    {"INTERVAL", K_INTERVAL},
    {"USE", K_USE},
    {"CALL", K_CALL},
    {"DUPLICATE", K_DUPLICATE},
    {"IGNORE", K_IGNORE},
    {"SHOW", K_SHOW},
    {"EXPLAIN", K_EXPLAIN},
    {"DESCRIBE", K_DESCRIBE},
    {"ELSEIF", K_ELSEIF},
    {"UNTIL", K_UNTIL},
    {"REPEAT", K_REPEAT},
    {"CHANGE", K_CHANGE},
    {"OVER", K_OVER},
    {"WINDOW", K_WINDOW},
    {"RECURSIVE", K_RECURSIVE},
    {"PARTITION", K_PARTITION},
    {"ROWS", K_ROWS},
    {"RANGE", K_RANGE},
    {"EXCEPT", K_EXCEPT},
    {"DISTINCTROW", K_DISTINCTROW},
    {"HIGH_PRIORITY", K_HIGH_PRIORITY},
    {"SQL_CALC_FOUND_ROWS", K_SQL_CALC_FOUND_ROWS},
    {"SQL_SMALL_RESULT", K_SQL_SMALL_RESULT},
    {"SQL_BIG_RESULT", K_SQL_BIG_RESULT},
    {"SQL_BUFFER_RESULT", K_SQL_BUFFER_RESULT},
    {"SQL_NO_CACHE", K_SQL_NO_CACHE},
    {"SQL_CACHE", K_SQL_CACHE},
    {"OUTFILE", K_OUTFILE},
    {"DUMPFILE", K_DUMPFILE},
    {"FORCE", K_FORCE},
    {"LOW_PRIORITY", K_LOW_PRIORITY},
    {"DELAYED", K_DELAYED},
    {"SEPARATOR", K_SEPARATOR},
    {"COLLATE", K_COLLATE},
    {"BINARY", K_BINARY},
    {"CAST", K_CAST},
    {"LEADING", K_LEADING},
    {"TRAILING", K_TRAILING},
    {"BOTH", K_BOTH},
    {"MATCH", K_MATCH},
    {"AGAINST", K_AGAINST},
    {"MEMBER", K_MEMBER},
    {"KILL", K_KILL},
    {"UNLOCK", K_UNLOCK},
    {"FLUSH", K_FLUSH},
    {"PREPARE", K_PREPARE},
    {"DEALLOCATE", K_DEALLOCATE},
    {"HANDLER", K_HANDLER},
    {"RELEASE", K_RELEASE},
    {"LOAD", K_LOAD},
    {"DO", K_DO},
    {"QUICK", K_QUICK}
};

const QHash<QString, int>& keywordTable()
{
    static const QHash<QString, int> table = [] {
        QHash<QString, int> t;
        for (const KeywordEntry& e : kKeywords)
            t.insert(QString::fromLatin1(e.text), e.token);
        return t;
    }();
    return table;
}

/// The words the server reserves: they never stand as bare names.
const char* const kReservedWords[] = {
    "ACCESSIBLE", "ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC", "ASENSITIVE", "BEFORE",
    "BETWEEN", "BIGINT", "BINARY", "BLOB", "BOTH", "BY", "CALL", "CASCADE", "CASE", "CHANGE",
    "CHAR", "CHARACTER", "CHECK", "COLLATE", "COLUMN", "CONDITION", "CONSTRAINT", "CONTINUE",
    "CONVERT", "CREATE", "CROSS", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR", "DATABASE", "DATABASES", "DAY_HOUR",
    "DAY_MICROSECOND", "DAY_MINUTE", "DAY_SECOND", "DEC", "DECIMAL", "DECLARE", "DEFAULT",
    "DELAYED", "DELETE", "DELETE_DOMAIN_ID", "DESC", "DESCRIBE", "DETERMINISTIC", "DISTINCT",
    "DISTINCTROW", "DIV", "DO_DOMAIN_IDS", "DOUBLE", "DROP", "DUAL", "EACH", "ELSE", "ELSEIF",
    "ENCLOSED", "ESCAPED", "EXCEPT", "EXISTS", "EXIT", "EXPLAIN", "FALSE", "FETCH", "FLOAT",
    "FLOAT4", "FLOAT8", "FOR", "FORCE", "FOREIGN", "FROM", "FULLTEXT", "GENERAL", "GRANT", "GROUP",
    "HAVING", "HIGH_PRIORITY", "HOUR_MICROSECOND", "HOUR_MINUTE", "HOUR_SECOND", "IF", "IGNORE",
    "IGNORE_DOMAIN_IDS", "IGNORE_SERVER_IDS", "IN", "INDEX", "INFILE", "INNER", "INOUT",
    "INSENSITIVE", "INSERT", "INT", "INT1", "INT2", "INT3", "INT4", "INT8", "INTEGER", "INTERSECT",
    "INTERVAL", "INTO", "IS", "ITERATE", "JOIN", "KEY", "KEYS", "KILL", "LEADING", "LEAVE", "LEFT",
    "LIKE", "LIMIT", "LINEAR", "LINES", "LOAD", "LOCALTIME", "LOCALTIMESTAMP", "LOCK", "LONG",
    "LONGBLOB", "LONGTEXT", "LOOP", "LOW_PRIORITY", "MASTER_HEARTBEAT_PERIOD",
    "MASTER_SSL_VERIFY_SERVER_CERT", "MATCH", "MAXVALUE", "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT",
    "MIDDLEINT", "MINUTE_MICROSECOND", "MINUTE_SECOND", "MOD", "MODIFIES", "NATURAL", "NOT",
    "NO_WRITE_TO_BINLOG", "NULL", "NUMERIC", "OFFSET", "OPTIMIZE", "OPTION", "OPTIONALLY",
    "OR", "ORDER", "OUT", "OUTER", "OUTFILE", "OVER", "PAGE_CHECKSUM", "PARSE_VCOL_EXPR",
    "PARTITION", "PRECISION", "PRIMARY", "PROCEDURE", "PURGE", "RANGE", "READ", "READS",
    "READ_WRITE", "REAL", "RECURSIVE", "REF_SYSTEM_ID", "REFERENCES", "REGEXP", "RELEASE",
    "RENAME", "REPEAT", "REPLACE", "REQUIRE", "RESIGNAL", "RESTRICT", "RETURN", "RETURNING",
    "REVOKE", "RIGHT", "RLIKE", "ROW_NUMBER", "ROWS", "SCHEMA", "SCHEMAS", "SECOND_MICROSECOND",
    "SELECT", "SENSITIVE", "SEPARATOR", "SET", "SHOW", "SIGNAL", "SLOW", "SMALLINT", "SPATIAL",
    "SPECIFIC", "SQL", "SQLEXCEPTION", "SQLSTATE", "SQLWARNING", "SQL_BIG_RESULT",
    "SQL_CALC_FOUND_ROWS", "SQL_SMALL_RESULT", "SSL", "STARTING", "STATS_AUTO_RECALC",
    "STATS_PERSISTENT", "STATS_SAMPLE_PAGES", "STRAIGHT_JOIN", "TABLE", "TERMINATED", "THEN",
    "TINYBLOB", "TINYINT", "TINYTEXT", "TO", "TRAILING", "TRIGGER", "TRUE", "UNDO", "UNION",
    "UNIQUE", "UNLOCK", "UNSIGNED", "UPDATE", "USAGE", "USE", "USING", "UTC_DATE", "UTC_TIME",
    "UTC_TIMESTAMP", "VALUES", "VARBINARY", "VARCHAR", "VARCHARACTER", "VARYING", "WHEN", "WHERE",
    "WHILE", "WINDOW", "WITH", "WRITE", "XOR", "YEAR_MONTH", "ZEROFILL"
};

/// True for a word the server reserves, in any letters.
bool isReservedWord(QStringView word)
{
    static const QSet<QString> reserved = [] {
        QSet<QString> set;
        for (const char* w : kReservedWords)
            set.insert(QString::fromLatin1(w));
        return set;
    }();
    return reserved.contains(word.toString().toUpper());
}

} // namespace

bool TLexxerScanner::isNonReservedKeyword(int token)
{
    // One flag per token number, looked up for every keyword the parser reads.
    static const std::array<bool, 1024> flags = [] {
        QSet<QString> reserved;
        for (const char* w : kReservedWords)
            reserved.insert(QString::fromLatin1(w));
        std::array<bool, 1024> f{};
        for (auto it = keywordTable().constBegin(); it != keywordTable().constEnd(); ++it)
            if (!reserved.contains(it.key()) && it.value() >= 0 && it.value() < 1024)
                f[std::size_t(it.value())] = true;
        // ON, BINARY and DEFAULT are reserved, but the server takes them as plain values of a
        // setting too (SET x = ON, SET NAMES binary, COLLATE DEFAULT).
        for (int t : {int(K_ON), int(K_BINARY), int(K_DEFAULT)})
            f[std::size_t(t)] = true;
        return f;
    }();
    return token >= 0 && token < 1024 && flags[std::size_t(token)];
}

namespace {

inline bool isWs(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

inline bool isBlankOrTab(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// Characters of names. Characters above 255 belong to names too, so text in any script
// is kept. The back quote starts a quoted name, "#" starts a MySQL comment and "&", "^",
// "~" are MySQL operators, so none of them can stand inside a plain name.
inline bool isIdentChar(char16_t c)
{
    switch (c) {
    case 0: case u'\t': case u'\n': case u'\r': case u' ': case u'!': case u'"': case u'%':
    case u'\'': case u'(': case u')': case u'*': case u'+': case u',': case u'-': case u'.':
    case u'/': case u':': case u';': case u'<': case u'=': case u'>': case u'\\': case u'|':
    case u'`': case u'#': case u'&': case u'^': case u'~': case u'{': case u'}':
        return false;
    default:
        return true;
    }
}

inline bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

inline bool isIdentStart(char16_t c)
{
    return isIdentChar(c) && !isDigit(c);
}

QString trimmedComment(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

} // namespace

TLexxerScanner::TLexxerScanner(const QString& input)
    : TBaseScanner(input), fPool(std::make_shared<YNodePool>())
{
    fPool->keepSource(fInput);
}

void TLexxerScanner::fileComment(YCommentMap& map, const QString& text, bool closed)
{
    const QString trimmed = trimmedComment(text);
    if (YHint::isHint(trimmed)) {
        YHint hint;
        hint.data = trimmed;
        hint.before = fTokens;
        hint.startsStatement = fTokens == 0 || fLastToken == T_SEMI;
        hint.closed = closed;
        hints.append(hint);
    } else {
        map[yykey].append(YComment(trimmed));
    }
    if (onComment)
        onComment(trimmed);
}

void TLexxerScanner::fail(const QString& reason, qsizetype pos)
{
    if (pos < fInput.size())
        yylineno = qMax(yylineno, lineOf(pos));
    throw EScannerError(QStringLiteral("OLexLib: ") + reason);
}

namespace {

/// True for a token after which a statement of a block (or a declaration) begins.
bool statementBoundary(int token)
{
    return token == 0 || token == T_SEMI || token == K_BEGIN || token == K_THEN || token == K_ELSE
        || token == K_LOOP || token == K_DO || token == K_IS || token == K_AS || token == K_DECLARE
        || token == T_DECLARE_BLOCK || token == T_SHR;
}

} // namespace

int TLexxerScanner::finishToken(int token, qsizetype start, qsizetype end, bool keyed)
{
    markRead(end < fInput.size() ? end : end - 1);
    if (keyed)
        ++yykey;
    ++fTokens;
    if (fSetStatement == 2) {
        if (token == T_LPAREN || token == T_LPAREN_QUERY || token == T_LPAREN_ARGS || token == T_LPAREN_ROW)
            ++fSetDepth;
        else if (token == T_RPAREN)
            --fSetDepth;
        else if (token == T_SEMI || token == T_FOR_STATEMENT)
            fSetStatement = 0;
    } else if (fSetStatement == 1) {
        fSetStatement = token == T_IDENT && end - start == 9
                && QStringView(fInput).mid(start, 9).compare(QLatin1String("STATEMENT"), Qt::CaseInsensitive) == 0
            ? 2 : 0;
        fSetDepth = 0;
    } else if (token == K_SET && (atStatementStart() || fLastToken == K_BEGIN || fRoutineHead == 2)) {
        fSetStatement = 1;
    }
    if (atStatementStart()) {
        fStatementToken = token;
        fStatementTokens = 0;
    }
    ++fStatementTokens;
    if (token == K_INSERT || token == T_REPLACE_VERB) {
        fInsertStatement = true;
        fInsertHead = true;
    } else if (token == T_SEMI) {
        fInsertStatement = false;
        fInsertHead = false;
        fInsertUpdate = false;
    } else if (fInsertHead && token != K_INTO && token != K_IGNORE && token != K_LOW_PRIORITY
               && token != K_DELAYED && token != K_HIGH_PRIORITY && token != T_IDENT && token != T_DOT
               && token != T_COMMA && token != T_LPAREN && token != T_RPAREN) {
        fInsertHead = false;
    }
    if (token == K_DUPLICATE && fInsertStatement)
        fInsertUpdate = true;
    // CREATE [OR REPLACE] [TEMPORARY] TABLE [IF NOT EXISTS] t [(columns)]: a "(" holding a
    // query after the name or the columns is the query that fills the table.
    if (token == T_SEMI) {
        fDepth = 0;
        fTableHead = false;
        std::fill(std::begin(fOpenJoins), std::end(fOpenJoins), 0);
    } else if (token == T_LPAREN || token == T_LPAREN_QUERY || token == T_LPAREN_ARGS || token == T_LPAREN_ROW) {
        ++fDepth;
        if (fDepth < kJoinLevels)
            fOpenJoins[fDepth] = 0;
    } else if (token == T_RPAREN) {
        fDepth = qMax(0, fDepth - 1);
    } else if (fDepth < kJoinLevels && (token == K_ON || token == K_USING)) {
        if (fOpenJoins[fDepth] > 0)
            --fOpenJoins[fDepth];
    } else if (fDepth < kJoinLevels
               && (token == K_FROM || token == K_WHERE || token == K_GROUP || token == K_HAVING || token == K_ORDER
                   || token == K_LIMIT || token == K_UNION || token == K_EXCEPT || token == K_INTERSECT
                   || token == T_COMMA || token == K_SELECT)) {
        fOpenJoins[fDepth] = 0;
    }
    if (token == T_SEMI)
        fTableStatement = false;
    else if (token == K_TABLE && fDepth == 0 && fStatementTokens <= 5
             && (fStatementToken == K_CREATE || fStatementToken == K_ALTER))
        fTableStatement = true;
    if (token == K_TABLE && fStatementToken == K_CREATE && fDepth == 0) {
        fTableHead = true;
    } else if (fTableHead && fDepth == 0 && token != T_IDENT && token != T_DOT && token != K_IF
               && token != K_NOT && token != K_EXISTS && token != T_LPAREN && token != T_LPAREN_QUERY
               && token != T_RPAREN) {
        fTableHead = false;
    }
    if (token == K_PROCEDURE || token == K_FUNCTION) {
        fUnitHead = true;
        fUnitWords = false;
    } else if (token == T_SEMI || token == K_AS || token == K_IS || token == K_BEGIN) {
        fUnitHead = false;
    }
    if (token == K_PROCEDURE && fStatementToken == K_CREATE && fRoutineHead == 0) {
        fRoutineHead = 1;
        fRoutineDepth = 0;
    } else if (fRoutineHead == 1) {
        if (token == T_LPAREN)
            ++fRoutineDepth;
        else if (token == T_RPAREN && --fRoutineDepth == 0)
            fRoutineHead = 2;
        else if (token == T_SEMI)
            fRoutineHead = 0;
    } else if (fRoutineHead == 2 && !routineCharacteristic(token, start, end)) {
        fRoutineHead = 0;
    }
    if (token == T_FOR_SYSTEM_TIME || token == T_BEFORE_SYSTEM_TIME)
        fSystemTime = true;
    else if (token == T_SEMI || token == K_WHERE || token == K_GROUP || token == K_ORDER || token == K_HAVING
             || token == K_LIMIT || token == K_INTO || token == K_ON || token == K_JOIN || token == K_UNION
             || token == T_COMMA)
        fSystemTime = false;
    if (token == T_SIGNAL)
        fSignalStatement = true;
    else if (token == T_SEMI || token == T_SIGNAL_SET)
        fSignalStatement = false;
    if (statementBoundary(fLastToken))
        fBlockStatementToken = token;
    fAfterAssign = token == T_ASSIGN || (fAfterAssign && (token == T_IDENT || token == T_DOT));
    fTokenBeforeLast = fLastToken;
    fLastToken = token;
    yylval = YYSType();
    yylval.yykey = yykey;
    yylval.yyString = fPool->sourceText(start, end - start);
    yytext = *yylval.yyString;
    fPos = end;
    return token;
}

namespace {

/// The character sets a text may be introduced with (_latin1'a', _ucs2 0x0420).
bool isCharsetName(QStringView name)
{
    static const QSet<QString> names = [] {
        QSet<QString> set;
        for (const char* cs : {"armscii8", "ascii", "big5", "binary", "cp1250", "cp1251", "cp1256", "cp1257",
                               "cp850", "cp852", "cp866", "cp932", "dec8", "eucjpms", "euckr", "filename",
                               "gb2312", "gbk", "geostd8", "greek", "hebrew", "hp8", "keybcs2", "koi8r",
                               "koi8u", "latin1", "latin2", "latin5", "latin7", "macce", "macroman", "sjis",
                               "swe7", "tis620", "ucs2", "ujis", "utf16", "utf16le", "utf32", "utf8",
                               "utf8mb3", "utf8mb4"})
            set.insert(QString::fromLatin1(cs));
        return set;
    }();
    return names.contains(name.toString().toLower());
}

/// DATE, TIME and TIMESTAMP, the words of a typed literal.
bool isTypedLiteralWord(QStringView word)
{
    return word.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("TIME"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("TIMESTAMP"), Qt::CaseInsensitive) == 0;
}

} // namespace

qsizetype TLexxerScanner::literalAfterBlanks(qsizetype e, bool binary)
{
    const qsizetype n = fInput.size();
    auto at = [&](qsizetype i) -> char16_t { return i < n ? fInput.at(i).unicode() : char16_t(0); };
    qsizetype w = e;
    while (isWs(at(w))) {
        // A blank left at the end of a line would stay there in the formatted text.
        if ((at(w) == u'\n' || at(w) == u'\r') && w > e && isBlankOrTab(at(w - 1)))
            return -1;
        ++w;
    }
    if (w == e)
        return -1;
    const char16_t q = at(w);
    if (q == u'\'' || q == u'"')
        return quotedEnd(w);
    if (!binary)
        return -1;
    const char16_t q1 = at(w + 1);
    if ((q == u'x' || q == u'X' || q == u'b' || q == u'B') && q1 == u'\'')
        return quotedEnd(w + 1);
    if (q == u'0' && (q1 == u'x' || q1 == u'b')) {
        qsizetype d = w + 2;
        while (isIdentChar(at(d)))
            ++d;
        return d > w + 2 ? d : -1;
    }
    return -1;
}

bool TLexxerScanner::declaresType(qsizetype e) const
{
    // TYPE name IS: blanks, a name, blanks, IS and no more of a word.
    const qsizetype n = fInput.size();
    auto at = [&](qsizetype i) -> char16_t { return i < n ? fInput.at(i).unicode() : char16_t(0); };
    qsizetype w = e;
    auto blanks = [&] {
        const qsizetype from = w;
        while (w < n && isWs(at(w)))
            ++w;
        return w > from;
    };
    if (!blanks() || !isIdentStart(at(w)))
        return false;
    while (w < n && isIdentChar(at(w)))
        ++w;
    if (!blanks())
        return false;
    return (at(w) == u'I' || at(w) == u'i') && (at(w + 1) == u'S' || at(w + 1) == u's') && !isIdentChar(at(w + 2));
}

bool TLexxerScanner::declaresBlock(qsizetype e) const
{
    // The declarations up to the BEGIN that follows a ";" are read with a scanner of their
    // own. MySQL reads DECLARE of one declaration before a block as a statement of its own,
    // the same tokens either way; the other dialect's block is told apart when it declares
    // none, several, or one MySQL cannot read (CURSOR c IS, :=, %TYPE). A piece that starts
    // a statement (a keyword, a name before ":=", "(", "." or ":") ends the look: MySQL's.
    if (fLookahead)
        return false;
    TLexxerScanner ahead(fInput.mid(e, 16384));
    ahead.fLookahead = true;
    int declarations = 0;
    bool otherDialect = false;
    int parens = 0;
    int blocks = 0;
    bool pieceStart = true;
    int pending = 0;
    auto next = [&] {
        const int t = pending ? pending : ahead.yylex();
        pending = 0;
        return t;
    };
    try {
        for (;;) {
            const int t = next();
            if (t == 0)
                return false;
            if (pieceStart) {
                pieceStart = false;
                if (t == K_BEGIN)
                    return declarations != 1 || otherDialect;
                if (t == K_CURSOR || t == K_PRAGMA || t == K_TYPE || t == K_SUBTYPE) {
                    otherDialect = true;
                } else if (t == T_IDENT || t == K_EXIT) {
                    for (const char* verb : {"LEAVE", "ITERATE", "PREPARE", "DEALLOCATE", "GET", "KILL", "FLUSH",
                                             "RESET", "PURGE", "INSTALL", "UNINSTALL", "HELP", "OPTIMIZE", "REPAIR",
                                             "CHECKSUM", "XA", "BINLOG", "RELEASE"})
                        if (ahead.yytext.compare(QLatin1String(verb), Qt::CaseInsensitive) == 0)
                            return false;
                    const int second = next();
                    if (second != T_IDENT && second != T_COMMA && !isKeywordToken(second))
                        return false;
                    pending = second;
                } else {
                    return false;
                }
                ++declarations;
                continue;
            }
            switch (t) {
            case T_LPAREN: case T_LPAREN_QUERY: case T_LPAREN_ARGS: case T_LPAREN_ROW: ++parens; break;
            case T_RPAREN: --parens; break;
            case K_BEGIN: case K_CASE: ++blocks; break;
            case K_END: {
                const int after = next();
                if (after != K_IF && after != K_LOOP && after != K_WHILE && after != K_REPEAT && after != K_FOR)
                    --blocks;
                if (after == T_SEMI)
                    pending = after;
                break;
            }
            case T_ASSIGN: case T_PERCENT:
                if (blocks == 0)
                    otherDialect = true;
                break;
            case T_SEMI:
                if (parens <= 0 && blocks <= 0) {
                    parens = 0;
                    blocks = 0;
                    pieceStart = true;
                }
                break;
            default: break;
            }
        }
    } catch (const EScannerError&) {
        return false;
    }
}

char16_t TLexxerScanner::nextCharAfterBlanks(qsizetype e) const
{
    const qsizetype n = fInput.size();
    while (e < n && isWs(fInput.at(e).unicode()))
        ++e;
    return e < n ? fInput.at(e).unicode() : u'\0';
}

/// True when a parenthesis follows at e (after blanks) and holds a comma of its own:
/// INTERVAL(n, n1, n2) is the function, INTERVAL (expr) unit the interval.
bool TLexxerScanner::listFollows(qsizetype e) const
{
    const qsizetype n = fInput.size();
    while (e < n && isWs(fInput.at(e).unicode()))
        ++e;
    if (e >= n || fInput.at(e) != u'(')
        return false;
    int depth = 0;
    for (qsizetype i = e; i < n; ++i) {
        const char16_t d = fInput.at(i).unicode();
        if (d == u'\'' || d == u'"' || d == u'`') {
            for (++i; i < n && fInput.at(i).unicode() != d; ++i)
                if (fInput.at(i) == u'\\' && d != u'`')
                    ++i;
        } else if (d == u'(') {
            ++depth;
        } else if (d == u')') {
            if (--depth == 0)
                return false;
        } else if (d == u',' && depth == 1) {
            return true;
        }
    }
    return false;
}

bool TLexxerScanner::atStatementStart() const
{
    return fLastToken == 0 || fLastToken == T_SEMI || fLastToken == T_FOR_STATEMENT;
}

qsizetype TLexxerScanner::afterBlanksAndComments(qsizetype w, bool passHints) const
{
    const qsizetype n = fInput.size();
    auto at = [&](qsizetype i) -> char16_t { return i < n ? fInput.at(i).unicode() : char16_t(0); };
    for (;;) {
        if (w < n && isWs(at(w))) {
            ++w;
        } else if ((at(w) == u'-' && at(w + 1) == u'-' && (w + 2 >= n || at(w + 2) <= 32)) || at(w) == u'#'
                   || (at(w) == u'/' && at(w + 1) == u'/')) {
            while (w < n && at(w) != u'\n' && at(w) != u'\r')
                ++w;
        } else if (at(w) == u'/' && at(w + 1) == u'*'
                   && (passHints || (at(w + 2) != u'!' && at(w + 2) != u'+' && at(w + 2) != u'M'))) {
            const qsizetype close = fInput.indexOf(QLatin1String("*/"), w + 2);
            if (close < 0)
                return n;
            w = close + 2;
        } else {
            return w;
        }
    }
}

qsizetype TLexxerScanner::groupEnd(qsizetype p) const
{
    const qsizetype n = fInput.size();
    const QChar* s = fInput.constData();
    int depth = 0;
    qsizetype w = p;
    while (w < n) {
        const char16_t c = s[w].unicode();
        if (c == u'(') {
            ++depth;
            ++w;
        } else if (c == u')') {
            ++w;
            if (--depth == 0)
                return w;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            ++w;
            while (w < n && s[w] != c) {
                if (s[w] == u'\\' && c != u'`')
                    ++w;
                ++w;
            }
            ++w; // a doubled quote reads as two texts side by side: the same end
        } else if (c == u'-' || c == u'#' || c == u'/') {
            const qsizetype after = afterBlanksAndComments(w);
            w = after > w ? after : w + 1;
        } else {
            ++w;
        }
    }
    return -1;
}

int TLexxerScanner::parenQuery(qsizetype p, int depth) const
{
    const qsizetype w = afterBlanksAndComments(p + 1);
    const qsizetype n = fInput.size();
    if (w < n && fInput.at(w) == u'(') {
        // A query in parentheses followed by the end of this group, a set operator, ORDER BY
        // or LIMIT: queries, not a value nor joined tables. Deeper than any query a person
        // writes, a run of parentheses is read as values (and costs no deep recursion).
        if (depth >= 64 || parenQuery(w, depth + 1) == 0)
            return 0;
        const qsizetype e = groupEnd(w);
        if (e < 0)
            return 0;
        qsizetype x = afterBlanksAndComments(e);
        if (x < n && fInput.at(x) == u')')
            return 2;
        const QStringView next = word(x);
        for (const char* op : {"UNION", "EXCEPT", "INTERSECT", "ORDER", "LIMIT"})
            if (next.compare(QLatin1String(op), Qt::CaseInsensitive) == 0)
                return 2;
        return 0;
    }
    qsizetype x = w;
    const QStringView first = word(x);
    if (first.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0
        || first.compare(QLatin1String("WITH"), Qt::CaseInsensitive) == 0)
        return 1;
    // VALUES (...) as rows; VALUES(c) of ON DUPLICATE KEY UPDATE stays the function.
    if (first.compare(QLatin1String("VALUES"), Qt::CaseInsensitive) == 0 && nextCharAfterBlanks(x) == u'('
        && !fInsertUpdate)
        return 2;
    return 0;
}

int TLexxerScanner::joinStart(int token, qsizetype e) const
{
    // The first word of a join: JOIN or STRAIGHT_JOIN alone (1), or INNER, CROSS, NATURAL,
    // LEFT or RIGHT before [OUTER] JOIN (2); 0 for anything else (LEFT(...) is the function).
    const bool afterFirst = fLastToken == K_INNER || fLastToken == K_CROSS || fLastToken == K_NATURAL
        || fLastToken == K_LEFT || fLastToken == K_RIGHT || fLastToken == T_NESTED_JOIN_START;
    switch (token) {
    case K_JOIN: {
        if (afterFirst)
            return 0;
        if (fLastToken != T_IDENT)
            return 1;
        // LEFT OUTER JOIN: JOIN ends the words OUTER began.
        qsizetype b = fTokenStart;
        while (b > 0 && isWs(fInput.at(b - 1).unicode()))
            --b;
        return b >= 5 && QStringView(fInput).mid(b - 5, 5).compare(QLatin1String("OUTER"), Qt::CaseInsensitive) == 0
                && (b == 5 || !isIdentChar(fInput.at(b - 6).unicode()))
            ? 0 : 1;
    }
    case K_STRAIGHT_JOIN:
        return fLastToken == K_SELECT || fLastToken == K_DISTINCT || fLastToken == K_ALL ? 0 : 1;
    case K_INNER: case K_CROSS: case K_NATURAL:
        return afterFirst ? 0 : 2;
    case K_LEFT: case K_RIGHT: {
        if (afterFirst)
            return 0;
        qsizetype w = e;
        const QStringView next = word(w);
        return next.compare(QLatin1String("JOIN"), Qt::CaseInsensitive) == 0
                || next.compare(QLatin1String("OUTER"), Qt::CaseInsensitive) == 0
            ? 2 : 0;
    }
    default:
        return 0;
    }
}

bool TLexxerScanner::nestedJoin(qsizetype e, int first) const
{
    // A join that starts while the join before it waits for its ON is nested in it when, on
    // the same level of parentheses, the ONs and USINGs that follow outnumber the joins from
    // this one on: t1 LEFT JOIN t2 JOIN t3 ON c1 ON c2 is t1 LEFT JOIN (t2 JOIN t3 ON c1) ON c2.
    if (fDepth >= kJoinLevels || fOpenJoins[fDepth] == 0
        || (e < fNoJoinConditionBefore && fDepth == fNoJoinConditionDepth))
        return false;
    const qsizetype n = fInput.size();
    int count = 1;
    bool conditions = false; // an ON or USING seen
    qsizetype w = e;
    // Where the joins end with no ON or USING after this one, none of the joins before that
    // point is nested either: a long chain of joins without ON is scanned once.
    auto none = [&] {
        if (!conditions) {
            fNoJoinConditionBefore = w;
            fNoJoinConditionDepth = fDepth;
        }
        return false;
    };
    int last = first == 2 ? 1 : 0; // 1 after LEFT, RIGHT, INNER, CROSS, NATURAL or OUTER: JOIN continues them
    for (;;) {
        w = afterBlanksAndComments(w);
        if (w >= n)
            return none();
        const char16_t c = fInput.at(w).unicode();
        if (c == u'(') {
            const qsizetype end = groupEnd(w);
            if (end < 0)
                return none();
            w = end;
            last = 0;
            continue;
        }
        if (c == u')' || c == u';')
            return none();
        if (c == u'\'' || c == u'"' || c == u'`') {
            ++w;
            while (w < n && fInput.at(w) != c) {
                if (fInput.at(w) == u'\\' && c != u'`')
                    ++w;
                ++w;
            }
            ++w;
            last = 0;
            continue;
        }
        if (!isIdentChar(c)) {
            ++w;
            last = 0;
            continue;
        }
        const qsizetype from = w;
        while (w < n && isIdentChar(fInput.at(w).unicode()))
            ++w;
        const QStringView x = QStringView(fInput).mid(from, w - from);
        auto is = [&](const char* text) { return x.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
        if (is("ON")) {
            qsizetype v = w;
            if (word(v).compare(QLatin1String("DUPLICATE"), Qt::CaseInsensitive) == 0)
                return none();
            if (--count < 0)
                return true;
            conditions = true;
            last = 0;
        } else if (is("USING")) {
            if (--count < 0)
                return true;
            conditions = true;
            last = 0;
        } else if (is("JOIN")) {
            if (last == 0)
                ++count;
            last = 0;
        } else if (is("STRAIGHT_JOIN")) {
            ++count;
            last = 0;
        } else if (is("LEFT") || is("RIGHT") || is("INNER") || is("CROSS") || is("NATURAL")) {
            if (last == 0) {
                qsizetype v = w;
                const QStringView next = word(v);
                if (!is("LEFT") && !is("RIGHT"))
                    ++count, last = 1;
                else if (next.compare(QLatin1String("JOIN"), Qt::CaseInsensitive) == 0
                         || next.compare(QLatin1String("OUTER"), Qt::CaseInsensitive) == 0)
                    ++count, last = 1;
            }
        } else if (is("OUTER")) {
            // LEFT OUTER JOIN: counted at LEFT
        } else if (is("WHERE") || is("GROUP") || is("HAVING") || is("ORDER") || is("LIMIT") || is("UNION")
                   || is("EXCEPT") || is("INTERSECT") || is("WINDOW") || is("SELECT") || is("SET")
                   || is("RETURNING") || is("INTO") || is("FOR") || is("LOCK") || is("PROCEDURE")) {
            return none();
        } else {
            last = 0;
        }
    }
}

bool TLexxerScanner::opensQuery(qsizetype p) const
{
    const int query = parenQuery(p);
    if (query == 0)
        return false;
    if ((fInsertHead || (fTableHead && fDepth == 0)) && (fLastToken == T_IDENT || fLastToken == T_RPAREN))
        return true;
    if (query != 2)
        return false;
    // Not after a name or a function's keyword: f((SELECT 1)) is a call.
    switch (fLastToken) {
    case 0: case T_SEMI: case T_FOR_STATEMENT: case T_LPAREN: case T_LPAREN_QUERY: case T_COMMA:
    case K_FROM: case K_JOIN: case K_STRAIGHT_JOIN: case K_IN: case K_EXISTS: case K_ANY: case K_SOME:
    case K_ALL: case K_AS: case K_UNION: case K_EXCEPT: case K_INTERSECT: case K_DISTINCT: case K_SELECT:
    case K_WHERE: case K_HAVING: case K_ON: case K_AND: case K_OR: case K_XOR: case K_NOT: case K_THEN:
    case K_ELSE: case K_WHEN: case K_RETURN: case K_EXPLAIN: case K_DESCRIBE: case K_ANALYZE:
    case T_EQ: case T_NE: case T_LT: case T_GT: case T_LE: case T_GE: case T_NSEQ: case T_ASSIGN:
    case T_PLUS: case T_MINUS_SIGN: case T_STAR: case T_SLASH:
        return true;
    default:
        return false;
    }
}

bool TLexxerScanner::routineCharacteristic(int token, qsizetype start, qsizetype end) const
{
    // LANGUAGE SQL, [NOT] DETERMINISTIC, CONTAINS SQL, NO SQL, READS|MODIFIES SQL DATA,
    // SQL SECURITY DEFINER|INVOKER, COMMENT 'x'.
    if (token == K_NOT || token == K_COMMENT || token == T_LITERAL)
        return true;
    if (token != T_IDENT)
        return false;
    const QStringView w = QStringView(fInput).mid(start, end - start);
    for (const char* word : {"LANGUAGE", "SQL", "DETERMINISTIC", "CONTAINS", "NO", "READS", "MODIFIES", "DATA",
                             "SECURITY", "DEFINER", "INVOKER"})
        if (w.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TLexxerScanner::unitCharacteristicsAt(qsizetype p) const
{
    const qsizetype n = fInput.size();
    qsizetype w = p;
    int words = 0;
    for (;;) {
        const qsizetype from = afterBlanksAndComments(w);
        qsizetype to = from;
        while (to < n && isIdentChar(fInput.at(to).unicode()))
            ++to;
        const QStringView word = QStringView(fInput).mid(from, to - from);
        auto is = [&](const char* text) { return word.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
        if (word.isEmpty())
            return words > 0 && from < n && fInput.at(from) == u';' && fStatementToken != K_ALTER;
        if (is("AS") || is("IS"))
            return words > 0;
        bool characteristic = false;
        for (const char* c : {"LANGUAGE", "SQL", "DETERMINISTIC", "CONTAINS", "NO", "READS", "MODIFIES", "DATA",
                              "SECURITY", "DEFINER", "INVOKER", "NOT", "COMMENT"})
            characteristic = characteristic || is(c);
        if (!characteristic)
            return false;
        ++words;
        w = to;
        if (is("COMMENT")) {
            const qsizetype q = afterBlanksAndComments(w);
            if (q >= n || (fInput.at(q) != u'\'' && fInput.at(q) != u'"'))
                return false;
            const QChar quote = fInput.at(q);
            qsizetype i = q + 1;
            for (; i < n; ++i) {
                if (fInput.at(i) == u'\\') {
                    ++i;
                } else if (fInput.at(i) == quote) {
                    if (i + 1 < n && fInput.at(i + 1) == quote)
                        ++i;
                    else
                        break;
                }
            }
            if (i >= n)
                return false;
            w = i + 1;
        }
    }
}

bool TLexxerScanner::emptyCallInBlock(qsizetype p) const
{
    if (fLastToken != T_IDENT || fBlockStatementToken != T_IDENT || nextCharAfterBlanks(p + 1) != u')')
        return false;
    if (fAfterAssign)
        return true;
    qsizetype w = p + 1;
    while (w < fInput.size() && fInput.at(w) != u')')
        ++w;
    // (DO f(); is MySQL's DO; a >> f(); a shift.)
    return statementBoundary(fTokenBeforeLast) && fTokenBeforeLast != 0 && fTokenBeforeLast != K_DO
        && fTokenBeforeLast != T_SHR && nextCharAfterBlanks(w + 1) == u';';
}

bool TLexxerScanner::opensRowValue(qsizetype p) const
{
    if (fLastToken != T_ASSIGN || fStatementToken == K_SET || fStatementToken == K_SELECT
        || (fTokenBeforeLast != T_IDENT && fTokenBeforeLast != T_RPAREN))
        return false;
    qsizetype w = p + 1;
    const QStringView first = word(w);
    for (const char* query : {"SELECT", "WITH", "VALUES", "TABLE"})
        if (first.compare(QLatin1String(query), Qt::CaseInsensitive) == 0)
            return false;
    return listFollows(p);
}

bool TLexxerScanner::assignmentFollows(qsizetype e) const
{
    const qsizetype w = afterBlanksAndComments(e);
    return w + 1 < fInput.size() && fInput.at(w) == u':' && fInput.at(w + 1) == u'=';
}

bool TLexxerScanner::startsAdminStatement(qsizetype p, qsizetype e) const
{
    // At a statement's start, as the body of CREATE PROCEDURE p() RESET MASTER, or as the
    // first statement of a block (BEGIN REPAIR TABLE t; ...; not BEGIN cache := 1).
    if (!atStatementStart() && fRoutineHead != 2
        && !(fLastToken == K_BEGIN && nextCharAfterBlanks(e) != u':' && nextCharAfterBlanks(e) != u'='))
        return false;
    const QStringView word = QStringView(fInput).mid(p, e - p);
    auto is = [](QStringView w, const char* text) { return w.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
    for (const char* verb : {"XA", "REPAIR", "CACHE", "BACKUP", "CHECKSUM", "OPTIMIZE", "RESET", "PURGE", "BINLOG",
                             "HELP", "SHUTDOWN", "DESC", "INSTALL", "UNINSTALL"})
        if (is(word, verb))
            return true;
    if (is(word, "ALTER"))
        return altersTableAlone(e);
    // A loadable function: CREATE [OR REPLACE] [AGGREGATE] FUNCTION [IF NOT EXISTS] f RETURNS type
    // SONAME 'lib.so' (its type and library in place of a body).
    if (is(word, "CREATE")) {
        static const QRegularExpression loadable(
            QStringLiteral("^\\s+(OR\\s+REPLACE\\s+)?(AGGREGATE\\s+)?FUNCTION\\s+(IF\\s+NOT\\s+EXISTS\\s+)?[\\w`.$]+\\s+"
                           "RETURNS\\s+\\w+\\s+SONAME\\b"),
            QRegularExpression::CaseInsensitiveOption);
        return loadable.match(QStringView(fInput).mid(e)).hasMatch();
    }
    if (!is(word, "LOAD") && !is(word, "LOCK") && !is(word, "GET") && !is(word, "CHECK")
        && !is(word, "SHOW") && !is(word, "CHANGE") && !is(word, "START") && !is(word, "STOP")
        && !is(word, "KILL"))
        return false;
    const qsizetype n = fInput.size();
    qsizetype w = e;
    while (w < n && isWs(fInput.at(w).unicode()))
        ++w;
    const qsizetype from = w;
    while (w < n && isIdentChar(fInput.at(w).unicode()))
        ++w;
    const QStringView next = QStringView(fInput).mid(from, w - from);
    // CHANGE MASTER|REPLICATION [name] TO ..., START|STOP SLAVE|REPLICA|ALL SLAVES ...
    if (is(word, "CHANGE"))
        return is(next, "MASTER") || is(next, "REPLICATION");
    if (is(word, "START") || is(word, "STOP"))
        return is(next, "SLAVE") || is(next, "SLAVES") || is(next, "REPLICA") || is(next, "REPLICAS")
            || is(next, "ALL");
    // KILL [HARD|SOFT] [CONNECTION|QUERY] USER u and KILL QUERY ID n (KILL [QUERY] n has a
    // layout of its own).
    if (is(word, "KILL")) {
        if (is(next, "HARD") || is(next, "SOFT") || is(next, "USER"))
            return true;
        const QStringView third = this->word(w);
        return (is(next, "QUERY") || is(next, "CONNECTION")) && (is(third, "ID") || is(third, "USER"));
    }
    if (is(word, "LOAD"))
        return is(next, "INDEX");
    // SHOW PROFILE, SHOW COUNT(*) WARNINGS, SHOW BINLOG EVENTS and a SHOW
    // with LIMIT (SHOW WARNINGS LIMIT 1, 2); the other SHOW forms have a layout of their own.
    if (is(word, "SHOW")) {
        for (const char* first : {"PROFILE", "PROFILES", "COUNT", "BINLOG"})
            if (is(next, first))
                return true;
        // SHOW ENGINE ALL STATUS|MUTEX (SHOW ENGINE e STATUS has a layout of its own).
        if (is(next, "ENGINE")) {
            qsizetype a = w;
            return is(this->word(a), "ALL");
        }
        qsizetype end = fInput.indexOf(u';', w);
        if (end < 0)
            end = n;
        static const QRegularExpression limit(QStringLiteral("\\bLIMIT\\b"), QRegularExpression::CaseInsensitiveOption);
        return limit.match(QStringView(fInput).mid(w, end - w)).hasMatch();
    }
    // CHECK VIEW v [FOR UPGRADE] (CHECK TABLE has a layout of its own).
    if (is(word, "CHECK"))
        return is(next, "VIEW");
    // GET [CURRENT|STACKED] DIAGNOSTICS as a statement of a script.
    if (is(word, "GET"))
        return is(next, "DIAGNOSTICS") || is(next, "CURRENT") || is(next, "STACKED");
    if (!is(next, "TABLE") && !is(next, "TABLES"))
        return false;
    // LOCK TABLE t IN SHARE MODE has a layout of its own.
    qsizetype end = fInput.indexOf(u';', w);
    if (end < 0)
        end = n;
    static const QRegularExpression mode(QStringLiteral("\\bMODE\\b"), QRegularExpression::CaseInsensitiveOption);
    return !mode.match(QStringView(fInput).mid(w, end - w)).hasMatch();
}

bool TLexxerScanner::altersTableAlone(qsizetype e) const
{
    // ALTER [ONLINE] TABLE t with no change (the table is rebuilt): the statement ends right
    // after the table's name.
    const qsizetype n = fInput.size();
    auto at = [&](qsizetype i) -> char16_t { return i < n ? fInput.at(i).unicode() : char16_t(0); };
    auto is = [](QStringView w, const char* text) { return w.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
    auto skipBlanks = [&](qsizetype w) {
        while (w < n && isWs(fInput.at(w).unicode()))
            ++w;
        return w;
    };
    auto wordAt = [&](qsizetype from) {
        qsizetype w = from;
        while (w < n && isIdentChar(fInput.at(w).unicode()))
            ++w;
        return w;
    };
    qsizetype w = skipBlanks(e);
    qsizetype end = wordAt(w);
    if (is(QStringView(fInput).mid(w, end - w), "ONLINE")) {
        w = skipBlanks(end);
        end = wordAt(w);
    }
    if (end == w || !is(QStringView(fInput).mid(w, end - w), "TABLE"))
        return false;
    w = skipBlanks(end);
    // The name: words or quoted names, set apart by dots.
    for (;;) {
        if (at(w) == u'`') {
            const qsizetype close = fInput.indexOf(u'`', w + 1);
            if (close < 0)
                return false;
            w = close + 1;
        } else {
            end = wordAt(w);
            if (end == w)
                return false;
            w = end;
        }
        if (at(w) != u'.')
            break;
        ++w;
    }
    w = skipBlanks(w);
    return w >= n || fInput.at(w) == u';';
}

bool TLexxerScanner::endsSettingValue(qsizetype e) const
{
    // A comma, the statement's end or the FOR of SET STATEMENT follows.
    const char16_t next = nextCharAfterBlanks(e);
    if (next == u',' || next == u';' || next == u'\0')
        return true;
    qsizetype w = e;
    return fSetStatement == 2 && fSetDepth == 0 && word(w).compare(QLatin1String("FOR"), Qt::CaseInsensitive) == 0;
}

bool TLexxerScanner::alterStartsStatement() const
{
    // ALTER begins the statement, also the first one of a block or a branch (BEGIN ALTER EVENT
    // ..., DO ALTER EVENT ..., THEN ALTER DATABASE ...); inside ALTER TABLE it names a column.
    if (fLastToken != K_ALTER)
        return false;
    if (fStatementTokens == 1)
        return true;
    switch (fTokenBeforeLast) {
    case K_BEGIN: case K_DO: case K_THEN: case K_ELSE: case K_LOOP: case K_REPEAT:
        return true;
    default:
        return false;
    }
}

bool TLexxerScanner::optionsAfterDatabase(qsizetype p, qsizetype e) const
{
    // ALTER DATABASE COMMENT 'x', ALTER DATABASE CHARACTER SET x, ALTER DATABASE DEFAULT ...: an
    // option, not the database's name, follows (ALTER DATABASE comment COMMENT 'x' names it).
    if (QStringView(fInput).mid(p, e - p).compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) != 0)
        return false;
    auto is = [](QStringView w, const char* text) { return w.compare(QLatin1String(text), Qt::CaseInsensitive) == 0; };
    qsizetype w = e;
    const QStringView first = word(w);
    if (is(first, "DEFAULT"))
        return true;
    if (!is(first, "COMMENT") && !is(first, "CHARACTER") && !is(first, "CHARSET") && !is(first, "COLLATE"))
        return false;
    const char16_t next = nextCharAfterBlanks(w);
    if (next == u'=' || next == u'\'' || next == u'"')
        return true;
    return is(first, "CHARACTER") && is(word(w), "SET");
}

bool TLexxerScanner::tablesAfterVerb(qsizetype p, qsizetype e) const
{
    // DROP [TEMPORARY] TABLES t, u, CHECK TABLES t and ANALYZE TABLES t: the plural is the
    // server's other spelling of TABLE there.
    if (e - p != 6 || QStringView(fInput).mid(p, 6).compare(QLatin1String("TABLES"), Qt::CaseInsensitive) != 0)
        return false;
    if (fStatementTokens == 1)
        return fLastToken == K_DROP || fLastToken == K_CHECK || fLastToken == K_ANALYZE;
    return fStatementTokens == 2 && fStatementToken == K_DROP && fLastToken == K_TEMPORARY;
}

bool TLexxerScanner::startsExecuteImmediate(qsizetype p, qsizetype e) const
{
    // EXECUTE IMMEDIATE at the start of a statement: MySQL's form, with a value as the text.
    if ((!atStatementStart() && fRoutineHead != 2)
        || QStringView(fInput).mid(p, e - p).compare(QLatin1String("EXECUTE"), Qt::CaseInsensitive) != 0)
        return false;
    const qsizetype n = fInput.size();
    qsizetype w = e;
    while (w < n && isWs(fInput.at(w).unicode()))
        ++w;
    const qsizetype from = w;
    while (w < n && isIdentChar(fInput.at(w).unicode()))
        ++w;
    return QStringView(fInput).mid(from, w - from).compare(QLatin1String("IMMEDIATE"), Qt::CaseInsensitive) == 0;
}

bool TLexxerScanner::defaultTakesExpression(qsizetype e) const
{
    // Not the DEFAULT of COLLATE DEFAULT, SET DEFAULT, DROP DEFAULT, a table's options
    // (DEFAULT CHARSET=x) nor a call among a query's values (SELECT DEFAULT(a)).
    // It follows a column's type or attribute: a name, a word, a number, a text or a ")", not
    // an operator (CHECK (a LIKE DEFAULT(a))).
    if (!fTableStatement)
        return false;
    const bool afterWord = isKeywordToken(fLastToken) || fLastToken == T_IDENT || fLastToken == T_RPAREN
        || fLastToken == T_NUMBER || fLastToken == T_LITERAL;
    if (!afterWord || fLastToken == K_COLLATE || fLastToken == K_SET || fLastToken == K_DROP
        || fLastToken == K_SELECT || fLastToken == K_DEFAULT || fLastToken == T_DEFAULT_EXPR
        || fLastToken == K_LIKE || fLastToken == K_AND || fLastToken == K_OR || fLastToken == K_NOT
        || fLastToken == K_IN || fLastToken == K_IS || fLastToken == K_BETWEEN || fLastToken == K_WHEN
        || fLastToken == K_THEN || fLastToken == K_ELSE || fLastToken == K_CASE || fLastToken == K_XOR
        || fLastToken == K_REGEXP || fLastToken == K_RLIKE || fLastToken == K_DIV || fLastToken == K_ESCAPE
        || fLastToken == K_RETURN)
        return false;
    qsizetype w = afterBlanksAndComments(e);
    const char16_t c = w < fInput.size() ? fInput.at(w).unicode() : u'\0';
    if (c == u'(' || c == u'@')
        return true;
    // In ALTER TABLE a text or a number before NOT NULL (MODIFY c CHAR(64) DEFAULT '' NOT NULL).
    if (fStatementToken == K_ALTER && (c == u'\'' || c == u'"' || isDigit(c))) {
        const qsizetype n = fInput.size();
        qsizetype v = w + 1;
        if (c == u'\'' || c == u'"') {
            while (v < n && fInput.at(v).unicode() != c)
                v += fInput.at(v).unicode() == u'\\' ? 2 : 1;
            if (v >= n)
                return false;
            ++v;
        } else {
            while (v < n && (isIdentChar(fInput.at(v).unicode()) || fInput.at(v).unicode() == u'.'))
                ++v;
        }
        if (v < n && (fInput.at(v).unicode() == u'\'' || fInput.at(v).unicode() == u'"'))
            return false;
        return word(v).compare(QLatin1String("NOT"), Qt::CaseInsensitive) == 0
            && word(v).compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0;
    }
    const QStringView name = word(w);
    if (name.isEmpty())
        return false;
    if (name.compare(QLatin1String("CASE"), Qt::CaseInsensitive) == 0)
        return true;
    if (nextCharAfterBlanks(w) != u'(')
        return false;
    while (fInput.at(w).unicode() != u'(')
        ++w;
    if (nextCharAfterBlanks(w + 1) != u')')
        return true;
    // A call without arguments whose name is a keyword (DATABASE()); NOW() and USER() are
    // read by the plain DEFAULT.
    QString upper = name.toString().toUpper();
    return keywordTable().contains(upper);
}

bool TLexxerScanner::namesWindow(qsizetype e) const
{
    const qsizetype n = fInput.size();
    qsizetype w = afterBlanksAndComments(e);
    if (w < n && fInput.at(w).unicode() == u'`') {
        ++w;
        while (w < n && fInput.at(w).unicode() != u'`')
            ++w;
        if (w >= n)
            return false;
        ++w;
    } else if (word(w).isEmpty()) {
        return false;
    }
    w = afterBlanksAndComments(w);
    return word(w).compare(QLatin1String("AS"), Qt::CaseInsensitive) == 0;
}

QStringView TLexxerScanner::word(qsizetype& w) const
{
    const qsizetype n = fInput.size();
    while (w < n && isWs(fInput.at(w).unicode()))
        ++w;
    const qsizetype from = w;
    while (w < n && isIdentChar(fInput.at(w).unicode()))
        ++w;
    return QStringView(fInput).mid(from, w - from);
}

bool TLexxerScanner::sqlSecurityFirst(qsizetype p, qsizetype e) const
{
    if (e - p != 3 || QStringView(fInput).mid(p, 3).compare(QLatin1String("SQL"), Qt::CaseInsensitive) != 0)
        return false;
    const bool afterVerb = fStatementTokens == 1 && (fLastToken == K_CREATE || fLastToken == K_ALTER);
    const bool afterReplace = fStatementTokens == 3 && fStatementToken == K_CREATE && fLastToken == K_REPLACE;
    if (!afterVerb && !afterReplace)
        return false;
    qsizetype w = e;
    return word(w).compare(QLatin1String("SECURITY"), Qt::CaseInsensitive) == 0;
}

bool TLexxerScanner::forLoopDo(qsizetype e) const
{
    qsizetype w = e;
    if (word(w).isEmpty() || word(w).compare(QLatin1String("IN"), Qt::CaseInsensitive) != 0)
        return false;
    // The first DO or LOOP outside quotes, up to the statement's end, tells the two apart.
    const qsizetype n = fInput.size();
    const qsizetype end = qMin(n, w + 4096);
    while (w < end) {
        const char16_t c = fInput.at(w).unicode();
        if (c == u';')
            return false;
        if (c == u'\'' || c == u'"' || c == u'`') {
            const qsizetype close = fInput.indexOf(QChar(c), w + 1);
            if (close < 0)
                return false;
            w = close + 1;
        } else if (isIdentChar(c)) {
            const qsizetype from = w;
            while (w < n && isIdentChar(fInput.at(w).unicode()))
                ++w;
            const QStringView next = QStringView(fInput).mid(from, w - from);
            if (next.compare(QLatin1String("DO"), Qt::CaseInsensitive) == 0)
                return true;
            if (next.compare(QLatin1String("LOOP"), Qt::CaseInsensitive) == 0)
                return false;
        } else {
            ++w;
        }
    }
    return false;
}

bool TLexxerScanner::offsetsRows(qsizetype p, qsizetype e) const
{
    // OFFSET n ROW|ROWS: the rows a query skips (a name or a number, then ROW or ROWS).
    if (e - p != 6 || QStringView(fInput).mid(p, 6).compare(QLatin1String("OFFSET"), Qt::CaseInsensitive) != 0)
        return false;
    qsizetype w = e;
    if (word(w).isEmpty())
        return false;
    const QStringView rows = word(w);
    return rows.compare(QLatin1String("ROWS"), Qt::CaseInsensitive) == 0
        || rows.compare(QLatin1String("ROW"), Qt::CaseInsensitive) == 0;
}

bool TLexxerScanner::reorganizedPartitionsComma(qsizetype p) const
{
    if (fStatementToken != K_ALTER || fLastToken != T_IDENT)
        return false;
    static const QRegularExpression before(QStringLiteral("\\bREORGANIZE\\s+PARTITION\\s+\\w+(\\s*,\\s*\\w+)*\\s*$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression after(QStringLiteral("^\\s*\\w+(\\s*,\\s*\\w+)*\\s+INTO\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const qsizetype from = std::max<qsizetype>(0, p - 2000);
    return before.match(QStringView(fInput).mid(from, p - from)).hasMatch()
        && after.match(QStringView(fInput).mid(p + 1)).hasMatch();
}

bool TLexxerScanner::namedKeyKind(qsizetype p, qsizetype e) const
{
    if ((fStatementToken != K_CREATE && fStatementToken != K_ALTER)
        || (fLastToken != T_LPAREN && fLastToken != T_COMMA && fLastToken != K_ADD))
        return false;
    const QStringView kind = QStringView(fInput).mid(p, e - p);
    if (kind.compare(QLatin1String("FULLTEXT"), Qt::CaseInsensitive) != 0
        && kind.compare(QLatin1String("SPATIAL"), Qt::CaseInsensitive) != 0)
        return false;
    qsizetype w = e;
    const qsizetype n = fInput.size();
    while (w < n && isWs(fInput.at(w).unicode()))
        ++w;
    if (w < n && fInput.at(w) == u'`') {
        const qsizetype close = fInput.indexOf(u'`', w + 1);
        if (close < 0)
            return false;
        w = close + 1;
    } else {
        const QStringView name = word(w);
        if (name.isEmpty() || name.compare(QLatin1String("INDEX"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("KEY"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return nextCharAfterBlanks(w) == u'(';
}

bool TLexxerScanner::systemTimeFollows(qsizetype e) const
{
    qsizetype w = e;
    if (word(w).compare(QLatin1String("SYSTEM_TIME"), Qt::CaseInsensitive) != 0)
        return false;
    const QStringView next = word(w);
    for (const char* kind : {"AS", "ALL", "FROM", "BETWEEN"})
        if (next.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TLexxerScanner::emptyArgumentsBeforeBody(qsizetype p) const
{
    // CREATE PROCEDURE|FUNCTION name() AS|IS|RETURN ...: the empty arguments of the other
    // dialect's routine (a MySQL routine's body never starts with these words).
    // Inside a package (CREATE PACKAGE ... PROCEDURE p(); FUNCTION f() RETURN ...) the routine
    // is no statement's first word, and a specification ends at ";".
    if (fLastToken != T_IDENT || (fTokenBeforeLast != K_PROCEDURE && fTokenBeforeLast != K_FUNCTION)
        || nextCharAfterBlanks(p + 1) != u')')
        return false;
    qsizetype w = p + 1;
    while (w < fInput.size() && fInput.at(w) != u')')
        ++w;
    ++w;
    // (SELECT ... PROCEDURE ANALYSE(); is MySQL's, no routine.)
    if (nextCharAfterBlanks(w) == u';' && fTokenBeforeLast == K_PROCEDURE
        && !(yylval.yyString && yylval.yyString->compare(QLatin1String("ANALYSE"), Qt::CaseInsensitive) == 0))
        return true;
    if (nextCharAfterBlanks(w) == u';' && fTokenBeforeLast == K_FUNCTION)
        return true;
    // Characteristics may come first: p() SQL SECURITY INVOKER AS ...
    if (unitCharacteristicsAt(w))
        return true;
    const QStringView next = word(w);
    for (const char* kind : {"AS", "IS", "RETURN"})
        if (next.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TLexxerScanner::sequenceValueFollows(qsizetype e) const
{
    qsizetype w = e;
    if (word(w).compare(QLatin1String("VALUE"), Qt::CaseInsensitive) != 0)
        return false;
    return word(w).compare(QLatin1String("FOR"), Qt::CaseInsensitive) == 0;
}

bool TLexxerScanner::beforeSystemTime(qsizetype e) const
{
    qsizetype w = e;
    return word(w).compare(QLatin1String("SYSTEM_TIME"), Qt::CaseInsensitive) == 0;
}

bool TLexxerScanner::versioningFollows(qsizetype e) const
{
    qsizetype w = e;
    if (word(w).compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) != 0)
        return false;
    return word(w).compare(QLatin1String("VERSIONING"), Qt::CaseInsensitive) == 0;
}

bool TLexxerScanner::fetchesRows(qsizetype e) const
{
    // FETCH FIRST ..., and FETCH NEXT but for a cursor's FETCH NEXT FROM c.
    qsizetype w = e;
    const QStringView second = word(w);
    if (second.compare(QLatin1String("FIRST"), Qt::CaseInsensitive) == 0)
        return true;
    if (second.compare(QLatin1String("NEXT"), Qt::CaseInsensitive) != 0)
        return false;
    return word(w).compare(QLatin1String("FROM"), Qt::CaseInsensitive) != 0;
}

bool TLexxerScanner::startsPair(int token, qsizetype e) const
{
    // WITH before ROLLUP, USE before INDEX or KEY and LOCK before IN, with any blanks, line
    // breaks and comments between them as the server reads them: the first word is a token
    // of its own, so that the grammar tells it from WITH, USE and LOCK starting a statement.
    const char* const* seconds = nullptr;
    static const char* const afterWith[] = {"ROLLUP", nullptr};
    static const char* const afterUse[] = {"INDEX", "KEY", nullptr};
    static const char* const afterLock[] = {"IN", nullptr};
    if (token == ytok::K_WITH)
        seconds = afterWith;
    else if (token == ytok::K_USE)
        seconds = afterUse;
    else if (token == ytok::K_LOCK)
        seconds = afterLock;
    if (!seconds)
        return false;
    const qsizetype n = fInput.size();
    auto at = [&](qsizetype i) -> char16_t { return i < n ? fInput.at(i).unicode() : char16_t(0); };
    // An optimizer hint or executable comment is a token: no pair across it.
    qsizetype w = afterBlanksAndComments(e, false);
    if (w == e)
        return false;
    const qsizetype start = w;
    while (w < n && isIdentChar(at(w)))
        ++w;
    if (w < n && (at(w) == u'\'' || at(w) == u'"' || at(w) == u'`' || at(w) == u'#'))
        return false;
    const QStringView second = QStringView(fInput).mid(start, w - start);
    for (; *seconds; ++seconds)
        if (second.compare(QLatin1String(*seconds), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

qsizetype TLexxerScanner::quotedEnd(qsizetype p)
{
    // A doubled quote, or a quote after a backslash, continues the text; line breaks
    // inside stay part of it.
    const QChar* s = fInput.constData();
    const qsizetype n = fInput.size();
    const char16_t c = s[p].unicode();
    qsizetype e = p + 1;
    while (e < n) {
        const char16_t d = s[e].unicode();
        if (d == u'\\' && c != u'`') {
            e += 2;
            continue;
        }
        if (d == c) {
            if (e + 1 < n && s[e + 1] == c) {
                e += 2;
                continue;
            }
            return e + 1;
        }
        ++e;
    }
    fail(QStringLiteral("unterminated quoted text"), p);
    return n;
}

namespace {

/// True for a token that can end an operand, so that an operator may follow it.
bool endsOperand(int token)
{
    using namespace ytok;
    return token == T_IDENT || token == T_NUMBER || token == T_LITERAL || token == T_RPAREN || token == K_NULL
        || token == K_TRUE || token == K_FALSE || token == K_END;
}

/// True for a comparison operator (before ANY, SOME or ALL).
bool isComparison(int token)
{
    using namespace ytok;
    return token == T_EQ || token == T_NE || token == T_LT || token == T_GT || token == T_LE || token == T_GE
        || token == T_NSEQ;
}

} // namespace

int TLexxerScanner::yylex()
{
    const QChar* s = fInput.constData();
    const qsizetype n = fInput.size();
    auto at = [&](qsizetype i) -> char16_t { return i < n ? s[i].unicode() : char16_t(0); };

    for (;;) {
        qsizetype p = fPos;
        fTokenStart = p;
        if (p >= n) {
            yytext.clear();
            yylval = YYSType();
            yylval.yykey = yykey;
            yylval.yyString = fPool->emptyText();
            return END_OF_INPUT;
        }
        const char16_t c = s[p].unicode();

        // Comments: an optional white-space character, blanks and tabs, then the mark.
        qsizetype r = p;
        if (isWs(c))
            ++r;
        while (r < n && isBlankOrTab(s[r].unicode()))
            ++r;
        const char16_t m0 = at(r);
        const char16_t m1 = at(r + 1);
        fCommentStart = r;
        // "--" opens a comment only when a blank or control character (or the end) follows;
        // a line that starts with "--" before a statement begins is a comment whatever follows
        // ("--- Fill ..."), as the mariadb client reads a script.
        const bool lineStart = r == 0 || at(r - 1) == u'\n' || at(r - 1) == u'\r';
        const bool dashComment = m0 == u'-' && m1 == u'-'
            && (r + 2 >= n || at(r + 2) <= 32 || (lineStart && (fTokens == 0 || fLastToken == T_SEMI)));
        const bool slashComment = m0 == u'/' && m1 == u'/';
        const bool hashComment = m0 == u'#';
        if (dashComment || slashComment || hashComment) {
            qsizetype e = r + (hashComment ? 1 : 2);
            while (e < n && s[e] != u'\n' && s[e] != u'\r')
                ++e;
            markRead(e < n ? e : e - 1);
            yytext = fInput.mid(p, e - p);
            const bool startsLine = c == u'\n' || c == u'\r';
            fileComment(startsLine ? cmntBetween : cmntAfter, yytext);
            fPos = e;
            continue;
        }
        if (m0 == u'/' && m1 == u'*') {
            const qint32 lineNumber = lineOf(r + 1);
            markRead(r + 1);
            qsizetype e = fInput.indexOf(QLatin1String("*/"), r + 2);
            const bool closed = e >= 0;
            e = closed ? e + 2 : n;
            markRead(e - 1);
            yytext = fInput.mid(p, e - p);
            const bool spans = lineOf(e - 1) != lineNumber;
            const bool startsLine = c == u'\n' || c == u'\r';
            fileComment(spans || startsLine ? cmntBetween : cmntInline, yytext, closed);
            fPos = e;
            continue;
        }
        if (isWs(c)) {
            // No comment starts anywhere in this run of blanks either (from each of its
            // characters the same mark would be looked for at r), so it is passed in one
            // step: a long run costs its length, not its length squared.
            markRead(r < n ? r : n - 1);
            fPos = r;
            continue;
        }

        // Quoted literals and quoted names. A doubled quote, or a quote after a backslash,
        // continues the text; line breaks inside stay part of it.
        if (c == u'\'' || c == u'"' || c == u'`') {
            qsizetype e = quotedEnd(p);
            // Texts written side by side ('a' 'b') are one text to the server: one literal.
            if (c != u'`')
                for (qsizetype more = literalAfterBlanks(e, false); more > 0; more = literalAfterBlanks(e, false))
                    e = more;
            return finishToken(c == u'`' ? T_IDENT : T_LITERAL, p, e, true);
        }
        // Numbers: digits, an optional fraction and an optional exponent.
        // 0x41 and 0b01: one literal word each.
        if (c == u'0' && (at(p + 1) == u'x' || at(p + 1) == u'b')) {
            const bool hex = at(p + 1) == u'x';
            qsizetype e = p + 2;
            auto digitOf = [&](char16_t d) {
                return hex ? (isDigit(d) || (d >= u'a' && d <= u'f') || (d >= u'A' && d <= u'F'))
                           : (d == u'0' || d == u'1');
            };
            while (digitOf(at(e)))
                ++e;
            if (e > p + 2 && (e >= n || !isIdentChar(at(e))))
                return finishToken(T_NUMBER, p, e, true);
        }
        // ".5" is a number unless the dot qualifies a name ("t.5" names column 5 of t);
        // "1." is one too when no name follows the dot.
        const bool leadingDot = c == u'.' && isDigit(at(p + 1))
                                && (p == 0 || !(isIdentChar(at(p - 1)) || at(p - 1) == u'`'
                                                || at(p - 1) == u'"' || at(p - 1) == u')'));
        if (isDigit(c) || leadingDot) {
            qsizetype e = p;
            while (isDigit(at(e)))
                ++e;
            if (at(e) == u'.' && isDigit(at(e + 1))) {
                e += 1;
                while (isDigit(at(e)))
                    ++e;
            } else if (at(e) == u'.' && !isIdentChar(at(e + 1)) && at(e + 1) != u'.') {
                e += 1;
            } else if (at(e) == u'.' && (at(e + 1) == u'e' || at(e + 1) == u'E')
                       && (isDigit(at(e + 2)) || ((at(e + 2) == u'+' || at(e + 2) == u'-') && isDigit(at(e + 3))))) {
                e += 1; // "1.e-2": the exponent follows the dot
            }
            if (at(e) == u'e' || at(e) == u'E') {
                qsizetype x = e + 1;
                if (at(x) == u'+' || at(x) == u'-')
                    ++x;
                if (isDigit(at(x))) {
                    while (isDigit(at(x)))
                        ++x;
                    e = x;
                }
            }
            const char16_t next = at(e);
            // A word of digits and letters that is no number (1a, 31_levels, 1e, 1ea10) is a
            // name to the server, written without quotes.
            if (!leadingDot && isIdentChar(next) && next != u'@'
                && QStringView(fInput).mid(p, e - p).indexOf(u'.') < 0) {
                qsizetype w = e;
                while (w < n && isIdentChar(at(w)) && at(w) != u'@')
                    ++w;
                if (!(at(w) == u'\'' || at(w) == u'"' || at(w) == u'`' || at(w) == u'#'))
                    return finishToken(T_IDENT, p, w, true);
            }
            // 1.5abc, 1a'b' and the like are single words to the server; spreading them over
            // two tokens could change what the text means, so they are refused.
            if (e < n && (isIdentChar(next) || next == u'\'' || next == u'"' || next == u'`'
                          || next == u'#'))
                fail(QStringLiteral("unsupported token"), e);
            return finishToken(T_NUMBER, p, e, true);
        }

        // Punctuation, longest first.
        int punct = 0;
        qsizetype plen = 0;
        const char16_t c1 = at(p + 1);
        switch (c) {
        case u':': if (c1 == u'=') { punct = T_ASSIGN; plen = 2; } else { punct = T_COLON; plen = 1; } break;
        case u'*': if (c1 == u'*') { punct = T_POWER_OP; plen = 2; } else { punct = T_STAR; plen = 1; } break;
        case u'@':
            // A user variable with a quoted name (@`a b`, @'a b') is one word to the server;
            // right after a name ('u'@'h', `u`@`h`) it is the host of an account.
            if ((c1 == u'`' || c1 == u'\'' || c1 == u'"')
                && !(p > 0 && (isIdentChar(at(p - 1)) || at(p - 1) == u'`' || at(p - 1) == u'\''
                               || at(p - 1) == u'"')))
                return finishToken(T_IDENT, p, quotedEnd(p + 1), true);
            // A system variable or its scope in back quotes (@@`default`.key_buffer_size).
            if (c1 == u'@' && at(p + 2) == u'`')
                return finishToken(T_IDENT, p, quotedEnd(p + 2), true);
            // A quoted name before an unquoted host in CREATE or ALTER (DEFINER='u'@localhost,
            // CREATE USER 'u'@h): the @ alone, then the host.
            if (p > 0 && (at(p - 1) == u'`' || at(p - 1) == u'\'' || at(p - 1) == u'"') && isIdentStart(c1)
                && c1 != u'@' && (fStatementToken == K_CREATE || fStatementToken == K_ALTER))
                return finishToken(T_AT, p, p + 1, false);
            punct = T_AT; plen = 1;
            break;
        case u'|': if (c1 == u'|') { punct = T_BARBAR; plen = 2; } else { punct = T_PIPE; plen = 1; } break;
        case u'&': if (c1 == u'&') { punct = T_ANDAND; plen = 2; } else { punct = T_AMP; plen = 1; } break;
        case u'~': punct = T_TILDE; plen = 1; break;
        case u'{': punct = T_LBRACE; plen = 1; break;
        case u'}': punct = T_RBRACE; plen = 1; break;
        case u',': punct = reorganizedPartitionsComma(p) ? T_PARTITION_COMMA : T_COMMA; plen = 1; break;
        case u'/': punct = T_SLASH; plen = 1; break;
        case u'.': if (c1 == u'.') { punct = T_DOTDOT; plen = 2; } else { punct = T_DOT; plen = 1; } break;
        case u'=': punct = T_EQ; plen = 1; break;
        case u'>':
            if (c1 == u'=') { punct = T_GE; plen = 2; }
            else if (c1 == u'>') { punct = T_SHR; plen = 2; }
            else { punct = T_GT; plen = 1; }
            break;
        case u'<':
            if (c1 == u'=' && at(p + 2) == u'>') { punct = T_NSEQ; plen = 3; }
            else if (c1 == u'=') { punct = T_LE; plen = 2; }
            else if (c1 == u'<') { punct = T_SHL; plen = 2; }
            else if (c1 == u'>') { punct = T_NE; plen = 2; }
            else { punct = T_LT; plen = 1; }
            break;
        case u'!': if (c1 == u'=') { punct = T_NE; plen = 2; } else { punct = T_BANG; plen = 1; } break;
        case u'^': if (c1 == u'=') { punct = T_NE; plen = 2; } else { punct = T_CARET; plen = 1; } break;
        case u'(': punct = opensQuery(p) ? T_LPAREN_QUERY : emptyArgumentsBeforeBody(p) ? T_LPAREN_ARGS
                           : opensRowValue(p) ? T_LPAREN_ROW : emptyCallInBlock(p) ? T_LPAREN_ARGS
                           : T_LPAREN; plen = 1; break;
        case u')': punct = T_RPAREN; plen = 1; break;
        case u'-':
            if (c1 == u'>' && at(p + 2) == u'>') { punct = T_ARROW2; plen = 3; }
            else if (c1 == u'>') { punct = T_ARROW; plen = 2; }
            else { punct = T_MINUS_SIGN; plen = 1; }
            break;
        case u'%':
            if (c1 == u'%')
                fail(QStringLiteral("unexpected character"), p);
            punct = T_PERCENT; plen = 1;
            // The % of an attribute (c%TYPE, cur%NOTFOUND) stays itself; any other is the
            // operator, as MOD after an operand is (IF a % 2 = 0 THEN).
            {
                qsizetype w = p + 1;
                while (w < n && s[w].isSpace())
                    ++w;
                qsizetype we = w;
                while (we < n && isIdentChar(s[we].unicode()))
                    ++we;
                static const char *const attributes[] = {"TYPE", "ROWTYPE", "ROW", "ROWCOUNT", "FOUND", "NOTFOUND", "ISOPEN"};
                bool attribute = false;
                for (const char *a : attributes)
                    if (QStringView(fInput).mid(w, we - w).compare(QLatin1String(a), Qt::CaseInsensitive) == 0)
                        attribute = true;
                if (!attribute && endsOperand(fLastToken))
                    punct = T_MOD_OPERATOR;
            }
            break;
        case u'+': punct = T_PLUS; plen = 1; break;
        case u'\\':
            // \N is NULL to the server: one literal word.
            if (c1 == u'N' && !isIdentChar(at(p + 2)))
                return finishToken(T_LITERAL, p, p + 2, true);
            break;
        case u';': punct = T_SEMI; plen = 1; break;
        default: break;
        }

        if (isIdentStart(c)) {
            qsizetype e = p + 1;
            while (e < n && isIdentChar(s[e].unicode())) {
                // An account with a quoted host (u@'%', u@`h`): the name ends before the @.
                if (s[e] == u'@' && c != u'@' && (at(e + 1) == u'\'' || at(e + 1) == u'"' || at(e + 1) == u'`'))
                    break;
                ++e;
            }
            // An account whose host is written without quotes takes the host's dots too
            // (u@127.0.0.1, u@host.example.com): one word, as the server reads a host.
            if (c != u'@' && QStringView(fInput).mid(p, e - p).indexOf(u'@') > 0) {
                while (e + 1 < n && s[e] == u'.' && isIdentChar(s[e + 1].unicode())) {
                    e += 2;
                    while (e < n && isIdentChar(s[e].unicode()))
                        ++e;
                }
            }
            // A user variable's name takes dots too (@sys.debug.limit is one variable); a
            // system variable's (@@session.x) stays its scope, a dot and its name.
            if (c == u'@' && at(p + 1) != u'@') {
                while (e + 1 < n && s[e] == u'.' && isIdentChar(s[e + 1].unicode())) {
                    e += 2;
                    while (e < n && isIdentChar(s[e].unicode()))
                        ++e;
                }
            }
            if (punct && plen >= e - p)
                return finishToken(punct, p, p + plen, false);
            const char16_t next = at(e);
            // x'41', b'01', N'text' and a character set introducer (_utf8mb4'text') glued to
            // a literal are one literal word to the server.
            // So are N"text" and _utf8"text", with the other quote.
            if ((next == u'\'' && (c == u'_' || (e == p + 1 && QStringView(u"xXbBnN").contains(QChar(c)))))
                || (next == u'"' && ((e == p + 1 && (c == u'n' || c == u'N'))
                                     || (c == u'_' && isCharsetName(QStringView(fInput).mid(p + 1, e - p - 1)))))) {
                qsizetype end = quotedEnd(e);
                if (c == u'_' || c == u'n' || c == u'N')
                    for (qsizetype more = literalAfterBlanks(end, false); more > 0; more = literalAfterBlanks(end, false))
                        end = more;
                return finishToken(T_LITERAL, p, end, true);
            }
            // A character set introducer before a text or a binary literal (_ucs2 X'0420'),
            // and DATE, TIME or TIMESTAMP before a text (TIME'10:20', DATE '2001-01-01'):
            // one literal word.
            if (c == u'_' && isCharsetName(QStringView(fInput).mid(p + 1, e - p - 1))) {
                const qsizetype end = literalAfterBlanks(e, true);
                if (end > 0)
                    return finishToken(T_LITERAL, p, end, true);
            }
            if (e - p >= 4 && e - p <= 9 && isTypedLiteralWord(QStringView(fInput).mid(p, e - p))) {
                const qsizetype end = next == u'\'' ? quotedEnd(e) : literalAfterBlanks(e, false);
                if (end > 0)
                    return finishToken(T_LITERAL, p, end, true);
            }
            // The type word of an ODBC escape glued to its text ({d'2001-01-01'}, {ts'...'}).
            if (next == u'\'' && fLastToken == T_LBRACE && e - p <= 2
                && (QStringView(fInput).mid(p, e - p).compare(QLatin1String("d"), Qt::CaseInsensitive) == 0
                    || QStringView(fInput).mid(p, e - p).compare(QLatin1String("t"), Qt::CaseInsensitive) == 0
                    || QStringView(fInput).mid(p, e - p).compare(QLatin1String("ts"), Qt::CaseInsensitive) == 0))
                return finishToken(T_IDENT, p, e, true);
            // Any other name glued to a quote or a comment mark (a"b", a#b) is one word to
            // the server; refused rather than split. A reserved word ends before a quote
            // (FROM"SELECT 1", LIKE'a%', AND`c`): the quoted text is a word of its own.
            if ((next == u'\'' || next == u'"' || next == u'`' || next == u'#')
                && (next == u'#' || !isReservedWord(QStringView(fInput).mid(p, e - p))))
                fail(QStringLiteral("unsupported token"), e);
            // ROLLUP is a keyword only after WITH.
            if (fLastToken == T_WITH_ROLLUP)
                return finishToken(K_ROLLUP, p, e, false);
            // SOME after a comparison and before a parenthesis is the quantifier ANY is.
            if (e - p == 4 && QStringView(fInput).mid(p, 4).compare(QLatin1String("SOME"), Qt::CaseInsensitive) == 0
                && isComparison(fLastToken)) {
                qsizetype w = e;
                while (w < n && isWs(s[w].unicode()))
                    ++w;
                if (at(w) == u'(')
                    return finishToken(K_SOME, p, e, false);
            }
            // The first word of a statement of a block before ":=" is the variable assigned
            // (start := 1, prepare := 2), whatever keyword it is elsewhere.
            if (c != u'@' && (fLastToken == T_SEMI || fLastToken == K_BEGIN || fLastToken == K_THEN
                              || fLastToken == K_ELSE || fLastToken == K_LOOP || fLastToken == T_SHR)
                && assignmentFollows(e))
                return finishToken(T_IDENT, p, e, true);
            // EXPLAIN EXTENDED|PARTITIONS before the statement explained (not a table's name).
            if (fLastToken == K_EXPLAIN && (e - p == 8 || e - p == 10)
                && (QStringView(fInput).mid(p, e - p).compare(QLatin1String("EXTENDED"), Qt::CaseInsensitive) == 0
                    || QStringView(fInput).mid(p, e - p).compare(QLatin1String("PARTITIONS"), Qt::CaseInsensitive) == 0)) {
                qsizetype w = e;
                const QStringView next = word(w);
                for (const char* verb : {"SELECT", "INSERT", "UPDATE", "DELETE", "REPLACE", "WITH", "VALUES", "TABLE"})
                    if (next.compare(QLatin1String(verb), Qt::CaseInsensitive) == 0)
                        return finishToken(T_EXPLAIN_MODE, p, e, true);
                if (next.isEmpty() && nextCharAfterBlanks(e) == u'(')
                    return finishToken(T_EXPLAIN_MODE, p, e, true);
            }
            // DETERMINISTIC, SQL SECURITY x, COMMENT 'x' ... of a routine of the other dialect.
            if (fUnitHead && !fUnitWords && unitCharacteristicsAt(p)) {
                fUnitWords = true;
                return finishToken(T_UNIT_WORD, p, e, true);
            }
            if (startsAdminStatement(p, e))
                return finishToken(T_ADMIN_VERB, p, e, false);
            // IF of INSTALL PLUGIN IF NOT EXISTS, UNINSTALL SONAME IF EXISTS: a word of the row.
            if (fStatementToken == T_ADMIN_VERB && e - p == 2
                && QStringView(fInput).mid(p, 2).compare(QLatin1String("IF"), Qt::CaseInsensitive) == 0)
                return finishToken(T_IDENT, p, e, true);
            if (startsExecuteImmediate(p, e))
                return finishToken(T_EXECUTE_IMMEDIATE, p, e, false);
            if (tablesAfterVerb(p, e))
                return finishToken(K_TABLE, p, e, false);
            // ALTER EVENT e ...: the word of the event (ALTER SCHEMA s takes the same options).
            if (e - p == 5 && alterStartsStatement()
                && QStringView(fInput).mid(p, 5).compare(QLatin1String("EVENT"), Qt::CaseInsensitive) == 0)
                return finishToken(T_ALTER_EVENT, p, e, false);
            if (e - p == 8 && alterStartsStatement() && optionsAfterDatabase(p, e))
                return finishToken(T_DATABASE_OPTIONS, p, e, false);
            if (offsetsRows(p, e))
                return finishToken(T_OFFSET_ROWS, p, e, false);
            // REPLACE not before "(" is MySQL's statement (REPLACE [INTO] t ...) or its word in
            // CREATE TABLE ... REPLACE SELECT and LOAD DATA, not the function (nor CREATE OR
            // REPLACE); VALUE before "(" after the table or its columns in INSERT or REPLACE is the
            // word of the rows (elsewhere VALUE(c) is the function).
            if (e - p == 7 && fLastToken != K_OR && fLastToken != T_DOT && nextCharAfterBlanks(e) != u'('
                && QStringView(fInput).mid(p, 7).compare(QLatin1String("REPLACE"), Qt::CaseInsensitive) == 0)
                return finishToken(T_REPLACE_VERB, p, e, false);
            // LEVEL before a number: the levels of WEIGHT_STRING, not a name.
            if (e - p == 5 && isDigit(nextCharAfterBlanks(e))
                && QStringView(fInput).mid(p, 5).compare(QLatin1String("LEVEL"), Qt::CaseInsensitive) == 0)
                return finishToken(T_LEVEL, p, e, false);
            if (namedKeyKind(p, e))
                return finishToken(T_NAMED_KEY_KIND, p, e, false);
            // SOUNDS after an operand and before LIKE is the operator SOUNDS LIKE, not an alias.
            if (e - p == 6 && endsOperand(fLastToken) && QStringView(fInput).mid(p, 6).compare(QLatin1String("SOUNDS"), Qt::CaseInsensitive) == 0) {
                qsizetype w = e;
                while (w < n && isWs(s[w].unicode()))
                    ++w;
                if (w > e && QStringView(fInput).mid(w, 4).compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0
                    && !isIdentChar(at(w + 4)))
                    return finishToken(T_SOUNDS, p, e, false);
            }
            // WITHIN before GROUP after a call: WITHIN GROUP (ORDER BY ...), not an alias.
            if (e - p == 6 && fLastToken == T_RPAREN
                && QStringView(fInput).mid(p, 6).compare(QLatin1String("WITHIN"), Qt::CaseInsensitive) == 0) {
                qsizetype w = e;
                while (w < n && isWs(s[w].unicode()))
                    ++w;
                if (w > e && QStringView(fInput).mid(w, 5).compare(QLatin1String("GROUP"), Qt::CaseInsensitive) == 0
                    && !isIdentChar(at(w + 5)))
                    return finishToken(T_WITHIN_GROUP, p, e, false);
            }
            if (e - p == 5 && fInsertStatement && (fLastToken == T_IDENT || fLastToken == T_RPAREN)
                && nextCharAfterBlanks(e) == u'('
                && QStringView(fInput).mid(p, 5).compare(QLatin1String("VALUE"), Qt::CaseInsensitive) == 0)
                return finishToken(T_VALUE_ROWS, p, e, false);
            // DEFAULT of a column before a call with arguments, a value in parentheses, CASE or
            // an assignment: the value ends where the column's next attribute begins (DEFAULT
            // COALESCE(1) NOT NULL, DEFAULT (1 + 1) NULL).
            if (e - p == 7 && defaultTakesExpression(e)
                && QStringView(fInput).mid(p, 7).compare(QLatin1String("DEFAULT"), Qt::CaseInsensitive) == 0)
                return finishToken(T_DEFAULT_EXPR, p, e, false);
            // WINDOW is the clause of named windows only before a name and AS (WINDOW w AS
            // (...)); elsewhere it names a column (SELECT id, window FROM door).
            if (e - p == 6 && fLastToken != T_DOT
                && QStringView(fInput).mid(p, 6).compare(QLatin1String("WINDOW"), Qt::CaseInsensitive) == 0
                && !namesWindow(e))
                return finishToken(T_IDENT, p, e, true);
            // NATIONAL before CHARACTER of a type (NATIONAL CHARACTER VARYING(10)); before
            // CHARACTER SET it stays a name.
            if (e - p == 8 && QStringView(fInput).mid(p, 8).compare(QLatin1String("NATIONAL"), Qt::CaseInsensitive) == 0) {
                qsizetype w = e;
                if (word(w).compare(QLatin1String("CHARACTER"), Qt::CaseInsensitive) == 0
                    && word(w).compare(QLatin1String("SET"), Qt::CaseInsensitive) != 0)
                    return finishToken(T_NATIONAL, p, e, true);
            }
            // VARYING right after CHARACTER, NCHAR or CHAR: the word of a varying character
            // type (CHARACTER VARYING(64)), which the type's name alone could not tell apart.
            if (e - p == 7 && (fLastToken == K_CHARACTER || fLastToken == K_NCHAR || fLastToken == K_CHAR)
                && QStringView(fInput).mid(p, 7).compare(QLatin1String("VARYING"), Qt::CaseInsensitive) == 0)
                return finishToken(T_VARYING, p, e, true);
            // XA COMMIT 'x', XA ROLLBACK 'x', BACKUP LOCK t: words of the verb, not statements of
            // their own.
            if (fLastToken == T_ADMIN_VERB
                && (QStringView(fInput).mid(p, e - p).compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0
                    || QStringView(fInput).mid(p, e - p).compare(QLatin1String("ROLLBACK"), Qt::CaseInsensitive) == 0
                    || QStringView(fInput).mid(p, e - p).compare(QLatin1String("LOCK"), Qt::CaseInsensitive) == 0))
                return finishToken(T_IDENT, p, e, true);
            // SIGNAL and RESIGNAL are reserved: the statement, never a name (but after a dot).
            if ((e - p == 6 || e - p == 8) && fLastToken != T_DOT
                && (QStringView(fInput).mid(p, e - p).compare(QLatin1String("SIGNAL"), Qt::CaseInsensitive) == 0
                    || QStringView(fInput).mid(p, e - p).compare(QLatin1String("RESIGNAL"), Qt::CaseInsensitive) == 0))
                return finishToken(T_SIGNAL, p, e, true);
            bool ascii = e - p <= 19; // the longest keyword: SQL_CALC_FOUND_ROWS
            for (qsizetype i = p; ascii && i < e; ++i)
                ascii = s[i].unicode() < 128;
            if (ascii) {
                // Only ASCII letters fold: a name like "begın" must stay a name.
                QString word = fInput.mid(p, e - p);
                for (QChar& ch : word)
                    if (ch >= u'a' && ch <= u'z')
                        ch = QChar(ch.unicode() - 32);
                const auto it = keywordTable().constFind(word);
                if (it != keywordTable().constEnd()) {
                    const int token = it.value();
                    // After a dot a word names a column or table, whatever it is elsewhere
                    // ("information_schema.statistics", "t.type"); DELETE and EXECUTE there
                    // are the methods of the other dialect's collections.
                    if (fLastToken == T_DOT && token != K_DELETE && token != K_EXECUTE)
                        return finishToken(T_IDENT, p, e, true);
                    // TYPE is the keyword of "%TYPE" and of "TYPE t IS ..." declarations;
                    // elsewhere it is the common column name.
                    if (token == K_TYPE && fLastToken != T_PERCENT && !declaresType(e))
                        return finishToken(T_IDENT, p, e, true);
                    // MOD after an operand is the operator ("a MOD 2"); elsewhere the
                    // function's name ("MOD(a, 2)").
                    if (token == K_MOD && endsOperand(fLastToken))
                        return finishToken(T_MOD_OPERATOR, p, e, false);
                    // IGNORE as a value of INSERT, REPLACE or UPDATE (VALUES (1, IGNORE),
                    // SET a = IGNORE): MariaDB's word for "leave the column as it is", a
                    // value where a name stands.
                    if (token == K_IGNORE && (fLastToken == T_LPAREN || fLastToken == T_COMMA || fLastToken == T_EQ)
                        && (fInsertStatement || fStatementToken == K_UPDATE))
                        return finishToken(T_IDENT, p, e, true);
                    // BINARY, ALL and ROW as the whole value of a setting (SET x = ALL,
                    // SET STATEMENT binlog_format = ROW FOR ...): a word, not an operator.
                    if ((token == K_BINARY || token == K_ALL || token == K_ROW)
                        && (fLastToken == T_EQ || fLastToken == T_ASSIGN) && fStatementToken == K_SET
                        && endsSettingValue(e))
                        return finishToken(T_IDENT, p, e, true);
                    // The FOR that ends the settings of SET STATEMENT: a statement follows.
                    if (token == K_FOR && fSetStatement == 2 && fSetDepth == 0)
                        return finishToken(T_FOR_STATEMENT, p, e, false);
                    // CONVERT(x, BINARY): the type after the comma, a name there.
                    if (token == K_BINARY && fLastToken == T_COMMA && nextCharAfterBlanks(e) == u')')
                        return finishToken(T_IDENT, p, e, true);
                    // INTERVAL(n, n1, ...) is a function like any other.
                    if (token == K_INTERVAL && listFollows(e))
                        return finishToken(T_IDENT, p, e, true);
                    // The first word of a join nested in the join before it, which waits
                    // for its ON: a token of its own, so that the grammar reads the nested one.
                    if (const int first = joinStart(token, e)) {
                        const bool nested = nestedJoin(e, first);
                        if (fDepth < kJoinLevels)
                            ++fOpenJoins[fDepth];
                        return finishToken(nested ? (first == 1 ? T_NESTED_JOIN : T_NESTED_JOIN_START) : token, p, e, false);
                    }
                    // The SET of SIGNAL ... SET MESSAGE_TEXT = 'x': no statement starts there.
                    if (token == K_SET && fSignalStatement)
                        return finishToken(T_SIGNAL_SET, p, e, false);
                    // A word the server does not reserve before ".name" qualifies it (row.a
                    // of FOR row IN ..., comment.id): a name.
                    if (at(e) == u'.' && isIdentStart(at(e + 1)) && isNonReservedKeyword(token))
                        return finishToken(T_IDENT, p, e, true);
                    // FOR SYSTEM_TIME AS OF|ALL|FROM|BETWEEN after a table: the rows of its
                    // history (PERIOD FOR SYSTEM_TIME (s, e) of CREATE TABLE keeps its FOR).
                    if (token == K_FOR && systemTimeFollows(e))
                        return finishToken(T_FOR_SYSTEM_TIME, p, e, false);
                    // WITH SYSTEM VERSIONING of a table or column and DROP SYSTEM VERSIONING of
                    // ALTER TABLE: tokens of their own, apart from a query's WITH and the DROP
                    // of a column.
                    if (token == K_WITH && versioningFollows(e))
                        return finishToken(T_WITH_VERSIONING, p, e, false);
                    if (token == K_DROP && versioningFollows(e))
                        return finishToken(T_DROP_VERSIONING, p, e, false);
                    // BEFORE SYSTEM_TIME of DELETE HISTORY.
                    if (token == K_BEFORE && beforeSystemTime(e))
                        return finishToken(T_BEFORE_SYSTEM_TIME, p, e, false);
                    if ((token == K_TIMESTAMP || token == K_TRANSACTION) && fSystemTime
                        && (fLastToken == K_OF || fLastToken == K_FROM || fLastToken == K_TO
                            || fLastToken == K_BETWEEN || fLastToken == K_AND
                            || (fLastToken == T_IDENT && fTokenBeforeLast == T_BEFORE_SYSTEM_TIME))
                        && nextCharAfterBlanks(e) != u',' && nextCharAfterBlanks(e) != u')')
                        return finishToken(T_HISTORY_UNIT, p, e, false);
                    if (token == K_FOR && fLastToken != K_END && forLoopDo(e))
                        return finishToken(T_FOR_LOOP, p, e, false);
                    if (token == K_DECLARE && declaresBlock(e))
                        return finishToken(T_DECLARE_BLOCK, p, e, false);
                    if (token == K_FETCH && fetchesRows(e))
                        return finishToken(T_FETCH_ROWS, p, e, false);
                    if (startsPair(token, e))
                        return finishToken(token == K_WITH ? T_WITH_ROLLUP
                                           : token == K_USE ? T_USE_INDEX : T_LOCK_IN,
                                           p, e, false);
                    return finishToken(token, p, e, token == K_BEGIN);
                }
            }
            // FOLLOWS|PRECEDES t after FOR EACH ROW: the trigger's order, before its body.
            if (fLastToken == K_ROW && (e - p == 7 || e - p == 8)
                && (QStringView(fInput).mid(p, e - p).compare(QLatin1String("FOLLOWS"), Qt::CaseInsensitive) == 0
                    || QStringView(fInput).mid(p, e - p).compare(QLatin1String("PRECEDES"), Qt::CaseInsensitive) == 0))
                return finishToken(T_TRIGGER_ORDER, p, e, true);
            // NEXT|PREVIOUS VALUE FOR s: a value of a sequence (after a value NEXT would be
            // read as its alias).
            if ((e - p == 4 || e - p == 8) && fLastToken != T_DOT
                && (QStringView(fInput).mid(p, e - p).compare(QLatin1String("NEXT"), Qt::CaseInsensitive) == 0
                    || QStringView(fInput).mid(p, e - p).compare(QLatin1String("PREVIOUS"), Qt::CaseInsensitive) == 0)
                && sequenceValueFollows(e))
                return finishToken(T_NEXT_VALUE, p, e, true);
            // WITHOUT SYSTEM VERSIONING of a column: as WITH SYSTEM VERSIONING.
            if (e - p == 7 && QStringView(fInput).mid(p, 7).compare(QLatin1String("WITHOUT"), Qt::CaseInsensitive) == 0
                && versioningFollows(e))
                return finishToken(T_WITH_VERSIONING, p, e, true);
            // SQL SECURITY as the first attribute of a view: no database or event follows.
            if (sqlSecurityFirst(p, e))
                return finishToken(T_SQL_SECURITY, p, e, true);
            return finishToken(T_IDENT, p, e, true);
        }
        if (punct)
            return finishToken(punct, p, p + plen, punct == T_SEMI);

        // Nothing matches here ("!", "|", "\", "#", a NUL character ...). Skipping it would
        // drop text from the result, so the scan stops with an error instead.
        fail(QStringLiteral("unexpected character"), p);
    }
}
