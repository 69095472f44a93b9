#pragma once
// Text rules of the dump script that keep names and bodies from changing what the script runs.
#include <QByteArray>
#include <QList>
#include <QString>

class TMyDumpText {
public:
    /// A text made safe for a "-- " comment line: every character that could end the line for
    /// the server, the mariadb client or our own script runner (control characters, the Unicode
    /// line and paragraph separators, NEL) is written as a visible escape ("\n", "\r", "\t",
    /// "\x1B", "\u2028").
    static QString CommentText(const QString& text);
    /// A delimiter for a DELIMITER block that occurs in none of the texts it wraps: "$$" when
    /// it can, otherwise the first of ";;", "//", "$$$"... that none of them holds.
    static QByteArray ChooseDelimiter(const QList<QByteArray>& texts);
    /// A statement text followed by its delimiter: after a blank, or on a line of its own when
    /// the last line may end in a comment that would swallow it.
    static QByteArray WithDelimiter(const QByteArray& text, const QByteArray& delimiter);
    /// True when a line of SHOW GRANTS grants privileges on one table, column list, routine or
    /// package (GRANT ... ON [PROCEDURE|FUNCTION|PACKAGE [BODY]] name.name TO ...): such a grant
    /// can only run once its object exists. Global, database-level, role and proxy grants are not.
    static bool IsObjectGrant(const QString& grant);
    /// The database a line of SHOW GRANTS applies to, unquoted: the first part of its ON
    /// clause's name (`db`.*, `db`.`table`, PROCEDURE `db`.`name`), a pattern with its LIKE
    /// escapes for a database-level grant. Empty for global (ON *.*), role and proxy grants,
    /// which make or shape the account wherever it is restored, and for a name without database.
    static QString GrantDatabase(const QString& grant);
    /// True when `database` matches a pattern of a database-level grant as the server matches
    /// it (LIKE, case-sensitive, "_" and "%" wild, a backslash escaping the next character).
    static bool MatchesGrantPattern(const QString& pattern, const QString& database);
    /// Removes the qualifier `database`. (given back-quoted) before names outside string
    /// literals, never after a point (`other`.`database`.`column` names a table of another
    /// database): the server writes a view's own database into names when it cannot open the
    /// view (its definer is gone), which would tie the restored view to the old database name.
    static QByteArray WithoutDatabase(const QByteArray& text, const QByteArray& quotedDatabase);
    /// A definition copied to another database: every qualifier naming the database `from`
    /// (back-quoted, or bare when the name needs no quotes) before a name becomes `to`, back-quoted.
    /// String literals, names after a point and other quoted names stay as they are.
    static QString WithDatabase(const QString& text, const QString& from, const QString& to);
};
