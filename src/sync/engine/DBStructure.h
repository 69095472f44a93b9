#pragma once
// The structure component that the wizard places twice on its form.
#include "sync/engine/CustomDBStructure.h"
#include "sync/engine/Objs.h"

/// A structure holding a TObjs container, which it creates and frees.
class TDBStructure : public TCustomDBStructure {
    Q_OBJECT
public:
    explicit TDBStructure(QObject* aOwner = nullptr);
    ~TDBStructure() override;

    /// The container's role, crUnknownRole without one.
    TCompareRoleType CompareRole() const { return fObjs ? fObjs->CompareRole() : crUnknownRole; }
    /// The container as TObjs.
    TObjs* Metadata() const { return static_cast<TObjs*>(fObjs); }
};
