// The SQL history store ("history.vtd"): recording rules, the newest-100 trim, duplicates,
// masked passwords, file mode and a file that cannot be written.
#include "driver/VirtualTable.h"
#include "editor/SQLHistory.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the history store against a real file in a temporary folder that each Store creates for
// itself. A statement goes in through addRecToHistory, which writes the file, and sqls reads that
// file back through a separate table, so the checks see what is on disk and not what is in memory.
// The history holds a pointer to the table, so the table is declared before it and outlives it.
struct Store {
    QTemporaryDir dir;
    TVirtualTable table;
    THsitory history;
    Store()
    {
        // The columns are set up before the table opens, and the history gets its folder and table
        // before recording is switched on.
        THsitory::SetupTable(table);
        table.Open();
        history.SetPatht(dir.path());
        history.SetTableSQL(&table);
        history.Status = true;
    }
    QStringList sqls() const
    {
        TVirtualTable fresh;
        fresh.LoadFromFile(history.FilePath());
        QStringList out;
        // Column 0 is the SQL text; the user is in column 1 and the time, as text, in column 2.
        for (int r = 0; r < fresh.RecordCount(); ++r)
            out << fresh.Value(r, 0).toString();
        return out;
    }
};

} // namespace

TEST(SQLHistory, FirstAdditionCreatesOwnerOnlyFileWithOneTrimmedRow)
{
    Store s;
    ASSERT_FALSE(QFile::exists(s.history.FilePath()));
    // The user name is 32 characters long and must come back uncut, while the blanks around the
    // SQL are dropped.
    EXPECT_TRUE(s.history.addRecToHistory(QStringLiteral("  SELECT 1  "), QStringLiteral("a_rather_long_user_name_of_32_ch")));
    TVirtualTable fresh;
    fresh.LoadFromFile(s.history.FilePath());
    ASSERT_EQ(fresh.RecordCount(), 1);
    EXPECT_EQ(fresh.Value(0, 0).toString(), QStringLiteral("SELECT 1"));
    EXPECT_EQ(fresh.Value(0, 1).toString(), QStringLiteral("a_rather_long_user_name_of_32_ch"));
    EXPECT_TRUE(QDateTime::fromString(fresh.Value(0, 2).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    const QFileDevice::Permissions perms = QFileInfo(s.history.FilePath()).permissions();
    EXPECT_TRUE(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // A single group or other bit makes this fail, whereas the line above needs both owner bits.
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                          | QFileDevice::WriteOther));
    EXPECT_EQ(s.history.FileName, QStringLiteral("history.vtd"));
}

TEST(SQLHistory, RepeatedStatementMovesToTheEnd)
{
    Store s;
    s.history.addRecToHistory(QStringLiteral("SELECT 1"), QStringLiteral("u"));
    s.history.addRecToHistory(QStringLiteral("SELECT 2"), QStringLiteral("u"));
    // Trimmed, this equals the first row, so that row goes and the statement is added at the end:
    // SELECT 2, SELECT 1.
    s.history.addRecToHistory(QStringLiteral(" SELECT 1\n"), QStringLiteral("u"));
    s.history.addRecToHistory(QStringLiteral("select 2"), QStringLiteral("u"));  // letter case counts
    EXPECT_EQ(s.sqls(), (QStringList{"SELECT 2", "SELECT 1", "select 2"}));
}

TEST(SQLHistory, KeepsNewestHundredBeforeAddition)
{
    Store s;
    // Appending straight to the table passes by the trim, so the file can start with 150 rows.
    for (int i = 1; i <= 150; ++i)
        s.table.Append({QStringLiteral("SELECT %1").arg(i), QStringLiteral("u"), QString()});
    s.table.SaveToFile(s.history.FilePath());
    s.history.addRecToHistory(QStringLiteral("SELECT 'new'"), QStringLiteral("u"));
    const QStringList rows = s.sqls();
    // The trim comes before the addition: rows 51 to 150 stay, which is 100, and the new one makes
    // 101.
    ASSERT_EQ(rows.size(), 101);
    EXPECT_EQ(rows.first(), QStringLiteral("SELECT 51"));
    EXPECT_EQ(rows[99], QStringLiteral("SELECT 150"));
    EXPECT_EQ(rows.last(), QStringLiteral("SELECT 'new'"));
}

TEST(SQLHistory, OffRecordsNothingAndPasswordsAreMasked)
{
    Store s;
    s.history.Status = false;
    s.history.addRecToHistory(QStringLiteral("SELECT 1"), QStringLiteral("u"));
    EXPECT_FALSE(QFile::exists(s.history.FilePath()));
    s.history.Status = true;
    s.history.addRecToHistory(QStringLiteral("CREATE USER 'bob'@'%' IDENTIFIED BY 'S3cret!'"), QStringLiteral("u"));
    s.history.addRecToHistory(QStringLiteral("SET PASSWORD FOR bob = PASSWORD('Other1')"), QStringLiteral("u"));
    // Joining the rows lets one search cover both statements.
    const QString all = s.sqls().join(QLatin1Char('\n'));
    EXPECT_FALSE(all.contains(QStringLiteral("S3cret"))) << qPrintable(all);
    EXPECT_FALSE(all.contains(QStringLiteral("Other1"))) << qPrintable(all);
    // The mask keeps its quotes, so the stored text still shows a string literal there.
    EXPECT_TRUE(all.contains(QStringLiteral("'***'")));
}

TEST(SQLHistory, UnwritableOrDamagedFileIsReportedNotRaised)
{
    Store s;
    // The folder is a file: nothing can be written there.
    const QString blocker = s.dir.filePath(QStringLiteral("blocker"));
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    s.history.SetPatht(blocker);
    // The failure comes back as false with a text in LastError; an exception here would fail the
    // test.
    EXPECT_FALSE(s.history.addRecToHistory(QStringLiteral("SELECT 1"), QStringLiteral("u")));
    EXPECT_FALSE(s.history.LastError().isEmpty());

    // A damaged file is set aside and the history starts again.
    Store t;
    QFile bad(t.history.FilePath());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a table");
    bad.close();
    // The call that meets the damaged file returns false and its statement is not kept, so only
    // SELECT 2 is in the new history.
    EXPECT_FALSE(t.history.addRecToHistory(QStringLiteral("SELECT 1"), QStringLiteral("u")));
    EXPECT_TRUE(t.history.addRecToHistory(QStringLiteral("SELECT 2"), QStringLiteral("u")));
    EXPECT_EQ(t.sqls(), QStringList{QStringLiteral("SELECT 2")});
}
