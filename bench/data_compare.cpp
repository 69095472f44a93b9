// The data comparer on the test server, side by side with pt-table-sync --print: two copies of
// a table of N rows (default 1,000,000) of which 1% are changed, 1% only in the master and 1%
// only in the target. Prints the time of our comparison writing its script and of
// pt-table-sync printing its statements for the same pair, their ratio (aim: ours at least 5x
// faster, on the INT key and on the composite VARCHAR keys of a narrow table and of a table of
// mixed types) and both peak memories (ours must not grow with the table: both sides are
// streamed). Both sides are whole processes (ours is this program started again with
// --compare-child), taken in turns --rounds times (default 3): the median ratio ours /
// pt-table-sync with its spread. Then both scripts are applied, each to its own copy of the target, and every copy
// must checksum as the master does; last our comparer applies its statements itself to a third
// copy, which must then compare equal. Run by hand:
//   bench_data_compare [rows] [--no-pt] [--keep] [--rounds N] [--wizard]   (TESSALY_TEST_MYSQL_* name the server)
//   --no-pt   our comparer only (for profiling)
//   --wizard  instead: the data synchronization wizard's run bringing the master's rows into an
//             empty target (compare, save the script, apply, compare again) and its peak memory,
//             which must not grow with the rows (run it with 1000000 and 5000000)
//   --keep    keep the master database (it is reused when it holds the same number of rows)
//   --floating-key  only the DOUBLE key against the INT key (100,000 rows, 1,000 changes),
//             which also ends the default run
//   --large-values  only rows of 16 MB values through the wizard's run: its peak memory
#include "BenchSupport.h"
#include "sync/data/TableDataComparer.h"
#include "sync/wizards/DataSyncRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

/// A database of this run's own: two runs on one server never meet.
QString ownDb(const char* name)
{
    return QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
}

// The master is only read: with --keep it is the one shared name the runs that keep it reuse.
QString masterDb = ownDb("bench_dcmp_m");
const QString targetDb = ownDb("bench_dcmp_t");   // our script is applied here
const QString targetPtDb = ownDb("bench_dcmp_p");  // pt-table-sync's script is applied here
const QString targetApplyDb = ownDb("bench_dcmp_a");  // our comparer applies its statements here

void exec(TMyConnection& c, const QString& sql)
{
    c.ExecSQL(sql);
}

QString quoted(const QString& database)
{
    return MySQLText::QuoteIdentifier(database);
}

/// Fills `database`.t with `rows` rows; the target copy differs in 3% of them.
void fill(TMyConnection& c, const QString& database, int rows, bool target)
{
    exec(c, QStringLiteral("CREATE DATABASE IF NOT EXISTS %1").arg(quoted(database)));
    exec(c, QStringLiteral("USE %1").arg(quoted(database)));
    exec(c, QStringLiteral("DROP TABLE IF EXISTS t"));
    exec(c, QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(40), amount DECIMAL(12,2), "
                           "created DATETIME(6), ratio DOUBLE, note TEXT NULL, data VARBINARY(32)) ENGINE=InnoDB"));
    // master: every id except those = 1 (mod 100); target: every id except those = 2 (mod 100),
    // and the rows = 3 (mod 100) changed.
    exec(c, QStringLiteral("INSERT INTO t SELECT seq, CONCAT('customer name ', seq), seq * 1.25, "
                           "'2024-01-01 00:00:00.123456' + INTERVAL seq SECOND, seq / 7, "
                           "IF(seq % 5 = 0, NULL, REPEAT('note ', seq % 20)), UNHEX(MD5(seq)) "
                           "FROM seq_1_to_%1 WHERE seq % 100 <> %2").arg(rows).arg(target ? 2 : 1));
    if (target)
        exec(c, QStringLiteral("UPDATE t SET name = CONCAT(name, ' changed'), ratio = ratio + 1 WHERE id % 100 = 3"));
    // The same rows keyed by two VARCHAR columns under the default collation.
    exec(c, QStringLiteral("DROP TABLE IF EXISTS tv"));
    exec(c, QStringLiteral("CREATE TABLE tv (region VARCHAR(20), code VARCHAR(30), name VARCHAR(40), amount DECIMAL(12,2), "
                           "PRIMARY KEY (region, code)) ENGINE=InnoDB"));
    exec(c, QStringLiteral("INSERT INTO tv SELECT CONCAT('Region ', seq % 97), CONCAT('code-', seq), "
                           "CONCAT('customer name ', seq), seq * 1.25 FROM seq_1_to_%1 WHERE seq % 100 <> %2")
                .arg(rows).arg(target ? 2 : 1));
    if (target)
        exec(c, QStringLiteral("UPDATE tv SET name = CONCAT(name, ' changed') WHERE CAST(SUBSTRING(code, 6) AS UNSIGNED) % 100 = 3"));
    // The rows of t (every type of it) keyed by two VARCHAR columns.
    exec(c, QStringLiteral("DROP TABLE IF EXISTS tm"));
    exec(c, QStringLiteral("CREATE TABLE tm (region VARCHAR(20), code VARCHAR(30), name VARCHAR(40), amount DECIMAL(12,2), "
                           "created DATETIME(6), ratio DOUBLE, note TEXT NULL, data VARBINARY(32), "
                           "PRIMARY KEY (region, code)) ENGINE=InnoDB"));
    exec(c, QStringLiteral("INSERT INTO tm SELECT CONCAT('Region ', id % 97), CONCAT('code-', id), name, amount, created, "
                           "ratio, note, data FROM t"));
}

/// The rows of `database`.tm (the last table filled), or -1 when there is no such table.
qint64 rowCount(TMyConnection& c, const QString& database)
{
    try {
        TMyQuery q(&c);
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM %1.tm").arg(quoted(database)));
        q.Open();
        return q.StringValue(0, 0).toLongLong();
    } catch (const std::exception&) {
        return -1;
    }
}

/// CHECKSUM TABLE of `database`.t.
QString checksum(TMyConnection& c, const QString& database)
{
    TMyQuery q(&c);
    q.SetSQL(QStringLiteral("CHECKSUM TABLE %1.t").arg(quoted(database)));
    q.Open();
    return q.StringValue(0, 1);
}

struct Counts {
    qint64 inserts = 0, updates = 0, deletes = 0;
    qint64 total() const { return inserts + updates + deletes; }
};

/// The statements of a script by their first word.
Counts countStatements(const QString& file)
{
    Counts n;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return n;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (line.startsWith("INSERT ") || line.startsWith("REPLACE "))
            ++n.inserts;
        else if (line.startsWith("UPDATE "))
            ++n.updates;
        else if (line.startsWith("DELETE "))
            ++n.deletes;
    }
    return n;
}

struct Run {
    double seconds = 0;
    long peakKb = 0;
    Counts counts;
    bool ok = false;
};

Run compare(TMyConnection& master, TMyConnection& target, const QString& script, bool apply = false,
            const QString& table = QStringLiteral("t"))
{
    TTableDataComparer cmp;
    cmp.DBCConnectionMaster = &master;
    cmp.DBCConnectionTarget = &target;
    cmp.TableNameMaster = cmp.TableNameTarget = table;
    cmp.ScriptFileName = script;
    cmp.UpdateImmediately = apply;
    bench::resetPeak();
    QElapsedTimer timer;
    timer.start();
    Run r;
    r.ok = cmp.CompareData();
    r.seconds = double(timer.nsecsElapsed()) / 1e9;
    r.peakKb = bench::peakKb();
    r.counts = {cmp.RecInserted, cmp.RecUpdated, cmp.RecDeleted};
    if (!r.ok)
        std::fprintf(stderr, "compare failed: %s\n", qPrintable(cmp.Messages().ErrSummary()));
    return r;
}

/// An option file of the server's login readable by its owner only (the password is never on
/// a command line).
bool writeOptionFile(QTemporaryFile& file, const bench::Server& server)
{
    if (!file.open())
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write("[client]\nuser=" + server.user.toUtf8() + "\npassword=" + server.password.toUtf8() + "\n");
    return file.flush();
}

/// pt-table-sync --print bringing `target`.t to `master`.t, a measured whole process; its
/// statements go to `out`.
bench::ChildRun runPtTableSync(const bench::Server& server, const QString& optionFile, const QString& target,
                               const QString& out, const QString& table = QStringLiteral("t"))
{
    auto dsn = [&](const QString& database) {
        return QStringLiteral("h=%1,P=%2,F=%3,D=%4,t=%5").arg(server.host).arg(server.port).arg(optionFile, database, table);
    };
    // 0: no differences, 2: differences found (and printed); 1 and 3 report an error.
    return bench::runMeasured(QStringLiteral("pt-table-sync"), {QStringLiteral("--print"), dsn(masterDb), dsn(target)},
                              QString(), out, {0, 2});
}

/// Our comparer writing its script to `out` (master against `target`, on `table`), a measured
/// whole process.
bench::ChildRun runOurs(const QString& target, const QString& out, const QString& table = QStringLiteral("t"))
{
    return bench::runSelf({QStringLiteral("--compare-child"), masterDb, target, out, table});
}

/// Child mode: our comparer on its own connections, its script written to `out`.
int compareChild(const QString& masterName, const QString& target, const QString& out, const QString& table)
{
    masterDb = masterName;
    try {
        const bench::Server server;
        TMyConnection master, other;
        bench::openConnection(master, server);
        master.SetDatabase(masterDb);
        bench::openConnection(other, server);
        other.SetDatabase(target);
        return compare(master, other, out, false, table).ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "compare failed: %s\n", e.what());
        return 1;
    }
}

/// Runs a script with the mariadb client (in one transaction when `wrap`); the seconds, or -1.
double applyScript(const bench::Server& server, const QString& optionFile, const QString& script, bool wrap,
                   const QString& database)
{
    QString input = script;
    if (wrap) {
        input = script + QStringLiteral(".wrapped");
        QFile in(script), out(input);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
            return -1;
        out.write("SET autocommit=0;\n");
        while (!in.atEnd())
            out.write(in.read(1 << 20));
        out.write("\nCOMMIT;\n");
    }
    QProcess p;
    p.setStandardInputFile(input);
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--defaults-file=") + optionFile, QStringLiteral("-h"), server.host,
                                        QStringLiteral("-P"), QString::number(server.port), QStringLiteral("-D"), database});
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "applying %s failed: %s\n", qPrintable(script), p.readAllStandardError().constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

void printRun(const char* who, const Run& r)
{
    std::printf("%-16s %9.2f s  peak %8.1f MB  %7lld inserts %7lld updates %7lld deletes\n", who, r.seconds,
                double(r.peakKb) / 1024.0, qlonglong(r.counts.inserts), qlonglong(r.counts.updates),
                qlonglong(r.counts.deletes));
}

/// The wizard's run into an empty target: its time and peak memory for each step.
int wizardRun(TMyConnection& admin, int rows, const QString& folder)
{
    const QString emptyDb = ownDb("bench_dcmp_w");
    if (rowCount(admin, masterDb) != rows - rows / 100)
        fill(admin, masterDb, rows, false);
    exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(emptyDb)));
    exec(admin, QStringLiteral("CREATE DATABASE %1").arg(quoted(emptyDb)));
    exec(admin, QStringLiteral("CREATE TABLE %1.t LIKE %2.t").arg(quoted(emptyDb), quoted(masterDb)));
    std::printf("wizard: %d master rows into an empty target\n", rows - rows / 100);
    int status = 0;
    std::atomic<bool> cancel{false};
    QString error;
    QElapsedTimer timer;
    bench::resetPeak();
    timer.start();
    {
        TDataSyncRun run(admin, masterDb, admin, emptyDb);
        if (!run.Compare({{QStringLiteral("t"), QStringLiteral("t")}}, cancel, &error) || run.HasErrors()) {
            std::fprintf(stderr, "compare failed: %s %s\n", qPrintable(error), qPrintable(run.SummaryText()));
            return 1;
        }
        std::printf("%-22s %9.2f s  peak %8.1f MB  %d inserts\n", "compare", timer.elapsed() / 1000.0,
                    bench::peakKb() / 1024.0, run.TotalInserted());
        timer.restart();
        const QString script = QDir(folder).filePath(QStringLiteral("wizard.sql"));
        if (!run.WriteScript(script, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        std::printf("%-22s %9.2f s  peak %8.1f MB  %lld bytes\n", "save the script", timer.elapsed() / 1000.0,
                    bench::peakKb() / 1024.0, qlonglong(QFileInfo(script).size()));
        timer.restart();
        const TDataSyncApplyResult applied = run.Apply(cancel);
        std::printf("%-22s %9.2f s  peak %8.1f MB  %s\n", "apply", timer.elapsed() / 1000.0, bench::peakKb() / 1024.0,
                    applied.Ok ? "ok" : qPrintable(applied.Report()));
        if (!applied.Ok)
            status = 3;
    }
    TDataSyncRun again(admin, masterDb, admin, emptyDb);
    if (!again.Compare({{QStringLiteral("t"), QStringLiteral("t")}}, cancel, &error)
        || again.TotalInserted() + again.TotalDeleted() + again.TotalUpdated() != 0) {
        std::printf("compared again: differences remain\n");
        status = 3;
    } else {
        std::printf("compared again: no differences\n");
    }
    exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(emptyDb)));
    return status;
}

/// A DOUBLE key against an INT key: 100,000 rows, of which the target lacks 300, holds 300
/// the master lacks and has 400 changed (1,000 changes); the comparer's immediate apply on
/// each, then the script through the client on a fresh copy. The DOUBLE key's UPDATEs and
/// DELETEs must find their rows through the index, so both take about the same time.
int floatingKeyRun(TMyConnection& admin, const bench::Server& server, const QString& optionFile, const QString& folder)
{
    const QString db = ownDb("bench_dcmp_k");
    exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(db)));
    exec(admin, QStringLiteral("CREATE DATABASE %1").arg(quoted(db)));
    exec(admin, QStringLiteral("USE %1").arg(quoted(db)));
    auto make = [&](const QString& table, const char* type, bool target) {
        exec(admin, QStringLiteral("CREATE TABLE %1 (k %2 PRIMARY KEY, v INT, pad VARCHAR(40)) ENGINE=InnoDB").arg(table, QLatin1String(type)));
        // Keys seq / 7 (not whole numbers for a DOUBLE); the target lacks the 300 rows of
        // seq % 1000 in (1, 2, 3), holds the 300 of 100,300 .. 100,599 besides, and changes the
        // 400 of seq % 250 = 7.
        exec(admin, QStringLiteral("INSERT INTO %1 SELECT %2, seq, CONCAT('row ', seq) FROM seq_1_to_100000 %3")
                        .arg(table, QLatin1String(type == QByteArray("INT") ? "seq" : "seq / 7e0"),
                             target ? QStringLiteral("WHERE seq % 1000 NOT IN (1, 2, 3)") : QString()));
        if (target) {
            exec(admin, QStringLiteral("INSERT INTO %1 SELECT %2, seq, 'extra' FROM seq_100300_to_100599")
                            .arg(table, QLatin1String(type == QByteArray("INT") ? "seq" : "seq / 7e0")));
            exec(admin, QStringLiteral("UPDATE %1 SET v = -v WHERE v % 250 = 7 AND v <= 100000").arg(table));
        }
    };
    int status = 0;
    std::printf("floating key: 100,000 rows, 1,000 changes (300 inserts, 400 updates, 300 deletes)\n");
    double seconds[2] = {0, 0};
    int index = 0;
    for (const char* type : {"DOUBLE", "INT"}) {
        const QString m = QStringLiteral("m_%1").arg(QLatin1String(type)).toLower();
        const QString t = QStringLiteral("t_%1").arg(QLatin1String(type)).toLower();
        const QString s = QStringLiteral("s_%1").arg(QLatin1String(type)).toLower();
        exec(admin, QStringLiteral("DROP TABLE IF EXISTS %1, %2, %3").arg(m, t, s));
        make(m, type, false);
        make(t, type, true);
        make(s, type, true);
        std::unique_ptr<TMyConnection> a = admin.CreateCopy(), b = admin.CreateCopy();
        a->SetDatabase(db);
        b->SetDatabase(db);
        a->Open();
        b->Open();
        auto comparer = [&](const QString& target, bool apply, const QString& script) {
            TTableDataComparer cmp;
            cmp.DBCConnectionMaster = a.get();
            cmp.DBCConnectionTarget = b.get();
            cmp.TableNameMaster = m;
            cmp.TableNameTarget = target;
            cmp.UpdateImmediately = apply;
            cmp.ScriptFileName = script;
            QElapsedTimer timer;
            timer.start();
            const bool ok = cmp.CompareData();
            const double took = double(timer.nsecsElapsed()) / 1e9;
            if (!ok)
                std::fprintf(stderr, "compare failed: %s\n", qPrintable(cmp.Messages().ErrSummary()));
            return std::tuple{ok, took, cmp.RecInserted + cmp.RecUpdated + cmp.RecDeleted};
        };
        const auto [ok, took, changes] = comparer(t, true, QString());
        const auto [again, tookAgain, left] = comparer(t, false, QString());
        std::printf("%-7s key, compare and apply %8.2f s  %5d changes; compared again: %d left\n", type, took, changes, left);
        seconds[index++] = took;
        if (!ok || !again || changes != 1000 || left != 0)
            status = 3;
        // The script of the fresh copy through the mariadb client.
        const QString script = QDir(folder).filePath(QStringLiteral("floating-%1.sql").arg(QLatin1String(type)));
        const auto [scripted, tookScript, count] = comparer(s, false, script);
        const double applied = scripted ? applyScript(server, optionFile, script, false, db) : -1;
        const auto [checked, tookCheck, rest] = comparer(s, false, QString());
        std::printf("%-7s key, script of %d statements through the client %8.2f s; compared again: %d left\n", type,
                    count, applied, rest);
        if (applied < 0 || !checked || rest != 0)
            status = 3;
    }
    if (seconds[1] > 0)
        std::printf("DOUBLE key / INT key (compare and apply): %.2fx\n", seconds[0] / seconds[1]);
    exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(db)));
    return status;
}

/// Rows of 16 MB values (a LONGBLOB and a LONGTEXT) into an empty target, as the wizard runs
/// them: compare, save the script; the peak memory beside the script's size.
int largeValuesRun(TMyConnection& admin, const QString& folder)
{
    const QString db = ownDb("bench_dcmp_l"), empty = ownDb("bench_dcmp_le");
    for (const QString& d : {db, empty}) {
        exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(d)));
        exec(admin, QStringLiteral("CREATE DATABASE %1").arg(quoted(d)));
        exec(admin, QStringLiteral("CREATE TABLE %1.t (id INT PRIMARY KEY, b LONGBLOB, x LONGTEXT)").arg(quoted(d)));
    }
    for (int i = 1; i <= 2; ++i)
        exec(admin, QStringLiteral("INSERT INTO %1.t VALUES (%2, REPEAT(X'00FF27', 5592406), REPEAT('long text ', 1677722))")
                        .arg(quoted(db)).arg(i));
    int status = 0;
    std::atomic<bool> cancel{false};
    QString error;
    bench::resetPeak();
    const long before = bench::currentKb();
    QElapsedTimer timer;
    timer.start();
    {
        TDataSyncRun run(admin, db, admin, empty);
        const QString script = QDir(folder).filePath(QStringLiteral("large.sql"));
        if (!run.Compare({{QStringLiteral("t"), QStringLiteral("t")}}, cancel, &error) || run.HasErrors()
            || !run.WriteScript(script, &error)) {
            std::fprintf(stderr, "large values failed: %s %s\n", qPrintable(error), qPrintable(run.SummaryText()));
            status = 3;
        }
        std::printf("large values: 2 rows of a 16 MB LONGBLOB and a 16 MB LONGTEXT, compared and saved in %.1f s: "
                    "script %.1f MB, peak %.1f MB above the start\n", timer.elapsed() / 1000.0,
                    double(QFileInfo(script).size()) / 1048576.0, double(bench::peakKb() - before) / 1024.0);
    }
    for (const QString& d : {db, empty})
        exec(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(d)));
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 6 && QByteArray(argv[1]) == "--compare-child")
        return compareChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    int rows = 1000000;
    int rounds = 3;
    bool withPt = true, keep = false, wizard = false, floatingKey = false, largeValues = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = qMax(3, QByteArray(argv[++i]).toInt());
        else if (a == "--no-pt")
            withPt = false;
        else if (a == "--keep")
            keep = true;
        else if (a == "--wizard")
            wizard = true;
        else if (a == "--floating-key")
            floatingKey = true;
        else if (a == "--large-values")
            largeValues = true;
        else if (a.toInt() > 0)
            rows = a.toInt();
        else {
            std::fprintf(stderr, "usage: bench_data_compare [rows] [--no-pt] [--keep] [--rounds N] [--wizard] [--floating-key] [--large-values]\n");
            return 1;
        }
    }
    if (keep)
        masterDb = QStringLiteral("bench_dcmp_m");
    const bench::Server server;
    TMyConnection admin;
    try {
        bench::openConnection(admin, server);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot connect: %s\n", e.what());
        return 1;
    }
    QTemporaryDir dir;
    QTemporaryFile options(dir.filePath(QStringLiteral("login-XXXXXX.cnf")));
    if (!dir.isValid() || !writeOptionFile(options, server)) {
        std::fprintf(stderr, "cannot write the option file\n");
        return 1;
    }
    int status = 0;
    if (floatingKey || largeValues) {
        try {
            if (floatingKey)
                status = floatingKeyRun(admin, server, options.fileName(), dir.path());
            if (largeValues)
                status = std::max(status, largeValuesRun(admin, dir.path()));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
            status = 1;
        }
        return status;
    }
    if (wizard) {
        try {
            status = wizardRun(admin, rows, dir.path());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
            status = 1;
        }
        if (!keep)
            admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(masterDb)));
        return status;
    }
    try {
        const qint64 masterRows = rows - rows / 100, targetRows = masterRows;
        QElapsedTimer timer;
        timer.start();
        if (rowCount(admin, masterDb) != masterRows)
            fill(admin, masterDb, rows, false);
        for (const QString& db : {targetDb, targetPtDb, targetApplyDb})
            if (withPt || db != targetPtDb)
                fill(admin, db, rows, true);  // the scripts are applied to the targets: always afresh
        std::printf("rows %d (master %lld, target %lld; 1%% changed, 1%% inserted, 1%% deleted), set up in %.1f s\n",
                    rows, qlonglong(masterRows), qlonglong(targetRows), double(timer.elapsed()) / 1000.0);
        std::printf("(times are wall-clock on a shared machine; peaks are each process's resident high-water mark)\n");
        auto connect = [&](const QString& db) {
            std::unique_ptr<TMyConnection> c = admin.CreateCopy();
            c->SetDatabase(db);
            c->Open();
            return c;
        };
        const QString ours = dir.filePath(QStringLiteral("Result.SQL")), theirs = dir.filePath(QStringLiteral("pt.sql"));
        // Ours and pt-table-sync in turns, whole processes; ours first alone when pt is left out.
        std::vector<std::vector<bench::ChildRun>> runs;
        if (withPt)
            runs = bench::alternate(rounds, {[&] { return runOurs(targetDb, ours); },
                                             [&] { return runPtTableSync(server, options.fileName(), targetPtDb, theirs); }});
        else
            runs = bench::alternate(1, {[&] { return runOurs(targetDb, ours); }});
        if (runs.empty())
            throw std::runtime_error("a comparison failed");
        Run our;
        our.ok = true;
        our.seconds = runs[0].back().seconds;
        our.peakKb = runs[0].back().peakKb;
        our.counts = countStatements(ours);
        printRun("ours (script)", our);
        std::printf("%-16s %lld bytes\n", "our script", qlonglong(QFileInfo(ours).size()));
        std::fflush(stdout);
        const Counts expected{rows / 100, rows / 100, rows / 100};
        if (our.counts.inserts != expected.inserts || our.counts.updates != expected.updates
            || our.counts.deletes != expected.deletes) {
            std::fprintf(stderr, "our comparer found other differences than the %lld of each kind made\n",
                         qlonglong(expected.inserts));
            status = 3;
        }
        if (withPt) {
            Run pt;
            pt.ok = true;
            pt.seconds = runs[1].back().seconds;
            pt.peakKb = runs[1].back().peakKb;
            pt.counts = countStatements(theirs);
            printRun("pt-table-sync", pt);
            std::printf("%-16s %lld bytes\n", "its script", qlonglong(QFileInfo(theirs).size()));
            bench::printRatio("ours", runs[0], "pt-table-sync", runs[1], 0.2);
            if (pt.counts.total() != our.counts.total())
                std::printf("statement counts differ: ours %lld, pt-table-sync %lld\n", qlonglong(our.counts.total()),
                            qlonglong(pt.counts.total()));
        }
        std::fflush(stdout);

        // The composite VARCHAR key, on narrow rows and on rows of mixed types: ours and
        // pt-table-sync on the same pair, both printing.
        if (withPt) {
            for (const char* table : {"tv", "tm"}) {
                const QString name = QLatin1String(table);
                const QString ourVScript = dir.filePath(QStringLiteral("Result_%1.SQL").arg(name)),
                              ptVScript = dir.filePath(QStringLiteral("pt_%1.sql").arg(name));
                const auto runsV = bench::alternate(
                    rounds, {[&] { return runOurs(targetDb, ourVScript, name); },
                             [&] { return runPtTableSync(server, options.fileName(), targetPtDb, ptVScript, name); }});
                if (runsV.empty())
                    throw std::runtime_error("a comparison on the VARCHAR key failed");
                Run ourV, ptV;
                ourV.ok = ptV.ok = true;
                ourV.seconds = runsV[0].back().seconds;
                ourV.peakKb = runsV[0].back().peakKb;
                ourV.counts = countStatements(ourVScript);
                ptV.seconds = runsV[1].back().seconds;
                ptV.peakKb = runsV[1].back().peakKb;
                ptV.counts = countStatements(ptVScript);
                printRun(qPrintable(QStringLiteral("ours (%1)").arg(name)), ourV);
                printRun(qPrintable(QStringLiteral("pt (%1)").arg(name)), ptV);
                std::printf("composite VARCHAR key, %s:\n",
                            name == QLatin1String("tv") ? "four columns" : "mixed types (the columns of t)");
                bench::printRatio("ours", runsV[0], "pt-table-sync", runsV[1], 0.2);
                if (ourV.counts.total() != ptV.counts.total())
                    std::printf("VARCHAR key statement counts differ: ours %lld, pt-table-sync %lld\n",
                                qlonglong(ourV.counts.total()), qlonglong(ptV.counts.total()));
                std::fflush(stdout);
            }
        }
        std::fflush(stdout);

        // Our comparer applying its statements itself (a third connection, one transaction).
        {
            auto master = connect(masterDb), target = connect(targetApplyDb);
            const Run applied = compare(*master, *target, QString(), true);
            if (!applied.ok)
                throw std::runtime_error("our comparer failed to apply");
            printRun("ours (apply)", applied);
            const Run again = compare(*master, *target, QString());
            std::printf("compared again after the apply: %lld differences\n", qlonglong(again.counts.total()));
            if (!again.ok || again.counts.total() != 0)
                status = 3;
        }
        std::fflush(stdout);

        // Both scripts applied, each to its own copy of the target: every copy must now hold
        // what the master holds.
        const double ourApply = applyScript(server, options.fileName(), ours, false, targetDb);
        const double ptApply = withPt ? applyScript(server, options.fileName(), theirs, true, targetPtDb) : 0;
        const QString want = checksum(admin, masterDb);
        const bool ourSame = ourApply >= 0 && checksum(admin, targetDb) == want;
        std::printf("our script applied in %.1f s: the target %s the master\n", ourApply,
                    ourSame ? "now equals" : "DIFFERS FROM");
        if (!ourSame)
            status = 3;
        if (withPt) {
            const bool ptSame = ptApply >= 0 && checksum(admin, targetPtDb) == want;
            std::printf("pt-table-sync's script applied in %.1f s: its target %s the master\n", ptApply,
                        ptSame ? "now equals" : "DIFFERS FROM");
        }
        std::fflush(stdout);
        status = std::max(status, floatingKeyRun(admin, server, options.fileName(), dir.path()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        status = 1;
    }
    for (const QString& db : {targetDb, targetPtDb, targetApplyDb})
        admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(db)));
    if (!keep)
        admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(masterDb)));
    return status;
}
