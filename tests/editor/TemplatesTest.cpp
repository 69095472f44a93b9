// The template store: which tabs and files a folder tree gives, description lines, where a
// template is saved and which names are refused, and the first copy of the shipped templates.
#include "editor/Templates.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Creates the missing parent folders first, because QFile::open does not make them; that is how
// "DDL/c.sql" can be written into an empty root. The file is closed when f goes out of scope, so
// its text is on disk before the caller scans. A failed ASSERT here leaves only this helper; the
// calling test runs on with the failure recorded.
void touch(const QString& path, const QByteArray& text = "select 1;\n")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Keeps the order of the tabs, so comparing with a list checks their sequence as well as their
// names.
QStringList names(const QList<TTemplateCategory>& tabs)
{
    QStringList out;
    for (const auto& t : tabs)
        out << t.name;
    return out;
}

QStringList captions(const QList<TTemplateItem>& items)
{
    QStringList out;
    for (const auto& i : items)
        out << i.caption + QLatin1Char('/') + QString::number(i.image);
    return out;
}

} // namespace

TEST(TemplateStore, ScanLayouts)
{
    // One folder tree and the scan expected from it. Both expected lists are compared in order, so
    // sorting is part of what each case fixes.
    struct Case {
        const char* what;
        QStringList files;
        QStringList tabs;
        QStringList items;  // of the first tab, caption/image
    };
    // Files lying in the root itself come under "General", ahead of the subfolders, but only when
    // there is a subfolder too: with files alone the tab list stays empty and the items are still
    // filled. Without root files there is no "General", and the items are those of "DDL", so "d"
    // is absent. Dot files and dot folders give nothing. An .sql file has image 1, a .txt file 0,
    // and only the last suffix is cut: "z.tar.sql" becomes "z.tar".
    const Case cases[] = {
        {"files and a subfolder", {"a.sql", "b.txt", "DDL/c.sql", ".hidden.sql", ".git/x.sql"},
         {"General", "DDL"}, {"a/1", "b/0"}},
        {"only subfolders", {"DDL/c.sql", "DML/d.SQL"}, {"DDL", "DML"}, {"c/1"}},
        {"only files", {"a.sql", "z.tar.sql"}, {}, {"a/1", "z.tar/1"}},
        {"empty", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh root for each case, removed at the end of the pass, keeps the files of one
        // layout out of the next scan.
        QTemporaryDir root;
        for (const QString& f : c.files)
            touch(root.filePath(f));
        const TTemplateScan scan = TTemplateStore::Scan(root.path());
        EXPECT_EQ(names(scan.tabs), c.tabs);
        EXPECT_EQ(captions(scan.items), c.items);
    }
    // A folder that does not exist scans like an empty one.
    const TTemplateScan missing = TTemplateStore::Scan(QStringLiteral("/nonexistent/templates"));
    EXPECT_TRUE(missing.tabs.isEmpty());
    EXPECT_TRUE(missing.items.isEmpty());
}

TEST(TemplateStore, Descriptions)
{
    struct Case {
        const char* text;
        const char* description;
    };
    // The description starts after "Description: " and ends at the first "|" or line end. The
    // blank before the bar is kept, giving "Make a table ", while the CR of a CR LF break is not
    // part of "Sizes". With two description lines the first one counts.
    const Case cases[] = {
        {"-- Description: Make a table | x\nselect 1", "Make a table "},
        {"select 1\r\n/* Description: Sizes\r\n*/", "Sizes"},
        {"a | b Description: c", ""},  // the "|" comes before: nothing
        {"select 1", ""},
        {"Description: first\nDescription: second", "first"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TTemplateStore::DescriptionOf(QString::fromUtf8(c.text)), QString::fromUtf8(c.description)) << c.text;

    QTemporaryDir root;
    touch(root.filePath("plain.sql"), "select 1");
    // The second argument is the fallback: it comes back both for a file without a description
    // line and, below, for a file that was never created.
    EXPECT_EQ(TTemplateStore::DescriptionOfFile(root.filePath("plain.sql"), QStringLiteral("plain")),
              QStringLiteral("plain"));
    EXPECT_EQ(TTemplateStore::DescriptionOfFile(root.filePath("gone.sql"), QStringLiteral("gone")),
              QStringLiteral("gone"));
}

TEST(TemplateStore, SaveCreateDelete)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("templates");  // missing until the first save
    QString error;
    // "General" stands for the root itself, not for a subfolder of that name: t0 is read back
    // below from root + "/t0.sql". The "é" shows that saving and reading agree on the encoding.
    ASSERT_TRUE(TTemplateStore::SaveTemplate(root, QStringLiteral("General"), QStringLiteral("t0"),
                                             QStringLiteral("select 'é';"), &error))
        << error.toStdString();
    ASSERT_TRUE(TTemplateStore::CreateCategory(root, QStringLiteral("DDL"), &error)) << error.toStdString();
    // A category that already exists is refused, unlike a template, which a second save replaces.
    EXPECT_FALSE(TTemplateStore::CreateCategory(root, QStringLiteral("DDL"), &error));
    ASSERT_TRUE(TTemplateStore::SaveTemplate(root, QStringLiteral("DDL"), QStringLiteral("t1"),
                                             QStringLiteral("create table x (a int);"), &error));
    QString text;
    ASSERT_TRUE(TTemplateStore::ReadTemplate(root + QStringLiteral("/DDL/t1.sql"), text, &error));
    EXPECT_EQ(text, QStringLiteral("create table x (a int);"));
    ASSERT_TRUE(TTemplateStore::ReadTemplate(root + QStringLiteral("/t0.sql"), text, &error));
    EXPECT_EQ(text, QStringLiteral("select 'é';"));
    // Saving again replaces the file; no temporary file is left beside it.
    ASSERT_TRUE(TTemplateStore::SaveTemplate(root, QStringLiteral("DDL"), QStringLiteral("t1"), QStringLiteral("v2"), &error));
    // Hidden files are listed too, so a leftover temporary file with a leading dot would also fail
    // the comparison.
    EXPECT_EQ(QDir(root + QStringLiteral("/DDL")).entryList(QDir::Files | QDir::Hidden), QStringList{"t1.sql"});
    const TTemplateScan scan = TTemplateStore::Scan(root);
    // "General" appears here because t0.sql lies in the root beside the DDL folder.
    EXPECT_EQ(names(scan.tabs), (QStringList{"General", "DDL"}));

    EXPECT_TRUE(TTemplateStore::DeleteTemplate(root + QStringLiteral("/DDL/t1.sql"), &error));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/DDL/t1.sql")));
    // The wanted state is already reached, so deleting a missing file counts as success.
    EXPECT_TRUE(TTemplateStore::DeleteTemplate(root + QStringLiteral("/DDL/t1.sql"), &error));  // already gone

    // A folder that cannot be written reports the error.
    touch(dir.filePath("blocker"));
    // The root given here is a plain file, so no folder for "X" can be made below it, whatever
    // rights the test runs with.
    EXPECT_FALSE(TTemplateStore::SaveTemplate(dir.filePath("blocker"), QStringLiteral("X"), QStringLiteral("t"),
                                              QStringLiteral("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TemplateStore, NamesThatWouldLeaveTheFolderAreRefused)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("templates");
    // The root is made beforehand so that the emptiness check at the end looks at a real folder.
    QDir().mkpath(root);
    // Covers both kinds of slash, the two special folder names, a leading dot, empty and blank
    // names, and a control character.
    const char* bad[] = {"../x", "a/b", "a\\b", "..", ".", ".hidden", "", "  ", "tab\there"};
    // Each name is tried as a template name, as a new category and as the category of a save,
    // since all three become part of a path. The error string is new for each name, so a message
    // from the previous name cannot satisfy the check.
    for (const char* name : bad) {
        QString error;
        EXPECT_FALSE(TTemplateStore::SaveTemplate(root, QStringLiteral("General"), QString::fromUtf8(name),
                                                  QStringLiteral("x"), &error)) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
        EXPECT_FALSE(TTemplateStore::CreateCategory(root, QString::fromUtf8(name), &error)) << name;
        EXPECT_FALSE(TTemplateStore::SaveTemplate(root, QString::fromUtf8(name), QStringLiteral("ok"),
                                                  QStringLiteral("x"), &error)) << name;
    }
    // Looks one level above the root: a save that followed "../x" would leave a second entry
    // beside "templates".
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"templates"});
    EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    // Names with dots, blanks and other letters inside are fine.
    QString error;
    // The dot in "v1.2 größe" does not count as a suffix: ".sql" is appended to the whole name.
    EXPECT_TRUE(TTemplateStore::SaveTemplate(root, QStringLiteral("General"), QStringLiteral("v1.2 größe"),
                                             QStringLiteral("x"), &error));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/v1.2 größe.sql")));
}

TEST(TemplateStore, RootDirCopiesTheShippedTemplatesOnce)
{
    QTemporaryDir dir;
    // The user folders and the environment variable are process-wide, so both are set back at the
    // end; otherwise later tests in the same run would still use this temporary folder.
    AppPaths::setUserDirs(dir.filePath("config"), dir.filePath("data"));
    qputenv("TESSALY_SHARE_DIR", TESSALY_SOURCE_RESOURCES);
    const QString root = TTemplateStore::RootDir(QString());
    EXPECT_EQ(root, dir.filePath("data/templates"));
    const TTemplateScan scan = TTemplateStore::Scan(root);
    // Stops the test before first() is called on an empty list, which QList does not allow.
    ASSERT_FALSE(scan.tabs.isEmpty());
    EXPECT_EQ(scan.tabs.first().name, QStringLiteral("General"));
    ASSERT_FALSE(scan.items.isEmpty());
    // A shipped template the user deleted stays deleted.
    const QString first = scan.items.first().path;
    // The file has to be gone before RootDir runs again: that second call is the one that could
    // copy it back.
    ASSERT_TRUE(QFile::remove(first));
    EXPECT_EQ(TTemplateStore::RootDir(QString()), root);
    EXPECT_FALSE(QFile::exists(first));
    // "TemplateDir" wins when it names an existing folder.
    EXPECT_EQ(TTemplateStore::RootDir(dir.path()), QDir::cleanPath(dir.path()));
    // A folder that does not exist is passed over, and the result is the user's template folder
    // again.
    EXPECT_EQ(TTemplateStore::RootDir(dir.filePath("missing")), root);
    qunsetenv("TESSALY_SHARE_DIR");
    AppPaths::setUserDirs(QString(), QString());
}
