#pragma once
// The three steps of a kind matched by name alone (a lookup in the other side's sorted list):
// create what the target lacks, drop and create what differs, drop what the master lacks.
// Each writes its header comment before its first statement and a line break after its last.
#include <QString>

class TCustomSQLExec;
class TObjStringList;

namespace NamedKindSteps {
/// Creates the master objects whose name the target list lacks.
void Create(const TObjStringList& master, const TObjStringList& target, TCustomSQLExec* exec, const QString& header);
/// Drops and creates again the objects whose definitions differ between the two sides.
void Alter(const TObjStringList& master, const TObjStringList& target, TCustomSQLExec* exec, const QString& header);
/// Drops the target objects whose name the master list lacks.
void Drop(const TObjStringList& master, const TObjStringList& target, TCustomSQLExec* exec, const QString& header);
}
