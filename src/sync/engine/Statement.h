#pragma once
// One statement of a statement list.
#include "sync/engine/EngineTypes.h"
#include <QStringList>

class TCustomSQLExec;

/// A statement: its lines, type, object and terminator.
class TStatement {
public:
    explicit TStatement(TCustomSQLExec* aSQLExec) : fSQLExec(aSQLExec) {}
    virtual ~TStatement() = default;

    TCustomSQLExec* SQLExec() const { return fSQLExec; }
    /// The object name with its operation's suffix; for a column "table (column): alter".
    QString Caption() const;
    /// The lines joined with CR LF.
    QString SQL() const { return Text.join(QStringLiteral("\r\n")); }

    QStringList Text;              ///< the statement's lines
    TStatType Typ = stStatement;   ///< statement type
    int Line = 0;                  ///< first script line in the last renumbered GetScript
    int Len = 0;                   ///< number of lines when added
    bool Disabled = false;         ///< left out of the script text and skipped when executing
    TDbObject ObjType = dboUnknown; ///< kind of the object
    TDbOperation Operation = odbUnknown; ///< what the statement does
    QString ObjName;               ///< object name (for a column: the column)
    QString OwnName;               ///< owning object (for a column: its table)
    QString Description;           ///< description text of a description statement
    bool Select = false;           ///< selection mark
    QString ErrMsg;                ///< error of the last failed execution
    QString Term;                  ///< terminator written after the statement

private:
    TCustomSQLExec* fSQLExec;
};
