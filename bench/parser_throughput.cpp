// Throughput and memory of the MySQL DDL parser over a generated 50 MB script of CREATE TABLE
// statements (the text the structure synchronization reads for an online side); then the growth
// of reading a whole database into one structure (distinct tables, 5 to 50 MB), the lines handed
// over to the parser as a script file's are: the time per MB must stay flat. Every measurement is a whole process (the benchmark started again in a child
// mode, through bench_rusage), run at least three times; printed: the median with its spread and
// the peak memory against the input. There is no peer: the figures are the project's own.
// Usage: parser_throughput [MB, default 50] [largest growth MB, default 50] [rounds, default 3]
#include "sync/engine/DBStructure.h"
#include "sync/engine/Objs.h"
#include "sync/engine/parser/MySQLScriptExtract.h"
#include "sync/engine/parser/CustomSQLParser.h"
#include "sync/engine/parser/MySQLParser.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

namespace {

QStringList generateScript(qint64 targetBytes, qint64& bytes)
{
    QStringList lines;
    bytes = 0;
    auto add = [&](const QString& l) {
        lines << l;
        bytes += l.toUtf8().size() + 1;
    };
    add(QStringLiteral("/*!40101 SET NAMES utf8mb4 */;"));
    add(QStringLiteral("/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;"));
    for (int t = 0; bytes < targetBytes; ++t) {
        const QString name = QStringLiteral("table_%1").arg(t, 7, 10, QLatin1Char('0'));
        add(QStringLiteral("CREATE TABLE `%1` (").arg(name));
        add(QStringLiteral("  `id` int(11) NOT NULL AUTO_INCREMENT,"));
        add(QStringLiteral("  `parent_id` int(11) DEFAULT NULL,"));
        add(QStringLiteral("  `code` varchar(40) CHARACTER SET latin1 COLLATE latin1_bin NOT NULL DEFAULT '',"));
        add(QStringLiteral("  `title` varchar(255) DEFAULT NULL COMMENT 'the title of the row',"));
        add(QStringLiteral("  `amount` decimal(12,2) NOT NULL DEFAULT 0.00,"));
        add(QStringLiteral("  `ratio` double DEFAULT NULL,"));
        add(QStringLiteral("  `flags` bit(8) DEFAULT b'00000000',"));
        add(QStringLiteral("  `state` enum('new','open','closed','it''s') DEFAULT 'new',"));
        add(QStringLiteral("  `body` mediumtext DEFAULT NULL,"));
        add(QStringLiteral("  `doc` longtext CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT NULL CHECK (json_valid(`doc`)),"));
        add(QStringLiteral("  `created` datetime(6) NOT NULL DEFAULT current_timestamp(6),"));
        add(QStringLiteral("  `updated` timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),"));
        add(QStringLiteral("  `total` decimal(14,2) GENERATED ALWAYS AS (`amount` * 2) VIRTUAL,"));
        add(QStringLiteral("  PRIMARY KEY (`id`),"));
        add(QStringLiteral("  UNIQUE KEY `code` (`code`),"));
        add(QStringLiteral("  KEY `parent_id` (`parent_id`),"));
        add(QStringLiteral("  KEY `title_prefix` (`title`(20),`created` DESC) USING BTREE,"));
        add(QStringLiteral("  CONSTRAINT `fk_%1` FOREIGN KEY (`parent_id`) REFERENCES `%1` (`id`) ON DELETE SET NULL ON UPDATE CASCADE,").arg(name));
        add(QStringLiteral("  CONSTRAINT `chk_%1` CHECK (`amount` >= 0)").arg(name));
        add(QStringLiteral(") ENGINE=InnoDB AUTO_INCREMENT=%1 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci ROW_FORMAT=DYNAMIC COMMENT='table %1';").arg(t + 1));
    }
    add(QStringLiteral("/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;"));
    return lines;
}

/// Child mode: generates `mb` MB of script, then reads it in `mode` ("symbols": the scanner
/// alone; "parse": the parser into one object list; "extract": a whole structure); writes
/// "bytes seconds resident-kB-before tables ok" to `reportFile`.
int parseChild(const QString& mode, qint64 mb, const QString& reportFile)
{
    qint64 bytes = 0;
    QStringList script = generateScript(mb * 1000 * 1000, bytes);
    const long before = bench::currentKb();
    QElapsedTimer t;
    int tables = 0;
    bool ok = true;
    if (mode == QLatin1String("symbols")) {
        TCustomSQLParser scanner(nullptr);
        t.start();
        scanner.ParseScript(script, nullptr);
    } else if (mode == QLatin1String("parse")) {
        TObjs objs;
        TMySQLParser parser(&objs);
        parser.OnErrorMessage = [](QObject*, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
        t.start();
        parser.ParseScript(script, &objs);
        tables = objs.Tbl.Count();
        ok = !parser.MsgManager()->IsErr();
    } else {
        TDBStructure structure;
        structure.SetDatabaseType(dbMySQL);
        TMySQLScriptExtract extract;
        extract.SetDBStructure(&structure);
        t.start();
        // A side read whole hands its lines over, as a script file does.
        ok = extract.ExtractDatabase(std::move(script));
        tables = structure.Objs()->Tbl.Count();
    }
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    QFile report(reportFile);
    if (!report.open(QIODevice::WriteOnly))
        return 1;
    report.write(QStringLiteral("%1 %2 %3 %4 %5\n").arg(bytes).arg(seconds, 0, 'f', 6).arg(before).arg(tables).arg(ok ? 1 : 0).toUtf8());
    return ok ? 0 : 1;
}

/// The figures of `rounds` whole-process runs of one child mode.
struct Measured {
    double mb = 0;
    int tables = 0;
    std::vector<double> seconds, peakMb, inputMb;
};

bool measure(const QString& mode, qint64 mb, int rounds, const QString& report, Measured& m)
{
    for (int i = 0; i < rounds; ++i) {
        const bench::ChildRun run = bench::runSelf({QStringLiteral("--child"), mode, QString::number(mb), report});
        QFile f(report);
        if (!run.ok() || !f.open(QIODevice::ReadOnly)) {
            std::printf("  %s of %lld MB failed\n", qPrintable(mode), (long long)mb);
            return false;
        }
        const QList<QByteArray> v = f.readAll().simplified().split(' ');
        m.mb = v.value(0).toDouble() / 1e6;
        m.seconds.push_back(v.value(1).toDouble());
        m.inputMb.push_back(v.value(2).toDouble() / 1024.0);
        m.tables = v.value(3).toInt();
        m.peakMb.push_back(run.peakKb / 1024.0);
    }
    QFile::remove(report);
    return true;
}

double low(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double high(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

/// "median (low-high)" of the time, the rate, and the peak memory: whole, and what reading
/// added to the process holding the script, both against the script's size.
void printMeasured(const char* what, const Measured& m)
{
    const double s = bench::median(m.seconds), peak = bench::median(m.peakMb);
    const double added = peak - bench::median(m.inputMb);
    std::printf("%-13s %6.1f MB, %6d tables: %6.2f s (%.2f-%.2f), %5.1f MB/s; peak %7.1f MB (%.1f-%.1f) = %5.2fx the "
                "script, %7.1f MB above the loaded script = %5.2fx\n",
                what, m.mb, m.tables, s, low(m.seconds), high(m.seconds), m.mb / s, peak, low(m.peakMb), high(m.peakMb),
                peak / m.mb, added, added / m.mb);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--child"))
        return parseChild(args.at(2), args.at(3).toLongLong(), args.at(4));
    const qint64 size = args.size() > 1 ? args.at(1).toLongLong() : 50;
    const qint64 largest = args.size() > 2 ? args.at(2).toLongLong() : 50;
    const int rounds = std::max(3, args.size() > 3 ? args.at(3).toInt() : 3);
    const QString report =
        QStringLiteral("%1/parser_throughput_%2.txt").arg(QDir::tempPath()).arg(QCoreApplication::applicationPid());
    std::printf("%d whole-process runs of each; median (spread)\n", rounds);

    Measured symbols, parsed;
    if (!measure(QStringLiteral("symbols"), size, rounds, report, symbols))
        return 1;
    printMeasured("symbols only:", symbols);
    if (!measure(QStringLiteral("parse"), size, rounds, report, parsed))
        return 1;
    printMeasured("parsed:", parsed);
    std::printf("  aims: above 20 MB/s; peak under 5x the script\n");

    // Growth: a whole database read into one structure, as the synchronization reads a side.
    std::printf("reading one structure of distinct tables:\n");
    double firstRate = 0;
    for (const qint64 mbs : {5, 10, 20, 50}) {
        if (mbs > largest)
            break;
        Measured m;
        if (!measure(QStringLiteral("extract"), mbs, rounds, report, m))
            return 1;
        const double rate = bench::median(m.seconds) / m.mb;
        if (firstRate == 0)
            firstRate = rate;
        printMeasured("  structure:", m);
        std::printf("  %.3f s/MB (x%.2f of the smallest)\n", rate, rate / firstRate);
    }
    return 0;
}
