// The BLOB viewer and the advanced filter builder on a table's grid against the test server:
// a 1 MB binary value and UTF-8 text through load, save, edit and clear, refusals for rows
// without a key and values the server rejects, and the builder's WHERE with awkward names.
#include "data/BlobViewerForm.h"
#include "data/FilterBuilderForm.h"
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "GridFrameTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using drivertest::scalar;

namespace {

// Each test changes a cell through the viewer or builds a filter for the grid, then compares two
// sides: what the form or grid shows, and what value() reads back from the server by database
// name. Checking both catches a form that shows a change the server never stored.
class BlobServer : public testsupport::GridFrameSuite<BlobServer> {
public:
    static constexpr const char* Prefix = "blob";
    // The names and values are awkward on purpose. A doubled backtick stands for one, so the
    // column is t`x. The four backslashes in the O'Brien row become two in the SQL and one in the
    // stored value. The rows of nokey are identical, so no WHERE can pick one of them, and
    // 'border' and 'order by id' carry words that belong to a clause.
    static constexpr const char* Statements[] = {
        "CREATE TABLE blobs (id INT PRIMARY KEY, `b lob` LONGBLOB, `t``x` TEXT CHARACTER SET utf8mb4, "
        "small VARBINARY(4))",
        "INSERT INTO blobs VALUES (1, NULL, 'start', NULL), (2, 0x89504E470D0A1A0A, NULL, 0x01), (3, 'x', NULL, NULL)",
        "CREATE TABLE nokey (b LONGBLOB, t TEXT)",
        "INSERT INTO nokey VALUES ('same', 'same'), ('same', 'same')",
        "CREATE TABLE `odd table` (id INT PRIMARY KEY, `order` INT, `we``ird col` VARCHAR(40), d DATE)",
        "INSERT INTO `odd table` VALUES (1, 3, 'O''Brien \\\\ \"x\"', '2010-05-01'), (2, 4, 'border', '2011-01-01'), "
        "(3, 3, 'plain', '2010-12-31'), (4, 5, 'order by id', '2012-01-01')",
    };

protected:
    // The tests address rows by grid index and count them, so this reads the result to its end
    // before returning. A fatal failure inside showTable only leaves that function, hence the
    // check before going on.
    void openTable(const QString& name)
    {
        showTable(name, false);
        if (HasFatalFailure())
            return;
        frame->fetchAll();
        testsupport::waitUntil([&] { return !frame->canFetchMore(); }, 5000);
    }
    // Takes the plain name without backticks and gives its index in the grid, or -1 when the grid
    // has no such column.
    int column(const QString& name) const
    {
        for (int c = 0; c < frame->model()->columnCount(); ++c)
            if (frame->model()->columns()->descs[size_t(c)].Name == name)
                return c;
        return -1;
    }
    QString value(const QString& sql) const { return scalar(db->name(), sql); }
    static QByteArray md5(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
    }
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        // The marker text keeps a file that cannot be opened from passing for an empty one in a
        // comparison.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        // ASSERT_TRUE leaves only this helper, not the calling test. The file is closed, and so
        // flushed, when f goes out of scope, which makes it complete before a viewer loads it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    /// A viewer whose file dialogs answer `nextFile` and whose messages are collected.
    std::unique_ptr<TformBlobViewer> viewer(int row, const QString& col)
    {
        // Both callbacks refer to the fixture, so nextFile is read at the moment of the click and
        // a test may set it after creating the viewer. The viewer must not outlive the fixture.
        // The column is looked up in the table now shown, so openTable comes first.
        auto v = std::make_unique<TformBlobViewer>(frame.get(), row, column(col));
        v->AskFileName = [this](bool) { return nextFile; };
        v->ShowMessage = [this](const QString& text) { messages << text; };
        return v;
    }

    QString nextFile;
    // Grows through the whole test; a test that counts messages in a second part clears it first.
    QStringList messages;
    QTemporaryDir dir;
};

} // namespace

TEST_F(BlobServer, MegabyteBinaryLoadUnloadClear)
{
    openTable(QStringLiteral("blobs"));
    ASSERT_EQ(frame->RecordCount(), 3);
    QByteArray bytes(1024 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same megabyte on each run, so a failure can be repeated.
    QRandomGenerator gen(42);
    for (char& b : bytes)
        b = char(gen.bounded(256));
    // A zero byte, a quote and a backslash lead the value: they would cut it short or change it if
    // it were handled as a C string or put unescaped into a quoted literal. The hex dump below
    // shows them as 00 27 5c.
    bytes[0] = '\0';
    bytes[1] = '\'';
    bytes[2] = '\\';
    const QString in = dir.filePath("in.bin");
    writeFile(in, bytes);

    auto v = viewer(0, QStringLiteral("b lob"));
    EXPECT_TRUE(v->valueIsNull());
    EXPECT_TRUE(v->fraSQL->toPlainText().isEmpty());
    EXPECT_TRUE(v->tmspic->pixmap().isNull());
    EXPECT_EQ(v->webViewer->shownSource(), QStringLiteral("about:blank"));

    // A cancelled load changes nothing.
    nextFile.clear();
    v->btnLoadClick();
    EXPECT_EQ(value("SELECT `b lob` IS NULL FROM blobs WHERE id = 1"), QStringLiteral("1"));

    nextFile = in;
    v->btnLoadClick();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(value("SELECT MD5(`b lob`) FROM blobs WHERE id = 1"), QString::fromLatin1(md5(bytes)));
    EXPECT_EQ(value("SELECT OCTET_LENGTH(`b lob`) FROM blobs WHERE id = 1"), QStringLiteral("1048576"));
    // Row 2 keeps its bytes, so the load wrote to the viewer's own row and not to the whole
    // column.
    EXPECT_EQ(value("SELECT HEX(`b lob`) FROM blobs WHERE id = 2"), QStringLiteral("89504E470D0A1A0A"));
    EXPECT_EQ(v->value(), bytes);
    EXPECT_EQ(v->MPHexEditorEx->rowText(0).left(20), QStringLiteral("0x00000000  00 27 5c"));

    // Saving the unchanged text of a binary value writes nothing (no text round trip).
    v->actEditTextExecute();
    v->actSaveTextExecute();
    // Random bytes are not valid UTF-8; decoding them to text and encoding them again would change
    // the checksum.
    EXPECT_EQ(value("SELECT MD5(`b lob`) FROM blobs WHERE id = 1"), QString::fromLatin1(md5(bytes)));

    const QString out = dir.filePath("out.bin");
    nextFile = out;
    v->btnUnloadClick();
    EXPECT_EQ(readFile(out), bytes);

    // Next shows the PNG header of row 2: no picture, the hex dump; Prior comes back.
    v->btnNextClick();
    EXPECT_EQ(v->row(), 1);
    // The viewer moves the grid's current row along with its own.
    EXPECT_EQ(frame->tableView()->currentIndex().row(), 1);
    // Row 2 holds only the eight signature bytes with no image behind them, so there is nothing to
    // decode.
    EXPECT_TRUE(v->tmspic->pixmap().isNull());
    EXPECT_TRUE(v->MPHexEditorEx->rowText(0).startsWith(QStringLiteral("0x00000000  89 50 4e 47")));
    v->btnPriorClick();
    EXPECT_EQ(v->value(), bytes);

    v->btnClearClick();
    EXPECT_EQ(value("SELECT `b lob` IS NULL FROM blobs WHERE id = 1"), QStringLiteral("1"));
    EXPECT_TRUE(v->valueIsNull());
    EXPECT_EQ(v->webViewer->shownSource(), QStringLiteral("about:blank"));
    // Rows 2 and 3 still hold values, so a count of 1 shows that only row 1 was cleared.
    EXPECT_EQ(value("SELECT COUNT(*) FROM blobs WHERE `b lob` IS NULL"), QStringLiteral("1"));

    // A JPEG is shown as a picture.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&jpeg, "JPG"));
    writeFile(dir.filePath("p.jpg"), jpeg.data());
    nextFile = dir.filePath("p.jpg");
    // Two steps from index 0 lead to index 2, the row with id 3.
    v->btnNextClick();
    v->btnNextClick();
    v->btnLoadClick();
    // The file's bytes are stored as they are; encoding the picture again could give another
    // checksum.
    EXPECT_EQ(value("SELECT MD5(`b lob`) FROM blobs WHERE id = 3"), QString::fromLatin1(md5(jpeg.data())));
    EXPECT_FALSE(v->tmspic->pixmap().isNull());
}

TEST_F(BlobServer, Utf8TextEditSaveLoadUnload)
{
    openTable(QStringLiteral("blobs"));
    auto v = viewer(0, QStringLiteral("t`x"));
    EXPECT_EQ(v->fraSQL->toPlainText(), QStringLiteral("start"));
    // The text is locked until the edit action, and a successful save locks it again, as checked
    // further down.
    EXPECT_TRUE(v->fraSQL->isReadOnly());
    v->actEditTextExecute();
    EXPECT_FALSE(v->fraSQL->isReadOnly());
    // The emoji takes four bytes in UTF-8, which is why the column is utf8mb4. The quotes,
    // backslash and line break test the escaping on the way to the server.
    const QString text = QStringLiteral("Grüße € 😀 'q' \\ \"z\"\nline 2");
    v->fraSQL->selectAll();
    v->fraSQL->insertPlainText(text);  // as typed
    v->actSaveTextExecute();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Comparing hex digits checks the stored bytes themselves, whatever character set the reading
    // connection uses.
    EXPECT_EQ(value("SELECT HEX(`t``x`) FROM blobs WHERE id = 1"), QString::fromLatin1(text.toUtf8().toHex().toUpper()));
    EXPECT_EQ(v->fraSQL->toPlainText(), text);
    EXPECT_TRUE(v->fraSQL->isReadOnly());

    nextFile = dir.filePath("text.txt");
    v->btnUnloadClick();
    EXPECT_EQ(readFile(nextFile), text.toUtf8());

    const QByteArray other = QStringLiteral("Ελληνικά ✓").toUtf8();
    writeFile(dir.filePath("other.txt"), other);
    nextFile = dir.filePath("other.txt");
    v->btnLoadClick();
    EXPECT_EQ(value("SELECT `t``x` FROM blobs WHERE id = 1"), QString::fromUtf8(other));
    EXPECT_EQ(v->fraSQL->toPlainText(), QString::fromUtf8(other));

    // The HTML view shows stored HTML without loading what it names.
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::blue);
    const QString picture = dir.filePath("dot.png");
    // The picture must really exist: its absence from the document then means that it was not
    // loaded, not that it could not be found.
    ASSERT_TRUE(dot.save(picture));
    const QString page = QStringLiteral("<p>hi there</p><img src=\"%1\"><script>document.write('ran')</script>")
                             .arg(QUrl::fromLocalFile(picture).toString());
    writeFile(dir.filePath("page.html"), page.toUtf8());
    nextFile = dir.filePath("page.html");
    v->btnLoadClick();
    v->pcBlob->setCurrentWidget(v->webViewer);
    EXPECT_TRUE(v->webViewer->toPlainText().contains(QStringLiteral("hi there")));
    // The word stands only in the script, so this fails if the script runs and also if its source
    // is shown as text.
    EXPECT_FALSE(v->webViewer->toPlainText().contains(QStringLiteral("ran")));
    EXPECT_FALSE(v->webViewer->document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture)).isValid());

    // "Clear Text" then "Save text" stores an empty text, not NULL; "Clear" stores NULL.
    v->actEditTextExecute();
    v->actClearTextExecute();
    v->actSaveTextExecute();
    // CONCAT with a NULL argument gives NULL, so the brackets tell an empty text from NULL.
    EXPECT_EQ(value("SELECT CONCAT('[', `t``x`, ']') FROM blobs WHERE id = 1"), QStringLiteral("[]"));
    v->btnClearClick();
    EXPECT_EQ(value("SELECT `t``x` IS NULL FROM blobs WHERE id = 1"), QStringLiteral("1"));
    // Rows 2 and 3 were NULL from the start; row 1 makes three.
    EXPECT_EQ(value("SELECT COUNT(*) FROM blobs WHERE `t``x` IS NULL"), QStringLiteral("3"));
}

TEST_F(BlobServer, RefusalsKeepTheValue)
{
    // A value the server rejects: the message is shown, the value stays.
    ASSERT_NO_THROW(session->ExecSQL(QStringLiteral("SET SESSION sql_mode = 'STRICT_ALL_TABLES'")));
    // Strict mode, set just before, makes the server refuse ten bytes for a VARBINARY(4). Without
    // it the value would be cut to four bytes with a mere warning and the load would succeed.
    openTable(QStringLiteral("blobs"));
    {
        // The inner block ends this viewer before the same frame is switched to another table.
        auto v = viewer(1, QStringLiteral("small"));
        writeFile(dir.filePath("long.bin"), QByteArray("0123456789"));
        nextFile = dir.filePath("long.bin");
        v->btnLoadClick();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(QStringLiteral("too long"), Qt::CaseInsensitive)) << messages.first().toStdString();
        EXPECT_EQ(v->value(), QByteArray("\x01"));
        EXPECT_EQ(value("SELECT HEX(small) FROM blobs WHERE id = 2"), QStringLiteral("01"));
    }
    // Two rows that cannot be told apart: nothing is written.
    messages.clear();
    openTable(QStringLiteral("nokey"));
    auto v = viewer(0, QStringLiteral("b"));
    writeFile(dir.filePath("new.bin"), QByteArray("changed"));
    nextFile = dir.filePath("new.bin");
    v->btnLoadClick();
    v->btnClearClick();
    v->actEditTextExecute();
    // Alters the text, so that the save has a change to write and must be refused, unlike a save
    // of unchanged text.
    v->fraSQL->insertPlainText(QStringLiteral("edited"));
    v->actSaveTextExecute();
    // One message for each of the three attempts: load, clear and save.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages.first().contains(QStringLiteral("no primary or unique key"))) << messages.first().toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM nokey WHERE b = 'same' AND t = 'same'"), QStringLiteral("2"));
    EXPECT_EQ(v->value(), QByteArray("same"));
}

TEST_F(BlobServer, FilterBuilderWhereRunsOnTheServer)
{
    openTable(QStringLiteral("odd table"));
    // Sorting runs the query again and gives it an ORDER BY, which the builder has to carry
    // through the steps below.
    ASSERT_TRUE(waitRun([&] { frame->tableView()->sortByColumn(0, Qt::DescendingOrder); }));

    Tformadvfilterbuilder builder;
    builder.DTable = table(QStringLiteral("odd table"));
    builder.LoadFields(session.get());
    QStringList fields;
    for (int i = 0; i < builder.cxcoboFields->count(); ++i)
        fields << builder.cxcoboFields->itemText(i);
    EXPECT_EQ(fields, (QStringList{"id", "order", "we`ird col", "d"}));
    // The line holds only the sort clause at this point, so all of it goes to DOrder and the
    // condition text stays empty.
    builder.SetDWhere(frame->gridSql().clauseLine());
    EXPECT_EQ(builder.DOrder, QStringLiteral("order by `id` DESC"));
    EXPECT_TRUE(builder.synTxt->toPlainText().isEmpty());

    const auto choose = [&](const char* field, const char* op, const char* type, const QString& v) {
        builder.cxcoboFields->setCurrentText(QString::fromUtf8(field));
        builder.cxcoboCondition->setCurrentText(QString::fromUtf8(op));
        builder.cxcoboType->setCurrentText(QString::fromUtf8(type));
        builder.cxEditValue->setText(v);
    };
    // The value is entered raw, without SQL quoting; the builder doubles the apostrophe, as the
    // text seen in the dialog later confirms.
    choose("we`ird col", "=", "String", QStringLiteral("O'Brien \\ \"x\""));
    builder.btnAddClick();
    EXPECT_TRUE(builder.cxEditValue->text().isEmpty());
    choose("order", "=", "Integer", QStringLiteral("4"));
    builder.btnOrClick();
    // With this format the date condition compares the year alone, so 2010 is a complete value.
    builder.cxcoboDate->setCurrentText(QStringLiteral("%Y"));
    choose("d", "=", "Date", QStringLiteral("2010"));
    builder.btnAndClick();
    ASSERT_TRUE(waitRun([&] { frame->applyAdvancedFilter(builder.FilterText(), true); })) << lastError.toStdString();
    // (weird = O'Brien...) or (order = 4 and year 2010): rows 1 only.
    ASSERT_EQ(frame->RecordCount(), 1);
    // Row 1 matches by its name. Row 2 has order 4 but a date in 2011, and rows 3 and 4 have
    // neither the name nor order 4.
    EXPECT_EQ(frame->model()->index(0, 0).data().toString(), QStringLiteral("1"));
    EXPECT_TRUE(frame->lastSQL().contains(QStringLiteral("order by `id` DESC")));

    // Through the grid's action: the dialog takes over the condition and keeps the order.
    QString seen;
    // Triggering the action blocks while the modal dialog is open, so the timer is set beforehand
    // and fires inside the dialog's own event loop to fill it in and accept it.
    QTimer::singleShot(200, frame.get(), [&] {
        auto* dialog = qobject_cast<Tformadvfilterbuilder*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = dialog->synTxt->toPlainText();
        // The quoted 'order by' must stay part of the condition and not be taken for the start of
        // a sort clause.
        dialog->synTxt->setPlainText(QStringLiteral("`order` = 3 OR `we``ird col` LIKE '%order by%'"));
        dialog->accept();
    });
    ASSERT_TRUE(waitRun([&] { frame->action(QStringLiteral("actadvFilter"))->trigger(); })) << lastError.toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("`we``ird col` = 'O''Brien")));
    // Order 3 matches ids 1 and 3, and the LIKE matches id 4 but not 'border'. With the descending
    // sort kept, the grid shows 4, 3, 1.
    ASSERT_EQ(frame->RecordCount(), 3);
    EXPECT_EQ(frame->model()->index(0, 0).data().toString(), QStringLiteral("4"));
    EXPECT_EQ(frame->model()->index(2, 0).data().toString(), QStringLiteral("1"));
}
