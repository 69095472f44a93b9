// The check-list and rename dialogs of the object actions, with their statements recorded
// instead of run: every checked item runs even after a failure, and a failure is never
// reported as success.
#include "designers/FormRenameTable.h"
#include "designers/FormSelected.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

// Both dialogs are driven with no server: lambdas replace their RunSql and DropUser hooks, the OK
// handler is called directly, and then the recorded statements and the result flags are compared.
TEST(ObjectDialogs, CheckListRunsEveryCheckedItemAndReportsFailures)
{
    struct Case {
        const char* name;
        QList<bool> results; ///< what each checked statement returns, in order
        bool actState, anyDone;
    };
    const Case cases[] = {
        {"all succeed", {true, true}, true, true},
        {"the last fails", {true, false}, false, true},
        {"the first fails, the rest still runs", {false, true}, false, true},
        {"all fail", {false, false}, false, false},
    };
    for (const Case& c : cases) {
        TforSelected dialog;
        QStringList ran;
        qsizetype next = 0;
        // A result list that runs out yields false through value(), so a surplus statement would
        // count as failed instead of reading past the end.
        dialog.RunSql = [&](const QString& sql) {
            ran << sql;
            return c.results.value(next++);
        };
        dialog.AddItem("`a`", "DROP TABLE `a` CASCADE ");
        dialog.AddItem("`b`", "DROP TABLE `b` CASCADE ");
        dialog.AddItem("`c`", "DROP TABLE `c` CASCADE ");
        // The caption is `a` but is found as `A`, so matching ignores case. Item `b` stays
        // unchecked and its statement must not run.
        EXPECT_TRUE(dialog.CheckItem("`A`"));
        EXPECT_TRUE(dialog.CheckItem("`c`"));
        dialog.btnOkClick();
        EXPECT_EQ(ran, (QStringList{"DROP TABLE `a` CASCADE ", "DROP TABLE `c` CASCADE "})) << c.name;
        // Dactstate needs every checked statement to succeed, DAnyDone just one: results {true,
        // false} give false and true.
        EXPECT_EQ(dialog.Dactstate(), c.actState) << c.name;
        EXPECT_EQ(dialog.DAnyDone(), c.anyDone) << c.name;
    }
}

TEST(ObjectDialogs, CheckListDropsUsersByNameAndChecksAll)
{
    TforSelected dialog;
    QStringList dropped;
    dialog.DropUser = [&](const QString& user) {
        dropped << user;
        return true;
    };
    dialog.RunSql = [](const QString&) -> bool { ADD_FAILURE() << "no statement for users"; return false; };
    dialog.AddItem("o'neil", QString(), "o'neil");
    dialog.AddItem("bob", QString(), "bob");
    EXPECT_FALSE(dialog.CheckItem("nobody"));
    dialog.chkAll->setChecked(true);
    dialog.btnOkClick();
    // DropUser receives the raw names in list order; o'neil arrives without any quoting.
    EXPECT_EQ(dropped, (QStringList{"o'neil", "bob"}));
    EXPECT_TRUE(dialog.Dactstate());

    // Nothing checked: nothing ran, so nothing succeeded.
    TforSelected empty;
    empty.AddItem("x", "DROP TABLE `x`");
    empty.btnOkClick();
    EXPECT_FALSE(empty.Dactstate());
    EXPECT_FALSE(empty.DAnyDone());
}

TEST(ObjectDialogs, RenameProposesRunsAndStaysOpenOnFailure)
{
    TfrmRenameTable dialog;
    QStringList ran;
    bool succeed = false;
    dialog.RunSql = [&](const QString& sql) {
        ran << sql;
        return succeed;
    };
    dialog.Ddb = "d`b";
    dialog.setDTable("t");
    EXPECT_EQ(dialog.windowTitle(), "Rename object[ t ]");
    EXPECT_EQ(dialog.edNewName->text(), "t_new");
    // The dialog must be visible first, or the closing check at the end would hold without any
    // close.
    dialog.show();
    dialog.edNewName->clear();
    dialog.btnOkClick();
    // An empty new name runs no statement at all.
    EXPECT_TRUE(ran.isEmpty());
    dialog.edNewName->setText("t 2");
    dialog.btnOkClick();
    EXPECT_EQ(ran, QStringList{"RENAME TABLE `d``b`.`t` TO `d``b`.`t 2` "});
    EXPECT_FALSE(dialog.Drenamestate());
    EXPECT_TRUE(dialog.isVisible());
    succeed = true;
    // The same dialog is confirmed again after the failure, now with a hook that succeeds, so a
    // retry needs no reopening.
    dialog.btnOkClick();
    EXPECT_TRUE(dialog.Drenamestate());
    EXPECT_FALSE(dialog.isVisible());
}
