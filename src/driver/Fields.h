#pragma once
// The fields of a data set's current result.
#include "driver/Field.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

/// The ordered list of a query's fields; name look-up ignores letter case.
class TFields {
public:
    TFields() = default;
    TFields(const TFields&) = delete;
    TFields& operator=(const TFields&) = delete;

    int Count() const { return int(m_fields.size()); }
    /// The field at a 0-based index (raises EDatabaseError when out of range).
    TField& operator[](int index) const;
    TField& Field(int index) const { return (*this)[index]; }
    /// The field of that name, case-insensitive; nullptr when none.
    TField* FindField(const QString& name) const;
    /// The field of that name; raises EDatabaseError "Field 'name' not found" when none.
    TField& FieldByName(const QString& name) const;
    /// Every field name in order.
    QStringList Names() const;

    void Clear();                             ///< used by the query when it closes
    void Add(std::unique_ptr<TField> field);  ///< used by the query when it opens

private:
    std::vector<std::unique_ptr<TField>> m_fields;
};
