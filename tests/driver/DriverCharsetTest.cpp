// Text through sessions in other character sets than utf8mb4: what is written arrives intact,
// what is read is decoded from the session's set, and a set the driver cannot convert falls
// back to utf8mb4.
#include "DriverTestSupport.h"
#include "TestEnv.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/WireCharset.h"

#include <gtest/gtest.h>

using drivertest::newConnection;

namespace {

// Fixture holding one utf8mb4 session, unicode, beside the sessions in other sets that the tests
// open for themselves. The round-trip test creates its tables and checks stored bytes through
// unicode with HEX, whose answer is plain ASCII, so those checks do not lean on the conversion
// under test.
class DriverCharset : public drivertest::ScratchSuite<DriverCharset> {
public:
    static constexpr const char* kScratchPrefix = "drvcs";

protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        unicode = newConnection(db());
        unicode->Open();
    }
    // Opens a further session in the given set on the scratch database; the caller owns it. Both
    // options are set before Open because the character set is agreed while connecting.
    std::unique_ptr<TMyConnection> session(const QString& charset) const
    {
        auto c = newConnection(db());
        c->Options().UseUnicode = false;
        c->Options().Charset = charset;
        c->Open();
        return c;
    }
    // First column of the first row as text, so the statement must give at least one column. The
    // text is returned by value and outlives the local query.
    static QString scalar(TMyConnection* c, const QString& sql)
    {
        TMyQuery q(c);
        q.SetSQL(sql);
        q.Open();
        return q.Fields()[0].AsString();
    }

    std::unique_ptr<TMyConnection> unicode;
};

// One text in three forms. stored differs from text just where the set lacks a character: "aЖ" in
// latin1 is stored as "a?", bytes 61 3F.
struct TextCase {
    QString text;      // what is written
    QString stored;    // what the server keeps (characters the set lacks become '?')
    QByteArray bytes;  // its bytes in the session's set
};

struct CharsetCase {
    QString charset;
    // Used between backquotes as a column label, so it must hold no backquote and must be fully
    // encodable in the set.
    QString alias;  // a column label in letters of the set
    QList<TextCase> texts;
};

// The order within texts matters: the round-trip test measures CHAR_LENGTH on the last text of
// each set.
QList<CharsetCase> charsetCases()
{
    // Holds a quote and one backslash (doubled here for C++), so escaping is exercised in every
    // set. The expected bytes are the same for all six sets.
    const TextCase ascii{QStringLiteral("Hello, 'world' \\ 1"), QStringLiteral("Hello, 'world' \\ 1"),
                         QByteArray("Hello, 'world' \\ 1")};
    return {
        {QStringLiteral("latin1"), QStringLiteral("Größe"),
         {ascii,
          {QStringLiteral("€Š"), QStringLiteral("€Š"), QByteArray::fromHex("808A")},
          {QStringLiteral("déjà"), QStringLiteral("déjà"), QByteArray::fromHex("64E96AE0")},
          {QStringLiteral("aЖ"), QStringLiteral("a?"), QByteArray("a?")}}},
        {QStringLiteral("cp1251"), QStringLiteral("Имя"),
         {ascii,
          {QStringLiteral("Привет"), QStringLiteral("Привет"), QByteArray::fromHex("CFF0E8E2E5F2")},
          {QStringLiteral("€Š"), QStringLiteral("€?"), QByteArray::fromHex("883F")}}},
        {QStringLiteral("koi8r"), QStringLiteral("Имя"),
         {ascii,
          {QStringLiteral("Привет"), QStringLiteral("Привет"), QByteArray::fromHex("F0D2C9D7C5D4")}}},
        {QStringLiteral("latin2"), QStringLiteral("Łódź"),
         {ascii, {QStringLiteral("Łódź"), QStringLiteral("Łódź"), QByteArray::fromHex("A3F364BC")}}},
        {QStringLiteral("sjis"), QStringLiteral("名前"),
         {ascii,
          {QStringLiteral("日本語"), QStringLiteral("日本語"), QByteArray::fromHex("93FA967B8CEA")},
          // Second bytes equal to '\': escaping must not split these characters.
          {QStringLiteral("ソ表'\\"), QStringLiteral("ソ表'\\"), QByteArray::fromHex("835C955C275C")},
          {QStringLiteral("Привет"), QStringLiteral("Привет"),
           QByteArray::fromHex("845084828479847284758484")}}},
        {QStringLiteral("gbk"), QStringLiteral("名字"),
         {ascii,
          {QStringLiteral("中文"), QStringLiteral("中文"), QByteArray::fromHex("D6D0CEC4")},
          {QStringLiteral("Привет"), QStringLiteral("Привет"),
           QByteArray::fromHex("A7B1A7E2A7DAA7D3A7D6A7E4")}}},
    };
}

} // namespace

TEST_F(DriverCharset, TextRoundTripsThroughSessionsInOtherCharsets)
{
    for (const CharsetCase& cc : charsetCases()) {
        SCOPED_TRACE(cc.charset.toStdString());
        auto s = session(cc.charset);
        // For a set whose texts all fit, such as koi8r, a silent fall back to utf8mb4 would still
        // pass the byte checks below, because the server converts for column c itself.
        EXPECT_EQ(s->EffectiveCharset(), cc.charset);
        const QString table = QStringLiteral("t_") + cc.charset;
        // Column u can hold any character, so a '?' found there was already a '?' when the
        // statement arrived. Column c shows the bytes of the set itself.
        unicode->ExecSQL(QStringLiteral("CREATE TABLE `%1` (id INT PRIMARY KEY, "
                                        "u TEXT CHARACTER SET utf8mb4, c TEXT CHARACTER SET %2)")
                             .arg(table, cc.charset));
        // Each text twice: once as parameters, once as escaped literals.
        for (int i = 0; i < cc.texts.size(); ++i) {
            TMyQuery ins(s.get());
            ins.SetSQL(QStringLiteral("INSERT INTO `%1` VALUES (:id, :u, :c)").arg(table));
            // Even ids hold the parameter rows and odd ids the literal rows: text 3 gets ids 6 and
            // 7, and id / 2 leads both back to text 3.
            ins.ParamByName(QStringLiteral("id")).SetAsInteger(2 * i);
            ins.ParamByName(QStringLiteral("u")).SetAsString(cc.texts[i].text);
            ins.ParamByName(QStringLiteral("c")).SetAsString(cc.texts[i].text);
            ins.Execute();
            // EscapeString adds no quotes, so '%3' supplies them, while QuoteString brings its
            // own. Both texts go in through one two-argument arg call, so a marker such as %4
            // inside a text would not be replaced again.
            s->ExecSQL(QStringLiteral("INSERT INTO `%1` VALUES (%2, '%3', %4)")
                           .arg(table)
                           .arg(2 * i + 1)
                           .arg(s->EscapeString(cc.texts[i].text), s->QuoteString(cc.texts[i].text)));
        }
        for (int id = 0; id < 2 * cc.texts.size(); ++id) {
            const TextCase& t = cc.texts[id / 2];
            SCOPED_TRACE(t.text.toStdString());
            const QString where = QStringLiteral(" FROM `%1` WHERE id = %2").arg(table).arg(id);
            // Exact bytes on the server.
            EXPECT_EQ(scalar(unicode.get(), QStringLiteral("SELECT HEX(u)") + where),
                      QString::fromLatin1(t.stored.toUtf8().toHex().toUpper()));
            // The server's latin1 is cp1252, which is why "€Š" has the bytes 80 8A there.
            EXPECT_EQ(scalar(unicode.get(), QStringLiteral("SELECT HEX(c)") + where),
                      QString::fromLatin1(t.bytes.toHex().toUpper()));
            // Read back through both sessions, with a label in the set's letters.
            for (TMyConnection* reader : {s.get(), unicode.get()}) {
                TMyQuery q(reader);
                q.SetSQL(QStringLiteral("SELECT u, c AS `%1`").arg(cc.alias) + where);
                q.Open();
                // Must hold before row 0 is read, hence ASSERT rather than EXPECT.
                ASSERT_EQ(q.RecordCount(), 1);
                EXPECT_EQ(q.Fields()[0].AsString(), t.stored);
                EXPECT_EQ(q.Fields()[1].AsString(), t.stored);
                EXPECT_EQ(q.Fields()[1].Value().toString(), t.stored);
                // Row first, then column, both counted from zero.
                EXPECT_EQ(q.StringValue(0, 1), t.stored);
                EXPECT_EQ(q.Fields()[1].FieldName(), cc.alias);
            }
        }
        // The server reads what was sent as the set it was told.
        EXPECT_EQ(scalar(s.get(), QStringLiteral("SELECT CHAR_LENGTH(%1)").arg(s->QuoteString(cc.texts.last().text))),
                  QString::number(cc.texts.last().stored.size()));
    }
}

TEST_F(DriverCharset, BinaryColumnsStayBytesAndErrorsQuoteTextIntact)
{
    auto s = session(QStringLiteral("cp1251"));
    s->ExecSQL(QStringLiteral("CREATE TABLE bin_cs (k VARCHAR(20) CHARACTER SET utf8mb4 PRIMARY KEY, b VARBINARY(8))"));
    // The blob is chosen to change under any text handling: D0 96 is a Cyrillic letter in UTF-8,
    // 5C is a backslash, 00 ends a C string and FF is not valid UTF-8.
    s->ExecSQL(QStringLiteral("INSERT INTO bin_cs VALUES ('Ключ', X'D0965C00FF')"));
    TMyQuery q(s.get());
    q.SetSQL(QStringLiteral("SELECT k, b FROM bin_cs"));
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), QStringLiteral("Ключ"));
    EXPECT_EQ(q.Fields()[1].AsBytes(), QByteArray::fromHex("D0965C00FF"));
    EXPECT_EQ(q.Fields()[1].Value().toByteArray(), QByteArray::fromHex("D0965C00FF"));
    // Results arrive in cp1251 on this session, so the raw values may not be taken for UTF-8.
    EXPECT_FALSE(q.Utf8());
    try {
        // Repeats the primary key, so the server answers with error 1062 and quotes the Cyrillic
        // key in its message, which has to be decoded like a result.
        s->ExecSQL(QStringLiteral("INSERT INTO bin_cs VALUES ('Ключ', NULL)"));
        FAIL() << "no error";
    } catch (const EMyError& e) {
        EXPECT_EQ(e.ErrorCode(), 1062);
        EXPECT_TRUE(e.Message().contains(QStringLiteral("'Ключ'"))) << e.Message().toStdString();
    }
}

TEST_F(DriverCharset, SetWithoutConverterFallsBackToUtf8mb4)
{
    // armscii8 and binary are sets the server knows; klingon is not a server set at all. All four
    // names must end in the same fallback.
    for (const QString& name : {QStringLiteral("armscii8"), QStringLiteral("binary"),
                                QStringLiteral("klingon"), QStringLiteral("Unicode")}) {
        SCOPED_TRACE(name.toStdString());
        auto c = newConnection(db());
        c->Options().UseUnicode = false;
        c->Options().Charset = name;
        // The fallback is already decided from the options, before there is a server to ask.
        EXPECT_EQ(c->EffectiveCharset(), QStringLiteral("utf8mb4"));
        c->Open();
        EXPECT_EQ(c->EffectiveCharset(), QStringLiteral("utf8mb4"));
        // Asks the server what it was told, since the driver's own answer alone would not show a
        // mismatch.
        EXPECT_EQ(scalar(c.get(), QStringLiteral("SELECT @@character_set_client")), QStringLiteral("utf8mb4"));
        // Characters of 2, 3, 3 and 4 bytes in UTF-8, 12 in all; the last one needs utf8mb4 rather
        // than the three-byte utf8.
        const QString text = QStringLiteral("Ջ日€😀");
        EXPECT_EQ(scalar(c.get(), QStringLiteral("SELECT HEX(%1)").arg(c->QuoteString(text))),
                  QString::fromLatin1(text.toUtf8().toHex().toUpper()));
        EXPECT_EQ(scalar(c.get(), QStringLiteral("SELECT %1").arg(c->QuoteString(text))), text);
    }
}

TEST_F(DriverCharset, ConverterReadsEveryCharacterAsTheServerDoes)
{
    // Every single byte, and every two-byte sequence of the multi-byte sets, as the server
    // converts it to utf8mb4, against the driver's converter both ways. Characters the server
    // lacks ('?', U+FFFD) are left out. Known gap: cp852 0xAA (the codec has no U+00AC).
    const struct {
        const char* charset;
        // Bytes per tested sequence; it selects the generating query and the least number of
        // comparisons. For width 2 just two-byte sequences are generated.
        int width;
    } sets[] = {{"latin1", 1},  {"latin2", 1}, {"cp1250", 1}, {"cp1251", 1},  {"cp1256", 1},
                {"cp1257", 1},  {"koi8r", 1},  {"koi8u", 1},  {"greek", 1},   {"hebrew", 1},
                {"latin5", 1},  {"latin7", 1}, {"cp850", 1},  {"cp852", 1},   {"cp866", 1},
                {"tis620", 1},  {"ascii", 1},  {"macroman", 1}, {"macce", 1}, {"sjis", 2},
                {"cp932", 2},   {"ujis", 2},   {"gbk", 2},    {"gb2312", 2},  {"euckr", 2}};
    for (const auto& set : sets) {
        SCOPED_TRACE(set.charset);
        const TWireCharset cs = TWireCharset::ForName(QLatin1String(set.charset));
        // ASSERT leaves the whole test, so the sets after an unknown one are not tried.
        ASSERT_TRUE(cs.IsValid());
        // The seq_ tables come from MariaDB's sequence engine. For one byte, 10 becomes 'A', is
        // padded to '0A' and then unhexed. For two bytes, 33088 is 0x8140 and 65278 is 0xFEFE,
        // always four hex digits, with the second byte kept within 0x40 to 0xFE.
        const QString bytes = set.width == 1
                                  ? QStringLiteral("SELECT UNHEX(LPAD(HEX(seq), 2, '0')) AS b FROM seq_0_to_255")
                                  : QStringLiteral("SELECT UNHEX(HEX(seq)) AS b FROM seq_33088_to_65278 "
                                                   "WHERE seq % 256 >= 64 AND seq % 256 < 255");
        TMyQuery q(unicode.get());
        // The CAST labels the raw bytes with the set without changing them; the CONVERT then does
        // the server's real conversion.
        q.SetSQL(QStringLiteral("SELECT HEX(b), CONVERT(CAST(b AS CHAR CHARACTER SET %1) USING utf8mb4) "
                                "FROM (%2) x")
                     .arg(QLatin1String(set.charset), bytes));
        q.Open();
        int compared = 0;
        QStringList wrong;
        for (int row = 0; row < q.RecordCount(); ++row) {
            const QString hex = q.StringValue(row, 0);
            const QString server = q.StringValue(row, 1);
            // Skips sequences that do not stand for exactly one character, such as two single-byte
            // characters side by side. Counting in UCS-4 lets a surrogate pair pass as one.
            if (server.toUcs4().size() != 1 || server == u'?' || server == QChar(0xFFFD))
                continue;
            if (QLatin1String(set.charset) == QLatin1String("cp852") && hex == QLatin1String("AA"))
                continue;
            ++compared;
            const QByteArray raw = QByteArray::fromHex(hex.toLatin1());
            const QString mine = cs.Decode(raw);
            // The way back is compared as a character and not as bytes, because a set such as
            // cp932 has several byte sequences for one character.
            if (mine != server || cs.Decode(cs.Encode(server)) != server)
                wrong << hex + QStringLiteral(": server U+") + QString::number(server.toUcs4().value(0), 16)
                             + QStringLiteral(", driver ") + mine;
        }
        // Without a floor the test would pass with nothing compared, since wrong would then be
        // empty too.
        EXPECT_GT(compared, set.width == 1 ? 90 : 5000);
        EXPECT_TRUE(wrong.isEmpty()) << wrong.mid(0, 10).join(u'\n').toStdString();
    }
}

TEST_F(DriverCharset, DatabaseNamesInTheSessionsSet)
{
    // Both sets below can write the Cyrillic ending, but with different bytes: "б" is E1 in cp1251
    // and C2 in koi8r.
    const QString name = testenv::uniqueDatabaseName(QStringLiteral("drvcs")) + QStringLiteral("_база");
    unicode->ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(name));
    // Drops the database however the test body is left. It borrows the fixture's utf8mb4 session,
    // which outlives the body.
    struct Drop {
        TMyConnection* c;
        QString name;
        ~Drop()
        {
            // An exception leaving a destructor would terminate the program, so a failed drop is
            // swallowed.
            try {
                c->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
            } catch (...) {
            }
        }
    } drop{unicode.get(), name};
    for (const QString& charset : {QStringLiteral("cp1251"), QStringLiteral("koi8r")}) {
        SCOPED_TRACE(charset.toStdString());
        // Named at connect time, then made current on an open session.
        auto c = newConnection(name);
        c->Options().UseUnicode = false;
        c->Options().Charset = charset;
        c->Open();
        // Database() is the driver's record and SELECT DATABASE() the server's view; the two have
        // to agree after each way of changing it.
        EXPECT_EQ(c->Database(), name);
        EXPECT_EQ(scalar(c.get(), QStringLiteral("SELECT DATABASE()")), name);
        // Moves away first, so that going back to the Cyrillic name is a real change.
        c->SetDatabase(db());
        EXPECT_EQ(c->Database(), db());
        c->SetDatabase(name);
        EXPECT_EQ(c->Database(), name);
        EXPECT_EQ(scalar(c.get(), QStringLiteral("SELECT DATABASE()")), name);
        c->ExecSQL(QStringLiteral("USE `%1`").arg(db()));
        EXPECT_EQ(scalar(c.get(), QStringLiteral("SELECT DATABASE()")), db());
    }
}
