// Script extraction: file names, name filters, files and texts, errors and dependency links.
#include "sync/engine/DBStructure.h"
#include "sync/engine/DependObj.h"
#include "sync/engine/TblData.h"
#include "sync/engine/parser/MySQLParser.h"
#include "sync/engine/parser/MySQLScriptExtract.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE returns from the function it stands in, so it needs this void helper. When the open
// fails, the helper records a fatal failure and returns, and the calling test runs on. The
// destructor of f closes the file, so the text is on disk before an extraction opens it.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A structure with an extractor attached to it. The structure is declared first because the
// extractor holds its address and must be destroyed before it. The error listener captures this,
// so a Side has to stay where it was built and must not be copied or moved.
struct Side {
    TDBStructure structure;
    TMySQLScriptExtract extract;
    QStringList errors;
    Side()
    {
        structure.SetDatabaseType(dbMySQL);
        // The object name becomes part of the error texts; FileNameLists expects
        // "(TMySQLScriptExtract) extractMaster" at the end of a message.
        extract.setObjectName(QStringLiteral("extractMaster"));
        extract.SetOnErrorMessage([this](QObject*, const QString& t) { errors << t; });
        extract.SetDBStructure(&structure);
    }
    TObjs* objs() { return structure.Metadata(); }
};

} // namespace

TEST(ParserExtract, FileNameLists)
{
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    writeFile(d + "a.sql", "");
    writeFile(d + "b.sql", "");
    writeFile(d + "c.txt", "");
    QDir().mkdir(d + "sub.sql"); // a folder is no script

    // One list serves all the calls, which shows that SplitFileNames replaces the content: after
    // two names, the mask "*.none" has to leave it empty.
    QStringList list;
    TCustomScriptExtract::SplitFileNames(d + "a.sql", list);
    EXPECT_EQ(list, QStringList{d + "a.sql"});
    TCustomScriptExtract::SplitFileNames("\"" + d + "a.sql\" \"" + d + "b.sql\"", list);
    EXPECT_EQ(list, (QStringList{d + "a.sql", d + "b.sql"}));
    // The mask yields names in sorted order and leaves out c.txt as well as the folder sub.sql,
    // although the folder's name fits the mask.
    TCustomScriptExtract::SplitFileNames(d + "*.sql", list);
    EXPECT_EQ(list, (QStringList{d + "a.sql", d + "b.sql"}));
    TCustomScriptExtract::SplitFileNames(d + "*.none", list);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(TCustomScriptExtract::JoinFileNames({"a.sql", "b.sql"}), QStringLiteral("\"a.sql\" \"b.sql\""));

    Side side;
    // A mask that fits no file leaves no names at all, which is reported differently from a plain
    // name whose file is absent. The latter stays in the list and fails when it is to be read.
    side.extract.SetScriptFileName(d + "*.none");
    EXPECT_FALSE(side.extract.ExtractDatabase());
    EXPECT_EQ(side.errors.value(0), QStringLiteral("ScriptFileName(s) is empty. (TMySQLScriptExtract) extractMaster"));
    side.errors.clear();
    side.extract.SetScriptFileNames({d + "missing.sql"});
    EXPECT_FALSE(side.extract.ExtractDatabase());
    EXPECT_EQ(side.errors.value(0), QStringLiteral("File not found: ") + d + "missing.sql");
}

TEST(ParserExtract, NameMasks)
{
    // A wildcard, "*" or "%", counts at one end of the pattern with some text beside it: "O%S" and
    // a bare "%" match nothing. Case matters, so "orders" does not fit "ORD%". With "%AB" the name
    // AB_AB must be compared at its end, since AB also stands at its start.
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    } cases[] = {
        {"ORDERS", "ORD*", true}, {"CUSTOMERS", "ORD*", false}, {"ORDERS", "*S", true},
        {"CUSTOMERS", "*S", true}, {"AB_AB", "%AB", true}, {"orders", "ORD%", false},
        // A pattern without wildcard names one object exactly.
        {"ORDERS", "ORDERS", true}, {"ORDERS2", "ORDERS", false},
        {"ORDERS", "O%S", false}, {"ORDERS", "%", false}, {"ORDERS", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TCustomExtract::MatchesMask(QLatin1String(c.name), QLatin1String(c.pattern)), c.match)
            << c.name << " " << c.pattern;

    Side side;
    side.extract.SetExcludeObjsNames({"TMP_%"});
    // The blanks around both masks have to be trimmed, otherwise "B%  " would not let B1 through.
    // TMP_A is on both lists to show which one decides.
    side.extract.SetIncludeObjsNames({"  TMP_A", "B%  "});
    EXPECT_FALSE(side.extract.AcceptObjName("TMP_A", dboTable)); // exclusion wins
    EXPECT_TRUE(side.extract.AcceptObjName("B1", dboTable));
    EXPECT_FALSE(side.extract.AcceptObjName("A", dboTable));
    // With a prefix set, a table must pass the masks and also begin with the prefix: B2 fits "B%"
    // but lacks "B1". The same name is accepted for an index, because the prefix is not asked of
    // that kind.
    side.structure.Setdb_prefix(QStringLiteral("B1"));
    EXPECT_TRUE(side.extract.AcceptObjName("B1X", dboTable));
    EXPECT_FALSE(side.extract.AcceptObjName("B2", dboTable));
    EXPECT_TRUE(side.extract.AcceptObjName("B2", dboIndex));
}

TEST(ParserExtract, FiltersDecideWhatIsFiled)
{
    Side side;
    side.extract.SetExcludeObjsNames({"tmp_%"});
    // Both tables have a key named k, so the owning table alone tells the keys apart. The key of
    // the excluded table has to be dropped along with it.
    ASSERT_TRUE(side.extract.ExtractDatabase(QStringList{
        "CREATE TABLE tmp_x (a int, KEY k (a));", "CREATE TABLE keep (a int, KEY k (a));"}));
    EXPECT_EQ(side.objs()->FindTable("tmp_x"), nullptr);
    EXPECT_NE(side.objs()->FindTable("keep"), nullptr);
    EXPECT_EQ(side.objs()->TableIndexes("tmp_x").size(), 0);
    EXPECT_EQ(side.objs()->TableIndexes("keep").size(), 1);
}

TEST(ParserExtract, FilesAndTexts)
{
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    // The unknown type stands on the second line, hence PosY 2 and "Line:2" below. The statement
    // before it is valid and still files table p.
    writeFile(d + "1.sql", "CREATE TABLE p (id int NOT NULL, PRIMARY KEY (id));\nCREATE TABLE broken (a nosuchtype);\n");
    // The foreign key points to a table from the other file, so it can be linked only after both
    // files have been read.
    writeFile(d + "2.sql", "CREATE TABLE c (pid int, CONSTRAINT fk FOREIGN KEY (pid) REFERENCES p (id));\n");

    Side side;
    side.extract.SetScriptFileName(d + "*.sql");
    EXPECT_FALSE(side.extract.ExtractDatabase());
    // The second file is still read, but nothing is linked after an error.
    EXPECT_NE(side.objs()->FindTable("c"), nullptr);
    EXPECT_EQ(side.objs()->FindTable("broken"), nullptr);
    EXPECT_EQ(side.objs()->FindTable("p")->UseIn().Count(), 0);
    ASSERT_TRUE(side.extract.MsgManager()->IsErr());
    EXPECT_EQ(side.extract.MsgManager()->Messages()[0]->FileName, d + "1.sql");
    EXPECT_EQ(side.extract.MsgManager()->Messages()[0]->PosY, 2);
    ASSERT_EQ(side.errors.size(), 1);
    EXPECT_TRUE(side.errors[0].contains(QStringLiteral("Script: ") + d + "1.sql Line:2"));

    // Opening with WriteOnly truncates the file, so the broken statement is gone. The same
    // extractor runs again with its file mask unchanged and must not carry over the error of the
    // first run.
    writeFile(d + "1.sql", "CREATE TABLE p (id int NOT NULL, PRIMARY KEY (id));\n");
    EXPECT_TRUE(side.extract.ExtractDatabase());
    EXPECT_GT(side.objs()->FindTable("p")->UseIn().Count(), 0);

    // A text replaces what the last extraction left.
    EXPECT_TRUE(side.extract.ExtractDatabase(QStringList{"CREATE TABLE only_me (a int);"}));
    EXPECT_EQ(side.objs()->Tbl.Count(), 1);
    EXPECT_EQ(side.objs()->ExtractFrom, efScript);
}

TEST(ParserExtract, LoadScriptEventAndLogs)
{
    Side side;
    QStringList log;
    side.extract.OnLogNextLine = [&](QObject*, const QString& t) { log << t; };
    // The handler supplies the script in place of a file; this test writes none to disk. It fills
    // the text for both names but sets loaded for virtual.sql alone, so other.sql is reported and
    // the whole extraction returns false, while the table of the first script stays filed.
    side.extract.OnLoadScript = [](QObject*, const QString& name, QStringList& script, bool& loaded) {
        script = QStringList{QStringLiteral("CREATE TABLE from_event (a int);")};
        loaded = name == QLatin1String("virtual.sql");
    };
    side.extract.SetScriptFileNames({"virtual.sql", "other.sql"});
    EXPECT_FALSE(side.extract.ExtractDatabase());
    EXPECT_NE(side.objs()->FindTable("from_event"), nullptr);
    EXPECT_TRUE(side.errors.contains(QStringLiteral("Script not load: other.sql")));
    EXPECT_TRUE(log.contains(QStringLiteral("Table: from_event"))) << log.join('\n').toStdString();

    Side unlinked;
    unlinked.extract.SetDBStructure(nullptr);
    EXPECT_FALSE(unlinked.extract.ExtractDatabase());
    EXPECT_TRUE(unlinked.errors.value(0).startsWith(QStringLiteral("DBStructure not assigned. (TMySQLScriptExtract)")));
}
