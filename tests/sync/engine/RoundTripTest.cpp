// The structure round trip on the test server: a master and a target database are made from
// SQL, each side is read as the synchronization reads it (the dump writer's framing around the
// server's own SHOW CREATE TABLE text, and SHOW CREATE VIEW), compared, the script is run on the
// target, and a second comparison must find nothing to do.
#include "TestEnv.h"

#include "sync/engine/DBComparer.h"
#include "sync/engine/DBStructure.h"
#include "sync/engine/MySQLExec.h"
#include "sync/engine/Statement.h"
#include "sync/engine/parser/MySQLScriptExtract.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

/// The wizard's kinds: tables, views, indexes, primary, foreign and unique keys, checks.
constexpr TCmpObjSetType kWizardObjects = 0x3C130;

// Outcome of one client run. A client that never starts leaves ok false and out empty, with the
// reason in err, so callers test ok before they trust out.
struct ClientResult {
    bool ok = false;
    QString out;
    QString err;
};

/// Runs SQL through the mariadb client (an argument list; the password through the environment).
ClientResult runClient(const QString& database, const QString& sql, bool xml = false)
{
    const auto env = testenv::mariaDb();
    // The client accepts --no-defaults only as its first argument; it keeps the machine's option
    // files from changing the run. --raw turns off escaping, so line breaks and backslashes in a
    // definition arrive as the server sent them.
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("-h") + env.host,
                     QStringLiteral("-P") + QString::number(env.port), QStringLiteral("-u") + env.user,
                     QStringLiteral("--batch"), QStringLiteral("--raw"), QStringLiteral("--skip-column-names"),
                     QStringLiteral("--default-character-set=utf8mb4")};
    // Definitions span several lines, and in plain batch output a line break inside a value looks
    // like the end of a row. XML marks where each field and row ends, so whatever goes on to
    // xmlRows is asked for this way.
    if (xml)
        args << QStringLiteral("--xml");
    // Without a database the client connects with no default one, which is how roundTrip creates
    // and drops its databases. With one, unqualified names and DATABASE() in the SQL refer to it.
    if (!database.isEmpty())
        args << database;
    QProcess p;
    // setProcessEnvironment replaces the whole environment of the child, so the current one is
    // copied first and the password is added to the copy.
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    pe.insert(QStringLiteral("MYSQL_PWD"), env.password);
    p.setProcessEnvironment(pe);
    p.start(QStringLiteral("mariadb"), args);
    ClientResult r;
    // Ten seconds to start. This return leaves ok at its default of false, so the caller sees a
    // failed run with a message instead of empty output.
    if (!p.waitForStarted(10000)) {
        r.err = QStringLiteral("mariadb client did not start");
        return r;
    }
    p.write(sql.toUtf8());
    // The SQL goes in through standard input, and the client reads until the end of it. Without
    // closing the channel it would keep waiting for more statements and the wait below would run
    // its full minute.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    // The exit code means something only after a normal exit, so a crash is ruled out as well. In
    // batch mode the client stops at the first failing statement with a nonzero code; the
    // statements before it have already taken effect.
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return r;
}

QString quoteName(const QString& name)
{
    // A backtick inside a name is doubled and the whole is wrapped in backticks: we`ird name
    // becomes `we``ird name`. The copy is needed because replace works in place and name is const.
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
}

/// Rows of the client's XML output: one list of field values per row. The client writes one
/// XML document per statement, so the output is cut at each document's declaration and every
/// document is read (a single reader stops after the first one).
QList<QStringList> xmlRows(const QString& xml)
{
    QList<QStringList> rows;
    // The lookahead matches the empty position before a declaration, so the cut consumes nothing
    // and each piece keeps its own declaration. The empty piece before the first one is skipped.
    // Two statements give two documents, which the loop reads one after the other.
    static const QRegularExpression declaration(QStringLiteral("(?=<\\?xml )"));
    for (const QString& document : xml.split(declaration, Qt::SkipEmptyParts)) {
        QXmlStreamReader r(document);
        QStringList row;
        while (!r.atEnd()) {
            // readElementText moves the reader to the end of its field, so the next readNext goes
            // on with the following field. A row is stored only at its end tag, so a document cut
            // off in the middle of a row does not yield half a row. atEnd is also true after a
            // parse error, which ends the loop with the complete rows kept.
            r.readNext();
            if (r.isStartElement() && r.name() == QLatin1String("row"))
                row.clear();
            else if (r.isStartElement() && r.name() == QLatin1String("field"))
                row << r.readElementText();
            else if (r.isEndElement() && r.name() == QLatin1String("row"))
                rows << row;
        }
    }
    return rows;
}

/// One side as the synchronization reads it.
QStringList readSide(const QString& database)
{
    // DATABASE() is the database given to runClient, so only this side is listed. The order by
    // name makes the text the same from one reading to the next, whatever order the objects were
    // created in.
    const auto list = runClient(database,
        QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() ORDER BY TABLE_NAME;"),
        true);
    QStringList tables, views;
    // Only the type VIEW goes to the views. Everything else, such as system versioned tables and
    // sequences, counts as a table, because SHOW CREATE TABLE describes those too.
    for (const QStringList& row : xmlRows(list.out))
        (row.value(1) == QLatin1String("VIEW") ? views : tables) << row.value(0);
    // Tables are asked for before views, so their definitions stand ahead of the views that select
    // from them. Among the views the order is by name and not by dependency: a_second comes before
    // z_first, from which it reads.
    QString sql;
    for (const QString& t : tables)
        sql += QStringLiteral("SHOW CREATE TABLE ") + quoteName(t) + QStringLiteral(";\n");
    for (const QString& v : views)
        sql += QStringLiteral("SHOW CREATE VIEW ") + quoteName(v) + QStringLiteral(";\n");
    // These statements are only text for the extractor to read; nothing here runs them on the
    // server. Each entry carries its own semicolon, as do the definitions added below.
    QStringList text{
        QStringLiteral("/*!40101 SET @OLD_CHARACTER_SET_CLIENT=@@CHARACTER_SET_CLIENT */;"),
        QStringLiteral("/*!40101 SET @OLD_CHARACTER_SET_RESULTS=@@CHARACTER_SET_RESULTS */;"),
        QStringLiteral("/*!40101 SET @OLD_COLLATION_CONNECTION=@@COLLATION_CONNECTION */;"),
        QStringLiteral("/*!40101 SET NAMES utf8mb4 */;"),
        QStringLiteral("/*!40014 SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0 */;")};
    // A database without objects would give an empty batch and no XML, so it is left out and the
    // framing lines alone are returned.
    if (!sql.isEmpty()) {
        const auto shown = runClient(database, sql, true);
        // Each SHOW statement yields one row. A table that failed would be missing on this side
        // and look like one to create or drop, so the count is checked against the list. EXPECT_EQ
        // records the failure and lets the function go on to return its text.
        const QList<QStringList> rows = xmlRows(shown.out);
        // Every table and view must be read, or the comparison would pass over the rest.
        EXPECT_EQ(rows.size(), tables.size() + views.size()) << database.toStdString() << ": " << shown.err.toStdString();
        // The second column holds the definition for tables and views alike; the first is the
        // name. Line feeds become CR LF so that the split at the end of the function cuts a
        // definition in the same way as the framing lines.
        for (const QStringList& row : rows)
            text << row.value(1).split(QLatin1Char('\n')).join(QStringLiteral("\r\n")) + QLatin1Char(';');
    }
    text << QStringLiteral("/*!40014 SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS */;")
         << QStringLiteral("/*!40101 SET CHARACTER_SET_CLIENT=@OLD_CHARACTER_SET_CLIENT */;")
         << QStringLiteral("/*!40101 SET CHARACTER_SET_RESULTS=@OLD_CHARACTER_SET_RESULTS */;")
         << QStringLiteral("/*!40101 SET COLLATION_CONNECTION=@OLD_COLLATION_CONNECTION */;");
    // Joining and splitting again flattens the list: an entry that holds a definition of three
    // lines becomes three entries, so callers get one line of text per entry.
    return text.join(QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
}

/// The SHOW CREATE texts of a side without what carries data (AUTO_INCREMENT=n) and without the
/// database-specific definer, for comparing two sides.
QString sideShape(const QString& database)
{
    // Starts from the same text the comparison reads, framing included. The loop below removes
    // what may rightly differ between two equal sides; what is left must match line for line.
    QStringList lines = readSide(database);
    // Keys are listed as the server lists them (the script creates them in the master's order);
    // constraints are a set: their order in the text follows the order of creation.
    QStringList out, keys;
    for (QString l : lines) {
        // Only the table option with a number is removed: ") ENGINE=InnoDB AUTO_INCREMENT=8
        // DEFAULT" becomes ") ENGINE=InnoDB DEFAULT". The AUTO_INCREMENT attribute of a column has
        // no equals sign and stays, so a lost attribute still shows as a difference.
        l.replace(QRegularExpression(QStringLiteral(" AUTO_INCREMENT=\\d+")), QString());
        l.replace(QRegularExpression(QStringLiteral("DEFINER=`[^`]*`@`[^`]*` ")), QString());
        // The last item inside a definition has no comma. If the order of two constraints differs,
        // the same constraint has a comma on one side and none on the other, so the comma goes
        // before the lines are collected and sorted.
        if (l.endsWith(QLatin1Char(',')))
            l.chop(1);
        // Named constraints stand on lines of their own, indented by two spaces. A check written
        // as part of a column belongs to that column's line and is compared in its place there.
        static const QRegularExpression keyLine(QStringLiteral("^  CONSTRAINT "));
        if (keyLine.match(l).hasMatch()) {
            keys << l;
            continue;
        }
        // The first line after a run of constraints puts the sorted run out ahead of itself, so
        // sorting stays within one table. The text ends with framing lines, which are not
        // constraints, so no run is left over when the loop ends. Example: fk_p, fk_new on one
        // side and fk_new, fk_p on the other both come out as fk_new, fk_p.
        if (!keys.isEmpty()) {
            keys.sort();
            out << keys;
            keys.clear();
        }
        out << l;
    }
    return out.join(QLatin1Char('\n'));
}

/// The lines only one of two texts has, marked "-" (master) and "+" (target).
QString lineDiff(const QString& master, const QString& target)
{
    // A line is looked up anywhere in the other text, without regard to its position. A column
    // changed from int to bigint shows as one "-" line and one "+" line, while a line that only
    // moved is not listed.
    const QStringList m = master.split(QLatin1Char('\n')), t = target.split(QLatin1Char('\n'));
    QString out;
    for (const QString& l : m)
        if (!t.contains(l))
            out += QStringLiteral("- ") + l + QLatin1Char('\n');
    for (const QString& l : t)
        if (!m.contains(l))
            out += QStringLiteral("+ ") + l + QLatin1Char('\n');
    // Nothing was listed although the caller found the texts unequal. Without this text the report
    // would announce a difference and show nothing under it.
    if (out.isEmpty())
        out = QStringLiteral("(same lines in another order)\n");
    return out;
}

// What one comparison produced. script, update and compareErrors are filled only when extracted is
// true; after a failed reading they keep their defaults, and update being false then does not mean
// that the sides agree.
struct Comparison {
    bool extracted = false;
    QString extractErrors;
    QStringList script;
    bool update = false;
    QString compareErrors;
};

/// Reads both sides and compares them as the structure synchronization does.
Comparison compareSides(const QString& masterDb, const QString& targetDb)
{
    Comparison c;
    // The extractors and the comparer are given the addresses of these two objects. Being declared
    // first, the structures are destroyed last, after the objects that were pointed at them.
    TDBStructure master, target;
    master.SetDatabaseType(dbMySQL);
    target.SetDatabaseType(dbMySQL);
    TMySQLScriptExtract em, et;
    QStringList errors;
    // Both extractors report into one list. The master is read first, so its messages come before
    // the target's. The handler refers to a local list and must not be used after this function
    // returns.
    auto onError = [&errors](QObject*, const QString& t) { errors << t; };
    em.SetOnErrorMessage(onError);
    et.SetOnErrorMessage(onError);
    em.SetDBStructure(&master);
    et.SetDBStructure(&target);
    // Both sides are read before either result is tested, so one failed run reports the errors of
    // both.
    const bool okM = em.ExtractDatabase(readSide(masterDb));
    const bool okT = et.ExtractDatabase(readSide(targetDb));
    c.extracted = okM && okT;
    c.extractErrors = errors.join(QLatin1Char('\n'));
    // A side that was read only in part looks like a database with objects missing, and a script
    // made from it would create or drop the wrong ones. The comparison is therefore not started.
    if (!c.extracted)
        return c;
    TMySQLExec exec;
    TDBComparer cmp;
    QStringList cmpErrors;
    // The handler, the object kinds, both structures and the receiver of the SQL are all set
    // before CompareDatabases, which does the work in a single call with no arguments.
    cmp.OnErrorMessage = [&cmpErrors](QObject*, const QString& t) { cmpErrors << t; };
    cmp.SetCompareObjects(kWizardObjects);
    cmp.SetDBStructureMaster(&master);
    cmp.SetDBStructureTarget(&target);
    // The comparer hands its statements to exec, from which they are taken as text once the
    // comparison is done. The target database is not changed here; roundTrip runs the script
    // itself through the client.
    cmp.SetSQLExec(&exec);
    cmp.CompareDatabases();
    exec.GetScript(c.script, false);
    c.update = exec.IsUpdateScript();
    c.compareErrors = cmpErrors.join(QLatin1Char('\n'));
    return c;
}

// One case. master and target each hold one or more SQL statements in UTF-8 that build a side, and
// the script has to turn target into master. Swapping the two texts tests the opposite change, as
// the cases that add and drop do. The pointers refer to string literals, so nothing has to be
// freed.
struct Pair {
    const char* name;
    const char* master;
    const char* target;
};

// Raised before use, so the first pair of the process gets names ending in _1_m and _1_t and the
// second _2_m and _2_t. Pairs therefore never share a database within one run.
int gDbCounter = 0;

/// Runs one pair through the round trip; returns an empty text on success, else what failed.
QString roundTrip(const Pair& pair)
{
    // The names go into CREATE DATABASE and DROP DATABASE below without quotes, so the base has to
    // be a plain identifier.
    const QString base = testenv::uniqueDatabaseName(QStringLiteral("rt")) + QLatin1Char('_') + QString::number(++gDbCounter);
    const QString masterDb = base + QStringLiteral("_m");
    const QString targetDb = base + QStringLiteral("_t");
    QString failure;
    auto setup = runClient(QString(), QStringLiteral("CREATE DATABASE %1; CREATE DATABASE %2;").arg(masterDb, targetDb));
    if (!setup.ok)
        return QStringLiteral("setup: ") + setup.err;
    // Declared only once both databases exist, so every return below this point drops them. The
    // drop comes after the returned text has been built, and thus after the last reading of the
    // sides. IF EXISTS keeps one absent database from stopping the batch before the other is
    // dropped.
    struct Cleanup {
        QString m, t;
        ~Cleanup() { runClient(QString(), QStringLiteral("DROP DATABASE IF EXISTS %1; DROP DATABASE IF EXISTS %2;").arg(m, t)); }
    } cleanup{masterDb, targetDb};
    // The texts of a pair are UTF-8 bytes, which matters for the pair whose column name is written
    // with hex escapes. Both sides are built before either result is tested, so the message can
    // carry the errors of both.
    auto m = runClient(masterDb, QString::fromUtf8(pair.master));
    auto t = runClient(targetDb, QString::fromUtf8(pair.target));
    if (!m.ok || !t.ok)
        return QStringLiteral("creating the sides: ") + m.err + t.err;

    Comparison first = compareSides(masterDb, targetDb);
    if (!first.extracted)
        return QStringLiteral("reading the sides: ") + first.extractErrors;
    // Kept for the whole function: it is run on the target, and it is also added to the later
    // failure messages, since a remaining difference can only be understood next to the statements
    // that led to it.
    const QString script = first.script.join(QLatin1Char('\n'));
    // An error reported by the comparison makes the pair fail but does not end it. The script is
    // still run, and the text gathered so far is put in front of whatever goes wrong later.
    if (!first.compareErrors.isEmpty())
        failure += QStringLiteral("comparison errors: ") + first.compareErrors + QLatin1Char('\n');
    // The target is the default database of this run, so unqualified names in the script refer to
    // it. The master is never written to after it has been built.
    auto applied = runClient(targetDb, script);
    if (!applied.ok)
        return failure + QStringLiteral("applying the script failed: ") + applied.err + QStringLiteral("\n--- script ---\n") + script;

    // Both sides are read from the server again, so the second comparison sees what the server
    // made of the script and not what the script was meant to do.
    Comparison second = compareSides(masterDb, targetDb);
    if (!second.extracted)
        return failure + QStringLiteral("reading the sides again: ") + second.extractErrors;
    if (second.update)
        failure += QStringLiteral("the second comparison is not empty:\n") + second.script.join(QLatin1Char('\n'))
            + QStringLiteral("\n--- first script ---\n") + script + QLatin1Char('\n');
    // A second check that does not depend on the comparer. If the comparer overlooks an attribute,
    // it finds nothing to do both times, and only the server's own texts show that the sides still
    // differ.
    const QString ms = sideShape(masterDb), ts = sideShape(targetDb);
    if (ms != ts)
        failure += QStringLiteral("the sides still differ:\n") + lineDiff(ms, ts) + QStringLiteral("--- first script ---\n") + script
            + QLatin1Char('\n');
    return failure;
}

void runPairs(const Pair* pairs, size_t count)
{
    // EXPECT_TRUE does not leave the loop, so one failing pair does not hide the results of the
    // rest. The trace adds the pair's name to failures raised deeper down, such as the row count
    // check in readSide, which knows only the database.
    for (size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(pairs[i].name);
        const QString failure = roundTrip(pairs[i]);
        EXPECT_TRUE(failure.isEmpty()) << pairs[i].name << ":\n" << failure.toStdString();
    }
}

// Serves as the master where columns are added and as the target where they are dropped. c_gen
// reads c_tiny and c_stored reads c_small, so these have to exist before the generated columns and
// outlive them. Backslashes are escaped twice, for C++ and for SQL: four in the source are two in
// the statement and one in the value, so the last enum member is d\e.
const char* const kEveryType =
    "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT PRIMARY KEY,"
    " c_tiny tinyint, c_small smallint unsigned, c_med mediumint, c_int int(10) unsigned zerofill, c_big bigint,"
    " c_bit bit(5) DEFAULT b'101', c_bool bool DEFAULT 1, c_float float, c_double double(10,3), c_dec decimal(12,4) DEFAULT 1.5000,"
    " c_char char(4) DEFAULT 'ab', c_vc varchar(40) CHARACTER SET latin1 COLLATE latin1_german1_ci, c_bin binary(3), c_vb varbinary(9),"
    " c_date date DEFAULT '2001-02-03', c_time time(2), c_dt datetime(3) DEFAULT current_timestamp(3),"
    " c_ts timestamp NOT NULL DEFAULT current_timestamp() ON UPDATE current_timestamp(), c_year year,"
    " c_tb tinyblob, c_blob blob, c_mb mediumblob, c_lb longblob, c_tt tinytext, c_text text, c_mt mediumtext, c_lt longtext,"
    " c_enum enum('a','b''c','d\\\\e') DEFAULT 'b''c', c_set set('x','y','z') DEFAULT 'x,z', c_json json,"
    " c_geo geometry, c_pt point, c_ls linestring, c_poly polygon, c_mpt multipoint, c_mls multilinestring,"
    " c_mpoly multipolygon, c_gc geometrycollection, c_uuid uuid, c_inet6 inet6,"
    " c_gen int AS (c_tiny + 1) VIRTUAL, c_stored int AS (c_small * 2) STORED, c_expr int DEFAULT (1 + 2),"
    " c_quote varchar(20) DEFAULT 'it''s \\\\ x') ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;";

// Each entry is a name, the master and the target, in that order; the target is what gets altered.
// In "move and change", w is dropped, z is added, y grows from 3 to 9 characters and becomes NOT
// NULL, and x moves to the end. The name in hex escapes is followed by a backtick, which ends the
// escape; a hex digit there would be read as part of it.
const Pair kColumnPairs[] = {
    {"add every type", kEveryType, "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT PRIMARY KEY) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;"},
    {"drop every type but the generated columns' sources",
     "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT PRIMARY KEY, c_tiny tinyint, c_small smallint unsigned) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;",
     kEveryType},
    {"drop every type", "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT PRIMARY KEY) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;", kEveryType},
    {"create and drop tables", kEveryType, "CREATE TABLE gone (a int);"},
    {"change types",
     "CREATE TABLE t (a bigint NOT NULL, b varchar(50), c decimal(10,2), d text, e enum('x','y','z'), f datetime(6), g bit(8), h char(10) CHARACTER SET utf8mb4);",
     "CREATE TABLE t (a int, b varchar(20), c decimal(8,1), d varchar(10), e enum('x','y'), f datetime, g bit(2), h char(10) CHARACTER SET latin1);"},
    {"reorder columns", "CREATE TABLE t (c int, a varchar(5), b date);", "CREATE TABLE t (a varchar(5), b date, c int);"},
    {"move and change", "CREATE TABLE t (id int, z int, y varchar(9) NOT NULL, x int);", "CREATE TABLE t (id int, x int, y varchar(3), w int);"},
    {"defaults",
     "CREATE TABLE t (a int DEFAULT 5, b varchar(9) DEFAULT 'new', c timestamp NULL DEFAULT current_timestamp(), d date DEFAULT NULL, e decimal(5,2) DEFAULT -1.25, f varchar(9) DEFAULT 'a''b');",
     "CREATE TABLE t (a int DEFAULT 4, b varchar(9) DEFAULT 'old', c timestamp NULL DEFAULT NULL, d date DEFAULT '2000-01-01', e decimal(5,2), f varchar(9) DEFAULT 'ab');"},
    {"column comments", "CREATE TABLE t (a int COMMENT 'new it''s', b int);", "CREATE TABLE t (a int COMMENT 'old', b int COMMENT 'gone');"},
    {"letter case of a column name", "CREATE TABLE t (Name int, b int);", "CREATE TABLE t (name int, b int);"},
    {"generated, invisible and checked columns",
     "CREATE TABLE t (a int CHECK (a > 1), b int AS (a * 3) STORED, c int INVISIBLE, d varchar(10) AS (concat(a,'x')) VIRTUAL, j json, KEY ib (b));",
     "CREATE TABLE t (a int CHECK (a > 0), b int AS (a * 2) VIRTUAL, c int, d int, j longtext);"},
    {"names that need quoting",
     "CREATE TABLE `we``ird name` (`sel ect` int, `\xc3\xbc` int, KEY `k``1` (`sel ect`)); CREATE VIEW `v w` AS SELECT `\xc3\xbc` FROM `we``ird name`;",
     "CREATE TABLE `we``ird name` (`\xc3\xbc` int);"},
    {"charsets and collations",
     "CREATE TABLE t (a varchar(10) CHARACTER SET latin1 COLLATE latin1_bin, b text COLLATE utf8mb4_bin) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;",
     "CREATE TABLE t (a varchar(10) CHARACTER SET utf8mb4, b text) DEFAULT CHARSET=latin1;"},
};

// Many of these pairs depend on the order of statements. An AUTO_INCREMENT column must have a key,
// and a table can have only one such column. A referenced column needs an index for as long as the
// foreign key stands. Where both ends go from int to bigint, neither can change while the key ties
// them together. The row with 7 has no parent in p, so adding that key succeeds only with foreign
// key checks off.
const Pair kKeyPairs[] = {
    {"indexes of every kind",
     "CREATE TABLE t (a int, b varchar(100), c text, p point NOT NULL, d int,"
     " UNIQUE KEY ua (a), KEY multi (a, d), KEY pre (b(10)), FULLTEXT KEY ft (c), SPATIAL KEY sp (p), KEY dsc (d DESC)) ENGINE=InnoDB;",
     "CREATE TABLE t (a int, b varchar(100), c text, p point NOT NULL, d int, KEY ua (a), KEY multi (d, a), KEY old_i (b)) ENGINE=InnoDB;"},
    {"changed index over a column whose type it cannot cover",
     "CREATE TABLE c (s blob, t int, KEY i0 (t));",
     "CREATE TABLE c (s varchar(40), t int, KEY i0 (s));"},
    {"same index name in two tables",
     "CREATE TABLE t1 (a int, b int, KEY idx (a)); CREATE TABLE t2 (a int, b int, KEY idx (b));",
     "CREATE TABLE t1 (a int, b int, KEY idx (b)); CREATE TABLE t2 (a int, b int, KEY idx (b));"},
    {"primary keys with auto_increment",
     "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT, v int, PRIMARY KEY (id)); CREATE TABLE u (a int NOT NULL, b int NOT NULL, PRIMARY KEY (a, b));",
     "CREATE TABLE t (id int NOT NULL, v int); CREATE TABLE u (a int NOT NULL AUTO_INCREMENT, b int NOT NULL, PRIMARY KEY (a));"},
    {"foreign keys added, dropped and changed",
     "CREATE TABLE p (id int NOT NULL PRIMARY KEY, code int NOT NULL, UNIQUE KEY code (code)) ENGINE=InnoDB;"
     "CREATE TABLE c (id int, pid int, pcode int, CONSTRAINT fk_p FOREIGN KEY (pid) REFERENCES p (id) ON DELETE CASCADE,"
     " CONSTRAINT fk_new FOREIGN KEY (pcode) REFERENCES p (code)) ENGINE=InnoDB;",
     "CREATE TABLE p (id int NOT NULL PRIMARY KEY, code int NOT NULL, UNIQUE KEY code (code)) ENGINE=InnoDB;"
     "CREATE TABLE c (id int, pid int, pcode int, CONSTRAINT fk_p FOREIGN KEY (pid) REFERENCES p (id),"
     " CONSTRAINT fk_old FOREIGN KEY (pcode) REFERENCES p (code) ON UPDATE CASCADE) ENGINE=InnoDB;"},
    {"foreign keys over modified columns",
     "CREATE TABLE p (id int NOT NULL PRIMARY KEY, code varchar(20) NOT NULL, UNIQUE KEY code (code)) ENGINE=InnoDB;"
     "CREATE TABLE c (pcode varchar(20) NOT NULL, note text, CONSTRAINT fk FOREIGN KEY (pcode) REFERENCES p (code) ON DELETE CASCADE) ENGINE=InnoDB;",
     "CREATE TABLE p (id int NOT NULL PRIMARY KEY, code varchar(20) NOT NULL, UNIQUE KEY code (code)) ENGINE=InnoDB;"
     "CREATE TABLE c (pcode varchar(20), note varchar(5), CONSTRAINT fk FOREIGN KEY (pcode) REFERENCES p (code)) ENGINE=InnoDB;"},
    {"foreign key with both ends changing type",
     "CREATE TABLE p (id bigint NOT NULL PRIMARY KEY) ENGINE=InnoDB;"
     "CREATE TABLE c (pid bigint, CONSTRAINT fk FOREIGN KEY (pid) REFERENCES p (id)) ENGINE=InnoDB;",
     "CREATE TABLE p (id int NOT NULL PRIMARY KEY) ENGINE=InnoDB;"
     "CREATE TABLE c (pid int, CONSTRAINT fk FOREIGN KEY (pid) REFERENCES p (id)) ENGINE=InnoDB;"},
    {"new foreign key over rows it would refuse",
     "CREATE TABLE p (id int PRIMARY KEY); CREATE TABLE c (pid int, CONSTRAINT fk FOREIGN KEY (pid) REFERENCES p (id));",
     "CREATE TABLE p (id int PRIMARY KEY); CREATE TABLE c (pid int); INSERT INTO c VALUES (7);"},
    {"dropped table that a foreign key references",
     "CREATE TABLE c (pid int);",
     "CREATE TABLE p (id int PRIMARY KEY); CREATE TABLE c (pid int, CONSTRAINT fk FOREIGN KEY (pid) REFERENCES p (id));"},
    {"keys under kept foreign keys change",
     "CREATE TABLE p (id int NOT NULL, k int NOT NULL, code int NOT NULL, PRIMARY KEY (id, k), UNIQUE KEY u (code, id));"
     "CREATE TABLE c (pid int, pc int, CONSTRAINT fk FOREIGN KEY (pid) REFERENCES p (id), CONSTRAINT fc FOREIGN KEY (pc) REFERENCES p (code));",
     "CREATE TABLE p (id int NOT NULL, k int NOT NULL, code int NOT NULL, PRIMARY KEY (id), UNIQUE KEY u (code));"
     "CREATE TABLE c (pid int, pc int, CONSTRAINT fk FOREIGN KEY (pid) REFERENCES p (id), CONSTRAINT fc FOREIGN KEY (pc) REFERENCES p (code));"},
    {"auto_increment moves to another column",
     "CREATE TABLE t (a int NOT NULL, b int NOT NULL AUTO_INCREMENT, PRIMARY KEY (b));",
     "CREATE TABLE t (a int NOT NULL AUTO_INCREMENT, b int NOT NULL, PRIMARY KEY (a));"},
    {"check constraints of the same name in two tables, over new and dropped columns",
     "CREATE TABLE t1 (a int, CONSTRAINT ck CHECK (a > 1)); CREATE TABLE t2 (a int, CONSTRAINT ck CHECK (a > 2));"
     "CREATE TABLE t3 (a int, b int, CONSTRAINT ck CHECK (b > a)); CREATE TABLE t4 (a int);",
     "CREATE TABLE t1 (a int, CONSTRAINT ck CHECK (a > 1)); CREATE TABLE t2 (a int, CONSTRAINT ck CHECK (a > 3));"
     "CREATE TABLE t3 (a int); CREATE TABLE t4 (a int, b int, CONSTRAINT ck CHECK (b > a));"},
    {"primary key column changes type",
     "CREATE TABLE p (id bigint NOT NULL, PRIMARY KEY (id)) ENGINE=InnoDB;",
     "CREATE TABLE p (id int NOT NULL, PRIMARY KEY (id)) ENGINE=InnoDB;"},
    {"check constraints",
     "CREATE TABLE t (a int CHECK (a > 0), b int, j json, CONSTRAINT ck_b CHECK (b < 10), CONSTRAINT ck_ab CHECK (a <> b));",
     "CREATE TABLE t (a int, b int, j longtext, CONSTRAINT ck_b CHECK (b < 100), CONSTRAINT ck_old CHECK (b > -5));"},
};

// Tables and views share one set of names, so where they trade names, view v1 must be gone before
// table v1 can be created. View a_second reads z_first, so creating views in the order of their
// names would fail. The view over the changed table selects w, a column that exists only after the
// table has been altered.
const Pair kTablePairs[] = {
    {"table options",
     "CREATE TABLE t (a int) ENGINE=MyISAM DEFAULT CHARSET=latin1 COLLATE=latin1_bin COMMENT='new' ROW_FORMAT=FIXED;"
     "CREATE TABLE a (a int) ENGINE=Aria;",
     "CREATE TABLE t (a int) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='old';"
     "CREATE TABLE a (a int) ENGINE=InnoDB;"},
    {"options the server keeps through an engine change",
     "CREATE TABLE a (a int) ENGINE=Aria TRANSACTIONAL=1;"
     "CREATE TABLE b (a int) ENGINE=InnoDB;"
     "CREATE TABLE c (a int) ENGINE=Aria PAGE_CHECKSUM=0 TRANSACTIONAL=0;"
     "CREATE TABLE s (a int) ENGINE=InnoDB STATS_PERSISTENT=1 STATS_AUTO_RECALC=0 STATS_SAMPLE_PAGES=20;"
     "CREATE TABLE k (a int) ENGINE=InnoDB ROW_FORMAT=COMPRESSED KEY_BLOCK_SIZE=4;"
     "CREATE TABLE n (a int) ENGINE=InnoDB STATS_PERSISTENT=0 KEY_BLOCK_SIZE=8 ROW_FORMAT=COMPRESSED;",
     "CREATE TABLE a (a int) ENGINE=InnoDB;"
     "CREATE TABLE b (a int) ENGINE=Aria TRANSACTIONAL=1 PAGE_CHECKSUM=1;"
     "CREATE TABLE c (a int) ENGINE=Aria;"
     "CREATE TABLE s (a int) ENGINE=InnoDB STATS_SAMPLE_PAGES=5;"
     "CREATE TABLE k (a int) ENGINE=InnoDB;"
     "CREATE TABLE old_n (a int);"},
    {"views over views",
     "CREATE TABLE base (id int, v int);"
     "CREATE VIEW z_first AS SELECT id, v FROM base WHERE v > 0;"
     "CREATE VIEW a_second AS SELECT id FROM z_first WHERE id < 10;"
     "CREATE ALGORITHM=MERGE SQL SECURITY INVOKER VIEW m_third (x) AS SELECT id FROM a_second;",
     "CREATE TABLE base (id int, v int);"
     "CREATE VIEW z_first AS SELECT id FROM base;"
     "CREATE VIEW old_view AS SELECT v FROM base;"},
    {"views and tables trade names",
     "CREATE TABLE v1 (a int); CREATE TABLE b (a int); CREATE VIEW t1 AS SELECT a FROM b;",
     "CREATE TABLE b (a int); CREATE VIEW v1 AS SELECT a FROM b; CREATE TABLE t1 (a int);"},
    {"view over a changed table",
     "CREATE TABLE base (id bigint, w int); CREATE VIEW v AS SELECT id, w FROM base;",
     "CREATE TABLE base (id int, v int); CREATE VIEW v AS SELECT id, v FROM base;"},
};

// Used as the master when partitioning is added and as the target when it is removed. The server
// requires every unique key to contain the partitioning columns, which is why r has the primary
// key (id, d). The comment on partition b has a quote and a semicolon inside its literal, so
// whatever splits or parses the text must not end a statement there.
const char* const kPartitionedTables =
    "CREATE TABLE r (id int NOT NULL, d date NOT NULL, PRIMARY KEY (id, d))"
    " PARTITION BY RANGE (year(d)) (PARTITION p0 VALUES LESS THAN (2000), PARTITION p1 VALUES LESS THAN MAXVALUE);"
    "CREATE TABLE l (id int, c int) PARTITION BY LIST (c) (PARTITION a VALUES IN (1,2), PARTITION b VALUES IN (3) COMMENT 'it''s; b');"
    "CREATE TABLE h (id int PRIMARY KEY) PARTITION BY HASH (id) PARTITIONS 4;"
    "CREATE TABLE k (id int PRIMARY KEY) PARTITION BY KEY (id) PARTITIONS 3;"
    "CREATE TABLE s (id int, d date) PARTITION BY RANGE (year(d)) SUBPARTITION BY HASH (to_days(d)) SUBPARTITIONS 2"
    " (PARTITION p0 VALUES LESS THAN (1990), PARTITION p1 VALUES LESS THAN MAXVALUE);"
    "CREATE TABLE rc (a varchar(5), b int) PARTITION BY RANGE COLUMNS (a, b)"
    " (PARTITION p0 VALUES LESS THAN ('m', 5), PARTITION p1 VALUES LESS THAN (MAXVALUE, MAXVALUE));";

// Partitioning limits the order of changes. For r the primary key must take d before the table is
// partitioned by year(d), and may lose it only after the partitioning is gone. For h, x can be
// dropped only once no partitioning uses it, and y must exist before it is used. Table c holds
// history after its UPDATE; the server by default refuses to alter a versioned table, so the
// script has to allow that for its session.
const Pair kPartitionPairs[] = {
    {"new partitioned and versioned tables",
     "CREATE TABLE v (id int) WITH SYSTEM VERSIONING;"
     "CREATE TABLE vp (id int, s timestamp(6) GENERATED ALWAYS AS ROW START, e timestamp(6) GENERATED ALWAYS AS ROW END,"
     " PERIOD FOR SYSTEM_TIME (s, e)) WITH SYSTEM VERSIONING;"
     "CREATE TABLE vt (id int) WITH SYSTEM VERSIONING PARTITION BY SYSTEM_TIME (PARTITION ph HISTORY, PARTITION pc CURRENT);"
     "CREATE TABLE ap (d1 date NOT NULL, d2 date NOT NULL, PERIOD FOR `the period` (d1, d2));",
     "CREATE TABLE other (a int);"},
    {"application-time periods added, removed and changed, and versioned tables with row columns altered",
     "CREATE TABLE a (d1 date NOT NULL, d2 date NOT NULL, PERIOD FOR p (d1, d2));"
     "CREATE TABLE b (d1 date NOT NULL, d2 date NOT NULL);"
     "CREATE TABLE c (e1 date NOT NULL, e2 date NOT NULL, PERIOD FOR q (e1, e2));"
     "CREATE TABLE v (id bigint, n int, s timestamp(6) GENERATED ALWAYS AS ROW START, e timestamp(6) GENERATED ALWAYS AS ROW END,"
     " PERIOD FOR SYSTEM_TIME (s, e)) WITH SYSTEM VERSIONING;",
     "CREATE TABLE a (d1 date NOT NULL, d2 date NOT NULL);"
     "CREATE TABLE b (d1 date NOT NULL, d2 date NOT NULL, PERIOD FOR p (d1, d2));"
     "CREATE TABLE c (d1 date NOT NULL, d2 date NOT NULL, PERIOD FOR p (d1, d2));"
     "CREATE TABLE v (id int, s timestamp(6) GENERATED ALWAYS AS ROW START, e timestamp(6) GENERATED ALWAYS AS ROW END,"
     " PERIOD FOR SYSTEM_TIME (s, e)) WITH SYSTEM VERSIONING;"},
    {"partitioning added, with a primary key that must take its column first", kPartitionedTables,
     "CREATE TABLE r (id int NOT NULL, d date NOT NULL, PRIMARY KEY (id));"
     "CREATE TABLE l (id int, c int); CREATE TABLE h (id int PRIMARY KEY); CREATE TABLE k (id int PRIMARY KEY);"
     "CREATE TABLE s (id int, d date); CREATE TABLE rc (a varchar(5), b int);"},
    {"partitioning removed, before the primary key loses its column",
     "CREATE TABLE r (id int NOT NULL, d date NOT NULL, PRIMARY KEY (id));"
     "CREATE TABLE l (id int, c int); CREATE TABLE h (id int PRIMARY KEY); CREATE TABLE k (id int PRIMARY KEY);"
     "CREATE TABLE s (id int, d date); CREATE TABLE rc (a varchar(5), b int);",
     kPartitionedTables},
    {"partitioning changed, over a dropped and an added column",
     "CREATE TABLE h (id int NOT NULL, y int NOT NULL, PRIMARY KEY (id, y)) PARTITION BY KEY (y) PARTITIONS 3;"
     "CREATE TABLE r (id int, d date) PARTITION BY RANGE (year(d)) (PARTITION p0 VALUES LESS THAN (2010), PARTITION p1 VALUES LESS THAN MAXVALUE);",
     "CREATE TABLE h (id int NOT NULL, x int NOT NULL, PRIMARY KEY (id, x)) PARTITION BY HASH (x) PARTITIONS 4;"
     "CREATE TABLE r (id int, d date) PARTITION BY RANGE (year(d)) (PARTITION p0 VALUES LESS THAN (2000), PARTITION p1 VALUES LESS THAN MAXVALUE);"},
    {"system versioning added and removed, and a versioned table altered",
     "CREATE TABLE a (id int, n int) WITH SYSTEM VERSIONING;"
     "CREATE TABLE b (id int);"
     "CREATE TABLE c (id int, n bigint, m int, KEY im (m)) WITH SYSTEM VERSIONING;"
     "CREATE TABLE d (id int) WITH SYSTEM VERSIONING PARTITION BY SYSTEM_TIME (PARTITION ph HISTORY, PARTITION pc CURRENT);"
     "CREATE TABLE e (id int);",
     "CREATE TABLE a (id int, n int);"
     "CREATE TABLE b (id int) WITH SYSTEM VERSIONING;"
     "CREATE TABLE c (id int, n int) WITH SYSTEM VERSIONING; INSERT INTO c VALUES (1, 1); UPDATE c SET n = 2;"
     "CREATE TABLE d (id int);"
     "CREATE TABLE e (id int) WITH SYSTEM VERSIONING PARTITION BY SYSTEM_TIME (PARTITION ph HISTORY, PARTITION pc CURRENT);"},
};

// What real server output holds, read, compared and written back: one pair per fault found on
// real definitions.
const Pair kFidelityPairs[] = {
    {"binary character sets",
     "CREATE TABLE b (a varbinary(10), t text CHARACTER SET binary) DEFAULT CHARSET=binary;"
     "CREATE TABLE e (a int, e enum('x','y') CHARACTER SET binary);",
     "CREATE TABLE b (a varbinary(10)); CREATE TABLE e (a int, e enum('x','y'));"},
    {"defaults calling keyword functions and reading variables",
     "CREATE TABLE d (a int DEFAULT if(0,1,2), y int DEFAULT year(now()), c varchar(5) DEFAULT char(65),"
     " d varchar(64) DEFAULT database(), r varchar(9) DEFAULT replace('abc','b','x'), i varchar(9) DEFAULT insert('abc',1,1,'x'),"
     " v varchar(90) DEFAULT @@version, u int DEFAULT @v);",
     "CREATE TABLE d (a int DEFAULT 1, y int, c varchar(5));"},
    {"primary key without overlaps",
     "CREATE TABLE w (id int NOT NULL, s date NOT NULL, e date NOT NULL, PERIOD FOR p (s, e), PRIMARY KEY (id, p WITHOUT OVERLAPS));",
     "CREATE TABLE w (id int NOT NULL, s date NOT NULL, e date NOT NULL, PERIOD FOR p (s, e), PRIMARY KEY (id));"},
    {"primary key parts and options",
     "CREATE TABLE a (t text NOT NULL, PRIMARY KEY (t(10)));"
     "CREATE TABLE b (v varchar(50) NOT NULL, PRIMARY KEY (v(5)));"
     "CREATE TABLE c (x int NOT NULL, y int NOT NULL, PRIMARY KEY (x DESC, y) USING BTREE);"
     "CREATE TABLE d (x int NOT NULL, PRIMARY KEY (x) KEY_BLOCK_SIZE=4) ENGINE=MyISAM;",
     "CREATE TABLE a (t text NOT NULL);"
     "CREATE TABLE b (v varchar(50) NOT NULL, PRIMARY KEY (v));"
     "CREATE TABLE c (x int NOT NULL, y int NOT NULL, PRIMARY KEY (x, y));"
     "CREATE TABLE d (x int NOT NULL, PRIMARY KEY (x)) ENGINE=MyISAM;"},
    {"unnamed keys named as the server names them",
     "CREATE TABLE k (a int, b int, KEY (a), KEY (a, b), UNIQUE KEY (b), UNIQUE KEY (b, a));",
     "CREATE TABLE k (a int, b int);"},
    {"zero lengths",
     "CREATE TABLE z (a varchar(0), b varbinary(0), c char(0), d binary(0));",
     "CREATE TABLE z (a varchar(1), b varbinary(2), c char(3), d binary(4));"},
    {"generated timestamp column",
     "CREATE TABLE g (a int, b timestamp AS (from_unixtime(a)), c int AS (a + 1) STORED);",
     "CREATE TABLE g (a int);"},
    {"compressed columns and kept table options",
     "CREATE TABLE c (a text COMPRESSED, b varchar(100) COMPRESSED, d blob);"
     "CREATE TABLE o (a int) ENGINE=MyISAM CHECKSUM=1 DELAY_KEY_WRITE=1 MAX_ROWS=100 MIN_ROWS=10 AVG_ROW_LENGTH=50;"
     "CREATE TABLE p (a int) ENGINE=MyISAM;",
     "CREATE TABLE c (a text, b varchar(100), d blob COMPRESSED);"
     "CREATE TABLE o (a int) ENGINE=MyISAM;"
     "CREATE TABLE p (a int) ENGINE=MyISAM CHECKSUM=1 MAX_ROWS=100;"},
    {"sequences",
     "CREATE SEQUENCE s1 START WITH 5 INCREMENT BY 2; CREATE SEQUENCE s2; CREATE TABLE s3 (a int);",
     "CREATE TABLE s1 (a int); CREATE SEQUENCE s3;"},
    {"columns dropped before the columns they read",
     "CREATE TABLE t (id int);",
     "CREATE TABLE t (id int, a int, b int AS (a + 1), c int AS (b + 1) STORED, d int DEFAULT (a + 1), e int AS (d * 2));"},
    {"the only key of an auto_increment column re-created",
     "CREATE TABLE t (id bigint NOT NULL AUTO_INCREMENT, v int, KEY id (id, v));",
     "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT, v int, KEY id (id));"},
    {"the only key of an auto_increment column moved behind another and its column changed",
     "CREATE TABLE t (id bigint NOT NULL AUTO_INCREMENT, v int, KEY a (v), KEY id (id));",
     "CREATE TABLE t (id int NOT NULL AUTO_INCREMENT, v int, KEY id (id), KEY a (v));"},
    {"unique keys using hash",
     "CREATE TABLE h (b varchar(20), c int, UNIQUE KEY uc (c) USING HASH);"
     "CREATE TABLE l (a text, UNIQUE KEY ua (a) USING HASH);",
     "CREATE TABLE h (b varchar(20), c int); CREATE TABLE l (a text);"},
    {"keys in the master's order",
     "CREATE TABLE o (a int, b int, c int, KEY z (c), KEY y (b), UNIQUE KEY x (a), KEY w (a, b));",
     "CREATE TABLE o (a int, b int, c int, KEY w (a, b));"},
};

} // namespace

// These pairs turn on details of the server's text. Unnamed keys come back with names: KEY (a) and
// KEY (a, b) are listed as a and a_2. A length of 0 must not be taken for no length. With b
// reading a, c reading b, d reading a and e reading d, the columns can be dropped as c, b, e, d,
// a, but not with a first. The only key of an AUTO_INCREMENT column has to be replaced in one
// statement, since the server refuses the state between.
TEST(RoundTrip, ServerOutputFidelity)
{
    TESSALY_REQUIRE_MARIADB();
    // The pairs are passed as a pointer, which does not carry a length, so the count is taken
    // here, where the array type is still known. A pair added to the array is run without any
    // other change.
    runPairs(kFidelityPairs, std::size(kFidelityPairs));
}

// Besides types and defaults this covers differences that are easy to pass over. Name and name are
// the same column to the server, yet the new spelling must reach the target, because the line
// comparison in sideShape is case-sensitive. In the reordering pair only the positions differ.
TEST(RoundTrip, Columns)
{
    TESSALY_REQUIRE_MARIADB();
    runPairs(kColumnPairs, std::size(kColumnPairs));
}

// Among the index cases, multi goes from (d, a) to (a, d): the same columns under the same name,
// so only their order tells the two apart. The json column against longtext differs in the JSON
// validity check that MariaDB adds for the json type.
TEST(RoundTrip, KeysAndConstraints)
{
    TESSALY_REQUIRE_MARIADB();
    runPairs(kKeyPairs, std::size(kKeyPairs));
}

// In the options pair the table n exists only on the master and old_n only on the target, so
// besides altering options the script has to create one table with its options and drop the other.
TEST(RoundTrip, TablesAndViews)
{
    TESSALY_REQUIRE_MARIADB();
    runPairs(kTablePairs, std::size(kTablePairs));
}

// Tables are both created with partitioning or versioning already in place and altered to gain or
// lose it, so the definition is exercised as part of CREATE TABLE and as a separate change.
TEST(RoundTrip, PartitioningAndVersioning)
{
    TESSALY_REQUIRE_MARIADB();
    runPairs(kPartitionPairs, std::size(kPartitionPairs));
}
