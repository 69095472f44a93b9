#pragma once
// The structure comparison run.
#include "sync/engine/CustomDBComparer.h"
#include "sync/engine/MsgManager.h"
#include <QHash>
#include <QSet>

class TObjs;
class TFldData;
class TCtrData;
class TIdxData;
class TTblData;

/// The statement that heads every MySQL script the comparer writes: the session's mode without
/// NO_BACKSLASH_ESCAPES, the mode the script's literals are written for.
inline constexpr const char kScriptSqlMode[] =
    "SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), ',NO_BACKSLASH_ESCAPES,', ','))";

/// Matches the objects of two structures and writes the synchronization script in the fixed
/// step order. The master is the structure to be reached, the target the one to be changed.
class TDBComparer : public TCustomDBComparer {
    Q_OBJECT
public:
    explicit TDBComparer(QObject* aOwner = nullptr);
    ~TDBComparer() override;

    /// Has the two extractors fill the structures, then matches them; True when no error was
    /// collected.
    bool ExtractDatabases() override;
    /// Compares the two structures into the statement list.
    void CompareDatabases() override;
    /// Table options stated on one side only (engine, character set, collation) are taken
    /// from the other side, so that they do not count as differences.
    void FillMissingTableOptions();
    /// Appends the dialect's script header.
    virtual void WriteScriptHeader();
    /// Puts the setting that lets system-versioned tables be altered at position, when a
    /// statement from there on alters one.
    void AllowVersionedAlter(int position);
    /// Reports an error: the message list, then the error event.
    void ReportError(const QString& text) override;

    TMsgManager& MsgManager() { return fMsgMngr; }
    /// The master container as TObjs (nullptr while unassigned).
    ::TObjs* MasterObjs() const;
    /// The target container as TObjs (nullptr while unassigned).
    ::TObjs* TargetObjs() const;

    TNotifyEvent OnBeforeExtractMaster, OnBeforeExtractTarget, OnAfterExtractMaster,
        OnAfterExtractTarget, OnBeforeCompare, OnAfterCompare, OnBeforeExtract, OnAfterExtract;

    /// Hook for tests: called at the start of a step with its number (1 to 48).
    std::function<void(int step)> OnStep;

    // ---- what the steps share during a run (MySQL) ----
    /// The type text a target column has at this point of the script (original, or the
    /// master's once the run modified it, without AUTO_INCREMENT while that is removed).
    QString CurrentTypeDef(TFldData* targetFld) const;
    /// Records that the target column now has the master column's definition.
    void AppliedColumn(TFldData* targetFld, TFldData* masterFld);
    /// True when a kept target foreign key must be dropped and added again because a column
    /// or key it needs is changed by the run.
    bool ForeignKeyMustBeRecreated(const TCtrData* targetFk) const;
    /// Drops a target constraint (after what needs it); reports one that cannot be dropped.
    void DropConstraint(TCtrData* targetCtr);
    /// Drops the created target foreign keys that need the given key columns of a table.
    void DropForeignKeysNeeding(const QString& tableName, const QStringList& keyColumns);
    /// Before a target key is dropped: the foreign keys that need it are dropped and
    /// AUTO_INCREMENT is taken from its columns (the server refuses an AUTO_INCREMENT column
    /// without a key).
    void PrepareKeyDrop(const QString& tableName, const QStringList& keyColumns);
    /// The ", ADD ..." clauses of the master keys (not yet on the target) that an
    /// AUTO_INCREMENT column needs, which are then marked created; empty when a key exists.
    QString KeysForAutoIncrement(TTblData* masterTable, TFldData* masterFld);
    /// True when the run modifies one of the named columns of a target table.
    bool ModifiesColumns(const QString& tableName, const QStringList& columns) const;
    /// Gives AUTO_INCREMENT back to the target columns that lost it to a key change.
    void RestoreAutoIncrement();
    /// Gives target tables named like a master table but for letter case the master's name.
    void MatchTablesByCase();
    /// Files a target table and its keys under another name.
    void RenameTargetTable(const QString& oldName, const QString& newName);
    /// Puts the SQL mode the literals are written for at the head of a script that needs it.
    void StateScriptSqlMode(TCustomSQLExec* exec);
    /// The columns of a master table that gets system versioning in this run which are to be
    /// WITHOUT SYSTEM VERSIONING: the clause is taken from them until then (the server takes
    /// it on a versioned table only) and given back here, for one MODIFY after the ADD.
    QList<TFldData*> TakeDeferredVersioning(const TTblData* masterTable);

protected:
    void PrepareCompare();
    void LinkObjects();
    void MarkObjCreated();
    void PlanForeignKeys();
    void RunSteps();
    void Step(int number);
    /// Where a master table gets system versioning in this run, its columns' WITHOUT SYSTEM
    /// VERSIONING is left out of the comparison of its columns (it follows the ADD).
    void DeferColumnVersioning();
    /// Gives every column its WITHOUT SYSTEM VERSIONING back after a run.
    void RestoreColumnVersioning();
    /// The server turns a UNIQUE ... USING HASH key that a BTREE could serve into a BTREE one
    /// at any later change of its table: the unique keys of a master table that has such a key
    /// are dropped and added again, in the master's order, after the script's last statement
    /// on that table.
    void KeepHashUniqueKeys();

    TMsgManager fMsgMngr;
    QSet<const TFldData*> fPlannedModify;
    QSet<const TCtrData*> fFkRecreate;
    QHash<QString, QList<TCtrData*>> fFkByTable; ///< target foreign keys by table and referenced table
    QSet<const TFldData*> fAutoIncStripped;
    QList<QPair<QString, QString>> fCaseRenames; ///< target tables renamed: old name, new name
    QHash<const TFldData*, TFldData*> fCurrentSource;
    QList<TFldData*> fVersioningCleared; ///< columns whose WITHOUT SYSTEM VERSIONING is held back
};
