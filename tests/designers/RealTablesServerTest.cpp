// The designers on tables as users have them: every column type with its attributes, odd
// names, keys and triggers; each change checked against what the server holds afterwards.
#include "../driver/DriverTestSupport.h"
#include "DesignerTestSupport.h"
#include "TestEnv.h"
#include "data/FrameData.h"
#include "data/FramecxList.h"
#include "data/GridModel.h"
#include "data/MySQLFK.h"
#include "designers/FormAlterTable.h"
#include "designers/FormConstraintManager.h"
#include "designers/FormData.h"
#include "designers/FormIndexManager.h"
#include "designers/FormTrgMgr.h"
#include "editor/FrameecSQL.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "driver/Field.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

using drivertest::newConnection;

namespace {

// Drives the table, trigger and index dialogs and the table window against a MariaDB server, then
// compares what they show or send with the catalogue, SHOW CREATE TABLE or stored rows. The tests
// share one scratch database, while each test opens its own session, so they use different table
// names and session settings do not carry over. A test creates its objects with exec, opens a
// dialog or window through the fixture, acts on the widgets and reads the server back. Messages
// land in `errors`, which keeps growing until a test clears it.
class RealTables : public ::testing::Test {
protected:
    // Runs once for the suite. Without a server `db` stays null, which SetUp and TearDownTestSuite
    // both have to cope with.
    static void SetUpTestSuite()
    {
        if (!testenv::mariaDb().available)
            return;
        db = new drivertest::ScratchDatabase(QStringLiteral("realtab"));
    }
    static void TearDownTestSuite()
    {
        // Deleting a null pointer does nothing, so this also holds when no server was available
        // and no database was made.
        delete db;
        db = nullptr;
    }
    void SetUp() override
    {
        // Has to come before the next line, because `db` is null when there is no server and
        // db->name() would dereference it.
        TESSALY_REQUIRE_MARIADB();
        session = newConnection(db->name());
        session->Open();
    }
    void exec(const QString& sql) { session->ExecSQL(sql); }
    QString showCreate(const QString& table) const { return designertest::showCreate(session.get(), table); }
    QStringList firstColumn(const QString& sql) const { return designertest::rows(session.get(), sql); }
    // Returns the names in table order. The table name is compared as a string here, so it goes
    // through QuoteString and not through identifier quoting.
    QStringList columnsOf(const QString& table) const
    {
        return firstColumn(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                          "DATABASE() AND TABLE_NAME = %1 ORDER BY ORDINAL_POSITION")
                               .arg(session->QuoteString(table)));
    }
    // Prepares the dialog for one column but does not load it: callers run FormShow first, then
    // edit widgets, then call btnOkClick. The error handler captures the fixture, so the dialog
    // must not outlive the test.
    std::unique_ptr<TfrmAlterTable> alter(const QString& table, const QString& column)
    {
        auto d = std::make_unique<TfrmAlterTable>(session.get());
        d->ShowError = [this](const QString& m) { errors << m; };
        d->setDTable(db->name(), table);
        d->setDField(column);
        return d;
    }
    /// The table window of `name`, its rows read; questions answered `answer`.
    std::unique_ptr<TformData> open(const QString& name, bool view = false)
    {
        // The window gets the addresses of these members, not copies, so a test can inspect them
        // after later actions on the window.
        return designertest::openWindow(session.get(), db->name(), name, view, &questions, &answer, &errors);
    }
    // Reads one text column from the top-level rows in display order, so comparisons made with it
    // check the order as well as the content.
    static QStringList texts(TframecxList* list, int col)
    {
        QStringList out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->cxtrData->topLevelItem(i)->text(col);
        return out;
    }
    QStringList questions;
    // Yes by default, so drops that ask for confirmation go ahead unless a test sets this to
    // false.
    bool answer = true;
    // Static because the suite-level functions create and delete it; tests only read its name.
    static inline drivertest::ScratchDatabase* db = nullptr;
    std::unique_ptr<TMyConnection> session;
    QStringList errors;
};

// Confirming "Alter Table" on any column without a change leaves SHOW CREATE TABLE as it was.
TEST_F(RealTables, AlterTableUnchangedKeepsEveryColumnType)
{
    // C++ and SQL escaping stack up here: four backslashes in the source are two in the SQL and
    // one in the stored default, and \\n reaches the server as \n, a line break in the comment.
    // The table stays empty throughout, so later changes such as NOT NULL meet no existing rows.
    exec(QString::fromUtf8(
        "CREATE TABLE `all types` (id BIGINT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, "
        "ti TINYINT(3) UNSIGNED ZEROFILL DEFAULT 7, bt BIT(5) DEFAULT b'101', bo BOOL DEFAULT 1, "
        "si SMALLINT NOT NULL DEFAULT -3, mi MEDIUMINT(8) ZEROFILL, fl FLOAT(7,3) DEFAULT 1.5, fl2 FLOAT, "
        "dbl DOUBLE UNSIGNED, re REAL(10,4), dc DECIMAL(65,30) NOT NULL DEFAULT 0, "
        "ch CHAR(3) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin DEFAULT '', "
        "vc VARCHAR(200) CHARACTER SET ascii DEFAULT 'it''s a \\\\ \"q\"' COMMENT 'line1\\nline2 ''q''', "
        "bn BINARY(4), vb VARBINARY(10) DEFAULT 'ab', dt DATE DEFAULT '2020-01-01', tm TIME(3) DEFAULT '10:00:00.000', "
        "yr YEAR DEFAULT 2024, ts6 TIMESTAMP(6) NOT NULL DEFAULT current_timestamp(6) ON UPDATE current_timestamp(6), "
        "dtm DATETIME(2) DEFAULT NULL, dtn DATETIME NOT NULL, tb TINYBLOB, bl BLOB, mb MEDIUMBLOB, lb LONGBLOB, tt TINYTEXT, "
        "tx TEXT CHARACTER SET latin1 DEFAULT 'x', mt MEDIUMTEXT, lt LONGTEXT COLLATE utf8mb4_unicode_ci, js JSON, "
        "uu CHAR(36) DEFAULT uuid(), ex INT DEFAULT (si + 1), ck INT CHECK (ck > 0), "
        "en ENUM('x','y','') NOT NULL DEFAULT 'y', st SET('a','b') DEFAULT 'a,b', "
        "i6 INET6, uid UUID, pt POINT, gm GEOMETRY, "
        "iv TIMESTAMP NULL DEFAULT NULL ON UPDATE current_timestamp() INVISIBLE, "
        "cz VARCHAR(100) COMPRESSED DEFAULT 'z', "
        "`ümlaut ``q`` x` VARCHAR(5) CHARACTER SET utf8mb4 DEFAULT '😀', "
        "CONSTRAINT chk_tbl CHECK (si > -100)) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COMMENT='tbl ''c'''"));
    // Collected and reported together, so one bad column does not hide the result for those after
    // it.
    QStringList failures;
    for (const QString& column : columnsOf(QStringLiteral("all types"))) {
        // Read again for each column, so damage done by one column is not blamed on the next.
        const QString before = showCreate(QStringLiteral("all types"));
        auto d = alter(QStringLiteral("all types"), column);
        errors.clear();
        const bool shown = d->FormShow();
        // OK is pressed only if the dialog loaded; a failed load therefore counts as refused.
        const bool ran = shown && d->btnOkClick();
        const QString after = showCreate(QStringLiteral("all types"));
        // A changed definition is reported first, even if the dialog also returned false. An
        // unchanged table still fails the test when the dialog refused, since doing nothing is not
        // the same as a confirmed change.
        if (after != before)
            failures << column + QStringLiteral(" CHANGED: ") + d->Statement() + QStringLiteral("\n") + before
                    + QStringLiteral("\n=>\n") + after;
        else if (!ran)
            failures << column + QStringLiteral(" refused: ") + errors.join(QLatin1Char('|'));
    }
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("\n---\n")).toStdString();

    // A renamed column takes its CHECK along; a binary column keeps its type and length while
    // its name and NOT NULL change.
    auto ck = alter(QStringLiteral("all types"), QStringLiteral("ck"));
    ASSERT_TRUE(ck->FormShow());
    // The back quote in the new name must be doubled both in the column definition and inside the
    // CHECK expression; the final SHOW CREATE TABLE check looks for `c``k` in both places.
    ck->edName->setText(QStringLiteral("c`k"));
    EXPECT_TRUE(ck->btnOkClick()) << errors.join('\n').toStdString();
    auto bn = alter(QStringLiteral("all types"), QStringLiteral("vb"));
    ASSERT_TRUE(bn->FormShow());
    EXPECT_EQ(bn->coboDataType->currentText(), QStringLiteral("varbinary"));
    EXPECT_EQ(bn->edLenght->text(), QStringLiteral("10"));  // kept, shown in the closed box
    EXPECT_FALSE(bn->edLenght->isEnabled());
    bn->edName->setText(QStringLiteral("vb2"));
    bn->chkMandatory->setChecked(true);
    EXPECT_TRUE(bn->btnOkClick()) << errors.join('\n').toStdString();
    // A default holding an emoji (shown as '?' by the catalogue) is kept as it is.
    auto emoji = alter(QStringLiteral("all types"), QStringLiteral("ümlaut `q` x"));
    ASSERT_TRUE(emoji->FormShow());
    EXPECT_EQ(emoji->edDefault->text(), QString::fromUtf8("😀"));
    // Going from 5 to 6 characters makes a real change, so the column is rewritten and its default
    // has to survive that.
    emoji->edLenght->setText(QStringLiteral("6"));
    EXPECT_TRUE(emoji->btnOkClick()) << errors.join('\n').toStdString();
    // The table has no rows, so a one-row subquery is left-joined to it on a false condition to
    // get one row on which DEFAULT() can be evaluated. HEX shows the stored bytes: F09F9880 is the
    // UTF-8 form of the emoji, while a lost character would give 3F, a question mark.
    EXPECT_EQ(firstColumn(QString::fromUtf8("SELECT HEX(DEFAULT(t.`ümlaut ``q`` x`)) FROM (SELECT 1) o LEFT JOIN `all types` t ON 0")),
              QStringList{"F09F9880"});
    // An enum column keeps its name (MODIFY): its Name box is closed until the type changes.
    auto en = alter(QStringLiteral("all types"), QStringLiteral("en"));
    ASSERT_TRUE(en->FormShow());
    EXPECT_FALSE(en->edName->isEnabled());
    en->coboDataType->setCurrentText(QStringLiteral("varchar"));
    // Qt emits activated only for a user's choice, not for setCurrentText, so the test sends it by
    // hand. This dialog is never confirmed, so the column stays an enum.
    Q_EMIT en->coboDataType->activated(en->coboDataType->currentIndex());
    EXPECT_TRUE(en->edName->isEnabled());
    // A typed BIT default is a number or a bit literal, never the bits of its characters.
    struct BitCase {
        const char *typed, *shown;
    };
    // Typing 3 must give b'11', its binary form, and b'110' must come back as typed. Each pass
    // opens a new dialog, so the second starts from the default the first one stored.
    for (const BitCase& b : {BitCase{"3", "`bt` bit(5) DEFAULT b'11',"}, BitCase{"b'110'", "`bt` bit(5) DEFAULT b'110',"}}) {
        auto bt = alter(QStringLiteral("all types"), QStringLiteral("bt"));
        ASSERT_TRUE(bt->FormShow());
        bt->edDefault->setText(QString::fromLatin1(b.typed));
        EXPECT_TRUE(bt->btnOkClick()) << b.typed << errors.join('\n').toStdString();
        EXPECT_NE(showCreate(QStringLiteral("all types")).indexOf(QString::fromLatin1(b.shown)), -1) << b.typed;
    }
    // Read once after all the edits, so it also shows that the later changes left the two renamed
    // columns alone.
    const QString after = showCreate(QStringLiteral("all types"));
    EXPECT_NE(after.indexOf(QStringLiteral("`c``k` int(11) DEFAULT NULL CHECK (`c``k` > 0)")), -1) << after.toStdString();
    EXPECT_NE(after.indexOf(QStringLiteral("`vb2` varbinary(10) NOT NULL DEFAULT 'ab'")), -1) << after.toStdString();
}

// Every tab of the window on objects users have: system versioning, a sequence, quotes and
// back quotes in names, a view with check option, a partitioned table with subpartitions.
TEST_F(RealTables, TableWindowShowsEveryTabOfUnusualObjects)
{
    exec(QString::fromUtf8("CREATE TABLE `ver``s \"x'` (id INT PRIMARY KEY, v VARCHAR(5)) WITH SYSTEM VERSIONING"));
    // This one row is also what the view shows, since its id 1 passes the view's id > 0 condition.
    exec(QStringLiteral("INSERT INTO `ver``s \"x'` VALUES (1, 'a')"));
    exec(QStringLiteral("CREATE SEQUENCE `seq 1`"));
    // Two range partitions with two hash subpartitions each make four entries, which is why p0 and
    // p1 are each expected twice.
    exec(QStringLiteral("CREATE TABLE sub (id INT, d DATE) PARTITION BY RANGE (YEAR(d)) SUBPARTITION BY HASH (id) "
                        "SUBPARTITIONS 2 (PARTITION p0 VALUES LESS THAN (2000), PARTITION p1 VALUES LESS THAN MAXVALUE)"));
    exec(QStringLiteral("CREATE VIEW `v'check` AS SELECT id, v FROM `ver``s \"x'` WHERE id > 0 WITH CHECK OPTION"));
    struct Case {
        QString name;
        bool view;
        QStringList columns, partitions;
    };
    // Names are written here as the user sees them, with single back quotes, unlike the doubled
    // ones in the SQL above. The versioned table lists only id and v, because its implicit row
    // start and end columns are hidden.
    const QList<Case> cases = {
        {QStringLiteral("ver`s \"x'"), false, {"id", "v"}, {}},
        {QStringLiteral("seq 1"), false, {"next_not_cached_value", "minimum_value", "maximum_value", "start_value",
                                          "increment", "cache_size", "cycle_option", "cycle_count"}, {}},
        {QStringLiteral("sub"), false, {"id", "d"}, {"p0", "p0", "p1", "p1"}},
        {QStringLiteral("v'check"), true, {"id", "v"}, {}},
    };
    for (const Case& c : cases) {
        errors.clear();
        auto w = open(c.name, c.view);
        // Only `sub` is empty. A sequence reads as a table with exactly one row holding its state,
        // so it gives 1 without any insert.
        EXPECT_EQ(w->FraData->model()->rowCount(), c.name == QLatin1String("sub") ? 0 : 1) << c.name.toStdString();
        // Makes each visible tab current before the lists are checked; hidden tabs are skipped
        // because they do not apply to the object.
        for (int i = 0; i < w->pacoTabs->count(); ++i)
            if (w->pacoTabs->isTabVisible(i))
                w->pacoTabs->setCurrentIndex(i);
        EXPECT_EQ(texts(w->fraColumns, 0), c.columns) << c.name.toStdString();
        EXPECT_EQ(texts(w->fraPartitions, 0), c.partitions) << c.name.toStdString();
        // Looks for the quoted form of the name, in which a back quote is doubled, so a name
        // pasted in raw would not be found.
        EXPECT_NE(w->frameecSQL->SynecSQL->Text().indexOf(MySQLText::QuoteIdentifier(c.name)), -1)
            << c.name.toStdString() << w->frameecSQL->SynecSQL->Text().toStdString();
        EXPECT_TRUE(errors.isEmpty()) << c.name.toStdString() << ": " << errors.join('\n').toStdString();
    }
}

// Names holding ":" and "&" (parameter and macro marks elsewhere), a self-referencing key and
// a key across tables: every tab, the value lists and the drop of each key.
TEST_F(RealTables, ParameterMarksInNamesAndSelfReferencingKeys)
{
    exec(QStringLiteral("CREATE TABLE `p:1 &x` (`:id` INT PRIMARY KEY, `&v` VARCHAR(5))"));
    exec(QStringLiteral("INSERT INTO `p:1 &x` VALUES (1, ':a'), (2, '&b')"));
    exec(QStringLiteral("CREATE TABLE `c&1 :y` (id INT PRIMARY KEY, boss INT, `:pid` INT, "
                        "CONSTRAINT `self:fk` FOREIGN KEY (boss) REFERENCES `c&1 :y` (id), "
                        "CONSTRAINT `&fk` FOREIGN KEY (`:pid`) REFERENCES `p:1 &x` (`:id`))"));
    // Row 10 has no boss and comes first, so row 11 can refer to it within the same statement.
    exec(QStringLiteral("INSERT INTO `c&1 :y` VALUES (10, NULL, 1), (11, 10, 2)"));
    exec(QStringLiteral("CREATE TRIGGER `t:r&` BEFORE UPDATE ON `c&1 :y` FOR EACH ROW SET NEW.boss = NEW.boss"));
    // The option is on only while the window opens, so the two lookups checked below stem from
    // that opening. It is a stored user setting and is switched off again at once to keep it from
    // reaching other windows.
    WriteUserBool(opt::ValueListForForeingKeys, true, OptionsKey);
    auto w = open(QStringLiteral("c&1 :y"));
    WriteUserBool(opt::ValueListForForeingKeys, false, OptionsKey);
    EXPECT_EQ(w->FraData->model()->rowCount(), 2);
    ASSERT_EQ(w->FKLookups().size(), 2);
    for (TFKLookupDelegate* l : w->FKLookups())
        EXPECT_EQ(l->ReadList().size(), 2) << l->ForeignKey().OWNER_COL.toStdString();
    for (int i = 0; i < w->pacoTabs->count(); ++i)
        if (w->pacoTabs->isTabVisible(i))
            w->pacoTabs->setCurrentIndex(i);
    EXPECT_EQ(texts(w->fraColumns, 0), (QStringList{"id", "boss", ":pid"}));
    // The list is expected in name order: &fk comes first although it was declared second.
    EXPECT_EQ(texts(w->fradxConstraints, 0), (QStringList{"&fk", "self:fk"}));
    EXPECT_EQ(texts(w->fradxTriggers, 0), QStringList{"t:r&"});
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    w->fradxConstraints->cxtrData->selectAll();
    w->DropSelectedForeignKeys();
    w->fradxTriggers->cxtrData->selectAll();
    w->DropSelectedTriggers();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(w->fradxConstraints->Count(), 0);
    EXPECT_EQ(w->fradxTriggers->Count(), 0);
    // Checks the server and not just the emptied list. The primary key prints without the word
    // CONSTRAINT, so finding none means both foreign keys are gone.
    EXPECT_EQ(showCreate(QStringLiteral("c&1 :y")).indexOf(QStringLiteral("CONSTRAINT")), -1);
}

// Editing a trigger without changing it keeps its body (labels, ":name", "&name"), its definer
// and its place among the triggers of the same event.
TEST_F(RealTables, TriggerEditKeepsBodyDefinerAndOrder)
{
    exec(QStringLiteral("CREATE TABLE `trg``t` (id INT, note VARCHAR(50))"));
    // The loop leaves when x reaches 3, so an insert sets note to ":name &name 3". The marks
    // inside the string must reach the server untouched.
    const QString body = QStringLiteral(
        "BEGIN DECLARE x INT DEFAULT 0; lbl: LOOP SET x = x + 1; IF x > 2 THEN LEAVE lbl; END IF; END LOOP lbl; "
        "SET NEW.note = CONCAT(':name &name ', x); END");
    exec(QStringLiteral("CREATE DEFINER=`root`@`localhost` TRIGGER `t 1` BEFORE INSERT ON `trg``t` FOR EACH ROW ") + body);
    // FOLLOWS fixes the order: `t 1` has ACTION_ORDER 1 and `t 2` has 2. If an edit dropped `t 1`
    // and created it again without a position, it would land behind `t 2`.
    exec(QStringLiteral("CREATE TRIGGER `t 2` BEFORE INSERT ON `trg``t` FOR EACH ROW FOLLOWS `t 1` SET NEW.id = NEW.id + 1"));
    // Joins name, order, definer and body into one string per trigger, so a single list comparison
    // covers all four.
    const QString catalogue = QStringLiteral("SELECT CONCAT_WS('|', TRIGGER_NAME, ACTION_ORDER, DEFINER, ACTION_STATEMENT) "
                                             "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE() "
                                             "ORDER BY TRIGGER_NAME");
    const QStringList before = firstColumn(catalogue);
    ASSERT_EQ(before.size(), 2);
    TformTrgMgr d(session.get());
    d.ShowError = [this](const QString& m) { errors << m; };
    d.setDdb(db->name());
    d.setDTgrName(QStringLiteral("t 1"));
    d.setDEditTgr(true);
    // Applied with no edits, so any difference in the catalogue afterwards comes from the dialog
    // itself.
    EXPECT_TRUE(d.Apply()) << errors.join('\n').toStdString();
    EXPECT_EQ(firstColumn(catalogue), before);
    exec(QStringLiteral("INSERT INTO `trg``t` (id) VALUES (1)"));
    // Shows that both triggers still fire: id goes from 1 to 2 through `t 2`, and note comes from
    // the loop in `t 1`.
    EXPECT_EQ(firstColumn(QStringLiteral("SELECT CONCAT(id, note) FROM `trg``t`")), QStringList{"2:name &name 3"});

    // A body written for the SQL mode its trigger was made under keeps its meaning; the
    // session's own mode is back afterwards.
    const QString mode = firstColumn(QStringLiteral("SELECT @@SESSION.sql_mode")).value(0);
    // Under this mode || joins strings. Without it || is a logical OR, and 'a' || 'b' would store
    // 0 instead of ab.
    exec(QStringLiteral("SET SESSION sql_mode = 'PIPES_AS_CONCAT'"));
    exec(QStringLiteral("CREATE TRIGGER `t 3` BEFORE UPDATE ON `trg``t` FOR EACH ROW SET NEW.note = 'a' || 'b'"));
    // The earlier mode is back before the dialog opens, so the dialog has to apply the trigger's
    // own mode itself when it writes the body.
    exec(QStringLiteral("SET SESSION sql_mode = ") + session->QuoteString(mode));
    TformTrgMgr piped(session.get());
    piped.ShowError = [this](const QString& m) { errors << m; };
    piped.setDdb(db->name());
    piped.setDTgrName(QStringLiteral("t 3"));
    piped.setDEditTgr(true);
    EXPECT_TRUE(piped.Apply()) << errors.join('\n').toStdString();
    EXPECT_EQ(firstColumn(QStringLiteral("SELECT @@SESSION.sql_mode")).value(0), mode);
    // Fires the rewritten `t 3`; a result of ab proves that || kept its meaning as concatenation.
    exec(QStringLiteral("UPDATE `trg``t` SET id = 5"));
    EXPECT_EQ(firstColumn(QStringLiteral("SELECT note FROM `trg``t`")), QStringList{"ab"});
}

// A session lost in the middle: the dialogs and the window say so once and keep their input.
TEST_F(RealTables, ALostConnectionGivesAMessageAndKeepsTheInput)
{
    exec(QStringLiteral("CREATE TABLE lost (id INT PRIMARY KEY, v VARCHAR(5))"));
    auto d = alter(QStringLiteral("lost"), QStringLiteral("v"));
    ASSERT_TRUE(d->FormShow());
    d->edLenght->setText(QStringLiteral("9"));
    drivertest::killConnection(session->ThreadId());
    errors.clear();
    const bool ran = d->btnOkClick();
    // Success is accepted too, as the session may have reconnected. Only a refusal must give
    // exactly one message and leave the typed 9 in place.
    if (!ran) {
        EXPECT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
        EXPECT_EQ(d->edLenght->text(), QStringLiteral("9"));
    }
    auto w = open(QStringLiteral("lost"));
    // Dropped behind the window's back: the managers say so and never offer another table.
    exec(QStringLiteral("CREATE TABLE `lost 2` (id INT)"));
    w->pacoTabs->setCurrentWidget(w->tabColumns);
    exec(QStringLiteral("DROP TABLE lost"));
    int shown = 0;
    w->IndexManagerShown = [&](TformIndexManager&) { ++shown; };
    w->ConstraintManagerShown = [&](TformConstraintManager&) { ++shown; };
    w->TrgMgrShown = [&](TformTrgMgr&) { ++shown; };
    errors.clear();
    for (QAction* a : {w->tbiAddConstraint, w->TbiAddTrigger}) {
        // QAction::trigger does nothing on a disabled action, so both are enabled by hand to make
        // sure their handlers run.
        a->setEnabled(true);
        a->trigger();
    }
    EXPECT_EQ(shown, 0);
    // One message for each of the two actions, and no manager opened for either.
    EXPECT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    TformTrgMgr trg(session.get());
    trg.ShowError = [this](const QString& m) { errors << m; };
    trg.setDdb(db->name());
    trg.setDTable(QStringLiteral("lost"));
    // The table box must stay empty rather than settle on `lost 2`.
    EXPECT_EQ(trg.coboTable->currentText(), QString());
    TformIndexManager ix(session.get());
    ix.ShowError = [this](const QString& m) { errors << m; };
    ix.Preset(db->name(), QStringLiteral("lost"), {QStringLiteral("id")});
    EXPECT_EQ(ix.coboTable->currentText(), QString());
    // With a name and a column supplied, the missing table is what is left for Apply to refuse.
    ix.edIndexName->setText(QStringLiteral("i"));
    EXPECT_FALSE(ix.Apply());
    // Confirms on the server that no index was put on the other table by mistake.
    EXPECT_EQ(showCreate(QStringLiteral("lost 2")).indexOf(QStringLiteral("KEY")), -1);
    // Brings the table back under the same name, so the window's later reads can fail only because
    // of the connection and not because of a missing table.
    exec(QStringLiteral("CREATE TABLE lost (id INT PRIMARY KEY, v VARCHAR(5))"));
    // The thread id is asked for again, because a reconnect since the first kill would have given
    // the session a new one.
    drivertest::killConnection(session->ThreadId());
    errors.clear();
    for (int i = 0; i < w->pacoTabs->count(); ++i)
        if (w->pacoTabs->isTabVisible(i))
            w->pacoTabs->setCurrentIndex(i);
    // The limit covers the whole walk through the tabs: none if the session recovers quietly, one
    // if the loss is reported, but not one message per tab.
    EXPECT_LE(errors.size(), 1) << errors.join('\n').toStdString();
}

} // namespace
