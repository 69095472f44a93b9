#pragma once
// Before two structures of different database types are compared, the master is rewritten in
// place into the target's type system: names, column types, defaults and keys follow the
// target's rules, the kind lists are keyed again, and the compared kinds are reduced to what
// the target has.
class TDBComparer;

namespace MasterConversion {
/// Converts the comparer's master container to the target container's database type (nothing
/// when the two types are equal or a side is missing).
void ConvertMaster(TDBComparer* comparer);
}
