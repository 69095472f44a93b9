#pragma once
// One "&name" macro of a query.
#include <QString>

/// A macro: its reference "&name" in the SQL text is replaced by Value as typed (SQL text, not a
/// literal). A macro without a value is replaced by nothing.
class TMacro {
public:
    explicit TMacro(const QString& name = QString()) : m_name(name) {}
    QString Name() const { return m_name; }
    QString Value() const { return m_value; }
    void SetValue(const QString& value) { m_value = value; }
    QString AsString() const { return m_value; }
    void SetAsString(const QString& value) { m_value = value; }
    /// When false the reference is left in the text unchanged (default true).
    bool Active() const { return m_active; }
    void SetActive(bool active) { m_active = active; }

private:
    QString m_name;
    QString m_value;
    bool m_active = true;
};
