// The script runner next to the mariadb client on the same server, printing time ratios:
//  1. a script of many small INSERT statements (default 50,000);
//  2. restoring a dump of about 100 MB, one written by mariadb-dump and one written by our dump
//     writer (TMyDump), each through TMyScript without and with batching and through the client.
// Server settings come from the TESSALY_TEST_MYSQL_* variables (scripts/test-server.sh env).
// Usage: editor_script_bench [--statements N] [--mb N] [--repeat N] [--no-dump]
// Every run is a whole process (the runner is this program started again with --run-script),
// the client, the runner and the batched runner taken in turns --repeat times (default 3);
// each prints the median ratio to the client with its spread and both peak memories.
#include "backup/MyDump.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "editor/MyScript.h"
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<TMyConnection> connect(const QString& db = QString())
{
    auto c = std::make_unique<TMyConnection>();
    c->SetServer(qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1")));
    c->SetPort(qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT"));
    c->SetUsername(qEnvironmentVariable("TESSALY_TEST_MYSQL_USER"));
    c->SetPassword(qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"));
    if (!db.isEmpty())
        c->SetDatabase(db);
    c->Open();
    // Keep the timed runs out of the server's general log (tests may have switched it on).
    c->ExecSQL(QStringLiteral("SET SESSION sql_log_off = 1"));
    return c;
}

QStringList serverArgs()
{
    return {QStringLiteral("--no-defaults"), QStringLiteral("--init-command=SET SESSION sql_log_off = 1"),
            QStringLiteral("-h"), qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1")),
            QStringLiteral("-P"), qEnvironmentVariable("TESSALY_TEST_MYSQL_PORT"), QStringLiteral("-u"),
            qEnvironmentVariable("TESSALY_TEST_MYSQL_USER")};
}

/// Runs the client on `db` with a script on its stdin, as a measured whole process.
bench::ChildRun runClient(const QString& in, const QString& db)
{
    return bench::runMeasured(QStringLiteral("mariadb"), serverArgs() + QStringList{db}, in);
}

/// The runner on `db` with a script file, as a measured whole process (this program's child mode).
bench::ChildRun runRunner(const QString& path, const QString& db, bool batching)
{
    return bench::runSelf({QStringLiteral("--run-script"), path, db, batching ? QStringLiteral("1") : QStringLiteral("0")});
}

/// Runs a client program with stdin/stdout bound to files; returns seconds.
double runTool(const QString& program, const QStringList& args, const QString& in, const QString& out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"));
    p.setProcessEnvironment(env);
    if (!in.isEmpty())
        p.setStandardInputFile(in);
    if (!out.isEmpty())
        p.setStandardOutputFile(out);
    QStringList all = serverArgs();
    if (program == QLatin1String("mariadb-dump"))
        all.removeAt(1);   // the dump tool has no --init-command
    QElapsedTimer t;
    t.start();
    p.start(program, all + args);
    p.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().left(2000).constData());
    return s;
}

/// Runs a script file through TMyScript on a fresh connection to `db`; returns seconds (the
/// number of errors in *errors when asked).
double runScript(const QString& path, const QString& db, bool batching, qsizetype* errors = nullptr)
{
    auto conn = connect(db);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    TMyScript script;
    script.SetConnection(conn.get());
    script.SetDevice(&f);
    script.SetUseOptimization(batching);
    script.OnError = [](TMyScript&, const std::exception&, const QString&, TErrorAction& action) { action = eaContinue; };
    QElapsedTimer t;
    t.start();
    script.Execute();
    const double s = t.nsecsElapsed() / 1e9;
    if (errors)
        *errors = script.Errors().size();
    if (!script.Errors().isEmpty())
        std::fprintf(stderr, "%lld errors, first: %s\n", qlonglong(script.Errors().size()),
                     qPrintable(script.ErrorsText().left(500)));
    return s;
}

/// CHECKSUM TABLE of every table of a database, to see that each restore gave the same data.
QString checksum(const QString& db)
{
    auto c = connect(db);
    QString sum;
    for (const QString& t : c->GetTableNames(db)) {
        TMyQuery q(c.get());
        q.SetParamCheck(false);
        q.SetSQL(QStringLiteral("CHECKSUM TABLE `%1`").arg(t));
        q.Open();
        sum += t + QLatin1Char('=') + q.StringValue(0, 1) + QLatin1Char(' ');
    }
    return sum;
}

/// Seconds the splitter alone takes over a file, and the number of statements.
double splitOnly(const QString& path, int* statements)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    TMyScriptProcessor p;
    p.SetBytesOnly(true);
    p.SetDevice(&f);
    TScriptStatement st;
    QElapsedTimer t;
    t.start();
    *statements = 0;
    while (p.NextStatement(st))
        ++*statements;
    return t.nsecsElapsed() / 1e9;
}

void insertBench(TMyConnection& conn, const QString& dir, int count, int rounds)
{
    const QString path = dir + QStringLiteral("/inserts.sql");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk;
        // MyISAM: no log flush per statement, which would hide both sides behind the disk.
        chunk += "CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(40), note VARCHAR(40)) ENGINE=MyISAM;\n";
        for (int i = 0; i < count; ++i) {
            chunk += QStringLiteral("INSERT INTO t (id, name, note) VALUES (%1, 'name %1', 'it''s; a note');\n").arg(i).toUtf8();
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
    }
    const QString db = QStringLiteral("bench_script_ins_%1").arg(QCoreApplication::applicationPid());
    auto fresh = [&] {
        conn.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
        conn.ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(db));
    };
    std::printf("%d INSERT statements (%.1f MB), %d rounds\n", count, QFileInfo(path).size() / 1e6, rounds);
    std::fflush(stdout);
    const auto runs = bench::alternate(rounds, {[&] { fresh(); return runClient(path, db); },
                                                [&] { fresh(); return runRunner(path, db, false); },
                                                [&] { fresh(); return runRunner(path, db, true); }});
    conn.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
    if (runs.empty())
        return;
    bench::printRatio("TMyScript", runs[1], "mariadb < script.sql", runs[0], 0.9);
    bench::printRatio("TMyScript batched", runs[2], "mariadb < script.sql", runs[0], 0.6);
}

void fill(TMyConnection& c, int megabytes)
{
    // Narrow rows, text rows with quotes, backslashes and ';', and binary values that are no UTF-8.
    const qint64 narrow = qint64(megabytes) * 1000 * 1000 / 2 / 75;
    const qint64 texts = qint64(megabytes) * 1000 * 1000 / 2 / 420;
    c.ExecSQL(QStringLiteral("CREATE TABLE narrow (id BIGINT PRIMARY KEY, n INT, d DECIMAL(12,3), dt DATETIME, "
                             "s VARCHAR(20), b VARBINARY(16)) ENGINE=InnoDB"));
    c.ExecSQL(QStringLiteral("CREATE TABLE texts (id INT PRIMARY KEY, t TEXT, g BLOB) ENGINE=InnoDB"));
    c.ExecSQL(QStringLiteral("INSERT INTO narrow SELECT seq, seq * 7 MOD 100000, seq / 1000, "
                             "'2020-01-01' + INTERVAL seq SECOND, CONCAT('n', seq MOD 99991), "
                             "UNHEX(LEFT(SHA2(seq, 256), 32)) FROM seq_1_to_%1")
                  .arg(narrow));
    c.ExecSQL(QStringLiteral("INSERT INTO texts SELECT seq, REPEAT(CONCAT(MD5(seq), ' it''s; \\\\ -- /* '), 6), "
                             "UNHEX(SHA2(seq, 512)) FROM seq_1_to_%1")
                  .arg(texts));
    c.ExecSQL(QStringLiteral("CREATE TRIGGER texts_bi BEFORE INSERT ON texts FOR EACH ROW BEGIN "
                             "IF NEW.t IS NULL THEN SET NEW.t = ''; END IF; END"));
    c.ExecSQL(QStringLiteral("CREATE PROCEDURE count_texts() BEGIN SELECT COUNT(*) FROM texts; END"));
}

void dumpBench(TMyConnection& admin, const QString& dir, int megabytes, int repeat)
{
    const QString src = QStringLiteral("bench_script_src_%1mb_%2").arg(megabytes).arg(QCoreApplication::applicationPid());
    const QString target = QStringLiteral("bench_script_restore_%1").arg(QCoreApplication::applicationPid());
    // This run's databases go however it ends.
    struct Drop {
        TMyConnection& admin;
        QStringList names;
        ~Drop()
        {
            for (const QString& name : names) {
                try {
                    admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
                } catch (const std::exception&) {
                }
            }
        }
    } drop{admin, {target, src}};
    admin.ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(src));
    {
        auto c = connect(src);
        std::printf("filling %s with about %d MB...\n", qPrintable(src), megabytes);
        std::fflush(stdout);
        fill(*c, megabytes);
    }
    const QString toolFile = dir + QStringLiteral("/mariadb-dump.sql");
    const QString ourFile = dir + QStringLiteral("/tmydump.sql");
    runTool(QStringLiteral("mariadb-dump"), {QStringLiteral("--routines"), QStringLiteral("--triggers"), src}, QString(),
            toolFile);
    {
        auto c = connect(src);
        TMyDump dump;
        dump.SetConnection(c.get());
        dump.SetObjects(TMyDumpObjects(doTables | doData | doViews | doStoredProcs | doTriggers));
        dump.BackupToFile(ourFile);
    }
    for (const QString& file : {toolFile, ourFile}) {
        QString sums[3];
        auto restore = [&](int mode) {
            admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(target));
            admin.ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(target));
            const bench::ChildRun run = mode == 0 ? runClient(file, target) : runRunner(file, target, mode == 2);
            sums[mode] = checksum(target);
            return run;
        };
        std::printf("restore of %s (%.1f MB), %d rounds\n", qPrintable(QFileInfo(file).fileName()),
                    QFileInfo(file).size() / 1e6, repeat);
        std::fflush(stdout);
        const auto runs = bench::alternate(repeat, {[&] { return restore(0); }, [&] { return restore(1); },
                                                    [&] { return restore(2); }});
        if (sums[1] != sums[0] || sums[2] != sums[0])
            std::fprintf(stderr, "restores differ:\n  client  %s\n  runner  %s\n  batched %s\n", qPrintable(sums[0]),
                         qPrintable(sums[1]), qPrintable(sums[2]));
        int statements = 0;
        const double split = splitOnly(file, &statements);
        std::printf("  %-28s %8.2f s   %d statements, %.0f MB/s\n", "splitting alone", split, statements,
                    QFileInfo(file).size() / 1e6 / split);
        if (runs.empty())
            continue;
        bench::printRatio("TMyScript", runs[1], "mariadb < dump", runs[0], 0.9);
        bench::printRatio("TMyScript batched", runs[2], "mariadb < dump", runs[0], 0.6);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Child mode: one script run, as a whole process measured by the parent.
    if (argc == 5 && QByteArray(argv[1]) == "--run-script") {
        try {
            qsizetype errors = 0;
            runScript(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]) == "1",
                      &errors);
            return errors == 0 ? 0 : 3;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            return 1;
        }
    }
    int count = 50000;
    int megabytes = 100;
    bool dumps = true;
    int repeat = 3;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--statements" && i + 1 < argc)
            count = QByteArray(argv[++i]).toInt();
        else if (a == "--mb" && i + 1 < argc)
            megabytes = QByteArray(argv[++i]).toInt();
        else if (a == "--repeat" && i + 1 < argc)
            repeat = qMax(3, QByteArray(argv[++i]).toInt());
        else if (a == "--no-dump")
            dumps = false;
    }
    if (qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT") == 0) {
        std::fprintf(stderr, "set the server with: eval \"$(scripts/test-server.sh env)\"\n");
        return 2;
    }
    try {
        auto admin = connect();
        QTemporaryDir dir;
        if (count > 0)
            insertBench(*admin, dir.path(), count, repeat);
        if (dumps)
            dumpBench(*admin, dir.path(), megabytes, repeat);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
