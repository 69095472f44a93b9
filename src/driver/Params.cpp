/*
 * Keeps a query's parameters behind owning pointers, finds them by position or name, and carries
 * them over when the list of names changes.
 */
#include "driver/Params.h"

#include "driver/DriverErrors.h"

TParam& TParams::operator[](int index) const
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("Parameter index out of range: %1").arg(index));
    return *m_params[size_t(index)];
}

TParam* TParams::FindParam(const QString& name) const
{
    for (const auto& p : m_params)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name) const
{
    TParam* p = FindParam(name);
    if (!p)
        throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

QStringList TParams::Names() const
{
    QStringList names;
    for (const auto& p : m_params)
        names << p->Name();
    return names;
}

// Rebuilding the list a, b for the names B, c, b gives b, c: b keeps its object, and with it its
// value, old spelling and references to it, while a is destroyed.
void TParams::Rebuild(const QStringList& names)
{
    std::vector<std::unique_ptr<TParam>> rebuilt;
    for (const QString& name : names) {
        bool seen = false;
        for (const auto& r : rebuilt)
            if (r->Name().compare(name, Qt::CaseInsensitive) == 0)
                seen = true;
        if (seen)
            continue;
        std::unique_ptr<TParam> kept;
        // Entries already moved to the new list are null here, hence the test of the pointer
        // before its name is read.
        for (auto& old : m_params)
            if (old && old->Name().compare(name, Qt::CaseInsensitive) == 0) {
                kept = std::move(old);
                break;
            }
        rebuilt.push_back(kept ? std::move(kept) : std::make_unique<TParam>(name));
    }
    m_params = std::move(rebuilt);
}
