// Binary rows (TMyQueryOptions::BinaryRows): the same rows read through both protocols give the
// same bytes and NULLs value by value and the same column descriptions; statements the binary
// way cannot take run the text way; an error after the statement was sent is reported once and
// the statement never runs twice.
#include "DriverTestSupport.h"
#include "ServerTestSupport.h"
#include "TestEnv.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <optional>
#include <random>

using drivertest::newConnection;

namespace {

// A result copied out of the query, so that two reads can be compared after both queries are gone.
// An empty optional is NULL and an empty byte array is an empty value. The binary flag holds what
// the query reported, not what was asked for, because a statement may fall back to text.
struct Read {
    bool binary = false;
    std::vector<TFieldDesc> descs;
    std::vector<std::vector<std::optional<QByteArray>>> rows;
};

// Reads forward in blocks and copies each block before fetching the next. Errors from Open or
// FetchMore pass to the caller, who then gets no partial result.
Read readRows(TMyConnection& c, const QString& sql, bool binary, int block = 5000)
{
    Read r;
    TMyQuery q(&c);
    // With parameter checking off, question marks and colons in the SQL are not taken for
    // parameters of the query object.
    q.SetParamCheck(false);
    q.SetFetchAll(false);
    q.SetUniDirectional(true);
    q.Options().BinaryRows = binary;
    q.SetFetchRows(block);
    q.SetSQL(sql);
    q.Open();
    // Asked after Open, when the statement has been tried and the way of reading is settled.
    r.binary = q.ReadsBinaryRows();
    for (int col = 0; col < q.FieldCount(); ++col)
        r.descs.push_back(q.Fields()[col].Desc());
    // Counts the rows already copied. RecordCount grows with the blocks and row numbers run on, so
    // with blocks of 100 the second pass copies rows 100 to 199.
    int delivered = 0;
    for (;;) {
        for (int row = delivered; row < q.RecordCount(); ++row) {
            std::vector<std::optional<QByteArray>> values;
            for (int col = 0; col < q.FieldCount(); ++col) {
                // NULL is tested first, since the raw bytes alone would not tell it from an empty
                // value.
                if (q.IsNull(row, col))
                    values.emplace_back();
                else
                    values.emplace_back(q.RawValue(row, col));
            }
            r.rows.push_back(std::move(values));
        }
        delivered = q.RecordCount();
        if (!q.CanFetchMore())
            break;
        // Record numbers start at 1, so this stands on the last row copied before the next block
        // is requested.
        q.SetRecNo(delivered);
        q.FetchMore();
    }
    return r;
}

QString show(const std::optional<QByteArray>& v)
{
    // Cuts to 80 bytes before encoding, so a large blob stays short in a failure message and
    // control bytes become visible. The quotes tell an empty value from NULL.
    return v ? QStringLiteral("'%1'").arg(QString::fromLatin1(v->left(80).toPercentEncoding(" .-:e+"))) : QStringLiteral("NULL");
}

/// A FLOAT column whose scale is not fixed: the server's text keeps six digits, the binary
/// read the digits that read back as the stored float.
bool shortFloat(const TFieldDesc& d)
{
    // A fixed scale such as FLOAT(12,3) stays below 31, and such columns must match byte for byte.
    return d.MySQLType == TMySQLType::Float && d.Decimals >= 31;
}

/// The float a text reads back as, when it is one whole number.
std::optional<float> floatOf(const QByteArray& text)
{
    float v = 0;
    const auto r = std::from_chars(text.constData(), text.constData() + text.size(), v);
    // The parse must end at the last byte: "1.5x" stops early and is refused, as are empty and
    // out-of-range texts.
    if (r.ec != std::errc() || r.ptr != text.constData() + text.size())
        return std::nullopt;
    return v;
}

/// The binary text of a FLOAT reads back as a float whose six significant digits are the
/// server's text.
bool sameFloat(const std::optional<QByteArray>& text, const std::optional<QByteArray>& binary)
{
    // Two NULLs agree, while a NULL against a value does not.
    if (!text || !binary)
        return !text && !binary;
    const std::optional<float> exact = floatOf(*binary);
    if (!exact)
        return false;
    char six[40];
    // Precision 5 in scientific form means one digit before the point and five after, six in all.
    // The float 16777216 becomes 1.67772e+07, which equals a server text of 16777200.
    const auto r = std::to_chars(six, six + sizeof six, double(*exact), std::chars_format::scientific, 5);
    double rounded = 0, shown = 0;
    std::from_chars(six, r.ptr, rounded);
    std::from_chars(text->constData(), text->constData() + text->size(), shown);
    // Negative and positive zero compare equal, so the sign is checked separately.
    return rounded == shown && std::signbit(rounded) == std::signbit(shown);
}

/// Reads `sql` both ways and compares: the binary read must really be binary.
void expectSame(TMyConnection& c, const QString& sql)
{
    // Adds the statement to each failure below, since one test calls this function many times.
    SCOPED_TRACE(sql.toStdString());
    const Read text = readRows(c, sql, false);
    const Read bin = readRows(c, sql, true);
    // These checks keep the comparison meaningful: if both reads used the same protocol they would
    // agree trivially. A failed ASSERT leaves only this function, and the calling test goes on.
    ASSERT_FALSE(text.binary);
    ASSERT_TRUE(bin.binary) << "read as text";
    // The loops index both sides with one counter, so the column counts must match before going
    // on, and likewise the row counts below.
    ASSERT_EQ(text.descs.size(), bin.descs.size());
    for (size_t i = 0; i < text.descs.size(); ++i) {
        const TFieldDesc& a = text.descs[i];
        const TFieldDesc& b = bin.descs[i];
        EXPECT_EQ(a.Name, b.Name);
        EXPECT_EQ(int(a.MySQLType), int(b.MySQLType)) << a.Name.toStdString();
        EXPECT_EQ(a.DataType, b.DataType) << a.Name.toStdString();
        EXPECT_EQ(a.Flags, b.Flags) << a.Name.toStdString();
        EXPECT_EQ(a.Length, b.Length) << a.Name.toStdString();
        EXPECT_EQ(a.Decimals, b.Decimals) << a.Name.toStdString();
        EXPECT_EQ(a.CharsetNr, b.CharsetNr) << a.Name.toStdString();
    }
    ASSERT_EQ(text.rows.size(), bin.rows.size());
    // Limits the report to 20 differences. The increment stands last in the condition, so it runs
    // only for a real mismatch. Rows are paired by position, which relies on the server returning
    // them in the same order for both reads.
    int shown = 0;
    for (size_t r = 0; r < text.rows.size() && shown < 20; ++r)
        for (size_t col = 0; col < text.descs.size(); ++col)
            if (text.rows[r][col] != bin.rows[r][col] &&
                !(shortFloat(text.descs[col]) && sameFloat(text.rows[r][col], bin.rows[r][col])) && shown++ < 20)
                ADD_FAILURE() << "row " << r << " column " << text.descs[col].Name.toStdString() << ": text "
                              << show(text.rows[r][col]).toStdString() << ", binary "
                              << show(bin.rows[r][col]).toStdString();
}

QString doubleLiteral(double v)
{
    char buf[40];
    // Without a precision, to_chars writes the shortest digits that read back as the same double.
    // The exponent also makes the server take the literal as a DOUBLE rather than a DECIMAL.
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

// The session and the scratch database come from the base class; each test creates the tables it
// needs.
class DriverBinaryRows : public testsupport::ScratchSuite<DriverBinaryRows> {
public:
    static constexpr const char* Prefix = "drvbin";
    static constexpr std::array<const char*, 0> Statements{};

protected:
    void exec(const QString& sql) { session->ExecSQL(sql); }
    /// Inserts rows of values in batches.
    void insert(const QString& table, const QStringList& rows)
    {
        // Splitting keeps a statement to 2000 rows at most. The entries carry no outer
        // parentheses, as the join and the format supply them. An empty list sends nothing.
        for (qsizetype i = 0; i < rows.size(); i += 2000)
            exec(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, rows.mid(i, 2000).join(QStringLiteral("),("))));
    }
};

TEST_F(DriverBinaryRows, DoublesAndFloatsOfRandomBitsAndEdges)
{
    // The plain columns keep full precision, while those with a scale are formatted to fixed
    // decimals, so both kinds of number text are compared.
    exec(QStringLiteral("CREATE TABLE fp (id INT PRIMARY KEY, d DOUBLE, f FLOAT, d6 DOUBLE(30,6), "
                        "f3 FLOAT(12,3), d0 DOUBLE(20,0), d20 DOUBLE(40,20))"));
    // A fixed seed gives the same values in each run, so a failure can be repeated.
    std::mt19937_64 gen(20261217);
    QStringList rows;
    const std::vector<double> edges = {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3, 2.0 / 3, 1e15, 1e-15, 1e14, 1e-16,
        9.999999999999999e14, 1.5e-15, 1.5e-16, 123456789012345.67, 1234567890123456.8, 1e16, 1.5e16, 1e22, 1e23,
        12345678901234567e0, DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, 4.9406564584124654e-324, 2.2250738585072009e-308,
        FLT_MAX, FLT_MIN, 1.401298464324817e-45, 16777217.0, 0.5, 2.675, 0.015625, 1e300, 5e-324, 100.0, 1e6,
        // a float whose shortest digits, read as a double and narrowed, give its neighbour
        double(std::bit_cast<float>(0x15ae43fdu)), double(std::bit_cast<float>(0x95ae43fdu))};
    int id = 0;
    std::vector<float> floats;
    // Adds one table row and the float expected in it. Ids start at 1, so floats[r] belongs to id
    // r + 1, and the checks below rely on that pairing.
    const auto add = [&](double d, float f) {
        floats.push_back(f == 0 ? 0.0f : f);  // the server keeps no negative zero in a FLOAT
        // DOUBLE(20,0) has room for 20 digits before the point and FLOAT(12,3) for 9, so larger
        // values are reduced to their remainder to fit. For example 1e22 becomes 0 in the d6 and
        // d0 columns.
        const double fixed6 = std::fabs(d) < 1e20 ? d : std::fmod(d, 1e20);
        const double small = std::fabs(d) < 1e8 ? d : std::fmod(d, 1e8);
        rows << QStringLiteral("%1,%2,%3,%4,%5,%6,%7").arg(++id).arg(doubleLiteral(d), doubleLiteral(double(f)),
                                                                     doubleLiteral(fixed6), doubleLiteral(small),
                                                                     doubleLiteral(fixed6), doubleLiteral(small));
    };
    for (double e : edges)
        add(e, std::fabs(e) <= FLT_MAX ? float(e) : 0.0f);
    for (int i = 0; i < 300000; ++i) {
        // Random bits spread the values over all exponents, subnormal numbers included, where
        // random decimals would cluster in a few.
        double d = std::bit_cast<double>(gen());
        // The columns cannot hold infinity or NaN, so those patterns are replaced by the loop
        // counter.
        if (!std::isfinite(d))
            d = double(i);
        float f = std::bit_cast<float>(quint32(gen()));
        if (!std::isfinite(f))
            f = float(i);
        add(d, f);
    }
    insert(QStringLiteral("fp"), rows);
    expectSame(*session, QStringLiteral("SELECT * FROM fp"));
    // Every FLOAT read the binary way gives back the float stored, bit for bit.
    const Read exact = readRows(*session, QStringLiteral("SELECT f FROM fp ORDER BY id"), true);
    ASSERT_EQ(exact.rows.size(), floats.size());
    int wrong = 0;
    for (size_t r = 0; r < floats.size() && wrong < 20; ++r) {
        const std::optional<float> back = exact.rows[r][0] ? floatOf(*exact.rows[r][0]) : std::nullopt;
        // Comparing bits also tells the two zeros apart. A NULL or a text that does not parse
        // whole counts as wrong.
        if (back && std::bit_cast<quint32>(*back) == std::bit_cast<quint32>(floats[r]))
            continue;
        ++wrong;
        ADD_FAILURE() << "row " << r << ": " << show(exact.rows[r][0]).toStdString() << " for "
                      << doubleLiteral(double(floats[r])).toStdString();
    }
    // ... and the server takes those texts back as the same floats.
    exec(QStringLiteral("CREATE TABLE fpback (id INT PRIMARY KEY, f FLOAT)"));
    QStringList back;
    // The texts go in unquoted, as the binary read gave them, under ids that match those of fp.
    for (size_t r = 0; r < exact.rows.size(); ++r)
        back << QStringLiteral("%1,%2").arg(r + 1).arg(exact.rows[r][0] ? QString::fromLatin1(*exact.rows[r][0])
                                                                        : QStringLiteral("NULL"));
    insert(QStringLiteral("fpback"), back);
    // NOT binds looser than <=>, so this counts pairs that differ. The null-safe operator also
    // counts a NULL on one side only, which <> would skip.
    EXPECT_EQ(drivertest::scalar(db->name(),
                                 QStringLiteral("SELECT COUNT(*) FROM fp JOIN fpback USING (id) WHERE NOT fp.f <=> fpback.f")),
              QStringLiteral("0"));
    expectSame(*session, QStringLiteral("SELECT d/3, ROUND(d,2), -d, f*1, f/3, ROUND(f,1), d6/7, f3+0, d0*2 FROM fp"));
    // The bounds keep the products within normal doubles: 1e280 * 1e20 is 1e300, and 1e-280 *
    // 1e-20 is 1e-300.
    expectSame(*session, QStringLiteral("SELECT d*1e20, d*1e-20 FROM fp WHERE ABS(d) BETWEEN 1e-280 AND 1e280"));
}

TEST_F(DriverBinaryRows, IntegersOfEveryTypeAndYear)
{
    // The binary protocol sends integers as numbers, so the leading zeros of ZEROFILL must be
    // added from the column width: 7 in TINYINT(3) reads 007. A value wider than the column, such
    // as 123456 in INT(4), is not cut.
    exec(QStringLiteral(
        "CREATE TABLE ints (t TINYINT, tu TINYINT UNSIGNED, tz TINYINT(3) ZEROFILL, s SMALLINT, su SMALLINT UNSIGNED, "
        "sz SMALLINT(7) ZEROFILL, m MEDIUMINT, mu MEDIUMINT UNSIGNED, mz MEDIUMINT ZEROFILL, i INT, iu INT UNSIGNED, "
        "iz INT(4) ZEROFILL, b BIGINT, bu BIGINT UNSIGNED, bz BIGINT(25) ZEROFILL, y YEAR, bo BOOL)"));
    // The first two rows hold the limits of the types. 18446744073709551615 has all 64 bits set
    // and would read as -1 if the unsigned flag were lost. The last row is all NULL.
    insert(QStringLiteral("ints"),
           {QStringLiteral("-128,0,0,-32768,0,0,-8388608,0,0,-2147483648,0,0,-9223372036854775808,0,0,1901,0"),
            QStringLiteral("127,255,255,32767,65535,65535,8388607,16777215,16777215,2147483647,4294967295,4294967295,"
                           "9223372036854775807,18446744073709551615,18446744073709551615,2155,1"),
            QStringLiteral("0,1,7,-1,12,123,-5,5,55,-42,42,123456,-1,1,12,0,NULL"),
            QStringLiteral("NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL")});
    expectSame(*session, QStringLiteral("SELECT * FROM ints"));
    // The four values of t are distinct, so each group is one row and the plain columns stay well
    // defined. Arithmetic changes types and drops zero padding, which gives other column
    // descriptions to compare.
    expectSame(*session, QStringLiteral("SELECT t+1, tz+0, bu DIV 3, i*2, iz, -i, y+0, COUNT(*), SUM(i), 1, -7, "
                                     "CAST(bu AS SIGNED) FROM ints GROUP BY t"));
}

TEST_F(DriverBinaryRows, DatesAndTimesWithEveryPrecision)
{
    QString columns = QStringLiteral("id INT, da DATE");
    // One TIME, DATETIME and TIMESTAMP for each precision from 0 to 6. TIMESTAMP is declared NULL
    // because otherwise an inserted NULL could become the current time.
    for (int p = 0; p <= 6; ++p)
        columns += QStringLiteral(", t%1 TIME(%1), dt%1 DATETIME(%1), ts%1 TIMESTAMP(%1) NULL").arg(p);
    exec(QStringLiteral("CREATE TABLE tm (%1)").arg(columns));
    // The three lists run in parallel and must keep equal lengths, since row i takes entry i of
    // each. The times include hours beyond a day and '-00:00:01.5', whose sign cannot be carried
    // by its zero hour.
    const QStringList times = {QStringLiteral("'00:00:00'"), QStringLiteral("'-838:59:59.999999'"),
                               QStringLiteral("'838:59:59.999999'"), QStringLiteral("'-00:00:01.5'"),
                               QStringLiteral("'123:04:05.000123'"), QStringLiteral("'23:59:59.123456'"),
                               QStringLiteral("NULL"), QStringLiteral("'-1:02:03.4'")};
    const QStringList stamps = {QStringLiteral("'0000-00-00 00:00:00'"), QStringLiteral("'9999-12-31 23:59:59.999999'"),
                                QStringLiteral("'1000-01-01 00:00:00'"), QStringLiteral("'2024-02-29 12:34:56.789012'"),
                                QStringLiteral("'2038-01-19 03:14:07.5'"), QStringLiteral("'1970-01-01 00:00:01'"),
                                QStringLiteral("NULL"), QStringLiteral("'2024-00-00 00:00:00'")};
    const QStringList dates = {QStringLiteral("'0000-00-00'"), QStringLiteral("'9999-12-31'"), QStringLiteral("'0001-01-01'"),
                               QStringLiteral("'2024-02-29'"), QStringLiteral("'2024-00-15'"), QStringLiteral("'1970-01-01'"),
                               QStringLiteral("NULL"), QStringLiteral("'2000-01-00'")};
    QStringList rows;
    for (int i = 0; i < times.size(); ++i) {
        QString row = QStringLiteral("%1,%2").arg(i).arg(dates[i]);
        // TIMESTAMP keeps only its own range; out of it a zero is stored
        for (int p = 0; p <= 6; ++p)
            row += QStringLiteral(",%1,%2,%3").arg(times[i], stamps[i], stamps[i]);
        rows << row;
    }
    // Zero dates are stored by a session that allows them (this one keeps its settings, so that
    // its reads go to the second connection).
    auto loose = newConnection(db->name());
    loose->Open();
    // An empty sql_mode also lets out-of-range values be adjusted with a warning where strict mode
    // would refuse the insert.
    loose->ExecSQL(QStringLiteral("SET SESSION sql_mode = ''"));
    loose->ExecSQL(QStringLiteral("INSERT INTO tm VALUES (%1)").arg(rows.join(QStringLiteral("),("))));
    expectSame(*session, QStringLiteral("SELECT * FROM tm"));
    // Casts and functions produce precisions other than that of the source column; TIME(3), for
    // instance, must show exactly three digits.
    expectSame(*session, QStringLiteral("SELECT CAST(dt6 AS TIME(3)), CAST(t6 AS TIME(0)), dt3 + INTERVAL 1 DAY, "
                                     "TIMEDIFF(dt6, dt0), DATE(dt2), MAKETIME(100, 2, 3.25), SEC_TO_TIME(-3601.5) FROM tm"));
    // Expressions whose precision the server only learns from the values.
    expectSame(*session, QStringLiteral(
        "SELECT TIMEDIFF('10:00:00', '09:00:00.5'), ADDTIME(dt0, '01:00:00.25'), SEC_TO_TIME('3601.123'), "
        "STR_TO_DATE('2024-01-02 03:04:05.12', '%Y-%m-%d %H:%i:%s.%f'), FROM_UNIXTIME(1.5), "
        "UNIX_TIMESTAMP('2024-01-01 00:00:00.25'), CAST('1e5' AS DOUBLE), '1.5' + 0, 1e0 + '0.1', "
        "GREATEST(t0, t6), COALESCE(dt6, da), IF(id > 3, dt2, t3), dt6 + 0, t3 + 0, da + 0 FROM tm"));
}

TEST_F(DriverBinaryRows, DecimalsBitsEnumsSetsJsonAndGeometry)
{
    // BIT values are raw bytes in both protocols, one for BIT(1) and eight for BIT(64). The
    // letters beyond ASCII in the ENUM and SET check that member names come through the character
    // set alike.
    exec(QStringLiteral("CREATE TABLE misc (id INT, de DECIMAL(30,10), du DECIMAL(5,0) UNSIGNED ZEROFILL, b1 BIT(1), "
                        "b64 BIT(64), e ENUM('a','bé','c'), s SET('x','y','ź'), j JSON, g GEOMETRY, p POINT)"));
    insert(QStringLiteral("misc"),
           {QStringLiteral("1,-12345678901234567890.0123456789,42,b'1',b'1010101111001101',"
                           "'bé','x,ź','{\"a\": [1, 2.5, \"é\"]}',ST_GeomFromText('POLYGON((0 0,1 0,1 1,0 0))'),POINT(1.5,-2)"),
            QStringLiteral("2,0,0,b'0',0,'a','',NULL,ST_GeomFromText('POINT(0 0)'),NULL"),
            QStringLiteral("3,NULL,NULL,NULL,18446744073709551615,NULL,NULL,'[]',NULL,POINT(1e300,-1e-300)")});
    expectSame(*session, QStringLiteral("SELECT * FROM misc"));
    // Adding 0 turns member names into numbers: 'bé' is the second ENUM member and gives 2, and
    // 'x,ź' sets bits 1 and 4 and gives 5.
    expectSame(*session, QStringLiteral("SELECT de*2, b64+0, e+0, s+0, JSON_EXTRACT(j,'$.a'), ST_AsText(g), ST_X(p), "
                                     "1.5, NULL, 'x' FROM misc"));
}

TEST_F(DriverBinaryRows, StringsAndBlobsOfEverySizeInTwoCharacterSets)
{
    exec(QStringLiteral("CREATE TABLE str (id INT, c CHAR(10), v VARCHAR(300), vl VARCHAR(300) CHARACTER SET latin1, "
                        "tx MEDIUMTEXT, tl TEXT CHARACTER SET latin1, bl LONGBLOB, vb VARBINARY(20), bn BINARY(4))"));
    QStringList rows;
    // The sizes are characters, with steps just below, at and above 160 and 4096, then up to
    // millions. In UTF-8 each é takes two bytes, so the byte lengths are double.
    const QList<int> sizes = {0, 1, 159, 160, 161, 4095, 4096, 4097, 65535, 100000, 1500000, 3000000};
    int id = 0;
    for (int size : sizes) {
        const QString text = QString(size, QChar(u'é')).left(size);
        // LEFT fits the text to the narrower columns. The blob repeats three bytes, one of them
        // zero, so sizes 0 and 1 give an empty blob. BINARY(4) pads the two bytes given with zero
        // bytes.
        rows << QStringLiteral("%1,'ĉé',LEFT('%2',300),LEFT('%2',300),'%2',LEFT('%2',65535),REPEAT(X'00FF7F',%3),"
                               "X'00',X'0102'")
                    .arg(++id)
                    .arg(text)
                    .arg(size / 3);
    }
    rows << QStringLiteral("%1,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL").arg(++id);
    // One statement for each row, because the text appears in it four times: 3000000 characters
    // make about 24 MB in UTF-8, which max_allowed_packet must admit.
    for (const QString& row : rows)
        exec(QStringLiteral("INSERT INTO str VALUES (%1)").arg(row));
    expectSame(*session, QStringLiteral("SELECT * FROM str"));
    expectSame(*session, QStringLiteral("SELECT CONCAT(c, v), UPPER(vl), LENGTH(tx), HEX(vb) FROM str"));

    // A session that talks latin1 gets the same text both ways.
    auto latin = newConnection(db->name());
    // The character set is negotiated on connecting, so the options are set before Open.
    latin->Options().UseUnicode = false;
    latin->Options().Charset = QStringLiteral("latin1");
    latin->Open();
    // Ids 1 to 5 are the sizes up to 161. The ĉ in column c has no latin1 character, so the
    // server's replacement for it must also match.
    expectSame(*latin, QStringLiteral("SELECT id, c, v, vl, tl FROM str WHERE id < 6"));
}

TEST_F(DriverBinaryRows, StatementsTheBinaryWayCannotTakeRunAsText)
{
    exec(QStringLiteral("CREATE TABLE fb (id INT)"));
    exec(QStringLiteral("INSERT INTO fb VALUES (1),(2)"));
    struct Case {
        const char* sql;
        // 1064 is the server's syntax error, which here comes from running the statement as text.
        int error;  // 0: runs
    };
    const Case cases[] = {
        {"SELECT id FROM fb WHERE id = ?", 1064},          // a placeholder
        {"SELECT id FROM fb WHERE id = '?' OR id = 1", 0}, // not a placeholder: binary
        {"SELECT 1; SELECT 2", 1064},                      // several statements
        {"SELECT id INTO @v FROM fb LIMIT 1", 0},          // no columns
        {"SELECT FROM", 1064},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        int code = 0;
        // When readRows throws, r keeps its defaults, so the binary flag is false for failed
        // statements too.
        Read r;
        try {
            r = readRows(*session, QString::fromLatin1(c.sql), true);
        } catch (const EMyError& e) {
            code = e.ErrorCode();
        }
        EXPECT_EQ(code, c.error);
        // Only the quoted question mark is expected to be read as binary. It is data, so the
        // statement has no parameter to bind.
        if (code == 0 && QByteArray(c.sql).contains("'?'"))
            EXPECT_TRUE(r.binary);
        else
            EXPECT_FALSE(r.binary);
    }
    // the INTO ran once, on the session
    TMyQuery v(session.get());
    // A user variable belongs to one connection, so reading 1 here shows that the INTO ran on the
    // session; elsewhere @v would still be NULL.
    v.SetSQL(QStringLiteral("SELECT @v"));
    v.Open();
    EXPECT_EQ(v.Fields()[0].AsString(), QStringLiteral("1"));
}

TEST_F(DriverBinaryRows, ErrorsAfterSendingAreReportedOnceAndNothingRunsTwice)
{
    // A table without transactions keeps its rows when the statement fails. A transactional one
    // could roll them back and lose the count of calls.
    exec(QStringLiteral("CREATE TABLE calls (n INT) ENGINE=Aria TRANSACTIONAL=0"));
    // The insert comes before the SIGNAL, so the call that fails is counted as well.
    exec(QStringLiteral("CREATE FUNCTION noted(x INT) RETURNS INT MODIFIES SQL DATA BEGIN "
                        "INSERT INTO calls VALUES (x); "
                        "IF x = 3000 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'stopped at 3000'; END IF; "
                        "RETURN x; END"));
    // Returns the calls noted so far and empties the table, so each read is counted from zero.
    const auto calls = [&] {
        TMyQuery q(session.get());
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM calls"));
        q.Open();
        const int n = q.Fields()[0].AsInteger();
        exec(QStringLiteral("TRUNCATE calls"));
        return n;
    };
    struct Case {
        const char* sql;
        int block;
    };
    // At execute, in the first block, and in a later block.
    const Case cases[] = {{"SELECT noted(3000), (SELECT 1 UNION SELECT 2)", 100},
                          {"SELECT (SELECT 1 UNION SELECT 2)", 100},
                          {"SELECT noted(seq) FROM seq_1_to_5000", 5000},
                          {"SELECT noted(seq) FROM seq_1_to_5000", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        int seen[2] = {0, 0};
        int code[2] = {0, 0};
        QString message[2];
        int ran[2] = {0, 0};
        // Index 0 is the text read, which serves as the reference, and index 1 the binary read.
        for (int binary = 0; binary < 2; ++binary) {
            // The handler writes to the local arrays by reference, so it must not outlive this
            // iteration.
            session->OnError = [&](TMyConnection&, const EMyError&, bool& fail) {
                ++seen[binary];
                fail = true;
            };
            try {
                readRows(*session, QString::fromLatin1(c.sql), binary == 1, c.block);
            } catch (const EMyError& e) {
                code[binary] = e.ErrorCode();
                message[binary] = e.Message();
            }
            // Removed before calls() uses the same session, so that an error there is not counted
            // as one of the read's.
            session->OnError = nullptr;
            ran[binary] = calls();
        }
        // Together with the next check this proves that both reads failed, since two zeros would
        // also be equal.
        EXPECT_NE(code[1], 0);
        EXPECT_EQ(code[1], code[0]);
        EXPECT_EQ(message[1], message[0]);
        EXPECT_EQ(seen[1], 1);
        EXPECT_EQ(seen[1], seen[0]);
        // A silent second run as text would show here: the calls up to seq 3000 would be noted
        // twice, 6000 against 3000.
        EXPECT_EQ(ran[1], ran[0]);
    }
    // and the session is fine afterwards
    EXPECT_EQ(readRows(*session, QStringLiteral("SELECT 7"), true).rows.size(), 1u);
}

TEST_F(DriverBinaryRows, StreamsOnTheSessionAndClosesEarly)
{
    // Dividing by 7e0 gives a DOUBLE, so the stream carries floating values as well as integers.
    exec(QStringLiteral("CREATE TEMPORARY TABLE tmp AS SELECT seq, seq / 7e0 AS r FROM seq_1_to_20000"));
    // a temporary table is only seen by the session: the rows stream on it
    expectSame(*session, QStringLiteral("SELECT * FROM tmp"));
    {
        TMyQuery q(session.get());
        q.SetFetchAll(false);
        q.SetUniDirectional(true);
        q.Options().BinaryRows = true;
        q.SetFetchRows(100);
        q.SetSQL(QStringLiteral("SELECT * FROM tmp"));
        q.Open();
        EXPECT_TRUE(q.ReadsBinaryRows());
        // Open fetches only the first block, so most of the 20000 rows are still on the connection
        // when the next statement is tried.
        EXPECT_EQ(q.RecordCount(), 100);
        EXPECT_THROW(session->ExecSQL(QStringLiteral("DO 1")), EMyError);  // still streaming
        q.Close();  // reads and drops the rest
    }
    EXPECT_EQ(drivertest::scalar(db->name(), QStringLiteral("SELECT 1")), QStringLiteral("1"));
    // Runs on the session, where tmp is visible, and so shows that Close left the connection in
    // step for a new statement.
    TMyQuery after(session.get());
    after.SetSQL(QStringLiteral("SELECT COUNT(*) FROM tmp"));
    after.Open();
    EXPECT_EQ(after.Fields()[0].AsInteger(), 20000);

    // On the second connection an early close leaves the unread rows unread.
    TMyQuery q(session.get());
    q.SetFetchAll(false);
    q.SetUniDirectional(true);
    q.Options().BinaryRows = true;
    q.SetFetchRows(100);
    // The join yields 10 million rows, so a Close that read them all would be noticeably slow.
    q.SetSQL(QStringLiteral("SELECT a.seq, b.seq FROM seq_1_to_100000 a, seq_1_to_100 b"));
    q.Open();
    EXPECT_TRUE(q.ReadsBinaryRows());
    // Taken while the query is open, as it names the connection that is delivering the rows. No
    // temporary table is involved, so it differs from the session's own.
    const quint64 fetchThread = q.ServerThreadId();
    EXPECT_NE(fetchThread, session->ThreadId());
    q.Close();
    EXPECT_EQ(readRows(*session, QStringLiteral("SELECT 2"), true).rows.size(), 1u);
}

TEST_F(DriverBinaryRows, ALostConnectionWhileReadingIsReportedAndNothingHangs)
{
    // Reads block by block until the end or an error. Should a failed query keep reporting more
    // rows, a loop like this could not finish.
    const auto readAll = [](TMyQuery& q) {
        while (q.CanFetchMore()) {
            q.SetRecNo(q.RecordCount());
            q.FetchMore();
        }
    };
    {
        // On the second connection: the session stays as it was.
        TMyQuery q(session.get());
        q.SetFetchAll(false);
        q.SetUniDirectional(true);
        q.Options().BinaryRows = true;
        q.SetFetchRows(100);
        // Large enough that rows are still unsent when the connection is killed; a short result
        // might already be buffered and read to its end without an error.
        q.SetSQL(QStringLiteral("SELECT seq, seq / 3e0 FROM seq_1_to_5000000"));
        q.Open();
        ASSERT_TRUE(q.ReadsBinaryRows());
        drivertest::killConnection(q.ServerThreadId());
        EXPECT_THROW(readAll(q), EMyError);
        // After the loss the query must offer nothing more, which is what ends loops driven by
        // CanFetchMore.
        EXPECT_FALSE(q.CanFetchMore());
    }
    EXPECT_TRUE(session->Connected());
    EXPECT_EQ(readRows(*session, QStringLiteral("SELECT 3"), true).rows.size(), 1u);

    // On the session itself: the loss follows the session's policy (here: closed), and the
    // session connects again.
    exec(QStringLiteral("CREATE TEMPORARY TABLE big AS SELECT seq FROM seq_1_to_300000"));
    {
        TMyQuery q(session.get());
        q.SetFetchAll(false);
        q.SetUniDirectional(true);
        q.Options().BinaryRows = true;
        q.SetFetchRows(100);
        q.SetSQL(QStringLiteral("SELECT seq, seq * 1.5e0 FROM big"));
        q.Open();
        ASSERT_TRUE(q.ReadsBinaryRows());
        // Only the session sees its temporary table, so the rows stream there and the kill below
        // hits the session itself.
        EXPECT_EQ(q.ServerThreadId(), session->ThreadId());
        drivertest::killConnection(session->ThreadId());
        EXPECT_THROW(readAll(q), EMyError);
    }
    // Checked after the block, when the query object is already destroyed, so its cleanup on a
    // dead connection is covered too.
    EXPECT_FALSE(session->Connected());
    // A new server connection starts without big, so the last read uses a statement that needs no
    // table.
    session->Open();
    EXPECT_EQ(readRows(*session, QStringLiteral("SELECT 4"), true).rows.size(), 1u);
}

} // namespace
