/*
 * The default Assign accepts no source: unless a class overrides it, even a null source throws
 * EConvertError.
 */
#include "sync/engine/Persistent.h"

void TPersistent::Assign(const TPersistent* source)
{
    AssignError(source);
}

void TPersistent::AssignError(const TPersistent* source) const
{
    throw EConvertError(std::string("Cannot assign ")
        + (source ? source->ClassName().toStdString() : std::string("nil")) + " to "
        + ClassName().toStdString());
}
