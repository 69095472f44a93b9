#pragma once
// Compares the rows of one master table with the rows of one target table and produces (or
// runs) the statements that make the target's rows equal to the master's.
#include "sync/data/DataMerge.h"
#include "sync/engine/EngineTypes.h"
#include "sync/engine/MsgManager.h"
#include "sync/engine/ScriptOptions.h"

#include <QStringList>
#include <functional>

class TMyConnection;
class TCustomSQLExec;
class TDBCCustomConnection;

/// Operations the comparer may write (bits of AllowedOperations).
enum TDataCompareOperation : uint8_t { dcopInsert = 1, dcopUpdate = 2, dcopDelete = 4 };
using TDataCompareOperations = uint8_t;

/// The statement that follows an UPDATE or DELETE of a data script: it fails, naming the row,
/// unless the statement before it affected exactly one row.
QString RowCheckStatement(const QString& statement);
/// The statements that follow an UPDATE of a data script: they fail, naming the row, unless
/// the row the UPDATE's condition finds is still there. The UPDATE's own count is no proof:
/// it leaves out a row whose new values the target holds as equal to its old ones.
QStringList UpdateRowCheckStatements(const QString& table, const QString& condition);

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
    /// Columns outside the key that are compared and written; empty: every shared column.
    QStringList DataFields;
    /// Taken when KeyFields, DataFields or ExcludeFields (in that order) is empty.
    QStringList CustomKeyFields, CustomDataFields, ExcludeDataFields;
    bool AllowInsert = true, AllowUpdate = true, AllowDelete = true;
    /// Runs the statements on the target at once, in one transaction for the table.
    bool UpdateImmediately = false;
    /// Sets UpdateImmediately, and GenerateScript to the opposite.
    void SetUpdateImmediately(bool value);
    /// GenerateScript: statements go to SQLExec and the script file (counted either way).
    /// Connect: the script names the target database (USE). The number and date formats apply
    /// to the master values written, wherever the server reads the text as the same value.
    /// SQLDialect and DBCharSet: the script always sets utf8mb4, which its text is written in.
    TScriptOptions ScriptOptions;
    void SetScriptOptions(const TScriptOptions& options) { ScriptOptions.Assign(&options); }
    /// UTF-8 script of the last call; empty for none. Written whole or not at all.
    QString ScriptFileName;
    /// With a script file: binary values go into this file (a plain name, created next to the
    /// script) and the script refers to them as :h<offset>_<length> after "SET BLOBFILE".
    QString BlobFileName;
    TCustomSQLExec* SQLExec = nullptr;  ///< receives the statements when set (not owned)
    /// Binary large objects (BLOB and GEOMETRY columns) decide UPDATEs only when both are set;
    /// they are always written with an inserted row, so nothing is lost either way.
    bool CompareBlobs = true, IncludeBlobs = true;
    /// Text columns outside the key that differ only by blanks and control characters at
    /// either end count as equal (the master's value is still written as it is).
    bool TrimCharFields = false;

    /// The engine connections (not owned). For a TDBCConnectionMyDAC the driver connection
    /// above follows its Database; connecting goes through the engine connection, with its
    /// events and set-up, and a side the call connected is disconnected at its end.
    void SetDBCConnectionMaster(TDBCCustomConnection* connection);
    void SetDBCConnectionTarget(TDBCCustomConnection* connection);
    TDBCCustomConnection* DBCMaster() const { return m_dbcMaster; }
    TDBCCustomConnection* DBCTarget() const { return m_dbcTarget; }
    /// Whether each side was connected when the last call began.
    bool ConnectionMasterActive = false, ConnectionTargetActive = false;

    TDataCompareOperations AllowedOperations() const;
    void SetAllowedOperations(TDataCompareOperations operations);

    TLogNextLineEvent OnLogNextLine;
    TErrorMessageEvent OnErrorMessage;
    /// Rows reached on each side, at every merge step.
    std::function<void(qint64 masterRows, qint64 targetRows)> OnProgress;
    /// May veto a statement (accept false): it is then neither written nor counted.
    std::function<void(bool& accept, const QString& sql, TStatType type)> OnAddResultSQL;
    /// Rows reached on each side and its row count (counted only when the event is set).
    TProgressUpdateEvent OnProgressUpdateMaster, OnProgressUpdateTarget;
    /// Replaces the comparison of two values of a column outside the key (0: equal); the key
    /// always compares as the server orders it.
    std::function<int(const TDataColumn& column, const TDataValue& master, const TDataValue& target)> OnCompareFields;
    /// May replace the literal of each master value written (INSERT values, UPDATE assignments).
    std::function<void(const TDataColumn& column, const TDataValue& value, QString& literal)> OnGetDataValue;
    /// Before the columns are chosen: the working data, key and exclude lists of both sides
    /// (filled from the lists above), which a handler may change. Both sides must name as many
    /// columns, and the same ones (the rows are matched by column name).
    std::function<void(QStringList& master, QStringList& target)> OnGetDataFields, OnGetKeyFields, OnGetExcludeFields;
    /// May replace the two select texts (same columns, same order) and the two row-count texts.
    std::function<void(QString& master, QString& target)> OnGetSelectSQL, OnGetCountSQL;
    /// Before each statement runs on the target in immediate mode.
    std::function<void(const QString& sql)> BeforeOpen;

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
    bool connectSide(TDBCCustomConnection* dbc, TMyConnection* conn, bool target);
    void disconnectSide(TDBCCustomConnection* dbc, TMyConnection* conn, bool target);
    TDBCCustomConnection* m_dbcMaster = nullptr;
    TDBCCustomConnection* m_dbcTarget = nullptr;
    TMsgManager m_msgs;
    QList<TDataColumn> m_columns;
};
