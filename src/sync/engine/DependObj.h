#pragma once
// A dependency link between two schema objects.
#include "sync/engine/DbObj.h"

/// One side of a dependency link: held in the UseIn or UseOf list of an object.
class TDependObj : public TDbObj {
public:
    explicit TDependObj(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TDependObj"); }
    QString GetCaption() const override;

    QString ObjField;        ///< the column of the other object the link is on, empty for the whole object
    TDbObj* Obj = nullptr;   ///< the other object (not owned)
    bool Active = true;      ///< the link still has to be honoured in the current walk
    bool Computed = false;   ///< the dependency comes from a computed column
    TDbObj* tblObj = nullptr; ///< the table through which the dependency runs
    TDbObj* viwObj = nullptr; ///< the view through which the dependency runs
    int PosX = 0;            ///< column in the script
    int PosY = 0;            ///< line in the script
};

/// Deactivates both ends of every link through which \a obj uses other objects: once a
/// routine or trigger has been given its wanted body, dropping what its old body used must no
/// longer empty or drop it.
void DeactivateUses(TDbObj* obj);
