/*
 * Stores a parameter's value together with a data type: the typed setters fix both, while SetValue
 * derives the type only as long as it is unknown.
 */
#include "driver/Param.h"

void TParam::SetValue(const QVariant& value)
{
    m_value = value;
    // A type already known stays, so one taken from a routine's declaration outlives values given
    // later through SetValue. An empty QVariant matches no case and leaves an unknown type open.
    if (m_type != ftUnknown)
        return;
    switch (value.typeId()) {
    case QMetaType::QString: m_type = ftString; break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: m_type = ftLargeint; break;
    case QMetaType::Double:
    case QMetaType::Float: m_type = ftFloat; break;
    case QMetaType::Bool: m_type = ftBoolean; break;
    case QMetaType::QDate: m_type = ftDate; break;
    case QMetaType::QTime: m_type = ftTime; break;
    case QMetaType::QDateTime: m_type = ftDateTime; break;
    case QMetaType::QByteArray: m_type = ftBlob; break;
    default: break;
    }
}

void TParam::SetAsString(const QString& value)
{
    m_type = ftString;
    // A null QString is stored as an empty one, so it counts as text of length 0; Clear is the way
    // to NULL.
    m_value = value.isNull() ? QString(QLatin1String("")) : value;
}

void TParam::SetAsInteger(qint64 value)
{
    m_type = ftLargeint;
    m_value = QVariant::fromValue<qlonglong>(value);
}

void TParam::SetAsFloat(double value)
{
    m_type = ftFloat;
    m_value = value;
}

void TParam::SetAsBoolean(bool value)
{
    m_type = ftBoolean;
    m_value = value;
}

void TParam::SetAsDateTime(const QDateTime& value)
{
    m_type = ftDateTime;
    m_value = value;
}

void TParam::SetAsDate(const QDate& value)
{
    m_type = ftDate;
    m_value = value;
}

void TParam::SetAsBytes(const QByteArray& value)
{
    m_type = ftBlob;
    // As with strings, a null array becomes an empty one.
    m_value = value.isNull() ? QByteArray("") : value;
}
