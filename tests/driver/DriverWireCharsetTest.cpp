// The driver's converter between text and the bytes of MySQL character sets.
#include "driver/WireCharset.h"

#include <gtest/gtest.h>

// Checks TWireCharset alone, without a connection. A converter is looked up by its MySQL name and
// then has to give exact bytes in both directions, put '?' for what a set lacks, and say
// beforehand which sets it can handle.
TEST(DriverWireCharset, EncodesAndDecodesMySQLCharsetsExactly)
{
    struct Case {
        const char* charset;
        QString text;
        QByteArray bytes;
    };
    // "ソ" and "表" end in byte 5C, the backslash, so sjis has to be read in whole characters and
    // not byte by byte. "UTF8" shows that the case of the name does not matter.
    const Case cases[] = {
        {"latin1", QStringLiteral("€Š déjà"), QByteArray::fromHex("808A2064E96AE0")},
        {"cp1251", QStringLiteral("Привет €"), QByteArray::fromHex("CFF0E8E2E5F22088")},
        {"koi8r", QStringLiteral("Привет"), QByteArray::fromHex("F0D2C9D7C5D4")},
        {"latin2", QStringLiteral("Łódź"), QByteArray::fromHex("A3F364BC")},
        {"sjis", QStringLiteral("日本語ソ表"), QByteArray::fromHex("93FA967B8CEA835C955C")},
        {"gbk", QStringLiteral("中文"), QByteArray::fromHex("D6D0CEC4")},
        {"utf8mb4", QStringLiteral("日€😀"), QStringLiteral("日€😀").toUtf8()},
        {"UTF8", QStringLiteral("Ж"), QByteArray("\xD0\x96")},
        // Where the server's tables differ from the codecs' own.
        {"sjis", QStringLiteral("\\〜‖−¢£¬"), QByteArray::fromHex("5C81608161817C8191819281CA")},
        {"ujis", QStringLiteral("―¢"), QByteArray::fromHex("A1BDA1F1")},
        {"greek", QStringLiteral("ʼΩ"), QByteArray::fromHex("A2D9")},
        {"cp866", QStringLiteral("\x1A\x1C\x7FЖⁿ²"), QByteArray::fromHex("1A1C7F86FCFD")},
        {"koi8u", QStringLiteral("•Ї"), QByteArray::fromHex("95B7")},
        {"gb2312", QStringLiteral("＇中"), QByteArray::fromHex("A3A7D6D0")},
        {"euckr", QStringLiteral("갂한"), QByteArray::fromHex("8141C7D1")},
    };
    for (const Case& c : cases) {
        const TWireCharset cs = TWireCharset::ForName(QLatin1String(c.charset));
        ASSERT_TRUE(cs.IsValid()) << c.charset;
        // Compared as hex so that a failure prints readable bytes.
        EXPECT_EQ(cs.Encode(c.text).toHex().toUpper(), c.bytes.toHex().toUpper()) << c.charset;
        EXPECT_EQ(cs.Decode(c.bytes), c.text) << c.charset;
        // The converter keeps no state between calls.
        EXPECT_EQ(cs.Decode(c.bytes), c.text) << c.charset;
    }
    // Bytes latin1 leaves undefined in Windows-1252 still come back as themselves.
    // The two-byte form the server also reads as '\\' decodes to it; '\\' itself keeps its byte.
    const TWireCharset sjis = TWireCharset::ForName(QStringLiteral("sjis"));
    // Decoding is not one to one here: 815F and 5C both give a backslash, and encoding always
    // chooses 5C.
    EXPECT_EQ(sjis.Decode(QByteArray::fromHex("815F")), QStringLiteral("\\"));
    // The fullwidth backslash and tilde have no place in this table, as 815F and 8160 stand for
    // "\" and "〜".
    EXPECT_EQ(sjis.Encode(QStringLiteral("\uFF3C\uFF5E")), QByteArray("??"));
    const TWireCharset latin1 = TWireCharset::ForName(QStringLiteral("latin1"));
    const QByteArray c1 = QByteArray::fromHex("818D8F909D");
    EXPECT_EQ(latin1.Encode(latin1.Decode(c1)), c1);
}

TEST(DriverWireCharset, CharacterTheSetLacksBecomesQuestionMark)
{
    // One '?' for each character, not for each UTF-16 unit: "😀" takes two units in a QString, yet
    // "Š😀Ж" gives two question marks and C6. The yen sign must not become 5C in sjis, where that
    // byte reads as a backslash. The literal with \x80 is split because "b" would otherwise count
    // as another hex digit.
    const struct {
        const char* charset;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"latin1", QStringLiteral("aЖ€b"), QByteArray("a?\x80" "b")},
        {"cp1251", QStringLiteral("Š😀Ж"), QByteArray("??\xC6")},
        {"koi8r", QStringLiteral("€"), QByteArray("?")},
        {"sjis", QStringLiteral("x\u00A5y"), QByteArray("x?y")},
        {"ascii", QStringLiteral("é"), QByteArray("?")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TWireCharset::ForName(QLatin1String(c.charset)).Encode(c.text), c.bytes) << c.charset;
}

TEST(DriverWireCharset, KnowsWhichSetsItCanConvert)
{
    for (const char* name : {"utf8", "utf8mb3", "utf8mb4", "latin1", "latin2", "cp1250", "cp1251",
                             "cp1256", "cp1257", "koi8r", "koi8u", "greek", "hebrew", "latin5",
                             "latin7", "cp850", "cp852", "cp866", "sjis", "cp932", "ujis",
                             "eucjpms", "gbk", "gb2312", "big5", "euckr", "tis620", "ascii",
                             "macroman", "macce"})
        EXPECT_TRUE(TWireCharset::IsSupported(QLatin1String(name))) << name;
    // Real sets without a converter, an invented name and an empty one are all answered with
    // false, so a caller can ask about any name. A session switched to binary or ucs2 is put back
    // on utf8mb4 by the driver.
    for (const char* name : {"binary", "ucs2", "utf16", "armscii8", "klingon", ""})
        EXPECT_FALSE(TWireCharset::IsSupported(QLatin1String(name))) << name;
    // Spaces around the name and its case are ignored.
    EXPECT_TRUE(TWireCharset::IsSupported(QStringLiteral(" CP1251 ")));
}
