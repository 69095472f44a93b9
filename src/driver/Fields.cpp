/*
 * Owns the field objects of a result and finds them by position or name. Clear() destroys them, so
 * references and pointers handed out earlier are then invalid; adding a field leaves them valid,
 * because the vector holds pointers.
 */
#include "driver/Fields.h"

#include "driver/DriverErrors.h"

TField& TFields::operator[](int index) const
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("Field index out of range: %1").arg(index));
    return *m_fields[size_t(index)];
}

TField* TFields::FindField(const QString& name) const
{
    // A linear search in column order: when two columns share a label, the first one wins.
    for (const auto& f : m_fields)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField& TFields::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

QStringList TFields::Names() const
{
    QStringList names;
    for (const auto& f : m_fields)
        names << f->FieldName();
    return names;
}

void TFields::Clear()
{
    m_fields.clear();
}

void TFields::Add(std::unique_ptr<TField> field)
{
    m_fields.push_back(std::move(field));
}
