/*
 * Keeps the macros found in an SQL text and substitutes their values into it. Scan and Expand both
 * take the reference positions from MySQLText::ScanMacros, so they agree on what is a macro when
 * given the same text and backslash setting.
 */
#include "driver/Macros.h"

#include "driver/DriverErrors.h"
#include "driver/MySQLText.h"

TMacro& TMacros::operator[](int index) const
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("Macro index out of range: %1").arg(index));
    return *m_macros[size_t(index)];
}

TMacro* TMacros::FindMacro(const QString& name) const
{
    for (const auto& m : m_macros)
        if (m->Name().compare(name, Qt::CaseInsensitive) == 0)
            return m.get();
    return nullptr;
}

TMacro& TMacros::MacroByName(const QString& name) const
{
    TMacro* m = FindMacro(name);
    if (!m)
        throw EDatabaseError(QStringLiteral("Macro '%1' not found").arg(name));
    return *m;
}

QStringList TMacros::Names() const
{
    QStringList names;
    for (const auto& m : m_macros)
        names << m->Name();
    return names;
}

void TMacros::Scan(const QString& sql, bool backslashEscapes)
{
    std::vector<std::unique_ptr<TMacro>> rebuilt;
    for (const MySQLText::Ref& ref : MySQLText::ScanMacros(sql, backslashEscapes)) {
        bool seen = false;
        for (const auto& r : rebuilt)
            if (r->Name().compare(ref.Name, Qt::CaseInsensitive) == 0)
                seen = true;
        if (seen)
            continue;
        // An existing macro is moved, not recreated: its value and Active flag survive, and so do
        // pointers to it.
        std::unique_ptr<TMacro> kept;
        // Entries already moved out are null, hence the test before the name is read.
        for (auto& old : m_macros)
            if (old && old->Name().compare(ref.Name, Qt::CaseInsensitive) == 0) {
                kept = std::move(old);
                break;
            }
        rebuilt.push_back(kept ? std::move(kept) : std::make_unique<TMacro>(ref.Name));
    }
    m_macros = std::move(rebuilt);
}

QString TMacros::Expand(const QString& sql, bool backslashEscapes) const
{
    const QList<MySQLText::Ref> refs = MySQLText::ScanMacros(sql, backslashEscapes);
    if (refs.isEmpty())
        return sql;
    QString out;
    out.reserve(sql.size());
    int pos = 0;
    for (const MySQLText::Ref& ref : refs) {
        const TMacro* macro = FindMacro(ref.Name);
        // pos stays where it is, so the next copied piece starts before this reference and carries
        // it along.
        if (macro && !macro->Active())
            continue;  // left in the text
        out += QStringView(sql).mid(pos, ref.Start - pos);
        if (macro)
            out += macro->Value();
        // For a reference with Start 7 and Length 2, copying resumes at 9.
        pos = ref.Start + ref.Length;
    }
    out += QStringView(sql).mid(pos);
    return out;
}
