/*
 * Compares table pairs of two databases and applies the resulting statements to the target.
 * Compare opens both private connections, fills a temporary-file spool per pair and numbers the
 * script lines; Script, ScriptLength, WriteScript and Apply then re-read those spools from the
 * start. A spool has a single read position, so these readers must not overlap. Apply works pair
 * by pair and marks the finished ones, so a later call goes on with the rest. CancelApply acts
 * from another thread through the session id Apply publishes, and needs PrepareCancel first.
 */
#include "sync/wizards/DataSyncRun.h"

#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "platform/AppPaths.h"
#include "sync/data/DataScript.h"
#include "sync/data/TableDataComparer.h"
#include "sync/engine/MySQLExec.h"
#include "sync/engine/Statement.h"

#include <QSaveFile>
#include <stdexcept>

namespace {

/// Raised from the comparer's progress event to end a pair when the user cancels.
class ECancelled : public std::runtime_error {
public:
    ECancelled() : std::runtime_error("Cancelled by the user.") {}
};

/// The server's estimate of a table's rows (for the progress bars); 0 when unknown.
qint64 estimatedRows(TMyConnection* conn, const QString& table)
{
    try {
        TMyQuery q(conn);
        q.SetParamCheck(false);
        q.SetSQL(QStringLiteral("SELECT IFNULL(TABLE_ROWS, 0) FROM information_schema.TABLES "
                                "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ")
                 + conn->QuoteString(table));
        q.Open();
        return q.Eof() ? 0 : q.StringValue(0, 0).toLongLong();
    } catch (const std::exception&) {
        // The estimate only scales a progress bar, so a failed query must not stop the comparison.
        return 0;
    }
}

/// A pair's statements sent as one multi-statement batch: over the HTTP tunnel every request
/// ends with its transaction rolled back, so the pair's transaction has to open and commit in
/// one request. The server stops at the first failing statement and the tunnel rolls the
/// transaction back.
TDataScriptResult executeAsBatch(TDataStatementSpool& spool, qint64 firstLine, TMyConnection* connection)
{
    TDataScriptResult r;
    QStringList texts;
    QList<qint64> lines;
    qint64 line = firstLine;
    QString sql;
    if (!spool.Rewind()) {
        r.Error = QStringLiteral("Cannot read the statements back from their temporary file.");
        return r;
    }
    // Blank statements are not sent but still advance the line, because the script text contains
    // them. The two lists grow together, so one statement index finds both the text and its line.
    while (spool.Next(sql)) {
        const QString text = sql.trimmed();
        if (!text.isEmpty()) {
            texts << text;
            lines << line;
        }
        line += TDataStatementSpool::ScriptLines(sql);
    }
    // Nothing to send counts as success.
    if (texts.isEmpty()) {
        r.Ok = true;
        return r;
    }
    int failed = -1;
    try {
        r.Executed = int(connection->ExecuteBatch(texts.join(QStringLiteral(";\n"))).size());
        r.Ok = true;
        return r;
    } catch (const EMyError& e) {
        failed = e.StatementIndex();
        r.Error = e.Message();
    } catch (const EAbort& e) {
        failed = e.StatementIndex();
        r.Error = e.Message();
    } catch (const std::exception& e) {
        r.Error = QString::fromUtf8(e.what());
    }
    // The failing index equals the number of statements that ran before it: index 2 means that 0
    // and 1 were executed. An unknown index, -1, becomes 0.
    r.Executed = std::max(0, failed);
    // Only an index inside the batch can be traced to a line. The number is filled in first and
    // both texts in one call, so a "%3" in the server's message is not taken for a place marker.
    if (failed >= 0 && failed < texts.size()) {
        r.ErrorLine = int(lines[failed]);
        r.Error = QStringLiteral("Line %1: %2\r\n%3").arg(r.ErrorLine).arg(r.Error, StatementExcerpt(texts[failed]));
    }
    // A failure here is swallowed so that the caller still sees the error that stopped the batch.
    try {
        connection->ExecSQL(QStringLiteral("ROLLBACK"));
    } catch (...) {
    }
    return r;
}

// Keeps a value inside its cell of the tab-separated summary; "\r\n" becomes two blanks.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

bool TDataStatementSpool::Open()
{
    m_stream.setByteOrder(QDataStream::LittleEndian);  // texts are written as they are held, not swapped
    return m_file.open();
}

void TDataStatementSpool::Add(const QString& sql)
{
    // Writing goes on at the file's current position, which reading moves as well, so every Add
    // has to come before the first Rewind.
    m_stream << sql;
    ++m_count;
    m_lines += ScriptLines(sql);
}

qint64 TDataStatementSpool::ScriptLines(const QString& sql)
{
    return sql.count(QLatin1Char('\n')) + 2;  // ";" and an empty line follow each statement
}

bool TDataStatementSpool::WriteScriptText(QIODevice& out, const QString& sql)
{
    // In slices, "\r\n" as "\n": a long statement is never copied whole.
    constexpr qsizetype slice = 1 << 20;
    QString part;
    for (qsizetype at = 0; at < sql.size();) {
        // A slice holds 1,048,576 UTF-16 units, or one more when its last unit is the first half
        // of a surrogate pair; converting the halves separately would spoil the character.
        qsizetype end = std::min(sql.size(), at + slice);
        if (end < sql.size() && sql[end - 1].isHighSurrogate())
            ++end;  // a character is never split
        part = sql.mid(at, end - at);
        part.remove(u'\r');
        if (out.write(part.toUtf8()) < 0)
            return false;
        at = end;
    }
    return out.write(";\n\n") >= 0;
}

bool TDataStatementSpool::Rewind()
{
    // The stream keeps a failed status until it is reset, and nothing here resets it, so after one
    // failed write or read every later Rewind returns false.
    m_read = 0;
    m_file.flush();
    return m_stream.status() == QDataStream::Ok && m_file.seek(0);
}

bool TDataStatementSpool::Next(QString& sql)
{
    // The count ends the reading, not the end of the file: running past the end would leave a
    // failed status on the stream and block the next Rewind.
    if (m_read >= m_count)
        return false;
    m_stream >> sql;
    if (m_stream.status() != QDataStream::Ok)
        return false;
    ++m_read;
    return true;
}

QString TDataStatementSpool::ScriptText(const QString& sql)
{
    QString text = sql;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text + QStringLiteral(";\n\n");
}

QString TDataSyncApplyResult::Report() const
{
    QStringList lines;
    if (Ok)
        lines << QStringLiteral("The script was applied: %1 statements.").arg(Statements);
    else if (Cancelled)
        lines << QStringLiteral("The apply was cancelled.");
    else
        lines << QStringLiteral("The apply stopped at an error.");
    // Pairs committed before the stop stay committed, so the user has to learn which ones they
    // are.
    if (!Ok)
        lines << (AppliedPairs.isEmpty() ? QStringLiteral("No table pair was applied.")
                                         : QStringLiteral("Applied and committed: ") + AppliedPairs.join(QStringLiteral(", ")) + QLatin1Char('.'));
    // A cancel inside a pair gives this line as well as the cancel line above.
    if (!FailedPair.isEmpty())
        lines << QStringLiteral("Table pair %1 was rolled back: %2").arg(FailedPair, Error);
    return lines.join(QLatin1Char('\n'));
}

TDataSyncRun::TDataSyncRun(const TMyConnection& source, const QString& sourceDatabase,
                           const TMyConnection& target, const QString& targetDatabase)
    : m_source(source.CreateCopy()), m_target(target.CreateCopy()), m_sourceDb(sourceDatabase), m_targetDb(targetDatabase)
{
    m_source->SetDatabase(sourceDatabase);
    m_target->SetDatabase(targetDatabase);
}

TDataSyncRun::~TDataSyncRun() = default;

QList<QPair<QString, QString>> TDataSyncRun::PairTables(const QStringList& source, const QStringList& target,
                                                        bool caseInsensitive)
{
    // For source "Users" and targets "USERS", "Users" the first target is only remembered and the
    // second replaces it. If no exact match follows, the first one differing in case stays.
    QList<QPair<QString, QString>> pairs;
    for (const QString& s : source) {
        QString found;
        for (const QString& t : target) {
            if (t == s) {  // an exact match wins over one that differs in letter case only
                found = t;
                break;
            }
            if (caseInsensitive && found.isEmpty() && t.compare(s, Qt::CaseInsensitive) == 0)
                found = t;
        }
        if (!found.isEmpty())
            pairs.append({s, found});
    }
    return pairs;
}

QString TDataSyncRun::SanitizedFileName(const QString& name)
{
    // Letters and digits of any script are kept, so "my db.1" becomes "my_db_1". Different names
    // can give the same result: "a b" and "a.b" both end as "a_b".
    QString out;
    for (const QChar c : name)
        out += (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')) ? c : QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString TDataSyncRun::WizardFile(const QString& name)
{
    return AppPaths::userFile(QStringLiteral("sync/data/") + name);
}

QString TDataSyncRun::DefaultResultFile(const QString& sourceDatabase)
{
    return WizardFile(QStringLiteral("SynSQL") + SanitizedFileName(sourceDatabase) + QStringLiteral(".sql"));
}

QStringList TDataSyncRun::BaseTables(TMyConnection* connection, const QString& database)
{
    TMyQuery q(connection);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("SHOW FULL TABLES FROM ") + MySQLText::QuoteIdentifier(database)
             + QStringLiteral(" WHERE Table_type <> 'VIEW'"));
    q.Open();
    QStringList names;
    // RecNo counts from one, while the row argument of StringValue counts from zero.
    for (; !q.Eof(); q.Next())
        names << q.StringValue(q.RecNo() - 1, 0);
    return names;
}

QString TDataSyncRun::ApplyConfirmationText(const QString& server) const
{
    return QStringLiteral("Apply the script to database %1 on %2?\n\n"
                          "Rows to delete: %3\nRows to insert: %4\nRows to update: %5\n\n"
                          "Each table pair is applied in a transaction of its own.")
        .arg(m_targetDb, server).arg(TotalDeleted()).arg(TotalInserted()).arg(TotalUpdated());
}

bool TDataSyncRun::WriteTextFile(const QString& path, const QString& text, QString* error)
{
    // QSaveFile writes to a temporary file that replaces the target only on commit; any earlier
    // failure leaves an existing file as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString());
    return false;
}

void TDataSyncRun::log(const QString& line) const
{
    if (OnLog)
        OnLog(line);
}

// The error pointer must not be null here; Compare, whose own one may be, passes a local string.
bool TDataSyncRun::open(QString* error)
{
    try {
        m_source->Open();
        m_target->Open();
        return true;
    } catch (const EDatabaseError& e) {
        *error = e.Message();
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
    }
    return false;
}

bool TDataSyncRun::Compare(const QList<QPair<QString, QString>>& pairs, const std::atomic<bool>& cancel, QString* error)
{
    // Earlier results go first, together with their applied marks, even when opening the
    // connections then fails.
    m_pairs.clear();
    QString why;
    if (!open(&why)) {
        if (error)
            *error = why;
        return false;
    }
    // Rows without a source are filtered out beforehand so that the count given to OnPair matches
    // the pairs really compared.
    QList<QPair<QString, QString>> work;
    for (const auto& p : pairs)
        if (!p.first.isEmpty())
            work << p;
    for (int i = 0; i < work.size(); ++i) {
        // A cancel returns false and leaves the error text untouched; the caller tells it from a
        // failure by its own flag.
        if (cancel)
            return false;
        TDataSyncPair pair;
        pair.Source = work[i].first;
        pair.Target = work[i].second;
        if (OnPair)
            OnPair(i, int(work.size()), pair.Caption());
        // Shared because the pair is copied into the list while the spool, owning a file, cannot
        // be copied. The temporary file goes away with the last holder.
        auto spool = std::make_shared<TDataStatementSpool>();
        if (!spool->Open()) {
            if (error)
                *error = QStringLiteral("Cannot create a temporary file for the statements.");
            return false;
        }
        // The callbacks below hold references to this round's pair and spool, so the comparer must
        // not outlive them.
        TTableDataComparer cmp;
        cmp.DBCConnectionMaster = m_source.get();
        cmp.DBCConnectionTarget = m_target.get();
        cmp.TableNameMaster = pair.Source;
        cmp.TableNameTarget = pair.Target;
        // Each statement goes to the pair's file as it is built: nothing accumulates in memory.
        cmp.OnAddResultSQL = [&](bool& accept, const QString& sql, TStatType) {
            if (accept)
                spool->Add(sql);
        };
        // Warnings (columns of one side only, values the target keeps with fewer digits) reach
        // the log; the comparer's other lines are its own progress.
        cmp.OnLogNextLine = [&](QObject*, const QString& text) {
            if (text.startsWith(QLatin1String("Warning: ")) && !cancel)
                log(text);
        };
        // The first error is kept as the pair's reason and later ones are only logged. After a
        // cancel the log stays quiet, since errors may then be mere results of stopping.
        cmp.OnErrorMessage = [&](QObject*, const QString& text) {
            if (pair.Error.isEmpty())
                pair.Error = text;
            if (!cancel)
                log(QStringLiteral("Error compare tables ") + pair.Source + QStringLiteral(" and ")
                    + (pair.Target.isEmpty() ? QStringLiteral("(no target table)") : pair.Target) + QStringLiteral(": ") + text);
        };
        // The server's row count is approximate, so the maximum grows with the position: with an
        // estimate of 1000 and row 1200 the bar shows 1200 of 1200.
        const qint64 sourceMax = estimatedRows(m_source.get(), pair.Source);
        const qint64 targetMax = pair.Target.isEmpty() ? 0 : estimatedRows(m_target.get(), pair.Target);
        cmp.OnProgress = [&](qint64 master, qint64 target) {
            if (cancel)
                throw ECancelled();
            if (OnSourceProgress)
                OnSourceProgress(master, std::max(master, sourceMax));
            if (OnTargetProgress)
                OnTargetProgress(target, std::max(target, targetMax));
        };
        const bool ok = cmp.CompareData();
        // The interrupted pair is not added to the list, because its counts and statements are
        // incomplete.
        if (cancel)
            return false;
        pair.Compared = true;
        // Both signs must agree: a comparison that ran through but counted errors is still a
        // failure. Such a pair keeps zero counts and no statements, and makes HasErrors block the
        // whole apply.
        pair.Ok = ok && cmp.Errors == 0;
        if (pair.Ok) {
            pair.Inserted = cmp.RecInserted;
            pair.Deleted = cmp.RecDeleted;
            pair.Updated = cmp.RecUpdated;
            // Without row changes the spool is dropped whatever it holds, so the scripts and Apply
            // pass over the pair.
            if (pair.Inserted + pair.Deleted + pair.Updated > 0)
                pair.Statements = spool;
            log(QStringLiteral("Compare tables ") + pair.Source + QStringLiteral(" and ") + pair.Target
                + QStringLiteral(" finalized without errors"));
        } else if (pair.Error.isEmpty()) {
            pair.Error = QStringLiteral("The comparison failed.");
        }
        m_pairs << pair;
    }
    // Each pair's first line in Script(), so an apply error names the line the user sees.
    qint64 line = 1;
    for (TDataSyncPair& p : m_pairs)
        if (p.Statements) {
            p.FirstLine = line;
            line += p.Statements->Lines();
        }
    return true;
}

QString TDataSyncRun::Script() const
{
    // Every statement ends with ";" (COMMIT included), so the text runs in any client.
    QString text;
    QString sql;
    for (const TDataSyncPair& p : m_pairs)
        if (p.Statements && p.Statements->Rewind())
            while (p.Statements->Next(sql))
                text += TDataStatementSpool::ScriptText(sql);
    return text;
}

qint64 TDataSyncRun::ScriptLength() const
{
    // Each statement gains three characters, ";" and two line breaks, and loses its carriage
    // returns: "a\r\nb" counts 4 - 1 + 3 = 6, the length of "a\nb;\n\n".
    qint64 length = 0;
    QString sql;
    for (const TDataSyncPair& p : m_pairs)
        if (p.Statements && p.Statements->Rewind())
            while (p.Statements->Next(sql))
                length += sql.size() - sql.count(QLatin1Char('\r')) + 3;
    return length;
}

bool TDataSyncRun::WriteScript(const QString& path, QString* error) const
{
    QSaveFile file(path);
    // With no statements at all an empty file is still written and reported as success.
    bool ok = file.open(QIODevice::WriteOnly);
    QString sql;
    for (const TDataSyncPair& p : m_pairs) {
        if (!ok || !p.Statements)
            continue;
        // Leaving without a commit discards what was written so far.
        if (!p.Statements->Rewind()) {
            ok = false;
            break;
        }
        while (ok && p.Statements->Next(sql))
            ok = TDataStatementSpool::WriteScriptText(file, sql);
    }
    if (ok && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("Cannot write the file %1: %2").arg(path, file.errorString());
    return false;
}

bool TDataSyncRun::HasErrors() const
{
    // A pair is not Ok until its comparison succeeds; an empty list has no errors.
    for (const TDataSyncPair& p : m_pairs)
        if (!p.Ok)
            return true;
    return false;
}

bool TDataSyncRun::CanApply() const
{
    if (HasErrors())
        return false;
    // Pairs already applied do not count, so this turns false once everything has been committed.
    for (const TDataSyncPair& p : m_pairs)
        if (p.Statements && !p.Applied)
            return true;
    return false;
}

int TDataSyncRun::total(int TDataSyncPair::*count) const
{
    // The member pointer picks the counter, so the three public totals share this loop.
    int n = 0;
    for (const TDataSyncPair& p : m_pairs)
        n += p.*count;
    return n;
}

QString TDataSyncRun::SummaryText() const
{
    QString text = QStringLiteral("Table name\tInsert\tDelete\tUpdate\tStatus\n");
    for (const TDataSyncPair& p : m_pairs) {
        text += oneLine(p.Caption()) + QLatin1Char('\t') + QString::number(p.Inserted) + QLatin1Char('\t')
            + QString::number(p.Deleted) + QLatin1Char('\t') + QString::number(p.Updated) + QLatin1Char('\t')
            + (p.Ok ? QStringLiteral("OK") : QStringLiteral("Error: ") + oneLine(p.Error)) + QLatin1Char('\n');
    }
    return text;
}

TDataSyncApplyResult TDataSyncRun::Apply(const std::atomic<bool>& cancel)
{
    TDataSyncApplyResult r;
    // One failed pair holds back all the others, even those with complete statements.
    if (HasErrors()) {
        r.Error = QStringLiteral("A table pair reported an error; nothing is applied.");
        return r;
    }
    QString why;
    if (!open(&why)) {
        r.Error = why;
        return r;
    }
    try {
        // The database the comparison read as the target, current before anything runs.
        m_target->SetDatabase(m_targetDb);
        // Publishing the id lets CancelApply find this session, so it can only be read after the
        // open above. Each return below sets it back to 0, so that a late cancel does not end a
        // connection that is no longer applying.
        m_applySession = m_target->ThreadId();
    } catch (const EDatabaseError& e) {
        r.Error = e.Message();
        return r;
    }
    // Only pending pairs are counted, so the progress is also right when an earlier apply stopped
    // halfway.
    int count = 0, index = 0;
    for (const TDataSyncPair& p : std::as_const(m_pairs))
        count += p.Statements && !p.Applied;
    for (TDataSyncPair& p : m_pairs) {
        if (!p.Statements || p.Applied)
            continue;
        // Between pairs no transaction of the script is under way, so stopping here needs no
        // rollback; the pairs already done stay committed.
        if (cancel) {
            m_applySession = 0;
            r.Cancelled = true;
            return r;
        }
        if (OnPair)
            OnPair(index++, count, p.Caption());
        log(QStringLiteral("Applying ") + p.Caption());
        TDataScriptResult done;
        // Over HTTP the pair has to travel in a single request; otherwise its statements are read
        // from the spool and run one at a time on the open session.
        if (m_target->Options().Protocol == mpHttp) {
            done = executeAsBatch(*p.Statements, p.FirstLine, m_target.get());
        } else if (!p.Statements->Rewind()) {
            done.Error = QStringLiteral("Cannot read the statements back from their temporary file.");
        } else {
            log(QStringLiteral("Updating target database..."));
            qint64 line = p.FirstLine;
            done = ExecuteStatements(m_target.get(), [&](QString& sql, int& at) {
                if (!p.Statements->Next(sql))
                    return false;
                at = int(line);
                line += TDataStatementSpool::ScriptLines(sql);
                return true;
            });
            log(done.Ok ? QStringLiteral("< Script executed succesfully! >") : QStringLiteral("< Script executed: 1 errors... >"));
        }
        if (!done.Ok)
            log(QStringLiteral("Error: ") + done.Error);
        // Statements of a failing pair are included, although their effect is rolled back.
        r.Statements += done.Executed;
        if (!done.Ok) {
            m_applySession = 0;
            // A session ended by CancelApply shows up here as an ordinary statement error, and
            // only the flag tells the two apart. It therefore has to be set before CancelApply is
            // called.
            r.Cancelled = cancel;
            r.FailedPair = p.Caption();
            r.Error = r.Cancelled ? QStringLiteral("cancelled by the user.") : done.Error;
            return r;
        }
        // Set only after the whole pair succeeded; a repeated Apply would otherwise run its
        // statements again or skip unfinished ones.
        p.Applied = true;
        r.AppliedPairs << p.Caption();
    }
    m_applySession = 0;
    r.Ok = true;
    return r;
}

void TDataSyncRun::PrepareCancel()
{
    // Only the copy is made here, before Apply starts using the target connection on another
    // thread; it is opened when a cancel is requested.
    m_canceller = m_target->CreateCopy();
}

bool TDataSyncRun::CancelApply()
{
    // The id is read once, since Apply may reset it to 0 between the test and its use in the
    // statement.
    const quint64 session = m_applySession;
    if (!m_canceller || session == 0)
        return false;
    try {
        m_canceller->Open();
        // The target's own connection is busy with the running statement, so the order to end it
        // has to come from a second session.
        m_canceller->ExecSQL(QStringLiteral("KILL CONNECTION %1").arg(session));
        return true;
    } catch (const std::exception&) {
        return false;  // the session ended by itself meanwhile
    }
}
