// Pure parts of the dump writer: names, literals, INSERT heads, batching, output splitting.
#include "backup/MyDumpNames.h"
#include "backup/MyDumpOutput.h"
#include "backup/MyDumpRowWriter.h"
#include "backup/MyDumpText.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

// Checks the text that the dump writer produces by feeding it fixed inputs and comparing exact
// output, with no server involved. Field, name and comment helpers are called directly, while
// whole INSERT statements are built through a row writer that is started, given rows and finished
// on top of an output object. The line list gathered that way also serves as the reference for the
// stream output. The output tests then look at line splitting, byte order in real files and write
// errors. PrintTo sits in Qt's namespace because GoogleTest finds it through the argument's type,
// and it makes failed QString comparisons readable.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// The length comes from strlen, so a value with a zero byte inside would be cut short here; such
// values go through the QByteArray overload. An empty text gives length 0, which is expected as
// '', while a default cell {} is expected as NULL.
TMyDumpCell cell(const char* s) { return {s, qsizetype(std::strlen(s))}; }
TMyDumpCell cell(const QByteArray& b) { return {b.constData(), b.size()}; }

// Decodes the written bytes as UTF-8 so that they can be compared with a QString. Bytes that are
// not UTF-8 would be replaced in that step, so tests of raw bytes compare QByteArray values
// instead.
QString literal(TMyDumpColumnKind kind, const TMyDumpCell& c, bool hex = false)
{
    QByteArray out;
    TMyDumpRowWriter::WriteFieldValue(out, kind, c, hex);
    return QString::fromUtf8(out);
}

} // namespace

TEST(MyDumpNames, QuotingAndLists)
{
    EXPECT_EQ(TMyDumpNames::QuoteIdent("t1"), "`t1`");
    EXPECT_EQ(TMyDumpNames::QuoteIdent("a`b"), "`a``b`");
    EXPECT_EQ(TMyDumpNames::QuoteIdent("my table"), "`my table`");
    EXPECT_FALSE(TMyDumpNames::NeedsQuoting("t1"));
    EXPECT_FALSE(TMyDumpNames::NeedsQuoting("a$b_c"));
    // An underscore is plain inside a name, as in a$b_c, but a name that begins with one must be
    // quoted.
    EXPECT_TRUE(TMyDumpNames::NeedsQuoting("_x"));
    EXPECT_TRUE(TMyDumpNames::NeedsQuoting("my table"));
    EXPECT_TRUE(TMyDumpNames::NeedsQuoting(QString::fromUtf8("tätä")));
    // With false a name that already has its quotes passes through unchanged; with true a bare
    // name gets them, even t1, which does not need them.
    EXPECT_EQ(TMyDumpNames::QuoteName("`x y`", false), "`x y`");
    EXPECT_EQ(TMyDumpNames::QuoteName("t1", true), "`t1`");

    // Both ";" and "," separate entries. Blanks around an entry are trimmed and the empty entry
    // between two commas is dropped, but quotes are kept at this stage.
    EXPECT_EQ(TMyDumpNames::SplitList(" a ; `b`,, c"), QStringList({"a", "`b`", "c"}));
    // Joining drops quotes that are not needed, so `b` becomes b.
    EXPECT_EQ(TMyDumpNames::JoinList(TMyDumpNames::SplitList(" a ; `b`,, c")), "a, b, c");
    // A quoted name keeps its commas and points.
    EXPECT_EQ(TMyDumpNames::SplitList("`x,y`;db1.`t 2`"), QStringList({"`x,y`", "db1.`t 2`"}));
    EXPECT_EQ(TMyDumpNames::JoinList({"db1.`t 2`"}), "db1.`t 2`");
    // Only a point outside quotes separates database and name, and both halves come back unquoted.
    // Without such a point the database is empty, as in the next check, where the doubled backtick
    // also becomes a single one.
    EXPECT_EQ(TMyDumpNames::SplitQualified("db1.`t.2`"), qMakePair(QString("db1"), QString("t.2")));
    EXPECT_EQ(TMyDumpNames::SplitQualified("`a``b`"), qMakePair(QString(), QString("a`b")));
    // Catalogue literals read the same under every mode: quotes doubled, a backslash in hex.
    EXPECT_EQ(TMyDumpNames::StringLiteral("it's\n"), "'it''s\n'");
    // The hex spells the same text byte by byte: 69 74 27 73 is it's, 5C the backslash and 0A the
    // line feed. The line feed alone does not force hex, as the check above shows.
    EXPECT_EQ(TMyDumpNames::StringLiteral("it's\\\n"), "_utf8mb4 X'697427735C0A'");
}

TEST(MyDumpRowWriter, Literals)
{
    // The length is given because the text has a zero byte in the middle: four letters and signs
    // of it's, then backslash, line feed, zero, 0x1A and a double quote make 9.
    const QByteArray special("it's\\\n\0\x1a\"", 9);
    const QByteArray zeroFF("\x00\xFF", 2);
    const QByteArray withNul("a\0\n", 3);
    // Numbers must pass as text. 18446744073709551615 does not fit a signed 64-bit integer and the
    // 39-digit decimal does not fit a double, so a conversion on the way would change digits. A
    // number cell that holds no number, such as abc, falls back to a quoted string. An empty
    // binary value is '' even in hex mode, because 0x without digits is no literal.
    struct Case {
        TMyDumpColumnKind kind;
        TMyDumpCell value;
        bool hex;
        QString expected;
    } cases[] = {
        {ckString, {}, false, "NULL"},
        {ckString, cell(""), false, "''"},
        {ckString, cell(special), false, "'it\\'s\\\\\\n\\0\\Z\\\"'"},
        {ckString, cell("\r"), false, "'\\r'"},
        {ckString, cell("\xF0\x9F\x98\x80"), false, QString::fromUtf8("'\xF0\x9F\x98\x80'")},
        {ckNumber, cell("-42"), false, "-42"},
        {ckNumber, cell("18446744073709551615"), false, "18446744073709551615"},
        {ckNumber, cell("12345678901234567890.1234567890123456789"), false, "12345678901234567890.1234567890123456789"},
        {ckNumber, cell("0.30000000000000004"), false, "0.30000000000000004"},
        {ckNumber, cell("-1.7976931348623157e308"), false, "-1.7976931348623157e308"},
        {ckNumber, cell("5"), false, "5"}, // TINYINT(1) holding 5 stays 5
        {ckNumber, cell("abc"), false, "'abc'"},
        {ckBit, cell("101"), false, "b'101'"},
        {ckBit, cell("0"), false, "b'0'"},
        {ckTemporal, cell("-30:05:07"), false, "'-30:05:07'"},
        {ckTemporal, cell("2020-01-02"), false, "'2020-01-02'"},
        {ckTemporal, cell("0000-00-00 00:00:00"), false, "'0000-00-00 00:00:00'"},
        {ckTemporal, cell("2020-00-15 10:20:30.123456"), false, "'2020-00-15 10:20:30.123456'"},
        {ckBinary, cell(zeroFF), true, "0x00FF"},
        {ckBinary, cell(""), true, "''"},
        {ckBinary, cell("ab'c"), true, "0x61622763"},
        // Without hex: text that is valid UTF-8 is an escaped literal, other bytes go hex.
        {ckBinary, cell(withNul), false, "'a\\0\\n'"},
        {ckBinary, cell(zeroFF), false, "0x00FF"},
        {ckBinary, cell("\xC0\xAF"), false, "0xC0AF"},          // overlong form
        {ckBinary, cell("\xED\xA0\x80"), false, "0xEDA080"},    // surrogate
        {ckBinary, cell("\xE2\x82"), false, "0xE282"},          // cut short
    };
    for (const Case& c : cases)
        EXPECT_EQ(literal(c.kind, c.value, c.hex), c.expected) << c.expected.toStdString();

    QByteArray row;
    // The values are joined by a comma and a blank without parentheses; the row writer puts those
    // around them when it makes the statement.
    TMyDumpRowWriter::WriteRowValues(row, {ckNumber, ckString, ckString}, {cell("1"), cell("a"), {}}, false);
    EXPECT_EQ(row, "1, 'a', NULL");
}

TEST(MyDumpRowWriter, InsertHeads)
{
    // DELAYED comes before IGNORE when both apply. The head ends in VALUES with no blank after it,
    // since what follows depends on the syntax: a new line for extended inserts, a single blank
    // for plain ones.
    struct Case {
        TMyInsertType type;
        bool delayed;
        const char* expected;
    } cases[] = {
        {itInsert, false, "INSERT INTO `t` VALUES"},
        {itInsert, true, "INSERT DELAYED INTO `t` VALUES"},
        {itInsertIgnore, false, "INSERT IGNORE INTO `t` VALUES"},
        {itInsertIgnore, true, "INSERT DELAYED IGNORE INTO `t` VALUES"},
        {itReplaceInto, false, "REPLACE INTO `t` VALUES"},
        {itReplaceInto, true, "REPLACE DELAYED INTO `t` VALUES"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMyDumpRowWriter::InsertHead(c.type, c.delayed, "`t`", {}), QByteArray(c.expected));
    // Table and column names are passed already quoted and are put in as they stand. With an empty
    // column list, as in the cases above, no parentheses appear.
    EXPECT_EQ(TMyDumpRowWriter::InsertHead(itInsert, false, "`t`", {"`id`", "`s`"}),
              QByteArray("INSERT INTO `t`(`id`, `s`) VALUES"));
}

namespace {

// Runs the required order of calls, Start, then AddRow for each row, then Finish, and returns the
// lines. Finish is what ends an open statement with ";" and an open transaction with COMMIT, so
// the lines are complete only after it.
QStringList writeRows(const TMyDumpOptions& options, const QList<QByteArray>& rows)
{
    QStringList lines;
    TMyDumpListOutput out(lines);
    TMyDumpRowWriter writer(options, out);
    writer.Start("INSERT INTO `t` VALUES");
    for (const QByteArray& r : rows) {
        // AddRow gets a copy of its own, so the caller's rows stay as they were and can be fed to
        // a second writer for comparison.
        QByteArray row = r;
        writer.AddRow(row);
    }
    writer.Finish();
    return lines;
}

} // namespace

TEST(MyDumpRowWriter, ExtendedBatching)
{
    TMyDumpOptions o;
    EXPECT_EQ(writeRows(o, {"1, 'a'", "2, NULL", "3, 'c'"}),
              QStringList({"INSERT INTO `t` VALUES", "  (1, 'a'),", "  (2, NULL),", "  (3, 'c');"}));
    // The head handed to Start is not written until a row comes, so an empty table leaves no
    // broken INSERT behind.
    EXPECT_TRUE(writeRows(o, {}).isEmpty());

    // Rows of about 6000 characters: one row per statement.
    const QByteArray big(6000, 'x');
    const QStringList bigLines = writeRows(o, {big, big, big});
    // Three statements of two lines each: heads at indexes 0, 2 and 4, rows at 1, 3 and 5. Each
    // row must therefore end its own statement with ");".
    EXPECT_EQ(bigLines.size(), 6);
    EXPECT_EQ(bigLines.count("INSERT INTO `t` VALUES"), 3);
    for (int i = 1; i < 6; i += 2)
        EXPECT_TRUE(bigLines[i].endsWith(");"));

    // Short rows: the statement closes at the first row whose running length passes the bound.
    QList<QByteArray> rows;
    // At 21 counted characters a row, 2000 rows come to 42000, enough to pass the bound more than
    // once.
    for (int i = 0; i < 2000; ++i)
        rows << QByteArray(15, 'r'); // row line "  (" + 15 + ")" = 19 characters
    const QStringList lines = writeRows(o, rows);
    const qsizetype firstEnd = lines.indexOf(QString("  (" + QString(15, 'r') + ");"));
    // indexOf gives -1 when no row closes a statement; the test stops here then, as the index is
    // used as a row count below.
    ASSERT_GT(firstEnd, 0);
    // head 22 + 2, each row 19 + 2: closes when 24 + 21n > 16384 - 38.
    const int expectedRows = (16384 - 38 - 24) / 21 + 1;
    // The head is at index 0 and rows start at 1, so the index of the closing row equals the
    // number of rows in the statement.
    EXPECT_EQ(firstEnd, expectedRows);
    for (int i = 1; i < firstEnd; ++i)
        EXPECT_TRUE(lines[i].endsWith(",")) << i;
    EXPECT_EQ(lines.last().back(), QLatin1Char(';'));

    // Two rows do not fill a batch of five, so the COMMIT here comes from Finish. Both rows share
    // one INSERT inside the transaction.
    o.CommitBatchSize = 5;
    EXPECT_EQ(writeRows(o, {"1", "2"}), QStringList({"BEGIN;", "INSERT INTO `t` VALUES", "  (1),", "  (2);", "COMMIT;"}));
}

TEST(MyDumpRowWriter, PlainRowsAndCommitBatches)
{
    TMyDumpOptions o;
    o.UseExtSyntax = false;
    EXPECT_EQ(writeRows(o, {"1, 'a'"}), QStringList({"INSERT INTO `t` VALUES (1, 'a');"}));
    o.CommitBatchSize = 2;
    // The third row opens a second transaction that stays half full until Finish commits it.
    EXPECT_EQ(writeRows(o, {"1", "2", "3"}),
              QStringList({"BEGIN;", "INSERT INTO `t` VALUES (1);", "INSERT INTO `t` VALUES (2);", "COMMIT;", "BEGIN;",
                           "INSERT INTO `t` VALUES (3);", "COMMIT;"}));
    // A batch size of one: every row in a transaction of its own.
    o.CommitBatchSize = 1;
    // The last row fills its batch exactly, and Finish must not add an empty BEGIN and COMMIT pair
    // after it.
    EXPECT_EQ(writeRows(o, {"1", "2"}),
              QStringList({"BEGIN;", "INSERT INTO `t` VALUES (1);", "COMMIT;", "BEGIN;", "INSERT INTO `t` VALUES (2);",
                           "COMMIT;"}));
}

TEST(MyDumpRowWriter, RowsWrittenStraightIntoAStreamMatchTheLines)
{
    // A stream output takes rows straight into its buffer; the statements must be the ones the
    // line-by-line path makes, for every way of grouping rows.
    QList<QByteArray> shortRows, mixedRows;
    // Together these rows are long enough to spread over several extended statements.
    for (int i = 0; i < 3000; ++i)
        shortRows << QByteArray::number(i) + ", 'r'";
    // Every seventh row, starting with the first, has 6000 characters; the others grow from 90 to
    // 1990. Statements thus close after differing numbers of rows, and the changing letter shows
    // rows that were swapped.
    for (int i = 0; i < 40; ++i)
        mixedRows << QByteArray(i % 7 == 0 ? 6000 : 40 + i * 50, char('a' + i % 26));
    // A batch of 0 means no transactions at all. Sizes 1, 2 and 3 put commits at other places than
    // the length bound does.
    struct Case {
        bool ext;
        int batch;
    } cases[] = {{true, 0}, {true, 1}, {true, 3}, {false, 0}, {false, 1}, {false, 2}};
    for (const Case& c : cases)
        for (const QList<QByteArray>& rows : {QList<QByteArray>(), QList<QByteArray>{"1"}, shortRows, mixedRows}) {
            SCOPED_TRACE(testing::Message() << "ext " << c.ext << " batch " << c.batch << " rows " << rows.size());
            TMyDumpOptions o;
            o.UseExtSyntax = c.ext;
            o.CommitBatchSize = c.batch;
            // The line-by-line result is the reference for the bytes of the stream.
            QStringList lines = writeRows(o, rows);
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            TMyDumpStreamOutput stream(&buffer);
            TMyDumpRowWriter writer(o, stream);
            writer.Start("INSERT INTO `t` VALUES");
            for (const QByteArray& r : rows) {
                // BeginRow hands out the buffer to write the values into. They must be appended,
                // never assigned, because earlier output may already be in it; EndRow then
                // completes the row.
                writer.BeginRow().append(r);
                writer.EndRow();
            }
            // Finish must come before the next line is added, or that line would land inside an
            // open statement or transaction.
            writer.Finish();
            stream.AddLine(QByteArrayView("-- end"));
            // Added lines may still be held by the stream, so the buffer is only compared after a
            // flush.
            stream.Flush();
            lines << QStringLiteral("-- end");
            // The stream ends each line with a line feed, while join puts them only between lines,
            // hence the one added at the end. With no rows only the end marker is left.
            EXPECT_EQ(buffer.data(), (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        }
}

TEST(MyDumpOutput, BlocksSplitAtLineFeedsLosslessly)
{
    QStringList lines;
    TMyDumpListOutput list(lines);
    // Only the line feed splits. The carriage return stays at the end of its line and the empty
    // line is kept, so joining the lines with line feeds gives the block back.
    list.AddBlock(QByteArrayView("a\r\nb\n\nc"));
    EXPECT_EQ(lines, QStringList({"a\r", "b", "", "c"}));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TMyDumpStreamOutput stream(&buffer);
    // The block has no line feed at its end, so the stream adds one; otherwise the next line would
    // run on from b.
    stream.AddBlock(QByteArrayView("a\r\nb"));
    stream.AddLine(QString::fromUtf8("\xF0\x9F\x98\x80"));
    stream.Flush();
    EXPECT_EQ(buffer.data(), QByteArray("a\r\nb\n\xF0\x9F\x98\x80\n"));
}

TEST(MyDumpOutput, FailedWriteIsReported)
{
    QBuffer closed; // never opened: every write fails
    TMyDumpStreamOutput stream(&closed);
    // The line is accepted without an error although the device is closed; the failure has to show
    // at the flush.
    stream.AddLine(QByteArrayView("x"));
    EXPECT_THROW(stream.Flush(), std::runtime_error);
}

// Files are written on the writing thread: every byte arrives in order whatever the sizes (the
// last partial block of a direct write included), the file's own position follows, so writes
// through the device before and after land where they belong, and a full device is reported.
TEST(MyDumpOutput, FilesGetEveryByteInOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The sizes are nothing, a few bytes, exactly 4096, one byte short of a multiple of 4096 (3
    // MiB + 4095) and 17 bytes past one (21 MiB + 17), so full and partial last blocks both occur.
    for (const qsizetype total : {qsizetype(0), qsizetype(5), qsizetype(4096), qsizetype(3 << 20) + 4095,
                                  qsizetype(21 << 20) + 17}) {
        QByteArray expected;
        // Each line starts with its own number and varies in length and letter, so a block that is
        // lost, doubled or out of place changes the content.
        for (int i = 0; expected.size() < total; ++i)
            expected += QByteArray::number(i) + QByteArray(i % 97, char('a' + i % 26)) + '\n';
        expected.truncate(total);
        // The stream is given all but the last byte and adds a line feed itself, so the expected
        // data must end in one. The file then has exactly the wanted size.
        if (!expected.isEmpty())
            expected.back() = '\n';
        for (const bool direct : {false, true}) {
            SCOPED_TRACE(testing::Message() << total << " bytes, direct " << direct);
            const QString name = dir.filePath(QStringLiteral("out-%1-%2.sql").arg(total).arg(direct));
            QByteArray written;
            if (direct) {
                // QSaveFile gives the file its final name only on commit, so the stream has to be
                // flushed before that.
                QSaveFile file(name);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                TMyDumpStreamOutput out(&file);
                out.SetDirect(true);
                // Nothing may be chopped from an empty view. An empty block still counts as one
                // empty line, which is why a single line feed is expected for size 0.
                out.AddBlock(QByteArrayView(expected).chopped(expected.isEmpty() ? 0 : 1));
                out.Flush();
                ASSERT_TRUE(file.commit());
                written = expected.isEmpty() ? QByteArray("\n") : expected;
            } else {
                QFile file(name);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                // This text may still be in QFile's own buffer when the stream starts writing, yet
                // it must come first in the file.
                file.write("head\n");
                {
                    // The inner block destroys the stream before the file is written to directly
                    // again.
                    TMyDumpStreamOutput out(&file);
                    out.AddBlock(QByteArrayView(expected).chopped(expected.isEmpty() ? 0 : 1));
                    out.Flush();
                }
                // Lands at the end only if the file's position has moved past everything the
                // stream wrote; otherwise it would overwrite part of it.
                file.write("tail\n");
                file.close();
                written = "head\n" + (expected.isEmpty() ? QByteArray("\n") : expected) + "tail\n";
            }
            QFile in(name);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            const QByteArray got = in.readAll();
            // The sizes are compared first, and the content through a plain truth value, so a
            // failure does not print two arrays of up to 21 MiB.
            ASSERT_EQ(got.size(), written.size());
            EXPECT_TRUE(got == written);
        }
    }
    // On Linux this device opens normally but refuses each write as if the disk were full. Where
    // it cannot be opened, the check is skipped.
    QFile full(QStringLiteral("/dev/full"));
    if (full.open(QIODevice::WriteOnly)) {
        TMyDumpStreamOutput out(&full);
        // About 4 MB is added. The error may come up in AddLine or only in Flush, depending on
        // when the data is written, so both are inside the check.
        EXPECT_THROW(
            {
                for (int i = 0; i < 4096; ++i)
                    out.AddLine(QByteArrayView(QByteArray(1000, 'x')));
                out.Flush();
            },
            std::runtime_error);
    }
}

TEST(MyDumpRowWriter, EveryByteValueEscapesAndHexesExactly)
{
    // Every byte value, in runs and alone, against the escapes spelled out one byte at a time.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // Puts 27 bytes of text between two full runs of the 256 values. The second run starts at
    // offset 283, so each value is met again at another alignment and with other neighbours before
    // it.
    bytes += QByteArray("plain run of text 'q' \\ end") + bytes;
    QByteArray expected;
    for (char c : bytes) {
        // Seven values get a backslash escape; everything else, tabs and bytes above 127 included,
        // is copied as it is.
        switch (c) {
        case '\0': expected += "\\0"; break;
        case '\n': expected += "\\n"; break;
        case '\r': expected += "\\r"; break;
        case 26: expected += "\\Z"; break;
        case '\'': expected += "\\'"; break;
        case '"': expected += "\\\""; break;
        case '\\': expected += "\\\\"; break;
        default: expected += c;
        }
    }
    // The leading x shows that escaping appends to what is already there and does not replace it.
    QByteArray out("x");
    TMyDumpRowWriter::AppendEscaped(out, bytes.constData(), bytes.size());
    EXPECT_EQ(out, "x" + expected);

    QByteArray hex;
    TMyDumpRowWriter::WriteFieldValue(hex, ckBinary, TMyDumpCell{bytes.constData(), bytes.size()}, true);
    EXPECT_EQ(hex, "0x" + bytes.toHex().toUpper());
    // Without "Hex blob", bytes that are not UTF-8 still go as hex; UTF-8 goes as text.
    QByteArray mixed;
    // The two bytes of é follow eight plain ones and eleven more come after: 8 + 2 + 11 = 21. A
    // valid character in the middle must not turn the value into hex.
    TMyDumpRowWriter::WriteFieldValue(mixed, ckBinary, TMyDumpCell{"abcdefgh\xC3\xA9xyz12345678", 21}, false);
    EXPECT_EQ(mixed, "'abcdefgh\xC3\xA9xyz12345678'");
    mixed.clear();
    // 0xC3 starts a two-byte character but is the last of the 17 bytes, so the whole value goes as
    // hex, not just its end.
    TMyDumpRowWriter::WriteFieldValue(mixed, ckBinary, TMyDumpCell{"abcdefgh12345678\xC3", 17}, false);
    EXPECT_EQ(mixed, "0x" + QByteArray("abcdefgh12345678\xC3").toHex().toUpper());
}

// Names and texts the script must never let out of their place.
TEST(MyDumpText, CommentsKeepNamesOnTheirLine)
{
    struct Case {
        QString in, out;
    } cases[] = {
        {"plain `name`", "plain `name`"},
        {"`t\nINSERT INTO v VALUES (1);#`", "`t\\nINSERT INTO v VALUES (1);#`"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {QString("x") + QChar(0x2028) + "y" + QChar(0x85) + QChar(0x1B), "x\\u2028y\\x85\\x1B"},
        {QString::fromUtf8("ünï 表 😀"), QString::fromUtf8("ünï 表 😀")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMyDumpText::CommentText(c.in), c.out);
}

TEST(MyDumpText, DelimiterNeverOccursInTheBody)
{
    EXPECT_EQ(TMyDumpText::ChooseDelimiter({"BEGIN SELECT 1; END", "DROP PROCEDURE `p`"}), "$$");
    // The body already has $$ in it, so the next choice is taken. When the usual ones all occur,
    // as in the check below, a number is worked in: $$1$$.
    EXPECT_EQ(TMyDumpText::ChooseDelimiter({"BEGIN DECLARE v$$ INT; END"}), ";;");
    EXPECT_EQ(TMyDumpText::ChooseDelimiter({"$$ ;; // $$$ @@ ~~"}), "$$1$$");
    EXPECT_EQ(TMyDumpText::WithDelimiter("RETURN 1", ";;"), "RETURN 1 ;;");
    // On the same line the delimiter would be part of the trailing comment and the statement would
    // never end, so it goes on a line of its own.
    EXPECT_EQ(TMyDumpText::WithDelimiter("RETURN 1 -- one", ";;"), "RETURN 1 -- one\n;;");
}

TEST(MyDumpText, ObjectGrantsAreTold)
{
    // A grant counts as an object grant when it names one table or routine, not *.* or a whole
    // database. The word ON and points inside backticks do not count: `role ON x` is a role name,
    // and `a ON b` a column.
    struct Case {
        const char* grant;
        bool object;
    } cases[] = {
        {"GRANT USAGE ON *.* TO `u`@`%`", false},
        {"GRANT SELECT, INSERT ON `db`.* TO `u`@`%`", false},
        {"GRANT SELECT ON `db`.`t` TO `u`@`%`", true},
        {"GRANT UPDATE (`a ON b`, `c`) ON `d.b`.`t` TO `u`@`%`", true},
        {"GRANT EXECUTE ON PROCEDURE `db`.`p` TO `u`@`%`", true},
        {"GRANT EXECUTE ON FUNCTION `db`.`f` TO `u`@`%`", true},
        {"GRANT `role ON x` TO `u`@`%`", false},
        {"GRANT PROXY ON ''@'%' TO 'u'@'%'", false},
        {"SET DEFAULT ROLE `r` FOR `u`@`%`", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMyDumpText::IsObjectGrant(QString::fromLatin1(c.grant)), c.object) << c.grant;
}

// The database a grant applies to decides whether a dump of one database runs it.
TEST(MyDumpText, DatabaseOfAGrant)
{
    // The name comes back without quotes, so `x``y` gives x`y, but the backslash in sh\_op is kept
    // because the name is a pattern there. Words such as PROCEDURE or PACKAGE BODY before the name
    // are passed over. An empty result stands for no named database: *.*, a table without one, a
    // role or a proxy grant.
    struct Case {
        const char* grant;
        const char* database;
    } cases[] = {
        {"GRANT USAGE ON *.* TO `u`@`%` IDENTIFIED BY PASSWORD '*AB'", ""},
        {"GRANT SELECT ON `shop`.* TO `u`@`%`", "shop"},
        {"GRANT SELECT ON `sh\\_op`.* TO `u`@`%`", "sh\\_op"},
        {"GRANT UPDATE (`a.b`, `c`) ON `x``y`.`t.u` TO `u`@`%`", "x`y"},
        {"GRANT EXECUTE ON PROCEDURE `other`.`p` TO `u`@`%`", "other"},
        {"GRANT EXECUTE ON PACKAGE BODY `o`.`k` TO `u`@`%`", "o"},
        {"GRANT SELECT ON shop.t TO u", "shop"},
        {"GRANT SELECT ON `t` TO `u`@`%`", ""},
        {"GRANT `role on x` TO `u`@`%`", ""},
        {"GRANT PROXY ON ''@'%' TO 'u'@'%'", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TMyDumpText::GrantDatabase(QString::fromLatin1(c.grant)), QString::fromLatin1(c.database)) << c.grant;

    // "_" stands for one character and "%" for any run, also an empty one, so s%p matches sp. A
    // backslash makes the next sign literal. Case counts, and the whole name must match: s%p does
    // not match shop_x.
    struct Match {
        const char* pattern;
        const char* database;
        bool matches;
    } matches[] = {
        {"shop", "shop", true},     {"shop", "Shop", false},  {"sh_p", "shop", true},
        {"sh\\_p", "shop", false}, {"sh\\_p", "sh_p", true}, {"s%p", "sp", true},
        {"s%p", "shop_x", false},   {"%", "any", true},       {"%o%o%", "foo_bar_o", true},
    };
    for (const Match& m : matches)
        EXPECT_EQ(TMyDumpText::MatchesGrantPattern(QString::fromLatin1(m.pattern), QString::fromLatin1(m.database)),
                  m.matches)
            << m.pattern << " " << m.database;
}

// Text of another character set: a string literal when its bytes are valid there, otherwise
// the bytes themselves with the set's introducer.
TEST(MyDumpRowWriter, TextOfOtherCharacterSets)
{
    // D800 DFFF would be a pair in UTF-16 but is invalid in ucs2, whereas D83D DE00 under utf16 is
    // one character, U+1F600. A leading FEFF is kept as a character and not dropped as a byte
    // order mark. In the literals quotes and backslashes are doubled, and tabs and line feeds stay
    // raw, but a carriage return sends the whole value to hex. A set the writer does not know also
    // goes as hex under its own name.
    struct Case {
        const char* charset;
        QByteArray bytes;
        QString literal;
    } cases[] = {
        {"ucs2", QByteArray::fromHex("00E9"), QString::fromUtf8("'é'")},
        {"ucs2", QByteArray::fromHex("D800DFFF0041"), "_ucs2 X'D800DFFF0041'"},
        {"utf16", QByteArray::fromHex("D83DDE00"), QString::fromUtf8("'😀'")},
        {"utf16", QByteArray::fromHex("DC00"), "_utf16 X'DC00'"},
        {"utf32", QByteArray::fromHex("0000002700000041"), "'''A'"},
        {"utf16", QByteArray::fromHex("FEFF0041"), QString::fromUtf8("'\uFEFFA'")},
        {"sjis", QByteArray::fromHex("8140"), "_sjis X'8140'"},
        {"sjis", QByteArray("a\\"), "_sjis X'615C'"},  // read as '\', which sjis writes as 0x815F
        {"cp1251", QByteArray::fromHex("98"), "_cp1251 X'98'"},
        {"cp1251", QByteArray("it's"), "'it''s'"},
        {"swe7", QByteArray("a@"), "_swe7 X'6140'"},
        {"ascii", QByteArray::fromHex("C3A9"), "_ascii X'C3A9'"},
        {"latin1", QByteArray::fromHex("E981"), QString::fromUtf8("'é\u0081'")},
        {"utf8mb4", QByteArray("a\r\n"), "_utf8mb4 X'610D0A'"},
        {"utf8mb4", QByteArray("\\\t\n"), "'\\\\\t\n'"},
        {"nosuchset", QByteArray("a"), "_nosuchset X'61'"},
    };
    for (const Case& c : cases) {
        QByteArray out;
        // The size has to be passed, since ucs2 and utf32 text has zero bytes in it.
        TMyDumpRowWriter::WriteTextLiteral(out, QString::fromLatin1(c.charset), c.bytes.constData(), c.bytes.size());
        EXPECT_EQ(QString::fromUtf8(out), c.literal) << c.charset;
    }
}

TEST(MyDumpText, ViewTextLosesItsOwnDatabaseOnly)
{
    // The prefix goes only where it is a qualifier in the code itself; the same characters inside
    // single or double quotes are data and stay.
    EXPECT_EQ(TMyDumpText::WithoutDatabase("select `d`.`t`.`id` AS `id` from `d`.`t` join `e`.`u` where 'x`d`.' = \"`d`.\"",
                                           "`d`"),
              "select `t`.`id` AS `id` from `t` join `e`.`u` where 'x`d`.' = \"`d`.\"");
    // The end of `a``d` looks like `d` but belongs to a longer name, and a bare `d` with no point
    // after it is a column.
    EXPECT_EQ(TMyDumpText::WithoutDatabase("select `a``d`.`x`, `d` from `d`.`t`", "`d`"), "select `a``d`.`x`, `d` from `t`");
    // a table named like the database, in another database; bytes that are no UTF-8 stay
    EXPECT_EQ(TMyDumpText::WithoutDatabase("select `e`.`d`.`id` AS `id`, '\xE9' from `e`.`d`", "`d`"),
              "select `e`.`d`.`id` AS `id`, '\xE9' from `e`.`d`");
    // The database is passed quoted, just as it stands in the text, with its own backtick doubled.
    EXPECT_EQ(TMyDumpText::WithoutDatabase("select `\xC3\xA9``x`.`t`.`a` from `\xC3\xA9``x`.`t`", "`\xC3\xA9``x`"),
              "select `t`.`a` from `t`");
}

TEST(MyDumpText, DefinitionsNameTheTargetDatabase)
{
    // The source is replaced only where a point follows it and neither a point nor "@" comes
    // before it. A match may be bare or quoted and may have a blank after the point; the rest of
    // the text, blanks included, is kept.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"DEFAULT nextval(`src`.`z_seq`)", "DEFAULT nextval(`dst`.`z_seq`)"},
        {"SELECT * FROM src.t JOIN `src`.u", "SELECT * FROM `dst`.t JOIN `dst`.u"},
        // strings, other databases' objects named src, longer names and a bare src stay
        {"SELECT 'src.t', \"`src`.x\", `other`.`src`.c, other.src.c, srcx.t, src", 
         "SELECT 'src.t', \"`src`.x\", `other`.`src`.c, other.src.c, srcx.t, src"},
        {"SELECT 'it''s', `a``b`.c FROM `src`. t", "SELECT 'it''s', `a``b`.c FROM `dst`. t"},
        // a host name after "@" is no database
        {"DEFINER=root@src.example.com PROCEDURE src.p", "DEFINER=root@src.example.com PROCEDURE `dst`.p"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMyDumpText::WithDatabase(QString::fromUtf8(c.text), QStringLiteral("src"), QStringLiteral("dst")),
                  QString::fromUtf8(c.expected))
            << c.text;
    // A name that needs quotes is only found quoted; the target is quoted as needed.
    EXPECT_EQ(TMyDumpText::WithDatabase(QStringLiteral("FROM `my-db`.t, my-db.t"), QStringLiteral("my-db"), QStringLiteral("n`b")),
              QStringLiteral("FROM `n``b`.t, my-db.t"));
}
