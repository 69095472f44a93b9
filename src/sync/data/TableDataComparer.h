#pragma once
// Compares the rows of one master table with the rows of one target table and produces (or
// runs) the statements that make the target's rows equal to the master's.
#include "sync/data/DataMerge.h"
#include "sync/engine/EngineTypes.h"
#include "sync/engine/MsgManager.h"

#include <QStringList>
#include <functional>

class TMyConnection;
class TCustomSQLExec;

class TTableDataComparer {
public:
    TTableDataComparer();
    ~TTableDataComparer();

    /// Not owned. Each is read on a stream of its own; the apply uses a third connection.
    TMyConnection* DBCConnectionMaster = nullptr;
    TMyConnection* DBCConnectionTarget = nullptr;
    QString TableNameMaster, TableNameTarget;
    QStringList KeyFields;      ///< empty: the primary key, else a unique key over NOT NULL columns
    QStringList ExcludeFields;  ///< columns left out of the comparison
    bool AllowInsert = true, AllowUpdate = true, AllowDelete = true;
    /// Runs the statements on the target at once, in one transaction for the table.
    bool UpdateImmediately = false;
    /// UTF-8 script of the last call; empty for none. Written whole or not at all.
    QString ScriptFileName;
    /// With a script file: binary values go into this file (a plain name, created next to the
    /// script) and the script refers to them as :h<offset>_<length> after "SET BLOBFILE".
    QString BlobFileName;
    TCustomSQLExec* SQLExec = nullptr;  ///< receives the statements when set (not owned)

    TLogNextLineEvent OnLogNextLine;
    TErrorMessageEvent OnErrorMessage;
    /// Rows reached on each side, at every merge step.
    std::function<void(qint64 masterRows, qint64 targetRows)> OnProgress;
    /// May veto a statement (accept false): it is then neither written nor counted.
    std::function<void(bool& accept, const QString& sql, TStatType type)> OnAddResultSQL;

    /// Compares the pair; false when anything failed (the error is in Messages()).
    bool CompareData();

    int RecInserted = 0, RecUpdated = 0, RecDeleted = 0, RecEqual = 0, Errors = 0;
    const TMsgManager& Messages() const { return m_msgs; }
    /// The shared column list of the last call, in read order.
    const QList<TDataColumn>& Columns() const { return m_columns; }

    void DoLogNextLine(const QString& text);
    void DoErrMsg(const QString& text);
    void DoWrnMsg(const QString& text);

private:
    bool run();
    TMsgManager m_msgs;
    QList<TDataColumn> m_columns;
};
