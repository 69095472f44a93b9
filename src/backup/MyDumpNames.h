#pragma once
// Name quoting and name-list handling of the SQL dump writer.
#include <QPair>
#include <QString>
#include <QStringList>

/// Identifier and string-literal helpers used by `TMyDump` and the query helpers.
class TMyDumpNames {
public:
    /// The name in back quotes with back quotes inside doubled (always quotes).
    static QString QuoteIdent(const QString& name);
    /// True when the name does not start with an ASCII letter or holds a character other
    /// than ASCII letters, digits, "_" and "$".
    static bool NeedsQuoting(const QString& name);
    /// True when the name already stands in back quotes, double quotes or single quotes.
    static bool IsQuoted(const QString& name);
    /// The name as shown in a name list: unchanged when already quoted, back-quoted when
    /// `force` is set or it needs quoting, bare otherwise.
    static QString QuoteName(const QString& name, bool force);
    /// Removes the quotes around a name (back, double or single), undoubling the quote inside.
    static QString Unquote(const QString& name);
    /// Splits "db.object" at the first "." outside quotes; both parts unquoted. The database
    /// part is empty for a one-part name.
    static QPair<QString, QString> SplitQualified(const QString& name);
    /// Splits a name-list text at "," and ";" outside quotes; trims the pieces and drops the
    /// empty ones. Quotes are kept so that "`a.b`" stays one name.
    static QStringList SplitList(const QString& text);
    /// Joins list entries with ", ", each part quoted only when it needs quoting.
    static QString JoinList(const QStringList& names);
    /// A string literal that reads back the same under every sql_mode (MySQLText::Literal):
    /// for the catalogue reads, not where the grammar wants a plain quoted string.
    static QString StringLiteral(const QString& value);
};
