// The table utilities on the test server, opened from the main window: the statement generator
// on a table with awkward names and a composite key (its statements then run with values bound),
// and the master/detail browser following a composite foreign key.
#include "designers/FormMasterDetail.h"
#include "designers/FormUpdateSQLEdit.h"
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/Param.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"
#include "QtTestSupport.h"
#include "ServerTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using testsupport::child;
using testsupport::waitUntil;

// Opens the statement generator and the master/detail browser from a main window and checks how
// they handle awkward names and composite keys. SetUp fills a scratch database through `admin`,
// then shows and connects the window. Object dialogs go to the test's `onDialog` function. open()
// and tableNode() walk the navigator's tree, whose nodes load on demand, while runBound() and
// rows() execute SQL on `admin` to show what the generated statements do to the data.
class TableUtilities : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        m = testenv::mariaDb();
        db = testenv::uniqueDatabaseName("tblu");
        testsupport::openAs(admin, m);
        admin.ExecSQL("CREATE DATABASE `" + db + "`");
        // Makes the new database the default one of `admin`, so the statements here and in
        // runBound() and rows() can name tables without a prefix.
        admin.SetDatabase(db);
        // The order matters: `orders` has to exist before the foreign key that refers to it, and
        // its rows before the lines that point to them. The first table is named it's `odd`, with
        // its back quotes doubled inside the quoted name.
        for (const char* sql : {
                 "CREATE TABLE `it's ``odd``` (`k 1` INT, `select` VARCHAR(10), `na-me` VARCHAR(20), "
                 "`it``s` INT, PRIMARY KEY (`k 1`, `select`))",
                 "CREATE TABLE orders (shop INT, num INT, who VARCHAR(10), PRIMARY KEY (shop, num))",
                 "CREATE TABLE `order lines` (id INT PRIMARY KEY, shop INT, num INT, item VARCHAR(10), "
                 "FOREIGN KEY fk_order (shop, num) REFERENCES orders (shop, num))",
                 "INSERT INTO orders VALUES (1, 1, 'ann'), (1, 2, 'bob'), (2, 1, 'cy')",
                 "INSERT INTO `order lines` VALUES (10, 1, 1, 'a'), (11, 1, 1, 'b'), (12, 1, 2, 'c'), "
                 "(13, 2, 1, 'd'), (14, 2, 1, 'e'), (15, 2, 1, 'f')",
             })
            admin.ExecSQL(QString::fromUtf8(sql));
        w.resize(1280, 800);
        w.show();
        // A modal dialog would wait for a user and hold up the test. Here it is handed to
        // `onDialog`, or left alone when that is empty.
        w.RunObjectDialog = [this](QDialog& dialog) {
            if (onDialog)
                onDialog(dialog);
        };
        ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, db));
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp ended early; without a connection no database was created.
        if (admin.Connected())
            admin.ExecSQL("DROP DATABASE IF EXISTS `" + db + "`");
    }
    QModelIndex open(const QModelIndex& at)
    {
        w.trvObjects->expand(at);
        // A node that is not lazy has nothing to wait for. A lazy one is ready when its Loaded
        // role says so; before that a search for a child could miss it.
        EXPECT_TRUE(waitUntil([&] {
            return !w.Navigator->Model()->IsLazy(at) || at.data(NavRole::Loaded).toInt() == TNavigatorModel::Loaded;
        }));
        return at;
    }
    QModelIndex tableNode(const QString& name)
    {
        // Reads from the inside out: root, database, "Tables". Each level is opened before child()
        // looks into it; the table's own node is not expanded.
        const QModelIndex tables = open(child(open(child(open(w.Navigator->Model()->RootIndex()), db)), "Tables"));
        return child(tables, name);
    }
    /// Runs a generated statement with its ":" parameters bound from `values`.
    quint64 runBound(const QString& sql, const QVariantMap& values)
    {
        TMyQuery q(&admin);
        q.SetSQL(sql);
        // The keys are parameter names without the ':', as the generator writes them, such as k_1
        // for the column `k 1`.
        for (auto it = values.begin(); it != values.end(); ++it)
            q.ParamByName(it.key()).SetValue(it.value());
        q.Execute();
        return q.RowsAffected();
    }
    QStringList rows(const QString& sql)
    {
        TMyQuery q(&admin);
        q.SetSQL(sql);
        q.Open();
        QStringList out;
        for (int r = 0; r < q.RecordCount(); ++r) {
            QStringList cells;
            // NULL is written as a word, so it differs from an empty string. A row reads like
            // "2|z|y|6".
            for (int c = 0; c < q.FieldCount(); ++c)
                cells << (q.IsNull(r, c) ? "NULL" : q.StringValue(r, c));
            out << cells.join('|');
        }
        return out;
    }

    testenv::MariaDb m;
    QString db;
    TMyConnection admin;
    ErrorReportCapture errors;
    // Declared after `errors` and so destroyed before it, which leaves the capture in place while
    // the window goes down.
    Tformppal w;
    std::function<void(QDialog&)> onDialog;
};

TEST_F(TableUtilities, GeneratorFromTheNavigatorGeneratesAtOnceAndItsStatementsRunBound)
{
    const QModelIndex node = tableNode("it's `odd`");
    ASSERT_TRUE(node.isValid());
    w.trvObjects->setCurrentIndex(node);
    // Indexed like the statement buttons: 0 is Update, 1 Insert, 2 Delete, 3 Select.
    QStringList texts[4];
    // Has to be in place before the action is triggered, because the dialog arrives during that
    // call.
    onDialog = [&](QDialog& dialog) {
        auto& form = dynamic_cast<TUpdateSQLEditForm&>(dialog);
        EXPECT_EQ(form.windowTitle(), "Generate table SQL");
        // Generated before it is shown: the SQL page with the Update text.
        EXPECT_EQ(form.PageControl->currentWidget(), form.SQLPage);
        // The back quotes in the table's name are doubled. The blank in `k 1` becomes an
        // underscore in the parameter, whose name could not hold a blank.
        EXPECT_TRUE(form.SQLTextShown().startsWith("update `it's ``odd```\nset\n  `k 1` = :k_1,"));
        // Bind ":" and only the key columns as keys (all selected at first), then regenerate by
        // going back to the options and forward again.
        form.PageControl->setCurrentWidget(form.FieldsPage);
        form.edBind->setText(":");
        // Items 2 and 3 are `na-me` and `it``s`; the primary key columns `k 1` and `select` stay
        // selected.
        form.KeyFieldList->item(2)->setSelected(false);
        form.KeyFieldList->item(3)->setSelected(false);
        form.PageControl->setCurrentWidget(form.SQLPage);
        // Update comes last, so that it is the statement on show when the dialog is accepted.
        for (int i : {1, 2, 3, 0}) {
            form.StatementButtons->button(i)->click();
            texts[i] = form.SQLTextShown().split('\n');
        }
        dialog.accept();
    };
    w.Action("actGentTableSQL")->trigger();
    // With two key columns left, the condition ends at `select`. The OLD_ prefix keeps the value
    // that finds the row apart from :select, the value to be written.
    EXPECT_EQ(texts[0].last(), "  `select` = :OLD_select");
    EXPECT_EQ(texts[3].join('\n'), "select * from `it's ``odd```");

    // Accepted with no editor focused: a new SQL editor holds the Update text.
    auto* editor = qobject_cast<TformSQLEditor*>(w.mdiArea->activeSubWindow()->widget());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->fraecSQL->SynecSQL->Text(), texts[0].join('\n'));

    // `na-me` turns into na_me and `it``s` into it_s. The quote in a'b shows that values are bound
    // and not pasted into the text.
    const QVariantMap row{{"k_1", 1}, {"select", "a'b"}, {"na_me", "x"}, {"it_s", 5}};
    EXPECT_EQ(runBound(texts[1].join('\n'), row), 1u);
    // Finds the row by its old key (1, a'b) and changes both key columns along with the rest,
    // which gives the row 2|z|y|6.
    EXPECT_EQ(runBound(texts[0].join('\n'), {{"k_1", 2}, {"select", "z"}, {"na_me", "y"}, {"it_s", 6},
                                             {"OLD_k_1", 1}, {"OLD_select", "a'b"}}),
              1u);
    EXPECT_EQ(rows("SELECT * FROM `it's ``odd```"), QStringList({"2|z|y|6"}));
    // Delete needs the old key only, which is (2, z) since the update.
    EXPECT_EQ(runBound(texts[2].join('\n'), {{"OLD_k_1", 2}, {"OLD_select", "z"}}), 1u);
    EXPECT_TRUE(rows("SELECT * FROM `it's ``odd```").isEmpty());
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();
}

TEST_F(TableUtilities, MasterDetailFollowsACompositeForeignKeyAndKeepsTwoPages)
{
    w.Action("actMasterDetail")->trigger();
    ASSERT_TRUE(w.mdiArea->activeSubWindow());
    auto* form = qobject_cast<TformMasterDetail*>(w.mdiArea->activeSubWindow()->widget());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->PageCount(), 2);

    TframeMasterDetail* master = form->fraMaster;
    master->coboTable->setCurrentText("orders");
    EXPECT_EQ(form->pacoMasterDetail->tabText(0), "orders");
    master->coboRef->setCurrentText("num");
    master->TBItem1->trigger();
    // The rows load after the trigger returns, so the test waits for all three orders before it
    // sets up the detail.
    ASSERT_TRUE(waitUntil([&] { return master->fraDataMaster->model()->loadedRows() == 3; }));

    TframeMasterDetail* detail = form->fraDetail;
    detail->coboTable->setCurrentText("order lines");
    EXPECT_EQ(form->pacoMasterDetail->tabText(1), "order lines");
    // The key field box is empty: the master's reference field is chosen; the foreign key
    // brings in its other column.
    detail->TBItem1->trigger();
    EXPECT_EQ(detail->coboKeyFields->currentText(), "num");
    ASSERT_TRUE(detail->Link.has_value());
    // The two lists belong together by position: the detail's `shop` is compared with the master's
    // `shop`, and `num` with `num`.
    EXPECT_EQ(detail->Link->KeyFields, QStringList({"shop", "num"}));
    EXPECT_EQ(detail->Link->RefFields, QStringList({"shop", "num"}));
    const auto detailRows = [&] { return detail->fraDataMaster->model()->loadedRows(); };
    // First master row (1, 1): two lines, not the three lines of order number 1 in any shop.
    EXPECT_TRUE(waitUntil([&] { return !detail->fraDataMaster->isRunning() && detailRows() == 2; }))
        << detail->QuerySQL.toStdString();

    // Moving the master to (2, 1) shows its three lines.
    QTableView* grid = master->fraDataMaster->tableView();
    // Row 2 counted from 0 is the third order, (2, 1).
    grid->setCurrentIndex(grid->model()->index(2, 0));
    EXPECT_TRUE(waitUntil([&] {
        return detail->QuerySQL.endsWith("`shop`='2' and `num`='1'") && !detail->fraDataMaster->isRunning()
            && detailRows() == 3;
    })) << detail->QuerySQL.toStdString();

    // Only master and detail: closing a relation is refused.
    form->Delete->trigger();
    EXPECT_EQ(form->PageCount(), 2);
    // The whole list is compared, so the refusal is also the only report of the test so far.
    EXPECT_EQ(errors.texts(), QStringList({QString::fromUtf8("it\u2019s not possible to remove this relation.")}));
    form->Add->trigger();
    EXPECT_EQ(form->PageCount(), 3);
    EXPECT_EQ(form->pacoMasterDetail->tabText(2), "<Null>");
    // With a third page there is one to spare, and the same action now removes it.
    form->Delete->trigger();
    EXPECT_EQ(form->PageCount(), 2);
}

} // namespace
