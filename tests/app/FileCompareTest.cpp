// The line comparison behind "Visual Compare".
#include "app/FileCompare.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using K = TCompareRow;

// Makes one line of every character, so a case can write a whole file as a short literal: "abc"
// stands for three lines and "" for an empty file.
QStringList chars(const char* s)
{
    QStringList out;
    for (const char* p = s; *p; ++p)
        out << QString(QLatin1Char(*p));
    return out;
}

// Rows as text: "=" same, "~" changed, "-" deleted, "+" inserted, with the line numbers.
QString render(const QList<TCompareRow>& rows)
{
    QString out;
    for (const TCompareRow& r : rows) {
        // A kind other than Same, Changed and Deleted is shown as "+", so the mark needs no fourth
        // test.
        const char mark = r.kind == K::Same ? '=' : r.kind == K::Changed ? '~' : r.kind == K::Deleted ? '-' : '+';
        // Line numbers count from 0, and -1 marks the side that has no line: "+-1:0" is the right
        // side's first line inserted, with nothing on the left.
        out += QStringLiteral("%1%2:%3 ").arg(QLatin1Char(mark)).arg(r.left).arg(r.right);
    }
    // Each row leaves a space behind it; trimming lets the expected texts end without one.
    return out.trimmed();
}

} // namespace

TEST(FileCompare, SplitLinesKeepsEveryLineOnce)
{
    // A line end closes its line and opens no further one, so "a\n" is one line while "\n" is one
    // empty line. "\r\n" counts as a single break, and so does a lone "\r".
    struct Case {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\n\nb\n\n", {"a", "", "b", ""}},
        {"\n", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFileCompare::SplitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(FileCompare, RowsPairReplacedLinesAndKeepTheRestInOrder)
{
    // `blocks` counts runs of neighbouring rows that are not the same, not the rows themselves: ""
    // against "ab" has two inserted rows but one block, while "abcd" against "xbcy" has two,
    // parted by the equal "bc".
    struct Case {
        const char* left;
        const char* right;
        const char* rows;
        int blocks;
    } cases[] = {
        {"", "", "", 0},
        {"abc", "abc", "=0:0 =1:1 =2:2", 0},
        {"", "ab", "+-1:0 +-1:1", 1},
        {"ab", "", "-0:-1 -1:-1", 1},
        {"abc", "axc", "=0:0 ~1:1 =2:2", 1},
        {"abc", "ac", "=0:0 -1:-1 =2:1", 1},
        {"ac", "abbc", "=0:0 +-1:1 +-1:2 =1:3", 1},
        {"abcd", "xbcy", "~0:0 =1:1 =2:2 ~3:3", 2},
        {"abcabba", "cbabac", nullptr, -1}, // checked for minimality below
    };
    for (const Case& c : cases) {
        const QList<TCompareRow> rows = TFileCompare::Compare(chars(c.left), chars(c.right));
        // A null `rows` skips both checks, so that case's -1 is never compared. Its pair has
        // several equally short scripts, and no single one is demanded.
        if (c.rows) {
            EXPECT_EQ(render(rows).toStdString(), c.rows) << c.left << " / " << c.right;
            EXPECT_EQ(TFileCompare::DifferenceCount(rows), c.blocks) << c.left << " / " << c.right;
        }
    }
}

// Every line of both sides appears once, in order, and equal rows hold equal lines; the number
// of lines kept equals the longest common subsequence (checked against GNU diff when present).
TEST(FileCompare, ScriptIsCompleteAndMinimal)
{
    // The fixed seed gives the same inputs on each run, so the round number in a failure message
    // is enough to find the case again.
    QRandomGenerator rng(7);
    const QString diff = QStandardPaths::findExecutable(QStringLiteral("diff"));
    QTemporaryDir dir;
    for (int round = 0; round < 40; ++round) {
        QStringList a, b;
        // Lengths run from 0 to 59, so a side may be empty. With only six different line texts,
        // repeats are frequent and the comparison must choose among many possible matches.
        const int n = int(rng.bounded(60)), m = int(rng.bounded(60));
        for (int i = 0; i < n; ++i)
            a << QString::number(rng.bounded(6));
        for (int i = 0; i < m; ++i)
            b << QString::number(rng.bounded(6));
        const QList<TCompareRow> rows = TFileCompare::Compare(a, b);
        // `nextLeft` and `nextRight` hold the line number each side must show next; a skipped,
        // repeated or swapped line breaks the count at once.
        int nextLeft = 0, nextRight = 0, kept = 0;
        for (const TCompareRow& r : rows) {
            if (r.left >= 0) {
                // The increment may stand inside the assertion because gtest evaluates each
                // argument once.
                ASSERT_EQ(r.left, nextLeft++);
            }
            if (r.right >= 0) {
                ASSERT_EQ(r.right, nextRight++);
            }
            if (r.kind == K::Same) {
                ASSERT_EQ(a[r.left], b[r.right]);
                ++kept;
            }
        }
        // The loop alone would not notice lines missing at the end; these totals do.
        ASSERT_EQ(nextLeft, n);
        ASSERT_EQ(nextRight, m);

        // Longest common subsequence by dynamic programming.
        std::vector<std::vector<int>> lcs(n + 1, std::vector<int>(m + 1, 0));
        for (int i = n - 1; i >= 0; --i)
            for (int j = m - 1; j >= 0; --j)
                lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        ASSERT_EQ(kept, lcs[0][0]) << "round " << round;

        if (!diff.isEmpty() && round < 10) {
            const auto write = [&](const QString& name, const QStringList& lines) {
                // The file is closed when the lambda returns, so its content is on disk before
                // diff starts.
                QFile f(dir.filePath(name));
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                // An empty list must write an empty file; a bare "\n" would be one blank line.
                f.write((lines.join(QLatin1Char('\n')) + (lines.isEmpty() ? "" : "\n")).toUtf8());
                return f.fileName();
            };
            QProcess p;
            p.start(diff, {QStringLiteral("--minimal"), write(QStringLiteral("a"), a), write(QStringLiteral("b"), b)});
            // The exit code is not tested, since diff returns 1 when the files merely differ.
            ASSERT_TRUE(p.waitForFinished());
            const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
            // In diff's normal output "<" leads each line taken from the left file, whether
            // deleted or changed, so their number must equal the left lines not kept.
            const qsizetype removed = std::count_if(out.begin(), out.end(), [](const QString& l) { return l.startsWith(u'<'); });
            EXPECT_EQ(removed, n - kept) << "round " << round;
        }
    }
}

TEST(FileCompare, LargeFilesWithFewChangesAndFilesWithNothingInCommon)
{
    QStringList a, b;
    for (int i = 0; i < 20000; ++i)
        a << QStringLiteral("line %1").arg(i);
    b = a;
    b[500] = QStringLiteral("changed");
    b.removeAt(15000);
    QList<TCompareRow> rows = TFileCompare::Compare(a, b);
    EXPECT_EQ(TFileCompare::DifferenceCount(rows), 2);
    // The right side has 19,999 lines; the deleted line still takes a row of its own, which makes
    // 20,000.
    EXPECT_EQ(rows.size(), 20000);

    // Beyond the search limit the differing middle becomes one replaced block.
    QStringList c;
    for (int i = 0; i < 5000; ++i)
        c << QStringLiteral("other %1").arg(i);
    rows = TFileCompare::Compare(a.mid(0, 5000), c);
    EXPECT_EQ(TFileCompare::DifferenceCount(rows), 1);
    // Replaced lines share a row. Separate deletions and insertions would give 10,000 rows.
    EXPECT_EQ(rows.size(), 5000);
}
