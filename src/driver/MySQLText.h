#pragma once
// Text rules of the MySQL dialect the driver needs without a server: parameter and macro
// references, password masking, statement classification, version numbers, quoting.
#include <QList>
#include <QString>
#include <QStringList>

/// Static helpers over SQL text; none of them talks to a server.
class MySQLText {
public:
    /// A reference found in an SQL text: ":name" or "&name".
    struct Ref {
        QString Name;   ///< the name without its ':' or '&'
        int Start = 0;  ///< position of the ':' or '&'
        int Length = 0; ///< length of the whole reference
    };

    /// The ":name" parameters of a text, in order, outside quotes, back quotes and comments.
    /// "::" stands for a literal ':' and is no parameter; ":=" and a ':' not followed by a name
    /// are no parameters either. `backslashEscapes` false reads literals as the server does
    /// under NO_BACKSLASH_ESCAPES ('C:\' ends at its second quote); the same for the functions
    /// below.
    static QList<Ref> ScanParams(const QString& sql, bool backslashEscapes = true);
    /// The text with every "::" outside quotes and comments turned into ':' (what the server
    /// receives when the parameters are filled).
    static QString UnescapeColons(const QString& sql, bool backslashEscapes = true);
    /// Replaces each parameter reference by the text given for its name and turns "::" into ':'.
    static QString ReplaceParams(const QString& sql, const QList<Ref>& refs,
                                 const QStringList& replacements, bool backslashEscapes = true);

    /// The "&name" macros of a text, in order, outside quotes, back quotes and comments: '&'
    /// directly followed by a letter, digit, '_' or '$' ("a&b" holds macro b; "a & b" and
    /// "a&&b" hold none).
    static QList<Ref> ScanMacros(const QString& sql, bool backslashEscapes = true);

    /// The text with password literals masked as '***': IDENTIFIED BY '...', IDENTIFIED BY
    /// PASSWORD '...', IDENTIFIED WITH plugin BY/AS/USING '...', PASSWORD('...'),
    /// OLD_PASSWORD('...'), SET PASSWORD ... = '...', MASTER_PASSWORD = '...'. An unterminated
    /// literal (a message that cuts the statement short) is masked to its end. Also PASSWORD
    /// '...' (server options), any ..._PASSWORD = '...', the password of a connection string
    /// (CONNECTION='mysql://user:password@host/...'); comments between the words hide nothing.
    static QString MaskPasswords(const QString& sql);
    /// A server message about `statement` with passwords masked: those the message names
    /// itself, and the statement's own password values wherever the message quotes them.
    static QString MaskPasswordsInMessage(const QString& message, const QString& statement);

    /// True for a statement that only reads and can be run again without effect: SELECT
    /// (without INTO, FOR UPDATE, LOCK IN SHARE MODE), WITH ... SELECT, SHOW, DESCRIBE, DESC,
    /// EXPLAIN (not ANALYZE), HELP, and a parenthesised SELECT. Leading comments are skipped.
    /// A SELECT that calls anything but the server's own functions (a stored or loadable
    /// function, which may write) does not count.
    static bool IsReadOnlyStatement(const QString& sql);
    /// True when a statement visibly depends on the state of its own session (user variables,
    /// the last insert id, the connection id, found rows, named locks, sequences' last values):
    /// such a statement must run on the session itself, never on a second connection. (The
    /// connection also keeps statements naming its temporary tables on the session.)
    static bool NeedsOwnSession(const QString& sql);
    /// True when a statement of the text (a batch counts statement by statement) changes the
    /// session's own settings with SET (sql_mode, time_zone, names, roles, ...), which a second
    /// connection would not share. SET PASSWORD and SET STATEMENT ... FOR do not count.
    static bool ChangesSessionSettings(const QString& sql);
    /// True when a SET statement of the text (a batch counts statement by statement) may change
    /// the session's character sets: SET NAMES, SET CHARACTER SET / CHARSET, or a SET naming
    /// character_set_client, character_set_results or character_set_connection. SET STATEMENT
    /// ... FOR does not count (it restores them).
    static bool ChangesCharset(const QString& sql);
    /// The first keyword of a statement, upper-cased (comments and blanks skipped).
    static QString FirstKeyword(const QString& sql);

    /// Numbers of a version text: "10.11.6-MariaDB-log" gives 10, 11, 6; "5.5.5-10.11.6-MariaDB"
    /// (the replication prefix) gives 10, 11, 6. Missing parts are 0. False when no digit starts it.
    static bool VersionNumbers(const QString& version, int* major, int* minor, int* patch);
    /// The version as major*10000 + minor*100 + patch (the server's own numbering: 5.1.30 is
    /// 50130, 10.11.6 is 101106), so 4.1 < 5.0 < 5.1 < 8.0 < 10.11 < 11.4.
    static int ServerVersionNumber(const QString& version);

    /// The name in back quotes, back quotes inside doubled.
    static QString QuoteIdentifier(const QString& name);
    /// A string literal in single quotes without a server: quotes doubled; backslashes doubled
    /// unless noBackslashEscapes; NUL, LF, CR and Ctrl-Z escaped when backslashes are allowed.
    /// Prefer TMyConnection::QuoteString, which follows the session's SQL mode, or Literal.
    static QString QuoteString(const QString& value, bool noBackslashEscapes = false);
    /// A string literal that reads back as `value` whatever the session's sql_mode and
    /// connection character set: in single quotes with quotes doubled when the text holds no
    /// backslash and no NUL (nothing else inside a literal depends on the mode), otherwise
    /// _utf8mb4 X'..' with its UTF-8 bytes. Fits wherever an expression may stand (WHERE,
    /// VALUES, function arguments); where the grammar takes a plain quoted string only (file
    /// names, COMMENT, SHOW ... LIKE) use QuoteString with the session's mode.
    static QString Literal(const QString& value);
    /// An sql_mode text without the flags that change how names and literals are written and
    /// read (ANSI_QUOTES, NO_BACKSLASH_ESCAPES, and ANSI, ORACLE, POSTGRESQL, MSSQL, DB2 and
    /// MAXDB, which bring ANSI_QUOTES back): the mode a session reads SHOW CREATE texts in to
    /// write them into a script of back-quoted names and backslash-escaped literals.
    static QString PlainQuotingSqlMode(const QString& mode);
};
