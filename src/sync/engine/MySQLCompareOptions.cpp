/*
 * Copies the single MySQL compare switch from another options object.
 */
#include "sync/engine/MySQLCompareOptions.h"

void TMySQLCompareOptions::Assign(const TPersistent* source)
{
    CaseSensitiveIdentifiers = AssignSource<TMySQLCompareOptions>(this, source).CaseSensitiveIdentifiers;
}
