/*
 * Copies all script options at once; assigning an object to itself changes nothing.
 */
#include "sync/engine/ScriptOptions.h"

void TScriptOptions::Assign(const TPersistent* source)
{
    const auto& s = AssignSource<TScriptOptions>(this, source);
    if (&s != this)
        static_cast<TScriptOptions&>(*this) = s;
}
