// The main window's documents: opening by kind and path, saving, Save all, the close question
// and projects, driven through the window's own commands.
#include "app/Formppal.h"
#include "app/MailExampleMainForm.h"
#include "editor/FormEditorEX.h"
#include "editor/FormSQLEditor.h"
#include "editor/FrameecSQL.h"
#include "session/ErrorReport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include "DocumentTestFiles.h"
#include "MainWindowTest.h"

#include <gtest/gtest.h>

namespace {

using DocumentsTest = MainWindowTest;

} // namespace

// A shown main window destroyed with documents open.
TEST(DocumentsWindow, DestroyedWhileShownWithDocuments)
{
    Tformppal w;
    w.show();
    w.Action("actSqlEditor")->trigger();
    w.Action("actHTMLDocument")->trigger();
    QApplication::processEvents();
}

TEST_F(DocumentsTest, OneDocumentPerFileWhateverTheSpelling)
{
    QDir(dir.path()).mkdir("d");
    const QString abs = dir.filePath("d/x.sql");
    writeFile(abs, "select 1;\r\n");
    writeFile(dir.filePath("d/X.sql"), "select 2;\n");
    QFile::link(abs, dir.filePath("link.sql"));
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    w.CheckParam("./d/x.sql");
    w.CheckParam(abs);
    w.CheckParam("link.sql");
    EXPECT_EQ(documents(), 1);
    w.CheckParam("d/X.sql"); // letter case makes another file
    EXPECT_EQ(documents(), 2);
    QDir::setCurrent(saved);
    EXPECT_EQ(w.MRUList.first(), dir.filePath("d/X.sql"));

    // Missing, folder and binary paths: one message each, nothing opens.
    w.CheckParam(dir.filePath("none.sql"));
    w.CheckParam(dir.filePath("d"));
    writeFile(dir.filePath("bin.php"), QByteArray("\x7f" "ELF\0\0\0", 7));
    w.CheckParam(dir.filePath("bin.php"));
    ASSERT_EQ(errors.texts().size(), 3);
    EXPECT_EQ(errors.texts()[0], "Unable to find " + dir.filePath("none.sql"));
    EXPECT_EQ(documents(), 2);
}

TEST_F(DocumentsTest, CodeFilesOpenUnmodifiedAndSaveUnchanged)
{
    const QString php = dir.filePath("page.php");
    const QByteArray bytes = "<?php echo 'h\xc3\xa9llo'; ?>\r\n<p>\xe2\x82\xac</p>\n";
    writeFile(php, bytes);
    w.CheckParam(php);
    auto* doc = qobject_cast<TformEditorEX*>(w.ActiveDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->SyntaxMemo->Modified());
    EXPECT_EQ(doc->DFileType(), ".php");
    w.Action("actSave")->trigger();
    EXPECT_EQ(readFile(php), bytes);
    EXPECT_TRUE(proposals.isEmpty()); // a named document saves without asking

    // Save as, then the new name is the document's file.
    nextFile = dir.filePath("copy.php");
    doc->SyntaxMemo->setFocus();
    w.Action("actSaveAs")->trigger();
    EXPECT_EQ(readFile(nextFile), bytes);
    EXPECT_EQ(doc->SyntaxMemo->Hint, nextFile);
}

// A script saved with the "Unicode" setting (UTF-16 with its byte-order mark) opens again in the
// SQL editor and saves unchanged.
TEST_F(DocumentsTest, Utf16ScriptsOpenAndSaveUnchanged)
{
    w.edEncoding = "Unicode";
    const QString path = dir.filePath("wide.sql");
    const QByteArray bytes("\xFF\xFEs\0e\0l\0 \0\xAC\x20\r\0\n\0", 16);
    writeFile(path, bytes);
    w.CheckParam(path);
    auto* sql = qobject_cast<TformSQLEditor*>(w.ActiveDocument());
    ASSERT_NE(sql, nullptr);
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();
    EXPECT_EQ(sql->fraecSQL->SynecSQL->Text(), QString::fromUtf8("sel \xE2\x82\xAC\r\n"));
    sql->fraecSQL->SynecSQL->setFocus();
    w.Action("actSave")->trigger();
    EXPECT_EQ(readFile(path), bytes);
}

TEST_F(DocumentsTest, NewDocumentsSaveAllAndTheCloseQuestion)
{
    w.Action("actXMLDocument")->trigger();
    auto* xml = qobject_cast<TformEditorEX*>(w.ActiveDocument());
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->SyntaxMemo->Text().contains("<PACKAGE>"));
    w.CheckParam([this] {
        writeFile(dir.filePath("a.sql"), "select 1;\n");
        return dir.filePath("a.sql");
    }());
    auto* sql = qobject_cast<TformSQLEditor*>(w.ActiveDocument());
    ASSERT_NE(sql, nullptr);
    sql->fraecSQL->SynecSQL->SetText("select 2;\n");

    // Save all goes from the last window to the first; a cancelled dialog stops it.
    nextFile.clear();
    EXPECT_FALSE(w.SaveAllDocuments());
    EXPECT_EQ(readFile(dir.filePath("a.sql")), "select 2;\n");
    ASSERT_EQ(proposals.size(), 1);
    EXPECT_EQ(filters.last(), "XML files (*.xml)|*.xml");

    // Closing the modified unnamed editor asks; Cancel keeps it, No lets it go.
    xml->SyntaxMemo->SetText("<a/>");
    answer = -1;
    EXPECT_FALSE(xml->parentWidget()->close());
    EXPECT_EQ(questions.last(), "Save editor to '" + xml->windowTitle() + "'?");
    answer = 0;
    EXPECT_TRUE(xml->parentWidget()->close());
}

TEST_F(DocumentsTest, ProjectsOpenListAddRemoveAndAskBeforeClosing)
{
    const QString prj = dir.filePath("p.myprj");
    const QString x = dir.filePath("b.xml"), s = dir.filePath("a.sql"), gone = dir.filePath("gone.txt");
    writeFile(x, "<a/>");
    writeFile(s, "select 1;");
    writeFile(prj, ("[FILES]\r\n" + x + "\r\n" + s + "\r\n" + gone + "\r\n").toUtf8());
    w.CheckParam(prj);
    ASSERT_TRUE(w.ProjectShown());
    QTreeWidgetItem* root = w.trviProjects->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "p.myprj");
    ASSERT_EQ(root->childCount(), 3);
    // Files in reverse order; a missing file is marked.
    EXPECT_EQ(root->child(0)->text(0), "gone.txt (missing)");
    EXPECT_EQ(root->child(1)->text(0), "a.sql");
    EXPECT_EQ(root->child(2)->text(0), "b.xml");

    // A double click opens a file; on a file already open it says so and opens nothing.
    QStringList told;
    w.ShowInformation = [&told](const QString& text) { told << text; };
    const int before = documents();
    emit w.trviProjects->itemDoubleClicked(root->child(1), 0);
    EXPECT_EQ(documents(), before + 1);
    EXPECT_TRUE(told.isEmpty());
    emit w.trviProjects->itemDoubleClicked(root->child(1), 0);
    EXPECT_EQ(documents(), before + 1);
    EXPECT_EQ(told, QStringList{"File is already open!!"});

    // Add a file with the same name in another folder; remove matches the full path.
    QDir(dir.path()).mkdir("sub");
    const QString s2 = dir.filePath("sub/a.sql");
    writeFile(s2, "select 2;");
    nextFile = s2;
    w.AddFileToProject();
    w.trviProjects->setCurrentItem(root->child(1));
    w.RemoveFileFromProject();
    EXPECT_EQ(readFile(prj), ("[FILES]\r\n" + x + "\r\n" + gone + "\r\n" + s2 + "\r\n").toUtf8());
    EXPECT_EQ(w.fProjects, (QStringList{x, gone, s2}));

    // Close asks first; Cancel keeps the project.
    answer = -1;
    w.Action("actCloseProjects")->trigger();
    EXPECT_TRUE(w.ProjectShown());
    answer = 1;
    w.Action("actCloseProjects")->trigger();
    EXPECT_FALSE(w.ProjectShown());
    EXPECT_TRUE(QFile::exists(prj));
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join('\n').toStdString();
}


TEST_F(DocumentsTest, SendMailAttachesTheDocumentsFullPath)
{
    const QString php = dir.filePath("mail.php");
    writeFile(php, "<?php ?>");
    w.CheckParam(php);
    auto* doc = qobject_cast<TformEditorEX*>(w.ActiveDocument());
    ASSERT_NE(doc, nullptr);
    doc->SyntaxMemo->setFocus();
    QString attachments, subject;
    QTimer::singleShot(0, &w, [&] {
        auto* form = qobject_cast<TMailExampleMainForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        attachments = form->AttachmentMemo->toPlainText();
        subject = form->SubjectEdit->text();
        form->reject();
    });
    w.Action("actSendMail")->trigger();
    EXPECT_EQ(attachments.trimmed(), php);
    EXPECT_EQ(subject, php);
}
