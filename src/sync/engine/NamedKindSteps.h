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

class TDbObj;

/// The steps of a kind matched by the run's links (RefObj) and created states, as the view
/// steps go: each writes its header comment (empty: none) before its first statement and a
/// comment of one line break after its last. A filter, when given, picks the objects taken.
namespace LinkedKindSteps {
using Filter = bool (*)(const TDbObj*);
/// Creates the master objects not created on the target yet.
bool Create(const TObjStringList& master, TCustomSQLExec* exec, const QString& header, Filter take = nullptr);
/// Drops and creates again the linked objects whose definitions differ.
bool Recreate(const TObjStringList& master, TCustomSQLExec* exec, const QString& header, Filter take = nullptr);
/// Drops the created target objects that have no counterpart.
bool Drop(const TObjStringList& target, TCustomSQLExec* exec, const QString& header, Filter take = nullptr);
}
