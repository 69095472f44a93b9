/*
 * Clears the container a structure holds and passes the database type through to it; with no
 * container, the type reads as dbAbstract.
 */
#include "sync/engine/CustomDBStructure.h"

TCustomDBStructure::TCustomDBStructure(QObject* aOwner)
    : QObject(aOwner)
{
}

TCustomDBStructure::~TCustomDBStructure() = default;

void TCustomDBStructure::Clear()
{
    fExtractError.clear();
    if (fObjs)
        fObjs->Clear();
}

TDatabaseType TCustomDBStructure::DatabaseType() const
{
    return fObjs ? fObjs->DatabaseType() : dbAbstract;
}

void TCustomDBStructure::SetDatabaseType(TDatabaseType value)
{
    if (fObjs)
        fObjs->SetDatabaseType(value);
}
