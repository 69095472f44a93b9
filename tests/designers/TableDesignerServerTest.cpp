// The table designer against the test server: its statements run and reread from the
// catalogue, "Table Properties" creating tables, "Alter Table" adding and changing columns
// without losing what it does not show, and the table window's Add/Edit Field.
#include "DesignerTestSupport.h"
#include "ServerTestSupport.h"
#include "data/FrameData.h"
#include "data/FramecxList.h"
#include "designers/FormAlterTable.h"
#include "designers/FormData.h"
#include "designers/FormForeign.h"
#include "designers/FormTable.h"
#include "designers/TableDesignSql.h"
#include "driver/Field.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "data/GridModel.h"
#include "editor/FrameecSQL.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

using drivertest::newConnection;

namespace {

// Runs the table designer against a live server and checks the outcome in SHOW CREATE TABLE and
// information_schema, not only in the generated text. The tests act as the user: they fill the
// dialogs' widgets, call the button handlers directly, and install callbacks such as ShowError,
// AskEngine and RunPicker where a modal box would otherwise wait. A dialog has to be given its
// table and column before FormShow loads it. Messages gather in the shared errors list, so a test
// clears it before counting the messages of one step.
class TableDesigner : public testsupport::ScratchSuite<TableDesigner> {
public:
    static constexpr const char* Prefix = "tdesign";
    // The parent table has a space in its name to exercise quoting in references. In cols, a_b and
    // aXb differ just where an underscore would act as a LIKE wildcard, and the remaining columns
    // carry attributes that a careless CHANGE would lose: character set, comment, ON UPDATE,
    // INVISIBLE, expression defaults. Column g is generated and is there to be refused.
    static constexpr const char* Statements[] = {
        "CREATE TABLE `par ent` (id INT PRIMARY KEY, name VARCHAR(10)) ENGINE=InnoDB",
        "CREATE TABLE cols (id INT PRIMARY KEY, a_b INT, aXb VARCHAR(5), "
        "`note` VARCHAR(20) CHARACTER SET latin1 COLLATE latin1_bin DEFAULT 'R&D' COMMENT 'keep me', "
        "e ENUM('a','b,c','it''s') DEFAULT 'a', s SET('x','y'), "
        "ts DATETIME DEFAULT current_timestamp() ON UPDATE current_timestamp() COMMENT 'stamp', "
        "d DECIMAL(10,2) UNSIGNED DEFAULT 1.50, inv INT INVISIBLE DEFAULT 3, "
        "g INT AS (id + 1) VIRTUAL, stamp TIMESTAMP NOT NULL DEFAULT current_timestamp(), "
        "body TEXT DEFAULT 'x') ENGINE=InnoDB",
    };

protected:
    QString showCreate(const QString& table) const { return testsupport::showCreate(session.get(), table); }
    // The expected lists below show the format: one string per row, fields joined by a bar, and an
    // SQL NULL as <null>, which keeps it apart from the text NULL.
    QStringList rows(const QString& sql) const { return designertest::rows(session.get(), sql); }
    QString lit(const QString& v) const { return session->QuoteString(v); }
    /// The column dialog for `table`.`column` (empty: add), loaded.
    std::unique_ptr<TfrmAlterTable> alter(const QString& table, const QString& column)
    {
        auto d = std::make_unique<TfrmAlterTable>(session.get());
        // The callback writes into the fixture, so the returned dialog must not outlive the test
        // that asked for it.
        d->ShowError = [this](const QString& m) { errors << m; };
        d->setDTable(db->name(), table);
        d->setDField(column);
        // A fatal ASSERT needs a function returning void, so a failed load is recorded here and
        // the dialog is returned all the same.
        EXPECT_TRUE(d->FormShow());
        return d;
    }
    // GoogleTest builds a new fixture object for each test, so the list starts empty, but within
    // one test it keeps growing until it is cleared.
    QStringList errors;
};

TEST_F(TableDesigner, CreateStatementsRunAndReadBack)
{
    TDesignColumn id;
    id.name = QStringLiteral("id");
    id.type = QStringLiteral("int");
    // The server accepts AUTO_INCREMENT only on a column that is a key, so the flags have to be
    // set together.
    id.primaryKey = id.notNull = id.autoIncrement = true;
    TDesignColumn ref;
    ref.name = QStringLiteral("order");  // a reserved word
    ref.type = QStringLiteral("int");
    ref.index = true;
    ref.foreignKey = TTableDesignSql::ForeignKeyClause(ref.name, db->name(), QStringLiteral("par ent"),
                                                       QStringLiteral("id"), QStringLiteral("DELETE"),
                                                       QStringLiteral("CASCADE"));
    // The copy keeps the index flag, which is why KEY `lab``el ï` is expected below, but the
    // foreign key clause is cleared because it names the column `order`.
    TDesignColumn other = ref;
    other.name = QStringLiteral("lab`el ï");
    other.type = QStringLiteral("varchar");
    other.length = QStringLiteral("20");
    other.foreignKey.clear();
    other.defaultValue = TColumnDefault::FromTyped(QStringLiteral("R&D's"));
    TDesignColumn stamp;
    stamp.name = QStringLiteral("at");
    stamp.type = QStringLiteral("datetime");
    // Typed without parentheses, the word must still be taken as an expression. The server reports
    // it back as current_timestamp().
    stamp.defaultValue = TColumnDefault::FromTyped(QStringLiteral("current_timestamp"));

    TDesignTable t;
    t.database = db->name();
    t.name = QStringLiteral("made `one`");
    t.engine = QStringLiteral("InnoDB");
    t.rowFormat = QStringLiteral("DYNAMIC");
    t.comment = QStringLiteral("R&D's table");
    t.columns = {id, ref, other, stamp};
    t.partitionType = QStringLiteral("none");
    // The session's own escape mode is passed so that literals are written the way this connection
    // reads them.
    session->ExecSQL(TTableDesignSql::CreateTable(t, true, session->NoBackslashEscapes()));
    const QString created = showCreate(t.name);
    // The fragments are searched one by one, so their order is not checked. They show the server's
    // spelling, such as int(11) for int, and are decoded as UTF-8 because one name contains ï.
    for (const char* part : {"`id` int(11) NOT NULL AUTO_INCREMENT", "`lab``el ï` varchar(20) DEFAULT 'R&D''s'",
                             "`at` datetime DEFAULT current_timestamp()", "PRIMARY KEY (`id`)", "KEY `order` (`order`)",
                             "KEY `lab``el ï` (`lab``el ï`)", "REFERENCES `par ent` (`id`) ON DELETE CASCADE",
                             "ENGINE=InnoDB", "ROW_FORMAT=DYNAMIC", "COMMENT='R&D''s table'"})
        EXPECT_NE(created.indexOf(QString::fromUtf8(part)), -1) << part << "\n" << created.toStdString();

    // Partitions: HASH into 4, RANGE as the definitions give them.
    TDesignTable hashed;
    hashed.database = db->name();
    hashed.name = QStringLiteral("hashed");
    hashed.engine = QStringLiteral("MyISAM");
    hashed.columns = {id};
    hashed.partitionType = QStringLiteral("hash");
    // The server requires the partitioning column to be part of each unique key, and id is the
    // primary key.
    hashed.partitionExpression = QStringLiteral("id");
    hashed.partitionCount = 4;
    // The copy still carries a partition count of 4, which must have no effect for RANGE: the two
    // definitions give two partitions.
    TDesignTable ranged = hashed;
    ranged.name = QStringLiteral("ranged");
    ranged.partitionType = QStringLiteral("range");
    ranged.partitionValues = QStringLiteral("PARTITION p0 VALUES LESS THAN (10), PARTITION p1 VALUES LESS THAN MAXVALUE");
    for (const TDesignTable& p : {hashed, ranged})
        session->ExecSQL(TTableDesignSql::CreateTable(p, true, false));
    // The catalogue holds one row per partition, so counting rows gives the number of partitions:
    // 4 for hashed and 2 for ranged.
    EXPECT_EQ(rows(QStringLiteral("SELECT table_name, COUNT(*), MIN(partition_method) FROM information_schema.PARTITIONS "
                                  "WHERE table_schema = %1 AND table_name IN ('hashed','ranged') GROUP BY table_name "
                                  "ORDER BY table_name")
                       .arg(lit(db->name()))),
              (QStringList{"hashed|4|HASH", "ranged|2|RANGE"}));
}

TEST_F(TableDesigner, TablePropertiesDialogCreatesATable)
{
    TfrmTable d(session.get());
    QStringList warnings;
    d.Warn = [&](const QString& m) { warnings << m; };
    d.ShowError = [&](const QString& m) { errors << m; };
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Table Properties"));
    EXPECT_EQ(d.cobodb->currentText(), db->name());
    EXPECT_TRUE(d.PartitionsShown());
    EXPECT_TRUE(d.pacoTableProperties->isTabVisible(d.pacoTableProperties->indexOf(d.tabPartitions)));
    EXPECT_EQ(d.coboTableType->currentText(), QStringLiteral("MyISAM"));
    EXPECT_NE(d.coboTableType->findText(QStringLiteral("InnoDB")), -1);  // from SHOW ENGINES
    // An engine the server does not offer must be missing, which a fixed built-in list would not
    // guarantee.
    EXPECT_EQ(d.coboTableType->findText(QStringLiteral("BDB")), -1);

    // Setting the index from code does not emit activated, which Qt sends for a user's choice, so
    // the signal is emitted by hand to run the enabling rules. The index is taken from Types(), so
    // the combo box has to list the types in the same order.
    const auto pick = [&](const QString& type) {
        d.coboDataType->setCurrentIndex(TTableDesignSql::Types().indexOf(type));
        emit d.coboDataType->activated(d.coboDataType->currentIndex());
    };
    d.edtName->setText(QStringLiteral("by dialog"));
    d.edName->setText(QStringLiteral("Id"));
    pick(QStringLiteral("int"));
    EXPECT_TRUE(d.chkAutoInc->isEnabled());
    EXPECT_FALSE(d.edExtraValue->isEnabled());
    // A primary key forces NOT NULL, so the box is checked and locked, and the foreign key option
    // is switched off.
    d.chkPk->click();
    EXPECT_TRUE(d.chkMandatory->isChecked());
    EXPECT_FALSE(d.chkMandatory->isEnabled());
    EXPECT_FALSE(d.chkforeing->isEnabled());
    // A successful add moves the editors' content into a row of dxtrFields. Later checks count on
    // that row, so a failure stops the test here.
    ASSERT_TRUE(d.spbuaddClick());
    EXPECT_TRUE(d.chkPk->isEnabled());  // editors reset
    EXPECT_EQ(d.coboDataType->currentIndex(), -1);

    // Refusals add nothing.
    d.edName->setText(QStringLiteral("id"));
    pick(QStringLiteral("int"));
    EXPECT_FALSE(d.spbuaddClick());
    d.edName->setText(QStringLiteral("label"));
    pick(QStringLiteral("varchar"));
    EXPECT_FALSE(d.spbuaddClick());
    EXPECT_EQ(warnings, (QStringList{"The name already exists ", "The varchar field most have a size !! "}));
    EXPECT_EQ(d.dxtrFields->topLevelItemCount(), 1);

    // The refused add left the name and type in the editors, so adding a length and a default is
    // enough to make label valid.
    d.edLenght->setText(QStringLiteral("10"));
    d.edDefault->setText(QStringLiteral("R&D"));
    ASSERT_TRUE(d.spbuaddClick());
    // "bool" disables the seven flags only.
    d.edName->setText(QStringLiteral("pid"));
    pick(QStringLiteral("bool"));
    EXPECT_FALSE(d.chkPk->isEnabled());
    EXPECT_FALSE(d.chkAutoInc->isEnabled());
    pick(QStringLiteral("int"));
    EXPECT_TRUE(d.chkAutoInc->isEnabled());
    EXPECT_FALSE(d.chkforeing->isEnabled());
    // Choosing int again leaves this box disabled, and click() does nothing on a disabled button,
    // so the test enables it first.
    d.chkforeing->setEnabled(true);
    // The foreign-key picker: a cancelled run unchecks the box, a confirmed one keeps its clause.
    d.RunPicker = [](TformForeign&) { return int(QDialog::Rejected); };
    d.chkforeing->click();
    EXPECT_FALSE(d.chkforeing->isChecked());
    EXPECT_TRUE(d.foreign.isEmpty());
    // This plays the user inside the picker. The column name is already filled in, and choosing
    // the table has to load its fields at once, because the clause takes its referenced column
    // from that list.
    d.RunPicker = [](TformForeign& f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Foreign key options"));
        EXPECT_EQ(f.edName->text(), QStringLiteral("pid"));
        f.coboTables->setCurrentText(QStringLiteral("par ent"));
        EXPECT_EQ(f.coboFields->itemText(0), QStringLiteral("id"));
        f.coboEvent->setCurrentText(QStringLiteral("DELETE"));
        f.coboRule->setCurrentIndex(1);  // "SET NULL "
        return int(QDialog::Accepted);
    };
    d.chkforeing->click();
    // Confirming a foreign key also marks the column as indexed and rules out the primary key. The
    // catalogue later shows the index as MUL.
    EXPECT_TRUE(d.chkIndex->isChecked());
    EXPECT_FALSE(d.chkPk->isEnabled());
    ASSERT_TRUE(d.spbuaddClick());
    // Column 8 of the row holds the clause as it will go into the statement, without the trailing
    // space of the chosen rule.
    EXPECT_EQ(d.dxtrFields->topLevelItem(2)->text(8),
              QStringLiteral(" FOREIGN KEY (`pid`) REFERENCES `%1`.`par ent` (`id`) ON DELETE SET NULL").arg(db->name()));

    // Switching to the source tab has to refresh the editor with the statement built from the
    // current input.
    d.pacoTableProperties->setCurrentWidget(d.tabSource);
    EXPECT_EQ(d.fraSQL->SynecSQL->Text(), d.Statement());
    EXPECT_NE(d.Statement().indexOf(QStringLiteral(" ENGINE = MyISAM")), -1);

    // MyISAM keeps no foreign key: the user is asked before anything runs; going back to the
    // type creates nothing and keeps the input, taking the offered engine creates the table.
    QStringList asked;
    // The answer decides how confirming continues: KeepDesigning makes btnOkClick return false
    // before any SQL runs, and UseSuggestedEngine switches the engine and goes on.
    d.AskEngine = [&](const QString& message, const QString& suggested) {
        asked << message + "|" + suggested;
        return TfrmTable::KeepDesigning;
    };
    EXPECT_FALSE(d.btnOkClick());
    EXPECT_EQ(asked, QStringList{"The engine MyISAM ignores foreign keys: the table would be created without its "
                                 "foreign key.\nUse InnoDB, which keeps them?|InnoDB"});
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SHOW TABLES LIKE 'by dialog'")).isEmpty());
    EXPECT_EQ(d.dxtrFields->topLevelItemCount(), 3);
    d.AskEngine = [](const QString&, const QString&) { return TfrmTable::UseSuggestedEngine; };
    ASSERT_TRUE(d.btnOkClick()) << errors.join('\n').toStdString();
    // The switch shows in the combo box too, so the dialog and the created table agree on the
    // engine.
    EXPECT_EQ(d.coboTableType->currentText(), QStringLiteral("InnoDB"));
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.CreatedTable(), QStringLiteral("by dialog"));
    // The default column tells three cases apart: <null> for the NOT NULL key without a default,
    // 'R&D' with its quotes for a literal, and the word NULL for a nullable column that was given
    // none.
    EXPECT_EQ(rows(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, COLUMN_DEFAULT, IS_NULLABLE, COLUMN_KEY FROM "
                                  "information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = 'by dialog' "
                                  "ORDER BY ORDINAL_POSITION")
                       .arg(lit(db->name()))),
              (QStringList{"Id|int(11)|<null>|NO|PRI", "label|varchar(10)|'R&D'|YES|", "pid|int(11)|NULL|YES|MUL"}));
    EXPECT_EQ(rows(QStringLiteral("SELECT DELETE_RULE, REFERENCED_TABLE_NAME FROM information_schema.REFERENTIAL_CONSTRAINTS "
                                  "WHERE CONSTRAINT_SCHEMA = %1 AND TABLE_NAME = 'by dialog'")
                       .arg(lit(db->name()))),
              QStringList{"SET NULL|par ent"});

    // A statement the server rejects (the table exists now) keeps the dialog and its input.
    TfrmTable again(session.get());
    again.ShowError = [&](const QString& m) { errors << m; };
    again.edtName->setText(QStringLiteral("by dialog"));
    again.edName->setText(QStringLiteral("x"));
    // No activated signal is sent here: int needs no length, and adding the row reads the current
    // choice directly.
    again.coboDataType->setCurrentText(QStringLiteral("int"));
    ASSERT_TRUE(again.spbuaddClick());
    // Emptying the list makes the count below cover just the rejected statement.
    errors.clear();
    EXPECT_FALSE(again.btnOkClick());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_NE(errors.value(0).indexOf(QStringLiteral("already exists")), -1) << errors.value(0).toStdString();
    // Said once also when the session's own handler (the program's error box) shows it.
    int handled = 0;
    // With a handler on the session the error goes there and ShowError must stay silent, or the
    // user would see the same message twice. The lambda refers to a local counter, so it is
    // removed again right after the call.
    session->OnError = [&handled](TMyConnection&, const EMyError&, bool&) { ++handled; };
    errors.clear();
    EXPECT_FALSE(again.btnOkClick());
    session->OnError = nullptr;
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_NE(again.result(), int(QDialog::Accepted));
    EXPECT_EQ(again.dxtrFields->topLevelItemCount(), 1);
}

TEST_F(TableDesigner, AlterTableAddsAColumnAfterTheChosenOne)
{
    auto d = alter(QStringLiteral("cols"), QString());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Alter Table `%1`.`cols`").arg(db->name()));
    // A new column goes to the end unless the user chooses another predecessor, so the last column
    // is preselected.
    EXPECT_EQ(d->cobotherFields->currentText(), QStringLiteral("body"));  // the last column
    // With no type chosen yet, the rules that depend on it keep length and default disabled.
    EXPECT_FALSE(d->edLenght->isEnabled());
    EXPECT_FALSE(d->edDefault->isEnabled());
    // 64 characters is the longest column name the server allows, so nothing on the way may
    // shorten it.
    const QString longName = QString(64, QLatin1Char('n'));
    d->edName->setText(longName);
    d->coboDataType->setCurrentText(QStringLiteral("varchar"));
    emit d->coboDataType->activated(d->coboDataType->currentIndex());
    d->edLenght->setText(QStringLiteral("8"));
    d->edDefault->setText(QStringLiteral("x'y&z"));
    // Placing the column after id, the first one, must give it ordinal position 2 in the catalogue
    // row below.
    d->cobotherFields->setCurrentText(QStringLiteral("id"));
    ASSERT_TRUE(d->btnOkClick()) << errors.join('\n').toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT ORDINAL_POSITION, COLUMN_DEFAULT FROM information_schema.COLUMNS WHERE "
                                  "TABLE_SCHEMA = %1 AND TABLE_NAME = 'cols' AND COLUMN_NAME = %2")
                       .arg(lit(db->name()), lit(longName))),
              QStringList{"2|'x''y&z'"});
    // Dropping the column gives cols its starting set of columns back.
    session->ExecSQL(QStringLiteral("ALTER TABLE cols DROP COLUMN ") + longName);
}

TEST_F(TableDesigner, AlterTableChangesAColumnAndKeepsWhatItDoesNotShow)
{
    // Confirming unchanged leaves the table as it was: value lists, expression defaults, ON
    // UPDATE, comments, character set and collation survive.
    for (const char* column : {"e", "s", "ts", "note", "d", "a_b", "inv", "stamp", "body"}) {
        // The definition is read again for each column, so a difference points to the column just
        // confirmed.
        const QString before = showCreate(QStringLiteral("cols"));
        auto d = alter(QStringLiteral("cols"), QString::fromLatin1(column));
        // Position can be chosen when adding but not when changing a column, which stays where it
        // is.
        EXPECT_FALSE(d->cobotherFields->isEnabled());
        ASSERT_TRUE(d->btnOkClick()) << column << " " << errors.join('\n').toStdString() << "\n"
                                     << d->Statement().toStdString();
        EXPECT_EQ(showCreate(QStringLiteral("cols")).toStdString(), before.toStdString()) << column;
    }
    auto e = alter(QStringLiteral("cols"), QStringLiteral("e"));
    // Quotes appear just where an entry needs them: a is plain, while b,c and it's are quoted, so
    // the text can be read back into the same three values.
    EXPECT_EQ(e->edValues->text(), QStringLiteral("a,'b,c','it''s'"));
    EXPECT_EQ(e->edDefault->text(), QStringLiteral("a"));
    EXPECT_TRUE(e->edDefault->isEnabled());
    EXPECT_FALSE(e->edLenght->isEnabled());
    e->edName->setText(QStringLiteral("ignored"));  // a value-list column keeps its name
    // Without quotes the comma now separates b from c, and the empty pieces are dropped, so the
    // list becomes a, b and c. The default a remains a member, which the server requires.
    e->edValues->setText(QStringLiteral(",a,,b,c,"));
    ASSERT_TRUE(e->btnOkClick()) << errors.join('\n').toStdString();
    EXPECT_NE(showCreate(QStringLiteral("cols")).indexOf(QStringLiteral("`e` enum('a','b','c') DEFAULT 'a'")), -1);

    // The exact column: a_b, never aXb.
    auto ab = alter(QStringLiteral("cols"), QStringLiteral("a_b"));
    EXPECT_EQ(ab->edName->text(), QStringLiteral("a_b"));
    EXPECT_EQ(ab->coboDataType->currentText(), QStringLiteral("int"));
    EXPECT_EQ(ab->edLenght->text(), QStringLiteral("11"));

    // Renaming and retyping a column keeps its comment, character set and collation.
    auto note = alter(QStringLiteral("cols"), QStringLiteral("note"));
    EXPECT_EQ(note->edDefault->text(), QStringLiteral("R&D"));
    // The new name is a reserved word, so the statement works only if the name is quoted.
    note->edName->setText(QStringLiteral("select"));
    note->edLenght->setText(QStringLiteral("30"));
    note->chkMandatory->setChecked(true);
    ASSERT_TRUE(note->btnOkClick()) << errors.join('\n').toStdString();
    EXPECT_NE(showCreate(QStringLiteral("cols"))
                  .indexOf(QStringLiteral("`select` varchar(30) CHARACTER SET latin1 COLLATE latin1_bin NOT NULL DEFAULT "
                                          "'R&D' COMMENT 'keep me'")),
              -1)
        << showCreate(QStringLiteral("cols")).toStdString();

    // For a decimal the length editor holds precision and scale together, and the unsigned
    // attribute is read from the column type into its check box.
    auto d = alter(QStringLiteral("cols"), QStringLiteral("d"));
    EXPECT_EQ(d->edLenght->text(), QStringLiteral("10,2"));
    EXPECT_TRUE(d->chkUnsigned->isChecked());

    // A rejected change keeps the dialog open with its input and shows the message once.
    auto bad = alter(QStringLiteral("cols"), QStringLiteral("a_b"));
    // The text is a well-formed literal but no valid default for an int, so the refusal comes from
    // the server and not from the dialog.
    bad->edDefault->setText(QStringLiteral("not a number"));
    errors.clear();
    EXPECT_FALSE(bad->btnOkClick());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_NE(bad->result(), int(QDialog::Accepted));
    EXPECT_EQ(bad->edDefault->text(), QStringLiteral("not a number"));

    // A column or table dropped meanwhile, or a generated column, gives a message and no dialog.
    struct Refused {
        const char* table;
        const char* column;
    };
    // These are a column that does not exist, the generated column g, and a missing table opened
    // for adding, where the column name is empty.
    for (const Refused& r : {Refused{"cols", "aYb"}, Refused{"cols", "g"}, Refused{"gone", ""}}) {
        // The dialog is built by hand because alter() expects loading to succeed, while here
        // FormShow has to return false with one message.
        TfrmAlterTable refused(session.get());
        refused.ShowError = [this](const QString& m) { errors << m; };
        refused.setDTable(db->name(), QString::fromLatin1(r.table));
        refused.setDField(QString::fromLatin1(r.column));
        errors.clear();
        EXPECT_FALSE(refused.FormShow()) << r.table << "." << r.column;
        EXPECT_EQ(errors.size(), 1);
    }
}

TEST_F(TableDesigner, TableWindowAddsAndEditsFields)
{
    session->ExecSQL(QStringLiteral("CREATE TABLE win (id INT PRIMARY KEY, `na me` VARCHAR(5) COMMENT 'c')"));
    TformData w(session.get(), false, db->name(), QStringLiteral("win"));
    w.ShowError = [this](const QString& m) { errors << m; };
    // The spy has to exist before the window opens, or a load that finishes quickly would be
    // missed.
    QSignalSpy done(w.FraData, &TframeData::finished);
    w.show();
    w.Open();
    // Each wait runs the event loop for up to 50 ms, so the rows get at most about 10 seconds, and
    // the loop ends as soon as the signal has arrived.
    for (int i = 0; i < 200 && done.isEmpty(); ++i)
        done.wait(50);
    QStringList changed;
    w.StructureChanged = [&](const QString& database, const QString& table) { changed << database + "." + table; };
    w.pacoTabs->setCurrentWidget(w.tabColumns);
    // Adding needs no selection, but editing needs a selected field, and none is selected yet.
    EXPECT_TRUE(w.tbiAddField->isEnabled());
    EXPECT_FALSE(w.tbiEditField->isEnabled());

    // The callback takes the place of showing the dialog: it fills in the column, confirms it, and
    // returns the dialog code that the window acts on. An empty DField marks the dialog as adding.
    w.AlterTableShown = [](TfrmAlterTable& d) {
        EXPECT_TRUE(d.DField().isEmpty());
        d.edName->setText(QStringLiteral("added"));
        d.coboDataType->setCurrentText(QStringLiteral("int"));
        return d.btnOkClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    w.tbiAddField->trigger();
    // The list is reloaded as part of the action, so the two original columns and the new one are
    // there at once. The next line reads the third row, hence the ASSERT.
    ASSERT_EQ(w.fraColumns->Count(), 3);
    EXPECT_EQ(w.fraColumns->cxtrData->topLevelItem(2)->text(0), QStringLiteral("added"));

    w.fraColumns->cxtrData->topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(w.tbiEditField->isEnabled());
    w.AlterTableShown = [](TfrmAlterTable& d) {
        // The dialog has to receive the name of the selected row, with its space intact.
        EXPECT_EQ(d.DField(), QStringLiteral("na me"));
        d.edName->setText(QStringLiteral("name`2"));
        return d.btnOkClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    w.tbiEditField->trigger();
    EXPECT_EQ(w.fraColumns->cxtrData->topLevelItem(1)->text(0), QStringLiteral("name`2"));
    // Reloading the list after the change drops the selection, so editing is disabled again until
    // a field is chosen.
    EXPECT_FALSE(w.tbiEditField->isEnabled());
    // The SQL tab must show the definition as changed, including the comment that the user never
    // touched.
    EXPECT_NE(w.frameecSQL->SynecSQL->Text().indexOf(QStringLiteral("`name``2` varchar(5) DEFAULT NULL COMMENT 'c'")), -1)
        << w.frameecSQL->SynecSQL->Text().toStdString();
    // Each successful change is reported once, giving one entry for the added column and one for
    // the renamed one.
    EXPECT_EQ(changed, (QStringList{db->name() + ".win", db->name() + ".win"}));

    // The rows follow the new columns when the data tab is shown again.
    done.clear();
    w.pacoTabs->setCurrentWidget(w.tabData);
    for (int i = 0; i < 200 && done.isEmpty(); ++i)
        done.wait(50);
    EXPECT_EQ(w.FraData->model()->columnCount(), 3);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
