#pragma once
// One ":name" parameter of a query.
#include "driver/FieldTypes.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

/// A named parameter. Its value is sent as an SQL literal escaped by the connection
/// (strings in single quotes, bytes as X'..', NULL as NULL), never as unescaped text.
class TParam {
public:
    explicit TParam(const QString& name = QString()) : m_name(name) {}

    QString Name() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    void SetDataType(TFieldType type) { m_type = type; }

    /// True while no value was given or after Clear(): the parameter is sent as NULL.
    bool IsNull() const { return m_value.isNull(); }
    void Clear() { m_value = QVariant(); }

    QVariant Value() const { return m_value; }
    /// Any value: null QVariant, numbers, bool, QString, QByteArray, QDate, QTime, QDateTime.
    void SetValue(const QVariant& value);
    QString AsString() const { return m_value.toString(); }
    void SetAsString(const QString& value);    ///< sets DataType ftString
    void SetAsInteger(qint64 value);           ///< sets DataType ftLargeint
    void SetAsFloat(double value);             ///< sets DataType ftFloat
    void SetAsBoolean(bool value);             ///< sets DataType ftBoolean
    void SetAsDateTime(const QDateTime& value);///< sets DataType ftDateTime
    void SetAsDate(const QDate& value);        ///< sets DataType ftDate
    void SetAsBytes(const QByteArray& value);  ///< sets DataType ftBlob

private:
    QString m_name;
    TFieldType m_type = ftUnknown;
    QVariant m_value;
};
