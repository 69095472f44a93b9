#pragma once
// The parameter list of the routine editor's Execute tab without a display: one row per
// parameter of a prepared routine, the values the user typed checked and applied, and the
// values read back after the call.
#include <QList>
#include <QString>

class TMyStoredProc;

/// One row of the parameter list.
struct TRoutineParamRow {
    QString Name;
    QString DataType;   ///< "String", "Integer", "Float", "Date", "BLOB", "Memo", "Cursor", "TimeStamp", "Unknown"
    QString Type;       ///< "IN", "OUT", "IN/OUT"
    QString Value;
    bool Null = false;
    QString Size;
    bool operator==(const TRoutineParamRow&) const = default;
};

namespace RoutineRunner {

/// The rows of a prepared routine's parameters, in order (a function's value first, as "Result").
QList<TRoutineParamRow> ParameterRows(const TMyStoredProc& proc);
/// Gives each IN and INOUT parameter the value of its row: NULL when Null is ticked, else the
/// Value text read as the parameter's declared type. The "Result" row and OUT parameters are
/// skipped. Returns the message of the first value that cannot be applied (nothing is sent
/// then), empty when every value applied.
QString ApplyParameterValues(TMyStoredProc& proc, const QList<TRoutineParamRow>& rows);
/// After a run: Value and Null of every row from its parameter.
void ReadBackParameters(const TMyStoredProc& proc, QList<TRoutineParamRow>& rows);

} // namespace RoutineRunner
