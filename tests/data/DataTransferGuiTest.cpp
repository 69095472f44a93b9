// The results grid's export and import actions as a user reaches them: the export dialog with
// its proposed file, pasting tab-separated rows, and the import dialog's default file.
#include "QtTestSupport.h"
#include "ServerTestSupport.h"
#include "data/DataExport.h"
#include "data/FormDataExport.h"
#include "data/FormDataImport.h"
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/ErrorReport.h"
#include "TestEnv.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using drivertest::scalar;

namespace {

class TransferGui : public testsupport::ScratchSuite<TransferGui> {
public:
    static constexpr const char* Prefix = "xportgui";
    static constexpr const char* Statements[] = {
        "CREATE TABLE src (id INT PRIMARY KEY, name VARCHAR(40))",
        "INSERT INTO src VALUES (1, 'one'), (2, NULL), (3, 'a,b')",
        "CREATE TABLE customer (id INT AUTO_INCREMENT PRIMARY KEY, name VARCHAR(40))",
        "CREATE TABLE typed (id INT PRIMARY KEY, b BIT(10), bl BLOB, dt DATETIME(6), dc DECIMAL(20,6), "
        "j JSON, t TEXT, y YEAR, ok BOOL)",
        "INSERT INTO typed VALUES (1, b'1010101010', 0x00FF0A, '2024-02-29 13:14:15.123456', -12.5, "
        "'{\"k\": 1}', 'a \"q\", b\nline', 2155, 1), (2, NULL, '', NULL, NULL, NULL, 'Null', NULL, 0)",
        // FLOATs whose six digits are another float: the largest, the smallest normal and
        // the smallest denormal, 2^24, 0.1; one whose shortest digits the server reads as its
        // neighbour; the server keeps no negative zero.
        "CREATE TABLE flt (id INT PRIMARY KEY, f FLOAT)",
        "INSERT INTO flt VALUES (1, 16777216), (2, 3.4028234663852886e38), (3, 1.1754943508222875e-38), (4, 0.1), "
        "(5, -0e0), (6, -3.4028234663852886e38), (7, 1.401298464324817e-45), (8, 16777200), (9, NULL), "
        "(10, 7.038530691851209e-26)",
        "CREATE TABLE flt_copy LIKE flt",
    };

protected:
    void SetUpSession() override
    {
        WriteUserString(opt::BackupDirectory, backups.path(), OptionsKey);
        frame = std::make_unique<TframeData>();
        frame->setConnection(session.get());
        frame->resize(900, 500);
        const QString name = QStringLiteral("`%1`.`src`").arg(db->name());
        frame->setDExpTable(QStringLiteral("src"));
        frame->setDSQL(QStringLiteral("select * from ") + name);
        frame->setDTABLENAME(name);
        QSignalSpy done(frame.get(), &TframeData::finished);
        frame->ExecSQL();
        ASSERT_TRUE(done.wait(10000));
        frame->setDIsTableView(true);
        frame->GetDefaultColumns();
        frame->show();
    }
    void TearDown() override
    {
        frame.reset();
        session.reset();
    }
    /// Acts on each modal window as it appears, until `act` returns true for one.
    void onModal(const std::function<bool(QWidget*)>& act)
    {
        auto* timer = new QTimer(frame.get());  // ends with the test
        timer->setInterval(50);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && act(w)) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start();
    }
    /// Closes every message box that shows up, keeping its text.
    void closeMessages(QStringList* texts)
    {
        auto* timer = new QTimer(frame.get());  // ends with the test
        timer->setInterval(50);
        QObject::connect(timer, &QTimer::timeout, timer, [texts] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                *texts << box->text();
                box->accept();
            }
        });
        timer->start();
    }

    /// Runs a statement in the grid as the user types it.
    void run(const QString& sql)
    {
        QSignalSpy done(frame.get(), &TframeData::finished);
        QSignalSpy failed(frame.get(), &TframeData::failed);
        frame->setDIsTableView(false);
        frame->runStatement(sql);
        for (int i = 0; i < 200 && done.isEmpty() && failed.isEmpty(); ++i)
            done.wait(50);
        ASSERT_FALSE(done.isEmpty()) << (failed.isEmpty() ? "" : failed.first().at(1).toString().toStdString());
    }
    /// Exports the grid through the Export Data dialog to `file` (as CSV unless told); the
    /// messages shown.
    QStringList exportGrid(const QString& file, TDataFormat format = TDataFormat::Csv)
    {
        if (!closing) {
            closeMessages(&shown);  // one watcher for the whole test
            closing = true;
        }
        shown.clear();
        onModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TformDataExport*>(w);
            if (!dialog)
                return false;
            auto* formats = dialog->findChild<QComboBox*>(QStringLiteral("cbFormat"));
            formats->setCurrentIndex(formats->findData(int(format)));
            dialog->findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(file);
            dialog->findChild<QPushButton*>(QStringLiteral("btnExport"))->click();
            return true;
        });
        frame->action(QStringLiteral("actExportData"))->trigger();
        return shown;
    }
    QStringList shown;
    bool closing = false;
    static QByteArray contents(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir backups;
    std::unique_ptr<TframeData> frame;
};

// The export writes the rows the grid shows: a statement that changes data or depends on the
// session is never run again for it, and a result not read to its end is read on.
TEST_F(TransferGui, ExportWritesTheRowsTheGridHoldsWithoutRunningTheStatementAgain)
{
    const QString file = backups.filePath(QStringLiteral("grid.csv"));
    run(QStringLiteral("INSERT INTO customer(name) VALUES ('ret1') RETURNING id, name"));
    QStringList messages = exportGrid(file);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("1 row(s) exported"))) << messages.first().toStdString();
    EXPECT_EQ(contents(file), QByteArray("id,name\r\n1,ret1\r\n"));
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT COUNT(*) FROM customer")), QStringLiteral("1"));

    session->ExecSQL(QStringLiteral("SET @v = 'session value'"));
    run(QStringLiteral("SELECT @v AS v"));
    exportGrid(file);
    EXPECT_EQ(contents(file), QByteArray("v\r\nsession value\r\n"));

    session->ExecSQL(QStringLiteral("CREATE TEMPORARY TABLE tmp_rows (n INT)"));
    session->ExecSQL(QStringLiteral("INSERT INTO tmp_rows VALUES (7), (8)"));
    run(QStringLiteral("SELECT n FROM tmp_rows ORDER BY n"));
    exportGrid(file);
    EXPECT_EQ(contents(file), QByteArray("n\r\n7\r\n8\r\n"));

    run(QStringLiteral("INSERT INTO customer(name) SELECT CONCAT('r', seq) FROM seq_1_to_5000 RETURNING id, name"));
    messages = exportGrid(file);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("5000 row(s) exported"))) << messages.first().toStdString();
    EXPECT_EQ(contents(file).count('\n'), 5001);
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT COUNT(*) FROM customer")), QStringLiteral("5001"));

    // More rows than the grid reads at first: the rest come from the same result.
    run(QStringLiteral("SELECT seq FROM seq_1_to_30000"));
    ASSERT_LT(frame->RecordCount(), 30000);
    messages = exportGrid(file);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("30000 row(s) exported"))) << messages.first().toStdString();
    EXPECT_TRUE(contents(file).endsWith("\r\n29999\r\n30000\r\n"));
    EXPECT_EQ(frame->RecordCount(), 30000);  // the grid shows what was exported
}

// The grid's rows are written as a table export writes the same rows read afresh.
TEST_F(TransferGui, GridExportWritesWhatATableExportWrites)
{
    const QString grid = backups.filePath(QStringLiteral("grid.csv"));
    const QString table = backups.filePath(QStringLiteral("table.csv"));
    run(QStringLiteral("SELECT * FROM typed ORDER BY id"));
    exportGrid(grid);
    ASSERT_TRUE(TDataExport::Run(*session, QStringLiteral("SELECT * FROM typed ORDER BY id"), table, TExportOptions{}).Ok());
    EXPECT_EQ(contents(grid).toStdString(), contents(table).toStdString());
    EXPECT_TRUE(contents(grid).contains("\"Null\""));  // the text, told apart from NULL
}

// FLOAT values leave the grid with the digits that read back as the stored float: the CSV
// holds them, and the SQL script loaded by the client gives the same floats bit for bit.
TEST_F(TransferGui, GridExportKeepsEveryFloatBit)
{
    run(QStringLiteral("SELECT id, f FROM flt ORDER BY id"));
    ASSERT_EQ(frame->RecordCount(), 10);
    EXPECT_EQ(frame->model()->index(0, 1).data().toString(), QStringLiteral("16777216"));  // as shown and copied

    const QString csv = backups.filePath(QStringLiteral("flt.csv"));
    QStringList messages = exportGrid(csv);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_FALSE(messages.first().contains(QStringLiteral("FLOAT"))) << messages.first().toStdString();
    EXPECT_EQ(contents(csv).toStdString(),
              "id,f\r\n1,16777216\r\n2,3.4028234663852886e38\r\n3,1.1754944e-38\r\n4,0.1\r\n5,0\r\n"
              "6,-3.4028234663852886e38\r\n7,1e-45\r\n8,16777200\r\n9,Null\r\n10,7.038530691851209e-26\r\n");

    const QString script = backups.filePath(QStringLiteral("flt.sql"));
    frame->setDExpTable(QStringLiteral("flt_copy"));
    messages = exportGrid(script, TDataFormat::Sql);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("10 row(s) exported"))) << messages.first().toStdString();
    const testenv::MariaDb m = testenv::mariaDb();
    QProcess client;
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("-h") + m.host,
                  QStringLiteral("-P") + QString::number(m.port), QStringLiteral("-u") + m.user,
                  QStringLiteral("-p") + m.password, QStringLiteral("-D") + db->name(),
                  QStringLiteral("--init-command=SET SESSION sql_mode='STRICT_ALL_TABLES'"), QStringLiteral("-e"),
                  QStringLiteral("source %1").arg(script)});
    ASSERT_TRUE(client.waitForFinished(60000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    // CAST(f AS DOUBLE) is the stored float's exact value.
    const QString values = QStringLiteral("SELECT GROUP_CONCAT(id, ':', IFNULL(CAST(f AS DOUBLE), 'NULL') ORDER BY id) FROM %1");
    EXPECT_EQ(scalar(db->name(), values.arg(QStringLiteral("flt_copy"))).toStdString(),
              scalar(db->name(), values.arg(QStringLiteral("flt"))).toStdString());
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT COUNT(*) FROM flt JOIN flt_copy c USING (id) WHERE flt.f <=> c.f")),
              QStringLiteral("10"));

    // A statement that cannot be prepared arrives as the server's text: the six digits are
    // written as they came, and the message says so.
    run(QStringLiteral("EXECUTE IMMEDIATE 'SELECT id, f FROM flt ORDER BY id'"));
    ASSERT_EQ(frame->RecordCount(), 10);
    messages = exportGrid(csv);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("10 row(s) exported"))) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("The FLOAT values of f came from the server as text with six "
                                                         "significant digits")))
        << messages.first().toStdString();
    EXPECT_TRUE(contents(csv).startsWith("id,f\r\n1,16777200\r\n"));
}

TEST_F(TransferGui, FileCaptionShowsItsMnemonicNotAnAmpersand)
{
    TformDataExport dialog(frame.get(), *session, QStringLiteral("SELECT 1"), QStringLiteral("f"), QString());
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("lblFileName"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), dialog.findChild<QLineEdit*>(QStringLiteral("edFileName")));
    TformDataImport import(frame.get(), *session, db->name(), QStringLiteral("src"), QStringLiteral("f"));
    auto* importLabel = import.findChild<QLabel*>(QStringLiteral("lblFileName"));
    ASSERT_NE(importLabel, nullptr);
    EXPECT_EQ(importLabel->buddy(), import.findChild<QLineEdit*>(QStringLiteral("edFileName")));
}

TEST_F(TransferGui, ExportDataProposesTheTableFileAndWritesTheChosenFormat)
{
    QStringList messages;
    QString proposed;
    onModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TformDataExport*>(w);
        if (!dialog)
            return false;
        proposed = dialog->findChild<QLineEdit*>(QStringLiteral("edFileName"))->text();
        auto* format = dialog->findChild<QComboBox*>(QStringLiteral("cbFormat"));
        format->setCurrentIndex(format->findData(int(TDataFormat::Xlsx)));
        if (!qEnvironmentVariableIsEmpty("TESSALY_SHOT_DIR"))
            dialog->grab().save(qEnvironmentVariable("TESSALY_SHOT_DIR") + QStringLiteral("/export-dialog.png"));
        closeMessages(&messages);
        dialog->findChild<QPushButton*>(QStringLiteral("btnExport"))->click();
        return true;
    });
    if (!qEnvironmentVariableIsEmpty("TESSALY_SHOT_DIR"))
        frame->grab().save(qEnvironmentVariable("TESSALY_SHOT_DIR") + QStringLiteral("/grid.png"));
    frame->action(QStringLiteral("actExportData"))->trigger();
    EXPECT_EQ(proposed, backups.filePath(QStringLiteral("src.csv")));
    EXPECT_TRUE(QFile::exists(backups.filePath(QStringLiteral("src.xlsx"))));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("3 row(s) exported"))) << messages.first().toStdString();
}

TEST_F(TransferGui, PastedTabSeparatedRowsGoIntoTheTable)
{
    QApplication::clipboard()->setText(QStringLiteral("ID\tName\tnot a column\n10\tpasted\tx\n11\tNull\ty\n"));
    QStringList messages;
    closeMessages(&messages);
    QSignalSpy reopened(frame.get(), &TframeData::finished);
    frame->action(QStringLiteral("actPasteRowToGrid"))->trigger();
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT CONCAT(name, '/', (SELECT name IS NULL FROM src WHERE id = 11)) "
                                                "FROM src WHERE id = 10")),
              QStringLiteral("pasted/1"));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().contains(QStringLiteral("2 row(s) imported"))) << messages.first().toStdString();
    EXPECT_TRUE(reopened.wait(10000));  // the grid shows the new rows
    session->ExecSQL(QStringLiteral("DELETE FROM src WHERE id > 3"));
}

TEST_F(TransferGui, ImportsAreOfferedOnlyInAWritableTableGrid)
{
    // One rule for every action that brings rows in: a table's grid that is not read-only (a
    // statement's result and a view's grid have no table to take them).
    struct Case { bool table, readOnly, offered; };
    for (const Case c : {Case{true, false, true}, Case{false, false, false}, Case{true, true, false}, Case{false, true, false}}) {
        frame->setDIsTableView(c.table);
        frame->setDReadOnly(c.readOnly);
        EXPECT_EQ(DataTransfer::OffersRowImports(c.table, c.readOnly), c.offered);
        for (const char* name : {"actImpCSV", "actPasteRowToGrid"}) {
            EXPECT_EQ(frame->action(QLatin1String(name))->isVisible(), c.offered) << name << " " << c.table << c.readOnly;
            EXPECT_EQ(frame->action(QLatin1String(name))->isEnabled(), c.offered) << name << " " << c.table << c.readOnly;
        }
        EXPECT_EQ(frame->action(QStringLiteral("actImport"))->isEnabled(), c.offered) << c.table << c.readOnly;
    }
    frame->setDReadOnly(false);

    // In a result's grid the commands do nothing at all.
    ErrorReportCapture errors;
    QApplication::clipboard()->setText(QStringLiteral("id\n99\n"));
    frame->action(QStringLiteral("actPasteRowToGrid"))->trigger();
    frame->action(QStringLiteral("actImport"))->trigger();
    EXPECT_TRUE(errors.texts().isEmpty());
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT COUNT(*) FROM src")), QStringLiteral("3"));
    frame->setDIsTableView(true);
}

TEST_F(TransferGui, ImportDialogProposesTheTableFile)
{
    QString proposed;
    onModal([&](QWidget* w) {
        auto* dialog = qobject_cast<TformDataImport*>(w);
        if (!dialog)
            return false;
        proposed = dialog->findChild<QLineEdit*>(QStringLiteral("edFileName"))->text();
        if (!qEnvironmentVariableIsEmpty("TESSALY_SHOT_DIR"))
            dialog->grab().save(qEnvironmentVariable("TESSALY_SHOT_DIR") + QStringLiteral("/import-dialog.png"));
        dialog->reject();
        return true;
    });
    frame->setDExpTable(QString());
    frame->action(QStringLiteral("actImport"))->trigger();
    EXPECT_EQ(proposed, backups.filePath(QStringLiteral("impfile")));
}

} // namespace
