#pragma once
// The "&name" macros of an SQL text.
#include "driver/Macro.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

/// The macros of a text in order of first appearance; look-up ignores letter case.
class TMacros {
public:
    TMacros() = default;
    TMacros(const TMacros&) = delete;
    TMacros& operator=(const TMacros&) = delete;

    int Count() const { return int(m_macros.size()); }
    TMacro& operator[](int index) const;      ///< raises EDatabaseError when out of range
    TMacro* FindMacro(const QString& name) const;
    /// The macro of that name; raises EDatabaseError "Macro 'name' not found" when none.
    TMacro& MacroByName(const QString& name) const;
    QStringList Names() const;

    /// Rebuilds the list from the references in a text, keeping the values of names that stay.
    void Scan(const QString& sql, bool backslashEscapes = true);
    /// The text with every reference replaced by its macro's value (nothing when it has none).
    QString Expand(const QString& sql, bool backslashEscapes = true) const;
    void Clear() { m_macros.clear(); }

private:
    std::vector<std::unique_ptr<TMacro>> m_macros;
};
