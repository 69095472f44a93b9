// The table and view window against the test server: every tab against the catalogue, the
// drops of its toolbars, odd names, exact-name look-ups and a table dropped meanwhile.
#include "ServerTestSupport.h"
#include "data/FrameData.h"
#include "data/FramecxList.h"
#include "data/GridModel.h"
#include "data/MySQLFK.h"
#include "designers/FormData.h"
#include "designers/FormConstraintManager.h"
#include "designers/FormIndexManager.h"
#include "designers/FormTrgMgr.h"
#include "driver/Field.h"
#include "driver/MyQuery.h"
#include "editor/FrameecSQL.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolBar>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using drivertest::newConnection;
using drivertest::scalar;

namespace {

// Opens table windows on a scratch database and compares what their tabs show with the server. A
// test calls `open`, brings a tab forward with `show` and reads its list with `column`, while
// `showCreate` asks the server independently. Questions and messages collect in `questions` and
// `errors`, so no dialog stops a run, and most tests end by checking that `errors` holds just what
// they provoked.
class TableWindow : public testsupport::ScratchSuite<TableWindow> {
public:
    static constexpr const char* Prefix = "tabwin";
    // The order matters: a parent before its child, tables before their rows, triggers and views.
    // Spaces, a keyword, a quote, backticks and a non-ASCII letter appear in names to test the
    // quoting. `a_b` and `aXb` belong together: "_" stands for any one character in a LIKE
    // pattern, so a look-up of `a_b` by pattern would also find `aXb`.
    static constexpr const char* Statements[] = {
        "CREATE TABLE `par ent` (p1 INT, `order` VARCHAR(10), label VARCHAR(20), PRIMARY KEY (p1, `order`)) ENGINE=InnoDB",
        "INSERT INTO `par ent` VALUES (1, 'a', 'one'), (2, 'b', 'two')",
        "CREATE TABLE `chïld` (id INT PRIMARY KEY, c1 INT, `c'2` VARCHAR(10), "
        "CONSTRAINT `fk ``comp``` FOREIGN KEY (c1, `c'2`) REFERENCES `par ent` (p1, `order`)) ENGINE=InnoDB",
        "INSERT INTO `chïld` VALUES (10, 1, 'a'), (11, 2, 'b'), (12, NULL, NULL)",
        "CREATE TABLE parts (id INT) PARTITION BY RANGE (id) (PARTITION p0 VALUES LESS THAN (10), "
        "PARTITION p1 VALUES LESS THAN MAXVALUE)",
        "CREATE TABLE a_b (id INT)",
        "CREATE TABLE aXb (id INT)",
        "CREATE TRIGGER tr_ab BEFORE INSERT ON a_b FOR EACH ROW SET NEW.id = NEW.id + 1",
        "CREATE TRIGGER tr_axb BEFORE INSERT ON aXb FOR EACH ROW SET NEW.id = NEW.id + 2",
        "CREATE VIEW `v w` AS SELECT id, c1 FROM `chïld`",
    };

protected:
    // The window goes first because it was built on the raw `session` pointer and must not outlive
    // it.
    void TearDown() override
    {
        window.reset();
        session.reset();
    }
    /// Opens the window and waits for its rows.
    TformData* open(const QString& name, bool view = false)
    {
        // The new window is built before the assignment destroys the former one. A test that wants
        // no two windows at once resets `window` first.
        window = std::make_unique<TformData>(session.get(), view, db->name(), name);
        window->resize(1000, 700);
        // Reads `answer` at the time of each question. A test that needs different answers in turn
        // puts its own handler here after `open`.
        window->Confirm = [this](const QString& q) {
            questions << q;
            return answer;
        };
        window->ShowError = [this](const QString& m) { errors << m; };
        // Both spies exist before `Open`, so neither signal can slip by before the wait begins.
        QSignalSpy done(window->FraData, &TframeData::finished);
        QSignalSpy failed(window->FraData, &TframeData::failed);
        window->show();
        window->Open();
        // Up to 200 waits of 50 ms, about ten seconds; a failed read ends the loop at once, and
        // the check below then reports it.
        for (int i = 0; i < 200 && done.isEmpty() && failed.isEmpty(); ++i)
            done.wait(50);
        EXPECT_FALSE(done.isEmpty());
        return window.get();
    }
    // Bringing a tab forward is also what makes it read its data, so call this before looking at a
    // tab's list.
    void show(QWidget* tab) { window->pacoTabs->setCurrentWidget(tab); }
    // One column of a list from top to bottom, so that comparing it checks the number and order of
    // rows as well as their text.
    static QStringList column(TframecxList* list, int col)
    {
        QStringList out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->cxtrData->topLevelItem(i)->text(col);
        return out;
    }
    // Uses a connection of its own, so the answer is what the server holds and not something the
    // window's session remembers.
    QString showCreate(const QString& table) const
    {
        auto c = newConnection(db->name());
        c->Open();
        return testsupport::showCreate(c.get(), table);
    }
    std::unique_ptr<TformData> window;
    QStringList questions, errors;
    // The reply to each question unless a test replaces `Confirm`.
    bool answer = true;
};

// Walks through the tabs of a table with a composite foreign key and no triggers or partitions.
// The empty tabs matter as much as the filled ones: they must show no rows and raise no message.
TEST_F(TableWindow, EveryTabOfATableMatchesTheCatalogue)
{
    TformData* w = open(QStringLiteral("chïld"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("TABLE [ `%1`.`chïld` ]").arg(db->name()));
    EXPECT_EQ(w->FraData->model()->rowCount(), 3);
    // Visibility is asked by index, which is looked up from the page so that the order of the tabs
    // may change.
    EXPECT_TRUE(w->pacoTabs->isTabVisible(w->pacoTabs->indexOf(w->tabTriggers)));
    EXPECT_TRUE(w->pacoTabs->isTabVisible(w->pacoTabs->indexOf(w->tabPartitions)));

    show(w->tabColumns);
    EXPECT_EQ(column(w->fraColumns, 0), (QStringList{"id", "c1", "c'2"}));
    // c1 shows MUL because it leads the index InnoDB keeps for the foreign key. `c'2` is second in
    // that index, and the server marks only the leading column.
    EXPECT_EQ(column(w->fraColumns, 2), (QStringList{"PRI", "MUL", ""}));
    EXPECT_EQ(TframecxList::ImageOf(w->fraColumns->cxtrData->topLevelItem(0)), 41);
    EXPECT_EQ(TframecxList::ImageOf(w->fraColumns->cxtrData->topLevelItem(1)), 110);

    show(w->tabForeing);
    // A key over two columns is one row here, although the catalogue lists it once per column.
    ASSERT_EQ(w->fradxConstraints->Count(), 1);
    EXPECT_EQ(column(w->fradxConstraints, 0).value(0), QStringLiteral("fk `comp`"));
    // Backticks within the name are doubled, and the parent is written with its database, while
    // the list's first column shows the bare name.
    EXPECT_EQ(column(w->fradxConstraints, 1).value(0),
              QStringLiteral("CONSTRAINT `fk ``comp``` FOREIGN KEY (`c1`, `c'2`) REFERENCES `%1`.`par ent` (`p1`, `order`)")
                  .arg(db->name()));

    show(w->tabTriggers);
    // The database does have triggers, on `a_b` and `aXb`; none of them may appear here.
    EXPECT_EQ(w->fradxTriggers->Count(), 0);
    show(w->tabPartitions);
    EXPECT_EQ(w->fraPartitions->Count(), 0);  // not partitioned: no empty row

    show(w->tabScript);
    const QString script = w->frameecSQL->SynecSQL->Text();
    EXPECT_NE(script.indexOf(QStringLiteral("CREATE TABLE `chïld`")), -1) << script.toStdString();
    EXPECT_NE(script.indexOf(QStringLiteral("DROP TABLE IF EXISTS")), -1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(TableWindow, PartitionsAndTriggersAreThoseOfThisTableOnly)
{
    TformData* w = open(QStringLiteral("parts"));
    show(w->tabPartitions);
    EXPECT_EQ(column(w->fraPartitions, 0), (QStringList{"p0", "p1"}));
    EXPECT_EQ(column(w->fraPartitions, 1), (QStringList{"RANGE", "RANGE"}));
    // Closes the first window before the next is built, since `open` alone would have both alive
    // for a moment.
    window.reset();

    w = open(QStringLiteral("a_b"));
    show(w->tabTriggers);
    // `tr_axb` must be missing: it belongs to `aXb`, which a pattern match on `a_b` would have let
    // in.
    EXPECT_EQ(column(w->fradxTriggers, 0), QStringList{"tr_ab"});
    EXPECT_EQ(column(w->fradxTriggers, 1), QStringList{"INSERT"});
    EXPECT_EQ(column(w->fradxTriggers, 2), QStringList{"BEFORE"});
}

// Drops a column, a foreign key and a trigger through the toolbars and checks both the refreshed
// list and the server after each. It works on a table of its own, so the shared fixture tables
// stay whole.
TEST_F(TableWindow, DropsAskForEachAndRunOnlyTheConfirmed)
{
    auto c = newConnection(db->name());
    c->Open();
    c->ExecSQL(QStringLiteral("CREATE TABLE `dr op` (id INT PRIMARY KEY, `select` INT, `b``q` INT, pid INT, pid2 INT, "
                              "CONSTRAINT `f-1` FOREIGN KEY (pid) REFERENCES `chïld` (id), "
                              "CONSTRAINT `f 2` FOREIGN KEY (pid2) REFERENCES `chïld` (id)) ENGINE=InnoDB"));
    c->ExecSQL(QStringLiteral("CREATE TRIGGER `t r` BEFORE INSERT ON `dr op` FOR EACH ROW SET NEW.id = NEW.id"));
    TformData* w = open(QStringLiteral("dr op"));

    show(w->tabColumns);
    // Rows 1 and 2 are `select` and "b`q", both names that make a DROP fail unless they are quoted
    // properly.
    w->fraColumns->cxtrData->topLevelItem(1)->setSelected(true);
    w->fraColumns->cxtrData->topLevelItem(2)->setSelected(true);
    EXPECT_TRUE(w->tbiDropField->isEnabled());
    int asked = 0;
    // `asked` is 0 at the first question, which gives yes, and 1 at the second, which gives no. So
    // `select` goes and "b`q" stays, and one refusal affects one column, not the whole selection.
    w->Confirm = [&](const QString& q) {
        questions << q;
        return asked++ == 0;  // yes to the first, no to the second
    };
    w->tbiDropField->trigger();
    EXPECT_EQ(questions, (QStringList{"Drop column select ?", "Drop column b`q ?"}));
    EXPECT_EQ(column(w->fraColumns, 0), (QStringList{"id", "b`q", "pid", "pid2"}));
    EXPECT_EQ(showCreate(QStringLiteral("dr op")).indexOf(QStringLiteral("`select`")), -1);

    show(w->tabForeing);
    ASSERT_EQ(w->fradxConstraints->Count(), 2);
    w->Confirm = [](const QString&) { return true; };
    // Row 0 is `f 2`, although `f-1` was declared first: the list comes ordered by name, and a
    // space sorts before a hyphen.
    w->fradxConstraints->cxtrData->topLevelItem(0)->setSelected(true);
    w->tbiDropConstraint->trigger();
    EXPECT_EQ(column(w->fradxConstraints, 0), QStringList{"f-1"});
    EXPECT_EQ(showCreate(QStringLiteral("dr op")).indexOf(QStringLiteral("CONSTRAINT `f 2`")), -1);

    show(w->tabTriggers);
    ASSERT_EQ(column(w->fradxTriggers, 0), QStringList{"t r"});
    w->fradxTriggers->cxtrData->topLevelItem(0)->setSelected(true);
    w->TbiDropTrigger->trigger();
    EXPECT_EQ(w->fradxTriggers->Count(), 0);
    // The two left are `tr_ab` and `tr_axb` from the fixture, so a trigger added to `Statements`
    // changes this number.
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE "
                                                 "TRIGGER_SCHEMA = DATABASE()")),
              QStringLiteral("2"));  // the other tables' triggers stay
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A view has columns, rows and a script, but nothing that alters a table's structure.
TEST_F(TableWindow, AViewHasNoKeysTabNoColumnToolbarAndNoDrop)
{
    TformData* w = open(QStringLiteral("v w"), true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("VIEW [ `%1`.`v w` ]").arg(db->name()));
    EXPECT_FALSE(w->pacoTabs->isTabVisible(w->pacoTabs->indexOf(w->tabForeing)));
    // `isHidden` tells whether the toolbar itself was hidden. Its tab is not in front, so
    // `isVisible` would be false in either case and prove nothing.
    EXPECT_TRUE(w->TBToolbarColumns->isHidden());
    EXPECT_EQ(w->FraData->model()->rowCount(), 3);
    show(w->tabScript);
    const QString script = w->frameecSQL->SynecSQL->Text();
    EXPECT_NE(script.indexOf(QStringLiteral("VIEW `v w`")), -1) << script.toStdString();
    // A table's script does contain a DROP line, as the first test checks; a view's must not.
    EXPECT_EQ(script.indexOf(QStringLiteral("DROP")), -1) << script.toStdString();
}

// With the option on, each column of the foreign key gets its own list of values, read from the
// rows of the parent table.
TEST_F(TableWindow, ValueListsOfACompositeKeyOfferTheParentRows)
{
    // The option must be on while the window opens. It is switched off straight afterwards, so
    // that later windows do not find it on even if a check below fails.
    WriteUserBool(opt::ValueListForForeingKeys, true, OptionsKey);
    TformData* w = open(QStringLiteral("chïld"));
    WriteUserBool(opt::ValueListForForeingKeys, false, OptionsKey);
    // One look-up per column of the composite key: [0] for c1 and [1] for `c'2`.
    ASSERT_EQ(w->FKLookups().size(), 2);
    const TMyFK& first = w->FKLookups()[0]->ForeignKey();
    EXPECT_EQ(first.OWNER_COL, QStringLiteral("c1"));
    // The parent's columns, key parts first and then `label`, joined with semicolons. Positions
    // count from 0, so `order` is 1.
    EXPECT_EQ(first.SQL_COLS(), QStringLiteral("p1;order;label"));
    EXPECT_EQ(w->FKLookups()[1]->ForeignKey().DISPLAY_IDX, 1);  // `c'2` shows `order`
    auto rows = w->FKLookups()[1]->ReadList();
    ASSERT_EQ(rows.size(), 2);
    // `first` is the value for this look-up's own column, and `second` is the whole parent row in
    // the order of `SQL_COLS`: "a" belongs to "1;a;one".
    EXPECT_EQ(rows[0].first, QStringLiteral("a"));
    EXPECT_EQ(rows[0].second, QStringLiteral("1;a;one"));
    // A row added to the parent shows on the next opening of the list.
    auto c = newConnection(db->name());
    c->Open();
    c->ExecSQL(QStringLiteral("INSERT INTO `par ent` VALUES (3, 'c', 'three')"));
    EXPECT_EQ(w->FKLookups()[1]->ReadList().size(), 3);
    // Puts the parent back to its two rows.
    c->ExecSQL(QStringLiteral("DELETE FROM `par ent` WHERE p1 = 3"));
}

// Another connection drops the table behind an open window. The window learns of it when a tab
// next asks the server, and then has to report it and stay usable.
TEST_F(TableWindow, ATableDroppedMeanwhileGivesMessagesNotACrash)
{
    auto c = newConnection(db->name());
    c->Open();
    c->ExecSQL(QStringLiteral("CREATE TABLE gone (id INT)"));
    TformData* w = open(QStringLiteral("gone"));
    EXPECT_TRUE(w->TableExist());
    EXPECT_TRUE(w->DatabaseExist());
    c->ExecSQL(QStringLiteral("DROP TABLE gone"));
    EXPECT_FALSE(w->TableExist());
    show(w->tabColumns);
    show(w->tabScript);
    EXPECT_EQ(w->fraColumns->Count(), 0);
    // One message for each of the two tabs shown since the drop, columns and script.
    EXPECT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    show(w->tabData);
    // The result tells whether the names given are this window's own, not whether the table could
    // be read: it is true although the table is gone. The next line shows that the comparison
    // respects case.
    EXPECT_TRUE(w->RefreshData(db->name(), QStringLiteral("gone")));
    EXPECT_FALSE(w->RefreshData(db->name(), QStringLiteral("GONE")));
}

// Creates a trigger through the dialog, then edits it, once with a body the server rejects and
// once with a good one. The handler in `TrgMgrShown` runs while the action is being triggered, so
// its checks are done when `trigger` returns.
TEST_F(TableWindow, TriggerManagerCreatesAndReplacesKeepingTheOldOnARejectedBody)
{
    auto c = newConnection(db->name());
    c->Open();
    c->ExecSQL(QStringLiteral("CREATE TABLE `trg t` (id INT, note VARCHAR(20))"));
    TformData* w = open(QStringLiteral("trg t"));
    show(w->tabTriggers);
    // The ampersands and the ":x" must reach the server unchanged; a colon could be taken for a
    // query parameter on the way.
    const QString body = QStringLiteral("SET NEW.note = CONCAT('R&D', ' :x &y')");
    w->TrgMgrShown = [&](TformTrgMgr& d) {
        d.ShowError = [this](const QString& m) { errors << m; };
        EXPECT_EQ(d.coboTable->currentText(), QStringLiteral("trg t"));
        d.edName->setText(QStringLiteral("trigger `näme` with a long name of sixty-four characters 1234"));
        d.fraWhere->SynecSQL->SetText(body, false);
        EXPECT_TRUE(d.Apply());
        // After a successful creation the button is off, so the same trigger cannot be sent twice.
        EXPECT_FALSE(d.btnOk->isEnabled());
    };
    w->TbiAddTrigger->trigger();
    const QString name = QStringLiteral("trigger `näme` with a long name of sixty-four characters 1234");
    ASSERT_EQ(column(w->fradxTriggers, 0), QStringList{name});
    // Gives `id` alone, so whatever stands in `note` was put there by the trigger.
    c->ExecSQL(QStringLiteral("INSERT INTO `trg t` (id) VALUES (1)"));
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT note FROM `trg t`")), QStringLiteral("R&D :x &y"));

    // A rejected body leaves the trigger as it was; the dialog keeps the input and says why once.
    w->TrgMgrShown = [&](TformTrgMgr& d) {
        d.ShowError = [this](const QString& m) { errors << m; };
        EXPECT_EQ(d.fraWhere->SynecSQL->Text(), body);
        // An edit replaces the trigger under its old name, so the name is locked.
        EXPECT_FALSE(d.edName->isEnabled());
        // The table has no column `nope`, so the server refuses this body.
        d.fraWhere->SynecSQL->SetText(QStringLiteral("SET NEW.nope = 1"), false);
        EXPECT_FALSE(d.Apply());
        // One failed `Apply` gives one message, however many statements it took.
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(d.fraWhere->SynecSQL->Text(), QStringLiteral("SET NEW.nope = 1"));
        // The same dialog goes on to succeed, so the failed attempt has not left it stuck.
        d.fraWhere->SynecSQL->SetText(QStringLiteral("SET NEW.note = 'second'"), false);
        // NEW can be assigned only in a BEFORE trigger.
        d.cobotrgtime->setCurrentText(QStringLiteral("BEFORE"));
        EXPECT_TRUE(d.Apply());
    };
    // Read before the edit, to show that the server kept the first body character for character.
    const QString before = scalar(db->name(), QStringLiteral("SELECT ACTION_STATEMENT FROM information_schema.TRIGGERS "
                                                             "WHERE TRIGGER_SCHEMA = DATABASE() AND EVENT_OBJECT_TABLE = 'trg t'"));
    EXPECT_EQ(before, body);
    w->fradxTriggers->cxtrData->topLevelItem(0)->setSelected(true);
    w->TbiEditTrigger->trigger();
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE "
                                                "TRIGGER_SCHEMA = DATABASE() AND EVENT_OBJECT_TABLE = 'trg t'")),
              QStringLiteral("SET NEW.note = 'second'"));
    // Still the one message from the rejected body: the successful replacement added none.
    EXPECT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
}

// The columns selected in the tab arrive checked in the index dialog. One index is created there
// after a refusal, and a second visit drops it again.
TEST_F(TableWindow, IndexManagerFromTheColumnsTab)
{
    auto c = newConnection(db->name());
    c->Open();
    c->ExecSQL(QStringLiteral("CREATE TABLE `ix t` (id INT PRIMARY KEY, `select` INT, `näme` VARCHAR(20))"));
    TformData* w = open(QStringLiteral("ix t"));
    show(w->tabColumns);
    w->fraColumns->cxtrData->topLevelItem(1)->setSelected(true);
    w->fraColumns->cxtrData->topLevelItem(2)->setSelected(true);
    ASSERT_TRUE(w->tbiAddIndex->isEnabled());
    QStringList infos;
    w->IndexManagerShown = [&](TformIndexManager& d) {
        d.ShowError = [this](const QString& m) { errors << m; };
        d.ShowInfo = [&](const QString& m) { infos << m; };
        EXPECT_EQ(d.coboTable->currentText(), QStringLiteral("ix t"));
        EXPECT_EQ(TformIndexManager::Checked(d.fraFields), (QStringList{"select", "näme"}));
        // The server reserves this name for the primary key and refuses it for any other index.
        d.edIndexName->setText(QStringLiteral("PRIMARY"));  // refused by the server: input kept
        EXPECT_FALSE(d.Apply());
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(TformIndexManager::Checked(d.fraFields).size(), 2);
        d.edIndexName->setText(QStringLiteral("i `x`"));
        // Entry 1 makes the index unique, which the UNIQUE KEY in the table's definition confirms
        // further down.
        d.coboType->setCurrentIndex(1);
        EXPECT_TRUE(d.Apply());
        EXPECT_EQ(infos, QStringList{"Index i `x` created "});
        // The second page lists the indexes that can be dropped, and already holds the one created
        // a moment ago.
        d.pacoIndex->setCurrentIndex(1);
        ASSERT_EQ(d.fraDropIndex->Count(), 1);  // one row for a two-column index, no PRIMARY
        EXPECT_EQ(d.fraDropIndex->cxtrData->topLevelItem(0)->text(1), QStringLiteral("i `x`"));
    };
    w->tbiAddIndex->trigger();
    EXPECT_NE(showCreate(QStringLiteral("ix t")).indexOf(QStringLiteral("UNIQUE KEY `i ``x``` (`select`,`näme`)")), -1)
        << showCreate(QStringLiteral("ix t")).toStdString();
    w->IndexManagerShown = [&](TformIndexManager& d) {
        d.pacoIndex->setCurrentIndex(1);
        // Checks each row of the list; `Apply` then works on the page in front, which is now the
        // one for dropping.
        d.chkall->setChecked(true);
        EXPECT_TRUE(d.Apply());
        EXPECT_EQ(d.fraDropIndex->Count(), 0);
    };
    w->tbiAddIndex->trigger();
    EXPECT_EQ(showCreate(QStringLiteral("ix t")).indexOf(QStringLiteral("i `x`")), -1);
}

// Covers three outcomes of adding a foreign key, rejected by the server, created, and refused for
// the table's engine, then drops a foreign, a unique and a primary key through a second dialog.
TEST_F(TableWindow, ConstraintManagerAddsACompositeForeignKeyAndDropsEveryKind)
{
    auto c = newConnection(db->name());
    c->Open();
    // The primary key over two columns is what the composite foreign key refers to; the unique key
    // is there for the drops at the end.
    c->ExecSQL(QStringLiteral("CREATE TABLE `k p` (a INT, `b b` INT, u INT, PRIMARY KEY (a, `b b`), UNIQUE KEY `u q` (u)) ENGINE=InnoDB"));
    c->ExecSQL(QStringLiteral("CREATE TABLE `k c` (id INT, x INT, y INT, s VARCHAR(5)) ENGINE=InnoDB"));
    c->ExecSQL(QStringLiteral("CREATE TABLE `k m` (id INT, x INT) ENGINE=MyISAM"));
    TformData* w = open(QStringLiteral("k c"));
    show(w->tabForeing);
    // Sets the check box of each row by the name in column 1. Rows not named are unchecked, so a
    // call replaces the earlier choice instead of adding to it.
    auto check = [](TframecxList* list, const QStringList& names) {
        for (int i = 0; i < list->Count(); ++i)
            list->cxtrData->topLevelItem(i)->setCheckState(
                0, names.contains(list->cxtrData->topLevelItem(i)->text(1)) ? Qt::Checked : Qt::Unchecked);
    };
    QStringList infos;
    const QString before = showCreate(QStringLiteral("k c"));
    w->ConstraintManagerShown = [&](TformConstraintManager& d) {
        d.ShowError = [this](const QString& m) { errors << m; };
        d.ShowInfo = [&](const QString& m) { infos << m; };
        EXPECT_EQ(d.coboRefers->currentText(), QStringLiteral("k c"));
        // `coboTable` is the parent, whose columns are in `fraConstraint`. `coboRefers` is the
        // table that gets the foreign key, with its columns in `fraRefered`.
        d.coboTable->setCurrentText(QStringLiteral("k p"));
        d.coboRefers->setCurrentText(QStringLiteral("k c"));
        // A foreign key the server rejects (VARCHAR against INT) leaves nothing behind.
        check(d.fraConstraint, {QStringLiteral("a")});
        check(d.fraRefered, {QStringLiteral("s")});
        EXPECT_FALSE(d.Apply());
        EXPECT_EQ(errors.size(), 1);
        // Compares the whole definition, so an index or column left over from the failed attempt
        // would show as well.
        EXPECT_EQ(showCreate(QStringLiteral("k c")), before);
        // The checked columns pair up in list order: x refers to a, and y to `b b`.
        check(d.fraConstraint, {QStringLiteral("a"), QStringLiteral("b b")});
        check(d.fraRefered, {QStringLiteral("x"), QStringLiteral("y")});
        d.coboOnDelete->setCurrentText(QStringLiteral("cascade"));
        EXPECT_TRUE(d.Apply());
        EXPECT_EQ(infos, QStringList{"Constraint created "});
        // An engine that ignores foreign keys is refused with a message.
        d.coboRefers->setCurrentText(QStringLiteral("k m"));
        check(d.fraConstraint, {QStringLiteral("a")});
        check(d.fraRefered, {QStringLiteral("x")});
        // MySQL accepts a foreign key clause on a MyISAM table and drops it silently, so without
        // this refusal the user would be told of a key that does not exist.
        EXPECT_FALSE(d.Apply());
        EXPECT_EQ(errors.size(), 2);
        EXPECT_NE(errors.last().indexOf(QStringLiteral("MyISAM")), -1);
    };
    w->tbiAddConstraint->trigger();
    ASSERT_EQ(w->fradxConstraints->Count(), 1);
    EXPECT_NE(column(w->fradxConstraints, 1).value(0).indexOf(QStringLiteral("FOREIGN KEY (`x`, `y`) REFERENCES")), -1);
    const QString created = showCreate(QStringLiteral("k c"));
    EXPECT_NE(created.indexOf(QStringLiteral("ON DELETE CASCADE")), -1) << created.toStdString();

    // The parent's keys: primary, unique and (on the child) the foreign key, each dropped.
    TformConstraintManager d(session.get());
    d.ShowError = [this](const QString& m) { errors << m; };
    d.Preset(db->name(), TConstraintSql::PrimaryKey, QStringLiteral("k c"));
    d.pacoConstraint->setCurrentIndex(1);
    // The foreign key is the only key `k c` has.
    ASSERT_EQ(d.fraDropConstraint->Count(), 1);
    d.chkall->setChecked(true);
    // The foreign key has to go before the parent's keys, because the server will not drop an
    // index a foreign key still needs.
    EXPECT_TRUE(d.Apply());
    EXPECT_EQ(showCreate(QStringLiteral("k c")).indexOf(QStringLiteral("FOREIGN KEY")), -1);
    d.coboTable->setCurrentText(QStringLiteral("k p"));
    EXPECT_EQ(column(d.fraDropConstraint, 1), (QStringList{"u q", "PRIMARY"}));
    // The box is still checked from the first drop, and setting it to the same state sends no
    // signal. Switching it off and on again checks the rows of the newly filled list.
    d.chkall->setChecked(false);
    d.chkall->setChecked(true);
    EXPECT_TRUE(d.Apply());
    const QString parent = showCreate(QStringLiteral("k p"));
    // Neither PRIMARY KEY nor UNIQUE KEY may remain, and this one word finds both.
    EXPECT_EQ(parent.indexOf(QStringLiteral("KEY")), -1) << parent.toStdString();
    // The two messages provoked in the first dialog; the drops added none.
    EXPECT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
}

} // namespace
