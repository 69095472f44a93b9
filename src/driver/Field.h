#pragma once
// One column of a data set's current record.
#include "driver/FieldTypes.h"
#include "driver/WireCharset.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

class TMyQuery;

/// A field of a TMyQuery: the column's description and typed access to its value in the
/// query's current record. Values travel as text from the protocol, so AsString is exact for
/// every type (DECIMAL digits, float digits as the server printed them, zero dates such as
/// "0000-00-00", fractional seconds); the typed accessors convert from that text.
/// A field object lives as long as the query's current result; reading it on a closed query or
/// with no current record raises EDatabaseError.
class TField {
public:
    TField(const TMyQuery* query, int index, const TFieldDesc& desc);

    QString FieldName() const { return m_desc.Name; }   ///< the column label
    int Index() const { return m_index; }                ///< 0-based position in the result
    TFieldType DataType() const { return m_desc.DataType; }
    TMySQLType MySQLType() const { return m_desc.MySQLType; }
    const TFieldDesc& Desc() const { return m_desc; }    ///< full column description
    quint64 Size() const { return m_desc.Length; }       ///< declared length
    bool IsBinary() const { return m_desc.IsBinary(); }
    bool IsUnsigned() const { return m_desc.IsUnsigned(); }

    /// True when the value is SQL NULL (an empty string is not NULL).
    bool IsNull() const;
    /// The value as text: exact protocol text, decoded from the session's character set;
    /// binary values decoded as UTF-8 (lossy: use
    /// AsBytes for exact bytes); BIT as its unsigned number in decimal; NULL gives "".
    QString AsString() const;
    /// The exact bytes sent by the server (BIT: big-endian bytes); NULL gives an empty array.
    QByteArray AsBytes() const;
    /// Integer value (text parsed; floats truncated; BIT as number; NULL or junk gives 0).
    qint64 AsLargeInt() const;
    /// AsLargeInt narrowed to int.
    int AsInteger() const;
    /// Floating value (NULL gives 0).
    double AsFloat() const;
    /// Boolean value: non-zero numbers and "true" are true.
    bool AsBoolean() const;
    /// Date and time value; a zero or invalid date gives an invalid QDateTime.
    QDateTime AsDateTime() const;
    /// Date value; a zero or invalid date gives an invalid QDate.
    QDate AsDate() const;
    /// Time of day (TIME values beyond 24 h or negative give an invalid QTime).
    QTime AsTime() const;
    /// Typed value: null QVariant for NULL; qlonglong/qulonglong for integers; double for
    /// floats; QString for DECIMAL (exact), text, dates and times (zero dates kept as text);
    /// QByteArray for binary; bool for ftBoolean.
    QVariant Value() const;
    /// Alias of Value().
    QVariant AsVariant() const { return Value(); }

    /// Converts raw protocol text of a column to the typed value described for Value(); text
    /// is in the given wire character set (none: UTF-8).
    static QVariant ToVariant(const TFieldDesc& desc, const char* data, qsizetype length,
                              bool isNull, const TWireCharset* charset = nullptr);
    /// Decodes protocol text of a column to a QString as AsString() does; text is in the given
    /// wire character set (none: UTF-8).
    static QString ToString(const TFieldDesc& desc, const char* data, qsizetype length,
                            const TWireCharset* charset = nullptr);

private:
    bool raw(const char** data, qsizetype* length) const; // false when NULL
    const TMyQuery* m_query;
    int m_index;
    TFieldDesc m_desc;
};
