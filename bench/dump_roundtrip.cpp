// Dump and restore side by side with the server's own tools, on one server in one run:
//   TMyDump (to a file)   vs  mariadb-dump
//   TMyScript (restore)   vs  the mariadb client
// Prints times, their ratios and the peak memory of each side.
//
// Usage: bench_dump_roundtrip [--mb N] [--keep]
//   --mb N   size of the generated database in megabytes (default 1024)
//   --keep   keep the generated database for the next run (it is reused when present)
//   --dump-only  skip the restores
//   --out D  write the dump files into folder D (kept) instead of a temporary folder
//   --export-manager  dump through the database export manager's one-file export (its default
//            boxes: table script, table data, view script; hex blob on), with the database
//            not current on the session, as the dialog does
// Server settings come from TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD.
#include "BenchSupport.h"
#include "backup/ExportDb.h"
#include "backup/MyDump.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "editor/MyScript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

struct Server {
    QString host, user, password;
    int port = 0;
};

Server server()
{
    return {qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST", "127.0.0.1"), qEnvironmentVariable("TESSALY_TEST_MYSQL_USER"),
            qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"),
            qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT")};
}

double cpuSeconds()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

std::unique_ptr<TMyConnection> connect(const Server& s, const QString& db)
{
    auto c = std::make_unique<TMyConnection>();
    c->SetServer(s.host);
    c->SetPort(s.port);
    c->SetUsername(s.user);
    c->SetPassword(s.password);
    c->SetDatabase(db);
    c->Open();
    return c;
}

/// Runs a client tool with its standard input and output bound to files; returns seconds and
/// the tool's own peak memory in kB. The peak is read from the tool's /proc entry while it runs:
/// the resource usage of children would count this process's memory too (a forked child starts
/// as a copy of it, and that copy's size is what the kernel remembers).
double runTool(const Server& s, const QString& program, const QStringList& args, const QString& in, const QString& out,
               long* peak)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("MYSQL_PWD", s.password);
    p.setProcessEnvironment(env);
    if (!in.isEmpty())
        p.setStandardInputFile(in);
    if (!out.isEmpty())
        p.setStandardOutputFile(out);
    QElapsedTimer t;
    t.start();
    p.start(program, QStringList{"--no-defaults", "-h", s.host, "-P", QString::number(s.port), "-u", s.user} + args);
    p.waitForStarted(-1);
    *peak = bench::waitWatchingPeak(p);
    const double secs = t.elapsed() / 1000.0;
    if (p.exitCode() != 0)
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return secs;
}

void fill(TMyConnection& c, int megabytes)
{
    // About a third each: narrow mixed rows, text rows, and large BLOBs.
    const qint64 narrowRows = qint64(megabytes) * 1024 * 1024 / 3 / 80;
    const qint64 textRows = qint64(megabytes) * 1024 * 1024 / 3 / 600;
    const qint64 blobRows = qMax<qint64>(1, megabytes / 3);
    c.ExecSQL("CREATE TABLE narrow (id BIGINT PRIMARY KEY, n INT, d DECIMAL(12,3), f DOUBLE, dt DATETIME(6), "
              "s VARCHAR(20), b TINYINT(1)) ENGINE=InnoDB");
    c.ExecSQL("CREATE TABLE texts (id INT PRIMARY KEY, t TEXT, u VARCHAR(200)) ENGINE=InnoDB");
    c.ExecSQL("CREATE TABLE blobs (id INT PRIMARY KEY, name VARCHAR(40), data LONGBLOB) ENGINE=InnoDB");
    c.ExecSQL("CREATE TABLE nokey (a INT, s VARCHAR(40)) ENGINE=InnoDB");
    c.ExecSQL(QString("INSERT INTO narrow SELECT seq, seq * 7 %% 100000, seq / 1000, seq / 7e0, "
                      "'2020-01-01' + INTERVAL seq SECOND + INTERVAL seq %% 1000000 MICROSECOND, "
                      "CONCAT('n', seq %% 99991), seq %% 2 FROM seq_1_to_%1")
                  .arg(narrowRows)
                  .replace("%%", "%"));
    c.ExecSQL(QString("INSERT INTO texts SELECT seq, REPEAT(CONCAT(MD5(seq), ' it''s \\n\\\\ '), 12), "
                      "CONCAT('é😀', SHA1(seq)) FROM seq_1_to_%1")
                  .arg(textRows));
    for (qint64 i = 1; i <= blobRows; ++i)
        c.ExecSQL(QString("INSERT INTO blobs VALUES (%1, CONCAT('blob ', %1), "
                          "REPEAT(UNHEX(SHA2(%1, 512)), 16384))")
                      .arg(i));
    c.ExecSQL("INSERT INTO nokey SELECT seq, MD5(seq) FROM seq_1_to_20000");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int megabytes = 1024;
    bool keep = false;
    QString outDir;
    bool dumpOnly = false;
    bool exportManager = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == "--mb" && i + 1 < argc)
            megabytes = QString::fromLocal8Bit(argv[++i]).toInt();
        else if (a == "--keep")
            keep = true;
        else if (a == "--dump-only")
            dumpOnly = true;
        else if (a == "--export-manager")
            exportManager = true;
        else if (a == "--out" && i + 1 < argc)
            outDir = QString::fromLocal8Bit(argv[++i]);
    }
    const Server s = server();
    if (s.port == 0 || s.user.isEmpty()) {
        std::fprintf(stderr, "Set TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (scripts/test-server.sh env)\n");
        return 2;
    }
    const QString db = QString("tessaly_bench_dump_%1mb").arg(megabytes);
    const QString ours = db + "_ours", theirs = db + "_client";
    QTemporaryDir dir;
    try {
        auto admin = connect(s, QString());
        admin->ExecSQL(QString("CREATE DATABASE IF NOT EXISTS `%1`").arg(db));
        auto c = connect(s, db);
        {
            TMyQuery q(c.get());
            q.SetSQL("SHOW TABLES");
            q.Open();
            if (q.RecordCount() == 0) {
                std::printf("filling %s with about %d MB...\n", qPrintable(db), megabytes);
                std::fflush(stdout);
                fill(*c, megabytes);
            }
        }

        // Dump: ours into a file, then mariadb-dump with comparable settings.
        const QString folder = outDir.isEmpty() ? dir.path() : outDir;
        const QString ourFile = folder + "/ours.sql", toolFile = folder + "/tool.sql";
        TMyDump dump;
        dump.SetConnection(c.get());
        dump.Options().HexBlob = true;
        const long before = bench::currentKb();
        bench::resetPeak();
        QElapsedTimer t;
        const double cpuBefore = cpuSeconds();
        t.start();
        if (exportManager) {
            TExportDb exporter(admin.get());
            exporter.Options.HexBlob = true;
            TExportTypeBoxes boxes;
            boxes.TableScript = boxes.TableData = boxes.ViewScript = true;
            exporter.ExportOneFile(db, TExportDb::OneFileObjects(boxes), {}, {}, {}, ourFile);
        } else {
            dump.BackupToFile(ourFile);
        }
        const double ourDump = t.elapsed() / 1000.0;
        const double ourCpu = cpuSeconds() - cpuBefore;
        const long ourPeak = bench::peakKb() - before;
        long toolPeak = 0;
        const double toolDump = runTool(s, "mariadb-dump", {"--hex-blob", "--single-transaction", db}, QString(), toolFile,
                                        &toolPeak);
        std::printf("dump     TMyDump %8.2f s (cpu %.2f s)  %9lld bytes  peak +%ld kB\n", ourDump, ourCpu,
                    QFileInfo(ourFile).size(), ourPeak);
        std::printf("dump     mariadb-dump %3.2f s  %9lld bytes  peak %ld kB\n", toolDump,
                    QFileInfo(toolFile).size(), toolPeak);
        std::printf("dump     time ratio TMyDump / mariadb-dump = %.2f\n", ourDump / toolDump);
        std::printf("dump     peak memory TMyDump - mariadb-dump = %+ld kB (target: at most +65536 kB)%s\n",
                    ourPeak - toolPeak, ourPeak - toolPeak > 65536 ? "  OVER" : "");

        if (dumpOnly) {
            if (!keep)
                admin->ExecSQL(QString("DROP DATABASE IF EXISTS `%1`").arg(db));
            return 0;
        }
        // Restore our dump: with our script runner, and with the mariadb client.
        admin->ExecSQL(QString("DROP DATABASE IF EXISTS `%1`").arg(ours));
        admin->ExecSQL(QString("DROP DATABASE IF EXISTS `%1`").arg(theirs));
        admin->ExecSQL(QString("CREATE DATABASE `%1`").arg(ours));
        admin->ExecSQL(QString("CREATE DATABASE `%1`").arg(theirs));
        auto target = connect(s, ours);
        QFile in(ourFile);
        in.open(QIODevice::ReadOnly);
        TMyScript script;
        script.SetConnection(target.get());
        script.SetDevice(&in);
        script.OnError = [](TMyScript&, const std::exception&, const QString&, TErrorAction& action) { action = eaFail; };
        const long beforeRestore = bench::currentKb();
        bench::resetPeak();
        t.restart();
        try {
            script.Execute();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "restore with TMyScript failed: %s\n", e.what());
        }
        const double ourRestore = t.elapsed() / 1000.0;
        const long scriptPeak = bench::peakKb() - beforeRestore;
        long clientPeak = 0;
        const double clientRestore = runTool(s, "mariadb", {theirs}, ourFile, QString(), &clientPeak);
        std::printf("restore  TMyScript %6.2f s  peak +%ld kB\n", ourRestore, scriptPeak);
        std::printf("restore  mariadb   %6.2f s  peak %ld kB\n", clientRestore, clientPeak);
        std::printf("restore  time ratio TMyScript / mariadb = %.2f\n", ourRestore / clientRestore);

        admin->ExecSQL(QString("DROP DATABASE IF EXISTS `%1`").arg(ours));
        admin->ExecSQL(QString("DROP DATABASE IF EXISTS `%1`").arg(theirs));
        if (!keep)
            admin->ExecSQL(QString("DROP DATABASE IF EXISTS `%1`").arg(db));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
