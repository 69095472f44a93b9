// Dump and restore side by side with the server's own tools, on one server:
//   TMyDump (to a file)   vs  mariadb-dump --single-transaction --hex-blob (to a file)
//   TMyScript (restore)   vs  the mariadb client, both restoring our dump
// Every run is a whole process (ours is this program started again in a child mode) measured
// through bench_rusage, the two sides taken in turns A B A B for --rounds pairs (at least three);
// each comparison prints every pair, the median ratio with its spread and both peak memories.
//
// Usage: bench_dump_roundtrip [--mb N] [--rounds N] [--keep] [--dump-only] [--out D] [--export-manager]
//   --mb N      size of the generated database in megabytes (default 1024; about 1.4 GB of dump)
//   --rounds N  alternated pairs of each comparison (default 3)
//   --keep      keep the generated database for the next run (it is reused when present)
//   --dump-only skip the restores
//   --out D     write the dump files into folder D (kept) instead of a temporary folder
//   --export-manager  dump through the database export manager's one-file export (its default
//               boxes: table script, table data, view script; hex blob on), with the database
//               not current on the session, as the dialog does
// Server settings come from TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD.
#include "BenchSupport.h"
#include "backup/ExportDb.h"
#include "backup/MyDump.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "editor/MyScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<TMyConnection> connect(const QString& db)
{
    const bench::Server s;
    auto c = std::make_unique<TMyConnection>();
    bench::openConnection(*c, s);
    if (!db.isEmpty())
        c->SetDatabase(db);
    return c;
}

/// Child mode: the dump of `db` into `file`, hex blob on, as the dump window or (with
/// `exportManager`) the export manager's one-file export writes it.
int dumpChild(const QString& db, const QString& file, bool exportManager)
{
    try {
        if (exportManager) {
            auto admin = connect(QString());
            TExportDb exporter(admin.get());
            exporter.Options.HexBlob = true;
            TExportTypeBoxes boxes;
            boxes.TableScript = boxes.TableData = boxes.ViewScript = true;
            exporter.ExportOneFile(db, TExportDb::OneFileObjects(boxes), {}, {}, {}, file);
        } else {
            auto c = connect(db);
            TMyDump dump;
            dump.SetConnection(c.get());
            dump.Options().HexBlob = true;
            dump.BackupToFile(file);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dump failed: %s\n", e.what());
        return 1;
    }
    return 0;
}

/// Child mode: `file` run into `db` by the script runner, stopping at the first error.
int restoreChild(const QString& file, const QString& db)
{
    try {
        auto target = connect(db);
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file));
            return 1;
        }
        TMyScript script;
        script.SetConnection(target.get());
        script.SetDevice(&in);
        script.OnError = [](TMyScript&, const std::exception&, const QString&, TErrorAction& action) { action = eaFail; };
        script.Execute();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "restore failed: %s\n", e.what());
        return 1;
    }
    return 0;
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
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--dump-child" && argc >= 4)
        return dumpChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         argc > 4 && QByteArray(argv[4]) == "--export-manager");
    if (mode == "--restore-child" && argc == 4)
        return restoreChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));

    int megabytes = 1024;
    int rounds = 3;
    bool keep = false;
    QString outDir;
    bool dumpOnly = false;
    bool exportManager = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--mb" && i + 1 < argc)
            megabytes = QByteArray(argv[++i]).toInt();
        else if (a == "--rounds" && i + 1 < argc)
            rounds = qMax(3, QByteArray(argv[++i]).toInt());
        else if (a == "--keep")
            keep = true;
        else if (a == "--dump-only")
            dumpOnly = true;
        else if (a == "--export-manager")
            exportManager = true;
        else if (a == "--out" && i + 1 < argc)
            outDir = QString::fromLocal8Bit(argv[++i]);
    }
    if (qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT") == 0
        || qEnvironmentVariable("TESSALY_TEST_MYSQL_USER").isEmpty()) {
        std::fprintf(stderr, "Set TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (scripts/test-server.sh env)\n");
        return 2;
    }
    // The databases are this run's own (a kept source is shared by the runs that keep it: it is
    // only read); the restores always write databases of this run.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString db = keep ? QStringLiteral("tessaly_bench_dump_%1mb").arg(megabytes)
                            : QStringLiteral("tessaly_bench_dump_%1mb_%2").arg(megabytes).arg(pid);
    const QString ours = QStringLiteral("tessaly_bench_dump_%1_ours").arg(pid),
                  theirs = QStringLiteral("tessaly_bench_dump_%1_client").arg(pid);
    QTemporaryDir dir;
    try {
        auto admin = connect(QString());
        admin->ExecSQL(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(db));
        {
            auto c = connect(db);
            TMyQuery q(c.get());
            q.SetSQL(QStringLiteral("SHOW TABLES"));
            q.Open();
            if (q.RecordCount() == 0) {
                std::printf("filling %s with about %d MB...\n", qPrintable(db), megabytes);
                std::fflush(stdout);
                fill(*c, megabytes);
            }
        }

        // Dump: ours into a file, and mariadb-dump with comparable settings into another.
        const QString folder = outDir.isEmpty() ? dir.path() : outDir;
        const QString ourFile = folder + QStringLiteral("/ours.sql"), toolFile = folder + QStringLiteral("/tool.sql");
        QStringList child{QStringLiteral("--dump-child"), db, ourFile};
        if (exportManager)
            child << QStringLiteral("--export-manager");
        std::printf("dump of %s, %d rounds\n", qPrintable(db), rounds);
        std::fflush(stdout);
        // Each run writes a new file: the previous run's file is removed first, outside the timed
        // run (replacing it would charge the freeing of its blocks to whichever side replaces it).
        const auto dumps = bench::alternate(
            rounds, {[&] {
                         QFile::remove(ourFile);
                         return bench::runSelf(child);
                     },
                     [&] {
                         QFile::remove(toolFile);
                         return bench::runMeasured(QStringLiteral("mariadb-dump"),
                                                   bench::clientServerArgs()
                                                       + QStringList{QStringLiteral("--single-transaction"),
                                                                     QStringLiteral("--hex-blob"), db},
                                                   QString(), toolFile);
                     }});
        std::printf("  dump files: TMyDump %lld bytes, mariadb-dump %lld bytes\n", QFileInfo(ourFile).size(),
                    QFileInfo(toolFile).size());
        if (dumps.empty())
            return 1;
        bench::printRatio("TMyDump", dumps[0], "mariadb-dump", dumps[1], 0.9);
        std::fflush(stdout);

        if (!dumpOnly) {
            // Our dump restored by our script runner and by the mariadb client, each into a fresh
            // database.
            auto fresh = [&](const QString& name) {
                admin->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
                admin->ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(name));
            };
            std::printf("restore of TMyDump's file, %d rounds\n", rounds);
            std::fflush(stdout);
            const auto restores = bench::alternate(
                rounds, {[&] {
                             fresh(ours);
                             return bench::runSelf({QStringLiteral("--restore-child"), ourFile, ours});
                         },
                         [&] {
                             fresh(theirs);
                             return bench::runMeasured(QStringLiteral("mariadb"), bench::clientServerArgs() + QStringList{theirs},
                                                       ourFile);
                         }});
            if (!restores.empty())
                bench::printRatio("TMyScript", restores[0], "mariadb < dump", restores[1], 1.0);
            admin->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(ours));
            admin->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(theirs));
        }
        if (!keep)
            admin->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
