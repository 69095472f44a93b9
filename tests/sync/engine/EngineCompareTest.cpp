// Structure pairs built in the object model and the exact scripts the comparison writes.
#include "EngineTestSupport.h"
#include <gtest/gtest.h>

using namespace enginetest;

namespace {
// One string with a line for each script line lets GoogleTest show a failure as a readable
// difference of lines instead of two long lists.
std::string joined(const QStringList& l)
{
    return l.join(QLatin1Char('\n')).toStdString();
}
const QString E; // an empty script line
} // namespace

// Both sides get the same table, key, index and view from the same loop, so any line in the script
// would be a false difference.
TEST(EngineCompare, IdenticalStructuresGiveNoScript)
{
    Side m, t;
    for (Side* s : {&m, &t}) {
        TTblData* tb = s->table(QStringLiteral("t"));
        s->col(tb, QStringLiteral("id"), iftInteger, 0, true);
        s->col(tb, QStringLiteral("name"), iftVarChar, 20);
        s->pk(QStringLiteral("t"), {QStringLiteral("id")});
        s->index(QStringLiteral("t"), QStringLiteral("i"), {QStringLiteral("name")});
        s->view(QStringLiteral("v"), QStringLiteral("select 1 AS `x`"));
    }
    // Calling the run object compares its first argument, the master, with the second, the target,
    // and returns the script that turns the target into the master. Problems are collected in
    // errors.
    CompareRun run;
    EXPECT_EQ(run(m, t), QStringList());
    EXPECT_TRUE(run.errors.isEmpty());
}

// The target is empty, so the table arrives whole: the primary and unique keys stand inside CREATE
// TABLE, while the foreign key follows in its own ALTER TABLE. The engine and charset in the
// script come from the defaults of the table helper, as none are given here.
TEST(EngineCompare, NewTableCarriesItsKeysAndOptions)
{
    Side m, t;
    TTblData* tb = m.table(QStringLiteral("t"));
    m.col(tb, QStringLiteral("id"), iftInteger, 0, true);
    m.col(tb, QStringLiteral("name"), iftVarChar, 20);
    m.pk(QStringLiteral("t"), {QStringLiteral("id")});
    m.index(QStringLiteral("t"), QStringLiteral("u"), {QStringLiteral("name")}, true);
    // The table refers to itself. The constraint is added after CREATE TABLE with the foreign key
    // checks switched off, and the session's old setting is put back at the end.
    m.fk(QStringLiteral("t"), QStringLiteral("fk_self"), {QStringLiteral("name")}, QStringLiteral("t"), {QStringLiteral("name")});
    CompareRun run;
    const QStringList expected = {QStringLiteral("/* Create Table... */"),
        QStringLiteral("CREATE TABLE `t`(`id` INTEGER NOT NULL,"), QStringLiteral("`name` VARCHAR(20),"),
        QStringLiteral("PRIMARY KEY(`id`),"), QStringLiteral("UNIQUE KEY `u`(`name`))"),
        QStringLiteral("ENGINE=InnoDB"), QStringLiteral("DEFAULT CHARSET=latin1;"), E, E, E,
        QStringLiteral("/* Create Foreign Key... */"),
        QStringLiteral("SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0;"), E,
        QStringLiteral("ALTER TABLE `t` ADD CONSTRAINT `fk_self` FOREIGN KEY (`name`) REFERENCES `t` (`name`);"), E,
        QStringLiteral("SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS;"), E};
    EXPECT_EQ(joined(run(m, t)), joined(expected));
}

// One difference between two structures and the exact script for it. A case that expects warnings
// lists them after its script lines, since the test appends to the script only those warnings it
// finds listed here.
struct PairCase {
    const char* name;
    // Gets two empty sides; whatever is left out on one side is a difference the script must bring
    // over.
    std::function<void(Side& m, Side& t)> build;
    QStringList script;
};


// The cases are built on each call. Their scripts are compared line by line, so the empty lines,
// written as E, and the group comments are part of what is checked.
static QList<PairCase> pairCases()
{
    // Gives a table with the integer columns a and b, and returns it so that a case can add more.
    // The cases capture this lambda by copy, because they are run after this function has
    // returned.
    auto twoCols = [](Side& s, const QString& table) {
        TTblData* tb = s.table(table);
        s.col(tb, QStringLiteral("a"), iftInteger);
        s.col(tb, QStringLiteral("b"), iftInteger);
        return tb;
    };
    return {
        {"changed index over a modified column: dropped before the column changes",
            [](Side& m, Side& t) {
                TTblData* mt = m.table(QStringLiteral("t"));
                // MySQL wants a prefix length for a key on a BLOB, so the column cannot change
                // while the old index still covers all of s. The index is dropped first, and its
                // new form on n is created after the change.
                m.col(mt, QStringLiteral("s"), iftBlob);
                m.col(mt, QStringLiteral("n"), iftInteger);
                m.index(QStringLiteral("t"), QStringLiteral("i"), {QStringLiteral("n")});
                TTblData* tt = t.table(QStringLiteral("t"));
                t.col(tt, QStringLiteral("s"), iftVarChar, 40);
                t.col(tt, QStringLiteral("n"), iftInteger);
                t.index(QStringLiteral("t"), QStringLiteral("i"), {QStringLiteral("s")});
            },
            {QStringLiteral("/* Drop Index... */"), QStringLiteral("DROP INDEX `i` ON `t`;"), E, E,
                QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `s` BLOB;"), E,
                QStringLiteral("/* Create index... */"), QStringLiteral("CREATE INDEX `i` ON `t`(`n`);"), E, E}},
        {"engine differs",
            [](Side& m, Side& t) {
                // The third argument of col's table is the engine; without it a table is InnoDB,
                // as on the target side here.
                m.col(m.table(QStringLiteral("t"), QStringLiteral("MyISAM")), QStringLiteral("a"), iftInteger);
                t.col(t.table(QStringLiteral("t")), QStringLiteral("a"), iftInteger);
            },
            {QStringLiteral("ALTER TABLE `t` ENGINE=MyISAM;"), E}},
        {"options the server keeps through an engine change: set after it, or reset",
            [](Side& m, Side& t) {
                TTblData* mt = m.table(QStringLiteral("t"), QStringLiteral("Aria"));
                m.col(mt, QStringLiteral("a"), iftInteger);
                // Options set on the master are written with their values, in a second statement
                // after the engine change, because an option may belong to the new engine only.
                mt->MySQLOptions().Transactional = QStringLiteral("1");
                mt->MySQLOptions().StatsSamplePages = QStringLiteral("20");
                TTblData* tt = t.table(QStringLiteral("t"));
                t.col(tt, QStringLiteral("a"), iftInteger);
                // Set on the target only, so the script must undo them: PAGE_CHECKSUM goes back to
                // DEFAULT and KEY_BLOCK_SIZE to 0. Leaving them out would keep the old values.
                tt->MySQLOptions().PageChecksum = QStringLiteral("1");
                tt->MySQLOptions().KeyBlockSize = QStringLiteral("8");
            },
            {QStringLiteral("ALTER TABLE `t` ENGINE=Aria;"), E,
                QStringLiteral("ALTER TABLE `t` STATS_SAMPLE_PAGES=20 KEY_BLOCK_SIZE=0 PAGE_CHECKSUM=DEFAULT TRANSACTIONAL=1;"), E}},
        {"charset differs: columns follow",
            [](Side& m, Side& t) {
                // DEFAULT CHARSET only affects columns added later; the existing ones keep their
                // charset. So the text column s needs its own MODIFY, while the integer n has no
                // charset and gets none.
                TTblData* a = m.table(QStringLiteral("t"), QStringLiteral("InnoDB"), QStringLiteral("utf8mb4"));
                m.col(a, QStringLiteral("n"), iftInteger);
                m.col(a, QStringLiteral("s"), iftVarChar, 10);
                TTblData* b = t.table(QStringLiteral("t"));
                t.col(b, QStringLiteral("n"), iftInteger);
                t.col(b, QStringLiteral("s"), iftVarChar, 10);
            },
            {QStringLiteral("ALTER TABLE `t` DEFAULT CHARSET=utf8mb4;"), E,
                QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `s` VARCHAR(10);"), E}},
        {"table comment",
            [](Side& m, Side& t) {
                TTblData* a = m.table(QStringLiteral("t"));
                // The quote in the comment must come out doubled in the statement.
                a->SetDescription(QStringLiteral("it's"));
                m.col(a, QStringLiteral("n"), iftInteger);
                t.col(t.table(QStringLiteral("t")), QStringLiteral("n"), iftInteger);
            },
            {QStringLiteral("ALTER TABLE `t` COMMENT = 'it''s';"), E}},
        {"target-only column",
            [twoCols](Side& m, Side& t) {
                // A column the master lacks is dropped, under the group comment for dropped
                // fields.
                m.col(m.table(QStringLiteral("t")), QStringLiteral("a"), iftInteger);
                twoCols(t, QStringLiteral("t"));
            },
            {QStringLiteral("/* Drop table-fields... */"), QStringLiteral("ALTER TABLE `t` DROP `b`;"), E, E}},
        {"generated columns are dropped before the columns they read",
            [](Side& m, Side& t) {
                m.col(m.table(QStringLiteral("t")), QStringLiteral("k"), iftInteger);
                TTblData* b = t.table(QStringLiteral("t"));
                t.col(b, QStringLiteral("k"), iftInteger);
                t.col(b, QStringLiteral("a"), iftInteger);
                // g reads a, and the server refuses to drop a column that a generated column still
                // uses. So g goes first, although it stands after a in the table, and each drop is
                // a statement of its own.
                t.col(b, QStringLiteral("g"), iftInteger)->SetGeneratedAs(QStringLiteral("`a` + 1"));
            },
            {QStringLiteral("/* Drop table-fields... */"), QStringLiteral("ALTER TABLE `t` DROP `g`;"), E,
                QStringLiteral("ALTER TABLE `t` DROP `a`;"), E, E}},
        {"a generated column that becomes stored is dropped and added at its place",
            [](Side& m, Side& t) {
                for (Side* s : {&m, &t}) {
                    TTblData* a = s->table(QStringLiteral("t"));
                    s->col(a, QStringLiteral("n"), iftInteger);
                    TFldData* g = s->col(a, QStringLiteral("g"), iftBigInt);
                    g->SetGeneratedAs(QStringLiteral("`n` + 1"));
                    // Stored in the master and virtual in the target. MySQL cannot switch between
                    // the two with MODIFY, so the column is dropped and added in one ALTER TABLE,
                    // and a warning names it.
                    g->Persisted = s == &m;
                    // With a column after g, the place matters: without AFTER n the new g would
                    // end up behind z.
                    s->col(a, QStringLiteral("z"), iftInteger);
                }
            },
            {QStringLiteral("ALTER TABLE `t` DROP `g`, ADD `g` BIGINT GENERATED ALWAYS AS (`n` + 1) STORED AFTER `n`;"), E,
                QStringLiteral("Modify column: t(g)/")}},
        {"target-only table",
            [](Side& m, Side& t) { t.col(t.table(QStringLiteral("x")), QStringLiteral("a"), iftInteger); },
            {QStringLiteral("/* Drop tables... */"), QStringLiteral("DROP TABLE `x`;"), E, E}},
        {"changed length",
            [](Side& m, Side& t) {
                // The master's length wins even when it is the shorter one, so 50 shrinks to 40.
                m.col(m.table(QStringLiteral("t")), QStringLiteral("c"), iftVarChar, 40);
                t.col(t.table(QStringLiteral("t")), QStringLiteral("c"), iftVarChar, 50);
            },
            {QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `c` VARCHAR(40);"), E}},
        {"moved columns",
            [](Side& m, Side& t) {
                // Columns are put in place from left to right. Moving b behind a already turns a,
                // c, b into a, b, c; c stood at another position than in the master, so its move
                // is written too.
                TTblData* a = m.table(QStringLiteral("t"));
                for (const char* n : {"a", "b", "c"})
                    m.col(a, QString::fromLatin1(n), iftInteger);
                TTblData* b = t.table(QStringLiteral("t"));
                for (const char* n : {"a", "c", "b"})
                    t.col(b, QString::fromLatin1(n), iftInteger);
            },
            {QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `b` INTEGER AFTER `a`;"), E,
                QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `c` INTEGER AFTER `b`;"), E}},
        {"column added in the middle is moved into place",
            [](Side& m, Side& t) {
                // The new column is first added at the end: a, c, z, b. Moving b behind a gives a,
                // b, c, z, then c is placed behind b, and only at the end is z dropped.
                TTblData* a = m.table(QStringLiteral("t"));
                for (const char* n : {"a", "b", "c"})
                    m.col(a, QString::fromLatin1(n), iftInteger);
                TTblData* b = t.table(QStringLiteral("t"));
                for (const char* n : {"a", "c", "z"})
                    t.col(b, QString::fromLatin1(n), iftInteger);
            },
            {QStringLiteral("ALTER TABLE `t` ADD `b` INTEGER;"), E,
                QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `b` INTEGER AFTER `a`;"), E,
                QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `c` INTEGER AFTER `b`;"), E,
                QStringLiteral("/* Drop table-fields... */"), QStringLiteral("ALTER TABLE `t` DROP `z`;"), E, E}},
        {"column added in the middle of a table that loses none",
            [](Side& m, Side& t) {
                // Here the target loses no column: after the ADD the order is a, c, b, and moving
                // b behind a is enough. Unlike in the case before, no move is written for c.
                TTblData* a = m.table(QStringLiteral("t"));
                for (const char* n : {"a", "b", "c"})
                    m.col(a, QString::fromLatin1(n), iftInteger);
                TTblData* b = t.table(QStringLiteral("t"));
                for (const char* n : {"a", "c"})
                    t.col(b, QString::fromLatin1(n), iftInteger);
            },
            {QStringLiteral("ALTER TABLE `t` ADD `b` INTEGER;"), E,
                QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `b` INTEGER AFTER `a`;"), E}},
        {"column name differing in case only is renamed",
            [](Side& m, Side& t) {
                // Column names ignore case on the server, so this is the same column under another
                // spelling. CHANGE COLUMN keeps its data, which a drop and an add would lose.
                m.col(m.table(QStringLiteral("t")), QStringLiteral("ID"), iftInteger, 0, true);
                t.col(t.table(QStringLiteral("t")), QStringLiteral("id"), iftInteger, 0, true);
            },
            {QStringLiteral("ALTER TABLE `t` CHANGE COLUMN `id` ID INTEGER NOT NULL;"), E}},
        {"modify keeps comment, charset, default and ON UPDATE",
            [](Side& m, Side& t) {
                // MODIFY COLUMN replaces the whole definition, so each attribute left out of it
                // would be lost on the target. The charset, collation, NOT NULL, default and
                // comment must all be written again even though only some of them differ.
                TFldData* f = m.col(m.table(QStringLiteral("t")), QStringLiteral("c"), iftVarChar, 5, true,
                    QStringLiteral("'it''s \\\\ x'"));
                f->CharSet = QStringLiteral("latin1");
                f->Collation = QStringLiteral("latin1_bin");
                f->SetDescription(QStringLiteral("note"));
                t.col(t.table(QStringLiteral("t")), QStringLiteral("c"), iftVarChar, 5, true, QStringLiteral("'x'"));
                // Added to the table made above. The ON UPDATE clause is part of the default text,
                // and is the only thing in which the two ts columns differ.
                TFldData* ts = m.col(m.objs->FindTable(QStringLiteral("t")), QStringLiteral("ts"), iftTimeStamp, 0,
                    true, QStringLiteral("current_timestamp() ON UPDATE current_timestamp()"));
                Q_UNUSED(ts);
                t.col(t.objs->FindTable(QStringLiteral("t")), QStringLiteral("ts"), iftTimeStamp, 0, true,
                    QStringLiteral("current_timestamp()"));
            },
            {QString::fromLatin1(kScriptSqlMode) + QLatin1Char(';'), E,
                QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `c` VARCHAR(5) CHARACTER SET latin1 COLLATE latin1_bin "
                            "NOT NULL DEFAULT 'it''s \\\\ x' COMMENT 'note';"),
                E,
                QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `ts` TIMESTAMP NOT NULL DEFAULT current_timestamp() "
                               "ON UPDATE current_timestamp();"),
                E}},
        {"master-only index",
            [twoCols](Side& m, Side& t) {
                twoCols(m, QStringLiteral("t"));
                twoCols(t, QStringLiteral("t"));
                // Only the master has the index, so a single CREATE INDEX is wanted.
                m.index(QStringLiteral("t"), QStringLiteral("i"), {QStringLiteral("a")});
            },
            {QStringLiteral("/* Create index... */"), QStringLiteral("CREATE INDEX `i` ON `t`(`a`);"), E, E}},
        {"target-only index",
            [twoCols](Side& m, Side& t) {
                twoCols(m, QStringLiteral("t"));
                twoCols(t, QStringLiteral("t"));
                // Only the target has the index; dropping it is written in a group of its own,
                // ahead of where created indexes would go.
                t.index(QStringLiteral("t"), QStringLiteral("i"), {QStringLiteral("a")});
            },
            {QStringLiteral("/* Drop Index... */"), QStringLiteral("DROP INDEX `i` ON `t`;"), E, E}},
        {"changed index prefix",
            [twoCols](Side& m, Side& t) {
                twoCols(m, QStringLiteral("t"));
                twoCols(t, QStringLiteral("t"));
                // Made without columns, because a key part with a prefix length has to be added by
                // AddKeyPart. The result is a(10), b against the target's plain a, b, so only the
                // prefix differs.
                TIdxData* x = m.index(QStringLiteral("t"), QStringLiteral("i"), {}, true);
                x->AddKeyPart(QStringLiteral("a"), 10);
                x->AddKeyPart(QStringLiteral("b"));
                t.index(QStringLiteral("t"), QStringLiteral("i"), {QStringLiteral("a"), QStringLiteral("b")}, true);
            },
            // A changed index is dropped and created again among the created ones, in the
            // master's order.
            {QStringLiteral("/* Create index... */"), QStringLiteral("DROP INDEX `i` ON `t`;"), E,
                QStringLiteral("CREATE UNIQUE INDEX `i` ON `t`(`a`(10), `b`);"), E, E}},
        {"same index name in two tables",
            [twoCols](Side& m, Side& t) {
                // Index names are unique within a table only. A comparison by name alone would
                // take the index of table a for that of table b and write nothing.
                twoCols(m, QStringLiteral("a"));
                twoCols(m, QStringLiteral("b"));
                twoCols(t, QStringLiteral("a"));
                twoCols(t, QStringLiteral("b"));
                m.index(QStringLiteral("a"), QStringLiteral("user_id"), {QStringLiteral("a")});
                m.index(QStringLiteral("b"), QStringLiteral("user_id"), {QStringLiteral("a")});
                t.index(QStringLiteral("a"), QStringLiteral("user_id"), {QStringLiteral("a")});
            },
            {QStringLiteral("/* Create index... */"), QStringLiteral("CREATE INDEX `user_id` ON `b`(`a`);"), E, E}},
        {"primary key on an existing table",
            [twoCols](Side& m, Side& t) {
                twoCols(m, QStringLiteral("t"));
                twoCols(t, QStringLiteral("t"));
                // The table exists on both sides, so the key comes by ALTER TABLE and not inside a
                // CREATE TABLE.
                m.pk(QStringLiteral("t"), {QStringLiteral("a")});
            },
            {QStringLiteral("/* Create Primary Key... */"), QStringLiteral("ALTER TABLE `t` ADD PRIMARY KEY (`a`);"), E}},
        {"check constraint reaches the target",
            [twoCols](Side& m, Side& t) {
                twoCols(m, QStringLiteral("t"));
                twoCols(t, QStringLiteral("t"));
                // The condition already has its brackets, and the script must not add a second
                // pair.
                m.check(QStringLiteral("t"), QStringLiteral("ck"), QStringLiteral("(`a` > 0)"));
            },
            {QStringLiteral("/* Create Check... */"), QStringLiteral("ALTER TABLE `t` ADD CONSTRAINT `ck` CHECK(`a` > 0);"), E}},
        {"new AUTO_INCREMENT column brings its key",
            [twoCols](Side& m, Side& t) {
                TTblData* a = twoCols(m, QStringLiteral("t"));
                // MySQL accepts an AUTO_INCREMENT column only if it is a key. The column and the
                // primary key therefore go into one ALTER TABLE, and no separate group for the key
                // may follow, as it would add the key twice.
                m.col(a, QStringLiteral("id"), iftInteger, 0, true)->AutoInc = true;
                m.pk(QStringLiteral("t"), {QStringLiteral("id")});
                twoCols(t, QStringLiteral("t"));
            },
            {QStringLiteral("ALTER TABLE `t` ADD `id` INTEGER NOT NULL AUTO_INCREMENT, ADD PRIMARY KEY (`id`);"), E}},
        {"changed primary key of an AUTO_INCREMENT column",
            [](Side& m, Side& t) {
                for (Side* s : {&m, &t}) {
                    TTblData* a = s->table(QStringLiteral("t"));
                    // The server refuses to drop a key that an AUTO_INCREMENT column needs. The
                    // script first takes the attribute off id, then drops the old key, and last
                    // puts the attribute back together with the new key in one statement.
                    s->col(a, QStringLiteral("id"), iftInteger, 0, true)->AutoInc = true;
                    s->col(a, QStringLiteral("x"), iftInteger, 0, true);
                }
                m.pk(QStringLiteral("t"), {QStringLiteral("id"), QStringLiteral("x")});
                t.pk(QStringLiteral("t"), {QStringLiteral("id")});
            },
            {QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `id` INTEGER NOT NULL;"), E,
                QStringLiteral("ALTER TABLE `t` DROP PRIMARY KEY;"), E,
                QStringLiteral("ALTER TABLE `t` MODIFY COLUMN `id` INTEGER NOT NULL AUTO_INCREMENT, ADD PRIMARY KEY (`id`, `x`);"),
                E, QStringLiteral("Modify column: t(id)/")}},
        {"master-only view",
            [](Side& m, Side&) { m.view(QStringLiteral("v"), QStringLiteral("select 1 AS `x`")); },
            {QStringLiteral("/* Create Views... */"), QStringLiteral("/* Create view: v (ViwData.CreateDependDef) */"),
                QStringLiteral("CREATE VIEW `v`"), QStringLiteral(" AS "), QStringLiteral("select 1 AS `x`"),
                QStringLiteral(";"), E, E}},
        {"target-only view",
            [](Side&, Side& t) { t.view(QStringLiteral("v"), QStringLiteral("select 1 AS `x`")); },
            {QStringLiteral("/* Drop View... */"), QStringLiteral("DROP VIEW `v`"), QStringLiteral(";"), E, E}},
        {"changed view is dropped and created again",
            [](Side& m, Side& t) {
                // A changed view is dropped and created again with the master's text. The definer
                // of the target's view does not appear in the script.
                m.view(QStringLiteral("v"), QStringLiteral("select 2 AS `x`"));
                t.view(QStringLiteral("v"), QStringLiteral("select 1 AS `x`"))->Definer = QStringLiteral("a@`b`");
            },
            {QStringLiteral("/* Alter View (Drop, Create)... */"), QStringLiteral("/* Drop altered view: v */"),
                QStringLiteral("DROP VIEW `v`"), QStringLiteral(";"), E, QStringLiteral("/* Create altered view: v */"),
                QStringLiteral("/* Create view: v (ViwData.CreateDependDef) */"), QStringLiteral("CREATE VIEW `v`"),
                QStringLiteral(" AS "), QStringLiteral("select 2 AS `x`"), QStringLiteral(";"), E}},
        {"views differing in definer only are equal",
            [](Side& m, Side& t) {
                // The definer is left out of the comparison, so these two views need no script at
                // all.
                m.view(QStringLiteral("v"), QStringLiteral("select 1"))->Definer = QStringLiteral("x@`%`");
                t.view(QStringLiteral("v"), QStringLiteral("select 1"))->Definer = QStringLiteral("y@`%`");
            },
            {}},
        {"a view is created after the view it reads",
            [](Side& m, Side&) {
                // a_v sorts before b_v but reads it, so creating by name would fail on the server.
                // No link is set here; only the name inside the query tells the order, and the
                // script notes which view b_v is created for.
                m.view(QStringLiteral("a_v"), QStringLiteral("select `b_v`.`x` AS `x` from `b_v`"));
                m.view(QStringLiteral("b_v"), QStringLiteral("select 1 AS `x`"));
            },
            {QStringLiteral("/* Create Views... */"), QStringLiteral("/* Create view: b_v for view: a_v */"),
                QStringLiteral("/* Create view: b_v (ViwData.CreateDependDef) */"), QStringLiteral("CREATE VIEW `b_v`"),
                QStringLiteral(" AS "), QStringLiteral("select 1 AS `x`"), QStringLiteral(";"), E,
                QStringLiteral("/* Create view: a_v (ViwData.CreateDependDef) */"), QStringLiteral("CREATE VIEW `a_v`"),
                QStringLiteral(" AS "), QStringLiteral("select `b_v`.`x` AS `x` from `b_v`"), QStringLiteral(";"), E, E}},
    };
}

// Each case gets new sides and a new run, so nothing is carried over from one case to the next,
// and a failure gives the name of the case.
TEST(EngineCompare, StructurePairs)
{
    for (const PairCase& c : pairCases()) {
        Side m, t;
        c.build(m, t);
        CompareRun run;
        // A copy, not a reference, because warnings may be added to it below.
        QStringList script = run(m, t);
        // warnings are appended after the script for the cases that expect them
        for (const QString& w : run.comparer.WrnScript())
            if (c.script.contains(w))
                script << w;
        // The order counts as well as the text: a warning must stand in the case's list at the
        // place where it is appended, after the script.
        EXPECT_EQ(joined(script), joined(c.script)) << c.name;
        // Errors must stay empty even for cases with warnings, which are kept apart in WrnScript.
        EXPECT_TRUE(run.errors.isEmpty()) << c.name << ": " << run.errors.join(QLatin1Char('|')).toStdString();
    }
}

// The foreign key is the same on both sides, but the columns it joins change from INTEGER to
// BIGINT. The server refuses to change the type of a column under a foreign key, so the key must
// go first and come back after both columns have changed.
TEST(EngineCompare, ForeignKeysAroundChangedKeysAndColumns)
{
    Side m, t;
    for (Side* s : {&m, &t}) {
        TTblData* p = s->table(QStringLiteral("p"));
        s->col(p, QStringLiteral("id"), s == &m ? iftBigInt : iftInteger, 0, true);
        s->pk(QStringLiteral("p"), {QStringLiteral("id")});
        TTblData* c = s->table(QStringLiteral("c"));
        s->col(c, QStringLiteral("id"), iftInteger, 0, true);
        s->col(c, QStringLiteral("pid"), s == &m ? iftBigInt : iftInteger);
        // The index under the foreign key is given on both sides, so it makes no difference of its
        // own.
        s->index(QStringLiteral("c"), QStringLiteral("fk"), {QStringLiteral("pid")});
        s->fk(QStringLiteral("c"), QStringLiteral("fk"), {QStringLiteral("pid")}, QStringLiteral("p"), {QStringLiteral("id")},
            udaCascade);
    }
    CompareRun run;
    const QStringList script = run(m, t);
    const QString s = script.join(QLatin1Char('\n'));
    // Each search gives -1 if the statement is missing, which the checks below have to take into
    // account.
    const qsizetype drop = s.indexOf(QStringLiteral("ALTER TABLE `c` DROP FOREIGN KEY `fk`;"));
    const qsizetype modP = s.indexOf(QStringLiteral("ALTER TABLE `p` MODIFY COLUMN `id` BIGINT NOT NULL;"));
    const qsizetype modC = s.indexOf(QStringLiteral("ALTER TABLE `c` MODIFY COLUMN `pid` BIGINT;"));
    const qsizetype add = s.indexOf(QStringLiteral(
        "ALTER TABLE `c` ADD CONSTRAINT `fk` FOREIGN KEY (`pid`) REFERENCES `p` (`id`) ON DELETE CASCADE;"));
    // A missing drop would be -1 and so pass the next checks as the smallest position; it is ruled
    // out first. The other statements need no such check, since a -1 there makes one of the
    // comparisons fail.
    ASSERT_GE(drop, 0) << s.toStdString();
    EXPECT_LT(drop, modP);
    EXPECT_LT(drop, modC);
    EXPECT_LT(modP, add);
    EXPECT_LT(modC, add);
    // Both the parent and the child column ask for the key to be dropped, but it may be dropped
    // only once; the second statement would fail on the server.
    EXPECT_EQ(s.count(QStringLiteral("DROP FOREIGN KEY")), 1);
}

// The primary key of p moves from id to k, and the foreign key of c moves with it. While the old
// foreign key exists, the key it refers to cannot go, and the new one needs the new key in place.
TEST(EngineCompare, ChangedForeignKeyAndKeyOrder)
{
    Side m, t;
    for (Side* s : {&m, &t}) {
        TTblData* p = s->table(QStringLiteral("p"));
        s->col(p, QStringLiteral("id"), iftInteger, 0, true);
        s->col(p, QStringLiteral("k"), iftInteger, 0, true);
        TTblData* c = s->table(QStringLiteral("c"));
        s->col(c, QStringLiteral("pid"), iftInteger);
        s->index(QStringLiteral("c"), QStringLiteral("fk"), {QStringLiteral("pid")});
    }
    // Only these keys differ; the tables, columns and the index built in the loop are the same on
    // both sides.
    m.pk(QStringLiteral("p"), {QStringLiteral("k")});
    t.pk(QStringLiteral("p"), {QStringLiteral("id")});
    m.fk(QStringLiteral("c"), QStringLiteral("fk"), {QStringLiteral("pid")}, QStringLiteral("p"), {QStringLiteral("k")});
    t.fk(QStringLiteral("c"), QStringLiteral("fk"), {QStringLiteral("pid")}, QStringLiteral("p"), {QStringLiteral("id")});
    CompareRun run;
    const QString s = run(m, t).join(QLatin1Char('\n'));
    const qsizetype dropFk = s.indexOf(QStringLiteral("ALTER TABLE `c` DROP FOREIGN KEY `fk`;"));
    const qsizetype dropPk = s.indexOf(QStringLiteral("ALTER TABLE `p` DROP PRIMARY KEY;"));
    const qsizetype addPk = s.indexOf(QStringLiteral("ALTER TABLE `p` ADD PRIMARY KEY (`k`);"));
    // The end of the statement is enough to find it, as k is referred to only in the master's
    // foreign key.
    const qsizetype addFk = s.indexOf(QStringLiteral("REFERENCES `p` (`k`);"));
    // Only the first position needs this check: the chain below, from dropFk to addFk, fails if
    // any later statement is missing and gives -1.
    ASSERT_GE(dropFk, 0) << s.toStdString();
    EXPECT_LT(dropFk, dropPk);
    EXPECT_LT(dropPk, addPk);
    EXPECT_LT(addPk, addFk);
}

// Puts many kinds of change into one pair and checks the order of the groups, not each statement.
// What is dropped because others depend on it comes first, and keys that need finished tables come
// last.
TEST(EngineCompare, StepOrderAndGroupComments)
{
    Side m, t;
    // constraint to drop, index to drop, view to drop, table to create, column to add and change,
    // column and table to drop, view to create and alter, index to create and alter, keys to create
    for (Side* s : {&m, &t}) {
        TTblData* a = s->table(QStringLiteral("a"));
        s->col(a, QStringLiteral("id"), iftInteger, 0, true);
        s->col(a, QStringLiteral("n"), iftVarChar, s == &m ? 10 : 20);
        // (an index over the modified column n would be dropped before the column changes)
        s->index(QStringLiteral("a"), QStringLiteral("ia"), {QStringLiteral("id")}, s == &m);
        // A different query on each side makes va a view to alter, and the unique flag given above
        // for the master only does the same for index ia.
        s->view(QStringLiteral("va"), s == &m ? QStringLiteral("select 1") : QStringLiteral("select 2"));
    }
    m.col(m.objs->FindTable(QStringLiteral("a")), QStringLiteral("added"), iftInteger);
    t.col(t.objs->FindTable(QStringLiteral("a")), QStringLiteral("gone"), iftInteger);
    m.col(m.table(QStringLiteral("newt")), QStringLiteral("x"), iftInteger);
    t.col(t.table(QStringLiteral("oldt")), QStringLiteral("x"), iftInteger);
    m.view(QStringLiteral("vnew"), QStringLiteral("select 3"));
    t.view(QStringLiteral("vold"), QStringLiteral("select 4"));
    m.index(QStringLiteral("a"), QStringLiteral("inew"), {QStringLiteral("n")});
    t.index(QStringLiteral("a"), QStringLiteral("iold"), {QStringLiteral("id")});
    m.pk(QStringLiteral("a"), {QStringLiteral("id")});
    // Only the target has this check, so its drop opens the script, before the columns it may read
    // are touched.
    t.check(QStringLiteral("a"), QStringLiteral("ck"), QStringLiteral("(`id` > 0)"));
    // Refers to a table that this same script creates, so the foreign key must come after that
    // table; it is the last group expected below.
    m.fk(QStringLiteral("a"), QStringLiteral("fka"), {QStringLiteral("id")}, QStringLiteral("newt"), {QStringLiteral("x")});
    CompareRun run;
    const QStringList script = run(m, t);
    // Reduces the script to one marker for each group. Groups with a comment give that comment;
    // those without one are known by the start of their statement and get a short name.
    QStringList markers;
    for (const QString& l : script) {
        // The comments about single views are skipped, as their number depends on the views and
        // not on the groups.
        if (l.startsWith(QLatin1String("/*")) && !l.startsWith(QLatin1String("/* Create view:"))
            && !l.startsWith(QLatin1String("/* Drop altered")) && !l.startsWith(QLatin1String("/* Create altered")))
            markers << l;
        else if (l.startsWith(QLatin1String("ALTER TABLE `a` DROP CONSTRAINT")))
            markers << QStringLiteral("drop constraint");
        else if (l.startsWith(QLatin1String("ALTER TABLE `a` ADD `added`")))
            markers << QStringLiteral("add column");
        else if (l.startsWith(QLatin1String("ALTER TABLE `a` MODIFY COLUMN `n`")))
            markers << QStringLiteral("modify column");
    }
    // An index created anew and one that is altered share the Create index group, so it stands
    // here only once.
    const QStringList expected = {QStringLiteral("drop constraint"), QStringLiteral("/* Drop Index... */"),
        QStringLiteral("/* Drop View... */"), QStringLiteral("/* Create Table... */"), QStringLiteral("add column"),
        QStringLiteral("modify column"), QStringLiteral("/* Drop table-fields... */"), QStringLiteral("/* Drop tables... */"),
        QStringLiteral("/* Create Views... */"), QStringLiteral("/* Alter View (Drop, Create)... */"),
        QStringLiteral("/* Create index... */"), QStringLiteral("/* Create Primary Key... */"), QStringLiteral("/* Create Foreign Key... */")};
    EXPECT_EQ(joined(markers), joined(expected)) << joined(script);
    // The steps reported during the run must be 1 to 48, each once and in rising order. Adding a
    // step to the comparison means changing this number.
    QList<int> allSteps;
    for (int i = 1; i <= 48; ++i)
        allSteps << i;
    EXPECT_EQ(run.steps, allSteps);
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('|')).toStdString();
}

// The script opens by choosing the target's database, so the statements after it do not run in
// whichever database happens to be current.
TEST(EngineCompare, HeaderNamesTheTargetDatabaseQuoted)
{
    Side m, t;
    m.col(m.table(QStringLiteral("x")), QStringLiteral("a"), iftInteger);
    // Set on the target only, as that is the database the script changes.
    t.objs->ConnectionOptions().DatabaseName = QStringLiteral("shop");
    CompareRun run;
    QStringList s = run(m, t);
    // Stops the test before the list is read by position, which would be out of range for a
    // shorter script.
    ASSERT_GE(s.size(), 3);
    EXPECT_EQ(s[0], QStringLiteral("USE `shop`;"));
    EXPECT_EQ(s[1], QString());
    // The header is kept as a statement of its own type, so it can be told from ordinary
    // statements without reading its text.
    EXPECT_EQ(run.exec.GetStatement(0)->Typ, stConnect);
    // The backtick in the name must be doubled, so that the semicolon and the words after it stay
    // part of the name and do not become a second statement.
    t.objs->ConnectionOptions().DatabaseName = QStringLiteral("my-db`; DROP DATABASE y");
    s = run(m, t);
    EXPECT_EQ(s[0], QStringLiteral("USE `my-db``; DROP DATABASE y`;"));
    // without a database name the script starts with the first group
    t.objs->ConnectionOptions().DatabaseName.clear();
    s = run(m, t);
    EXPECT_EQ(s[0], QStringLiteral("/* Create Table... */"));
}

// A run without a target must stop before it does anything: it reports the missing property,
// raises no events and leaves the statements already in the list alone.
TEST(EngineCompare, MissingStructureIsReported)
{
    Side m;
    CompareRun run;
    // Put into the list beforehand, so the count below shows whether the refused run cleared it.
    run.exec.AddComment(QStringLiteral("/* kept */"));
    int events = 0;
    // Both handlers add to one counter, so the 0 expected below covers the event before the
    // comparison and the one after it.
    run.comparer.OnBeforeCompare = [&events](QObject*) { ++events; };
    run.comparer.OnAfterCompare = [&events](QObject*) { ++events; };
    run.comparer.SetDBStructureMaster(&m.structure);
    // Called directly, because calling the run object takes both sides and could not leave the
    // target out.
    run.comparer.CompareDatabases();
    EXPECT_EQ(run.errors, QStringList{QStringLiteral("TDBComparer(DBComparer): property DBStructureTarget not assigned.")});
    EXPECT_EQ(run.exec.StatementsCount(), 1);
    EXPECT_EQ(events, 0);
}

// The same run object is used twice. If statements of the first comparison were still in the list,
// the second script would be longer.
TEST(EngineCompare, SecondRunStartsFromAnEmptyList)
{
    Side m, t;
    m.col(m.table(QStringLiteral("x")), QStringLiteral("a"), iftInteger);
    CompareRun run;
    const QStringList first = run(m, t);
    const QStringList second = run(m, t);
    EXPECT_EQ(first, second);
    // Two empty scripts would be equal as well, so this makes sure that there was something to
    // compare.
    EXPECT_FALSE(first.isEmpty());
}

// The order must not depend on the locale or ignore case: B is 42 in hex, the underscore 5F, a is
// 61 and b is 62. A locale order would put a first.
TEST(EngineCompare, NamesSortByCodePoint)
{
    Side m, t;
    // Added in an order that is neither the expected one nor its reverse, so the result must come
    // from sorting.
    for (const char* n : {"b", "B", "a", "_x"})
        m.col(m.table(QString::fromLatin1(n)), QStringLiteral("c"), iftInteger);
    CompareRun run;
    QStringList creates;
    // Keeps each CREATE TABLE line up to its first bracket, which leaves the words and the name as
    // written in the script.
    for (const QString& l : run(m, t))
        if (l.startsWith(QLatin1String("CREATE TABLE")))
            creates << l.section(QLatin1Char('('), 0, 0);
    // The name B is written without backticks, while the lower-case names and the one with an
    // underscore get them.
    EXPECT_EQ(creates, (QStringList{QStringLiteral("CREATE TABLE B"), QStringLiteral("CREATE TABLE `_x`"),
                           QStringLiteral("CREATE TABLE `a`"), QStringLiteral("CREATE TABLE `b`")}));
}

// Four things here cannot be written as SQL: the column odd, the table u, the view v and the
// default of d. Each must give one error and no statement, while the run itself goes on to its
// end.
TEST(EngineCompare, UnscriptableObjectsAreReportedNotWritten)
{
    Side m, t;
    TTblData* a = m.table(QStringLiteral("t"));
    m.col(a, QStringLiteral("a"), iftInteger);
    // An unknown type with no type name kept, so there is nothing to write for it.
    m.col(a, QStringLiteral("odd"), iftUnknown);
    // The only column of u has no type that can be written, so the whole CREATE TABLE must be held
    // back, not just the column.
    m.col(m.table(QStringLiteral("u")), QStringLiteral("x"), iftUnknown);
    t.col(t.table(QStringLiteral("t")), QStringLiteral("a"), iftInteger);
    // The query holds a second statement after a semicolon; written as it is, it would run on its
    // own once the view is created.
    m.view(QStringLiteral("v"), QStringLiteral("select 1; drop table t"));
    // The same for a default: the text after the semicolon must not reach the script.
    TFldData* d = m.col(m.objs->FindTable(QStringLiteral("t")), QStringLiteral("d"), iftInteger, 0, false,
        QStringLiteral("1; DROP TABLE t"));
    Q_UNUSED(d);
    CompareRun run;
    const QString s = run(m, t).join(QLatin1Char('\n'));
    // DataType is part of the placeholder that stands where a type is unknown; finding it would
    // mean that a broken statement was written.
    EXPECT_FALSE(s.contains(QStringLiteral("DataType"))) << s.toStdString();
    EXPECT_FALSE(s.contains(QStringLiteral("CREATE TABLE `u`")));
    EXPECT_FALSE(s.contains(QStringLiteral("DROP TABLE t")));
    EXPECT_FALSE(s.contains(QStringLiteral("CREATE VIEW")));
    EXPECT_EQ(run.errors.size(), 4) << run.errors.join(QLatin1Char('\n')).toStdString();
    // The message manager must count the same four errors that the run collected.
    EXPECT_EQ(run.comparer.MsgManager().ErrCount(), 4);

    // A type the table does not name but the reader kept as a word is written as read.
    Side m2, t2;
    TFldData* j = m2.col(m2.table(QStringLiteral("t")), QStringLiteral("j"), iftUnknown);
    // With the name known, the column is no longer a problem: the type is written in capitals, as
    // INET6, and no error is reported.
    j->SetNativeTypeName(QStringLiteral("inet6"));
    CompareRun run2;
    EXPECT_NE(joined(run2(m2, t2)).find("`j` INET6"), std::string::npos);
    EXPECT_TRUE(run2.errors.isEmpty());
}

// An exception in a view step is caught and reported, and the steps after it still run, so one
// failure there does not cost the rest of the script.
TEST(EngineCompare, GuardedViewStepReportsAndGoesOn)
{
    Side m, t;
    m.view(QStringLiteral("v"), QStringLiteral("select 1"));
    CompareRun run;
    // The handler notes the step before it may throw, so step 25 is recorded too and run.steps
    // shows how far the run came.
    run.comparer.OnStep = [&run](int s) {
        run.steps << s;
        if (s == 25)
            throw std::runtime_error("view step failed");
    };
    const QStringList script = run(m, t);
    // Only the text of the exception is expected, once and with nothing added to it.
    EXPECT_EQ(run.errors, QStringList{QStringLiteral("view step failed")});
    EXPECT_TRUE(run.steps.contains(26));
    // the second view step creates what the first did not
    EXPECT_NE(joined(script).find("CREATE VIEW `v`"), std::string::npos);
}

// First checks how links between objects are stored, then that a view using a dropped table is
// dropped before it. Both views are equal on the two sides, so only the link to the table gone can
// bring v1 into the script.
TEST(EngineCompare, DependencyLinksDropUsingViewsFirst)
{
    Side m, t;
    t.col(t.table(QStringLiteral("gone")), QStringLiteral("a"), iftInteger);
    TViwData* v1 = t.view(QStringLiteral("v1"), QStringLiteral("select 1"));
    TViwData* v2 = t.view(QStringLiteral("v2"), QStringLiteral("select 2"));
    m.view(QStringLiteral("v1"), QStringLiteral("select 1"));
    m.view(QStringLiteral("v2"), QStringLiteral("select 2"));
    TTblData* gone = t.objs->FindTable(QStringLiteral("gone"));
    t.objs->LinkDepend(v1, gone, QString(), 0, 0);
    t.objs->LinkDepend(v1, gone, QString(), 0, 0); // never doubled
    // A link with a field name is kept at the column and not at the table, so the table's own list
    // still has one entry, v1, while column a has v2.
    t.objs->LinkDepend(v2, gone, QStringLiteral("a"), 0, 0); // on the column
    t.objs->LinkDepend(v2, gone, QStringLiteral("nope"), 0, 0); // no such column: no link
    EXPECT_EQ(v1->UseOf().Count(), 1);
    EXPECT_EQ(gone->UseIn().Count(), 1);
    // Only the link to column a counts, as the one with the unknown name was not made.
    EXPECT_EQ(v2->UseOf().Count(), 1);
    EXPECT_EQ(gone->Field(0)->UseIn().Count(), 1);
    CompareRun run;
    const QStringList s = run(m, t);
    // Searching a string list finds whole lines only. The view's drop statement has its semicolon
    // on a line of its own, while the table's has it at the end of the same line.
    const qsizetype dropV1 = s.indexOf(QStringLiteral("DROP VIEW `v1`"));
    const qsizetype dropTable = s.indexOf(QStringLiteral("DROP TABLE `gone`;"));
    // Without this check a missing drop, -1, would pass as coming before the table's.
    ASSERT_GE(dropV1, 0) << joined(s);
    EXPECT_LT(dropV1, dropTable);
    // the dropped view is created again from the master
    EXPECT_GT(s.lastIndexOf(QStringLiteral("CREATE VIEW `v1`")), dropTable);
    // Taking the table out of the links must clear the other end as well, or v1 would still point
    // to it.
    t.objs->RemoveDepend(gone);
    EXPECT_EQ(v1->UseOf().Count(), 0);
}

// Sorting by dependency must come to an end when there is no valid order, and each object must
// still be written only once.
TEST(EngineCompare, CyclesAndDanglingReferencesEnd)
{
    Side m, t;
    // views that read each other, a foreign key to a table that does not exist, a self link
    m.view(QStringLiteral("va"), QStringLiteral("select * from `vb`"));
    m.view(QStringLiteral("vb"), QStringLiteral("select * from `va`"));
    TTblData* a = m.table(QStringLiteral("a"));
    m.col(a, QStringLiteral("x"), iftInteger);
    m.fk(QStringLiteral("a"), QStringLiteral("fk_nowhere"), {QStringLiteral("x")}, QStringLiteral("nowhere"), {QStringLiteral("id")});
    // A table that depends on itself is the shortest cycle; the next two links set up the one
    // between the views in addition to what their queries say.
    m.objs->LinkDepend(a, a, QString(), 0, 0);
    m.objs->LinkDepend(m.objs->FindView(QStringLiteral("va")), m.objs->FindView(QStringLiteral("vb")), QString(), 0, 0);
    m.objs->LinkDepend(m.objs->FindView(QStringLiteral("vb")), m.objs->FindView(QStringLiteral("va")), QString(), 0, 0);
    auto* empty = new TCtrData(m.objs); // a constraint that names nothing
    empty->SetctType(ctPKey);
    m.objs->AddObj(empty, true);
    CompareRun run;
    const QStringList s = run(m, t);
    // The search is case-sensitive, so the comments that begin with Create view are not counted,
    // and 2 means one statement for each view.
    EXPECT_EQ(s.filter(QStringLiteral("CREATE VIEW")).size(), 2);
    EXPECT_EQ(s.filter(QStringLiteral("CREATE TABLE")).size(), 1);
    // Exactly one message is wanted for the whole pair: a cycle must not repeat a report each time
    // round.
    EXPECT_EQ(run.errors.size(), 1) << run.errors.join(QLatin1Char('|')).toStdString();
}

// The target's foreign key is not in the master and would have to go, but DROP FOREIGN KEY needs a
// name. The run reports this instead of writing a statement the server could not run.
TEST(EngineCompare, NamelessConstraintsThatCannotBeDroppedAreReported)
{
    Side m, t;
    for (Side* s : {&m, &t})
        s->col(s->table(QStringLiteral("c")), QStringLiteral("pid"), iftInteger);
    // The empty string is the missing name; the table it refers to is not defined here either.
    t.fk(QStringLiteral("c"), QString(), {QStringLiteral("pid")}, QStringLiteral("p"), {QStringLiteral("id")});
    CompareRun run;
    const QStringList s = run(m, t);
    EXPECT_TRUE(s.filter(QStringLiteral("DROP FOREIGN KEY")).isEmpty()) << joined(s);
    // Stops the test if there is no error, since the next line reads the first one.
    ASSERT_EQ(run.errors.size(), 1);
    EXPECT_TRUE(run.errors[0].contains(QStringLiteral("has no name")));
}

TEST(EngineCompare, RandomStructuresAlwaysFinish)
{
    // Pairs drawn from a small vocabulary of names (some needing quotes, some differing in case
    // only), types, keys, foreign keys and views that read each other: every run must end,
    // and must not write a statement for something it reported as unscriptable.
    quint32 seed = 20261216;
    // Gives a number from 0 to n - 1; n must not be 0. The multiplication wraps at 32 bits, which
    // is well defined for unsigned numbers, and the shift drops the lowest bits, as they repeat
    // after a short time in a generator of this kind.
    auto next = [&seed](quint32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    // Few names make clashes likely: the two sides often share tables, and a and A differ in case
    // only. The others need quoting because of a backtick, a space or a reserved word.
    const QStringList names = {QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("b`q"), QStringLiteral("c d"),
        QStringLiteral("ORDER"), QStringLiteral("x1")};
    const TDBFieldType types[] = {iftInteger, iftVarChar, iftBigInt, iftText, iftUnknown, iftDecimal};
    for (int round = 0; round < 150; ++round) {
        Side sides[2];
        for (Side& s : sides) {
            const int tables = 1 + int(next(4));
            for (int i = 0; i < tables; ++i) {
                const QString tn = names[next(names.size())];
                // A name drawn twice is skipped, so a side can have fewer tables than the number
                // drawn; the same goes for columns below.
                if (s.objs->FindTable(tn))
                    continue;
                TTblData* t = s.table(tn);
                // From 0 to 3, so tables without any column occur too, and the keys below must
                // first ask for FieldCount.
                const int cols = int(next(4));
                for (int c = 0; c < cols; ++c) {
                    const QString cn = names[next(names.size())];
                    if (t->FindField(cn))
                        continue;
                    TFldData* f = s.col(t, cn, types[next(6)], next(2) ? 10 : 0, next(2));
                    // Set without regard to the type or to a key, so that the comparison also
                    // meets columns the server itself would not accept.
                    f->AutoInc = next(5) == 0;
                    // The text has a quote, which must be doubled, and the end mark of an SQL
                    // comment.
                    if (next(4) == 0)
                        f->SetDescription(QStringLiteral("it's */ x"));
                }
                if (t->FieldCount() > 0 && next(2))
                    s.pk(tn, {t->Field(0)->ObjName()});
                // FieldCount is tested first, as drawing a column from an empty table would divide
                // by 0.
                if (t->FieldCount() > 0 && next(2))
                    s.index(tn, names[next(names.size())], {t->Field(int(next(t->FieldCount())))->ObjName()}, next(2));
                // The table and column referred to are drawn from the names alone, so they may be
                // missing, and a table may refer to itself.
                if (t->FieldCount() > 0 && next(2))
                    s.fk(tn, names[next(names.size())], {t->Field(0)->ObjName()}, names[next(names.size())],
                        {names[next(names.size())]}, TUDAction(next(5)));
            }
            const int views = int(next(3));
            for (int v = 0; v < views; ++v) {
                // The leading v keeps the views apart from the tables, so that views can read each
                // other, themselves or a view that does not exist.
                const QString vn = QStringLiteral("v") + names[next(names.size())];
                if (!s.objs->FindView(vn))
                    s.view(vn, QStringLiteral("select * from `v") + names[next(names.size())] + QLatin1Char('`'));
            }
        }
        CompareRun run;
        const QStringList script = run(sides[0], sides[1]);
        // The placeholder for an unknown type must not reach the script; columns of that type are
        // to be reported instead.
        for (const QString& l : script)
            EXPECT_FALSE(l.contains(QStringLiteral("? DataType"))) << round << " " << l.toStdString();
        // a second run over the same structures gives the same script
        CompareRun again;
        // Equal scripts show that the first run did not change the structures it compared and that
        // the order does not depend on chance.
        EXPECT_EQ(again(sides[0], sides[1]), script) << round;
    }
}

TEST(EngineCompare, PartitioningAndVersioningAroundKeyChanges)
{
    // Partitioning and versioning the target loses go first, before keys and columns change;
    // what it gains comes after them, so that every unique key already holds the columns the
    // new partitioning reads.
    Side m, t;
    const QString byD = QStringLiteral("PARTITION BY KEY (`d`) PARTITIONS 2");
    // Both sides start with the same seven tables, each named for what happens to it. Any line
    // beyond the changes made below would be a false difference.
    for (Side* s : {&m, &t}) {
        for (const char* name : {"added", "changed", "removed", "same", "versioned", "unversioned", "kept"}) {
            TTblData* tb = s->table(QLatin1String(name));
            s->col(tb, QStringLiteral("id"), iftInteger, 0, true);
            s->col(tb, QStringLiteral("d"), iftInteger, 0, true);
        }
    }
    // The key must grow before the table is partitioned: MySQL wants each unique key to hold the
    // columns used for partitioning, here d.
    m.pk(QStringLiteral("added"), {QStringLiteral("id"), QStringLiteral("d")});
    t.pk(QStringLiteral("added"), {QStringLiteral("id")});
    m.objs->FindTable(QStringLiteral("added"))->MySQLOptions().Partitioning = byD;
    // Partitioned on both sides, but in a different way. The script takes the old partitioning off
    // early and sets the new one at the end, instead of changing it in one step.
    m.objs->FindTable(QStringLiteral("changed"))->MySQLOptions().Partitioning = byD;
    t.objs->FindTable(QStringLiteral("changed"))->MySQLOptions().Partitioning = QStringLiteral("PARTITION BY HASH (`d`) PARTITIONS 4");
    // The reverse of the table added: the key loses d, which the server allows only after the
    // partitioning that reads d is gone.
    t.pk(QStringLiteral("removed"), {QStringLiteral("id"), QStringLiteral("d")});
    m.pk(QStringLiteral("removed"), {QStringLiteral("id")});
    t.objs->FindTable(QStringLiteral("removed"))->MySQLOptions().Partitioning = byD;
    // Equal on both sides, so the name same must not turn up in the script.
    for (Side* s : {&m, &t})
        s->objs->FindTable(QStringLiteral("same"))->MySQLOptions().Partitioning = byD;
    m.objs->FindTable(QStringLiteral("versioned"))->MySQLOptions().SystemVersioning = true;
    t.objs->FindTable(QStringLiteral("unversioned"))->MySQLOptions().SystemVersioning = true;
    // Both versioned, with a column to change: the server wants to be told to keep the history.
    for (Side* s : {&m, &t})
        s->objs->FindTable(QStringLiteral("kept"))->MySQLOptions().SystemVersioning = true;
    // The only change to a table versioned on both sides; it is the reason for the SET line at the
    // top of the script, without which MariaDB refuses the ALTER by default.
    m.col(m.objs->FindTable(QStringLiteral("kept")), QStringLiteral("n"), iftInteger);

    CompareRun run;
    const QStringList expected = {
        QStringLiteral("SET @@session.system_versioning_alter_history = KEEP;"), E,
        QStringLiteral("ALTER TABLE `changed` REMOVE PARTITIONING;"), E,
        QStringLiteral("ALTER TABLE `removed` REMOVE PARTITIONING;"), E,
        QStringLiteral("ALTER TABLE `unversioned` DROP SYSTEM VERSIONING;"), E,
        QStringLiteral("ALTER TABLE `removed` DROP PRIMARY KEY;"), E,
        QStringLiteral("ALTER TABLE `added` DROP PRIMARY KEY;"), E,
        QStringLiteral("ALTER TABLE `kept` ADD `n` INTEGER;"), E,
        QStringLiteral("/* Create Primary Key... */"), QStringLiteral("ALTER TABLE `added` ADD PRIMARY KEY (`id`, `d`);"), E,
        QStringLiteral("ALTER TABLE `removed` ADD PRIMARY KEY (`id`);"), E,
        QStringLiteral("ALTER TABLE `added` PARTITION BY KEY (`d`) PARTITIONS 2;"), E,
        QStringLiteral("ALTER TABLE `changed` PARTITION BY KEY (`d`) PARTITIONS 2;"), E,
        QStringLiteral("ALTER TABLE `versioned` ADD SYSTEM VERSIONING;"), E};
    // The whole script is compared, so the order between tables counts too: the old key of removed
    // is dropped before that of added, but the new keys come in the opposite order.
    EXPECT_EQ(joined(run(m, t)), joined(expected));
    EXPECT_TRUE(run.errors.isEmpty()) << run.errors.join(QLatin1Char('|')).toStdString();
}

TEST(EngineCompare, VersioningOverRowColumnsIsReportedNotScripted)
{
    // Versioning by stated row start and row end columns would need the columns, their period
    // and the versioning in one statement: the run reports it and leaves those columns alone.
    Side m, t;
    for (Side* s : {&m, &t}) {
        TTblData* tb = s->table(QStringLiteral("h"));
        s->col(tb, QStringLiteral("id"), iftInteger);
    }
    TTblData* mt = m.objs->FindTable(QStringLiteral("h"));
    // Both columns are missing in the target and would normally be added. They belong to the
    // versioning, so they must be held back together with it.
    m.col(mt, QStringLiteral("rs"), iftTimeStamp)->SetRowPeriod(QStringLiteral("START"));
    m.col(mt, QStringLiteral("re"), iftTimeStamp)->SetRowPeriod(QStringLiteral("END"));
    mt->MySQLOptions().SystemVersioning = true;
    mt->MySQLOptions().RowStartColumn = QStringLiteral("rs");
    mt->MySQLOptions().RowEndColumn = QStringLiteral("re");
    CompareRun run;
    // Empty although the two columns and the versioning differ; what is left undone shows only in
    // the error.
    EXPECT_EQ(run(m, t), QStringList());
    ASSERT_EQ(run.errors.size(), 1);
    EXPECT_EQ(run.errors[0], QStringLiteral("Table h: system versioning with row start and row end columns differs; it is not changed by the script."));
    // The other way round: nothing dropped either.
    CompareRun back;
    // With the sides swapped the target has the versioning and the master does not, which must
    // give one error again and no statement.
    EXPECT_EQ(back(t, m), QStringList());
    EXPECT_EQ(back.errors.size(), 1);
}
