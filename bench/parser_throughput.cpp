// Throughput of the MySQL DDL parser over a generated 50 MB script of CREATE TABLE statements
// (the text the structure synchronization reads for an online side), printing MB/s; then the
// growth of reading a whole database into one structure (distinct tables, 5 to 50 MB): the time
// per MB must stay flat.
#include "sync/engine/DBStructure.h"
#include "sync/engine/Objs.h"
#include "sync/engine/parser/MySQLScriptExtract.h"
#include "sync/engine/parser/CustomSQLParser.h"
#include "sync/engine/parser/MySQLParser.h"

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 target = (argc > 1 ? QByteArray(argv[1]).toLongLong() : 50) * 1000 * 1000;
    qint64 bytes = 0;
    const QStringList script = generateScript(target, bytes);

    {
        // The scanner alone: every symbol of the text read, nothing built.
        TCustomSQLParser scanner(nullptr);
        QElapsedTimer t;
        t.start();
        scanner.ParseScript(script, nullptr);
        const double s = double(t.nsecsElapsed()) / 1e9;
        std::printf("symbols only: %.1f MB in %.2f s: %.1f MB/s\n", double(bytes) / 1e6, s, double(bytes) / 1e6 / s);
    }
    TObjs objs;
    TMySQLParser parser(&objs);
    parser.OnErrorMessage = [](QObject*, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); };
    QElapsedTimer timer;
    timer.start();
    parser.ParseScript(script, &objs);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double mb = double(bytes) / 1e6;
    std::printf("parsed %.1f MB (%d tables, %d errors) in %.2f s: %.1f MB/s (aim: above 20 MB/s)\n", mb,
                objs.Tbl.Count(), parser.MsgManager()->ErrCount(), seconds, mb / seconds);
    if (parser.MsgManager()->IsErr())
        return 1;

    // Growth: a whole database read into one structure, as the synchronization reads a side.
    std::printf("reading one structure of distinct tables:\n");
    double firstRate = 0;
    const qint64 largest = argc > 2 ? QByteArray(argv[2]).toLongLong() : 50;
    for (const qint64 mbs : {5, 10, 20, 50}) {
        if (mbs > largest)
            break;
        qint64 size = 0;
        const QStringList text = generateScript(mbs * 1000 * 1000, size);
        TDBStructure structure;
        structure.SetDatabaseType(dbMySQL);
        TMySQLScriptExtract extract;
        extract.SetDBStructure(&structure);
        QElapsedTimer t;
        t.start();
        const bool ok = extract.ExtractDatabase(text);
        const double s = double(t.nsecsElapsed()) / 1e9;
        const double rate = s / (double(size) / 1e6);
        if (firstRate == 0)
            firstRate = rate;
        std::printf("  %5.1f MB, %6d tables: %6.2f s, %.3f s/MB (x%.2f of the smallest)%s\n", double(size) / 1e6,
                    structure.Objs()->Tbl.Count(), s, rate, rate / firstRate, ok ? "" : " READ FAILED");
        if (!ok)
            return 1;
    }
    return 0;
}
