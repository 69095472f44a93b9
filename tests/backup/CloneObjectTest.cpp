// Cloning a table in the same database: the CREATE names the clone, its constraints get names
// of their own, the rows come over byte for byte, an existing name is replaced only when asked.
#include "DumpTestSupport.h"
#include "TestEnv.h"

#include "backup/BackupQueries.h"
#include "backup/CloneObject.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"

#include <gtest/gtest.h>

using namespace dumptest;

// googletest looks for PrintTo in the namespace of the argument's type, so the overload has to sit
// where Qt puts QString, even in a Qt built with its own namespace. With it a failed comparison
// shows readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

class CloneObjectServer : public ServerTest {};

TEST(CloneObjectUnit, CreateStatementNamesTheCloneOnly)
{
    // The word child is the table's name, a column and a default value, and fk_child names both a
    // key and a constraint. A plain search and replace would change too much.
    const QString src = QStringLiteral("CREATE TABLE `child` (\n  `child` int(11) NOT NULL,\n"
                                       "  `p` int(11) DEFAULT 'child',\n  KEY `fk_child` (`p`),\n"
                                       "  CONSTRAINT `fk_child` FOREIGN KEY (`p`) REFERENCES `parent` (`id`),\n"
                                       "  CONSTRAINT `chk``x` CHECK (`p` > 0)\n) ENGINE=InnoDB");
    // The key keeps its name because index names only have to be unique within a table, while
    // InnoDB wants foreign key names unique within the database. The prefix goes inside the
    // quotes, so the doubled back quote in the CHECK's name stays doubled.
    EXPECT_EQ(TCloneObject::CloneCreateStatement(src, QStringLiteral("d b"), QStringLiteral("copy")),
              QStringLiteral("CREATE TABLE `d b`.`copy` (\n  `child` int(11) NOT NULL,\n"
                             "  `p` int(11) DEFAULT 'child',\n  KEY `fk_child` (`p`),\n"
                             "  CONSTRAINT `copy_fk_child` FOREIGN KEY (`p`) REFERENCES `parent` (`id`),\n"
                             "  CONSTRAINT `copy_chk``x` CHECK (`p` > 0)\n) ENGINE=InnoDB"));
    // For a view the name to replace comes after the quoted DEFINER parts, and the column alias
    // `v`, spelled like the view, has to stay.
    EXPECT_EQ(TCloneObject::CloneCreateStatement(
                  QStringLiteral("CREATE ALGORITHM=UNDEFINED DEFINER=`u`@`%` SQL SECURITY DEFINER VIEW `v` AS "
                                 "select 1 AS `v`"),
                  QStringLiteral("d"), QStringLiteral("w")),
              QStringLiteral("CREATE ALGORITHM=UNDEFINED DEFINER=`u`@`%` SQL SECURITY DEFINER VIEW `d`.`w` AS "
                             "select 1 AS `v`"));
}

TEST(CloneObjectUnit, NamesAndTextsThatLookLikeConstraintsAreLeftAlone)
{
    // A back-quoted column name and a comment that hold a line break followed by what looks
    // like a constraint element: only the real element is renamed.
    const QString src = QStringLiteral(
        "CREATE TABLE `t` (\n  `a\n  CONSTRAINT `` REFERENCES `` x` int(11) DEFAULT NULL COMMENT 'c\n  CONSTRAINT `k`',\n"
        "  `p` int(11) DEFAULT NULL,\n"
        "  CONSTRAINT `k` FOREIGN KEY (`p`) REFERENCES `t` (`p`)\n) ENGINE=InnoDB");
    // The last two arguments name the source's database and table. With them REFERENCES `t` is
    // known as a self-reference and becomes `d`.`u`; the call without them in the test above
    // leaves its reference as written.
    EXPECT_EQ(TCloneObject::CloneCreateStatement(src, QStringLiteral("d"), QStringLiteral("u"), QStringLiteral("d"),
                                                 QStringLiteral("t")),
              QStringLiteral(
                  "CREATE TABLE `d`.`u` (\n  `a\n  CONSTRAINT `` REFERENCES `` x` int(11) DEFAULT NULL COMMENT 'c\n  CONSTRAINT `k`',\n"
                  "  `p` int(11) DEFAULT NULL,\n"
                  "  CONSTRAINT `u_k` FOREIGN KEY (`p`) REFERENCES `d`.`u` (`p`)\n) ENGINE=InnoDB"));
}

TEST(CloneObjectUnit, StatementsReadInTheSessionsMode)
{
    // One statement as the server prints it in a certain sql_mode, with the two flags that say how
    // to read it. With ansiQuotes double quotes enclose names, not strings; with backslashEscapes
    // a backslash in a string takes the next character with it.
    struct Case {
        const char* what;
        QString source;
        bool ansiQuotes;
        bool backslashEscapes;
        QString expected;
    };
    const QList<Case> cases = {
        // Names in double quotes, with a doubled quote inside; a string that merely looks like one.
        {"ANSI_QUOTES", QStringLiteral("CREATE TABLE \"a\"\"b\" (\n  \"id\" int(11) NOT NULL,\n  \"p\" int(11) DEFAULT NULL "
                                       "COMMENT '\"x\", CONSTRAINT \"k\"',\n"
                                       "  CONSTRAINT \"k\"\"1\" FOREIGN KEY (\"p\") REFERENCES \"a\"\"b\" (\"id\")\n)"),
         true, true,
         QStringLiteral("CREATE TABLE `d`.`u` (\n  \"id\" int(11) NOT NULL,\n  \"p\" int(11) DEFAULT NULL "
                        "COMMENT '\"x\", CONSTRAINT \"k\"',\n"
                        "  CONSTRAINT `u_k\"1` FOREIGN KEY (\"p\") REFERENCES `d`.`u` (\"id\")\n)")},
        {"ANSI view", QStringLiteral("CREATE ALGORITHM=UNDEFINED DEFINER=\"u\"@\"%\" SQL SECURITY DEFINER VIEW \"v\" AS "
                                     "select 'TABLE' AS \"v\""),
         true, true,
         QStringLiteral("CREATE ALGORITHM=UNDEFINED DEFINER=\"u\"@\"%\" SQL SECURITY DEFINER VIEW `d`.`u` AS "
                        "select 'TABLE' AS \"v\"")},
        // A literal ending in a backslash: under NO_BACKSLASH_ESCAPES it ends at its quote, and the
        // constraint after it is an element; read with escapes, the rest would be inside the string.
        {"NO_BACKSLASH_ESCAPES", QStringLiteral("CREATE TABLE `t` (\n  `p` int(11) COMMENT 'c:\\',\n"
                                                "  CONSTRAINT `k` CHECK (`p` > 0)\n)"),
         false, false,
         QStringLiteral("CREATE TABLE `d`.`u` (\n  `p` int(11) COMMENT 'c:\\',\n"
                        "  CONSTRAINT `u_k` CHECK (`p` > 0)\n)")},
    };
    // The source name is given unquoted as a"b and must match "a""b" in the first statement, which
    // turns its reference into `d`.`u`. Names that are written anew get back quotes in every mode,
    // so "k""1" becomes `u_k"1` with a single double quote, while the untouched parts keep their
    // own quoting.
    for (const Case& c : cases)
        EXPECT_EQ(TCloneObject::CloneCreateStatement(c.source, QStringLiteral("d"), QStringLiteral("u"), QStringLiteral("d"),
                                                     QStringLiteral("a\"b"), c.ansiQuotes, c.backslashEscapes),
                  c.expected)
            << c.what;
}

TEST_F(CloneObjectServer, ClonesUnderEveryModeOfTheSession)
{
    const QString db = newDatabase(QStringLiteral("clonemode"), QString());
    // These characters change their meaning with the mode: a backslash before a quote keeps a
    // string open when escapes are on, but is plain text under NO_BACKSLASH_ESCAPES, where the
    // quote ends the string.
    const QStringList tables = {QStringLiteral("q'uote"), QStringLiteral("bs\\slash"),
                                QStringLiteral("x\\'; DROP DATABASE victim; #"), QStringLiteral("d\"q")};
    for (int i = 0; i < tables.size(); ++i) {
        const QString t = QString(tables[i]).replace(QLatin1Char('`'), QStringLiteral("``"));
        // The first arg fills each %1 with the table's name, the second puts the index in %2. That
        // gives foreign keys fk"0 to fk"3, as the four tables share a database and could not share
        // one name. Row 2 points to row 1, so the self-reference is in use when the rows are
        // copied.
        clientOk(db, QStringLiteral(
                         "CREATE TABLE `%1` (id INT PRIMARY KEY, `v\"x` VARCHAR(20) DEFAULT 'a\\'b\\\\c\"' "
                         "COMMENT 'line\\nbreak \\\\ '' \"', up INT, "
                         "CONSTRAINT `fk\"%2` FOREIGN KEY (up) REFERENCES `%1` (id), CONSTRAINT `ck\\\\` CHECK (id > 0));"
                         "INSERT INTO `%1` VALUES (1, 'it\\'s \\\\ \"x\"', NULL), (2, 'two\\nlines\\0', 1);")
                         .arg(t)
                         .arg(i));
    }
    // The alias holds a double quote and the selected string a backslash and a quote, so the
    // view's text too reads differently from mode to mode.
    clientOk(db, QStringLiteral("CREATE VIEW `v'w` AS SELECT id, 'a\\\\b''c' AS `l\"t` FROM `q'uote`"));
    // The empty entry clears all the flags. ANSI is a combined mode that includes ANSI_QUOTES.
    const QStringList modes = {QString(), QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("ANSI_QUOTES"),
                               QStringLiteral("ANSI")};
    auto conn = connect(QString());
    // One object serves all the modes and is made before the first SET, so a mode remembered from
    // its construction would fail the later rounds.
    TCloneObject clone(conn.get());
    // A hex literal has no quotes or backslashes from the name in it, so it reads the same however
    // the name is spelled: d"q becomes X'642271'.
    auto lit = [](const QString& v) { return QStringLiteral("X'%1'").arg(QString::fromLatin1(v.toUtf8().toHex())); };
    // The hex literal is a byte string; CONVERT makes text of it for the comparison with
    // TABLE_NAME.
    const QString columns = QStringLiteral(
        "SELECT COLUMN_NAME, COLUMN_DEFAULT, COLUMN_COMMENT, COLUMN_TYPE FROM information_schema.COLUMNS WHERE "
        "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = CONVERT(%1 USING utf8mb4) ORDER BY ORDINAL_POSITION");
    // The index of the mode is the suffix of the clone's name, so each round makes new names, such
    // as q'uote_0 and then q'uote_1, and nothing has to be replaced.
    for (int m = 0; m < modes.size(); ++m) {
        conn->ExecSQL(QStringLiteral("SET SESSION sql_mode = '%1'").arg(modes[m]));
        for (const QString& source : tables + QStringList{QStringLiteral("v'w")}) {
            const QString copy = source + QStringLiteral("_%1").arg(m);
            SCOPED_TRACE((modes[m] + QStringLiteral(": ") + source).toStdString());
            // The arguments are source database and name, target database and name, whether to
            // copy the rows, and whether an existing target may be replaced.
            ASSERT_NO_THROW(clone.Clone(db, source, db, copy, true, false));
            EXPECT_EQ(conn->NoBackslashEscapes(), modes[m] == QLatin1String("NO_BACKSLASH_ESCAPES")); // mode given back
            // Read through the command-line client, whose session does not share the mode set on
            // conn, so both sides are printed alike.
            EXPECT_EQ(clientOk(db, columns.arg(lit(copy))), clientOk(db, columns.arg(lit(source))));
            // HEX keeps the line break and the zero byte in row 2 from upsetting the raw,
            // line-based output.
            const QString rows = QStringLiteral("SELECT HEX(CONCAT_WS(',', id, `%1`)) FROM `%2` ORDER BY id");
            const QString value = source == QLatin1String("v'w") ? QStringLiteral("l\"t") : QStringLiteral("v\"x");
            // Both values go into one arg call, so a percent sign in a name could not be taken for
            // a placeholder.
            EXPECT_EQ(clientOk(db, rows.arg(value, QString(copy).replace(QLatin1Char('`'), QStringLiteral("``")))),
                      clientOk(db, rows.arg(value, QString(source).replace(QLatin1Char('`'), QStringLiteral("``")))));
            // The view has no constraints to look up. For a table the expected line is, for
            // example, q'uote_0_fk"0, a tab and q'uote_0.
            if (source == QLatin1String("v'w"))
                continue;
            // The clone's constraints are its own, and its self-reference points to itself.
            EXPECT_EQ(clientOk(db, QStringLiteral("SELECT CONSTRAINT_NAME, REFERENCED_TABLE_NAME FROM "
                                                  "information_schema.REFERENTIAL_CONSTRAINTS WHERE CONSTRAINT_SCHEMA = "
                                                  "DATABASE() AND TABLE_NAME = CONVERT(%1 USING utf8mb4)")
                                       .arg(lit(copy))),
                      copy + QStringLiteral("_fk\"%1\t").arg(tables.indexOf(source)) + copy + QLatin1Char('\n'));
        }
    }
    EXPECT_EQ(clientOk(QString(), QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '%1'")
                                      .arg(db)),
              QStringLiteral("1\n"));
}

TEST_F(CloneObjectServer, ColumnNameWithALineBreakSurvivesTheClone)
{
    const QString db = newDatabase(QStringLiteral("clonenl"), QString());
    // SHOW CREATE TABLE prints the line break in the column's name as it is, so a line of the
    // statement begins like a constraint although it is still inside a quoted name.
    clientOk(db, QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, `x\n  CONSTRAINT ``y`` z` INT,"
                                " CONSTRAINT c1 CHECK (id > 0));"));
    auto conn = connect(QString());
    TCloneObject clone(conn.get());
    clone.Clone(db, QStringLiteral("t"), db, QStringLiteral("t2"), false, false);
    // The names are compared in hex because the line break would otherwise split one name over two
    // output lines.
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT HEX(COLUMN_NAME) FROM information_schema.COLUMNS WHERE "
                                          "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 't2' ORDER BY ORDINAL_POSITION")),
              clientOk(db, QStringLiteral("SELECT HEX(COLUMN_NAME) FROM information_schema.COLUMNS WHERE "
                                          "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 't' ORDER BY ORDINAL_POSITION")));
    // Only c1 gets the prefix; a primary key is called PRIMARY in every table. A third line here
    // would mean that part of the column's name had been taken for a constraint.
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT CONSTRAINT_NAME FROM information_schema.TABLE_CONSTRAINTS "
                                          "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 't2' ORDER BY 1")),
              QStringLiteral("PRIMARY\nt2_c1\n"));
}

TEST_F(CloneObjectServer, CloneWithForeignKeysInTheSameDatabase)
{
    const QString db = newDatabase(QStringLiteral("clone"), QString());
    // Column g is generated, and the server does not accept explicit values for it, so the copy
    // has to leave it to be computed again. The two binary values hold a zero byte, a byte that is
    // not valid UTF-8, a backslash and a quote, which a copy through text could alter.
    clientOk(db, QStringLiteral(
                     "CREATE TABLE parent (id INT PRIMARY KEY);"
                     "INSERT INTO parent VALUES (1), (2);"
                     "CREATE TABLE child (id INT PRIMARY KEY, p INT, up INT, b VARBINARY(4), g INT AS (id * 2),"
                     " CONSTRAINT fk_parent FOREIGN KEY (p) REFERENCES parent (id),"
                     " CONSTRAINT fk_self FOREIGN KEY (up) REFERENCES child (id), CONSTRAINT ck CHECK (id > 0));"
                     "INSERT INTO child (id, p, up, b) VALUES (1, 1, NULL, 0x00FF), (2, 2, 1, 0x5C27);"));
    auto conn = connect(QString());
    TCloneObject clone(conn.get());
    clone.Clone(db, QStringLiteral("child"), db, QStringLiteral("child_new"), true, false);
    // The rows are compared with HEX(b) for the binary column, and g shows that the generated
    // values came out the same.
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT id, p, up, HEX(b), g FROM child_new ORDER BY id")),
              clientOk(db, QStringLiteral("SELECT id, p, up, HEX(b), g FROM child ORDER BY id")));
    // Both foreign keys and the CHECK carry the clone's name in front. PRIMARY comes last as the
    // sort ignores case.
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT CONSTRAINT_NAME FROM information_schema.TABLE_CONSTRAINTS "
                                          "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'child_new' "
                                          "ORDER BY 1")),
              QStringLiteral("child_new_ck\nchild_new_fk_parent\nchild_new_fk_self\nPRIMARY\n"));
    // The self-reference now points to the clone, the other to the source's parent.
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT REFERENCED_TABLE_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS "
                                          "WHERE CONSTRAINT_SCHEMA = DATABASE() AND TABLE_NAME = 'child_new' "
                                          "ORDER BY CONSTRAINT_NAME")),
              QStringLiteral("parent\nchild_new\n"));

    // An existing name: refused unless replacing is confirmed.
    clientOk(db, QStringLiteral("INSERT INTO child_new (id, p) VALUES (3, 1)"));
    // The row added just above makes the clone differ from its source: 3 rows against 2. A count
    // of 3 afterwards proves that the refused call neither emptied nor refilled the table.
    EXPECT_THROW(clone.Clone(db, QStringLiteral("child"), db, QStringLiteral("child_new"), true, false),
                 EDatabaseError);
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT COUNT(*) FROM child_new")), QStringLiteral("3\n"));
    // Replaces without copying rows, so the count of 0 shows both that the old table went and that
    // the flag for the rows was obeyed.
    clone.Clone(db, QStringLiteral("child"), db, QStringLiteral("child_new"), false, true);
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT COUNT(*) FROM child_new")), QStringLiteral("0\n"));
}

// Values a plain INSERT ... SELECT changes or refuses: an ENUM's empty index-0 value (latin1),
// an AUTO_INCREMENT 0, and a system-versioned table's history, compared by their bytes; the
// history a server cannot write is said not to be copied.
TEST_F(CloneObjectServer, EnumZeroAutoIncrementZeroAndHistoryComeAlong)
{
    const QString db = newDatabase(QStringLiteral("clonevals"), QString());
    // SET STATEMENT replaces the whole sql_mode for that one INSERT: id 0 is stored instead of
    // drawing a number, and with strict mode gone the ENUM takes index 0. In h the UPDATE and the
    // DELETE each leave a history row, so it has three versions: (1, 'a'), (2, 'b') and the
    // current (1, 'c'). Table tx is versioned by transaction ids.
    clientOk(db, QStringLiteral(
                     "CREATE TABLE e1 (id INT AUTO_INCREMENT PRIMARY KEY, e ENUM('x','y','é') NOT NULL) CHARACTER SET latin1;"
                     "SET STATEMENT sql_mode = 'NO_AUTO_VALUE_ON_ZERO' FOR INSERT INTO e1 VALUES (0, 'y'), (1, 0), (2, 'é');"
                     "CREATE TABLE h (id INT PRIMARY KEY, v VARCHAR(5)) WITH SYSTEM VERSIONING;"
                     "INSERT INTO h VALUES (1, 'a'), (2, 'b'); UPDATE h SET v = 'c' WHERE id = 1; DELETE FROM h WHERE id = 2;"
                     "CREATE TABLE tx (id INT, s BIGINT UNSIGNED AS ROW START INVISIBLE, en BIGINT UNSIGNED AS ROW END INVISIBLE,"
                     " PERIOD FOR SYSTEM_TIME (s, en)) ENGINE=InnoDB WITH SYSTEM VERSIONING;"
                     "INSERT INTO tx VALUES (1); UPDATE tx SET id = 2;"));
    // Checks that the server has the variable for inserting history, whatever its value; without
    // it the exact comparison for h could not hold.
    ASSERT_EQ(clientOk(db, QStringLiteral("SELECT @@system_versioning_insert_history IS NOT NULL")), QStringLiteral("1\n"));
    // For the ENUM, e + 0 gives the index, which tells the empty value 0 from the named ones. For
    // h the period columns are compared as well, so history rewritten with new times would fail.
    // With note set, the clone must report what it left out, and only current rows are compared.
    const struct {
        const char* table;
        const char* rows; // %1: the table
        bool note;
    } cases[] = {
        {"e1", "SELECT id, HEX(e), e + 0 FROM %1 ORDER BY id", false},
        {"h", "SELECT id, HEX(v), row_start, row_end FROM %1 FOR SYSTEM_TIME ALL ORDER BY row_start, id", false},
        {"tx", "SELECT id FROM %1 ORDER BY id", true},
    };
    auto conn = connect(QString());
    // Taken before the first clone, to check after each one that the session has its own mode
    // back, whatever was set for the copy.
    const QString mode = QueryColumn(conn.get(), QStringLiteral("SELECT @@SESSION.sql_mode")).value(0);
    TCloneObject clone(conn.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString copy = QLatin1String(c.table) + QStringLiteral("_new");
        ASSERT_NO_THROW(clone.Clone(db, QLatin1String(c.table), db, copy, true, false));
        const QString rows = QLatin1String(c.rows);
        EXPECT_EQ(clientOk(db, rows.arg(copy)), clientOk(db, rows.arg(QLatin1String(c.table))));
        // A clone that is complete must stay silent, so the number of notes is checked for each
        // table and not just for tx.
        EXPECT_EQ(clone.Notes.size(), c.note ? 1 : 0) << clone.Notes.join(QLatin1Char('\n')).toStdString();
        if (c.note) {
            EXPECT_TRUE(clone.Notes.value(0).contains(QStringLiteral("history"))) << clone.Notes.value(0).toStdString();
        }
        EXPECT_EQ(QueryColumn(conn.get(), QStringLiteral("SELECT @@SESSION.sql_mode")).value(0), mode);
    }
    // Equal output above would also hold if both queries returned nothing; the fixed count of 3
    // rules that out.
    EXPECT_EQ(clientOk(db, QStringLiteral("SELECT COUNT(*) FROM h_new FOR SYSTEM_TIME ALL")), QStringLiteral("3\n"));
}
