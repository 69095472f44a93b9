#pragma once
// What the data synchronization wizard does, without a window: pairing the tables of two
// databases, comparing each pair's rows with the table data comparer, the script of all pairs,
// the summary, the wizard's files and the apply. A run works on connections of its own (copies
// of the two sides' connections), so it may run on a worker thread while the window paints.
#include <QDataStream>
#include <QList>
#include <QString>
#include <QTemporaryFile>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class TMyConnection;

/// A pair's statements in a temporary file, so that memory stays the same whatever their
/// number: written once by the comparison, then read from the start as often as needed.
class TDataStatementSpool {
public:
    bool Open();
    void Add(const QString& sql);
    qint64 Count() const { return m_count; }
    /// The lines the statements take in the script text (each with ";" and an empty line).
    qint64 Lines() const { return m_lines; }
    /// Starts reading from the first statement; false when the file cannot be read.
    bool Rewind();
    /// The next statement; false past the last one or on a read error.
    bool Next(QString& sql);
    /// One statement as the script text writes it: line breaks as "\n", ";" and an empty line.
    static QString ScriptText(const QString& sql);
    /// The lines ScriptText(sql) takes, counted without building it.
    static qint64 ScriptLines(const QString& sql);
    /// Writes ScriptText(sql) as UTF-8 in slices (a long statement is not copied whole); false
    /// when writing fails.
    static bool WriteScriptText(QIODevice& out, const QString& sql);

private:
    QTemporaryFile m_file;
    QDataStream m_stream{&m_file};
    qint64 m_count = 0, m_lines = 0, m_read = 0;
};

/// One table pair and what its comparison found.
struct TDataSyncPair {
    QString Source, Target;
    bool Compared = false;  ///< the comparison ran to its end (with or without an error)
    bool Ok = false;        ///< compared without an error: its statements may be applied
    bool Applied = false;   ///< its statements were committed on the target
    int Inserted = 0, Deleted = 0, Updated = 0;
    QString Error;          ///< the first error the comparer reported
    std::shared_ptr<TDataStatementSpool> Statements;  ///< empty unless Ok
    qint64 FirstLine = 1;   ///< the line of its first statement in Script()
    QString Caption() const { return Source + QStringLiteral(" : ") + Target; }
};

/// What an apply did.
struct TDataSyncApplyResult {
    bool Ok = false;
    bool Cancelled = false;
    QStringList AppliedPairs;  ///< captions of the pairs committed, in order
    QString FailedPair;        ///< the pair that failed (nothing of it was committed)
    QString Error;             ///< the failing statement and the server's reason
    int Statements = 0;        ///< statements sent
    /// One text for the user: what was applied and, when it stopped, why.
    QString Report() const;
};

class TDataSyncRun {
public:
    /// Copies both sides' connections (settings, TLS, tunnel route) and makes the databases
    /// current on the copies; nothing is opened yet.
    TDataSyncRun(const TMyConnection& source, const QString& sourceDatabase,
                 const TMyConnection& target, const QString& targetDatabase);
    ~TDataSyncRun();
    TDataSyncRun(const TDataSyncRun&) = delete;
    TDataSyncRun& operator=(const TDataSyncRun&) = delete;

    QString SourceDatabase() const { return m_sourceDb; }
    QString TargetDatabase() const { return m_targetDb; }
    /// The connection the comparison reads as the target and the apply writes to.
    TMyConnection* TargetConnection() const { return m_target.get(); }

    /// Pairs each source table with the target table of exactly the same name (letter case
    /// ignored only when asked), in source order; a source table without one gets no pair.
    static QList<QPair<QString, QString>> PairTables(const QStringList& source, const QStringList& target,
                                                     bool caseInsensitive);
    /// A database name as a safe part of a file name: letters, digits, "_" and "-" kept, every
    /// other character as "_"; "_" for an empty name.
    static QString SanitizedFileName(const QString& name);
    /// A file of the wizard in the per-user data folder ("sync/data/<name>").
    static QString WizardFile(const QString& name);
    /// The default result file: "SynSQL" + the sanitised source database + ".sql".
    static QString DefaultResultFile(const QString& sourceDatabase);
    /// The base tables of a database (views left out), in the server's order. Throws the
    /// driver's error (a database dropped meanwhile, no access).
    static QStringList BaseTables(TMyConnection* connection, const QString& database);
    /// The question asked before an apply: where it goes and how many rows it deletes,
    /// inserts and updates.
    QString ApplyConfirmationText(const QString& server) const;
    /// Writes a UTF-8 text file whole or not at all; false with the reason in `error`.
    static bool WriteTextFile(const QString& path, const QString& text, QString* error);

    std::function<void(const QString& line)> OnLog;                 ///< every log line
    std::function<void(qint64 value, qint64 maximum)> OnSourceProgress, OnTargetProgress;
    std::function<void(int index, int count, const QString& caption)> OnPair;  ///< a pair's comparison or apply starts

    /// Compares the pairs (rows with an empty source are skipped). Each pair gets its own
    /// statement list; a pair that reports an error keeps none. Returns false when cancelled
    /// or when the sides cannot be opened (the reason in `error`).
    bool Compare(const QList<QPair<QString, QString>>& pairs, const std::atomic<bool>& cancel, QString* error);
    const QList<TDataSyncPair>& Pairs() const { return m_pairs; }

    /// The script of every pair without an error, in pair order.
    QString Script() const;
    /// Writes Script() into a file, a statement at a time, whole or not at all.
    bool WriteScript(const QString& path, QString* error) const;
    /// The length of Script() in characters.
    qint64 ScriptLength() const;
    bool HasErrors() const;
    /// True when there is something to apply and no pair reported an error.
    bool CanApply() const;
    int TotalInserted() const { return total(&TDataSyncPair::Inserted); }
    int TotalDeleted() const { return total(&TDataSyncPair::Deleted); }
    int TotalUpdated() const { return total(&TDataSyncPair::Updated); }
    /// The summary as tab-separated text: a header line "Table name", "Insert", "Delete",
    /// "Update", "Status", then one line per pair; tabs and line breaks in names become blanks.
    QString SummaryText() const;

    /// Runs each pair's statements on the target connection, one transaction per pair,
    /// statement by statement; stops at the first failure (that pair is rolled back) or, between
    /// pairs, when `cancel` is set.
    TDataSyncApplyResult Apply(const std::atomic<bool>& cancel);
    /// Before an Apply that may be cancelled inside a pair: readies a second session to the
    /// target (on the calling thread).
    void PrepareCancel();
    /// While Apply runs on another thread: ends its target session from the second one, so the
    /// statement in progress stops and the server rolls the pair's transaction back. Apply then
    /// reports a cancel (with the cancel flag set). False when there was nothing to end.
    bool CancelApply();

private:
    void log(const QString& line) const;
    int total(int TDataSyncPair::*count) const;
    bool open(QString* error);
    std::unique_ptr<TMyConnection> m_source, m_target, m_canceller;
    std::atomic<quint64> m_applySession{0};  ///< the target session's id while Apply runs
    QString m_sourceDb, m_targetDb;
    QList<TDataSyncPair> m_pairs;
};
