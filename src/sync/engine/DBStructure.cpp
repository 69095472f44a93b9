/*
 * Creates the container a structure owns and, before freeing it, clears the partner container's
 * link back to it.
 */
#include "sync/engine/DBStructure.h"

TDBStructure::TDBStructure(QObject* aOwner)
    : TCustomDBStructure(aOwner)
{
    fObjs = new TObjs;
    fObjs->SetDBStructure(this);
}

TDBStructure::~TDBStructure()
{
    if (fObjs && fObjs->LinkedObjs() && fObjs->LinkedObjs()->LinkedObjs() == fObjs)
        fObjs->LinkedObjs()->SetLinkedObjs(nullptr);
    delete fObjs;
    fObjs = nullptr;
}
