#pragma once
// The ":name" parameters of a query.
#include "driver/Param.h"

#include <QList>
#include <QString>
#include <memory>
#include <vector>

/// The parameters of a query text in order of first appearance; a name used several times is one
/// parameter. Look-up ignores letter case.
class TParams {
public:
    TParams() = default;
    TParams(const TParams&) = delete;
    TParams& operator=(const TParams&) = delete;

    int Count() const { return int(m_params.size()); }
    TParam& operator[](int index) const;        ///< raises EDatabaseError when out of range
    /// The parameter of that name, nullptr when none.
    TParam* FindParam(const QString& name) const;
    /// The parameter of that name; raises EDatabaseError "Parameter 'name' not found" when none.
    TParam& ParamByName(const QString& name) const;
    QStringList Names() const;

    /// Rebuilds the list for these names, keeping the values of names that stay.
    void Rebuild(const QStringList& names);
    void Clear() { m_params.clear(); }

private:
    std::vector<std::unique_ptr<TParam>> m_params;
};
