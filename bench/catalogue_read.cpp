// How long the structure synchronization takes to read one live database, side by side with a
// plain client loop over the same statements (the mariadb client running SHOW CREATE TABLE for
// every table), for 2,000 and 10,000 tables. Both sides run as whole processes (ours is this
// benchmark started again in a child mode) through bench_rusage, in turns A B A B for at least
// three pairs; printed: every pair, the median ratio ours / client with its spread and both peak
// memories.
//
// Usage: bench_catalogue_read [--tables N[,N...]] [--rounds N] [--keep]
//        bench_catalogue_read --script <database> <empty script> <out>  (the comparison against
//        an empty script: its script and log written to <out>, for checks between builds)
//   --tables  table counts (default 2000,10000)
//   --rounds  alternated pairs (default and least 3)
//   --keep    keep the generated databases (they are reused when present)
// Server settings come from TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD.
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "sync/wizards/SchemaCompareRun.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Server {
    QString host, user, password;
    int port = 0;
};

Server server()
{
    return {qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST", "127.0.0.1"), qEnvironmentVariable("TESSALY_TEST_MYSQL_USER"),
            qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"), qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT")};
}

std::unique_ptr<TMyConnection> connect(const Server& s, const QString& db = QString())
{
    auto c = std::make_unique<TMyConnection>();
    c->SetServer(s.host);
    c->SetPort(s.port);
    c->SetUsername(s.user);
    c->SetPassword(s.password);
    if (!db.isEmpty())
        c->SetDatabase(db);
    c->Open();
    return c;
}

/// Runs the mariadb client on a script; seconds taken, negative on failure.
double client(const Server& s, const QString& db, const QByteArray& script)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), s.password);
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("-h") + s.host,
                                        QStringLiteral("-P") + QString::number(s.port), QStringLiteral("-u") + s.user,
                                        QStringLiteral("-N"), QStringLiteral("-B"), db});
    if (!p.waitForStarted(10000))
        return -1;
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
        return -1;
    }
    return t.elapsed() / 1000.0;
}

/// A database of N tables of a dozen columns, keys and comments (made once, kept with --keep).
bool prepare(const Server& s, const QString& db, int tables)
{
    auto c = connect(s);
    TMyQuery q(c.get());
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1")
                 .arg(MySQLText::QuoteString(db)));
    q.Open();
    if (q.StringValue(0, 0).toInt() == tables)
        return true;
    c->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(MySQLText::QuoteIdentifier(db)));
    c->ExecSQL(QStringLiteral("CREATE DATABASE %1").arg(MySQLText::QuoteIdentifier(db)));
    QByteArray script;
    for (int i = 0; i < tables; ++i)
        script += QStringLiteral("CREATE TABLE t%1 (id int NOT NULL AUTO_INCREMENT, name varchar(60) NOT NULL COMMENT 'the name',"
                                 " code char(8), amount decimal(12,2) DEFAULT 0.00, created datetime DEFAULT current_timestamp(),"
                                 " flags bit(4), note text, kind enum('a','b','c') DEFAULT 'a', ref int, qty smallint unsigned,"
                                 " ratio double, PRIMARY KEY (id), UNIQUE KEY code (code), KEY by_ref (ref, qty)) ENGINE=InnoDB;\n")
                      .arg(i)
                      .toUtf8();
    return client(s, db, script) >= 0;
}

/// Compares the live database `db` (source) with an empty script (target) through `run`;
/// false, the reason printed, when the session could not be opened or the run failed.
bool compareWithEmptyScript(TSchemaCompareRun& run, const QString& db, const QString& emptyScript)
{
    std::unique_ptr<TMyConnection> session;
    try {
        session = connect(server());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
    TSchemaSide source;
    source.Online = true;
    source.Connection = session.get();
    source.Database = db;
    TSchemaSide target;
    target.ScriptFile = emptyScript;
    if (!run.Run(source, target)) {
        std::fprintf(stderr, "%s\n", qPrintable(run.Error()));
        return false;
    }
    return true;
}

/// Child mode: our read of one side, the live database read and parsed; the process ends as
/// soon as the run turns to the other side (an empty script), so it measures the read alone.
int readChild(const QString& db, const QString& emptyScript)
{
    TSchemaCompareRun run;
    run.OnProgress = [&](int, int, const QString& what) {
        if (what.startsWith(QLatin1String("Reading the target"))) {
            std::fflush(nullptr);
            std::_Exit(0);
        }
    };
    compareWithEmptyScript(run, db, emptyScript);
    return 1; // the target was never reached
}

/// Check mode: the whole comparison of the database against an empty script, writing the
/// script and the run's log to `out` (so that two builds can be compared byte for byte).
int scriptChild(const QString& db, const QString& emptyScript, const QString& out)
{
    QStringList log;
    TSchemaCompareRun run;
    run.OnLog = [&](const QString& line) { log << line; };
    if (!compareWithEmptyScript(run, db, emptyScript))
        return 1;
    QFile f(out);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(run.Script().join(QLatin1Char('\n')).toUtf8());
    f.write("\n-- log\n");
    f.write(log.join(QLatin1Char('\n')).toUtf8());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--read"))
        return readChild(args.at(2), args.at(3));
    if (args.size() == 5 && args.at(1) == QLatin1String("--script"))
        return scriptChild(args.at(2), args.at(3), args.at(4));
    const Server s = server();
    if (s.user.isEmpty()) {
        std::fprintf(stderr, "Set TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (scripts/test-server.sh start).\n");
        return 2;
    }
    QList<int> counts{2000, 10000};
    bool keep = false;
    int rounds = 3;
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--tables") && i + 1 < args.size()) {
            counts.clear();
            for (const QString& n : args.at(++i).split(QLatin1Char(',')))
                counts << n.toInt();
        } else if (args.at(i) == QLatin1String("--rounds") && i + 1 < args.size()) {
            rounds = std::max(3, args.at(++i).toInt());
        } else if (args.at(i) == QLatin1String("--keep")) {
            keep = true;
        }
    }
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.sql"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString client = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    if (client.isEmpty()) {
        std::fprintf(stderr, "mariadb client not found\n");
        return 1;
    }
    for (int n : counts) {
        // A run's databases are its own; kept ones are shared by the runs that keep them (they are
        // only read).
        const QString db = keep ? QStringLiteral("bench_catalogue_%1").arg(n)
                                : QStringLiteral("bench_catalogue_%1_%2").arg(n).arg(QCoreApplication::applicationPid());
        if (!prepare(s, db, n)) {
            std::fprintf(stderr, "could not create %s\n", qPrintable(db));
            return 1;
        }
        // The client loop: one SHOW CREATE TABLE per table, as the statements of one script.
        const QString loopFile = dir.filePath(QStringLiteral("loop_%1.sql").arg(n));
        {
            QFile loop(loopFile);
            if (!loop.open(QIODevice::WriteOnly))
                return 1;
            loop.write("SHOW FULL TABLES;\n");
            for (int i = 0; i < n; ++i)
                loop.write(QStringLiteral("SHOW CREATE TABLE t%1;\n").arg(i).toUtf8());
        }
        const QStringList clientArgs =
            bench::clientServerArgs() + QStringList{QStringLiteral("-N"), QStringLiteral("-B"), db};
        std::printf("%d tables:\n", n);
        std::fflush(stdout);
        const auto runs = bench::alternate(rounds, {[&] { return bench::runSelf({QStringLiteral("--read"), db, empty}); },
                                                    [&] { return bench::runMeasured(client, clientArgs, loopFile); }});
        if (!runs.empty())
            bench::printRatio("our read", runs[0], "mariadb SHOW CREATE loop", runs[1], 1.0);
        std::fflush(stdout);
        if (!keep)
            connect(s)->ExecSQL(QStringLiteral("DROP DATABASE %1").arg(MySQLText::QuoteIdentifier(db)));
    }
    return 0;
}
