/*
 * Turns the bytes of one column in the query's current record into text, numbers, dates or
 * variants. The getters fetch the bytes through raw(), which asks the query for its record
 * position on each call, so nothing is cached and moving the query changes what the same field
 * returns. BIT columns arrive as raw bytes and take a path of their own, while other values are
 * parsed from protocol text. ToString and ToVariant are static and need no field object, only a
 * column description and the bytes.
 */
#include "driver/Field.h"

#include "driver/MyQuery.h"

#include <cstdlib>
#include <cstring>

namespace {

bool isZeroDate(const QString& text)
{
    return text.startsWith(QLatin1String("0000-00-00"));
}

// Folds big-endian bytes into one number: the bytes 01 02 give 1 * 256 + 2 = 258. No bytes give 0,
// and eight bytes fill the result.
quint64 bitValue(const char* data, qsizetype length)
{
    quint64 v = 0;
    for (qsizetype i = 0; i < length; ++i)
        v = (v << 8) | quint8(data[i]);
    return v;
}

QDateTime parseDateTime(const QString& text)
{
    if (text.isEmpty() || isZeroDate(text))
        return QDateTime();
    QString t = text;
    QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    // The server's text has a space between date and time; this second attempt puts the ISO letter
    // T there.
    if (!dt.isValid())
        dt = QDateTime::fromString(t.replace(u' ', u'T'), Qt::ISODateWithMs);
    if (!dt.isValid()) {
        // The last attempt reads only the first ten characters, so a good date with an unreadable
        // time becomes midnight of that day instead of an invalid value.
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

} // namespace

TField::TField(const TMyQuery* query, int index, const TFieldDesc& desc)
    : m_query(query), m_index(index), m_desc(desc)
{
}

bool TField::raw(const char** data, qsizetype* length) const
{
    // RecNo counts from 1 and rows from 0. A RecNo of 0 gives row -1, which the getters treat like
    // NULL.
    const int row = m_query->RecNo() - 1;
    if (row < 0)
        return false;
    return m_query->RawData(row, m_index, data, length);
}

bool TField::IsNull() const
{
    const char* data;
    qsizetype length;
    return !raw(&data, &length);
}

QString TField::ToString(const TFieldDesc& desc, const char* data, qsizetype length,
                         const TWireCharset* charset)
{
    // BIT must be handled before any decoding, because its bytes are a number and not characters.
    if (desc.MySQLType == TMySQLType::Bit)
        return QString::number(bitValue(data, length));
    if (!charset || charset->IsUtf8() || desc.IsBinary())
        return QString::fromUtf8(data, length);
    return charset->Decode(data, length);
}

QString TField::AsString() const
{
    const char* data;
    qsizetype length;
    if (!raw(&data, &length))
        return QString();
    return ToString(m_desc, data, length, &m_query->ColumnCharset(m_index));
}

QByteArray TField::AsBytes() const
{
    const char* data;
    qsizetype length;
    if (!raw(&data, &length))
        return QByteArray();
    return QByteArray(data, length);
}

qint64 TField::AsLargeInt() const
{
    const char* data;
    qsizetype length;
    if (!raw(&data, &length))
        return 0;
    if (m_desc.MySQLType == TMySQLType::Bit)
        return qint64(bitValue(data, length));
    const QByteArray text(data, length);
    bool ok = false;
    // The order of attempts matters. "18446744073709551615" does not fit the signed parse,
    // succeeds as unsigned and comes back as -1, the same 64 bits. "3.7" fails both integer parses
    // and is cut to 3 by way of double.
    qint64 v = text.toLongLong(&ok);
    if (ok)
        return v;
    const quint64 u = text.toULongLong(&ok);
    if (ok)
        return qint64(u);
    const double d = text.toDouble(&ok);
    return ok ? qint64(d) : 0;
}

int TField::AsInteger() const
{
    return int(AsLargeInt());
}

double TField::AsFloat() const
{
    const char* data;
    qsizetype length;
    if (!raw(&data, &length))
        return 0.0;
    if (m_desc.MySQLType == TMySQLType::Bit)
        return double(bitValue(data, length));
    return QByteArray(data, length).toDouble();
}

bool TField::AsBoolean() const
{
    const char* data;
    qsizetype length;
    if (!raw(&data, &length))
        return false;
    const QByteArray text = QByteArray(data, length).trimmed().toLower();
    if (text == "true")
        return true;
    if (m_desc.MySQLType == TMySQLType::Bit)
        return bitValue(data, length) != 0;
    // Parsing as double lets fractions count: "0.5" is true, "0.00" is false, and text that is no
    // number is false.
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok && d != 0.0;
}

QDateTime TField::AsDateTime() const
{
    return parseDateTime(AsString());
}

QDate TField::AsDate() const
{
    const QString text = AsString();
    if (text.isEmpty() || isZeroDate(text))
        return QDate();
    return QDate::fromString(text.left(10), Qt::ISODate);
}

QTime TField::AsTime() const
{
    QString text = AsString();
    // Skips the ten characters of the date and the space after it: "2024-05-01 13:45:00" leaves
    // "13:45:00". TIME columns have no such prefix.
    if (m_desc.MySQLType == TMySQLType::DateTime || m_desc.MySQLType == TMySQLType::Timestamp)
        text = text.mid(11);
    QTime t = QTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QTime::fromString(text, Qt::ISODate);
    return t;
}

QVariant TField::ToVariant(const TFieldDesc& desc, const char* data, qsizetype length,
                           bool isNull, const TWireCharset* charset)
{
    // Must come before any use of data, since Value() passes a null pointer when the field is
    // NULL.
    if (isNull)
        return QVariant();
    switch (desc.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint: {
        if (desc.MySQLType == TMySQLType::Bit)
            return QVariant::fromValue<qulonglong>(bitValue(data, length));
        const QByteArray text(data, length);
        bool ok = false;
        // Unsigned columns give qulonglong even for small values, so the variant's type does not
        // change from row to row with the size of the number.
        if (desc.IsUnsigned()) {
            const qulonglong u = text.toULongLong(&ok);
            if (ok)
                return QVariant::fromValue<qulonglong>(u);
        }
        const qlonglong v = text.toLongLong(&ok);
        if (ok)
            return QVariant::fromValue<qlonglong>(v);
        // Text that does not parse as an integer is kept as a string rather than turned into 0,
        // unlike in AsLargeInt.
        return ToString(desc, data, length, charset);
    }
    case ftBoolean: {
        bool ok = false;
        const qlonglong v = QByteArray(data, length).toLongLong(&ok);
        return ok ? QVariant(v != 0) : QVariant(ToString(desc, data, length, charset));
    }
    case ftFloat: {
        bool ok = false;
        const double d = QByteArray(data, length).toDouble(&ok);
        return ok ? QVariant(d) : QVariant(ToString(desc, data, length, charset));
    }
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
        return QByteArray(data, length);
    // DECIMAL lands here too: "1.10" stays "1.10", where a double would drop the final zero and
    // could round long values.
    default:
        return ToString(desc, data, length, charset);
    }
}

QVariant TField::Value() const
{
    // Given start values because raw() can return without setting them, and both are passed on
    // even for NULL.
    const char* data = nullptr;
    qsizetype length = 0;
    const bool present = raw(&data, &length);
    return ToVariant(m_desc, data, length, !present, &m_query->ColumnCharset(m_index));
}
