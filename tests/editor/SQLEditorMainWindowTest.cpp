// The main window's ways into the SQL editor: the "SQL editor" command, a ".sql" file named
// on the command line (read in the editor's encoding, brought to the front when open again)
// and the frame's bookmarks and word marking in a document it opened.
#include "app/Formppal.h"
#include "app/MainActions.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
QList<TformSQLEditor*> documents(Tformppal& w)
{
    QList<TformSQLEditor*> out;
    for (QMdiSubWindow* sub : w.mdiArea->subWindowList())
        if (auto* doc = qobject_cast<TformSQLEditor*>(sub->widget()))
            out << doc;
    return out;
}
} // namespace

TEST(SQLEditorMainWindow, OpensDocumentsFromTheActionAndTheCommandLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.sql"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("select 'caf\xC3\xA9' as a;\r\n-- \x01 control\r\n");
    f.close();

    Tformppal window;
    window.Action(QStringLiteral("actSqlEditor"))->trigger();
    ASSERT_EQ(documents(window).size(), 1);
    EXPECT_EQ(documents(window)[0]->windowTitle(), QStringLiteral("SQL editor"));
    EXPECT_TRUE(window.TraceSQL && window.vitaSQL);
    // The editor getting the focus switches the edit menu on.
    window.DisableEditMenu();
    QFocusEvent focus(QEvent::FocusIn);
    QApplication::sendEvent(documents(window)[0]->fraecSQL->SynecSQL, &focus);
    EXPECT_TRUE(window.Action(EditMenuActionNames().first())->isEnabled());

    window.CheckParam(path);
    ASSERT_EQ(documents(window).size(), 2);
    TformSQLEditor* doc = documents(window)[1];
    EXPECT_EQ(doc->DFilename(), path);
    EXPECT_EQ(doc->fraecSQL->SynecSQL->Text(), QString::fromUtf8("select 'caf\xC3\xA9' as a;\r\n-- \x01 control\r\n"));
    EXPECT_FALSE(doc->fraecSQL->SynecSQL->Modified());
    window.CheckParam(path);   // already open: no second copy
    EXPECT_EQ(documents(window).size(), 2);

    // Bookmarks 0-9 with their gutter image and hint; double-click marking of a word.
    TframeecSQL* frame = doc->fraecSQL;
    frame->SynecSQL->setCursorPosition(1, 0);
    frame->ToggleBookmark(3);
    EXPECT_EQ(frame->BookmarkLine(3), 1);
    EXPECT_EQ(frame->BookmarkImage(3), 11);
    EXPECT_EQ(frame->BookmarkHint(3), QStringLiteral("Bookmark 3"));
    frame->SynecSQL->setCursorPosition(0, 0);
    frame->GotoBookmark(3);
    int line = -1, index = -1;
    frame->SynecSQL->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    frame->ToggleBookmark(3);
    EXPECT_EQ(frame->BookmarkLine(3), -1);
    EXPECT_EQ(frame->BookmarkImage(3), -1);
    EXPECT_TRUE(frame->BookmarkHint(3).isEmpty());
    frame->SynecSQL->SetText(QStringLiteral("select a$b, A$B, xa$b from t where a$b = 'a$b'"));
    EXPECT_EQ(frame->MarkWord(QStringLiteral("A$B")), 4);
    EXPECT_EQ(frame->MarkWord(QString()), 0);

    // Ctrl+J: the word list narrowed to the word before the caret; a "()" item leaves the caret
    // between the brackets.
    frame->SynecSQL->SetText(QStringLiteral("select no"));
    frame->SynecSQL->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    frame->ShowKeywordCompletion();
    QTreeWidget* list = frame->AutoCompletePopupSQL->List();
    QTreeWidgetItem* now = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        EXPECT_TRUE(list->topLevelItem(i)->text(0).startsWith(QStringLiteral("NO"), Qt::CaseInsensitive));
        if (list->topLevelItem(i)->data(0, Qt::UserRole).toString() == QLatin1String("NOW()"))
            now = list->topLevelItem(i);
    }
    ASSERT_TRUE(now);
    list->setCurrentItem(now);
    now->setSelected(true);
    frame->AutoCompletePopupSQL->Complete();
    EXPECT_EQ(frame->SynecSQL->Text(), QStringLiteral("select NOW()"));
    EXPECT_EQ(frame->SynecSQL->CaretPos(), 11);

    for (QMdiSubWindow* sub : window.mdiArea->subWindowList())
        if (auto* d = qobject_cast<TformSQLEditor*>(sub->widget()))
            d->AskSave = [](const QString&) { return 0; };
    window.mdiArea->closeAllSubWindows();
    EXPECT_TRUE(window.mdiArea->subWindowList().isEmpty());
}
