// The filter builder's clause split and composed conditions, and the BLOB viewer's picture
// kinds, hex rows and file filters.
#include "data/BlobViewer.h"
#include "data/FilterBuilder.h"

#include <gtest/gtest.h>

// The split must find the keyword pair as SQL would read it, so most cases place the same letters
// where they are not the keyword. The text before it loses only the word "where" and the blank in
// front of it, and the text from the keyword on comes back unchanged, with its own letter case and
// line breaks.
TEST(FilterBuilder, SplitClauseAtTheOrderByKeywordOnly)
{
    struct Case {
        const char* clause;
        const char* condition;
        const char* order;
    };
    // In the first case " where" is dropped and both blanks after it stay, as does the blank
    // before "order", giving "  id > 5 ". The two words may be apart: "order\n by a" still counts
    // as the keyword. A doubled quote or a backslash before a quote does not end a string.
    const Case cases[] = {
        {" where  id > 5 order by id", "  id > 5 ", "order by id"},
        {" where  id > 5", "  id > 5", ""},
        {"order by `a` ASC", "", "order by `a` ASC"},
        {"", "", ""},
        // Not the keyword: a column, a value, a quoted name, a comment.
        {" where  order_id = 1 order by `x` DESC", "  order_id = 1 ", "order by `x` DESC"},
        {" where  name = 'border order by' ORDER BY id", "  name = 'border order by' ", "ORDER BY id"},
        {" where  `order by` = 2", "  `order by` = 2", ""},
        {" where  a = 'it''s order by' and b = \"x\\\" order by\"", "  a = 'it''s order by' and b = \"x\\\" order by\"", ""},
        {" where  a = 1 -- order by x\r\n order by a", "  a = 1 -- order by x\r\n ", "order by a"},
        {" where  a = 1 /* order by */ order\n by a", "  a = 1 /* order by */ ", "order\n by a"},
        {" where  recorder = 1", "  recorder = 1", ""},
    };
    for (const Case& c : cases) {
        // Both outputs are new for each case, so a case that expects an empty part cannot see text
        // left by the case before it.
        QString condition, order;
        TFilterBuilder::SplitClause(QString::fromUtf8(c.clause), &condition, &order);
        EXPECT_EQ(condition, QString::fromUtf8(c.condition)) << c.clause;
        EXPECT_EQ(order, QString::fromUtf8(c.order)) << c.clause;
    }
}

TEST(FilterBuilder, ComposeQuotesNamesAndEscapesValues)
{
    struct Case {
        const char* field;
        const char* op;
        const char* type;
        const char* value;
        const char* expected;
    };
    // The type decides the literal. A Float gets a decimal point for its comma, so "1,5" becomes
    // '1.5'. An Integer goes unquoted only when the whole value is a number: -12 stays bare, while
    // "1 OR 1=1" is quoted as one text. BETWEEN splits at "and" in either case and treats each
    // half alone, so "a AND b'" gives 'a' and 'b'''. The NULL tests drop the value, even the 7.
    const Case cases[] = {
        {"price", ">", "Float", "1,5", "`price` > '1.5'"},
        {"d", "=", "Date", "2010", "DATE_FORMAT(`d`,'%Y')='2010'"},
        {"name", "=", "String", "O'Brien", "`name` = 'O''Brien'"},
        {"name", "LIKE", "Char", "a\\%", "`name` LIKE 'a\\\\%'"},
        {"we`ird", "=", "String", "x", "`we``ird` = 'x'"},
        {"id", ">=", "Integer", "-12", "`id` >= -12"},
        {"id", "=", "Integer", "1 OR 1=1", "`id` = '1 OR 1=1'"},
        {"id", "BETWEEN", "Integer", "1 and 5", "`id` BETWEEN 1 AND 5"},
        {"n", "BETWEEN", "String", "a AND b'", "`n` BETWEEN 'a' AND 'b'''"},
        {"n", "IS NULL", "String", "", "`n` IS NULL"},
        {"n", "IS NOT NULL", "Integer", "7", "`n` IS NOT NULL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFilterBuilder::Compose(QString::fromUtf8(c.field), QString::fromUtf8(c.op), QString::fromUtf8(c.type),
                                          QString::fromUtf8(c.value), QStringLiteral("%Y"), true),
                  QString::fromUtf8(c.expected))
            << c.field << " " << c.op << " " << c.value;
    // With backslashes off in the session, a backslash is an ordinary character.
    EXPECT_EQ(TFilterBuilder::Compose("n", "=", "String", "a\\b", "%Y", true, true), QStringLiteral("`n` = 'a\\b'"));
    // Without "Format column types" the value is the condition, as typed.
    EXPECT_EQ(TFilterBuilder::Compose("n", "=", "String", "a > 1", "%Y", false), QStringLiteral("a > 1"));

    // The first piece meets an empty text and so gets no separator. After that And and Or continue
    // the current line, and Add starts a new one.
    QString criteria = TFilterBuilder::Append(QString(), "`a` = 1", TFilterBuilder::Join::Add);
    criteria = TFilterBuilder::Append(criteria, "`b` = 2", TFilterBuilder::Join::And);
    criteria = TFilterBuilder::Append(criteria, "`c` = 3", TFilterBuilder::Join::Add);
    criteria = TFilterBuilder::Append(criteria, "`d` = 4", TFilterBuilder::Join::Or);
    EXPECT_EQ(criteria, QStringLiteral("`a` = 1 and `b` = 2\n`c` = 3 or `d` = 4"));
    // FilterText ends each line with CRLF, the last one too, and turns a text of nothing but
    // blanks into an empty string.
    EXPECT_EQ(TFilterBuilder::FilterText(criteria), QStringLiteral("`a` = 1 and `b` = 2\r\n`c` = 3 or `d` = 4\r\n"));
    EXPECT_EQ(TFilterBuilder::FilterText(QStringLiteral(" \n ")), QString());
}

TEST(BlobView, PictureKindsHexRowsAndFilters)
{
    struct Case {
        QByteArray bytes;
        TBlobImageKind kind;
    };
    // The lengths are given because a QByteArray built from a plain literal would end at its first
    // zero byte. The "Exif" literal is split because the E would otherwise be read as another hex
    // digit of \x10. A PNG or GIF start gives None, and so does a lone "B", too short to match
    // "BM".
    const Case cases[] = {
        {QByteArray("BM\x36\x00", 4), TBlobImageKind::Bitmap},
        {QByteArray("\x00\x00\x01\x00\x01\x00", 6), TBlobImageKind::Icon},
        {QByteArray("\xD7\xCD\xC6\x9A", 4), TBlobImageKind::Metafile},
        {QByteArray("\x01\x00\x00\x00", 4), TBlobImageKind::Metafile},
        {QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11), TBlobImageKind::Jpeg},
        {QByteArray("\xFF\xD8\xFF\xE1\x00\x10" "Exif\x00", 11), TBlobImageKind::Jpeg},
        {QByteArray("\x89PNG\r\n\x1a\n", 8), TBlobImageKind::None},
        {QByteArray("GIF89a"), TBlobImageKind::None},
        {QByteArray("B"), TBlobImageKind::None},
        {QByteArray(), TBlobImageKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, TBlobView::ImageKind(c.bytes)) << c.bytes.toHex().toStdString();

    // 27 bytes at 16 to a row make one full row and one of 11.
    const QByteArray png("\x89PNG\r\n\x1a\n0123456789abcdefXYZ", 27);
    EXPECT_EQ(TBlobView::HexRows(png.size()), 2);
    EXPECT_EQ(TBlobView::HexLine(png, 0),
              QStringLiteral("0x00000000  89 50 4e 47 0d 0a 1a 0a 30 31 32 33 34 35 36 37  .PNG....01234567"));
    // The second row starts at offset 16, hence 0x00000010. Blanks stand in for the missing bytes.
    EXPECT_TRUE(TBlobView::HexLine(png, 1).startsWith(QStringLiteral("0x00000010  38 39 61 62 63 64 65 66 58 59 5a    ")));
    EXPECT_EQ(TBlobView::HexRows(0), 0);
    // An exact multiple of 16 must not add an empty third row.
    EXPECT_EQ(TBlobView::HexRows(32), 2);

    // A name that already shows its mask does not get it twice, semicolons between masks become
    // blanks, and *.* becomes *.
    EXPECT_EQ(TBlobView::DialogFilter(QStringLiteral("JPG File (*.jpg)|*.jpg|Mixed|*.sql;*.myprj|All files|*.*")),
              QStringLiteral("JPG File (*.jpg);;Mixed (*.sql *.myprj);;All files (*)"));
}
