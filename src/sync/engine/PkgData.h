#pragma once
// Oracle packages. The MySQL reader creates none.
#include "sync/engine/DbObj.h"

class TDBComparer;

class TPkgData : public TDbObj {
public:
    explicit TPkgData(TCustomObjs* aObjs);
    QString ClassName() const override { return QStringLiteral("TPkgData"); }

    /// "CREATE OR REPLACE PACKAGE " + name and the header; with a body, a line "/", an empty
    /// line and "CREATE OR REPLACE PACKAGE BODY " + name and the body.
    QString Def() const override;
    /// "DROP PACKAGE " + name.
    QString DropDef() const override;

    QString HeaderBody;

    /// Step 40 (Oracle): "Drop package...", then "Create package..." for the missing and the
    /// changed ones (which are dropped first).
    static void SyncPackages(TDBComparer* comparer);
};
