// The two synchronization runs on real material: copies of the server's own system tables, a
// shop-like schema with composite keys, foreign keys in a cycle, generated columns, CHECK
// constraints, ENUM/SET, names with blanks, back quotes and emoji, views on views, partitions,
// MyISAM beside InnoDB; compared online to online, online to a dump file and file to file,
// applied, and compared again with nothing left.
#include "sync/wizards/SchemaCompareRun.h"

#include "SchemaCompareTestSupport.h"
#include "TestEnv.h"
#include "driver/MyQuery.h"
#include "sync/engine/MySQLExec.h"
#include "sync/engine/Statement.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

/// Runs statements separated by ";;" (bodies may hold ";").
void run(const QString& db, const QString& script)
{
    // The whole script runs on one connection, so a session setting such as SET
    // FOREIGN_KEY_CHECKS=0 holds for the statements after it. An empty script runs nothing, which
    // is how the cases below get an empty database.
    auto c = drivertest::newConnection(db);
    c->Open();
    for (const QString& st : script.split(QStringLiteral(";;"), Qt::SkipEmptyParts))
        if (!st.trimmed().isEmpty())
            c->ExecSQL(st);
}

/// SHOW CREATE of every table and view, without what carries data or names the database.
QStringList shape(const QString& db)
{
    auto c = drivertest::newConnection(db);
    c->Open();
    TMyQuery list(c.get());
    list.SetSQL(QStringLiteral("SHOW FULL TABLES"));
    list.Open();
    QStringList out;
    for (int r = 0; r < list.RecordCount(); ++r) {
        // Not const, because replace() below changes the string in place. It doubles the back
        // quotes, so the name a`b is sent as `a``b`.
        QString name = list.StringValue(r, 0);
        const bool view = list.StringValue(r, 1) == QLatin1String("VIEW");
        TMyQuery q(c.get());
        q.SetSQL(QStringLiteral("SHOW CREATE %1 `%2`").arg(view ? QStringLiteral("VIEW") : QStringLiteral("TABLE"),
                                                            name.replace(QLatin1Char('`'), QStringLiteral("``"))));
        q.Open();
        QString text = q.StringValue(0, 1);
        // The counter follows the rows, and the account in DEFINER depends on who created the
        // view. Neither is part of the structure compared here.
        text.replace(QRegularExpression(QStringLiteral(" AUTO_INCREMENT=\\d+")), QString());
        text.replace(QRegularExpression(QStringLiteral("DEFINER=`[^`]*`@`[^`]*` ")), QString());
        // SHOW CREATE VIEW writes tables as `database`.`table`, and the two scratch databases have
        // different names. Just the own database is removed, so the `mysql`. in v_grants stays and
        // is compared.
        text.replace(QStringLiteral("`") + db + QStringLiteral("`."), QString());
        // Display widths without ZEROFILL are not carried (they change nothing stored), and
        // the order of the keys is the order they were made in.
        text.replace(QRegularExpression(QStringLiteral("\\b(tinyint|smallint|mediumint|int|bigint)\\(\\d+\\)(?! unsigned zerofill| zerofill)")),
                     QStringLiteral("\\1"));
        // Key lines are taken out of the text and sorted apart from the rest. Columns, PRIMARY KEY
        // and constraints keep their places, so a difference in column order is still noticed.
        QStringList lines = text.split(QLatin1Char('\n'));
        QStringList keys;
        // Goes from the last line to the first, because takeAt() moves the lines behind i forward.
        // The lines still to be visited keep their index.
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (QRegularExpression(QStringLiteral("^  (UNIQUE |FULLTEXT |SPATIAL )?KEY ")).match(lines[i]).hasMatch()) {
                QString k = lines.takeAt(i);
                // Whether a key line ends in a comma depends on its place in the statement.
                // Without it, the same key gives the same text in both databases.
                if (k.endsWith(QLatin1Char(',')))
                    k.chop(1);
                keys << k;
            }
        keys.sort();
        // The sorted keys follow the rest of the definition, so each table stays one string and
        // can be looked up as a whole.
        out << lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + keys.join(QLatin1Char('\n'));
    }
    out.sort();
    return out;
}

using schematest::offline;
using schematest::online;

/// The definitions of the server's own tables, as SHOW CREATE TABLE gives them.
QString systemTables()
{
    // Read from the server at run time, so the material follows the version the tests run against.
    auto c = drivertest::newConnection(QStringLiteral("mysql"));
    c->Open();
    TMyQuery list(c.get());
    // Leaves out the views, whose definitions SHOW CREATE TABLE would not give as tables.
    list.SetSQL(QStringLiteral("SHOW FULL TABLES WHERE Table_type = 'BASE TABLE'"));
    list.Open();
    QStringList out;
    for (int r = 0; r < list.RecordCount(); ++r) {
        TMyQuery q(c.get());
        q.SetSQL(QStringLiteral("SHOW CREATE TABLE `%1`").arg(list.StringValue(r, 0)));
        q.Open();
        out << q.StringValue(0, 1);
    }
    // Joined with the separator that run() splits at, so the result can be passed to it unchanged.
    return out.join(QStringLiteral(";;"));
}

// Split at ";;", since one default value is 'a;b'. The order of the statements matters: department
// is made without its foreign key, employee refers to it, and the ALTER TABLE then closes the
// cycle. The views build on each other in turn, v_orders, v_big_orders, v_top. v_grants reads from
// another database, whose name must survive the comparison.
const char* const kShop = R"(
CREATE TABLE customer (id int unsigned NOT NULL AUTO_INCREMENT,
  `full name` varchar(100) COLLATE utf8mb4_unicode_ci NOT NULL DEFAULT '' COMMENT 'the customer''s name 😀',
  status enum('new','active','gone') NOT NULL DEFAULT 'new',
  flags set('vip','b2b','tax-free') DEFAULT NULL,
  created timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(),
  balance decimal(12,2) NOT NULL DEFAULT 0.00 CHECK (balance >= -1000),
  referrer int unsigned DEFAULT NULL,
  PRIMARY KEY (id), UNIQUE KEY `uq name` (`full name`), KEY referrer (referrer),
  CONSTRAINT fk_ref FOREIGN KEY (referrer) REFERENCES customer (id) ON DELETE SET NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='people who buy';;
CREATE TABLE `order` (customer_id int unsigned NOT NULL, order_no int NOT NULL, placed date NOT NULL,
  qty int NOT NULL DEFAULT 1, price decimal(8,2) NOT NULL,
  total decimal(10,2) GENERATED ALWAYS AS (qty * price) STORED,
  note text, PRIMARY KEY (customer_id, order_no), KEY placed (placed),
  CONSTRAINT chk_qty CHECK (qty > 0),
  CONSTRAINT fk_cust FOREIGN KEY (customer_id) REFERENCES customer (id)) ENGINE=InnoDB;;
CREATE TABLE department (id int NOT NULL, name varchar(40) NOT NULL, manager_id int DEFAULT NULL,
  PRIMARY KEY (id), KEY manager_id (manager_id)) ENGINE=InnoDB;;
CREATE TABLE employee (id int NOT NULL, dept_id int NOT NULL, name varchar(60) NOT NULL,
  PRIMARY KEY (id), KEY dept_id (dept_id),
  CONSTRAINT fk_dept FOREIGN KEY (dept_id) REFERENCES department (id)) ENGINE=InnoDB;;
ALTER TABLE department ADD CONSTRAINT fk_manager FOREIGN KEY (manager_id) REFERENCES employee (id);;
CREATE TABLE `☃ stock` (`sku code` varchar(20) NOT NULL, `qty №` int NOT NULL DEFAULT 0,
  `we``ird` char(3) DEFAULT 'a;b', PRIMARY KEY (`sku code`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;;
CREATE TABLE event_log (id bigint NOT NULL, at datetime NOT NULL, msg varchar(200),
  PRIMARY KEY (id, at)) ENGINE=InnoDB
  PARTITION BY RANGE (year(at)) (PARTITION p2024 VALUES LESS THAN (2025), PARTITION pmax VALUES LESS THAN MAXVALUE);;
CREATE TABLE notes (id int NOT NULL AUTO_INCREMENT, body text, PRIMARY KEY (id), FULLTEXT KEY body (body))
  ENGINE=MyISAM DEFAULT CHARSET=latin1;;
CREATE VIEW v_orders AS SELECT customer_id, order_no, total FROM `order`;;
CREATE VIEW v_big_orders AS SELECT customer_id, total FROM v_orders WHERE total > 100;;
CREATE VIEW v_top AS SELECT customer_id FROM v_big_orders;;
CREATE VIEW v_grants AS SELECT d.Host, d.Db FROM mysql.db d
)";

// An earlier state of kShop. Some columns, keys, constraints and tables are missing, while phone,
// stale and v_old exist just here. notes uses another engine and has no FULLTEXT key, so that
// engine and key have to change together. Used in both directions, it makes every addition of one
// case a removal in the other.
const char* const kShopOld = R"(
CREATE TABLE customer (id int unsigned NOT NULL AUTO_INCREMENT,
  `full name` varchar(60) NOT NULL,
  status enum('new','active') NOT NULL DEFAULT 'new',
  phone varchar(20) DEFAULT NULL,
  PRIMARY KEY (id), KEY phone (phone)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;;
CREATE TABLE `order` (customer_id int unsigned NOT NULL, order_no int NOT NULL, placed date NOT NULL,
  qty int NOT NULL DEFAULT 1, price decimal(8,2) NOT NULL,
  PRIMARY KEY (customer_id, order_no)) ENGINE=InnoDB;;
CREATE TABLE `☃ stock` (`sku code` varchar(20) NOT NULL, PRIMARY KEY (`sku code`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;;
CREATE TABLE stale (b int);;
CREATE TABLE notes (id int NOT NULL AUTO_INCREMENT, body text, PRIMARY KEY (id)) ENGINE=InnoDB DEFAULT CHARSET=latin1;;
CREATE VIEW v_orders AS SELECT customer_id, order_no FROM `order`;;
CREATE VIEW v_old AS SELECT b FROM stale
)";

// Changes of a kept table that a script must carry over whole.
const char* const kAlterNew = R"(
CREATE TABLE parent (id int NOT NULL, code varchar(10) NOT NULL, PRIMARY KEY (id)) ENGINE=InnoDB;;
CREATE TABLE t (id int NOT NULL, seq int NOT NULL AUTO_INCREMENT,
  path varchar(100) NOT NULL DEFAULT 'C:\\it''s' COMMENT 'kept comment',
  zf int(5) unsigned zerofill DEFAULT NULL,
  ts timestamp NULL DEFAULT NULL,
  parent_id int DEFAULT NULL COMMENT 'who',
  hidden int DEFAULT 3 INVISIBLE,
  gen varchar(20) AS (upper(path)) VIRTUAL,
  price double(10,3) DEFAULT NULL,
  PRIMARY KEY (id), KEY seq (seq), KEY path_prefix (path(10), id DESC),
  CONSTRAINT fk_parent FOREIGN KEY (parent_id) REFERENCES parent (id),
  CONSTRAINT positive CHECK (id > 0)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci COMMENT='new comment';;
CREATE TABLE e (a int) ENGINE=MyISAM DEFAULT CHARSET=latin1
)";

// The counterpart of kAlterNew with the same three tables, so nothing is created or dropped whole.
// parent is identical and should give no statement. t gains or loses columns, a check and a key,
// and has path, price, the prefix key and the table options changed. e differs just in engine and
// character set.
const char* const kAlterOld = R"(
CREATE TABLE parent (id int NOT NULL, code varchar(10) NOT NULL, PRIMARY KEY (id)) ENGINE=InnoDB;;
CREATE TABLE t (id int NOT NULL, path varchar(50) NOT NULL DEFAULT 'x' COMMENT 'kept comment',
  parent_id int DEFAULT NULL COMMENT 'who', price double DEFAULT NULL,
  PRIMARY KEY (id), KEY path_prefix (path),
  CONSTRAINT fk_parent FOREIGN KEY (parent_id) REFERENCES parent (id)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='old comment';;
CREATE TABLE e (a int) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4
)";

// What one round trip leaves for expectSynchronized. Error is set if the first comparison failed
// or collected errors. An empty Second means nothing was left to do, but it is empty as well when
// the second comparison did not run, so SecondRan has to be looked at with it.
struct RoundTrip {
    QString Error, Script;
    TSchemaApplyResult Applied;
    bool SecondRan = false;
    QString Second;
};

/// Compares `masterSide` with `targetSide`, applies the script to `targetDb` and compares the
/// two databases again.
RoundTrip roundTrip(const TSchemaSide& masterSide, const TSchemaSide& targetSide, const QString& masterDb,
                    const QString& targetDb)
{
    auto session = drivertest::newConnection();
    session->Open();
    RoundTrip out;
    TSchemaCompareRun first;
    // Without a comparison there is nothing to apply, so Applied and SecondRan keep their defaults
    // and just Error is filled.
    if (!first.Run(masterSide, targetSide)) {
        out.Error = first.Error();
        return out;
    }
    // Collected errors do not end the round trip here. The apply still takes place, and
    // expectSynchronized reports the errors first.
    if (first.ErrorCount() > 0)
        out.Error = first.ErrorTexts().join(QLatin1Char('\n'));
    out.Script = first.Script().join(QLatin1Char('\n'));
    // The script goes to targetDb, which need not be the target side: if that side is a dump file,
    // targetDb is a database built with the same structure.
    out.Applied = first.Apply(*session, targetDb);
    TSchemaCompareRun second;
    // The second comparison reads both databases live, whatever the first one read. It is this one
    // that shows whether the server now agrees with the master.
    out.SecondRan = second.Run(online(session.get(), masterDb), online(session.get(), targetDb));
    if (second.HasChanges())
        out.Second = second.Script().join(QLatin1Char('\n'));
    return out;
}

// Checks in the order in which a failure explains the next one: errors of the comparison, then the
// apply, then the definitions, then the second comparison. A failed ASSERT leaves just this
// function, and the calling test goes on.
void expectSynchronized(const RoundTrip& r, const QString& masterDb, const QString& targetDb)
{
    ASSERT_TRUE(r.Error.isEmpty()) << r.Error.toStdString() << "\n" << r.Script.toStdString();
    ASSERT_TRUE(r.Applied.Ok) << r.Applied.Message().toStdString() << "\n" << r.Script.toStdString();
    const QStringList m = shape(masterDb), t = shape(targetDb);
    // Looked up in both directions, so that a failure prints the one definition that is missing or
    // left over instead of two long lists.
    for (const QString& s : m)
        EXPECT_TRUE(t.contains(s)) << "missing on the target:\n" << s.toStdString() << "\n" << r.Script.toStdString();
    for (const QString& s : t)
        EXPECT_TRUE(m.contains(s)) << "only on the target:\n" << s.toStdString();
    // Guards the next check, since a second comparison that failed would leave Second empty too.
    EXPECT_TRUE(r.SecondRan);
    EXPECT_TRUE(r.Second.isEmpty()) << "left after the apply:\n" << r.Second.toStdString();
}

/// The dump of a database as a mariadb-dump file (the client's own output).
QString dumpFile(const QTemporaryDir& dir, const QString& db)
{
    const testenv::MariaDb env = testenv::mariaDb();
    QProcess p;
    const QString file = dir.filePath(db + QStringLiteral(".sql"));
    // Only the standard output goes to the file. Errors of the program stay readable through the
    // process object and appear in the message below.
    p.setStandardOutputFile(file);
    // The arguments are passed as a list and no shell is involved, so values need no quoting. With
    // --no-data the dump holds structure alone, and for a single database given by name it has no
    // USE line.
    p.start(QStringLiteral("mariadb-dump"),
            {QStringLiteral("--host=") + env.host, QStringLiteral("--port=") + QString::number(env.port),
             QStringLiteral("--user=") + env.user, QStringLiteral("--password=") + env.password,
             QStringLiteral("--no-data"), QStringLiteral("--skip-comments"), db});
    // False if the program could not be started or takes longer than 60 seconds. EXPECT is used
    // because the function has to return a value.
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return file;
}

// The scripts that fill the two databases, with a name that marks the case in failure messages. A
// null script stands for an empty database.
struct Case {
    const char* name;
    QString master, target;
};

} // namespace

// The parameter is just an index. The cases themselves are built inside the test, because two of
// them need the server's system tables, which can be read only once a server is known to be there.
class SchemaMaterial : public ::testing::TestWithParam<int> {};

TEST_P(SchemaMaterial, OnlineToOnlineAppliedLeavesNothing)
{
    TESSALY_REQUIRE_MARIADB();
    const QString sys = systemTables();
    // Most materials come in both directions, into a database and out of it again, so creating and
    // dropping, or altering there and back, are tested with the same definitions. The order
    // counts, since the parameter picks by position.
    const Case cases[] = {
        {"system tables into an empty database", sys, QString()},
        {"system tables all dropped", QString(), sys},
        {"shop schema into an empty database", QString::fromUtf8(kShop), QString()},
        {"shop schema over its old version", QString::fromUtf8(kShop), QString::fromUtf8(kShopOld)},
        {"shop schema back to its old version", QString::fromUtf8(kShopOld), QString::fromUtf8(kShop)},
        {"a kept table altered", QString::fromUtf8(kAlterNew), QString::fromUtf8(kAlterOld)},
        {"a kept table altered back", QString::fromUtf8(kAlterOld), QString::fromUtf8(kAlterNew)},
        {"upper-case names that newer servers reserve",
         QStringLiteral("CREATE TABLE `WINDOW` (`ROWS` int, `OVER` int, `RECURSIVE` int, `EXCEPT` int, `INTERSECT` int,"
                        " `ROW_NUMBER` int, `LATERAL` int, `GROUPS` int, `RANK` int, KEY `ROWS` (`ROWS`));;"
                        "CREATE VIEW `RECURSIVE` AS SELECT `ROWS`, `OVER` FROM `WINDOW`"),
         QStringLiteral("CREATE TABLE `WINDOW` (`OVER` int)")},
    };
    // GetParam() is used as an index without a check, so the range given to
    // INSTANTIATE_TEST_SUITE_P must not go beyond this array.
    const Case& c = cases[GetParam()];
    SCOPED_TRACE(c.name);
    drivertest::ScratchDatabase master(QStringLiteral("wq_m")), target(QStringLiteral("wq_t"));
    run(master.name(), c.master);
    run(target.name(), c.target);
    auto session = drivertest::newConnection();
    session->Open();
    const RoundTrip r = roundTrip(online(session.get(), master.name()), online(session.get(), target.name()),
                                  master.name(), target.name());
    expectSynchronized(r, master.name(), target.name());
}

// The end of Range is exclusive: 0 to 7, one for each of the eight cases. A case added to the
// array runs only when this number is raised with it.
INSTANTIATE_TEST_SUITE_P(Cases, SchemaMaterial, ::testing::Range(0, 8));

TEST(SchemaMaterialFiles, DumpFilesAsEitherSide)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("wq_m")), target(QStringLiteral("wq_t"));
    run(master.name(), QString::fromUtf8(kShop));
    run(target.name(), QString::fromUtf8(kShopOld));
    QTemporaryDir dir;
    // Both dumps are taken before anything is applied, so targetFile describes the old structure
    // throughout. Each file is named after its database, which keeps the two apart in one
    // directory.
    const QString masterFile = dumpFile(dir, master.name());
    const QString targetFile = dumpFile(dir, target.name());
    auto session = drivertest::newConnection();
    session->Open();
    {
        SCOPED_TRACE("online to offline");
        // Applying changes the database, so this block and the next each build their own from
        // kShopOld. It has the structure that targetFile describes, which is what makes the script
        // fit it.
        drivertest::ScratchDatabase t2(QStringLiteral("wq_t"));
        run(t2.name(), QString::fromUtf8(kShopOld));
        expectSynchronized(roundTrip(online(session.get(), master.name()), offline(targetFile), master.name(), t2.name()),
                           master.name(), t2.name());
    }
    {
        SCOPED_TRACE("offline to offline");
        drivertest::ScratchDatabase t3(QStringLiteral("wq_t"));
        run(t3.name(), QString::fromUtf8(kShopOld));
        // Here the script comes from the two files alone. The live master is used again
        // afterwards, for the definitions and for the second comparison.
        expectSynchronized(roundTrip(offline(masterFile), offline(targetFile), master.name(), t3.name()),
                           master.name(), t3.name());
    }
}

// ---------------------------------------------------------------------------------------------
// Data

#include "sync/wizards/DataSyncRun.h"

namespace {

// The server's checksum over the rows, from column 1; column 0 is the table's name. It depends on
// the row format as well, so it is meaningful between tables of the same structure, as in the
// tests below.
QString checksum(const QString& db, const QString& table)
{
    auto c = drivertest::newConnection(db);
    c->Open();
    TMyQuery q(c.get());
    QString t = table;
    q.SetSQL(QStringLiteral("CHECKSUM TABLE `%1`").arg(t.replace(QLatin1Char('`'), QStringLiteral("``"))));
    q.Open();
    return q.StringValue(0, 1);
}

// Reduces the rows to one MD5 for comparison. columns is a list of SQL expressions and is put in
// twice, for the values and for the order. HEX keeps a comma inside a value from looking like the
// separator between rows. An empty table gives the MD5 of '' and not NULL.
QString ordered(const QString& db, const QString& table, const QString& columns)
{
    QString t = table;
    return drivertest::scalar(db, QStringLiteral("SELECT MD5(IFNULL(GROUP_CONCAT(HEX(CONCAT_WS(0x1F, %1)) ORDER BY %1 SEPARATOR ','), '')) FROM `%2`")
                                      .arg(columns, t.replace(QLatin1Char('`'), QStringLiteral("``"))));
}

// Four ways to identify a row: a composite primary key, a text key with an unusual name, a unique
// key without a primary key, and no key at all. In heap_log two rows can therefore be equal in
// every column.
const char* const kDataTables = R"(
CREATE TABLE line (order_id int NOT NULL, line_no smallint NOT NULL, sku varchar(20) COLLATE utf8mb4_bin NOT NULL,
  qty int NOT NULL, price decimal(12,4) NOT NULL, weight double, note text, photo blob,
  at datetime(3), flag tinyint(1), kind enum('a','b','c'), tags set('x','y'),
  PRIMARY KEY (order_id, line_no)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;;
CREATE TABLE `☃ stock` (`sku code` varchar(20) NOT NULL, `qty №` int NOT NULL DEFAULT 0, `we``ird` char(3),
  PRIMARY KEY (`sku code`)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;;
CREATE TABLE legacy (code char(4) NOT NULL, amount bigint unsigned, UNIQUE KEY code (code)) ENGINE=MyISAM;;
CREATE TABLE heap_log (a int, b varchar(10)) ENGINE=InnoDB
)";

} // namespace

TEST(DataMaterial, ManyRowsCompositeKeysAndOddNamesApplyToEqualTables)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase src(QStringLiteral("wqd_s")), dst(QStringLiteral("wqd_t"));
    run(src.name(), QString::fromUtf8(kDataTables));
    run(dst.name(), QString::fromUtf8(kDataTables));
    const QString fill = QStringLiteral(
        "INSERT INTO line SELECT s.seq DIV 10, s.seq MOD 10, CONCAT('sku-', s.seq MOD 977), s.seq MOD 50,"
        " s.seq / 7, s.seq / 3.0, IF(s.seq MOD 5 = 0, NULL, REPEAT('n', s.seq MOD 40)), IF(s.seq MOD 9 = 0, UNHEX('00FF'), NULL),"
        " '2024-01-01 00:00:00.123' + INTERVAL s.seq SECOND, s.seq MOD 2, ELT(1 + s.seq MOD 3, 'a','b','c'), 'x,y'"
        " FROM seq_0_to_199999 s;;"
        "INSERT INTO `☃ stock` VALUES ('a', 1, 'x;y'), ('b''q', 2, NULL), ('😀', 3, '`');;"
        "INSERT INTO legacy VALUES ('A', 18446744073709551615), ('b', 1);;"
        "INSERT INTO heap_log VALUES (1, 'x'), (1, 'x'), (2, NULL)");
    run(src.name(), fill);
    // Both tables start with the same rows, so just the edits below make a difference. Orders run
    // from 0 to 19999 with ten lines each: MOD 1000 = 3 hits 20 orders or 200 lines, and the
    // DELETE takes 101 orders or 1010 lines.
    run(dst.name(), fill);
    // The target differs: rows changed, missing and extra everywhere.
    run(dst.name(), QStringLiteral(
        "UPDATE line SET qty = qty + 1 WHERE order_id MOD 1000 = 3;;"
        "UPDATE line SET note = NULL, photo = UNHEX('01') WHERE order_id MOD 997 = 5;;"
        "DELETE FROM line WHERE order_id BETWEEN 5000 AND 5100;;"
        "INSERT INTO line (order_id, line_no, sku, qty, price) VALUES (999999, 1, 'new', 1, 1);;"
        "UPDATE `☃ stock` SET `qty №` = 9 WHERE `sku code` = '😀';;"
        "DELETE FROM `☃ stock` WHERE `sku code` = 'b''q';;"
        "UPDATE legacy SET amount = 18446744073709551614 WHERE code = 'A';;"
        "INSERT INTO heap_log VALUES (3, 'y')"));
    auto session = drivertest::newConnection();
    session->Open();
    const QStringList tables = {QStringLiteral("line"), QStringLiteral("☃ stock"), QStringLiteral("legacy"), QStringLiteral("heap_log")};
    // The source comes first and the target second. Both use the same session here and differ just
    // by database name.
    TDataSyncRun sync(*session, src.name(), *session, dst.name());
    // Stays false throughout; Compare and Apply take it by name so that another thread could set
    // it while they work.
    std::atomic<bool> cancel{false};
    QString error;
    const auto pairs = TDataSyncRun::PairTables(tables, tables, false);
    ASSERT_EQ(pairs.size(), 4);
    ASSERT_TRUE(sync.Compare(pairs, cancel, &error)) << error.toStdString();
    // Asked separately from the result of Compare, so that trouble with a single table is not
    // mistaken for a table without differences.
    ASSERT_FALSE(sync.HasErrors()) << sync.SummaryText().toStdString();
    const TDataSyncApplyResult applied = sync.Apply(cancel);
    ASSERT_TRUE(applied.Ok) << applied.Report().toStdString();
    for (const QString& t : tables)
        EXPECT_EQ(checksum(dst.name(), t), checksum(src.name(), t)) << t.toStdString();
    // A second look at the largest table by the values of its columns, beside the server's
    // checksum. The binary photo goes in as hexadecimal text.
    EXPECT_EQ(ordered(dst.name(), QStringLiteral("line"), QStringLiteral("order_id, line_no, sku, qty, price, weight, note, HEX(photo), at, flag, kind, tags")),
              ordered(src.name(), QStringLiteral("line"), QStringLiteral("order_id, line_no, sku, qty, price, weight, note, HEX(photo), at, flag, kind, tags")));
    // pairs holds table names and no rows, so it can serve the second comparison. An empty script
    // means that it found nothing more to change.
    TDataSyncRun again(*session, src.name(), *session, dst.name());
    ASSERT_TRUE(again.Compare(pairs, cancel, &error)) << error.toStdString();
    EXPECT_TRUE(again.Script().isEmpty()) << again.Script().left(3000).toStdString();
}

// Covers keys that are equal to the server and still differ in their characters, and two sides
// that sort the same key differently.
TEST(DataMaterial, KeysUnderCaseAndAccentInsensitiveCollations)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase src(QStringLiteral("wqd_s")), dst(QStringLiteral("wqd_t"));
    const QString tables = QStringLiteral(
        "CREATE TABLE ci (k varchar(10) COLLATE utf8mb4_general_ci NOT NULL, v int, PRIMARY KEY (k)) DEFAULT CHARSET=utf8mb4;;"
        "CREATE TABLE mixed (k varchar(10) NOT NULL, v int, PRIMARY KEY (k)) DEFAULT CHARSET=utf8mb4;;"
        "CREATE TABLE num (k decimal(10,2) NOT NULL, d datetime(3) NOT NULL, f double, PRIMARY KEY (k, d))");
    run(src.name(), tables);
    run(dst.name(), tables);
    // From here the key of mixed compares by bytes on the target and by its default collation on
    // the source. Byte order puts 'B' before 'a', while an order that ignores case puts 'a' first,
    // so the two sides do not deliver their rows in the same sequence.
    run(dst.name(), QStringLiteral("ALTER TABLE mixed MODIFY k varchar(10) COLLATE utf8mb4_bin NOT NULL"));
    // Under utf8mb4_general_ci these keys meet those of the target although they are written
    // differently: 'a' and 'A', 'B' and 'b', 'é' and 'e'. For 'a' the value is 1 on both sides, so
    // the spelling of the key is the whole difference and must still be carried over.
    run(src.name(), QStringLiteral(
        "INSERT INTO ci VALUES ('a', 1), ('B', 2), ('é', 3), ('z', 4), ('_', 5), ('Z1', 6);;"
        "INSERT INTO mixed VALUES ('a', 1), ('B', 2), ('b2', 3), ('C', 4), ('_', 5);;"
        "INSERT INTO num VALUES (1.50, '2024-01-01 10:00:00.125', 0.1), (-2.00, '1999-12-31 23:59:59.999', 1e300), (10.00, '2024-02-29 00:00:00.000', NULL)"));
    run(dst.name(), QStringLiteral(
        "INSERT INTO ci VALUES ('A', 1), ('b', 2), ('e', 9), ('Y', 4), ('_', 7);;"
        "INSERT INTO mixed VALUES ('A', 1), ('a', 2), ('b', 3), ('c', 4);;"
        "INSERT INTO num VALUES (1.5, '2024-01-01 10:00:00.125', 0.1), (-2, '1999-12-31 23:59:59.998', 1e300), (3, '2000-01-01', 2)"));
    // In num, 1.5 and 1.50 are the same decimal and the first row is equal on both sides. The
    // second differs by a thousandth of a second in its key, so it is another row: one has to go
    // and one has to be added.
    auto session = drivertest::newConnection();
    session->Open();
    const QStringList names = {QStringLiteral("ci"), QStringLiteral("mixed"), QStringLiteral("num")};
    TDataSyncRun sync(*session, src.name(), *session, dst.name());
    std::atomic<bool> cancel{false};
    QString error;
    const auto pairs = TDataSyncRun::PairTables(names, names, false);
    ASSERT_TRUE(sync.Compare(pairs, cancel, &error)) << error.toStdString();
    ASSERT_FALSE(sync.HasErrors()) << sync.SummaryText().toStdString();
    const TDataSyncApplyResult applied = sync.Apply(cancel);
    ASSERT_TRUE(applied.Ok) << applied.Report().toStdString() << "\n" << sync.Script().toStdString();
    // The binary collation gives both sides the same order whatever the column itself uses. The
    // texts are then compared exactly, so 'A=1' does not pass for 'a=1'.
    EXPECT_EQ(drivertest::scalar(dst.name(), "SELECT GROUP_CONCAT(CONCAT(k, '=', v) ORDER BY k COLLATE utf8mb4_bin) FROM ci"),
              drivertest::scalar(src.name(), "SELECT GROUP_CONCAT(CONCAT(k, '=', v) ORDER BY k COLLATE utf8mb4_bin) FROM ci"))
        << sync.Script().toStdString();
    EXPECT_EQ(drivertest::scalar(dst.name(), "SELECT GROUP_CONCAT(CONCAT(k, '=', v) ORDER BY k COLLATE utf8mb4_bin) FROM mixed"),
              drivertest::scalar(src.name(), "SELECT GROUP_CONCAT(CONCAT(k, '=', v) ORDER BY k COLLATE utf8mb4_bin) FROM mixed"))
        << sync.Script().toStdString();
    // CONCAT_WS leaves out a NULL and keeps the row. With plain CONCAT, the row whose f is NULL
    // would become NULL and vanish from the list.
    EXPECT_EQ(drivertest::scalar(dst.name(), "SELECT GROUP_CONCAT(CONCAT_WS('|', k, d, f) ORDER BY k, d) FROM num"),
              drivertest::scalar(src.name(), "SELECT GROUP_CONCAT(CONCAT_WS('|', k, d, f) ORDER BY k, d) FROM num"))
        << sync.Script().toStdString();
    TDataSyncRun again(*session, src.name(), *session, dst.name());
    ASSERT_TRUE(again.Compare(pairs, cancel, &error)) << error.toStdString();
    EXPECT_TRUE(again.Script().isEmpty()) << again.Script().toStdString();
}

// Both databases are filled so that every step has at least three progress calls to count. The
// texts in the loop are the beginnings of the progress messages, so rewording a message means
// changing them here.
TEST(SchemaMaterialCancel, ACancelInEachLongStepEndsTheRunAsCancelled)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase master(QStringLiteral("wq_m")), target(QStringLiteral("wq_t"));
    run(master.name(), systemTables());
    run(target.name(), QString::fromUtf8(kShop));
    auto session = drivertest::newConnection();
    session->Open();
    for (const char* step : {"Reading the source", "Reading the target", "Parsing", "Comparing"}) {
        SCOPED_TRACE(step);
        // A new object for each step, because Cancel stays set once it has been used.
        TSchemaCompareRun cmp;
        int seen = 0;
        cmp.OnProgress = [&](int, int, const QString& what) {
            // seen rises only for messages of the wanted step, since && stops at the first false
            // part. The flag is set at the third call, in the middle of the step and not at its
            // start.
            if (what.startsWith(QLatin1String(step)) && ++seen == 3)
                cmp.Cancel = true;
        };
        EXPECT_FALSE(cmp.Run(online(session.get(), master.name()), online(session.get(), target.name())));
        // Shows that the step was reached and cancelled. More than 3 is allowed, as a further
        // message may arrive before the flag is noticed.
        EXPECT_GE(seen, 3);
        EXPECT_TRUE(cmp.Cancelled()) << cmp.Error().toStdString();
        // A cancelled comparison must not offer a half-made script.
        EXPECT_FALSE(cmp.HasChanges());
    }
    TSchemaCompareRun cmp;
    ASSERT_TRUE(cmp.Run(online(session.get(), master.name()), online(session.get(), target.name())));
    int seen = 0;
    // Set after Run, so the ten calls are counted from the start of the apply.
    cmp.OnProgress = [&](int, int, const QString&) {
        if (++seen == 10)
            cmp.Cancel = true;
    };
    const TSchemaApplyResult r = cmp.Apply(*session, target.name());
    EXPECT_TRUE(r.Cancelled);
    // Just the bounds are checked: something ran and something was left. The exact number depends
    // on the server's system tables and on how many calls a statement makes.
    EXPECT_GT(r.Executed, 0);
    EXPECT_LT(r.Executed, r.Total);
}


// The foreign keys allow no simple order of tables: department 10 needs employee 100 as its
// manager, and employee 100 needs department 10. The customers refer to each other within one
// table as well.
TEST(DataMaterial, RowsOfTablesInAForeignKeyCycleAndGeneratedColumns)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase src(QStringLiteral("wqd_s")), dst(QStringLiteral("wqd_t"));
    run(src.name(), QString::fromUtf8(kShop));
    run(dst.name(), QString::fromUtf8(kShop));
    // The checks are off while the rows go in, because Ann refers to customer 3 and department 10
    // to employee 100 before either exists. run() keeps one connection, so the setting lasts until
    // the last statement restores it.
    run(src.name(), QStringLiteral(
        "SET FOREIGN_KEY_CHECKS=0;;"
        "INSERT INTO customer (id, `full name`, status, flags, balance, referrer) VALUES"
        " (1, 'Ann', 'active', 'vip,b2b', 10.5, 3), (2, 'Bo\\'b', 'new', NULL, -3, 1), (3, 'C\u00e9cile \U0001F600', 'gone', '', 0, NULL);;"
        "INSERT INTO `order` (customer_id, order_no, placed, qty, price, note) VALUES (1, 1, '2024-01-02', 2, 50.5, 'x'), (3, 1, '2024-02-03', 1, 200, NULL);;"
        "INSERT INTO department VALUES (10, 'Sales', 100), (20, 'Ops', NULL);;"
        "INSERT INTO employee VALUES (100, 10, 'Dee'), (101, 20, 'Eve');;"
        "SET FOREIGN_KEY_CHECKS=1"));
    // Customer 2 has to be changed and customer 9 removed. Order (9, 1) refers to customer 9
    // without a cascade, so the two deletions depend on each other.
    run(dst.name(), QStringLiteral(
        "INSERT INTO customer (id, `full name`) VALUES (2, 'old'), (9, 'gone');;"
        "INSERT INTO `order` (customer_id, order_no, placed, qty, price) VALUES (9, 1, '2020-01-01', 1, 1)"));
    auto session = drivertest::newConnection();
    session->Open();
    // Taken from the source and used for both sides, which is possible since both were built from
    // kShop. The system-independent list saves naming the tables here.
    const QStringList tables = TDataSyncRun::BaseTables(session.get(), src.name());
    TDataSyncRun sync(*session, src.name(), *session, dst.name());
    std::atomic<bool> cancel{false};
    QString error;
    const auto pairs = TDataSyncRun::PairTables(tables, tables, false);
    ASSERT_TRUE(sync.Compare(pairs, cancel, &error)) << error.toStdString();
    ASSERT_FALSE(sync.HasErrors()) << sync.SummaryText().toStdString();
    const TDataSyncApplyResult applied = sync.Apply(cancel);
    ASSERT_TRUE(applied.Ok) << applied.Report().toStdString() << "\n" << sync.Script().toStdString();
    // The checksum covers columns that are easily lost. total is generated, 2 * 50.5 = 101.00 for
    // the first order. created sets itself to the current time on an update, so it matches just if
    // the source's value is written explicitly.
    for (const QString& t : tables)
        EXPECT_EQ(checksum(dst.name(), t), checksum(src.name(), t)) << t.toStdString();
    // Compares once more after the apply; a generated or self-updating column that never settles
    // would show up here as a remaining difference.
    TDataSyncRun again(*session, src.name(), *session, dst.name());
    ASSERT_TRUE(again.Compare(pairs, cancel, &error)) << error.toStdString();
    EXPECT_TRUE(again.Script().isEmpty()) << again.Script().toStdString();
}
