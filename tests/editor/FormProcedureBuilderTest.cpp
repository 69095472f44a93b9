// The routine editor in the main window, offscreen, on the test server: the navigator's and
// the SQL editor's openers (one window per object and mode), a compile failure listed at its
// line, a run with IN and OUT values and a result set, the new-procedure command, the close
// question of a changed text, and the object-source frame.
#include "QtTestSupport.h"
#include "ServerTestSupport.h"
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorModel.h"
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "driver/MyConnection.h"
#include "editor/FormProcedureBuilder.h"
#include "editor/FraMessageView.h"
#include "editor/FrameSQLView.h"
#include "editor/FrameecSQL.h"
#include "editor/SQLEditorHost.h"
#include "session/ErrorReport.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using testsupport::child;
using testsupport::waitUntil;

class RoutineWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        m = testenv::mariaDb();
        db = testenv::uniqueDatabaseName(QStringLiteral("rtw"));
        testsupport::openAs(admin, m);
        const QString q = QStringLiteral("`%1`.").arg(db);
        for (const QString& sql : {
                 QStringLiteral("CREATE DATABASE `%1`").arg(db),
                 "CREATE PROCEDURE " + q + "io(IN a INT, OUT c INT)\nBEGIN\n  SET c = a * 2;\n  SELECT a AS first, c AS second;\nEND",
                 "CREATE TABLE " + q + "t (a INT)",
                 "CREATE TRIGGER " + q + "trg BEFORE INSERT ON " + q + "t FOR EACH ROW SET NEW.a = NEW.a + 1",
             })
            admin.ExecSQL(sql);
    }
    void TearDown() override
    {
        if (admin.Connected())
            admin.ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
    }
    QList<TformProcedureBuilder*> editors(Tformppal& w)
    {
        QList<TformProcedureBuilder*> out;
        for (QMdiSubWindow* sub : w.mdiArea->subWindowList())
            if (auto* doc = qobject_cast<TformProcedureBuilder*>(sub->widget()))
                out << doc;
        return out;
    }

    testenv::MariaDb m;
    QString db;
    TMyConnection admin;
};

TEST_F(RoutineWindow, CompilesAndRunsAProcedureFromTheNavigator)
{
    ErrorReportCapture errors;
    Tformppal w;
    ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, db));

    // Double click on a routine: the editor in edit mode; opened again, the same window.
    w.Navigator->Openers.OpenRoutine(db, QStringLiteral("Procedures"), QStringLiteral("io"));
    w.Navigator->Openers.OpenRoutine(db, QStringLiteral("Procedures"), QStringLiteral("io"));
    ASSERT_EQ(editors(w).size(), 1);
    TformProcedureBuilder* edit = editors(w)[0];
    EXPECT_EQ(edit->windowTitle(), QStringLiteral("io"));
    EXPECT_FALSE(edit->pacoProcedure->isTabVisible(edit->pacoProcedure->indexOf(edit->tabExecute)));
    EXPECT_TRUE(edit->frameecSQL->SynecSQL->Text().contains(QLatin1String("SET c = a * 2")));
    EXPECT_FALSE(edit->frameecSQL->SynecSQL->Modified());

    // A syntax error on the third line: listed as line 3, which the list selects in the editor;
    // the old routine stays, and the main window's error text holds the message.
    TSynMemo* memo = edit->frameecSQL->SynecSQL;
    memo->SetText(QStringLiteral("CREATE PROCEDURE io(IN a INT, OUT c INT)\nBEGIN\n  SET c = a *;\nEND"));
    EXPECT_FALSE(edit->actCompileExecute());
    ASSERT_TRUE(edit->paneErrors->isVisibleTo(edit));
    ASSERT_EQ(edit->fraErros->liviMessage->topLevelItemCount(), 1);
    EXPECT_EQ(edit->fraErros->liviMessage->topLevelItem(0)->text(0), QStringLiteral("3"));
    EXPECT_EQ(w.sbOraErrors, edit->fraErros->liviMessage->topLevelItem(0)->text(1));
    int lineFrom = -1, indexFrom = -1, lineTo = -1, indexTo = -1;
    memo->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    EXPECT_EQ(lineFrom, 2);
    EXPECT_TRUE(edit->StatusText(3).startsWith(QLatin1String("SQL Executed: ")));
    // Closing the changed text asks first; Cancel keeps the window.
    QStringList asked;
    edit->AskSave = [&asked](const QString& q) {
        asked << q;
        return -1;
    };
    edit->parentWidget()->close();
    EXPECT_EQ(asked.size(), 1);
    ASSERT_EQ(editors(w).size(), 1);

    // A clean compile hides the list; the routine now doubles and adds one.
    memo->SetText(QStringLiteral("CREATE PROCEDURE io(IN a INT, OUT c INT)\nBEGIN\n  SET c = a * 2 + 1;\n"
                                 "  SELECT a AS first, c AS second;\nEND"));
    EXPECT_TRUE(edit->actCompileExecute());
    EXPECT_FALSE(edit->paneErrors->isVisibleTo(edit));
    EXPECT_EQ(w.MydacSession->Database(), db);

    // "Test": the other mode, a window of its own, on the Execute tab with the parameters.
    TformProcedureBuilder* run = w.OpenRoutineEditor(db, QStringLiteral("io"), QStringLiteral("Procedures"), false);
    ASSERT_TRUE(run);
    EXPECT_NE(run, edit);
    EXPECT_EQ(run->pacoProcedure->currentWidget(), run->tabExecute);
    EXPECT_TRUE(run->frameecSQL->SynecSQL->isReadOnly());
    EXPECT_TRUE(run->frameecSQL->SynecSQL->Text().contains(QLatin1String("a * 2 + 1")));
    QList<TRoutineParamRow> rows = run->ParameterRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].Type, QStringLiteral("OUT"));

    // A value that cannot be applied: a message, nothing runs.
    rows[0].Value = QStringLiteral("x");
    run->SetParameterRows(rows);
    run->ShowError = [&errors](const QString& text) { ShowErrorReport(text); };
    run->buExecuteClick();
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(errors.texts()[0].contains(QLatin1String("parameter a")));
    EXPECT_FALSE(run->Running());

    rows[0].Value = QStringLiteral("20");
    run->SetParameterRows(rows);
    QSignalSpy finished(run, &TformProcedureBuilder::runFinished);
    run->buExecuteClick();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(finished[0][0].toBool()) << errors.texts().join('\n').toStdString();
    EXPECT_EQ(run->ParameterRows()[1].Value, QStringLiteral("41"));
    ASSERT_EQ(run->fraData->model()->rowCount(), 1);
    EXPECT_EQ(run->fraData->model()->displayText(0, 1), QStringLiteral("41"));
    EXPECT_TRUE(run->StatusText(3).startsWith(QLatin1String("SQL Executed: ")));
}

TEST_F(RoutineWindow, OpensNewRoutinesTriggersAndSourceViews)
{
    ErrorReportCapture errors;
    Tformppal w;
    ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, db));

    // "New procedure": the stored start text, compiled into the current database, after which
    // the window carries the routine's name.
    w.Action(QStringLiteral("actNewProc"))->trigger();
    ASSERT_EQ(editors(w).size(), 1);
    TformProcedureBuilder* created = editors(w)[0];
    EXPECT_EQ(created->windowTitle(), QStringLiteral("Procedure Builder"));
    ASSERT_TRUE(created->actCompileExecute()) << created->fraErros->liviMessage->topLevelItem(0)->text(1).toStdString();
    EXPECT_EQ(created->windowTitle(), QStringLiteral("my_procedure"));
    EXPECT_EQ(created->DSchema(), db);

    // Ctrl+click from an SQL editor on a trigger: its CREATE text, editable.
    SQLEditorHost().ShowEditProc(QStringLiteral("trg"), QStringLiteral("TRIGGER"), db);
    ASSERT_EQ(editors(w).size(), 2);
    TformProcedureBuilder* trigger = editors(w)[1];
    EXPECT_TRUE(trigger->frameecSQL->SynecSQL->Text().contains(QLatin1String("NEW.a = NEW.a + 1")));
    EXPECT_FALSE(trigger->pacoProcedure->isTabVisible(trigger->pacoProcedure->indexOf(trigger->tabExecute)));
    // Double click on the trigger: shown read-only in a window of its own.
    w.Navigator->Openers.OpenTrigger(db, QStringLiteral("trg"));
    ASSERT_EQ(editors(w).size(), 3);
    EXPECT_TRUE(editors(w)[2]->frameecSQL->SynecSQL->isReadOnly());
    // A routine that does not exist: one message, no window.
    w.Navigator->Openers.OpenRoutine(db, QStringLiteral("Functions"), QStringLiteral("none"));
    EXPECT_EQ(editors(w).size(), 3);
    EXPECT_EQ(errors.texts().size(), 1) << errors.texts().join('\n').toStdString();

    TframeSQLView view;
    view.setConnection(w.MydacSession);
    view.setDdb(db.toUpper());
    view.setDObject(QStringLiteral("TRG"));
    view.setDObjtype(QStringLiteral("TRIGGER"));
    EXPECT_TRUE(view.fraSQL->SynecSQL->Text().startsWith(QStringLiteral("create trigger\n%1.trg\nBEFORE\nINSERT").arg(db)))
        << view.fraSQL->SynecSQL->Text().toStdString();
    view.setDdb(db);
    view.setDObject(QStringLiteral("io"));
    view.setDObjtype(QStringLiteral("PROCEDURE"));
    EXPECT_TRUE(view.fraSQL->SynecSQL->Text().contains(QLatin1String("SET c = a * 2")))
        << view.fraSQL->SynecSQL->Text().toStdString();
    EXPECT_TRUE(view.fraSQL->SynecSQL->isReadOnly());
}

TEST_F(RoutineWindow, TheNavigatorsEditAndTestCommandsOpenTheSelectedRoutine)
{
    Tformppal w;
    ASSERT_TRUE(w.ConnectSession(m.host, m.port, m.user, m.password, db));
    TNavigator& nav = *w.Navigator;
    const QModelIndex root = nav.Model()->RootIndex();
    ASSERT_TRUE(waitUntil([&] { return root.data(NavRole::Loaded).toInt() == TNavigatorModel::Loaded; }));
    const QModelIndex folder = child(child(root, db), QStringLiteral("Procedures"));
    ASSERT_TRUE(folder.isValid());
    nav.trvObjects->expand(folder);
    ASSERT_TRUE(waitUntil([&] { return child(folder, QStringLiteral("io")).isValid(); }));
    nav.trvObjects->setCurrentIndex(child(folder, QStringLiteral("io")));

    w.Action(QStringLiteral("actEditSource"))->trigger();
    w.Action(QStringLiteral("actTest"))->trigger();
    w.Action(QStringLiteral("actTest"))->trigger();
    ASSERT_EQ(editors(w).size(), 2);
    EXPECT_TRUE(editors(w)[0]->DEditProc());
    EXPECT_FALSE(editors(w)[1]->DEditProc());
    EXPECT_EQ(editors(w)[1]->ParameterRows().size(), 2);

    // Enter on the selected routine opens it as the double click does (the edit window exists).
    nav.trvObjects->setFocus();
    QTest::keyClick(nav.trvObjects, Qt::Key_Return);
    EXPECT_EQ(editors(w).size(), 2);
    // Enter on a closed folder opens it.
    const QModelIndex functions = child(child(root, db), QStringLiteral("Functions"));
    nav.trvObjects->setCurrentIndex(functions);
    QTest::keyClick(nav.trvObjects, Qt::Key_Return);
    EXPECT_TRUE(nav.trvObjects->isExpanded(functions));

    // A new routine compiled from a new editor shows in the open folder without a refresh.
    QByteArray text("CREATE PROCEDURE fresh()\nBEGIN\n  SELECT 1;\nEND");
    QBuffer source(&text);
    source.open(QIODevice::ReadOnly);
    TformProcedureBuilder* fresh = w.OpenRoutineEditor(QString(), QString(), QStringLiteral("Procedures"), true, &source);
    ASSERT_NE(fresh, nullptr);
    ASSERT_TRUE(fresh->actCompileExecute());
    EXPECT_TRUE(waitUntil([&] { return child(folder, QStringLiteral("fresh")).isValid(); }));
}

} // namespace
