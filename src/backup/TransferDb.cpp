#include "backup/TransferDb.h"

#include "backup/BackupQueries.h"

#include "backup/MyDump.h"
#include "backup/MyDumpNames.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "editor/MyScript.h"

#include <QSet>
#include <QTemporaryFile>

#include <memory>
#include <stdexcept>

void TTransferDb::log(const QString& line)
{
    if (OnLog)
        OnLog(line);
}

void TTransferDb::runScript(QIODevice* script)
{
    TMyScript runner;
    runner.SetConnection(FTarget);
    runner.SetDevice(script);
    runner.OnError = [](TMyScript&, const std::exception&, const QString&, TErrorAction& action) {
        action = eaFail;
    };
    runner.Execute();
}

void TTransferDb::recoverTarget()
{
    // A failed script may stop between LOCK TABLES and UNLOCK TABLES, or with checks off.
    for (const char* sql : {"UNLOCK TABLES", "SET FOREIGN_KEY_CHECKS = 1", "SET UNIQUE_CHECKS = 1"}) {
        try {
            FTarget->ExecSQL(QString::fromLatin1(sql));
        } catch (const std::exception&) {
        }
    }
}

QStringList TTransferDb::Run(const QString& sourceDb, const QStringList& tablesAndViews, const QStringList& routines,
                             const TTransferChoice& choice)
{
    QStringList failures;
    const QStringList viewNames =
        QueryColumn(FSource, QStringLiteral("SELECT TABLE_NAME FROM information_schema.VIEWS WHERE TABLE_SCHEMA = %1")
                                 .arg(TMyDumpNames::StringLiteral(sourceDb)));
    const QSet<QString> views(viewNames.begin(), viewNames.end());
    QStringList tables, viewList;
    for (const QString& n : tablesAndViews)
        (views.contains(n) ? viewList : tables) << n;

    const auto dumpOf = [&](TMyDumpObjects objects, const QStringList& names, const QStringList& procs) {
        TMyDump dump;
        dump.SetConnection(FSource);
        dump.SetDatabase(sourceDb);
        dump.SetObjects(objects);
        dump.Options().GenerateHeader = false;
        dump.Options().DisableKeys = true;
        dump.Options().UseExtSyntax = true;
        dump.Options().AddDrop = choice.Drop;
        dump.Options().AddLock = true;
        QStringList quoted;
        for (const QString& n : names)
            quoted << TMyDumpNames::QuoteIdent(n);
        dump.SetTableNameList(quoted);
        QStringList quotedProcs;
        for (const QString& n : procs)
            quotedProcs << TMyDumpNames::QuoteIdent(n);
        dump.SetStoredProcNames(quotedProcs.join(QLatin1Char(',')));
        // Through a temporary file, read back statement by statement: memory stays the same
        // whatever the size of the table.
        auto file = std::make_unique<QTemporaryFile>();
        if (!file->open())
            throw std::runtime_error(QStringLiteral("Cannot create a temporary file: %1").arg(file->errorString()).toStdString());
        dump.BackupToStream(file.get());
        file->seek(0);
        return file;
    };
    // Tables, then the views in one dump (the writer orders them by their dependencies), then routines.
    struct Step {
        QString name;
        TMyDumpObjects objects;
        QStringList names, procs;
    };
    QList<Step> steps;
    TMyDumpObjects tableObjects;
    if (choice.Tables)
        tableObjects |= doTables;
    if (choice.Data)
        tableObjects |= doData;
    if (tableObjects)
        for (const QString& t : tables)
            steps.append({t, tableObjects, {t}, {}});
    if (choice.Views && !viewList.isEmpty())
        steps.append({viewList.join(QStringLiteral(", ")), TMyDumpObjects(doViews), viewList, {}});
    if (choice.Routines)
        for (const QString& r : routines)
            steps.append({r, TMyDumpObjects(doStoredProcs), {}, {r}});

    int index = 0;
    for (const Step& step : steps) {
        if (OnProgress && !OnProgress(step.name, index, int(steps.size())))
            break;
        ++index;
        log(QStringLiteral("Export table ....... ") + step.name);
        try {
            const std::unique_ptr<QTemporaryFile> script = dumpOf(step.objects, step.names, step.procs);
            log(QStringLiteral("Transfer ....... ") + step.name);
            runScript(script.get());
        } catch (const std::exception& e) {
            const QString message = QString::fromUtf8(e.what());
            log(QStringLiteral(" Errors\n") + message);
            failures << QStringLiteral("%1: %2").arg(step.name, message);
            recoverTarget();
        }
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
