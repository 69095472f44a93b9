#pragma once
// What the comparison run writes for the dialects other than MySQL at the head of a script: the
// script header of InterBase, Oracle, SQL Server and ASE, and InterBase's change of the
// database character set.
class TDBComparer;

namespace OtherDialectScript {
/// The script header of the comparer's database type (nothing for the others).
void WriteScriptHeader(TDBComparer* comparer);
/// Step 3 (InterBase): the database character set made the master's, when compared and different.
void SyncDatabaseCharSet(TDBComparer* comparer);
}
