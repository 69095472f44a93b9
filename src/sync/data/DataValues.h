#pragma once
// How the data comparer compares two column values and writes one as an SQL literal.
// Values are the server's own text form of the column (the text protocol's bytes), so nothing
// is lost on the way: integers and DECIMAL compare exactly, FLOAT and DOUBLE by their binary
// value, everything else byte by byte, which is the order the comparer asks the server for.
#include <QByteArray>
#include <QList>
#include <QString>

/// How a column's values compare, are ordered by the server and are written.
enum class TValueKind {
    Integer,  ///< TINYINT .. BIGINT (signed or unsigned), YEAR: compared as 128-bit integers
    Decimal,  ///< DECIMAL: compared exactly as decimal text, written as the server's text
    Float,    ///< FLOAT: read as its exact double (SelectExpression), written as a float
    Double,   ///< DOUBLE: compared as a double, written as its shortest round-trip text
    Text,     ///< character data, dates and times, ENUM, SET, JSON, INET6, UUID: bytes, quoted
    Binary    ///< BINARY, VARBINARY, BLOB, BIT, GEOMETRY: bytes, written as X'..'
};

/// One value of a row: NULL or the server's bytes (UTF-8 for text).
struct TDataValue {
    bool Null = true;
    QByteArray Raw;

    static TDataValue null() { return {}; }
    static TDataValue of(const QByteArray& raw) { return {false, raw}; }
};

/// How a master value is brought to the target column where the two sides' types differ only
/// in precision or scale (DATETIME(6) and DATETIME, DECIMAL(10,4) and DECIMAL(10,2), DOUBLE and
/// FLOAT): the master's value as the target column keeps it is compared and written, so that
/// values the target holds already compare equal and nothing is written for them.
struct TValueFit {
    bool Active = false;
    TValueKind Target = TValueKind::Text;  ///< the target column's kind (FLOAT against DOUBLE)
    bool Temporal = false;  ///< DATETIME, TIMESTAMP, TIME: compared without trailing zeros of the fraction
    int Scale = -1;         ///< fractional digits the target keeps where it keeps fewer; -1: all
    /// Text into a CHAR column: compared and written without the trailing blanks CHAR drops.
    bool PadSpace = false;
    /// Text into an integer column: a plain integer text ("+007", blanks around it as the server
    /// drops them) is compared and written as the number's own text ("7"); any other text is
    /// left as it is.
    bool IntegerText = false;
    /// Into a SET column: the target's members in their defined order. A value whose every
    /// member is one of them is compared and written as the server stores it: each member once,
    /// spelled and ordered as defined. Empty: no SET.
    QList<QByteArray> SetMembers{};
    bool SetCaseless = false;  ///< members matched whatever their letter case (not a _bin collation)
    /// BIT against an integer or DECIMAL column, or BIT of another width: compared as the numbers
    /// (a BIT's bytes as its unsigned number) and written as the master's number.
    bool Number = false;
    /// DATE into a DATETIME or TIMESTAMP column: compared and written as midnight of that day.
    bool Midnight = false;
    /// DATETIME or TIMESTAMP into a DATE column: compared and written as its day.
    bool DateOnly = false;
};

/// The members of a SET column from information_schema's COLUMN_TYPE (`set('a','it''s')`), in
/// their defined order; empty when the text is not such a list.
QList<QByteArray> SetMembersOf(const QString& columnType);

/// The members of an ENUM column from its COLUMN_TYPE (`enum('a','')`); empty when the text
/// is not such a list.
QList<QByteArray> EnumMembersOf(const QString& columnType);

/// The master's value as the target column stores it: a temporal fraction cut to the target's
/// digits (as the server stores it), a decimal rounded half away from zero to the target's
/// scale, a floating value as the target's FLOAT or DOUBLE. Digits before the point are never
/// changed, so a value too large for the target still fails on it.
TDataValue FitValue(TValueKind kind, const TValueFit& fit, const TDataValue& master);

/// Compares a master value with a target value by value as the target keeps it (CompareFieldValues
/// when the fit is not active).
int CompareFittedValues(TValueKind kind, const TValueFit& fit, const TDataValue& master, const TDataValue& target);

/// The kind of a column from information_schema's DATA_TYPE (lower case) and whether its
/// character set is binary (BINARY/VARBINARY/BLOB give 'binary' there).
TValueKind ValueKindOf(const QString& dataType, bool binaryCharset);

/// Compares two values of one kind the way the server orders them: negative when m sorts
/// first, 0 when equal; NULL sorts before every value (the server's ascending order).
int CompareFieldValues(TValueKind kind, const TDataValue& m, const TDataValue& t);

/// The value as an SQL literal: "Null", a number, a quoted text or X'..'; never an empty text.
/// Text is given in the bytes of `charset` (MySQL's name; empty for utf8mb4 text of the server)
/// and written so that every byte comes back (MySQLValueText::AppendTextLiteral): the literal
/// means the same with and without NO_BACKSLASH_ESCAPES except for backslashes, which are
/// written for a session without it.
QString ValueLiteral(TValueKind kind, const TDataValue& value, const QString& charset = QString());
/// The kind by which a fitted master value is written into the target column.
TValueKind LiteralKindOf(TValueKind targetKind, const TValueFit& fit);
/// Appends the X'..' literal of binary bytes (2 * size + 3 characters).
void AppendBinaryLiteral(QString& out, QByteArrayView raw);

/// A BIT value (its bytes, most significant first) as its unsigned decimal number, the form the
/// server matches a BIT column by.
QString BitLiteral(const QByteArray& raw);

/// The expression by which the server must order a column so that its order agrees with
/// CompareFieldValues (the column name is quoted here). `charset`: as for SelectExpression.
QString OrderExpression(TValueKind kind, const QString& column, const QString& charset = QString());

/// The expression by which the column is read (quoted): the column itself, for FLOAT its exact
/// value as a DOUBLE (the server's own text of a FLOAT keeps 6 digits only), and for text of a
/// character set other than utf8 (`charset` not empty) its stored bytes, which the conversion
/// to the session's utf8mb4 could change.
QString SelectExpression(TValueKind kind, const QString& column, const QString& charset = QString());

/// A condition that matches exactly this value of the column, byte for byte (no collation,
/// no trailing-blank padding, NULL only by NULL).
QString ExactCondition(TValueKind kind, const QString& column, const TDataValue& value,
                       const QString& charset = QString());
