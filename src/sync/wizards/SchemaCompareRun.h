#pragma once
// What the structure synchronization wizard does, without a window: reads each side (a live
// database through the dump writer, tables and views, or a script file), compares them, renders
// the script, its summary and the count of what it destroys, and applies it to the target
// statement by statement. It runs on a worker thread of the wizard with connections of its own;
// its callbacks are called on that thread, and a cancel flag stops it between steps.
#include "sync/engine/EngineTypes.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class TMyConnection;
class TDBComparer;
class TDBStructure;
class TMySQLExec;
class TMySQLScriptExtract;
class TCustomSQLExec;

/// The comparison types of the wizard's first page.
enum class TSchemaCompareMode { None, OnlineOnline, OnlineOffline, OfflineOffline };

/// One side of a comparison: a live database or a script file.
struct TSchemaSide {
    bool Online = false;
    /// The connection whose settings reach the side (not used itself: the run opens a copy).
    const TMyConnection* Connection = nullptr;
    QString Database;
    QString ScriptFile;
};

/// One row of the summary: object name, type text, operation text and the statement's SQL.
struct TSchemaSummaryRow {
    QString Name, Type, Operation, SQL;
};

/// How many statements of a script destroy something.
struct TSchemaDropCount {
    int Tables = 0, Columns = 0, Indexes = 0, Rows = 0;
    int Versioning = 0; ///< DROP SYSTEM VERSIONING: the table's history rows are deleted
    /// The counted statements, in script order.
    QStringList Statements;
    /// Column changes that round or cut stored values (TSchemaNarrowing::Text each).
    QStringList Narrowings;
    int Dropped() const { return Tables + Columns + Indexes + Rows + Versioning; }
    int Total() const { return Dropped() + int(Narrowings.size()); }
    /// "2 tables, 1 column and 3 indexes" (the kinds dropped that occur), empty when none.
    QString Text() const;
};

/// The outcome of an apply.
struct TSchemaApplyResult {
    bool Ok = false;
    bool Cancelled = false;
    int Executed = 0;   ///< statements that ran
    int Total = 0;      ///< statements to run (comments and disabled ones not counted)
    QString Failed;     ///< the failing statement's text
    QStringList NotRun; ///< the statements after the failing one, which did not run
    QString Error;      ///< why it failed (or why nothing ran)
    /// One message for the user: success, the failure with its statement, or what a cancel left.
    QString Message() const;
};

/// Thrown by the callbacks when the cancel flag is set; the run ends as cancelled.
struct TSchemaCancelled {};

class TSchemaCompareRun {
public:
    TSchemaCompareRun();
    ~TSchemaCompareRun();
    TSchemaCompareRun(const TSchemaCompareRun&) = delete;
    TSchemaCompareRun& operator=(const TSchemaCompareRun&) = delete;

    // --- options (the wizard's options page) -------------------------------------------------
    /// The kinds compared (the comparer's CompareObjects).
    TCmpObjSetType CompareObjects;
    /// The character set named by the script's header ("SET CHARACTER SET"); empty for none.
    QString CharSet;

    // --- callbacks (called on the thread that runs the work) ---------------------------------
    std::function<void(const QString& line)> OnLog;
    std::function<void(int value, int maximum, const QString& what)> OnProgress;
    /// Set from any thread to stop the work at the next step.
    std::atomic<bool> Cancel{false};

    // --- the comparison ----------------------------------------------------------------------
    /// Reads both sides and compares them. False when it was cancelled or a side could not be
    /// read or parsed (then no script is produced and Error() says why, with the file, line and
    /// column of a parse error).
    bool Run(const TSchemaSide& source, const TSchemaSide& target);
    QString Error() const { return FError; }
    bool Cancelled() const { return FCancelled; }

    /// The texts each side was read from (the dump or the file).
    const QStringList& SourceText() const { return FSourceText; }
    const QStringList& TargetText() const { return FTargetText; }
    /// Tables and views one side could not read, left out of the comparison on both.
    const QStringList& LeftOut() const { return FLeftOutNames; }
    /// The script, renumbered; empty lines only when there is nothing to do.
    QStringList Script() const;
    /// True when the script changes anything.
    bool HasChanges() const;
    /// The errors the parser, the extractors and the comparer collected during the run.
    int ErrorCount() const;
    QStringList ErrorTexts() const;
    TCustomSQLExec* Statements() const;

    // --- results ------------------------------------------------------------------------------
    static QString TypeText(TDbObject type);        ///< "TABLE", ...; empty: no summary row
    static QString OperationText(TDbOperation op);  ///< "CREATE", ...; "-1" for any other
    static QList<TSchemaSummaryRow> SummaryRows(const TCustomSQLExec& list);
    static TSchemaDropCount CountDrops(const TCustomSQLExec& list);
    /// What the script of the last run loses: its drops and its narrowing column changes.
    TSchemaDropCount CountLosses() const;
    /// The apply's confirmation: the target, then what is dropped and what is narrowed.
    static QString ApplyQuestion(const TSchemaDropCount& losses, const QString& database, const QString& user,
                                 const QString& server);

    /// Runs the statements of the list on a connection of its own made from `target`'s
    /// settings, with `database` selected first: one statement at a time through the engine's
    /// script execution, stopping at the first failure. OnProgress reports each statement.
    TSchemaApplyResult Apply(const TMyConnection& target, const QString& database);
    /// The same on a connection the caller opened.
    TSchemaApplyResult ApplyOn(TMyConnection& connection, const QString& database);

private:
    void readSide(bool source, const TSchemaSide& side);
    void parseSide(bool source, const TSchemaSide& side);
    void checkCancel() const;
    void progress(int value, int maximum, const QString& what);

    std::unique_ptr<TDBStructure> FSource, FTarget;
    std::unique_ptr<TMySQLScriptExtract> FExtractSource, FExtractTarget;
    std::unique_ptr<TMySQLExec> FExec;
    std::unique_ptr<TDBComparer> FComparer;
    QStringList FSourceText, FTargetText;
    QStringList FErrors;
    QSet<QString> FLeftOut; ///< tables and views left out of both sides
    QStringList FLeftOutNames;
    QStringList FNarrowings; ///< the narrowing column changes of the script
    QString FError;
    bool FCancelled = false;
};

/// What the comparison leaves out whatever its sides ("Triggers, routines and events are not
/// compared."): said in the log of every run and beside its result.
QString SchemaNotCompared();

/// A name made safe for a file: ASCII letters, digits, "_" and "-" kept, anything else "_".
QString SchemaCompareFileName(const QString& name);
