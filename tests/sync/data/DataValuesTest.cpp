// The comparison and literal rules of the data comparer, as tables of cases.
#include "sync/data/DataValues.h"
#include <gtest/gtest.h>

namespace {

// The text ends at its first zero byte, because QByteArray reads a plain C string here. That suits
// numbers, dates and UTF-8 text, but a value with a zero byte inside must go through bytes().
TDataValue v(const char* raw) { return TDataValue::of(QByteArray(raw)); }
// Takes an array built with an explicit length. QByteArray("\x00\xff", 2) keeps both bytes, where
// v() would stop at once and give an empty value.
TDataValue bytes(const QByteArray& raw) { return TDataValue::of(raw); }
const TDataValue N = TDataValue::null();

// One pair and the sign wanted for it, seen from m: -1 when m sorts before t, 0 when both count as
// the same value, 1 when m sorts after t.
struct CompareCase {
    TValueKind kind;
    TDataValue m, t;
    int expected;
};

// Numbers compare by value, so 1.500 equals 1.5, while text and binary compare byte by byte, and a
// value that is the start of a longer one comes first. Some rows hold more digits than a double or
// a signed 64-bit integer can, so a comparison that goes through either type fails here.
TEST(DataValues, CompareFieldValuesOrdersAsTheServerDoes)
{
    const CompareCase cases[] = {
        {TValueKind::Integer, N, N, 0},
        {TValueKind::Integer, N, v("1"), -1},  // NULL first, as ORDER BY ... ASC puts it
        {TValueKind::Integer, v("1"), N, 1},
        {TValueKind::Integer, v("-5"), v("3"), -1},
        {TValueKind::Integer, v("10"), v("9"), 1},
        // beyond 2^53 and near the top of BIGINT UNSIGNED: no double rounding
        {TValueKind::Integer, v("9007199254740993"), v("9007199254740992"), 1},
        {TValueKind::Integer, v("18446744073709551615"), v("18446744073709551614"), 1},
        {TValueKind::Integer, v("-9223372036854775808"), v("18446744073709551615"), -1},
        {TValueKind::Decimal, v("1.500"), v("1.5"), 0},
        {TValueKind::Decimal, v("-0.000"), v("0"), 0},
        {TValueKind::Decimal, v("12345678901234567890.123456789012345678901234567891"),
         v("12345678901234567890.123456789012345678901234567890"), 1},
        {TValueKind::Decimal, v("-2.5"), v("-10"), 1},
        {TValueKind::Decimal, v("-2.5"), v("-2.05"), -1},
        {TValueKind::Decimal, v("9.9"), v("10"), -1},
        {TValueKind::Double, v("0.1"), v("0.1"), 0},
        {TValueKind::Double, v("0.30000000000000004"), v("0.3"), 1},
        {TValueKind::Double, v("1e20"), v("100000000000000000000"), 0},
        {TValueKind::Float, v("0.10000000149011612"), v("0.10000000894069672"), -1},  // both print "0.1" as FLOAT
        {TValueKind::Text, v("a"), v("A"), 1},    // bytes: case counts
        {TValueKind::Text, v("a "), v("a"), 1},   // no PAD SPACE
        {TValueKind::Text, v("\xF0\x9F\x98\x80"), v("\xEF\xBF\xBD"), 1},  // UTF-8 byte order, not UTF-16
        {TValueKind::Text, v("-1:00:00"), v("100:00:00"), -1},
        {TValueKind::Binary, bytes(QByteArray("\x00\xff", 2)), bytes(QByteArray("\x00", 1)), 1},
        {TValueKind::Binary, bytes(QByteArray("\x80", 1)), bytes(QByteArray("\x7f", 1)), 1},  // unsigned bytes
        {TValueKind::Binary, bytes(QByteArray(10, 'x')), bytes(QByteArray(12, 'x')), -1},
        {TValueKind::Binary, bytes(QByteArray(12, 'x')), bytes(QByteArray(12, 'x')), 0},
        {TValueKind::Text, v(""), N, 1},  // empty text is a value, not NULL
    };
    // The rows have no names, so a failure message gives this zero-based position in the table;
    // inserting a row shifts the numbers after it.
    int row = 0;
    for (const CompareCase& c : cases) {
        // The result must be exactly -1, 0 or 1: ten x bytes against twelve give -1, not the
        // length difference of -2.
        EXPECT_EQ(CompareFieldValues(c.kind, c.m, c.t), c.expected) << "case " << row;
        // The same pair swapped must give the opposite sign, and an equal pair must stay 0. So a
        // row is written in one direction only, and a rule applied to just one side shows up here.
        EXPECT_EQ(CompareFieldValues(c.kind, c.t, c.m), -c.expected) << "case " << row << " reversed";
        ++row;
    }
}

TEST(DataValues, ValuesOfTypesOfOtherPrecisionCompareAsTheTargetKeepsThem)
{
    // Temporal fits cut the fraction and never round it in these rows: at scale 0 a time ending in
    // 00.999999 becomes 00, and 02.500000 becomes 02. Scale -1 leaves the value as written, and a
    // fraction of zeros on the other side still compares equal.
    auto temporal = [](int scale) { return TValueFit{true, TValueKind::Text, true, scale}; };
    // Decimal fits round halves away from zero: at scale 2, -9.9950 becomes -10.00, and at scale
    // 0, 99.5 becomes 100. Scale -1 keeps the digits, so 1.50 stays 1.50 and still equals 1.5000.
    auto decimal = [](int scale) { return TValueFit{true, TValueKind::Decimal, false, scale}; };
    // Towards FLOAT the value becomes the nearest float, spelled out with the digits of a double:
    // 0.123456789 turns into 0.12345679104328156. Towards DOUBLE a float becomes its shortest
    // text, so 0.10000000149011612 turns into 0.1.
    const TValueFit toFloat{true, TValueKind::Float, false, -1}, toDouble{true, TValueKind::Double, false, -1};
    // Strips trailing spaces and nothing else: a tab before the last space stays, so "a\t "
    // becomes "a\t" and still differs from "a".
    const TValueFit padSpace{true, TValueKind::Text, false, -1, true, false};
    // For text that holds an integer: outer spaces, a plus sign and leading zeros go, and -0
    // becomes 0. What is not a plain integer, such as 1.0, a lone + or a value that starts with a
    // tab, is kept as written and compared as text.
    const TValueFit integerText{true, TValueKind::Text, false, -1, false, true};
    // Rewrites a set value in the order and spelling of the member list, each member once: "c,a,a"
    // becomes "a,C". A value with an unknown member, such as "a,z", is kept whole.
    const TValueFit setOf{true, TValueKind::Text, false, -1, false, false, {"a", "b", "C"}, true};
    // Compares both sides as numbers, whatever form they are stored in. Bytes are read as an
    // unsigned number with the highest byte first: 00 01 00 is 256, which is greater than the
    // single byte ff, 255.
    auto number = [](TValueKind target) {
        TValueFit fit{true, target};
        fit.Number = true;
        return fit;
    };
    // A date going to a column with a time gains 00:00:00, so it equals midnight and sorts before
    // 10:00 of that day. In the other direction the time part is cut off.
    TValueFit midnight{true, TValueKind::Text}, dateOnly{true, TValueKind::Text};
    midnight.Midnight = dateOnly.DateOnly = true;
    const struct {
        // The kind of the master's value; the kind of the target is inside fit, as in the row
        // where a Binary master meets an Integer target.
        TValueKind kind;
        TValueFit fit;
        TDataValue m, t;
        QByteArray fitted;  ///< the master's value as written
        int expected;
    } cases[] = {
        {TValueKind::Text, temporal(0), v("2020-01-01 00:00:00.000000"), v("2020-01-01 00:00:00"), "2020-01-01 00:00:00", 0},
        {TValueKind::Text, temporal(0), v("2020-01-01 00:00:00.999999"), v("2020-01-01 00:00:00"), "2020-01-01 00:00:00", 0},
        {TValueKind::Text, temporal(0), v("2020-01-01 00:00:02.500000"), v("2020-01-01 00:00:01"), "2020-01-01 00:00:02", 1},
        {TValueKind::Text, temporal(2), v("-100:00:00.129"), v("-100:00:00.12"), "-100:00:00.12", 0},
        {TValueKind::Text, temporal(-1), v("2020-01-01 00:00:00"), v("2020-01-01 00:00:00.000000"), "2020-01-01 00:00:00", 0},
        {TValueKind::Text, temporal(-1), v("2020-01-01 00:00:01"), v("2020-01-01 00:00:00.500000"), "2020-01-01 00:00:01", 1},
        {TValueKind::Decimal, decimal(2), v("1.2345"), v("1.23"), "1.23", 0},
        {TValueKind::Decimal, decimal(2), v("1.2350"), v("1.23"), "1.24", 1},
        {TValueKind::Decimal, decimal(2), v("-9.9950"), v("-9.99"), "-10.00", -1},
        {TValueKind::Decimal, decimal(0), v("99.5"), v("99"), "100", 1},
        {TValueKind::Decimal, decimal(-1), v("1.50"), v("1.5000"), "1.50", 0},
        {TValueKind::Double, toFloat, v("0.1"), v("0.10000000149011612"), "0.10000000149011612", 0},
        {TValueKind::Double, toFloat, v("0.123456789"), v("0.12345679104328156"), "0.12345679104328156", 0},
        {TValueKind::Double, toFloat, v("2"), v("1.5"), "2", 1},
        {TValueKind::Float, toDouble, v("0.10000000149011612"), v("0.1"), "0.1", 0},
        {TValueKind::Float, toDouble, v("2.5"), v("2.4"), "2.5", 1},
        // a DOUBLE holding the float's exact value holds the float too
        {TValueKind::Float, toDouble, v("0.10000000149011612"), v("0.10000000149011612"), "0.1", 0},
        // beyond the largest float: kept as it is (never "inf"), so the target refuses it
        {TValueKind::Double, toFloat, v("1e39"), v("3.4028234663852886e38"), "1e39", 1},
        {TValueKind::Double, toFloat, v("3.4028234663852886e38"), v("3.4028234663852886e38"), "3.4028234663852886e+38", 0},
        {TValueKind::Binary, number(TValueKind::Integer), bytes(QByteArray("\x00\x05", 2)), v("5"), "5", 0},
        {TValueKind::Integer, number(TValueKind::Binary), v("5"), bytes(QByteArray("\x00\x00\x05", 3)), "5", 0},
        {TValueKind::Binary, number(TValueKind::Binary), bytes(QByteArray("\x00\x01\x00", 3)), bytes("\xff"), "256", 1},
        {TValueKind::Integer, number(TValueKind::Decimal), v("-6"), v("-6.00"), "-6", 0},
        {TValueKind::Text, midnight, v("2020-01-01"), v("2020-01-01 00:00:00.000"), "2020-01-01 00:00:00", 0},
        {TValueKind::Text, midnight, v("2020-01-01"), v("2020-01-01 10:00:00"), "2020-01-01 00:00:00", -1},
        {TValueKind::Text, dateOnly, v("2020-01-01 10:00:00"), v("2020-01-01"), "2020-01-01", 0},
        {TValueKind::Decimal, decimal(2), N, v("1"), "", -1},
        {TValueKind::Text, padSpace, v("a  "), v("a"), "a", 0},
        {TValueKind::Text, padSpace, v("a\t "), v("a"), "a\t", 1},
        {TValueKind::Text, integerText, v("+007"), v("7"), "7", 0},
        {TValueKind::Text, integerText, v("-0"), v("0"), "0", 0},
        {TValueKind::Text, integerText, v("000"), v("0"), "0", 0},
        {TValueKind::Text, integerText, v("-012"), v("-12"), "-12", 0},
        {TValueKind::Text, integerText, v("1.0"), v("1"), "1.0", 1},
        {TValueKind::Text, integerText, v("+"), v("0"), "+", -1},
        {TValueKind::Text, integerText, v("  -07 "), v("-7"), "-7", 0},
        {TValueKind::Text, integerText, v("\t7"), v("7"), "\t7", -1},
        {TValueKind::Text, setOf, v("c,a,a"), v("a,C"), "a,C", 0},
        {TValueKind::Text, setOf, v("C"), v("C"), "C", 0},
        {TValueKind::Text, setOf, v("b"), v("a"), "b", 1},
        {TValueKind::Text, setOf, v("a,z"), v("a"), "a,z", 1},
        {TValueKind::Text, setOf, v(""), v(""), "", 0},
    };
    int row = 0;
    for (const auto& c : cases) {
        // This is not always a plain comparison of the fitted text: a float fitted to 0.1 must
        // also equal a DOUBLE that holds 0.10000000149011612.
        EXPECT_EQ(CompareFittedValues(c.kind, c.fit, c.m, c.t), c.expected) << "case " << row;
        // Checked apart from the comparison, so that a wrong fit is seen even where the sign
        // happens to come out right. A NULL master has empty Raw here, so only the line above
        // tells it from empty text.
        EXPECT_EQ(FitValue(c.kind, c.fit, c.m).Raw, c.fitted) << "case " << row;
        ++row;
    }
}

// Inside the quotes a doubled quote stands for one quote and a doubled backslash for one
// backslash. An empty list means the type could not be read as a SET: another type, a missing
// bracket, or a single backslash before a letter.
TEST(DataValues, SetMembersAreReadFromTheColumnType)
{
    const struct {
        const char* columnType;
        QList<QByteArray> members;
    } cases[] = {
        {"set('a','B')", {"a", "B"}},
        {"set('it''s','x\\\\y','')", {"it's", "x\\y", ""}},
        {"set('a,b')", {}},  // not a member list the server allows; read as one member would mislead
        {"enum('a')", {}},
        {"set('a'", {}},
        {"set('a\\n')", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SetMembersOf(QString::fromUtf8(c.columnType)), c.members) << c.columnType;
    // A comma is fine inside an ENUM member, as an ENUM value names one member only; a SET value
    // uses the comma to separate its members, so there it is refused.
    EXPECT_EQ(EnumMembersOf(QStringLiteral("enum('','a,b')")), QList<QByteArray>({"", "a,b"}));
    EXPECT_EQ(EnumMembersOf(QStringLiteral("set('a')")), QList<QByteArray>());
}

// NULL is the bare word Null for both kinds tried, and integers and decimals keep their digits
// untouched, so no precision is lost on the way. Text is quoted with quotes and backslashes
// doubled, and bytes become X'..' in capital hex digits. Empty values still give a literal, '' or
// X'', not an empty string that would leave a hole in the statement.
TEST(DataValues, ValueLiteralNeverLosesOrEmptiesAValue)
{
    const struct {
        TValueKind kind;
        TDataValue value;
        QString literal;
    } cases[] = {
        {TValueKind::Integer, N, QStringLiteral("Null")},
        {TValueKind::Text, N, QStringLiteral("Null")},
        {TValueKind::Integer, v("18446744073709551615"), QStringLiteral("18446744073709551615")},
        {TValueKind::Integer, v("-42"), QStringLiteral("-42")},
        {TValueKind::Decimal, v("-12345678901234567890.123456789012345678901234567890"),
         QStringLiteral("-12345678901234567890.123456789012345678901234567890")},
        {TValueKind::Double, v("0.1"), QStringLiteral("0.1")},
        {TValueKind::Double, v("0.30000000000000004"), QStringLiteral("0.30000000000000004")},
        {TValueKind::Double, v("1e300"), QStringLiteral("1e+300")},
        {TValueKind::Double, v("42"), QStringLiteral("42")},
        {TValueKind::Float, v("0.10000000149011612"), QStringLiteral("0.1")},
        {TValueKind::Float, v("3.40282e38"), QStringLiteral("3.40282e+38")},
        // the largest float's shortest text lies beyond it as a double: its exact text instead
        {TValueKind::Float, v("3.4028234663852886e38"), QStringLiteral("3.4028234663852886e+38")},
        {TValueKind::Float, v("-3.4028234663852886e38"), QStringLiteral("-3.4028234663852886e+38")},
        {TValueKind::Float, v("1.401298464324817e-45"), QStringLiteral("1e-45")},
        {TValueKind::Float, v("1e39"), QStringLiteral("1e+39")},  // no float holds it: never "inf"
        {TValueKind::Text, v("it's\\"), QStringLiteral("'it''s\\\\'")},
        {TValueKind::Text, v(""), QStringLiteral("''")},
        {TValueKind::Text, v("2026-12-15 10:11:12.000001"), QStringLiteral("'2026-12-15 10:11:12.000001'")},
        {TValueKind::Text, v("-838:59:59"), QStringLiteral("'-838:59:59'")},
        {TValueKind::Text, v("0000-00-00"), QStringLiteral("'0000-00-00'")},
        {TValueKind::Text, v("\xF0\x9F\x98\x80"), QStringLiteral("'") + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("'")},
        {TValueKind::Binary, bytes(QByteArray("\x00\x27\xff", 3)), QStringLiteral("X'0027FF'")},
        {TValueKind::Binary, v(""), QStringLiteral("X''")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValueLiteral(c.kind, c.value), c.literal);
}

// Checks how a column type maps to a kind, and the SQL that makes the server order and match
// values by the same rules as CompareFieldValues.
TEST(DataValues, KindsOrderAndExactConditions)
{
    EXPECT_EQ(ValueKindOf(QStringLiteral("bigint"), false), TValueKind::Integer);
    EXPECT_EQ(ValueKindOf(QStringLiteral("YEAR"), false), TValueKind::Integer);
    EXPECT_EQ(ValueKindOf(QStringLiteral("decimal"), false), TValueKind::Decimal);
    EXPECT_EQ(ValueKindOf(QStringLiteral("varbinary"), true), TValueKind::Binary);
    // BIT and spatial columns are handled as raw bytes, so their literals take the X'..' form.
    EXPECT_EQ(ValueKindOf(QStringLiteral("bit"), false), TValueKind::Binary);
    EXPECT_EQ(ValueKindOf(QStringLiteral("point"), false), TValueKind::Binary);
    EXPECT_EQ(ValueKindOf(QStringLiteral("varchar"), false), TValueKind::Text);
    EXPECT_EQ(ValueKindOf(QStringLiteral("inet6"), false), TValueKind::Text);

    // A backtick inside a name is doubled, so the name cannot end early.
    EXPECT_EQ(OrderExpression(TValueKind::Integer, QStringLiteral("i`d")), QStringLiteral("`i``d`"));
    // The cast to BINARY takes the collation out of play: the server then sorts by UTF-8 bytes, as
    // the Text rows above expect, with case and trailing spaces counting.
    EXPECT_EQ(OrderExpression(TValueKind::Text, QStringLiteral("n")),
              QStringLiteral("CAST(CONVERT(`n` USING utf8mb4) AS BINARY)"));
    // The value is given in hex: 61 is the letter a and 20 the space. A comparison under a PAD
    // SPACE collation would match "a" as well.
    EXPECT_EQ(ExactCondition(TValueKind::Text, QStringLiteral("n"), v("a ")),
              QStringLiteral("CAST(CONVERT(`n` USING utf8mb4) AS BINARY) = X'6120'"));
    // A FLOAT column compared with 0.1 would not match, since the stored float is slightly larger;
    // both sides are therefore compared as doubles with the float's exact digits.
    EXPECT_EQ(ExactCondition(TValueKind::Float, QStringLiteral("f"), v("0.10000000149011612")),
              QStringLiteral("CAST(`f` AS DOUBLE) = 0.10000000149011612"));
    // NULL needs its own form, as a comparison with = is never true for it.
    EXPECT_EQ(ExactCondition(TValueKind::Integer, QStringLiteral("n"), N), QStringLiteral("`n` is Null"));
}

} // namespace
