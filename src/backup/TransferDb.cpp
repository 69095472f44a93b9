#include "backup/TransferDb.h"

#include "backup/BackupQueries.h"

#include "backup/MyDump.h"
#include "backup/MyDumpNames.h"
#include "backup/MyDumpText.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "editor/MyScript.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>

#include <memory>
#include <stdexcept>

namespace {

/// The scripts are written with back-quoted names and backslash-escaped literals: the target
/// session runs them without the flags that read those otherwise (ANSI_QUOTES,
/// NO_BACKSLASH_ESCAPES) and gets its own mode back when the transfer ends, however it ends.
class PlainQuotingOnTheTarget {
public:
    explicit PlainQuotingOnTheTarget(TMyConnection* target) : FTarget(target)
    {
        FMode = QueryColumn(target, QStringLiteral("SELECT @@SESSION.sql_mode")).value(0);
        const QString plain = MySQLText::PlainQuotingSqlMode(FMode);
        if (plain == FMode)
            return;
        target->ExecSQL(QStringLiteral("SET SESSION sql_mode = %1").arg(MySQLText::Literal(plain)));
        FRestore = true;
    }
    ~PlainQuotingOnTheTarget()
    {
        // A lost connection stays closed: the mode went with its session.
        if (!FRestore || !FTarget->Connected())
            return;
        try {
            FTarget->ExecSQL(QStringLiteral("SET SESSION sql_mode = %1").arg(MySQLText::Literal(FMode)));
        } catch (...) {
        }
    }
    PlainQuotingOnTheTarget(const PlainQuotingOnTheTarget&) = delete;
    PlainQuotingOnTheTarget& operator=(const PlainQuotingOnTheTarget&) = delete;

private:
    TMyConnection* FTarget;
    QString FMode;
    bool FRestore = false;
};

} // namespace

void TTransferDb::log(const QString& line)
{
    if (OnLog)
        OnLog(line);
}

void TTransferDb::recoverTarget()
{
    if (!FTarget->Connected())
        return; // lost: the locks and checks went with the session, and no new one is opened here
    // A failed script may stop between LOCK TABLES and UNLOCK TABLES, or with checks off.
    for (const char* sql : {"UNLOCK TABLES", "SET FOREIGN_KEY_CHECKS = 1", "SET UNIQUE_CHECKS = 1"}) {
        try {
            FTarget->ExecSQL(QString::fromLatin1(sql));
        } catch (const std::exception&) {
        }
    }
}

QString TTransferDb::lostMessage(const QString& sourceDb, const QString& targetDb, const QString& object)
{
    QString what = QStringLiteral("The connection to the target server was lost");
    if (!object.isEmpty())
        what += QStringLiteral(" while %1 was transferred").arg(TMyDumpNames::QuoteIdent(object));
    QString rows;
    bool table = false;
    if (!object.isEmpty()) {
        try {
            table = !QueryColumn(FSource, QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 "
                                                         "AND TABLE_NAME = %2 AND TABLE_TYPE = 'BASE TABLE'")
                                              .arg(TMyDumpNames::StringLiteral(sourceDb), TMyDumpNames::StringLiteral(object)))
                         .isEmpty();
        } catch (const std::exception&) {
        }
    }
    if (table) {
        // Counted on a session opened for this alone, then closed: nothing more is sent there.
        QString arrived, total;
        try {
            FTarget->Open();
            arrived = QueryColumn(FTarget, QStringLiteral("SELECT COUNT(*) FROM %1.%2")
                                               .arg(TMyDumpNames::QuoteIdent(targetDb), TMyDumpNames::QuoteIdent(object)))
                          .value(0);
        } catch (const std::exception& e) {
            arrived.clear();
            rows = QStringLiteral(" (the rows that arrived could not be counted: %1)").arg(QString::fromUtf8(e.what()));
        }
        try {
            FTarget->Close();
        } catch (const std::exception&) {
        }
        try {
            total = QueryColumn(FSource, QStringLiteral("SELECT COUNT(*) FROM %1.%2")
                                             .arg(TMyDumpNames::QuoteIdent(sourceDb), TMyDumpNames::QuoteIdent(object)))
                        .value(0);
        } catch (const std::exception&) {
        }
        if (!arrived.isEmpty())
            rows = total.isEmpty() ? QStringLiteral(": %1 of its rows arrived, the table on the target is incomplete").arg(arrived)
                                   : QStringLiteral(": %1 of its %2 rows arrived, the table on the target is incomplete")
                                         .arg(arrived, total);
    }
    return what + rows + QStringLiteral(". The transfer stopped there: nothing after it was transferred.");
}

QString TTransferDb::TargetProblem(const QString& database) const
{
    if (database.trimmed().isEmpty())
        return QStringLiteral("No target database is given: enter the name of an existing database of the target server.");
    const QStringList found =
        QueryColumn(FTarget, QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = %1")
                                 .arg(TMyDumpNames::StringLiteral(database)));
    if (found.isEmpty())
        return QStringLiteral("The target database %1 does not exist on the target server: create it first.")
            .arg(TMyDumpNames::QuoteIdent(database));
    return QString();
}

namespace {

/// The object a statement of the dump belongs to (its back-quoted name), empty for statements
/// that name none (SET, UNLOCK TABLES, DELIMITER).
QString objectOf(const QString& sql)
{
    static const QRegularExpression comments(QStringLiteral(R"(^(?:\s+|--[^\n]*\n|#[^\n]*\n|/\*(?!!)[\s\S]*?\*/)*)"));
    static const QRegularExpression named(
        QStringLiteral(R"(^(?:(?:CREATE|DROP)\b(?:[^`'"]|`(?:[^`]|``)*`|'(?:[^'\\]|\\.|'')*')*?\b(?:TABLE|VIEW|SEQUENCE|PROCEDURE|FUNCTION)\s+)"
                       R"((?:IF\s+(?:NOT\s+)?EXISTS\s+)?|(?:INSERT|REPLACE)\s+(?:IGNORE\s+|DELAYED\s+)?INTO\s+)"
                       R"(|(?:LOCK\s+TABLES|ALTER\s+TABLE|TRUNCATE\s+TABLE)\s+|DO\s+SETVAL\s*\(\s*)(`(?:[^`]|``)+`))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch lead = comments.match(sql);
    const QRegularExpressionMatch m =
        named.match(sql, lead.capturedLength(), QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch())
        return QString();
    return TMyDumpNames::Unquote(m.captured(1));
}

} // namespace

QStringList TTransferDb::Run(const QString& sourceDb, const QStringList& tablesAndViews, const QStringList& routines,
                             const TTransferChoice& choice)
{
    QStringList failures;
    const QString targetDb = FTarget->Database();
    const QString problem = TargetProblem(targetDb);
    if (!problem.isEmpty()) {
        log(QStringLiteral(" Errors  \n") + problem);
        log(QStringLiteral("process finished with errors"));
        return {problem};
    }
    const PlainQuotingOnTheTarget plainQuoting(FTarget);

    TMyDumpObjects objects;
    if (choice.Tables)
        objects |= doTables;
    if (choice.Data)
        objects |= doData;
    if (choice.Views)
        objects |= doViews;
    if (choice.Routines && !routines.isEmpty())
        objects |= doStoredProcs;
    QStringList names;
    if (objects & (doTables | doData | doViews))
        for (const QString& n : tablesAndViews)
            names << TMyDumpNames::QuoteIdent(n);
    if (names.isEmpty())
        objects &= ~TMyDumpObjects(doTables | doData | doViews);
    QStringList quotedProcs;
    for (const QString& n : routines)
        quotedProcs << TMyDumpNames::QuoteIdent(n);

    // The objects as the dump writes them, for the log and the progress.
    QStringList order;
    QHash<QString, QString> errors; // object -> its first error
    if (objects) {
        TMyDump dump;
        dump.SetConnection(FSource);
        dump.SetDatabase(sourceDb);
        dump.SetObjects(objects);
        dump.Options().GenerateHeader = false;
        dump.Options().DisableKeys = true;
        dump.Options().UseExtSyntax = true;
        dump.Options().AddDrop = choice.Drop;
        dump.Options().AddLock = true;
        dump.SetTableNameList(names);
        dump.SetStoredProcNames(quotedProcs.join(QLatin1Char(',')));
        QString last;
        dump.OnBackupProgress = [&](TMyDump&, const QString& object, int, int, int percent) {
            if (OnReading)
                OnReading(TMyDumpNames::Unquote(object), percent);
            if (object == last)
                return;
            last = object;
            log(QStringLiteral("Export table ....... ") + TMyDumpNames::Unquote(object));
        };
        // Through a temporary file, read back statement by statement: memory stays the same
        // whatever the size of the tables. One run: one snapshot and the writer's order.
        QTemporaryFile file;
        if (!file.open())
            throw std::runtime_error(QStringLiteral("Cannot create a temporary file: %1").arg(file.errorString()).toStdString());
        try {
            dump.BackupToStream(&file);
        } catch (const EMyDumpIncomplete& e) {
            // The rest was written: what was left out is named, the rest goes over.
            for (const QString& m : dump.Messages())
                if (!m.startsWith(QLatin1String("Warning: "))) {
                    log(QStringLiteral(" Errors  \n") + m);
                    failures << m;
                }
        }
        file.seek(0);

        TMyScript runner;
        runner.SetConnection(FTarget);
        runner.SetDevice(&file);
        QString current;
        bool stopped = false;
        runner.BeforeExecute = [&](TMyScript& sender, QString& sql, bool& omit) {
            if (OnStatement)
                OnStatement(file.size() > 0 ? int(file.pos() * 100 / file.size()) : 0);
            if (omit)
                return;
            const QString object = objectOf(sql);
            if (!object.isEmpty() && object != current) {
                current = object;
                if (!order.contains(object)) {
                    if (OnProgress && !OnProgress(object, int(order.size()), int(names.size() + quotedProcs.size()))) {
                        stopped = true;
                        omit = true;
                        sender.BreakExec();
                        return;
                    }
                    order << object;
                    log(QStringLiteral("Transfer ....... ") + object);
                }
            }
            // Definitions name their own database (a sequence default as `src`.`seq`, a routine's
            // body as written): on the target they name the target's.
            if (sql.contains(QLatin1Char('.')) && !sql.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive))
                sql = TMyDumpText::WithDatabase(sql, sourceDb, targetDb);
        };
        // A lost target connection ends the run: the driver would open a new session for the
        // next statement, without the script's settings (sql_mode, time zone, character set,
        // checks) and without its locks, so the rest would land changed or not at all.
        bool lost = false;
        runner.OnError = [&](TMyScript&, const std::exception& e, const QString&, TErrorAction& action) {
            action = eaContinue;
            if (!FTarget->Connected()) {
                lost = true;
                action = eaAbort;
            }
            const QString key = current.isEmpty() ? QStringLiteral("script") : current;
            if (!errors.contains(key)) {
                errors.insert(key, QString::fromUtf8(e.what()));
                log(QStringLiteral(" Errors  \n") + QString::fromUtf8(e.what()));
            }
        };
        try {
            runner.Execute();
        } catch (const std::exception& e) {
            const QString key = current.isEmpty() ? QStringLiteral("script") : current;
            if (!errors.contains(key)) {
                errors.insert(key, QString::fromUtf8(e.what()));
                log(QStringLiteral(" Errors  \n") + QString::fromUtf8(e.what()));
            }
        }
        if (lost || !FTarget->Connected()) {
            const QString key = current.isEmpty() ? QStringLiteral("script") : current;
            const QString message = lostMessage(sourceDb, targetDb, current);
            errors.insert(key, errors.contains(key) ? errors.value(key) + QLatin1Char('\n') + message : message);
            log(QStringLiteral(" Errors  \n") + message);
        }
        recoverTarget();
        if (stopped)
            log(QStringLiteral("Stopped by the user"));
        for (const QString& object : order)
            if (errors.contains(object))
                failures << QStringLiteral("%1: %2").arg(object, errors.value(object));
        if (errors.contains(QStringLiteral("script")))
            failures << QStringLiteral("script: %1").arg(errors.value(QStringLiteral("script")));
    }
    // What the transfer does not move is named, so that nobody takes the target for complete.
    QStringList left;
    try {
        const QString schema = TMyDumpNames::StringLiteral(sourceDb);
        for (const QString& n : QueryColumn(FSource, QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS "
                                                                    "WHERE TRIGGER_SCHEMA = %1 ORDER BY TRIGGER_NAME").arg(schema)))
            left << QStringLiteral("TRIGGER ") + TMyDumpNames::QuoteIdent(n);
        for (const QString& n : QueryColumn(FSource, QStringLiteral("SELECT EVENT_NAME FROM information_schema.EVENTS "
                                                                    "WHERE EVENT_SCHEMA = %1 ORDER BY EVENT_NAME").arg(schema)))
            left << QStringLiteral("EVENT ") + TMyDumpNames::QuoteIdent(n);
    } catch (const std::exception& e) {
        log(QStringLiteral("The triggers and events of the source could not be listed: ") + QString::fromUtf8(e.what()));
    }
    if (!left.isEmpty())
        log(QStringLiteral("Not transferred (the transfer moves tables, views and routines only): ") + left.join(QStringLiteral(", ")));
    NotTransferred = left;
    log(failures.isEmpty() ? QStringLiteral("process finished without errors")
                           : QStringLiteral("process finished with errors"));
    return failures;
}
