// The main window's "Templates" command: the chosen template's text, its "&name" prompts
// asked once per name, replaces the active SQL editor's selection; "Insert in a new editor"
// opens a new one; a template file gone meanwhile is reported and the editor keeps its text.
#include "app/Formppal.h"
#include "editor/FormNewDialog.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"
#include "platform/Registry.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"
#include "session/TextHelpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

/// Answers the next Templates dialog: selects `caption`, picks the editor choice, and either
/// runs `meanwhile` then presses Ok.
void answerDialog(const QString& caption, bool newEditor, std::function<void()> meanwhile = {})
{
    QTimer::singleShot(100, [=] {
        auto* dialog = qobject_cast<TNewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        const auto found = dialog->lvwTemplates->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        found.first()->setSelected(true);
        (newEditor ? dialog->radiNedEditor : dialog->radiCurEditor)->setChecked(true);
        if (meanwhile)
            meanwhile();
        dialog->btnOk->click();
    });
}

} // namespace

TEST(TemplatesMainWindow, InsertsTheChosenTemplate)
{
    QTemporaryDir root;
    {
        QFile f(root.filePath("pick.sql"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("-- Description: x\nSELECT &col FROM &tbl WHERE &COL > 0;");
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TemplatesMainKey, true));
    reg.WriteString(QStringLiteral("TemplateDir"), root.path());
    QStringList asked;
    const AmpPromptAsker previous = SetDefaultAmpPromptAsker([&](const QString& name) {
        asked << name;
        return name == QLatin1String("&tbl") ? QStringLiteral("`t`") : QStringLiteral("`c`");
    });
    ErrorReportCapture errors;

    Tformppal w;
    w.resize(1000, 700);
    w.show();
    TformSQLEditor* doc = w.NewSQLEditor(QStringLiteral("before MIDDLE after"));
    TSynMemo* memo = doc->fraecSQL->SynecSQL;
    memo->setSelection(0, 7, 0, 13);
    answerDialog(QStringLiteral("pick"), false);
    w.Action(QStringLiteral("actTemplates"))->trigger();
    EXPECT_EQ(memo->Text(), QStringLiteral("before -- Description: x\nSELECT `c` FROM `t` WHERE `c` > 0; after"));
    EXPECT_EQ(asked, (QStringList{"&col", "&tbl"}));

    // A new editor gets the text as it is.
    answerDialog(QStringLiteral("pick"), true);
    w.Action(QStringLiteral("actTemplates"))->trigger();
    ASSERT_EQ(w.mdiArea->subWindowList().size(), 2);
    auto* fresh = qobject_cast<TformSQLEditor*>(w.mdiArea->activeSubWindow()->widget());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, doc);
    EXPECT_EQ(fresh->fraecSQL->SynecSQL->Text(), QStringLiteral("-- Description: x\nSELECT &col FROM &tbl WHERE &COL > 0;"));

    // The file vanishes between choosing and inserting: reported, the editor's text stays.
    fresh->fraecSQL->SynecSQL->selectAll();
    answerDialog(QStringLiteral("pick"), false, [&] { QFile::remove(root.filePath("pick.sql")); });
    w.Action(QStringLiteral("actTemplates"))->trigger();
    EXPECT_EQ(errors.texts().size(), 1);
    EXPECT_EQ(fresh->fraecSQL->SynecSQL->Text(), QStringLiteral("-- Description: x\nSELECT &col FROM &tbl WHERE &COL > 0;"));
    SetDefaultAmpPromptAsker(previous);
}
