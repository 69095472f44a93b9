#pragma once
// The walk over SQL text that finds where a database name qualifies another name, shared by the
// dump's transfer (which renames the database) and the structure comparison (which drops it).
// A table may bear its database's name: "d.c" is then its column, never the database.
// Header-only and QtCore-only, so that the engines may use it without linking anything more.
#include <QString>
#include <QList>
#include <QStringView>

#include <initializer_list>

namespace sqlqualifier {

/// True for a character of a bare (unquoted) name.
inline bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

/// The end of the quoted text or string opening at `at` (just after its closing quote; doubled
/// quotes inside are passed over, and backslash escapes in string literals); the end of the text
/// when it is not closed.
inline qsizetype AfterQuoted(const QString& text, qsizetype at)
{
    const qsizetype n = text.size();
    const QChar q = text.at(at);
    qsizetype i = at + 1;
    while (i < n) {
        if (q != QLatin1Char('`') && text.at(i) == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (text.at(i) == q) {
            if (i + 1 < n && text.at(i + 1) == q) {
                i += 2;
                continue;
            }
            break;
        }
        ++i;
    }
    return qMin(n, i + 1);
}

/// The name a back-quoted identifier opening at `at` holds (doubled back quotes made single), and
/// *end just after its closing quote.
inline QString BackQuotedName(const QString& text, qsizetype at, qsizetype* end)
{
    const qsizetype n = text.size();
    QString name;
    qsizetype k = at + 1;
    while (k < n) {
        if (text.at(k) == QLatin1Char('`')) {
            if (k + 1 < n && text.at(k + 1) == QLatin1Char('`')) {
                name += QLatin1Char('`');
                k += 2;
                continue;
            }
            break;
        }
        name += text.at(k++);
    }
    *end = qMin(n, k + 1);
    return name;
}

namespace detail {

/// One significant piece of the text: a name (bare or back-quoted) or a sign. Blanks, strings
/// and comments are no tokens: they are copied as they stand and never looked into.
struct Token {
    enum Kind { Name, Quoted, Other } kind = Other;
    qsizetype start = 0;
    qsizetype end = 0;
    QString name; ///< a name's text (back quotes taken off)
    QChar sign;   ///< an Other token's character
};

/// The significant tokens of `text`. Executable comments ("/*!50003 ... */", "/*M!... */") are
/// read as the statement they hold; other comments and string literals are left out.
inline QList<Token> Tokens(const QString& text)
{
    QList<Token> out;
    const qsizetype n = text.size();
    int executable = 0; // executable comments open around the point
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = AfterQuoted(text, i);
        } else if (c == QLatin1Char('#')
                   || (c == QLatin1Char('-') && next == QLatin1Char('-')
                       && (i + 2 >= n || text.at(i + 2).isSpace() || text.at(i + 2).unicode() < 32))) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            qsizetype k = i + 2;
            if (k < n && text.at(k) == QLatin1Char('M') && k + 1 < n && text.at(k + 1) == QLatin1Char('!'))
                ++k;
            if (k < n && text.at(k) == QLatin1Char('!')) {
                ++k;
                while (k < n && text.at(k).isDigit())
                    ++k;
                ++executable;
                i = k;
            } else {
                const qsizetype close = text.indexOf(QLatin1String("*/"), i + 2);
                i = close < 0 ? n : close + 2;
            }
        } else if (executable > 0 && c == QLatin1Char('*') && next == QLatin1Char('/')) {
            --executable;
            i += 2;
        } else if (c == QLatin1Char('`')) {
            Token t;
            t.kind = Token::Quoted;
            t.start = i;
            t.name = BackQuotedName(text, i, &i);
            t.end = i;
            out << t;
        } else if (IsNameChar(c)) {
            Token t;
            t.kind = Token::Name;
            t.start = i;
            while (i < n && IsNameChar(text.at(i)))
                ++i;
            t.end = i;
            t.name = text.mid(t.start, t.end - t.start);
            out << t;
        } else {
            Token t;
            t.start = i;
            t.end = ++i;
            t.sign = c;
            out << t;
        }
    }
    return out;
}

inline bool IsSign(const QList<Token>& tokens, qsizetype i, char sign)
{
    return i >= 0 && i < tokens.size() && tokens.at(i).kind == Token::Other && tokens.at(i).sign == QLatin1Char(sign);
}

/// True for a bare word (never a back-quoted name) equal to one of `words` (upper case).
inline bool IsWord(const QList<Token>& tokens, qsizetype i, std::initializer_list<const char*> words)
{
    if (i < 0 || i >= tokens.size() || tokens.at(i).kind != Token::Name)
        return false;
    for (const char* w : words)
        if (tokens.at(i).name.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

inline bool IsNamePart(const QList<Token>& tokens, qsizetype i)
{
    return i < tokens.size() && (tokens.at(i).kind != Token::Other || tokens.at(i).sign == QLatin1Char('*'));
}

} // namespace detail

/// The text with every qualifier naming the database `database` ("`db`." or "db.") put as
/// `replacement` (empty to drop the qualifier, or another quoted name with its point).
///
/// A name is the database's only where it qualifies an object of it: before two more names
/// ("db.t.c", "db.t.*"), before a routine's call ("db.f("), and before one more name where an
/// object stands: after FROM, JOIN, INTO, UPDATE, TABLE, CALL..., in the table list of a FROM,
/// in NEXTVAL(...) and NEXT VALUE FOR. Anywhere else "d.c" is column c of a table (or alias) d,
/// which a database of the same name does not change. Strings, comments and names qualified
/// further to the left (after "." or "@") are left alone; the bare form is found only when the
/// name can stand bare (name characters, not a digit first), so numbers such as 1.5 never match.
inline QString ReplaceDatabase(const QString& text, const QString& database, const QString& replacement)
{
    using namespace detail;
    if (database.isEmpty())
        return text;
    bool bare = !database.at(0).isDigit();
    for (const QChar c : database)
        bare = bare && IsNameChar(c);
    const QList<Token> tokens = Tokens(text);

    // What the parser state needs: per open parenthesis, whether it holds a list of tables (a
    // FROM's, or a join in parentheses) and whether it is a function whose FROM is no clause
    // (EXTRACT(YEAR FROM d.c), TRIM(... FROM ...), SUBSTRING(... FROM ...)).
    struct Frame {
        bool tableList = false;
        bool valueFrom = false;
    };
    QList<Frame> frames{Frame{}};
    bool expectTable = false; // the next name stands where an object is named

    struct Change {
        qsizetype start, end;
    };
    QList<Change> changes;

    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens.at(i);
        if (t.kind == Token::Other) {
            const char s = char(t.sign.unicode() < 128 ? t.sign.unicode() : 0);
            if (s == '(') {
                Frame f;
                f.valueFrom = IsWord(tokens, i - 1, {"EXTRACT", "TRIM", "SUBSTRING", "SUBSTR", "OVERLAY", "POSITION"});
                // "FROM (t1 JOIN t2 ...)": a join in parentheses; "REPLACE(" after INSERT is a call.
                const bool join = expectTable && (IsWord(tokens, i - 1, {"FROM", "JOIN", "STRAIGHT_JOIN"})
                                                  || IsSign(tokens, i - 1, ',') || IsSign(tokens, i - 1, '('));
                f.tableList = join;
                frames << f;
                expectTable = join || IsWord(tokens, i - 1, {"NEXTVAL", "LASTVAL", "SETVAL"});
            } else if (s == ')') {
                if (frames.size() > 1)
                    frames.removeLast();
                expectTable = false;
            } else if (s == ',') {
                expectTable = frames.last().tableList;
            } else if (s == ';') {
                frames = {Frame{}};
                expectTable = false;
            } else if (s != '.') {
                expectTable = false;
            }
            continue;
        }
        // A name chain starting here: the names joined by points after it.
        const bool chainStart = !IsSign(tokens, i - 1, '.') && !IsSign(tokens, i - 1, '@');
        qsizetype last = i;
        while (IsSign(tokens, last + 1, '.') && IsNamePart(tokens, last + 2))
            last += 2;
        const qsizetype parts = (last - i) / 2 + 1;
        if (chainStart && parts >= 2) {
            const bool named = t.kind == Token::Quoted ? t.name == database : bare && t.name == database;
            const bool object = parts >= 3 || expectTable || IsSign(tokens, last + 1, '(');
            if (named && object)
                changes << Change{t.start, tokens.at(i + 1).end};
        }
        if (parts >= 2 || t.kind == Token::Quoted) {
            expectTable = false;
            i = last;
            continue;
        }
        // A bare word: the keywords that say where objects stand.
        Frame& frame = frames.last();
        if (expectTable && IsWord(tokens, i, {"IGNORE", "LOW_PRIORITY", "DELAYED", "HIGH_PRIORITY", "QUICK",
                                              "IF", "NOT", "EXISTS", "LATERAL"})) {
            // INSERT IGNORE INTO t, DROP TABLE IF EXISTS t: the object is still to come
        } else if (IsWord(tokens, i, {"FROM"})) {
            expectTable = !frame.valueFrom;
            frame.tableList = frame.tableList || expectTable;
        } else if (IsWord(tokens, i, {"JOIN", "STRAIGHT_JOIN", "TABLES", "USING"})) {
            expectTable = true;
            frame.tableList = true;
        } else if (IsWord(tokens, i, {"UPDATE", "DELETE"})) {
            // ON DUPLICATE KEY UPDATE names columns; ON DELETE / ON UPDATE of a foreign key or a
            // column's default name no table list.
            expectTable = !IsWord(tokens, i - 1, {"KEY"});
            frame.tableList = expectTable && !IsWord(tokens, i - 1, {"ON"});
        } else if (IsWord(tokens, i, {"INTO", "TABLE", "REFERENCES", "CALL", "VIEW", "PROCEDURE", "FUNCTION",
                                      "TRIGGER", "EVENT", "SEQUENCE", "INSERT", "REPLACE", "TRUNCATE"})) {
            expectTable = true;
            frame.tableList = false;
        } else if (IsWord(tokens, i, {"ON"})) {
            // A trigger's table (... INSERT ON t); a join's condition otherwise.
            expectTable = IsWord(tokens, i - 1, {"INSERT", "UPDATE", "DELETE"});
            frame.tableList = false;
        } else if (IsWord(tokens, i, {"FOR"})) {
            expectTable = IsWord(tokens, i - 1, {"VALUE"}); // NEXT VALUE FOR s
            frame.tableList = false;
        } else if (IsWord(tokens, i, {"WHERE", "SET", "GROUP", "HAVING", "ORDER", "LIMIT", "WINDOW", "UNION",
                                      "EXCEPT", "INTERSECT", "SELECT", "VALUES", "VALUE", "RETURNING", "LOCK",
                                      "BEGIN", "END", "THEN", "ELSE", "DO", "RETURN", "DECLARE", "IF", "WHILE",
                                      "REPEAT", "LOOP", "CASE", "WHEN"})) {
            expectTable = false;
            frame.tableList = false;
        } else {
            expectTable = false; // a table's alias, a column, an operator word
        }
    }

    QString out;
    out.reserve(text.size() + changes.size() * replacement.size());
    qsizetype at = 0;
    for (const Change& c : changes) {
        out += QStringView(text).mid(at, c.start - at);
        out += replacement;
        at = c.end;
    }
    out += QStringView(text).mid(at);
    return out;
}

} // namespace sqlqualifier
