// Delimiter-separated text read and written, the import's header mapping and value literals,
// and the default data file names (no server).
#include "data/CsvText.h"
#include "data/DataImport.h"
#include "data/DataTransfer.h"
#include "data/GridModel.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One row of the reader's table. The loop reads the input until the reader stops, compares the
// records it got, then checks how reading ended: a null error expects End, any other expects Error
// with a message that begins with that text. Records ahead of a broken line are therefore still
// expected to be delivered.
struct ReadCase {
    const char* name;
    QByteArray input;
    bool quoting;
    const char* encoding;
    // Expected records: fields joined by '|', a quoted field marked with a leading '^'.
    std::vector<QString> records;
    const char* error;  // expected start of the error message after the records, or nullptr
};

// Flattens one record to a single string so that a mismatch prints readably: an unquoted a and a
// quoted b;c give a|^b;c, and an empty quoted field is a lone ^. A value that itself holds | or
// starts with ^ would be ambiguous, so inputs in the table must avoid both.
QString show(const QList<TCsvReader::Field>& fields)
{
    QStringList parts;
    for (const auto& f : fields)
        parts << (f.Quoted ? QStringLiteral("^") : QString()) + f.Text;
    return parts.join(QLatin1Char('|'));
}

TEST(CsvReader, ReadsRecordsAndReportsBrokenInputByLine)
{
    const std::vector<ReadCase> cases = {
        {"plain", "id,name\r\n1,abc\n", true, "UTF-8", {"id|name", "1|abc"}, nullptr},
        {"unquoted values are trimmed", " a , b \n", true, "UTF-8", {"a|b"}, nullptr},
        {"quoted comma stays", "12,\"a,b\"\n", true, "UTF-8", {"12|^a,b"}, nullptr},
        {"doubled quote is one quote", "\"say \"\"hi\"\"\",x\n", true, "UTF-8", {"^say \"hi\"|x"}, nullptr},
        {"line break inside quotes", "\"l1\r\nl2\",z\nnext,1\n", true, "UTF-8", {"^l1\r\nl2|z", "next|1"}, nullptr},
        {"blanks kept inside quotes", "\"  x  \",\"\"\n", true, "UTF-8", {"^  x  |^"}, nullptr},
        {"empty fields", ",,\n", true, "UTF-8", {"||"}, nullptr},
        {"empty lines skipped", "a\n\n  \r\nb", true, "UTF-8", {"a", "b"}, nullptr},
        {"byte order mark skipped", "\xEF\xBB\xBFid\n", true, "UTF-8", {"id"}, nullptr},
        {"semicolon delimiter", "a;\"b;c\"\n", true, "UTF-8", {"a|^b;c"}, nullptr},
        {"tab text: no quoting, trimmed", "a\t\"b\" \t c\n", false, "UTF-8", {"a|\"b\"|c"}, nullptr},
        {"latin1 decoded", "caf\xE9\n", true, "ISO-8859-1", {QStringLiteral("caf\u00e9")}, nullptr},
        {"cp1251 decoded", "\xCF\xF0\xE8\n", true, "windows-1251", {QStringLiteral("\u041f\u0440\u0438")}, nullptr},
        {"quote not closed", "a\n\"open,\nmore\n", true, "UTF-8", {"a"}, "Line 2: the quoted value that starts here is not closed"},
        {"text after closing quote", "ok\n\"a\"b,c\n", true, "UTF-8", {"ok"}, "Line 2: text follows a closing quote"},
        {"bytes not valid in UTF-8", "ok\nbad\xFF\xFE\n", true, "UTF-8", {"ok"}, "Line 2: bytes not valid in UTF-8"},
        {"U+FEFF opening a later line is text", "a\n\xEF\xBB\xBF" "b,c\n", true, "UTF-8",
         {"a", QStringLiteral("\uFEFFb|c")}, nullptr},
        {"only spaces and tabs are trimmed", "\xC2\xA0x\xC2\xA0,\x0By\x0C, \tz\t \n", true, "UTF-8",
         {QStringLiteral("\u00A0x\u00A0|\u000By\u000C|z")}, nullptr},
        {"four-byte UTF-8", "\xF0\x9F\x98\x80\n", true, "UTF-8", {QStringLiteral("\U0001F600")}, nullptr},
        {"overlong form", "ok\n\xC0\x80\n", true, "UTF-8", {"ok"}, "Line 2: bytes not valid in UTF-8"},
        {"encoded surrogate", "ok\n\xED\xA0\x80\n", true, "UTF-8", {"ok"}, "Line 2: bytes not valid in UTF-8"},
        {"past U+10FFFF", "ok\n\xF4\x90\x80\x80\n", true, "UTF-8", {"ok"}, "Line 2: bytes not valid in UTF-8"},
        {"cut sequence", "ok\nx\xE2\x82\n", true, "UTF-8", {"ok"}, "Line 2: bytes not valid in UTF-8"},
        {"unknown encoding", "a\n", true, "no-such-encoding", {}, "Line 1: the encoding no-such-encoding is not known"},
    };
    for (const ReadCase& c : cases) {
        // The rows share the same assertion lines, so without the trace a failure would not tell
        // which row it belongs to.
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        // The data has to be set before the buffer is opened, since QBuffer ignores setData while
        // it is open.
        buffer.setData(c.input);
        buffer.open(QIODevice::ReadOnly);
        TCsvReader::Options o;
        o.Quoting = c.quoting;
        o.Encoding = QString::fromLatin1(c.encoding);
        // The row is picked by its name, so renaming it in the table would bring back the default
        // delimiter. The QByteArray makes this a comparison of text; two const char pointers would
        // compare addresses.
        if (QByteArray(c.name) == "semicolon delimiter")
            o.Delimiter = QLatin1Char(';');
        // Rows without quoting are the tab-separated ones, so that one flag selects the delimiter
        // too.
        if (!c.quoting)
            o.Delimiter = QLatin1Char('\t');
        TCsvReader reader(&buffer, o);
        QList<TCsvReader::Field> fields;
        std::vector<QString> got;
        TCsvReader::Result r;
        // The result is declared outside the loop because the value that ends it, End or Error, is
        // what the checks below look at.
        while ((r = reader.Next(fields)) == TCsvReader::Record)
            got.push_back(show(fields));
        EXPECT_EQ(got, c.records);
        if (c.error) {
            // A failed ASSERT leaves the whole test, so the rows after this one would not run; the
            // EXPECT checks let the loop go on.
            ASSERT_EQ(r, TCsvReader::Error);
            EXPECT_TRUE(reader.Message().startsWith(QString::fromUtf8(c.error))) << reader.Message().toStdString();
        } else {
            EXPECT_EQ(r, TCsvReader::End) << reader.Message().toStdString();
        }
    }
}

TEST(CsvReader, RefusesOverlongRecordWithoutReadingItWhole)
{
    // The opening quote is never closed, so the record could only end with the input: 14 bytes
    // plus 307200, against a limit of 65536.
    QByteArray big = "\"never closed ";
    big += QByteArray(300 * 1024, 'x');
    // The buffer works on this array without taking a copy, so the array must be complete here and
    // outlive the reader.
    QBuffer buffer(&big);
    buffer.open(QIODevice::ReadOnly);
    TCsvReader::Options o;
    o.MaxRecordBytes = 64 * 1024;
    TCsvReader reader(&buffer, o);
    QList<TCsvReader::Field> fields;
    EXPECT_EQ(reader.Next(fields), TCsvReader::Error);
    EXPECT_TRUE(reader.Message().startsWith(QStringLiteral("Line 1: "))) << reader.Message().toStdString();
    // The bound of 204800 lies between the 65536 limit and the full 307214 bytes. It leaves room
    // for reading ahead in blocks but fails if the reader takes in everything before refusing.
    EXPECT_LT(reader.BytesRead(), 200 * 1024);
}

TEST(CsvWriter, QuotesOnlyWhatWouldReadBackDifferently)
{
    // The NULL text is matched whole and without regard to case: Null and NULL both get quotes,
    // Nullish does not.
    const QByteArray null = "Null";
    // Blanks at either end force quotes because the reader trims unquoted fields. The semicolon
    // stays bare since the delimiter passed below is a comma.
    const std::vector<std::pair<QByteArray, QByteArray>> cases = {
        {"plain", "plain"},           {"", ""},
        {"a,b", "\"a,b\""},           {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"l1\nl2", "\"l1\nl2\""},     {"cr\r", "\"cr\r\""},
        {" lead", "\" lead\""},       {"trail\t", "\"trail\t\""},
        {"Null", "\"Null\""},         {"NULL", "\"NULL\""},
        {"Nullish", "Nullish"},       {"a;b", "a;b"},
    };
    for (const auto& [value, written] : cases) {
        QByteArray out;
        CsvText::AppendField(out, value, ',', null);
        EXPECT_EQ(out, written) << value.constData();
        // What is written reads back as the same value, and quoted where the NULL text is.
        QByteArray line = out + "\n";
        QBuffer b(&line);
        b.open(QIODevice::ReadOnly);
        TCsvReader reader(&b, TCsvReader::Options{});
        QList<TCsvReader::Field> fields;
        // The skip comes after the check of the written bytes, so the empty value is still tested
        // for output; only reading it back is left out.
        if (value.isEmpty())
            continue;  // an empty line is no record
        ASSERT_EQ(reader.Next(fields), TCsvReader::Record);
        ASSERT_EQ(fields.size(), 1);
        EXPECT_EQ(fields.first().Text.toUtf8(), value);
    }
}

// Builds a target column from just what the mapping tests vary. The name goes into both the column
// and its descriptor so the two agree.
TImportColumn column(const char* name, TMySQLType type, unsigned charsetNr = 45, unsigned flags = 0)
{
    TImportColumn c;
    c.Name = QString::fromLatin1(name);
    c.Desc.Name = c.Name;
    c.Desc.MySQLType = type;
    c.Desc.CharsetNr = charsetNr;
    c.Desc.Flags = flags;
    return c;
}

TEST(ImportMapping, HeaderNamesMatchIgnoringCaseUpTo255Columns)
{
    const QList<TImportColumn> columns = {column("ID", TMySQLType::Long), column("Name", TMySQLType::VarString)};
    // The result has one entry per header name, holding the index of the matching column or -1.
    // Here name finds column 1, other finds none, and " id " finds column 0 once its blanks are
    // ignored.
    EXPECT_EQ(ImportMapping::MapHeader({"name", "other", " id "}, columns), (QList<int>{1, -1, 0}));
    EXPECT_EQ(ImportMapping::MapHeader({"x", "y"}, columns), (QList<int>{-1, -1}));
    QStringList wide;
    for (int i = 0; i < 300; ++i)
        wide << QStringLiteral("c%1").arg(i);
    // 300 header names are cut to 255 entries, even though none of them matches a column.
    EXPECT_EQ(ImportMapping::MapHeader(wide, columns).size(), 255);
    // Pairing by position stops at the smaller count: 5 and 2 give two entries, 0 and 1.
    EXPECT_EQ(ImportMapping::MapByPosition(5, 2), (QList<int>{0, 1}));
}

TEST(ImportMapping, ValuesBecomeSafeLiteralsOrAreRefused)
{
    // The table below keeps pointers to these columns, so they must live as long as it does.
    const TImportColumn text = column("t", TMySQLType::VarString);
    const TImportColumn integer = column("i", TMySQLType::Long);
    const TImportColumn decimal = column("d", TMySQLType::NewDecimal);
    const TImportColumn bit = column("b", TMySQLType::Bit, 63);
    const TImportColumn blob = column("bl", TMySQLType::Blob, 63, 16 | 128);
    const TImportColumn date = column("dt", TMySQLType::Date, 63);
    struct Case {
        const TImportColumn* col;
        QString text;
        bool quoted;
        // A null pointer means the value is refused, while the string NULL means it is accepted
        // and becomes the SQL keyword.
        const char* literal;  // nullptr: refused
    };
    // Numbers go into the statement without quotes, so the whole text must be numeric: 12abc is
    // refused rather than cut to 12. The long decimal must keep all 22 digits, which a double
    // could not hold. An empty field is an empty string for text and blob columns but NULL for
    // integer and date ones. Text after 0x that is not hex falls back to an ordinary string.
    const std::vector<Case> cases = {
        {&text, "Null", false, "NULL"},
        {&text, "null", false, "NULL"},
        {&text, "Null", true, "'Null'"},
        {&text, "", false, "''"},
        {&text, "O'Brien \\ x", false, "'O''Brien \\\\ x'"},
        {&integer, "", false, "NULL"},
        {&integer, "-42", false, "-42"},
        {&integer, "True", false, "1"},
        {&integer, "12abc", false, nullptr},
        {&integer, "1; DROP TABLE t", false, nullptr},
        {&decimal, "12345678901234567890.25", false, "12345678901234567890.25"},
        {&decimal, "1e3", false, "1e3"},
        {&bit, "5", false, "5"},
        {&bit, "-1", false, nullptr},
        {&blob, "0x00FF41", false, "X'00FF41'"},
        {&blob, "0x", false, "''"},
        {&blob, "0xZZ", false, "'0xZZ'"},
        {&blob, "", false, "''"},
        {&date, "", false, "NULL"},
        {&date, "2024-02-29", true, "'2024-02-29'"},
    };
    for (const Case& c : cases) {
        TCsvReader::Field f;
        f.Text = c.text;
        f.Quoted = c.quoted;
        QString literal, reason;
        // False selects the mode where a backslash is an escape character and so comes out
        // doubled, as the O'Brien row shows.
        const bool ok = ImportMapping::Literal(*c.col, f, false, &literal, &reason);
        SCOPED_TRACE(c.col->Name.toStdString() + " <- " + c.text.toStdString());
        if (c.literal) {
            EXPECT_TRUE(ok) << reason.toStdString();
            EXPECT_EQ(literal, QString::fromUtf8(c.literal));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(reason.contains(c.col->Name)) << reason.toStdString();
        }
    }
    // Under NO_BACKSLASH_ESCAPES a backslash is written as itself and a quote doubled.
    TCsvReader::Field f;
    // The value is three characters: a, a quote and one backslash. Only the quote is doubled in
    // the result, whereas the other mode would double the backslash as well.
    f.Text = QStringLiteral("a'\\");
    QString literal, reason;
    ASSERT_TRUE(ImportMapping::Literal(text, f, true, &literal, &reason));
    EXPECT_EQ(literal, QStringLiteral("'a''\\'"));
}

TEST(ImportMapping, QualifiedNamesSplitAndQuote)
{
    QString db, table;
    // Inside backticks a doubled backtick stands for one, so the second part is t`x.
    ASSERT_TRUE(ImportMapping::SplitQualifiedName(QStringLiteral("`my db`.`t``x`"), &db, &table));
    EXPECT_EQ(db, QStringLiteral("my db"));
    EXPECT_EQ(table, QStringLiteral("t`x"));
    ASSERT_TRUE(ImportMapping::SplitQualifiedName(QStringLiteral("`a.b`"), &db, &table));
    // The variable still holds "my db" from the call before, so this also shows that a name
    // without a database part clears it. The dot is inside the backticks and therefore does not
    // split the name.
    EXPECT_EQ(db, QString());
    EXPECT_EQ(table, QStringLiteral("a.b"));
    EXPECT_FALSE(ImportMapping::SplitQualifiedName(QStringLiteral("`open"), &db, &table));
    EXPECT_FALSE(ImportMapping::SplitQualifiedName(QString(), &db, &table));
    // The way back: each part is wrapped in backticks and a backtick within it is doubled.
    EXPECT_EQ(ImportMapping::QualifiedName(QStringLiteral("d"), QStringLiteral("t`x")), QStringLiteral("`d`.`t``x`"));
}

TEST(DataFileNames, BackupFolderOrFallbackWithTableOrDefaultName)
{
    // A folder that really exists is needed, because a missing one makes BackupFolder return the
    // fallback.
    QTemporaryDir dir;
    const QString fallback = QStringLiteral("/fallback/Backups");
    EXPECT_EQ(DataTransfer::BackupFolder(dir.path(), fallback), dir.path());
    // The trailing slash is dropped, so appending a file name later does not give a double slash.
    EXPECT_EQ(DataTransfer::BackupFolder(dir.path() + QStringLiteral("/"), fallback), dir.path());
    EXPECT_EQ(DataTransfer::BackupFolder(dir.path() + QStringLiteral("/missing"), fallback), fallback);
    EXPECT_EQ(DataTransfer::BackupFolder(QStringLiteral("   "), fallback), fallback);
    EXPECT_EQ(DataTransfer::DefaultFileIn(dir.path(), QStringLiteral("orders"), QStringLiteral("expfile")),
              dir.path() + QStringLiteral("/orders"));
    EXPECT_EQ(DataTransfer::DefaultFileIn(dir.path(), QString(), QStringLiteral("impfile")),
              dir.path() + QStringLiteral("/impfile"));
    // A table name never leads the file out of its folder.
    EXPECT_EQ(DataTransfer::DefaultFileIn(dir.path(), QStringLiteral("../x/y"), QStringLiteral("datafile")),
              dir.path() + QStringLiteral("/.._x_y"));
    // This name has no slash to replace and would still mean the parent folder, so the default
    // name is used instead.
    EXPECT_EQ(DataTransfer::DefaultFileIn(dir.path(), QStringLiteral(".."), QStringLiteral("datafile")),
              dir.path() + QStringLiteral("/datafile"));
}

// Rows are brought only into a table's grid that may be written.
TEST(RowImports, OfferedOnlyInAWritableTableGrid)
{
    // Of the four combinations only this one is accepted: the first argument must be true and the
    // second false.
    EXPECT_TRUE(DataTransfer::OffersRowImports(true, false));
    EXPECT_FALSE(DataTransfer::OffersRowImports(true, true));    // a view's grid
    EXPECT_FALSE(DataTransfer::OffersRowImports(false, false));  // a statement's result
    EXPECT_FALSE(DataTransfer::OffersRowImports(false, true));
}

// The rows a grid hands to an export are the ones it shows: an edited cell with its new value,
// a deleted row left out, untouched blocks shared rather than copied.
TEST(GridHeldRows, EditsAndDeletionsAsShown)
{
    auto columns = QSharedPointer<TGridColumns>::create();
    TFieldDesc d;
    d.Name = QStringLiteral("v");
    d.MySQLType = TMySQLType::VarString;
    // Descriptors and charsets run in parallel, one entry per column, so both get two.
    columns->descs = {d, d};
    columns->charsets.resize(2);
    // Packs cells, given row by row, into a block of two columns, so their number must be even.
    // For a, 1, b and a null the data is "a1b" and the ends are 1, 2, 3 and 3 with NullBit set: a
    // null adds no bytes but still takes an entry.
    const auto block = [](std::vector<const char*> cells) {
        auto b = QSharedPointer<TRowBlock>::create();
        b->columns = 2;
        for (const char* c : cells) {
            if (c)
                b->data += c;
            b->ends.push_back(quint32(b->data.size()) | (c ? 0u : TRowBlock::NullBit));
        }
        b->rows = int(cells.size()) / 2;
        return TRowBlockPtr(b);
    };
    TGridModel model;
    model.reset(1);
    model.setColumns(1, columns);
    const TRowBlockPtr first = block({"a", "1", "b", nullptr});
    const TRowBlockPtr second = block({"c", "3", "d", "4"});
    model.appendRows(1, std::vector<TRowBlockPtr>{first, second}, true);
    // Row numbers run on across blocks: the first block holds rows 0 and 1, the second rows 2 and
    // 3. An invalid QVariant stands for NULL.
    model.storeEdited(model.index(2, 1), QVariant());                  // 3 -> NULL
    model.storeEdited(model.index(3, 0), QStringLiteral("d2"));        // d -> d2
    // This row was edited just above, so the deletion has to win over the edit.
    model.markDeleted(2);

    const std::vector<TRowBlockPtr> held = model.heldBlocks();
    ASSERT_EQ(held.size(), 2u);
    // Compares the pointers, not the contents: no edit touched the first block, so the very same
    // object must come back.
    EXPECT_EQ(held[0], first);
    QStringList cells;
    for (const TRowBlockPtr& b : held)
        for (int r = 0; r < b->rows; ++r)
            for (int c = 0; c < b->columns; ++c) {
                // raw returns false for a null cell. Otherwise it yields a pointer into the block
                // and a length, which has to be passed on because cells lie back to back with no
                // terminator.
                const char* bytes = nullptr;
                qsizetype length = 0;
                cells << (b->raw(r, c, &bytes, &length) ? QString::fromUtf8(bytes, length) : QStringLiteral("<null>"));
            }
    // Row 2 is gone along with its edit, row 3 shows d2 beside its untouched 4, and the null from
    // the first block is still null.
    EXPECT_EQ(cells.join(QLatin1Char(',')), QStringLiteral("a,1,b,<null>,d2,4"));
}

} // namespace
