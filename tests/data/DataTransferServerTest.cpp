// Export and import against the test server: every column type round-tripped through CSV
// (read back by Python's csv module and imported again) and written to XLSX (read back by
// openpyxl); refused rows, broken files and cancels.
#include "ServerTestSupport.h"
#include "data/DataExport.h"
#include "data/DataImport.h"
#include "data/DataTransferRun.h"
#include "driver/DriverErrors.h"
#include "driver/HttpTunnel.h"
#include "driver/LocalInfileStream.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <bit>
#include <cfloat>
#include <charconv>
#include <limits>

#include "TestEnv.h"

using drivertest::scalar;

namespace {

TExportOptions as(TDataFormat format)
{
    TExportOptions o;
    o.Format = format;
    return o;
}

class TransferServer : public testsupport::ScratchSuite<TransferServer> {
public:
    static constexpr const char* Prefix = "xport";
    static constexpr const char* Statements[] = {
        "CREATE TABLE every_type (id INT PRIMARY KEY, t VARCHAR(50), tx TEXT, ch CHAR(5), "
        "lat VARCHAR(20) CHARACTER SET latin1, i BIGINT, u BIGINT UNSIGNED, dc DECIMAL(30,10), f FLOAT, "
        "dbl DOUBLE, d DATE, dt DATETIME(6), ts TIMESTAMP NULL, tm TIME, y YEAR, b BIT(10), "
        "bin VARBINARY(20), bl BLOB, e ENUM('a','b'), s SET('x','y'), j JSON) ENGINE=InnoDB",
        "INSERT INTO every_type VALUES (1, 'plain', 'multi\\nline \"quoted\", comma', 'ab', 'caf\xC3\xA9', "
        "-9223372036854775808, 18446744073709551615, 12345678901234567890.0123456789, 1.5, 3.141592653589793, "
        "'2024-02-29', '2024-02-29 13:14:15.123456', '2024-03-01 00:00:00', '-838:59:59', 2155, b'1010101010', "
        "0x00FF0A0D22, 0x000102, 'b', 'x,y', '{\"k\": [1, 2]}')",
        "INSERT INTO every_type (id, t, tx) VALUES (2, '', 'Null')",
        "INSERT INTO every_type VALUES (3, ' lead and trail ', '\xE6\x97\xA5\xE6\x9C\xAC \xE2\x9C\x93 \xF0\x9F\x98\x80', "
        "'x', 'x\\ty', 0, 0, 0.0000000001, -2.5, 1e300, '0000-00-00', '1000-01-01 00:00:00', NULL, '12:00:00', "
        "1901, b'0', '', '', 'a', '', '[]')",
        "CREATE TABLE every_copy LIKE every_type",
        "CREATE TABLE target (id INT PRIMARY KEY, n INT NOT NULL, t VARCHAR(10)) ENGINE=InnoDB",
        "CREATE TABLE big (id INT PRIMARY KEY, name VARCHAR(40))",
        "INSERT INTO big SELECT seq, CONCAT('row ', seq) FROM seq_1_to_50000",
        // Values a format can lose: a 0 key, backslashes, quotes and line breaks, a leading
        // U+FEFF, the text 'Null', FLOAT and DOUBLE at the edges of their ranges, a lone
        // surrogate (ucs2) and generated columns.
        "CREATE TABLE edge (id INT AUTO_INCREMENT PRIMARY KEY, t VARCHAR(40), u VARCHAR(10) CHARACTER SET ucs2, "
        "f FLOAT, d DOUBLE, g INT AS (id * 2) VIRTUAL, gs VARCHAR(60) AS (CONCAT('<', t, '>')) STORED) ENGINE=InnoDB",
        "SET SESSION sql_mode = 'NO_AUTO_VALUE_ON_ZERO'",
        "INSERT INTO edge (id, t, u, f, d) VALUES (0, 'back\\\\slash it''s', 'abc', 16777216, 1.7976931348623157e308), "
        "(1, 'two\\nlines\\r\\n', 0xD800, 3.4028235e38, 4.9e-324), "
        "(2, CONCAT(_utf8mb4 0xEFBBBF, 'bom'), NULL, 0.1, 0.1), (3, 'Null', '', -1.17549435e-38, -2.2250738585072014e-308), "
        "(4, NULL, NULL, NULL, NULL), (5, '', 'x', 1, 0)",
        "SET SESSION sql_mode = DEFAULT",
        "CREATE TABLE edge_copy LIKE edge",
        "CREATE TABLE edge_num (id INT PRIMARY KEY, f FLOAT, d DOUBLE)",
        // Text first, so that a value opens a line of the file.
        "CREATE TABLE hostile (t VARCHAR(100), id INT PRIMARY KEY, b VARBINARY(100), "
        "l VARCHAR(20) CHARACTER SET latin1) ENGINE=InnoDB",
        "CREATE TABLE hostile_copy LIKE hostile",
    };

protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
    /// Writes a file of the test's folder; its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write(bytes);
        return file;
    }

    /// Runs a Python script on a file; its standard output parsed as JSON.
    static QJsonDocument python(const QString& script, const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(p.readAllStandardOutput());
    }
    static QString rowsAsText(const QJsonDocument& doc)
    {
        return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
    }
    /// A statement counter of the test's own session (Com_load, Com_insert).
    qint64 counter(const char* name) const
    {
        TMyQuery q(session.get());
        q.SetSQL(QStringLiteral("SHOW SESSION STATUS LIKE '%1'").arg(QLatin1String(name)));
        q.Open();
        return q.Fields()[1].AsLargeInt();
    }
    TImportResult importFile(const QString& table, const QString& file, TImportOptions o = {})
    {
        return TDataImport::RunFile(*session, db->name(), table, file, o);
    }
};

TEST_F(TransferServer, CsvRoundTripOfEveryColumnType)
{
    const QString file = path(QStringLiteral("every.csv"));
    const TExportResult r = TDataExport::Run(*session, QStringLiteral("SELECT * FROM every_type ORDER BY id"), file,
                                             TExportOptions{});
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    EXPECT_EQ(r.Rows, 3);

    // A reader we did not write sees every value as the server's text; NULL as "Null",
    // binary as 0x + hex, BIT as its number.
    const QJsonDocument doc = python(QStringLiteral("import csv, json, sys\n"
                                                    "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                                    "    print(json.dumps(list(csv.reader(f))))\n"),
                                     file);
    const QJsonArray rows = doc.array();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows.at(0).toArray().at(20).toString(), QStringLiteral("j"));
    TMyQuery q(session.get());
    q.SetSQL(QStringLiteral("SELECT * FROM every_type ORDER BY id"));
    q.Open();
    for (int row = 1; row <= 3; ++row, q.Next()) {
        const QJsonArray got = rows.at(row).toArray();
        ASSERT_EQ(got.size(), q.FieldCount());
        for (int c = 0; c < q.FieldCount(); ++c) {
            const TField& f = q.Fields()[c];
            QString expected = f.AsString();
            if (f.IsNull())
                expected = QStringLiteral("Null");
            else if (f.IsBinary() && f.MySQLType() != TMySQLType::Bit)
                expected = QStringLiteral("0x") + QString::fromLatin1(f.AsBytes().toHex().toUpper());
            EXPECT_EQ(got.at(c).toString(), expected) << "row " << row << " column " << f.FieldName().toStdString();
        }
    }

    // Imported again, the copy equals the source: NULL and empty text, bytes, BIT, dates,
    // decimals and character sets included. Streamed through LOAD DATA (with no statement
    // redone as INSERTs) and through INSERTs alone.
    for (const bool load : {true, false}) {
    SCOPED_TRACE(load ? "LOAD DATA" : "INSERT");
    session->ExecSQL(QStringLiteral("DELETE FROM every_copy"));
    TImportOptions o;
    o.UseLoadData = load;
    const qint64 loads = counter("Com_load"), inserts = counter("Com_insert");
    const TImportResult in = importFile(QStringLiteral("every_copy"), file, o);
    EXPECT_TRUE(in.Error.isEmpty()) << in.Error.toStdString();
    EXPECT_EQ(in.Refused, 0) << in.FirstRefusal.toStdString();
    EXPECT_EQ(in.Rows, 3);
    EXPECT_EQ(counter("Com_load") - loads, load ? 1 : 0);
    EXPECT_EQ(counter("Com_insert") - inserts == 0, load);
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM every_type EXCEPT "
                                                "SELECT * FROM every_copy) x")),
              QStringLiteral("0"));
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT CONCAT(t IS NULL, '/', tx, '/', HEX(bin), '/', b + 0) "
                                                "FROM every_copy WHERE id = 2")),
              QString());  // NULL in the row: CONCAT gives NULL
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT CONCAT(t = '', '/', tx, '/', bin IS NULL) FROM every_copy "
                                                "WHERE id = 2")),
              QStringLiteral("1/Null/1"));
    }
}

TEST_F(TransferServer, XlsxHoldsEveryValueForAReaderWeDidNotWrite)
{
    const QString file = path(QStringLiteral("every.xlsx"));
    const TExportResult r = TDataExport::Run(*session, QStringLiteral("SELECT * FROM every_type ORDER BY id"), file,
                                             as(TDataFormat::Xlsx));
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    const QJsonDocument doc = python(
        QStringLiteral("import json, sys, datetime, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "def show(v):\n"
                       "    if v is None: return None\n"
                       "    if v == '=\"\"': return ''\n"
                       "    if isinstance(v, bool): return 'True' if v else 'False'\n"
                       "    if isinstance(v, int): return 'int:' + str(v)\n"
                       "    if isinstance(v, float): return 'num:' + (str(int(v)) if v.is_integer() and abs(v) < 2**53 else repr(v))\n"
                       "    if isinstance(v, datetime.datetime): return 'date:' + v.strftime('%Y-%m-%d %H:%M:%S')\n"
                       "    return v\n"
                       "print(json.dumps([[show(c.value) for c in row] for row in ws.iter_rows()]))\n"),
        file);
    const QJsonArray rows = doc.array();
    ASSERT_EQ(rows.size(), 4);
    const QString expected = QString::fromUtf8(
        "[[\"id\",\"t\",\"tx\",\"ch\",\"lat\",\"i\",\"u\",\"dc\",\"f\",\"dbl\",\"d\",\"dt\",\"ts\",\"tm\",\"y\",\"b\","
        "\"bin\",\"bl\",\"e\",\"s\",\"j\"],"
        "[\"int:1\",\"plain\",\"multi\\nline \\\"quoted\\\", comma\",\"ab\",\"caf\xC3\xA9\",\"-9223372036854775808\","
        "\"18446744073709551615\",\"12345678901234567890.0123456789\",\"num:1.5\",\"num:3.141592653589793\","
        "\"date:2024-02-29 00:00:00\",\"2024-02-29 13:14:15.123456\",\"date:2024-03-01 00:00:00\",\"-838:59:59\","
        "\"int:2155\",\"int:682\",\"0x00FF0A0D22\",\"0x000102\",\"b\",\"x,y\",\"{\\\"k\\\": [1, 2]}\"],"
        "[\"int:2\",\"\",\"Null\",null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,"
        "null,null],"
        "[\"int:3\",\" lead and trail \",\"\xE6\x97\xA5\xE6\x9C\xAC \xE2\x9C\x93 \xF0\x9F\x98\x80\",\"x\",\"x\\ty\","
        "\"int:0\",\"int:0\",\"num:1e-10\",\"num:-2.5\",\"num:1e+300\",\"0000-00-00\",\"1000-01-01 00:00:00.000000\","
        "null,\"12:00:00\",\"int:1901\",\"int:0\",\"0x\",\"0x\",\"a\",\"\",\"[]\"]]");
    EXPECT_EQ(rowsAsText(doc).toStdString(), expected.toStdString());
}

TEST_F(TransferServer, OtherFormatsAreWellFormedForTheirReaders)
{
    const QString sql = QStringLiteral("SELECT * FROM every_type ORDER BY id");
    TExportOptions json = as(TDataFormat::Json);
    ASSERT_TRUE(TDataExport::Run(*session, sql, path(QStringLiteral("e.json")), json).Ok());
    const QJsonDocument j = python(QStringLiteral("import json, sys\nprint(json.dumps(json.load(open(sys.argv[1]))))\n"),
                                   path(QStringLiteral("e.json")));
    ASSERT_EQ(j.array().size(), 3);
    EXPECT_EQ(j.array().at(1).toObject().value(QStringLiteral("t")).toString(), QString());
    EXPECT_TRUE(j.array().at(1).toObject().value(QStringLiteral("ch")).isNull());
    EXPECT_EQ(j.array().at(0).toObject().value(QStringLiteral("bin")).toString(), QStringLiteral("0x00FF0A0D22"));

    TExportOptions xml = as(TDataFormat::Xml);
    ASSERT_TRUE(TDataExport::Run(*session, sql, path(QStringLiteral("e.xml")), xml).Ok());
    const QJsonDocument x = python(
        QStringLiteral("import json, sys, xml.etree.ElementTree as ET\n"
                       "rows = ET.parse(sys.argv[1]).getroot().find('rows')\n"
                       "print(json.dumps([[v.get('null') or v.text or '' for v in r] for r in rows]))\n"),
        path(QStringLiteral("e.xml")));
    ASSERT_EQ(x.array().size(), 3);
    EXPECT_EQ(x.array().at(1).toArray().at(3).toString(), QStringLiteral("true"));
    EXPECT_EQ(x.array().at(2).toArray().at(4).toString(), QStringLiteral("x\ty"));

    // The INSERT statements load back into a table equal to the source.
    TExportOptions sqlOptions = as(TDataFormat::Sql);
    sqlOptions.TableName = QStringLiteral("every_sql");
    ASSERT_TRUE(TDataExport::Run(*session, sql, path(QStringLiteral("e.sql")), sqlOptions).Ok());
    session->ExecSQL(QStringLiteral("CREATE TABLE every_sql LIKE every_type"));
    QFile f(path(QStringLiteral("e.sql")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    session->ExecuteBatch(QString::fromUtf8(f.readAll()));
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM every_type EXCEPT "
                                                "SELECT * FROM every_sql) x")),
              QStringLiteral("0"));
}

// Every value of edge as bytes (generated columns included), row by row.
QString edgeRows(const QString& database, const QString& table, const QString& where = QString())
{
    return scalar(database, QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', id, IFNULL(HEX(t), 'N'), "
                                           "IFNULL(HEX(u), 'N'), IFNULL(f, 'N'), IFNULL(d, 'N'), g, IFNULL(HEX(gs), 'N')) "
                                           "ORDER BY id SEPARATOR '/') FROM %1 %2")
                                .arg(table, where));
}

// The SQL script loads back into an equal table through the mariadb client whatever the
// reader's SQL mode, and leaves that mode as it found it.
TEST_F(TransferServer, SqlScriptKeepsEveryValueUnderAnySqlMode)
{
    TExportOptions o = as(TDataFormat::Sql);
    o.TableName = QStringLiteral("edge_copy");
    const QString file = path(QStringLiteral("edge.sql"));
    const TExportResult r = TDataExport::Run(*session, QStringLiteral("SELECT * FROM edge ORDER BY id"), file, o);
    ASSERT_TRUE(r.Ok()) << r.Error.toStdString();
    EXPECT_EQ(r.Rows, 6);
    // A result longer than the first block read: the tables' columns are looked up alongside.
    TExportOptions bigOptions = as(TDataFormat::Sql);
    const TExportResult big = TDataExport::Run(*session, QStringLiteral("SELECT * FROM big"),
                                               path(QStringLiteral("big.sql")), bigOptions);
    EXPECT_TRUE(big.Ok()) << big.Error.toStdString();
    EXPECT_EQ(big.Rows, 50000);

    const testenv::MariaDb m = testenv::mariaDb();
    for (const char* mode : {"NO_BACKSLASH_ESCAPES,STRICT_ALL_TABLES", "ANSI,NO_BACKSLASH_ESCAPES", ""}) {
        SCOPED_TRACE(mode);
        session->ExecSQL(QStringLiteral("DELETE FROM edge_copy"));
        QFile script(file);
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        QProcess client;
        client.setStandardInputFile(file);
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("-h") + m.host,
                      QStringLiteral("-P") + QString::number(m.port), QStringLiteral("-u") + m.user,
                      QStringLiteral("-p") + m.password, QStringLiteral("-D") + db->name(),
                      QStringLiteral("--init-command=SET SESSION sql_mode='%1'").arg(QLatin1String(mode)), QStringLiteral("-N"),
                      QStringLiteral("-e"), QStringLiteral("source %1; SELECT @@SESSION.sql_mode;").arg(file)});
        ASSERT_TRUE(client.waitForFinished(60000));
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        const QString modeAfter = QString::fromUtf8(client.readAllStandardOutput()).trimmed();
        EXPECT_EQ(modeAfter.contains(QStringLiteral("NO_BACKSLASH_ESCAPES")), QByteArray(mode).contains("NO_BACKSLASH"));
        EXPECT_EQ(edgeRows(db->name(), QStringLiteral("edge_copy")), edgeRows(db->name(), QStringLiteral("edge")));
    }
}

// Formats that cannot hold bytes the text lacks refuse them by row and column; JSON keeps
// them as hex. CSV, tab-separated text and XLSX keep every other value for readers we did not
// write, and CSV and text import back to an equal table.
TEST_F(TransferServer, EdgeValuesKeepTheirValueThroughEveryFormat)
{
    const QString all = QStringLiteral("SELECT * FROM edge ORDER BY id");
    for (TDataFormat format : {TDataFormat::Csv, TDataFormat::Text, TDataFormat::Xlsx, TDataFormat::Html}) {
        const TExportResult r = TDataExport::Run(*session, all, path(QStringLiteral("lone.out")), as(format));
        EXPECT_TRUE(r.Error.startsWith(QStringLiteral("Row 2, column u: "))) << r.Error.toStdString();
        EXPECT_TRUE(r.Error.contains(QStringLiteral("0xEDA080"))) << r.Error.toStdString();
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("lone.out"))));
    }
    ASSERT_TRUE(TDataExport::Run(*session, all, path(QStringLiteral("edge.json")), as(TDataFormat::Json)).Ok());
    const QJsonDocument j = python(QStringLiteral("import json, sys\nprint(json.dumps(json.load(open(sys.argv[1]))))\n"),
                                   path(QStringLiteral("edge.json")));
    EXPECT_EQ(j.array().at(1).toObject().value(QStringLiteral("u")).toString(), QStringLiteral("0xEDA080"));
    EXPECT_EQ(j.array().at(2).toObject().value(QStringLiteral("t")).toString(), QChar(0xFEFF) + QStringLiteral("bom"));
    EXPECT_EQ(j.array().at(0).toObject().value(QStringLiteral("f")).toDouble(), 16777216.0);

    const QString valid = QStringLiteral("SELECT * FROM edge WHERE id <> 1 ORDER BY id");
    const QString where = QStringLiteral("WHERE id <> 1");
    for (TDataFormat format : {TDataFormat::Csv, TDataFormat::Text}) {
        SCOPED_TRACE(int(format));
        const QString file = path(QStringLiteral("edge.txt"));
        TExportOptions o = as(format);
        ASSERT_TRUE(TDataExport::Run(*session, valid, file, o).Ok());
        const QJsonDocument doc = python(
            QStringLiteral("import csv, json, sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                           "    print(json.dumps(list(csv.reader(f, delimiter='%1'))))\n")
                .arg(format == TDataFormat::Csv ? QStringLiteral(",") : QStringLiteral("\\t")),
            file);
        const QJsonArray rows = doc.array();
        ASSERT_EQ(rows.size(), 6);
        EXPECT_EQ(rows.at(1).toArray().at(1).toString(), QStringLiteral("back\\slash it's"));
        EXPECT_EQ(rows.at(1).toArray().at(3).toString(), QStringLiteral("16777216"));
        EXPECT_EQ(rows.at(1).toArray().at(4).toString().toDouble(), 1.7976931348623157e308);
        EXPECT_EQ(rows.at(2).toArray().at(1).toString(), QChar(0xFEFF) + QStringLiteral("bom"));
        EXPECT_EQ(rows.at(2).toArray().at(3).toString().toFloat(), 0.1f);
        EXPECT_EQ(rows.at(3).toArray().at(1).toString(), QStringLiteral("Null"));
        EXPECT_EQ(rows.at(4).toArray().at(1).toString(), QStringLiteral("Null"));

        session->ExecSQL(QStringLiteral("DELETE FROM edge_copy"));
        TImportOptions in;
        in.Format = format;
        const TImportResult imported = importFile(QStringLiteral("edge_copy"), file, in);
        EXPECT_TRUE(imported.Error.isEmpty()) << imported.Error.toStdString();
        EXPECT_EQ(imported.Refused, 0) << imported.FirstRefusal.toStdString();
        EXPECT_EQ(edgeRows(db->name(), QStringLiteral("edge_copy")), edgeRows(db->name(), QStringLiteral("edge"), where));
    }

    const QString book = path(QStringLiteral("edge.xlsx"));
    ASSERT_TRUE(TDataExport::Run(*session, valid, book, as(TDataFormat::Xlsx)).Ok());
    const QJsonDocument x = python(
        QStringLiteral("import json, sys, openpyxl\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "rows = [['' if c.value == '=\"\"' else c.value for c in row] for row in ws.iter_rows(min_row=2)]\n"
                       "print(json.dumps([[r[1], float(r[3]) if r[3] is not None else None,\n"
                       "                   repr(float(r[4])) if r[4] is not None else None] for r in rows]))\n"),
        book);
    EXPECT_EQ(rowsAsText(x).toStdString(),
              "[[\"back\\\\slash it's\",16777216,\"1.7976931348623157e+308\"],"
              "[\"\xEF\xBB\xBF" "bom\",0.10000000149011612,\"0.1\"],"
              "[\"Null\",-1.1754943508222875e-38,\"-2.2250738585072014e-308\"],"
              "[null,null,null],"
              "[\"\",1,\"0.0\"]]");

    // Doubles that need 17 digits, and FLOAT's edges as the server holds them: number cells
    // equal to the value bit for bit, in a workbook that opens and whose archive tests sound.
    struct NumberCase {
        const char* Column;
        const char* Value;
        double Expected;
    };
    const NumberCase numbers[] = {
        {"d", "0.1e0 + 0.2e0", 0.1 + 0.2},
        {"d", "1.7976931348623157e308", DBL_MAX},
        {"d", "-1.7976931348623157e308", -DBL_MAX},
        {"d", "2.2250738585072014e-308", DBL_MIN},
        {"d", "4.9e-324", std::numeric_limits<double>::denorm_min()},
        {"d", "1e-300", 1e-300},
        {"d", "123456789.12345678e0", 123456789.12345678},
        {"f", "16777216", 16777216.0},
        {"f", "3.4028234663852886e38", double(FLT_MAX)},
    };
    session->ExecSQL(QStringLiteral("DELETE FROM edge_num"));
    for (size_t i = 0; i < std::size(numbers); ++i)
        session->ExecSQL(QStringLiteral("INSERT INTO edge_num (id, %1) VALUES (%2, %3)")
                             .arg(QLatin1String(numbers[i].Column)).arg(i)
                             .arg(QLatin1String(numbers[i].Value)));
    const QString numbersBook = path(QStringLiteral("numbers.xlsx"));
    const TExportResult written = TDataExport::Run(*session, QStringLiteral("SELECT * FROM edge_num ORDER BY id"),
                                                   numbersBook, as(TDataFormat::Xlsx));
    ASSERT_TRUE(written.Ok()) << written.Error.toStdString();
    const QJsonDocument cells = python(
        QStringLiteral("import json, sys, zipfile, openpyxl\n"
                       "assert zipfile.ZipFile(sys.argv[1]).testzip() is None\n"
                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "print(json.dumps([[None if c.value is None else\n"
                       "                   [type(c.value).__name__, repr(float(c.value))] for c in row]\n"
                       "                  for row in ws.iter_rows(min_row=2)]))\n"),
        numbersBook);
    ASSERT_EQ(cells.array().size(), qsizetype(std::size(numbers)));
    for (size_t i = 0; i < std::size(numbers); ++i) {
        SCOPED_TRACE(numbers[i].Value);
        const QJsonArray row = cells.array().at(qsizetype(i)).toArray();
        const QJsonValue cell = row.at(numbers[i].Column[0] == 'f' ? 1 : 2);
        ASSERT_TRUE(cell.isArray()) << rowsAsText(cells).toStdString();
        const QString type = cell.toArray().at(0).toString();
        EXPECT_TRUE(type == QLatin1String("float") || type == QLatin1String("int")) << type.toStdString();
        const std::string text = cell.toArray().at(1).toString().toStdString();
        double back = 0;
        ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), back).ec, std::errc()) << text;
        EXPECT_EQ(std::bit_cast<quint64>(back), std::bit_cast<quint64>(numbers[i].Expected)) << text;
    }
}

// A quote left open in the middle of a file refuses that record alone, named by its line in
// the message and the log; the lines after it are read as records again.
TEST_F(TransferServer, BrokenQuoteInTheMiddleRefusesItsRecordOnly)
{
    session->ExecSQL(QStringLiteral("DELETE FROM target"));
    const QString file = writeFile(QStringLiteral("quote.csv"), "id,n,t\n1,1,a\n2,2,\"open\n3,3,c\n4,4,\"two\nlines\"\n5,5,e\n");
    TImportOptions o;
    o.ErrorLog = path(QStringLiteral("import_error.log"));
    const TImportResult r = importFile(QStringLiteral("target"), file, o);
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Refused, 1);
    EXPECT_TRUE(r.FirstRefusal.startsWith(QStringLiteral("Line 3: the quoted value that starts here is not closed")))
        << r.FirstRefusal.toStdString();
    QFile log(o.ErrorLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("Line 3: the quoted value that starts here is not closed"));
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT GROUP_CONCAT(id ORDER BY id) FROM target")),
              QStringLiteral("1,3,4,5"));
}

TEST_F(TransferServer, RefusedRowsAreLoggedByLineAndTheRestImported)
{
    session->ExecSQL(QStringLiteral("DELETE FROM target"));
    const QString file = path(QStringLiteral("bad.csv"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ID,n,t,unknown\n"
            "1,10,ok,x\n"
            "2,abc,bad,x\n"          // line 3: not a number
            "3,30,short\n"           // line 4: a field missing
            "1,11,dup,x\n"           // line 5: the key exists (the server refuses)
            "4,40,\xFF\xFE,x\n"      // line 6: not UTF-8
            "5,Null,nul,x\n"         // line 7: NULL into NOT NULL
            "6,60,\"a,\"\"b\",x\n"); // line 8: fine
    f.close();
    TImportOptions o;
    o.ErrorLog = path(QStringLiteral("import_error.log"));
    o.BatchRows = 100;
    const TImportResult r = importFile(QStringLiteral("target"), file, o);
    QFile log(o.ErrorLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Rows, 2) << text.toStdString();
    EXPECT_EQ(r.Refused, 5);
    EXPECT_EQ(r.Unmapped, QStringList{QStringLiteral("unknown")});
    EXPECT_TRUE(r.FirstRefusal.startsWith(QStringLiteral("Line 3: "))) << r.FirstRefusal.toStdString();
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT GROUP_CONCAT(id, ':', n, ':', t ORDER BY id) FROM target")),
              QStringLiteral("1:10:ok,6:60:a,\"b"));
    for (const char* line : {"Line 3: ", "Line 4: ", "Line 5: ", "Line 6: ", "Line 7: "})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Duplicate entry"))) << text.toStdString();

    // Stopping at the first refused row keeps the rows before it.
    session->ExecSQL(QStringLiteral("DELETE FROM target"));
    o.StopOnError = true;
    const TImportResult stopped = importFile(QStringLiteral("target"), file, o);
    EXPECT_TRUE(stopped.Stopped);
    EXPECT_EQ(stopped.Rows, 1);
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT COUNT(*) FROM target")), QStringLiteral("1"));
}

TEST_F(TransferServer, ChunkTheServerDoesNotTakeWholeIsRedoneRowByRowAndNamesItsLines)
{
    session->ExecSQL(QStringLiteral("DELETE FROM target"));
    // Chunks of two rows: lines 2-3 load whole; 4-5, 6-7 and 8-9 each hold a row the server
    // only warns about in LOAD DATA (a duplicate key, a text too long, NULL into NOT NULL).
    const QString file = writeFile(QStringLiteral("chunks.csv"), "id,n,t\n"
            "1,10,\"a\tb\\c\"\n"
            "2,20,\\N\n"
            "3,30,c\n"
            "1,11,dup\n"              // line 5
            "4,40,much too long\n"    // line 6
            "5,50,e\n"
            "6,Null,nul\n"            // line 8
            "7,70,\"line\nbreak\"\n"
            "8,80,Null\n");
    TImportOptions o;
    o.ErrorLog = path(QStringLiteral("import_error.log"));
    o.LoadChunkRows = 2;
    const qint64 loads = counter("Com_load");
    const TImportResult r = importFile(QStringLiteral("target"), file, o);
    QFile log(o.ErrorLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
    EXPECT_EQ(r.Rows, 6) << text.toStdString();
    EXPECT_EQ(r.Refused, 3) << text.toStdString();
    // One statement for every row, undone; then the five chunks.
    EXPECT_EQ(counter("Com_load") - loads, 6);
    for (const char* line : {"Line 5: Duplicate entry", "Line 6: Data too long", "Line 8: "})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Line 7"))) << text.toStdString();
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT GROUP_CONCAT(id, ':', n, ':', IFNULL(t, 'NULL') ORDER BY id "
                                                "SEPARATOR '|') FROM target")),
              QStringLiteral("1:10:a\tb\\c|2:20:\\N|3:30:c|5:50:e|7:70:line\nbreak|8:80:NULL"));
}

TEST_F(TransferServer, StatementsTypedByTheUserReadNoClientFile)
{
    const QString file = writeFile(QStringLiteral("secret.csv"), "id,n,t\n90,90,secret\n");
    // Before and after an import streamed its own rows, neither a path nor the import's own
    // stream name is served to a statement the user runs.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& name : {file, LocalInfileStream::FileName()}) {
            EXPECT_THROW(session->ExecSQL(QStringLiteral("LOAD DATA LOCAL INFILE %1 INTO TABLE target "
                                                         "FIELDS TERMINATED BY ',' IGNORE 1 LINES")
                                              .arg(MySQLText::QuoteString(name))),
                         EMyError)
                << name.toStdString();
        }
        EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT COUNT(*) FROM target WHERE id = 90")),
                  pass ? QStringLiteral("1") : QStringLiteral("0"));
        if (!pass) {
            session->ExecSQL(QStringLiteral("DELETE FROM target"));
            const TImportResult r = importFile(QStringLiteral("target"), file);
            ASSERT_EQ(r.Rows, 1) << r.Error.toStdString() << r.FirstRefusal.toStdString();
        }
    }
}

TEST_F(TransferServer, LoadDataIsNotUsedThroughTheHttpTunnel)
{
    const QString url = qEnvironmentVariable("TESSALY_TEST_HTTP_URL");
    const QString secret = qEnvironmentVariable("TESSALY_TEST_HTTP_SECRET");
    if (url.isEmpty() || secret.isEmpty()) {
        if (testenv::underCi())
            FAIL() << "PHP tunnel test server not configured";
        GTEST_SKIP() << "PHP tunnel test server not configured";
    }
    // A result longer than the first block read: the tables' columns are looked up alongside.
    TExportOptions bigOptions = as(TDataFormat::Sql);
    const TExportResult big = TDataExport::Run(*session, QStringLiteral("SELECT * FROM big"),
                                               path(QStringLiteral("big.sql")), bigOptions);
    EXPECT_TRUE(big.Ok()) << big.Error.toStdString();
    EXPECT_EQ(big.Rows, 50000);

    const testenv::MariaDb m = testenv::mariaDb();
    THttpTunnelOptions o;
    o.Url = url;
    o.Secret = secret;
    o.TargetHost = m.host;
    o.TargetPort = m.port;
    o.User = m.user;
    o.Password = m.password;
    THttpTunnel tunnel;
    QString error;
    ASSERT_TRUE(tunnel.Open(o, &error)) << error.toStdString();
    auto c = drivertest::newConnection(db->name());
    c->Options().Protocol = mpHttp;
    c->SetLocalEndpoint(tunnel.LocalHost(), tunnel.LocalPort());
    c->SetConnectionTimeout(30);
    c->Open();
    EXPECT_FALSE(LocalInfileStream::Available(*c));
    EXPECT_TRUE(LocalInfileStream::Available(*session));
    c->Close();
    tunnel.Close();
}

TEST_F(TransferServer, BrokenFilesEndWithTheLineNamed)
{
    struct Case {
        const char* name;
        QByteArray content;
        const char* error;
        int rowsKept;
    };
    const std::vector<Case> cases = {
        {"no known column", "x,y\n1,2\n", "No name of the first line is a column of target", 0},
        {"empty file", "", "The file is empty.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session->ExecSQL(QStringLiteral("DELETE FROM target"));
        const QString file = path(QStringLiteral("broken.csv"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        const TImportResult r = importFile(QStringLiteral("target"), file);
        EXPECT_TRUE(r.Error.startsWith(QString::fromUtf8(c.error))) << r.Error.toStdString();
        EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT COUNT(*) FROM target")), QString::number(c.rowsKept));
    }
}

TEST_F(TransferServer, CancelledOrFailedExportLeavesTheOldFile)
{
    for (TDataFormat format : {TDataFormat::Csv, TDataFormat::Xlsx}) {
        const QString file = path(QStringLiteral("keep.out"));
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("old content");
        old.close();
        DataTransfer::CancelFlag cancel{false};
        TExportOptions o;
        o.Format = format;
        const TExportResult r = TDataExport::Run(
            *session, QStringLiteral("SELECT * FROM big"), file, o,
            [&](qint64 done, qint64) {
                if (done >= 4096)
                    cancel = true;
            },
            &cancel);
        EXPECT_TRUE(r.Cancelled);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("old content"));
        old.close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
    const TExportResult bad = TDataExport::Run(*session, QStringLiteral("SELECT * FROM no_such_table"),
                                               path(QStringLiteral("never.csv")), TExportOptions{});
    EXPECT_FALSE(bad.Error.isEmpty());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("never.csv"))));

    // A character the chosen encoding lacks is refused, not written as '?'.
    TExportOptions latin;
    latin.Encoding = QStringLiteral("ISO-8859-1");
    const TExportResult lossy = TDataExport::Run(*session, QStringLiteral("SELECT tx FROM every_type WHERE id = 3"),
                                                 path(QStringLiteral("latin.csv")), latin);
    EXPECT_TRUE(lossy.Error.contains(QStringLiteral("ISO-8859-1"))) << lossy.Error.toStdString();
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("latin.csv"))));
}

TEST_F(TransferServer, TabSeparatedTextAndOtherEncodingsImport)
{
    session->ExecSQL(QStringLiteral("DELETE FROM target"));
    // Blanks are kept in text (a copy and paste gives back what was copied) and dropped around
    // numbers; only the NULL text as written stands for NULL.
    const QString file = writeFile(QStringLiteral("rows.txt"), "id\tN\tt\n 7 \t70\t caf\xE9 \n8\t80\t\n9\t90\tNULL\n10\t100\tNull\n");
    TImportOptions o;
    o.Format = TDataFormat::Text;
    o.Encoding = QStringLiteral("ISO-8859-1");
    const TImportResult r = importFile(QStringLiteral("target"), file, o);
    EXPECT_EQ(r.Rows, 4) << r.Error.toStdString() << r.FirstRefusal.toStdString();
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT GROUP_CONCAT(id, ':', n, ':', IFNULL(t, '(null)') "
                                                "ORDER BY id SEPARATOR '|') FROM target")),
              QString::fromUtf8("7:70: caf\xC3\xA9 |8:80:|9:90:NULL|10:100:(null)"));
}

// Values that mean something to a file format, to LOAD DATA's escaped text or to SQL quoting
// leave our CSV and tab-separated files and come back byte for byte, through LOAD DATA and
// through INSERTs, whatever the session's sql_mode; the session keeps its mode.
TEST_F(TransferServer, HostileValuesComeBackByteForByteUnderAnySqlMode)
{
    const std::vector<QByteArray> values = {
        "plain", "", "Null", "NULL", "null", "\\N", "N", "\\", "a\\", "\\\\", "\\'", "'", "''", "\"", "\"\"",
        "\"q\"\"q\"", "`", "a,b", ";", "a\tb", "\t", "a\nb", "a\r\nb", "\r", "x\r", QByteArray("\0nul", 4),
        "\\0", "\\t", "\\n", " lead", "trail ", "  ", "\xC2\xA0nbsp\xC2\xA0", "\x0Bvt\x0C", "\xEF\xBB\xBF" "bom",
        "line\xE2\x80\xA8sep", "\xF0\x9F\x98\x80", "0x41", "True", "1e3", "'; DROP TABLE hostile_copy; -- \\",
    };
    session->ExecSQL(QStringLiteral("DELETE FROM hostile"));
    for (size_t i = 0; i < values.size(); ++i) {
        const QByteArray bytes = values[i] + QByteArray("\xFF\x00\x5C\x09", 4);
        session->ExecSQL(QStringLiteral("INSERT INTO hostile VALUES (%1, %2, %3, %4)")
                             .arg(values[i].isEmpty() ? QStringLiteral("''")
                                                      : QStringLiteral("_utf8mb4 X'%1'")
                                                            .arg(QString::fromLatin1(values[i].toHex())))
                             .arg(i)
                             .arg(QStringLiteral("X'%1'").arg(QString::fromLatin1(bytes.toHex())))
                             .arg(i % 2 ? QStringLiteral("NULL") : QStringLiteral("_latin1 X'636166E9'")));
    }
    session->ExecSQL(QStringLiteral("INSERT INTO hostile VALUES (NULL, 1000, NULL, NULL), (NULL, 1001, '', '')"));
    const QString rows = QStringLiteral("SELECT id, HEX(t), t IS NULL, HEX(b), b IS NULL, HEX(l), l IS NULL FROM %1");
    const QString same = QStringLiteral("SELECT COUNT(*) FROM (%1 EXCEPT %2) x")
                             .arg(rows.arg(QStringLiteral("hostile")), rows.arg(QStringLiteral("hostile_copy")));
    const QString count = QString::number(values.size() + 2);
    const auto sessionMode = [this] {
        TMyQuery q(session.get());
        q.SetSQL(QStringLiteral("SELECT @@SESSION.sql_mode"));
        q.Open();
        return q.Fields()[0].AsString();
    };
    for (const TDataFormat format : {TDataFormat::Csv, TDataFormat::Text}) {
        const QString file = path(format == TDataFormat::Csv ? QStringLiteral("hostile.csv") : QStringLiteral("hostile.txt"));
        const TExportResult written = TDataExport::Run(*session, QStringLiteral("SELECT * FROM hostile ORDER BY id"), file,
                                                       as(format));
        ASSERT_TRUE(written.Ok()) << written.Error.toStdString();
        for (const char* mode : {"DEFAULT", "'NO_BACKSLASH_ESCAPES'", "'ANSI_QUOTES'", "'ANSI,NO_BACKSLASH_ESCAPES'"}) {
            // LOAD DATA; LOAD DATA whose chunk is redone as INSERTs (a row already there is
            // refused as a duplicate); INSERTs alone.
            for (const int path : {0, 1, 2}) {
                const bool load = path < 2;
                SCOPED_TRACE(std::string(format == TDataFormat::Csv ? "CSV " : "text ") + mode +
                             (path == 0 ? " LOAD DATA" : path == 1 ? " LOAD DATA redone" : " INSERT"));
                session->ExecSQL(QStringLiteral("SET SESSION sql_mode = %1").arg(QLatin1String(mode)));
                const QString modeBefore = sessionMode();
                session->ExecSQL(QStringLiteral("DELETE FROM hostile_copy"));
                if (path == 1)
                    session->ExecSQL(QStringLiteral("INSERT INTO hostile_copy VALUES (NULL, 1000, NULL, NULL)"));
                TImportOptions o;
                o.Format = format;
                o.UseLoadData = load;
                const qint64 loads = counter("Com_load");
                const TImportResult in = importFile(QStringLiteral("hostile_copy"), file, o);
                EXPECT_TRUE(in.Error.isEmpty()) << in.Error.toStdString();
                EXPECT_EQ(in.Refused, path == 1 ? 1 : 0) << in.FirstRefusal.toStdString();
                EXPECT_EQ(counter("Com_load") - loads, load ? path + 1 : 0);  // redone: undone, then a chunk
                EXPECT_EQ(sessionMode(), modeBefore);
                EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT COUNT(*) FROM hostile_copy")), count);
                EXPECT_EQ(scalar(db->name(), same), QStringLiteral("0"));
            }
        }
    }
    session->ExecSQL(QStringLiteral("SET SESSION sql_mode = DEFAULT"));
}

// A cancel keeps the rows read before it, also when the one statement they went through is
// undone for a row the server refuses and the rows are sent again: then only as far as the
// first reading went, the cancel notwithstanding.
TEST_F(TransferServer, CancelKeepsTheRowsReadBeforeItThroughTheOneStatementOrItsRedo)
{
    const QString file = path(QStringLiteral("cancel.csv"));
    for (const bool duplicate : {false, true}) {
        SCOPED_TRACE(duplicate ? "redone" : "one statement");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("id,n,t\n");
        for (int i = 1; i <= 5000; ++i)
            f.write(QStringLiteral("%1,%2,r\n").arg(duplicate && i == 10 ? 1 : i).arg(i).toLatin1());
        f.close();
        session->ExecSQL(QStringLiteral("DELETE FROM target"));
        DataTransfer::CancelFlag cancel{false};
        TImportOptions o;
        const TImportResult r = TDataImport::RunFile(*session, db->name(), QStringLiteral("target"), file, o,
                                                     [&cancel](qint64, qint64) { cancel = true; }, &cancel);
        EXPECT_TRUE(r.Cancelled);
        EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        // Progress is told every 1024 records: the cancel comes after the 1024th.
        EXPECT_EQ(r.Rows, duplicate ? 1023 : 1024);
        EXPECT_EQ(r.Refused, duplicate ? 1 : 0) << r.FirstRefusal.toStdString();
        EXPECT_TRUE(!duplicate || r.FirstRefusal.startsWith(QStringLiteral("Line 11: Duplicate entry")))
            << r.FirstRefusal.toStdString();
        EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT CONCAT(COUNT(*), '/', MAX(n)) FROM target")),
                  QStringLiteral("%1/1024").arg(duplicate ? 1023 : 1024));
    }
}

} // namespace

namespace {

// The rows of a statement as a grid holds them.
TExportRows gridRowsOf(TMyConnection& connection, const QString& sql)
{
    TMyQuery q(&connection);
    q.SetSQL(sql);
    q.Open();
    auto columns = QSharedPointer<TGridColumns>::create();
    for (int i = 0; i < q.FieldCount(); ++i) {
        columns->descs.push_back(q.Fields()[i].Desc());
        columns->charsets.push_back(q.ColumnCharset(i));
    }
    auto block = QSharedPointer<TRowBlock>::create();
    block->appendFrom(q, 0, q.RecordCount());
    TExportRows rows;
    rows.Columns = columns;
    rows.Blocks.push_back(block);
    return rows;
}

} // namespace

// Text of a gbk, cp1250 or sjis column that the session's utf8mb4 cannot carry as stored (a gbk
// code of its own area, a cp1250 byte of no character, the sjis 0x5C that reads back as 0x815F)
// reaches the grid changed. The SQL file writes such values as the table holds them, where the
// grid's text tells which stored value it is; every other case is named in the end message.
TEST_F(TransferServer, GridExportWritesStoredBytesOrNamesTheColumns)
{
    session->ExecSQL(QStringLiteral(
        "CREATE TABLE legacy (id INT PRIMARY KEY, g VARCHAR(10) CHARACTER SET gbk, w VARCHAR(10) CHARACTER SET cp1250, "
        "s VARCHAR(10) CHARACTER SET sjis, u VARCHAR(10), q VARCHAR(10) CHARACTER SET gbk)"));
    session->ExecSQL(QStringLiteral("INSERT INTO legacy VALUES (1, _gbk X'C4E3', _cp1250 X'8A', _sjis X'815F', 'a?', 'why?'), "
                                    "(2, _gbk X'41', _cp1250 X'41', _sjis X'41', '?', '?')"));
    const QString byHex = QStringLiteral("SELECT GROUP_CONCAT(id, ':', HEX(g), ':', HEX(w), ':', HEX(s), ':', HEX(u), ':', "
                                         "HEX(q) ORDER BY id) FROM legacy");
    const testenv::MariaDb m = testenv::mariaDb();
    // Exports the grid's rows to SQL, empties the table and reads the file with the mariadb
    // client under strict mode; the table's values by HEX.
    const auto throughSql = [&](const TExportRows& rows, const TUncarriedText& uncarried) {
        TExportOptions o = as(TDataFormat::Sql);
        o.TableName = QStringLiteral("legacy");
        o.StoredText = uncarried.Stored;
        const QString file = path(QStringLiteral("legacy.sql"));
        const TExportResult r = TDataExport::RunRows(rows, file, o);
        EXPECT_TRUE(r.Ok()) << r.Error.toStdString();
        session->ExecSQL(QStringLiteral("DELETE FROM legacy"));
        QProcess client;
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("-h") + m.host,
                      QStringLiteral("-P") + QString::number(m.port), QStringLiteral("-u") + m.user,
                      QStringLiteral("-p") + m.password, QStringLiteral("-D") + db->name(),
                      QStringLiteral("--init-command=SET SESSION sql_mode='STRICT_ALL_TABLES,NO_BACKSLASH_ESCAPES'"),
                      QStringLiteral("-e"), QStringLiteral("source %1").arg(file)});
        EXPECT_TRUE(client.waitForFinished(60000));
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
        return scalar(db->name(), byHex);
    };
    const QString all = QStringLiteral("SELECT * FROM legacy ORDER BY id");

    // Values every set carries, a '?' of its own among them: nothing to say, nothing changed.
    const QString clean = scalar(db->name(), byHex);
    TExportRows rows = gridRowsOf(*session, all);
    TUncarriedText uncarried = TDataExport::UncarriedText(*session, rows);
    EXPECT_EQ(uncarried.Columns, QStringList());
    EXPECT_EQ(throughSql(rows, uncarried), clean);

    // Bytes that change on their way, one stored value per text shown: the SQL file keeps them.
    session->ExecSQL(QStringLiteral("INSERT INTO legacy VALUES (3, _gbk X'AAA141', _cp1250 X'8141', _sjis X'5C41', '?', '?')"));
    const QString changed = scalar(db->name(), byHex);
    ASSERT_TRUE(changed.endsWith(QStringLiteral("3:AAA141:8141:5C41:3F:3F"))) << changed.toStdString();
    rows = gridRowsOf(*session, all);
    uncarried = TDataExport::UncarriedText(*session, rows);
    const QStringList named = {QStringLiteral("g (gbk)"), QStringLiteral("w (cp1250)"), QStringLiteral("s (sjis)")};
    EXPECT_EQ(uncarried.Columns, named);
    EXPECT_EQ(uncarried.Unresolved, QStringList());
    EXPECT_EQ(throughSql(rows, uncarried), changed);
    // Only the rows the grid holds count.
    EXPECT_EQ(TDataExport::UncarriedText(*session, gridRowsOf(*session, QStringLiteral("SELECT * FROM legacy WHERE id < 3")))
                  .Columns,
              QStringList());

    // Two stored values the grid shows alike (0x5C41 and 0x815F41 both read "\A"): which row
    // holds which is unknown, and the column is named.
    session->ExecSQL(QStringLiteral("INSERT INTO legacy VALUES (4, _gbk X'AAA241', _cp1250 X'41', _sjis X'815F41', '', '')"));
    rows = gridRowsOf(*session, all);
    uncarried = TDataExport::UncarriedText(*session, rows);
    EXPECT_EQ(uncarried.Columns, named);
    EXPECT_EQ(uncarried.Unresolved, (QStringList{QStringLiteral("g (gbk)"), QStringLiteral("s (sjis)")}));

    // The end message the user sees names them.
    TExportResult r;
    r.Rows = 4;
    r.Note = TDataExport::UncarriedNote(uncarried.Columns);
    const QString shown = DataTransferRun::ExportSummary(r, QStringLiteral("legacy.csv"));
    for (const QString& column : named)
        EXPECT_TRUE(shown.contains(column)) << shown.toStdString();
    session->ExecSQL(QStringLiteral("DROP TABLE legacy"));
}

// A file of more columns than the import maps: the columns past the limit are named in the
// end message, with a header by their names and without one by the table columns they missed.
TEST_F(TransferServer, ColumnsPastTheMappedLimitAreNamed)
{
    constexpr int kColumns = 300;
    QStringList defs, names, values;
    for (int i = 1; i <= kColumns; ++i) {
        defs << QStringLiteral("c%1 INT").arg(i);
        names << QStringLiteral("c%1").arg(i);
        values << QString::number(i);
    }
    session->ExecSQL(QStringLiteral("CREATE TABLE wide (%1) ENGINE=InnoDB").arg(defs.join(QStringLiteral(", "))));
    const QStringList past = names.mid(DataTransfer::MaxColumns);
    for (const bool header : {true, false}) {
        SCOPED_TRACE(header ? "header" : "no header");
        session->ExecSQL(QStringLiteral("DELETE FROM wide"));
        const QByteArray row = values.join(QLatin1Char(',')).toUtf8() + '\n';
        const QString file = writeFile(QStringLiteral("wide.csv"),
                                       header ? names.join(QLatin1Char(',')).toUtf8() + '\n' + row : row);
        TImportOptions o;
        o.Header = header;
        const TImportResult r = importFile(QStringLiteral("wide"), file, o);
        EXPECT_TRUE(r.Error.isEmpty()) << r.Error.toStdString();
        EXPECT_EQ(r.Rows, 1);
        EXPECT_EQ(r.Refused, 0);
        EXPECT_EQ(r.PastLimit, past);
        const QString shown = DataTransferRun::ImportSummary(r, QString());
        EXPECT_TRUE(shown.contains(QStringLiteral("c256, c257")) && shown.contains(QStringLiteral("c300")))
            << shown.toStdString();
        EXPECT_FALSE(shown.contains(QStringLiteral("c255,"))) << shown.toStdString();
        EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT CONCAT_WS(',', c1, c255, IFNULL(c256, 'default')) FROM wide")),
                  QStringLiteral("1,255,default"));
    }
    // A file within the limit names nothing.
    session->ExecSQL(QStringLiteral("DELETE FROM wide"));
    const TImportResult within = importFile(QStringLiteral("wide"), writeFile(QStringLiteral("narrow.csv"), "c1,c300\n1,300\n"));
    EXPECT_TRUE(within.PastLimit.isEmpty());
    EXPECT_EQ(scalar(db->name(), QStringLiteral("SELECT CONCAT(c1, ',', c300) FROM wide")), QStringLiteral("1,300"));
    session->ExecSQL(QStringLiteral("DROP TABLE wide"));
}
