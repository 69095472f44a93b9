// Document files without a window: path keys, routing by extension, open problems, the output
// pane's text, the project file and the main window's start texts.
#include "app/DocumentFiles.h"
#include "app/MainStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "DocumentTestFiles.h"

#include <gtest/gtest.h>


// Exercises the document helpers on real files in temporary folders, with no window involved. The
// path key decides whether two spellings mean one file, the extension decides the kind of
// document, and the open check returns an empty string or a message. The project file is tested as
// a sequence in which each operation works on what the one before it left, with the exact bytes
// compared after every step. The output log and the stored start texts are checked through their
// resulting text.
TEST(DocumentFiles, TwoSpellingsOfOneFileGiveOneKeyCaseMatters)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("d"));
    const QString abs = dir.filePath(QStringLiteral("d/x.sql"));
    writeFile(abs, "select 1;\n");
    writeFile(dir.filePath(QStringLiteral("d/X.sql")), "select 2;\n");
    // A symbolic link, so the key has to follow links to the target and not just tidy the path.
    QFile::link(abs, dir.filePath(QStringLiteral("link.sql")));
    // The current folder belongs to the whole process, and the relative spellings below depend on
    // it. It is put back at the end so that later tests do not run in a deleted folder.
    const QString saved = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(DocumentPathKey(QStringLiteral("./d/x.sql")), DocumentPathKey(abs));
    EXPECT_EQ(DocumentPathKey(QStringLiteral("d/../d/x.sql")), DocumentPathKey(abs));
    EXPECT_EQ(DocumentPathKey(QStringLiteral("link.sql")), DocumentPathKey(abs));
    // This needs a file system that tells letter case apart; otherwise x.sql and X.sql would be
    // the same file.
    EXPECT_NE(DocumentPathKey(QStringLiteral("d/X.sql")), DocumentPathKey(abs));
    // A file that does not exist keys on its cleaned absolute path.
    EXPECT_EQ(DocumentPathKey(QStringLiteral("./d/none.sql")), DocumentPathKey(abs).replace("x.sql", "none.sql"));
    QDir::setCurrent(saved);
}

TEST(DocumentFiles, RoutingByExtension)
{
    // Only the last extension counts, in any letter case: x.sql.bak is code, and the dot in the
    // folder a.sql is ignored. The paths need not exist.
    const struct {
        const char* path;
        TDocumentKind kind;
    } cases[] = {
        {"/a/p.myprj", TDocumentKind::Project}, {"/a/P.MYPRJ", TDocumentKind::Project},
        {"/a/x.sql", TDocumentKind::SQL},       {"rel/x.SQL", TDocumentKind::SQL},
        {"/a/x.php", TDocumentKind::Code},      {"/a/x.sql.bak", TDocumentKind::Code},
        {"/a/noext", TDocumentKind::Code},      {"/a.sql/x.xml", TDocumentKind::Code},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DocumentKindOf(QString::fromUtf8(c.path)), c.kind) << c.path;
}

TEST(DocumentFiles, BadInputGivesOneMessage)
{
    QTemporaryDir dir;
    const QString ok = dir.filePath(QStringLiteral("ok.sql"));
    writeFile(ok, "select 'é';\n");
    // An empty result means that the file can be opened.
    EXPECT_EQ(DocumentOpenProblem(ok), QString());
    EXPECT_EQ(DocumentOpenProblem(dir.filePath(QStringLiteral("none.sql"))),
              QStringLiteral("Unable to find ") + dir.filePath(QStringLiteral("none.sql")));
    EXPECT_TRUE(DocumentOpenProblem(dir.path()).contains(QStringLiteral("folder")));
    const QString binary = dir.filePath(QStringLiteral("b.sql"));
    // The length is given because the literal contains a zero byte; without it the array would end
    // after "abc".
    writeFile(binary, QByteArray("abc\0def", 7));
    EXPECT_TRUE(DocumentOpenProblem(binary).contains(QStringLiteral("not a text file")));
    // Text marked as UTF-16 is full of zero bytes; only a NUL character makes it binary.
    const struct {
        // The byte-order mark gives the byte order for reading pairs. FF FE 00 01 is the single
        // character U+0100 and counts as text, while FF FE 73 00 00 00 6C 00 reads as s, U+0000, l
        // and is binary.
        QByteArray bytes;
        bool text;
    } marked[] = {
        {QByteArray("\xFF\xFEs\0e\0l\0\n\0", 10), true},
        {QByteArray("\xFE\xFF\0s\0e\0l\0\n", 10), true},
        {QByteArray("\xFF\xFE\0\x01", 4), true}, // U+0100, a zero byte in a character
        {QByteArray("\xFF\xFEs\0\0\0l\0", 8), false},
        {QByteArray("\xFE\xFF\0s\0\0\0l", 8), false},
    };
    for (const auto& m : marked) {
        const QString path = dir.filePath(QStringLiteral("u16.sql"));
        writeFile(path, m.bytes);
        EXPECT_EQ(DocumentOpenProblem(path).isEmpty(), m.text) << m.bytes.toHex().constData();
    }
    const QString big = dir.filePath(QStringLiteral("big.sql"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Setting the size avoids writing 100 MiB of data. The inner block closes the file before
        // it is checked.
        ASSERT_TRUE(f.resize(100 * 1024 * 1024));
    }
    EXPECT_TRUE(DocumentOpenProblem(big).contains(QStringLiteral("larger than")));
    const QString locked = dir.filePath(QStringLiteral("locked.sql"));
    writeFile(locked, "select 1;");
    QFile::setPermissions(locked, QFileDevice::WriteOwner);
    // (A user who reads every file, such as root, opens it.)
    if (!QFile(locked).open(QIODevice::ReadOnly)) {
        EXPECT_TRUE(DocumentOpenProblem(locked).startsWith(QStringLiteral("Cannot open ") + locked));
    }
}

TEST(DocumentFiles, OutputPaneTextNewestFirstAndBounded)
{
    TOutputLog log;
    log.Add(OutputEntry(QTime(9, 5, 7), QStringLiteral("SELECT 1")));
    log.Add(OutputEntry(QTime(9, 5, 8), QStringLiteral("SELECT 2\nFROM dual")));
    // The newer entry comes first, and a statement of two lines keeps its own line break under one
    // time stamp.
    EXPECT_EQ(log.Text(), QStringLiteral("[SQL 09:05:08 ] SELECT 2\nFROM dual\n[SQL 09:05:07 ] SELECT 1\n"));
    log.Clear();
    EXPECT_TRUE(log.Text().isEmpty());
    const QString entry(1000, QLatin1Char('s'));
    // Each entry has 1001 to 1004 characters, over two million in all. Whatever is cut to stay
    // within the bound, the newest entry must remain at the front.
    for (int i = 0; i < 2000; ++i)
        log.Add(QString::number(i) + entry);
    EXPECT_LE(log.Text().size(), TOutputLog::MaxChars);
    EXPECT_TRUE(log.Text().startsWith(QStringLiteral("1999s")));
}

TEST(DocumentFiles, ControlFileOperationsAndTheFileTexts)
{
    QTemporaryDir dir;
    const QString prj = dir.filePath(QStringLiteral("p.myprj"));
    ControlFile pf;
    pf.setFileName(prj);
    const QString a = QStringLiteral("/home/u/a.sql"), b = QStringLiteral("/other/a.sql"),
                  c = QStringLiteral("/home/u/ü c.xml"), br = QStringLiteral("/home/[x]/d.sql");
    // operation, expected result, expected file text afterwards
    const struct {
        std::function<int()> op;
        // createFile gives 0 when it creates the file and -1 when one exists. AddFile gives 0, or
        // -1 without a project file. RemovePrjFile and DropFile give 1 when they removed something
        // and 0 otherwise.
        int result;
        // Lines end in CR LF and the text is UTF-8, so ü is the bytes C3 BC. Removing a leaves b,
        // which has the same file name in another folder, so entries match by full path.
        QByteArray text;
    } steps[] = {
        {[&] { return pf.AddFile(a); }, -1, "<missing>"},
        {[&] { return pf.RemovePrjFile(a); }, 0, "<missing>"},
        {[&] { return pf.createFile(); }, 0, "[FILES]\r\n"},
        {[&] { return pf.createFile(); }, -1, "[FILES]\r\n"},
        {[&] { return pf.AddFile(a); }, 0, "[FILES]\r\n/home/u/a.sql\r\n"},
        {[&] { return pf.AddFile(b); }, 0, "[FILES]\r\n/home/u/a.sql\r\n/other/a.sql\r\n"},
        {[&] { return pf.AddFile(c); }, 0, "[FILES]\r\n/home/u/a.sql\r\n/other/a.sql\r\n/home/u/\xc3\xbc c.xml\r\n"},
        {[&] { return pf.AddFile(br); }, 0,
         "[FILES]\r\n/home/u/a.sql\r\n/other/a.sql\r\n/home/u/\xc3\xbc c.xml\r\n/home/[x]/d.sql\r\n"},
        {[&] { return pf.RemovePrjFile(a); }, 1, "[FILES]\r\n/other/a.sql\r\n/home/u/\xc3\xbc c.xml\r\n/home/[x]/d.sql\r\n"},
        {[&] { return pf.DropFile(); }, 1, "<missing>"},
        {[&] { return pf.DropFile(); }, 0, "<missing>"},
    };
    int i = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(s.op(), s.result);
        EXPECT_EQ(readFile(prj), s.text);
        // i was already raised by the trace line, so 9 means the step at index 8, the removal of
        // a. The file then still lists b, c and br, but GetFiles leaves out br because of its
        // bracket.
        if (i == 9) { // before the drop: entries with "[" are not files
            EXPECT_EQ(pf.GetFiles(), (QStringList{b, c}));
        }
    }
    EXPECT_TRUE(pf.GetFiles().isEmpty());
    // No temporary file is left beside the project or in the current folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_FALSE(QFile::exists(QStringLiteral("prj.tmp")));
    // An existing project file is kept by createFile.
    writeFile(prj, "[FILES]\r\n/k.sql\r\n");
    EXPECT_EQ(pf.createFile(), -1);
    EXPECT_EQ(pf.GetFiles(), QStringList{QStringLiteral("/k.sql")});
}

TEST(DocumentFiles, ProjectImagesAndStartTexts)
{
    EXPECT_EQ(ProjectFileImage(QStringLiteral("/a/b.xml")), 84);
    EXPECT_EQ(ProjectFileImage(QStringLiteral("/a/b.TXT")), 85);
    EXPECT_EQ(ProjectFileImage(QStringLiteral("/a/b.php")), 98);
    EXPECT_EQ(ProjectFileImage(QStringLiteral("/a/b.Java")), 97);
    EXPECT_EQ(ProjectFileImage(QStringLiteral("/a/b.sql")), 18);

    TmxStorage& store = MainStorage();
    const char* const names[] = {"mxItemProc",    "mxItemFunct",   "mxtemplatehtml",
                                 "mxtemplatephp", "mxtemplatexml", "mxtemplatejava"};
    // Stops the test here on a wrong count, since the loop below fetches items by index.
    ASSERT_EQ(store.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(store.ItemByIndex(i)->Name(), QString::fromLatin1(names[i]));
        EXPECT_EQ(store.ItemByIndex(i)->Compression(), clDefault);
    }
    // The extension is matched in any letter case, and one without a template gives an empty name.
    EXPECT_EQ(CodeTemplateFileName(QStringLiteral(".HTM")), QStringLiteral("templatehtml.txt"));
    EXPECT_EQ(CodeTemplateFileName(QStringLiteral(".sql")), QString());
    const QString xml = StoredText(QStringLiteral("templatexml.txt"));
    EXPECT_EQ(xml, QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<PACKAGE>\r\n</PACKAGE>"));
    // The Java start text ends with the whole PHP one, so a change to the PHP text has to be made
    // in both.
    EXPECT_TRUE(StoredText(QStringLiteral("templatejava.txt")).endsWith(StoredText(QStringLiteral("templatephp.txt"))));
    EXPECT_TRUE(StoredText(QStringLiteral("templatephp.txt")).contains(QStringLiteral("TemplateBeginEditable name=\"doctitle\"")));
    EXPECT_TRUE(StoredText(QStringLiteral("templatehtml.txt")).contains(QStringLiteral("<title>Untitled Document</title>")));
    EXPECT_TRUE(StoredText(QStringLiteral("my_procedure.sql")).startsWith(QStringLiteral("CREATE PROCEDURE")));
}
