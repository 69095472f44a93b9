// The user's number and date formats for the values a data script writes: applied where the
// server reads the text back as the same value, the exact default literal everywhere else.
#include "sync/data/ValueFormats.h"
#include "sync/engine/ScriptOptions.h"

#include <gtest/gtest.h>

namespace {

// The text ends at the first zero byte, which is enough for the numbers and dates used here.
TDataValue v(const char* raw) { return TDataValue::of(QByteArray(raw)); }

// Both functions answer an unsupported pattern with a null QString, which callers can tell from a
// formatted text. The tables mark such patterns with nullptr.
TEST(ValueFormats, FloatAndDateTimePatterns)
{
    struct NumberCase { double value; const char* pattern; const char* expected; };
    // # drops a digit that is not needed, so 0.5 under #.## has no leading zero. In exponent
    // patterns the places before the point decide the exponent: 12345.678 is 1.23E+04 with one
    // place and 12.3e+3 with two. E- writes a sign only for negative exponents.
    const NumberCase numbers[] = {
        {2.5, "0.00", "2.50"},
        {-2.5, "0.00", "-2.50"},
        {1.0 / 3, "0.###", "0.333"},
        {0.5, "#.##", ".5"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-0.001, "0.00", "0.00"},       // no sign on a zero
        {12345.678, "0.00E+00", "1.23E+04"},
        {0.00012, "0.0E-000", "1.2E-004"},
        {12345.678, "00.0e+0", "12.3e+3"},
        {7.0, "0.###########", "7"},
        {2.5, "0.00;-0.00", nullptr},   // sections: not supported
        {2.5, "$0.00", nullptr},        // text in the number: no SQL number
    };
    for (const NumberCase& c : numbers) {
        const QString got = FormatFloatText(c.value, QString::fromLatin1(c.pattern));
        // isNull rather than isEmpty, so that an empty text returned for a refused pattern would
        // fail too.
        if (c.expected)
            EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.pattern;
        else
            EXPECT_TRUE(got.isNull()) << c.pattern << " gave " << got.toStdString();
    }

    struct DateCase { const char* pattern; const char* expected; };
    // m is the month unless it follows an hour, and n is the minute in any place. Quoted text is
    // copied without its quotes.
    const DateCase dates[] = {
        {"yyyy-mm-dd hh:nn:ss", "2026-12-05 07:08:09"},
        {"yyyy/m/d h:mm:s", "2026/12/5 7:08:9"},  // mm right after an hour: minutes
        {"dd.mm.yy", "05.12.26"},
        {"'on' yyyy", "on 2026"},
        {"mmm d", nullptr},                   // month names
        {"hh:nn:ss.zzz", nullptr},            // milliseconds are not held
    };
    for (const DateCase& c : dates) {
        // Day, hour, minute and second all have one digit, so a pattern that pads and one that
        // does not give different texts.
        const QString got = FormatDateTimeText(2026, 12, 5, 7, 8, 9, QString::fromLatin1(c.pattern));
        if (c.expected)
            EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.pattern;
        else
            EXPECT_TRUE(got.isNull()) << c.pattern << " gave " << got.toStdString();
    }
    // 30 February does not exist, so the date is refused even though the pattern is a good one.
    EXPECT_TRUE(FormatDateTimeText(2026, 2, 30, 0, 0, 0, QStringLiteral("yyyy-mm-dd")).isNull());
}

// A format is used only if the server reads the result back as the same value; otherwise the
// answer is a null QString and the caller keeps the default literal. With 0.00, 0.1 becomes 0.10,
// but 0.125 would become 0.13 and is refused.
TEST(ValueFormats, LiteralOnlyWhereTheValueReadsBackTheSame)
{
    TValueFormats f;
    // A new object has no formats set, which is the state IsDefault reports; setting them through
    // the options below must end it.
    EXPECT_TRUE(f.IsDefault());
    TScriptOptions options;
    options.FloatFormat = QStringLiteral("0.00");
    options.DateFormat = QStringLiteral("yyyy/mm/dd");
    options.TimeFormat = QStringLiteral("h:nn:ss");
    options.DateTimeFormat = QStringLiteral("yyyy.mm.dd hh:nn:ss");
    f = TValueFormats::From(options);
    EXPECT_FALSE(f.IsDefault());

    // LocalSQL alone, without a pattern, writes doubles without an exponent: 1e-7 becomes
    // 0.0000001. A value that needs more than 11 decimals is refused, and decimals are left alone.
    TValueFormats local;
    local.LocalSQL = true;
    // Formats the server does not read as the intended date: it expects the year first, so a value
    // under them must fall back to the default literal.
    TValueFormats dayFirst;
    dayFirst.DateFormat = QStringLiteral("dd/mm/yyyy");
    dayFirst.DateTimeFormat = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    // Whether this format can be used depends on the value: 999.5 has no thousands separator and
    // passes, while 1000.5 gets a comma and is refused.
    TValueFormats grouped;
    grouped.FloatFormat = QStringLiteral("#,##0.00");
    TValueFormats shortYear;
    shortYear.DateFormat = QStringLiteral("yy-mm-dd");

    // type is the column type and decides among texts: the same characters are formatted for a
    // date column and left alone for a varchar. formats points to the objects above, which must
    // stay alive while the table is used.
    struct Case { TValueKind kind; const char* type; TDataValue value; const TValueFormats* formats; const char* expected; };
    // For times and datetimes the patterns hold no fraction, so .250 or .000001 is refused, while
    // .000000 loses nothing and passes. Hours above 23 and negative times are refused as well.
    const Case cases[] = {
        {TValueKind::Double, "double", v("2.5"), &f, "2.50"},
        {TValueKind::Double, "double", v("0.1"), &f, "0.10"},
        {TValueKind::Double, "double", v("0.125"), &f, nullptr},        // 0.13 would change the value
        {TValueKind::Decimal, "decimal", v("12.50"), &f, "12.50"},
        {TValueKind::Decimal, "decimal", v("12.505"), &f, nullptr},
        {TValueKind::Decimal, "decimal", v("12345678901234567890.12"), &f, nullptr},  // beyond a double
        {TValueKind::Float, "float", v("0.10000000149011612"), &f, "0.10"},  // the same FLOAT
        {TValueKind::Float, "float", v("0.125"), &f, nullptr},
        {TValueKind::Integer, "int", v("7"), &f, nullptr},              // integers keep their text
        {TValueKind::Double, "double", v("1000.5"), &grouped, nullptr}, // "1,000.50" is no number
        {TValueKind::Double, "double", v("999.5"), &grouped, "999.50"},
        {TValueKind::Double, "double", v("1e-7"), &local, "0.0000001"},
        {TValueKind::Double, "double", v("1e+20"), &local, "100000000000000000000"},
        {TValueKind::Double, "double", v("0.1234567890123"), &local, nullptr},  // past 11 decimals
        {TValueKind::Decimal, "decimal", v("1.5"), &local, nullptr},    // the exact text stands
        {TValueKind::Text, "date", v("2026-12-15"), &f, "'2026/12/15'"},
        {TValueKind::Text, "date", v("0000-00-00"), &f, nullptr},
        {TValueKind::Text, "date", v("2026-12-15"), &dayFirst, nullptr},  // read as another date
        {TValueKind::Text, "date", v("2026-12-15"), &shortYear, nullptr},
        {TValueKind::Text, "time", v("09:05:00"), &f, "'9:05:00'"},
        {TValueKind::Text, "time", v("100:00:00"), &f, nullptr},
        {TValueKind::Text, "time", v("-01:00:00"), &f, nullptr},
        {TValueKind::Text, "time", v("09:05:00.250"), &f, nullptr},
        {TValueKind::Text, "datetime", v("2026-12-15 23:59:58"), &f, "'2026.12.15 23:59:58'"},
        {TValueKind::Text, "timestamp", v("2026-12-15 23:59:58.000001"), &f, nullptr},
        {TValueKind::Text, "datetime", v("2026-12-15 23:59:58.000000"), &f, "'2026.12.15 23:59:58'"},
        {TValueKind::Text, "datetime", v("2026-12-15 23:59:58"), &dayFirst, nullptr},
        {TValueKind::Text, "varchar", v("2026-12-15"), &f, nullptr},     // a text, not a date
        {TValueKind::Text, "", v("2026-12-15"), &f, nullptr},            // the sides' types differ
        {TValueKind::Double, "double", TDataValue::null(), &f, nullptr},
    };
    for (const Case& c : cases) {
        // The value text goes into the failure messages below; a NULL value is harmless there, as
        // constData of an empty QByteArray points to an empty string.
        const QString got = FormattedLiteral(c.kind, QString::fromLatin1(c.type), c.value, *c.formats);
        if (c.expected)
            EXPECT_EQ(got, QString::fromLatin1(c.expected)) << c.type << " " << c.value.Raw.constData();
        else
            EXPECT_TRUE(got.isNull()) << c.type << " " << c.value.Raw.constData() << " gave " << got.toStdString();
    }
}

} // namespace
