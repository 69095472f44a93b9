// The generated scripts on the MariaDB test server: each side is created from the engine's own
// CREATE statements, the synchronization script runs on the target without error, and both
// databases then show the same structure.
#include "EngineTestSupport.h"
#include "TestEnv.h"
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace enginetest;

namespace {

/// The server lists keys in the order they were made; the order carries no meaning, so the key
/// lines of a CREATE TABLE text are compared sorted (columns keep their order).
QString keysInNameOrder(const QString& createText)
{
    // The line breaks may arrive as the two characters backslash and n, the form the client gives
    // in batch output without --raw, or as real newlines. A result of one line means the first
    // form is absent, so the text is split again on the real newline.
    QStringList lines = createText.split(QStringLiteral("\\n"));
    if (lines.size() == 1)
        lines = createText.split(QLatin1Char('\n'));
    // The pattern is anchored at the indentation, so PRIMARY KEY lines and CONSTRAINT ... FOREIGN
    // KEY lines do not match and keep their places.
    static const QRegularExpression keyLine(QStringLiteral("^\\s+(UNIQUE |FULLTEXT |SPATIAL )?KEY "));
    QList<int> positions;
    QStringList keys;
    for (int i = 0; i < lines.size(); ++i) {
        // The last entry inside the parentheses has no comma. Unless the commas go, a key that
        // moves into or out of the last place would differ by its comma alone.
        if (lines[i].endsWith(QLatin1Char(',')))
            lines[i].chop(1);
        if (keyLine.match(lines[i]).hasMatch()) {
            positions << i;
            keys << lines[i];
        }
    }
    keys.sort();
    for (int i = 0; i < positions.size(); ++i)
        lines[positions[i]] = keys[i];
    return lines.join(QLatin1Char('\n'));
}

// Access to the test server through the command line client. Each call of exec starts a new client
// process, so session settings and the current database do not carry over from one call to the
// next.
struct Server {
    testenv::MariaDb env = testenv::mariaDb();

    /// Runs SQL text through the mariadb client; returns false with the error text on failure.
    bool exec(const QString& db, const QString& sql, QString* out = nullptr, QString* err = nullptr) const
    {
        QProcess p;
        // The client accepts --no-defaults only as its first option; it keeps option files on the
        // machine from changing the run. The password has to be joined to -p, since a separate
        // argument would be read as a database name. With --raw newlines and backslashes come back
        // unescaped, and -N leaves out the column headings that structure() would otherwise take
        // for a table.
        QStringList args = {QStringLiteral("--no-defaults"), QStringLiteral("-h") + env.host,
            QStringLiteral("-P") + QString::number(env.port), QStringLiteral("-u") + env.user,
            QStringLiteral("-p") + env.password, QStringLiteral("--batch"), QStringLiteral("--raw"),
            QStringLiteral("-N")};
        // Without a database the client connects to the server alone, which is what CREATE
        // DATABASE and DROP DATABASE need here.
        if (!db.isEmpty())
            args << QStringLiteral("-D") + db;
        p.start(QStringLiteral("mariadb"), args);
        // When the client cannot be started, out and err are left as the caller passed them.
        if (!p.waitForStarted(10000))
            return false;
        p.write(sql.toUtf8());
        // Closing the channel takes effect after the queued text is written. The end of input is
        // what makes the client finish and exit.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        if (out)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        if (err)
            *err = QString::fromUtf8(p.readAllStandardError());
        // The exit code has a meaning only after a normal exit, so both are checked. In batch mode
        // the client stops at the first failing statement with a non-zero code; the statements
        // before it stay applied.
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    /// Every table's and view's SHOW CREATE text, AUTO_INCREMENT counters left out.
    QString structure(const QString& db) const
    {
        QString names;
        exec(db, QStringLiteral("SHOW FULL TABLES;"), &names);
        QStringList parts;
        for (const QString& line : names.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList cols = line.split(QLatin1Char('\t'));
            // SHOW FULL TABLES gives the name and the type, separated by a tab. A type other than
            // VIEW, a missing one included, takes the table branch.
            const bool view = cols.value(1) == QLatin1String("VIEW");
            QString text;
            exec(db,
                (view ? QStringLiteral("SHOW CREATE VIEW `%1`;") : QStringLiteral("SHOW CREATE TABLE `%1`;"))
                    .arg(cols.value(0)),
                &text);
            // The counter follows the rows, and only the target receives rows. The pattern needs
            // the equals sign, so the table option AUTO_INCREMENT=3 goes while the AUTO_INCREMENT
            // attribute of a column is still compared.
            text.remove(QRegularExpression(QStringLiteral(" AUTO_INCREMENT=\\d+")));
            // The definer names the account that created the view, which is not part of the
            // structure under test.
            text.replace(QRegularExpression(QStringLiteral("DEFINER=`[^`]*`@`[^`]*` ")), QString());
            parts << keysInNameOrder(text.trimmed());
        }
        return parts.join(QLatin1Char('\n'));
    }
};

// Returns the statements that turn the second side into the first, one joined text. With an empty
// second side this is the script that creates the first side from nothing, so the same path serves
// creation and synchronization. Errors of the comparison fail the test but the text is still
// returned.
QString scriptOf(Side& master, Side& target)
{
    CompareRun run;
    const QString s = run(master, target).join(QLatin1Char('\n'));
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('\n')).toStdString();
    return s;
}

// One scenario. The build function is called twice, with true for the master and false for the
// target, so everything outside its branches on that flag is common to both sides and the branches
// are the difference to be synchronized.
struct ServerCase {
    const char* name;
    std::function<void(Side& s, bool master)> build;
    QString targetRows; ///< rows put into the target before the synchronization
};

} // namespace

// Runs each scenario in two fresh databases. Both are created from the models, the target gets its
// rows, and then the script computed from the two models is run on the target. The comparison at
// the end reads both databases back from the server, so it checks what the server made of the
// scripts and not what the models say.
TEST(EngineServer, GeneratedScriptsConvergeOnMariaDB)
{
    TESSALY_REQUIRE_MARIADB();
    Server server;
    const QList<ServerCase> cases = {
        {"columns: types, defaults, comments, order, case",
            [](Side& s, bool m) {
                TTblData* t = s.table(QStringLiteral("items"));
                s.col(t, QStringLiteral("id"), iftInteger, 0, true)->AutoInc = true;
                if (m) {
                    s.col(t, QStringLiteral("Name"), iftVarChar, 40, true, QStringLiteral("'it''s a \\\\ b'"))
                        ->SetDescription(QStringLiteral("the name's note"));
                    s.col(t, QStringLiteral("added"), iftDecimal)->Precision = 10;
                    s.col(t, QStringLiteral("price"), iftDecimal, 0, false, QStringLiteral("0.00"));
                    s.col(t, QStringLiteral("ts"), iftTimeStamp, 0, true,
                        QStringLiteral("current_timestamp() ON UPDATE current_timestamp()"));
                } else {
                    // Here price stands before name, while the master has it after Name and added,
                    // so the order changes along with the default. The column gone exists only on
                    // this side and has to be dropped.
                    s.col(t, QStringLiteral("price"), iftDecimal, 0, false, QStringLiteral("1.00"));
                    s.col(t, QStringLiteral("name"), iftVarChar, 20);
                    s.col(t, QStringLiteral("gone"), iftInteger);
                    s.col(t, QStringLiteral("ts"), iftTimeStamp, 0, true, QStringLiteral("current_timestamp()"));
                }
                // Both branches add price, each at its own position, so it is looked up afterwards
                // to give it the same precision and scale on both sides. Its default and position
                // remain the only differences.
                TFldData* price = s.objs->FindTableField(QStringLiteral("items"), QStringLiteral("price"));
                price->Precision = 10;
                price->Scale = 2;
                s.pk(QStringLiteral("items"), {QStringLiteral("id")});
            },
            QStringLiteral("INSERT INTO items (price, name, gone) VALUES (1, 'a', 1), (2, 'b', 2);")},
        {"auto increment key changes and foreign keys over changed columns",
            [](Side& s, bool m) {
                TTblData* p = s.table(QStringLiteral("parent"));
                // A foreign key needs integer columns of the same size on both ends, so id here
                // and pid in child change to BIGINT together while fk_child connects them.
                s.col(p, QStringLiteral("id"), m ? iftBigInt : iftInteger, 0, true)->AutoInc = true;
                s.col(p, QStringLiteral("k"), iftInteger, 0, true);
                // The key grows from (id) to (id, k). An AUTO_INCREMENT column must be part of a
                // key, so the server refuses to drop the old key on its own as long as id keeps
                // that attribute.
                if (m)
                    s.pk(QStringLiteral("parent"), {QStringLiteral("id"), QStringLiteral("k")});
                else
                    s.pk(QStringLiteral("parent"), {QStringLiteral("id")});
                TTblData* c = s.table(QStringLiteral("child"));
                s.col(c, QStringLiteral("id"), iftInteger, 0, true);
                s.col(c, QStringLiteral("pid"), m ? iftBigInt : iftInteger);
                s.pk(QStringLiteral("child"), {QStringLiteral("id")});
                // InnoDB needs an index that starts with the referencing columns and adds one by
                // itself when there is none. Declaring it keeps the models equal to what the
                // server will show.
                s.index(QStringLiteral("child"), QStringLiteral("fk_child"), {QStringLiteral("pid")});
                // The action differs between the sides. The server has no statement that alters a
                // foreign key in place, so the constraint has to be dropped and added again.
                s.fk(QStringLiteral("child"), QStringLiteral("fk_child"), {QStringLiteral("pid")},
                    QStringLiteral("parent"), {QStringLiteral("id")}, m ? udaCascade : udaNoAction);
                TTblData* n = s.table(QStringLiteral("newkey"));
                s.col(n, QStringLiteral("a"), iftInteger);
                // The master gains an AUTO_INCREMENT column and its key at once. The server
                // rejects such a column without a key, so the two must arrive in one statement,
                // and the existing rows 5 and 6 receive their numbers there.
                if (m) {
                    s.col(n, QStringLiteral("id"), iftInteger, 0, true)->AutoInc = true;
                    s.pk(QStringLiteral("newkey"), {QStringLiteral("id")});
                }
            },
            QStringLiteral("INSERT INTO parent (k) VALUES (1), (2); INSERT INTO child VALUES (1, 1), (2, 2);"
                           "INSERT INTO newkey VALUES (5), (6);")},
        {"indexes of every kind, same names in two tables",
            [](Side& s, bool m) {
                for (const char* name : {"a", "b"}) {
                    TTblData* t = s.table(QString::fromLatin1(name), QStringLiteral("InnoDB"));
                    s.col(t, QStringLiteral("user_id"), iftInteger, 0, true);
                    s.col(t, QStringLiteral("txt"), iftVarChar, 100, true);
                    s.col(t, QStringLiteral("body"), iftText);
                }
                // The index user_id is equal on both sides in table a and differs in table b, so a
                // comparison by index name without the table would mix the two up.
                s.index(QStringLiteral("a"), QStringLiteral("user_id"), {QStringLiteral("user_id")});
                if (m) {
                    s.index(QStringLiteral("b"), QStringLiteral("user_id"), {QStringLiteral("user_id"), QStringLiteral("txt")});
                    // This index starts without columns because its first part covers only the
                    // first 10 characters of txt. On the target the same name stands for an index
                    // over txt alone.
                    TIdxData* x = s.index(QStringLiteral("a"), QStringLiteral("pfx"), {}, true);
                    x->AddKeyPart(QStringLiteral("txt"), 10);
                    x->AddKeyPart(QStringLiteral("user_id"));
                    s.index(QStringLiteral("b"), QStringLiteral("ft"), {QStringLiteral("body")})->FullText = true;
                } else {
                    s.index(QStringLiteral("b"), QStringLiteral("user_id"), {QStringLiteral("user_id")});
                    s.index(QStringLiteral("a"), QStringLiteral("pfx"), {QStringLiteral("txt")});
                    // Exists only on the target, so the script has to drop it.
                    s.index(QStringLiteral("b"), QStringLiteral("old"), {QStringLiteral("txt")}, true);
                }
            },
            QString()},
        {"table options, charsets and checks",
            [](Side& s, bool m) {
                // Engine and character set both change, on a table that already holds a row.
                TTblData* t = s.table(QStringLiteral("opts"), m ? QStringLiteral("MyISAM") : QStringLiteral("InnoDB"),
                    m ? QStringLiteral("utf8mb4") : QStringLiteral("latin1"));
                if (m) {
                    // A collation belongs to one character set; this one fits utf8mb4, so it is
                    // set on the master only and not on the latin1 target.
                    t->MySQLOptions().DefCollate = QStringLiteral("utf8mb4_unicode_ci");
                    t->SetDescription(QStringLiteral("options"));
                }
                s.col(t, QStringLiteral("n"), iftInteger);
                s.col(t, QStringLiteral("s"), iftVarChar, 10);
                TFldData* e = s.col(t, QStringLiteral("e"), iftEnum);
                // The values are kept with their SQL quotes. The master's list extends the
                // target's, so the stored 'x' remains valid.
                e->EditEnumValues() = m ? QStringList{QStringLiteral("'x'"), QStringLiteral("'y'")} : QStringList{QStringLiteral("'x'")};
                // The constraints have different names, so one is dropped and the other added. The
                // row has n = 5, which meets both n < 100 and n > 0, so the existing data does not
                // block the new check.
                if (m)
                    s.check(QStringLiteral("opts"), QStringLiteral("ck_n"), QStringLiteral("(`n` > 0)"));
                else
                    s.check(QStringLiteral("opts"), QStringLiteral("ck_old"), QStringLiteral("(`n` < 100)"));
            },
            QStringLiteral("INSERT INTO opts VALUES (5, 'x', 'x');")},
        {"keys that foreign keys need, dropped columns inside keys",
            [](Side& s, bool m) {
                TTblData* p = s.table(QStringLiteral("p"));
                s.col(p, QStringLiteral("id"), iftInteger, 0, true);
                s.col(p, QStringLiteral("code"), iftVarChar, 10, true);
                if (!m)
                    s.col(p, QStringLiteral("extra"), iftInteger, 0, true);
                s.pk(QStringLiteral("p"), {QStringLiteral("id")});
                // The foreign key fk_code refers to p.code and needs an index on p that starts
                // with code. Both forms do, but the target's also contains extra, which the master
                // lacks, so the index must change while the foreign key depends on it.
                s.index(QStringLiteral("p"), QStringLiteral("u_code"),
                    m ? QStringList{QStringLiteral("code")} : QStringList{QStringLiteral("code"), QStringLiteral("extra")}, true);
                // The only column of this index is one that the master lacks, so index and column
                // both have to disappear.
                if (!m)
                    s.index(QStringLiteral("p"), QStringLiteral("i_extra"), {QStringLiteral("extra")});
                TTblData* c = s.table(QStringLiteral("c"));
                s.col(c, QStringLiteral("code"), iftVarChar, 10);
                s.col(c, QStringLiteral("pid"), iftInteger);
                // The index behind fk_code grows from (code) to (code, pid). As code leads in both
                // forms, either one can support the foreign key; a moment without any would be
                // refused.
                s.index(QStringLiteral("c"), QStringLiteral("fk_code"),
                    m ? QStringList{QStringLiteral("code"), QStringLiteral("pid")} : QStringList{QStringLiteral("code")});
                s.index(QStringLiteral("c"), QStringLiteral("fk_pid"), {QStringLiteral("pid")});
                s.fk(QStringLiteral("c"), QStringLiteral("fk_code"), {QStringLiteral("code")}, QStringLiteral("p"),
                    {QStringLiteral("code")});
                s.fk(QStringLiteral("c"), QStringLiteral("fk_pid"), {QStringLiteral("pid")}, QStringLiteral("p"),
                    {QStringLiteral("id")});
                if (!m) {
                    // A table to be dropped that itself refers to p, a table that stays.
                    TTblData* g = s.table(QStringLiteral("gone"));
                    s.col(g, QStringLiteral("pid"), iftInteger);
                    s.index(QStringLiteral("gone"), QStringLiteral("fk_gone"), {QStringLiteral("pid")});
                    s.fk(QStringLiteral("gone"), QStringLiteral("fk_gone"), {QStringLiteral("pid")}, QStringLiteral("p"),
                        {QStringLiteral("id")});
                    // The opposite direction: refd is to be dropped while c still refers to it.
                    // The server refuses to drop a referenced table, so fk_rid has to go first.
                    TTblData* r = s.table(QStringLiteral("refd"));
                    s.col(r, QStringLiteral("id"), iftInteger, 0, true);
                    s.pk(QStringLiteral("refd"), {QStringLiteral("id")});
                    s.col(c, QStringLiteral("rid"), iftInteger);
                    s.index(QStringLiteral("c"), QStringLiteral("fk_rid"), {QStringLiteral("rid")});
                    s.fk(QStringLiteral("c"), QStringLiteral("fk_rid"), {QStringLiteral("rid")}, QStringLiteral("refd"),
                        {QStringLiteral("id")});
                }
            },
            QStringLiteral("INSERT INTO p VALUES (1, 'a', 1); INSERT INTO c (code, pid) VALUES ('a', 1);")},
        {"generated, invisible and checked columns",
            [](Side& s, bool m) {
                TTblData* t = s.table(QStringLiteral("g"));
                s.col(t, QStringLiteral("a"), iftInteger);
                TFldData* v = s.col(t, QStringLiteral("v"), iftInteger);
                // Only the expression of v differs. The row with a = 1 gives 3 on the target and
                // must give 2 after the synchronization.
                v->SetGeneratedAs(m ? QStringLiteral("`a` + 1") : QStringLiteral("`a` + 2"));
                TFldData* st = s.col(t, QStringLiteral("st"), iftInteger);
                // This column is the same on both sides and stands between changing ones, so the
                // script has to leave it intact.
                st->SetGeneratedAs(QStringLiteral("`a` * 2"));
                st->Persisted = true;
                TFldData* h = s.col(t, QStringLiteral("h"), iftInteger);
                // The row names its columns, because generated columns take no values from an
                // INSERT; h is still visible on the target at that time.
                h->Invisible = m;
                TFldData* k = s.col(t, QStringLiteral("k"), iftInteger);
                // The check belongs to the column and not to the table. The stored k = 1 satisfies
                // it.
                if (m)
                    k->SetCheckDef(QStringLiteral("(`k` >= 0)"));
            },
            QStringLiteral("INSERT INTO g (a, h, k) VALUES (1, 1, 1);")},
        {"keys around an AUTO_INCREMENT column, renamed columns inside keys",
            [](Side& s, bool m) {
                TTblData* t = s.table(QStringLiteral("ai"));
                s.col(t, QStringLiteral("id"), iftInteger, 0, true)->AutoInc = true;
                // The names differ in case only, and the column is part of an index on both sides:
                // i_code on the master, i_id on the target.
                s.col(t, m ? QStringLiteral("Code") : QStringLiteral("code"), iftVarChar, 10);
                s.pk(QStringLiteral("ai"), {QStringLiteral("id")});
                if (m)
                    s.index(QStringLiteral("ai"), QStringLiteral("i_code"), {QStringLiteral("Code")});
                else
                    s.index(QStringLiteral("ai"), QStringLiteral("i_id"), {QStringLiteral("id"), QStringLiteral("code")}, true);
                TTblData* u = s.table(QStringLiteral("ai2"));
                s.col(u, QStringLiteral("id"), iftInteger, 0, true)->AutoInc = true;
                s.col(u, QStringLiteral("x"), iftInteger);
                // In ai2 the index k is the only key that contains the AUTO_INCREMENT column.
                // Dropping it before its replacement exists would be refused, so the change from
                // (id) to (id, x) must happen in one statement.
                if (m)
                    s.index(QStringLiteral("ai2"), QStringLiteral("k"), {QStringLiteral("id"), QStringLiteral("x")});
                else
                    s.index(QStringLiteral("ai2"), QStringLiteral("k"), {QStringLiteral("id")});
            },
            QStringLiteral("INSERT INTO ai (code) VALUES ('a'); INSERT INTO ai2 (x) VALUES (1);")},
        {"views over views and dropped tables",
            [](Side& s, bool m) {
                TTblData* t = s.table(QStringLiteral("base"));
                s.col(t, QStringLiteral("a"), iftInteger);
                s.col(t, QStringLiteral("b"), iftInteger);
                if (m) {
                    // The name a_top sorts before m_mid, which it reads. Creating the views in
                    // name order would fail, so the script must follow the dependency. The same
                    // view m_mid also gains the column b compared with the target.
                    s.view(QStringLiteral("a_top"), QStringLiteral("select `m_mid`.`a` AS `a` from `m_mid`"));
                    s.view(QStringLiteral("m_mid"), QStringLiteral("select `base`.`a` AS `a`,`base`.`b` AS `b` from `base`"));
                } else {
                    s.view(QStringLiteral("m_mid"), QStringLiteral("select `base`.`a` AS `a` from `base`"));
                    s.col(s.table(QStringLiteral("old")), QStringLiteral("x"), iftInteger);
                    // This view reads no table, so nothing but its absence on the master calls for
                    // its removal.
                    s.view(QStringLiteral("v_old"), QStringLiteral("select 1 AS `x`"));
                }
            },
            QString()},
    };
    for (const ServerCase& c : cases) {
        const QString dbM = testenv::uniqueDatabaseName(QStringLiteral("syncm"));
        const QString dbT = testenv::uniqueDatabaseName(QStringLiteral("synct"));
        // Without the databases nothing below can work, so this failure ends the whole test, while
        // the checks that follow let the loop go on to the next scenario.
        ASSERT_TRUE(server.exec(QString(), QStringLiteral("CREATE DATABASE `%1`; CREATE DATABASE `%2`;").arg(dbM, dbT)));
        // Each creation script gets an empty side of its own to compare with.
        Side master, target, empty1, empty2;
        c.build(master, true);
        c.build(target, false);
        QString err;
        EXPECT_TRUE(server.exec(dbM, scriptOf(master, empty1), nullptr, &err)) << c.name << ": master: " << err.toStdString();
        EXPECT_TRUE(server.exec(dbT, scriptOf(target, empty2), nullptr, &err)) << c.name << ": target: " << err.toStdString();
        // The rows go in before the synchronization, so the script has to work on filled tables,
        // where new keys, checks and types meet existing data.
        if (!c.targetRows.isEmpty()) {
            EXPECT_TRUE(server.exec(dbT, c.targetRows, nullptr, &err)) << c.name << ": rows: " << err.toStdString();
        }
        const QString sync = scriptOf(master, target);
        EXPECT_TRUE(server.exec(dbT, sync, nullptr, &err))
            << c.name << ": " << err.toStdString() << "\n" << sync.toStdString();
        EXPECT_EQ(server.structure(dbT).toStdString(), server.structure(dbM).toStdString())
            << c.name << "\n" << sync.toStdString();
        if (qEnvironmentVariableIsSet("TESSALY_SYNC_TRACE"))
            qInfo("%s\n--- sync ---\n%s\n--- master ---\n%s", c.name, qPrintable(sync), qPrintable(server.structure(dbM)));
        // The checks above do not leave the loop on failure, so the databases are dropped for
        // failed scenarios too.
        server.exec(QString(), QStringLiteral("DROP DATABASE `%1`; DROP DATABASE `%2`;").arg(dbM, dbT));
    }
}

namespace {

/// A random but valid side: tables with an id key, columns of several types (names sometimes
/// differing in case only), indexes, foreign keys to the id of another table, views over views.
void randomSide(Side& s, quint32& seed)
{
    // A linear congruential generator whose unsigned arithmetic wraps at 32 bits. The low 8 bits
    // are discarded because they repeat after short periods. The divisor must not be 0. The state
    // lives with the caller, so the next call of randomSide continues the sequence and yields a
    // different side.
    auto next = [&seed](quint32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    QHash<QString, TDBFieldType> idType;
    for (int i = 0; i < 4; ++i) {
        // About one table in four is left out. Both sides use the names t0 to t3, so a table can
        // be on both sides, on one or on none.
        if (next(4) == 0)
            continue;
        const QString tn = QStringLiteral("t%1").arg(i);
        TTblData* t = s.table(tn, QStringLiteral("InnoDB"),
            next(3) == 0 ? QStringLiteral("utf8mb4") : QStringLiteral("latin1"));
        if (next(3) == 0)
            t->SetDescription(QStringLiteral("table ") + tn);
        const TDBFieldType it = next(2) ? iftInteger : iftBigInt;
        // The type is remembered because a column that refers to this id later must have the same
        // one.
        idType.insert(tn, it);
        s.col(t, QStringLiteral("id"), it, 0, true)->AutoInc = next(2);
        s.pk(tn, {QStringLiteral("id")});
        // This column is added to every table, since the check and the generated column below
        // refer to it.
        s.col(t, QStringLiteral("n"), iftInteger);
        QStringList plain;
        for (int c = 0; c < 6; ++c) {
            if (next(3) == 0)
                continue;
            // The names c0 to c5 repeat on both sides with independently drawn types, so the same
            // name can change its type, or only its case, as from c3 to C3.
            QString cn = QStringLiteral("c%1").arg(c);
            if (next(5) == 0)
                cn = cn.toUpper();
            const quint32 kind = next(5);
            TFldData* f = nullptr;
            switch (kind) {
            case 0: f = s.col(t, cn, iftInteger, 0, next(2), next(2) ? QStringLiteral("7") : QString()); break;
            // The length is 10, 20 or 30, which leaves room for the four characters of the default
            // it's.
            case 1: f = s.col(t, cn, iftVarChar, 10 + 10 * int(next(3)), next(2), next(2) ? QStringLiteral("'it''s'") : QString()); break;
            case 2: f = s.col(t, cn, iftText); break;
            case 3: f = s.col(t, cn, iftDecimal); f->Precision = 10; f->Scale = 2; break;
            default: f = s.col(t, cn, iftDateTime, 0, next(2)); break;
            }
            if (next(4) == 0)
                f->SetDescription(QStringLiteral("note ") + cn);
            // TEXT columns stay out of this list because the server indexes them only with a
            // prefix length, which the indexes below do not give.
            if (kind != 2)
                plain << cn;
        }
        // The test for an empty list also protects the draw, which would otherwise divide by 0.
        // Both indexes may pick the same column; their names still differ.
        for (int x = 0; x < 2 && !plain.isEmpty(); ++x)
            if (next(2))
                s.index(tn, QStringLiteral("i%1").arg(x), {plain[int(next(plain.size()))]}, next(3) == 0);
        // The name depends on the table only, so two sides can hold the same constraint with
        // different expressions.
        if (next(3) == 0)
            s.check(tn, QStringLiteral("ck_") + tn, next(2) ? QStringLiteral("(`n` >= 0)") : QStringLiteral("(`n` < 1000000)"));
        if (next(4) == 0) {
            TFldData* g = s.col(t, QStringLiteral("g"), iftBigInt);
            g->SetGeneratedAs(next(2) ? QStringLiteral("`n` + 1") : QStringLiteral("`n` * 2"));
            g->Persisted = next(2);
        }
    }
    // The foreign keys come in a second pass, when all tables and their id types are known, so a
    // table can refer to one built after it.
    const QStringList tables = idType.keys();
    for (const QString& tn : tables) {
        if (next(2) || tables.size() < 2)
            continue;
        // The draw covers all tables, the current one included, so a table may refer to itself,
        // and two tables may refer to each other.
        const QString parent = tables[int(next(tables.size()))];
        TTblData* t = s.objs->FindTable(tn);
        s.col(t, QStringLiteral("ref_id"), idType.value(parent));
        s.index(tn, QStringLiteral("fk_") + tn, {QStringLiteral("ref_id")});
        s.fk(tn, QStringLiteral("fk_") + tn, {QStringLiteral("ref_id")}, parent, {QStringLiteral("id")},
            next(2) ? udaCascade : udaNoAction);
    }
    if (!tables.isEmpty() && next(2)) {
        const QString tn = tables[int(next(tables.size()))];
        // The view v_a reads v_b but sorts before it, so name order is again the wrong order of
        // creation.
        s.view(QStringLiteral("v_b"), QStringLiteral("select `") + tn + QStringLiteral("`.`id` AS `id` from `") + tn + QLatin1Char('`'));
        if (next(2))
            s.view(QStringLiteral("v_a"), QStringLiteral("select `v_b`.`id` AS `id` from `v_b`"));
    }
}

} // namespace

// Applies the same steps as the fixed scenarios to randomly drawn pairs. The tables stay empty
// here, so only the structural changes are tested and not the conversion of rows.
TEST(EngineServer, RandomPairsConverge)
{
    TESSALY_REQUIRE_MARIADB();
    Server server;
    // The variable counts only when it holds a positive integer. Unset, non-numeric, zero and
    // negative values fall back to the default, and the number of rounds below follows the same
    // rule.
    quint32 seed = qEnvironmentVariableIntValue("TESSALY_SYNC_SEED") > 0 ? quint32(qEnvironmentVariableIntValue("TESSALY_SYNC_SEED")) : 424242u;
    const int rounds = qEnvironmentVariableIntValue("TESSALY_SYNC_ROUNDS") > 0 ? qEnvironmentVariableIntValue("TESSALY_SYNC_ROUNDS") : 12;
    for (int round = 0; round < rounds; ++round) {
        Side master, target, e1, e2;
        // Both sides draw from the one seed variable, which also carries over to the next round,
        // so the order of these two calls decides which side gets which draws.
        randomSide(master, seed);
        randomSide(target, seed);
        const QString dbM = testenv::uniqueDatabaseName(QStringLiteral("syncrm"));
        const QString dbT = testenv::uniqueDatabaseName(QStringLiteral("syncrt"));
        ASSERT_TRUE(server.exec(QString(), QStringLiteral("CREATE DATABASE `%1`; CREATE DATABASE `%2`;").arg(dbM, dbT)));
        QString err;
        // The scripts are kept in variables so that a failure message can show the SQL that the
        // server rejected.
        const QString createM = scriptOf(master, e1);
        const QString createT = scriptOf(target, e2);
        EXPECT_TRUE(server.exec(dbM, createM, nullptr, &err)) << round << " master: " << err.toStdString() << createM.toStdString();
        EXPECT_TRUE(server.exec(dbT, createT, nullptr, &err)) << round << " target: " << err.toStdString() << createT.toStdString();
        const QString sync = scriptOf(master, target);
        EXPECT_TRUE(server.exec(dbT, sync, nullptr, &err)) << round << ": " << err.toStdString() << "\n" << sync.toStdString();
        EXPECT_EQ(server.structure(dbT).toStdString(), server.structure(dbM).toStdString()) << round << "\n" << sync.toStdString();
        server.exec(QString(), QStringLiteral("DROP DATABASE `%1`; DROP DATABASE `%2`;").arg(dbM, dbT));
    }
}
