/*
 * Compares column values held as raw bytes between a master and a target, and writes them as SQL
 * text. ValueKindOf sorts a column type into a kind, and that kind picks the branch in the
 * comparing and writing functions. Where the two columns differ in type, FitValue first rewrites
 * the master value as the target would hold it, and CompareFittedValues then compares the result;
 * otherwise CompareFieldValues decides alone. The SQL side has to agree with this: OrderExpression
 * makes the server sort in the byte order used here, and SelectExpression reads a FLOAT in the
 * form the comparison expects. No mutable state is shared between calls.
 */
#include "sync/data/DataValues.h"
#include "driver/MySQLValueText.h"
#include "sync/engine/DbObj.h"
#include "sync/engine/EngineTypes.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

// Brings a result to -1, 0 or 1, since memcmp and string_view::compare promise only its sign.
int sign(int v) { return (v > 0) - (v < 0); }

// Bytes count as unsigned, and when one value is the start of the other the shorter comes first:
// "ab" before "abc".
int compareBytes(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    // An empty QByteArray skips memcmp, so the result then rests on the sizes alone.
    const int c = n ? std::memcmp(a.constData(), b.constData(), size_t(n)) : 0;
    if (c != 0)
        return sign(c);
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// 128 bits hold the signed and the unsigned BIGINT range together, so -1 and 18446744073709551615
// keep their order. Characters other than digits and '-' are passed over, and an empty text gives
// 0.
__int128 parseInt128(const QByteArray& raw)
{
    __int128 v = 0;
    bool negative = false;
    for (char c : raw) {
        if (c == '-')
            negative = true;
        else if (c >= '0' && c <= '9')
            v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
}

/// Sign, integer digits without leading zeros, fraction digits without trailing zeros.
struct DecimalParts {
    bool negative = false;
    // Both are views into the QByteArray given to splitDecimal, which must outlive them.
    std::string_view whole, fraction;
};

// "-007.50" gives negative, whole "7" and fraction "5"; "0.00" leaves both parts empty.
DecimalParts splitDecimal(const QByteArray& raw)
{
    DecimalParts p;
    std::string_view s(raw.constData(), size_t(raw.size()));
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        p.negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const size_t dot = s.find('.');
    // Without a point `dot` is npos, and substr then takes the whole text.
    p.whole = s.substr(0, dot);
    p.fraction = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    while (!p.whole.empty() && p.whole.front() == '0')
        p.whole.remove_prefix(1);
    while (!p.fraction.empty() && p.fraction.back() == '0')
        p.fraction.remove_suffix(1);
    if (p.whole.empty() && p.fraction.empty())
        p.negative = false;  // -0.00 is zero
    return p;
}

// Works on the digits as text, so no precision is lost at any length. With leading zeros gone,
// more whole digits mean a larger number: "12" beats "9" by size. Fractions compare from the left,
// so "5" (0.5) beats "45" (0.45).
int compareMagnitude(const DecimalParts& a, const DecimalParts& b)
{
    if (a.whole.size() != b.whole.size())
        return a.whole.size() < b.whole.size() ? -1 : 1;
    if (int c = a.whole.compare(b.whole))
        return sign(c);
    return sign(a.fraction.compare(b.fraction));  // trailing zeros removed: plain order works
}

int compareDecimal(const QByteArray& m, const QByteArray& t)
{
    const DecimalParts a = splitDecimal(m), b = splitDecimal(t);
    // Differing signs settle the order at once; this holds because splitDecimal never reports a
    // zero as negative.
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    const int c = compareMagnitude(a, b);
    // Among negatives the larger magnitude is the smaller number: -2 against -1 gives 1 by
    // magnitude, returned as -1.
    return a.negative ? -c : c;
}

// from_chars ignores the locale, so the point is always the decimal separator. A text it cannot
// read, or one out of F's range, leaves the result at 0.
template <typename F>
F parseFloating(const QByteArray& raw)
{
    F v{};
    std::from_chars(raw.constData(), raw.constData() + raw.size(), v);
    return v;
}

template <typename F>
int compareFloating(const QByteArray& m, const QByteArray& t)
{
    const F a = parseFloating<F>(m), b = parseFloating<F>(t);
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Reads the text as a double, narrows it to F and writes the fewest digits that read back as the
// same F: 0.10000000149011612 as a float gives "0.1".
template <typename F>
QString shortestText(const QByteArray& raw)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, F(parseFloating<double>(raw)));
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

QString doubleText(double value)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

/// A value as a FLOAT column stores it, as a text the server reads back as that float. The
/// server parses the text as a double, refuses it beyond the largest float and rounds it to a
/// float: the shortest float text serves unless it lies beyond that largest float (as the
/// largest float's own does), where the float's exact double text is written. A value no
/// float holds keeps its own text, which the server refuses as out of range.
QString floatText(const QByteArray& raw)
{
    const double value = parseFloating<double>(raw);
    // Written as a negated <= so that a NaN takes this branch too.
    if (!(std::fabs(value) <= double(std::numeric_limits<float>::max())))
        return shortestText<double>(raw);
    const float f = float(value);
    const QString shortest = shortestText<float>(raw);
    // The largest float is the case to watch: its shortest text 3.4028235e+38 reads as a double
    // just above 3.4028234663852886e+38, so the check below fails and the exact double text is
    // returned instead.
    const double read = parseFloating<double>(shortest.toLatin1());
    if (std::fabs(read) <= double(std::numeric_limits<float>::max()) && float(read) == f)
        return shortest;
    return doubleText(double(f));
}

/// A BIT value's bytes, or an integer or decimal text, as a decimal number text.
QByteArray numberText(TValueKind kind, const QByteArray& raw)
{
    return kind == TValueKind::Binary ? BitLiteral(raw).toLatin1() : raw;
}

/// A temporal text without the trailing zeros of its fraction (and without a bare point).
QByteArrayView withoutTrailingZeros(const QByteArray& raw)
{
    const qsizetype dot = raw.lastIndexOf('.');
    if (dot < 0)
        return raw;
    qsizetype end = raw.size();
    while (end > dot + 1 && raw[end - 1] == '0')
        --end;
    if (end == dot + 1)
        end = dot;
    // The view points into `raw`, so it must not outlive that array. "12:30:00.500" ends after the
    // 5, and "12:30:00.000" ends before the point.
    return QByteArrayView(raw.constData(), end);
}

// The order of compareBytes, for views, so that trimmed texts compare without a copy.
int compareViews(QByteArrayView a, QByteArrayView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const int c = n ? std::memcmp(a.data(), b.data(), size_t(n)) : 0;
    if (c != 0)
        return sign(c);
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

/// A decimal text rounded half away from zero to `scale` fractional digits.
QByteArray roundDecimal(const QByteArray& raw, int scale)
{
    const qsizetype dot = raw.indexOf('.');
    // A text with no more digits than `scale` is returned as it is, without padding: "1.5" at
    // scale 2 stays "1.5".
    if (dot < 0 || raw.size() - dot - 1 <= scale)
        return raw;
    // The first dropped digit alone decides; the check above guarantees that it exists.
    const bool up = raw[dot + 1 + scale] >= '5';
    // At scale 0 the point goes as well, so no bare point is left at the end.
    QByteArray kept = raw.left(scale > 0 ? dot + 1 + scale : dot);
    if (up) {
        // Carries from the last kept digit leftwards: "9.995" at scale 2 keeps "9.99", which turns
        // to "0.00" and then gets its leading 1, giving "10.00".
        qsizetype i = kept.size() - 1;
        for (; i >= 0; --i) {
            char& c = kept[i];
            if (c == '.')
                continue;
            // "-9.5" at scale 0 reaches the sign with "-0" and becomes "-10".
            if (c < '0' || c > '9') {  // the sign: the carry becomes a new leading digit
                kept.insert(i + 1, '1');
                break;
            }
            if (c == '9') {
                c = '0';
            } else {
                ++c;
                break;
            }
        }
        // Reached only when the carry ran off an unsigned text, that is, when no digit could
        // absorb it.
        if (i < 0)
            kept.prepend('1');
    }
    return kept;
}

} // namespace

namespace {

// Reads the quoted members out of a type text such as set('a','b'), in their order of definition.
// The prefix must match in lower case, and a text that cannot be read to its end gives an empty
// list rather than part of one.
QList<QByteArray> listMembers(const QString& columnType, QByteArrayView prefix, bool set)
{
    QList<QByteArray> members;
    const QByteArray text = columnType.toUtf8();
    if (!text.startsWith(prefix) || !text.endsWith(')'))
        return {};
    qsizetype i = prefix.size();
    // Index of the closing parenthesis, so that it is never taken for part of a member.
    const qsizetype end = text.size() - 1;
    while (i < end) {
        if (text[i] != '\'')
            return {};
        QByteArray member;
        for (++i;; ++i) {
            if (i >= end)
                return {};
            const char c = text[i];
            // A doubled quote stands for one quote inside the member: 'it''s' gives it's. This
            // test must come before the one for the closing quote.
            if (c == '\'' && i + 1 < end && text[i + 1] == '\'') {
                member += '\'';
                ++i;
            } else if (c == '\'') {
                ++i;
                break;
            } else if (c == '\\') {
                if (i + 1 >= end || text[i + 1] != '\\')
                    return {};  // an escape other than a doubled backslash: not read
                member += '\\';
                ++i;
            } else {
                member += c;
            }
        }
        if (set && member.contains(','))
            return {};  // the server allows no comma in a member; such a list is not one to fit
        members << member;
        if (i < end && text[i] != ',')
            return {};
        if (i < end)
            ++i;
    }
    return members;
}

} // namespace

// The order matters to FitValue, which uses a member's position as its bit number.
QList<QByteArray> SetMembersOf(const QString& columnType)
{
    return listMembers(columnType, "set(", true);
}

// Unlike in a set, a member may contain a comma here.
QList<QByteArray> EnumMembersOf(const QString& columnType)
{
    return listMembers(columnType, "enum(", false);
}

// The first matching flag of `fit` decides and the later ones are not looked at, so the order of
// the branches is part of the result. A value that cannot be fitted comes back unchanged, as does
// a Null.
TDataValue FitValue(TValueKind kind, const TValueFit& fit, const TDataValue& master)
{
    if (!fit.Active || master.Null)
        return master;
    // Only spaces at the end are cut; a value of nothing but spaces becomes empty.
    if (fit.PadSpace) {
        qsizetype end = master.Raw.size();
        while (end > 0 && master.Raw[end - 1] == ' ')
            --end;
        return end == master.Raw.size() ? master : TDataValue::of(master.Raw.left(end));
    }
    if (!fit.SetMembers.isEmpty()) {
        // The empty set has no members, while split would yield one empty part to look up.
        if (master.Raw.isEmpty())
            return master;
        // One bit per member position drops duplicates and restores the definition's order: with
        // members a, b, c the value "c,a,c" sets bits 2 and 0 and becomes "a,c".
        quint64 chosen = 0;
        for (const QByteArray& part : master.Raw.split(',')) {
            qsizetype found = -1;
            for (qsizetype i = 0; i < fit.SetMembers.size() && found < 0; ++i)
                if (fit.SetMembers[i] == part
                    || (fit.SetCaseless
                        && QString::fromUtf8(fit.SetMembers[i]).compare(QString::fromUtf8(part), Qt::CaseInsensitive) == 0))
                    found = i;
            if (found < 0 || found >= 64)
                return master;  // not a member: the target refuses it as it is
            chosen |= quint64(1) << found;
        }
        // Built from the definition's spelling, so a member matched without regard to case takes
        // the target's letters.
        QByteArray stored;
        for (qsizetype i = 0; i < fit.SetMembers.size(); ++i)
            if (chosen & (quint64(1) << i)) {
                if (!stored.isEmpty())
                    stored += ',';
                stored += fit.SetMembers[i];
            }
        return TDataValue::of(stored);
    }
    // An integer in text form is brought to its plain spelling: " +007 " becomes "7" and "-0"
    // becomes "0". A text with other characters among the digits is returned whole, spaces
    // included.
    if (fit.IntegerText) {
        qsizetype from = 0, to = master.Raw.size();
        while (from < to && master.Raw[from] == ' ')
            ++from;
        while (to > from && master.Raw[to - 1] == ' ')
            --to;
        const QByteArray raw = master.Raw.mid(from, to - from);
        const bool negative = raw.startsWith('-');
        const qsizetype digits = negative || raw.startsWith('+') ? 1 : 0;
        // Empty, or a sign alone: there is no number to normalise.
        if (digits == raw.size())
            return master;
        for (qsizetype i = digits; i < raw.size(); ++i)
            if (raw[i] < '0' || raw[i] > '9')
                return master;
        qsizetype first = digits;
        // Stops before the last digit so that "000" keeps one zero.
        while (first < raw.size() - 1 && raw[first] == '0')
            ++first;
        const QByteArray number = raw.mid(first);
        return TDataValue::of(negative && number != "0" ? '-' + number : number);
    }
    if (fit.Number)
        return TDataValue::of(numberText(kind, master.Raw));
    // Ten characters are a date without a time, which gets midnight added.
    if (fit.Midnight)
        return master.Raw.size() == 10 ? TDataValue::of(master.Raw + " 00:00:00") : master;
    if (fit.DateOnly)
        return master.Raw.size() > 10 && master.Raw[10] == ' ' ? TDataValue::of(master.Raw.left(10)) : master;
    // Fraction digits are cut here, not rounded as for decimals: "12:30:00.789" at scale 1 becomes
    // "12:30:00.7". A negative scale means no cut.
    if (fit.Temporal) {
        const qsizetype dot = master.Raw.lastIndexOf('.');
        if (fit.Scale < 0 || dot < 0 || master.Raw.size() - dot - 1 <= fit.Scale)
            return master;
        return TDataValue::of(master.Raw.left(fit.Scale > 0 ? dot + 1 + fit.Scale : dot));
    }
    if (kind == TValueKind::Decimal)
        return fit.Scale < 0 ? master : TDataValue::of(roundDecimal(master.Raw, fit.Scale));
    const bool floating = kind == TValueKind::Float || kind == TValueKind::Double;
    if (!floating || (fit.Target != TValueKind::Float && fit.Target != TValueKind::Double))
        return master;
    // A master FLOAT is written as its shortest float text, which a DOUBLE keeps as that number;
    // a master DOUBLE becomes the nearest float in a FLOAT.
    const double value = kind == TValueKind::Float ? parseFloating<double>(shortestText<float>(master.Raw).toLatin1())
                                                   : parseFloating<double>(master.Raw);
    if (fit.Target == TValueKind::Float && !(std::fabs(value) <= double(std::numeric_limits<float>::max())))
        return master;  // no float holds it: written as it is, the target refuses it
    // Narrowing and widening again shows what the FLOAT will hold: 0.1 becomes
    // 0.10000000149011612, the form in which SelectExpression reads such a column.
    const double kept = fit.Target == TValueKind::Float ? double(float(value)) : value;
    return TDataValue::of(doubleText(kept).toLatin1());
}

// Only the master value is fitted; the target's is taken as stored. With no active fit, or a Null
// on either side, the plain comparison applies.
int CompareFittedValues(TValueKind kind, const TValueFit& fit, const TDataValue& master, const TDataValue& target)
{
    if (!fit.Active || master.Null || target.Null)
        return CompareFieldValues(kind, master, target);
    const TDataValue m = FitValue(kind, fit, master);
    // The target is converted by its own kind, so a BIT's bytes and a decimal text meet as
    // numbers.
    if (fit.Number)
        return compareDecimal(m.Raw, numberText(fit.Target, target.Raw));
    // Columns of different precision write different numbers of zeros, so "12:30:00" and
    // "12:30:00.000" have to count as equal.
    if (fit.Temporal || fit.Midnight || fit.DateOnly)
        return compareViews(withoutTrailingZeros(m.Raw), withoutTrailingZeros(target.Raw));
    // A DOUBLE holding a FLOAT's exact value holds that float as much as one holding the
    // float's shortest text (which is what the comparer writes).
    if (kind == TValueKind::Float && fit.Target == TValueKind::Double
        && compareFloating<double>(master.Raw, target.Raw) == 0)
        return 0;
    if (kind == TValueKind::Float || kind == TValueKind::Double)
        return compareFloating<double>(m.Raw, target.Raw);
    return CompareFieldValues(kind, m, target);
}

// Expects the bare type name in any letter case; a name with a length, such as "int(11)", matches
// no list and falls through to Text. So do the temporal types, which are compared as text.
TValueKind ValueKindOf(const QString& dataType, bool binaryCharset)
{
    const QString t = dataType.toLower();
    static const QStringList integers = {QStringLiteral("tinyint"), QStringLiteral("smallint"),
        QStringLiteral("mediumint"), QStringLiteral("int"), QStringLiteral("integer"),
        QStringLiteral("bigint"), QStringLiteral("year")};
    if (integers.contains(t))
        return TValueKind::Integer;
    if (t == QLatin1String("decimal") || t == QLatin1String("numeric"))
        return TValueKind::Decimal;
    if (t == QLatin1String("float"))
        return TValueKind::Float;
    if (t == QLatin1String("double") || t == QLatin1String("real"))
        return TValueKind::Double;
    static const QStringList binaries = {QStringLiteral("binary"), QStringLiteral("varbinary"),
        QStringLiteral("tinyblob"), QStringLiteral("blob"), QStringLiteral("mediumblob"),
        QStringLiteral("longblob"), QStringLiteral("bit"), QStringLiteral("geometry"),
        QStringLiteral("point"), QStringLiteral("linestring"), QStringLiteral("polygon"),
        QStringLiteral("multipoint"), QStringLiteral("multilinestring"),
        QStringLiteral("multipolygon"), QStringLiteral("geometrycollection")};
    // The binary character set changes the kind of char and varchar only.
    if (binaries.contains(t) || (binaryCharset && (t == QLatin1String("char") || t == QLatin1String("varchar"))))
        return TValueKind::Binary;
    return TValueKind::Text;
}

// Two Nulls are equal and a Null sorts before every value, as in the server's ascending order.
int CompareFieldValues(TValueKind kind, const TDataValue& m, const TDataValue& t)
{
    if (m.Null || t.Null)
        return m.Null == t.Null ? 0 : (m.Null ? -1 : 1);
    switch (kind) {
    case TValueKind::Integer: {
        const __int128 a = parseInt128(m.Raw), b = parseInt128(t.Raw);
        return a < b ? -1 : (b < a ? 1 : 0);
    }
    case TValueKind::Decimal: return compareDecimal(m.Raw, t.Raw);
    case TValueKind::Float:  // read as the exact double of the float (SelectExpression)
    case TValueKind::Double: return compareFloating<double>(m.Raw, t.Raw);
    // Text is compared byte by byte, so a difference in letter case counts even where the column's
    // collation ignores it.
    case TValueKind::Text:
    case TValueKind::Binary: break;
    }
    return compareBytes(m.Raw, t.Raw);
}

// The first byte is the highest: 01 00 gives 256. No bytes give 0, and beyond eight the leading
// ones are shifted out.
QString BitLiteral(const QByteArray& raw)
{
    quint64 v = 0;
    // The cast to unsigned char matters where char is signed: without it a byte FF would be
    // widened to all ones and overwrite the bytes before it.
    for (const char c : raw)
        v = (v << 8) | static_cast<unsigned char>(c);
    return QString::number(v);
}

QString ValueLiteral(TValueKind kind, const TDataValue& value, const QString& charset)
{
    if (value.Null)
        return QStringLiteral("Null");
    switch (kind) {
    case TValueKind::Integer:
    case TValueKind::Decimal:
        // An empty number text would leave a gap in the statement; it goes on to the binary branch
        // and becomes X''.
        if (!value.Raw.isEmpty())
            return QString::fromLatin1(value.Raw);
        break;
    case TValueKind::Float: return floatText(value.Raw);
    case TValueKind::Double: return shortestText<double>(value.Raw);
    case TValueKind::Text: return MySQLValueText::TextLiteral(charset, value.Raw);
    case TValueKind::Binary: break;
    }
    QString literal;
    AppendBinaryLiteral(literal, value.Raw);
    return literal;
}

// A value fitted as a number is decimal text by now. Written by a BIT target's Binary kind, "5"
// would come out as X'35', the code of the digit.
TValueKind LiteralKindOf(TValueKind targetKind, const TValueFit& fit)
{
    return fit.Active && fit.Number ? TValueKind::Decimal : targetKind;
}

void AppendBinaryLiteral(QString& out, QByteArrayView raw)
{
    // Written in place: a long value is held once as bytes and once as its literal.
    static constexpr char digits[] = "0123456789ABCDEF";
    const qsizetype at = out.size();
    // Two digits per byte plus the X and two quotes: 3 bytes take 9 characters.
    out.resize(at + 2 * raw.size() + 3);
    // Taken after the resize, which may move the string's buffer.
    QChar* p = out.data() + at;
    *p++ = u'X';
    *p++ = u'\'';
    for (const char c : raw) {
        *p++ = QLatin1Char(digits[(uchar(c) >> 4) & 0xF]);
        *p++ = QLatin1Char(digits[uchar(c) & 0xF]);
    }
    *p = u'\'';
}

// The cast to BINARY takes the collation out of the sort, so the server's row order agrees with
// compareBytes. Numbers keep their own order and need no cast.
QString OrderExpression(TValueKind kind, const QString& column, const QString& charset)
{
    const QString q = MySQLQuoteIdent(column);
    switch (kind) {
    case TValueKind::Text:
        // Such a column is ordered by its own stored bytes, which are also what SelectExpression
        // reads.
        if (!MySQLValueText::IsUtf8Charset(charset))
            return QStringLiteral("CAST(%1 AS BINARY)").arg(q);
        return QStringLiteral("CAST(CONVERT(%1 USING utf8mb4) AS BINARY)").arg(q);
    case TValueKind::Binary: return QStringLiteral("CAST(%1 AS BINARY)").arg(q);
    default: return q;
    }
}

// The cast keeps the server from converting the text to the connection's character set, so the
// stored bytes arrive unchanged.
QString SelectExpression(TValueKind kind, const QString& column, const QString& charset)
{
    const QString q = MySQLQuoteIdent(column);
    if (kind == TValueKind::Text && !MySQLValueText::IsUtf8Charset(charset))
        return QStringLiteral("CAST(%1 AS BINARY)").arg(q);
    // The server writes a FLOAT with 6 digits only: read its exact value as a double.
    return kind == TValueKind::Float ? QStringLiteral("CAST(%1 AS DOUBLE)").arg(q) : q;
}

// Builds a condition that matches the value as it was read, regardless of collation. A Null needs
// its own form because "= Null" is never true.
QString ExactCondition(TValueKind kind, const QString& column, const TDataValue& value, const QString& charset)
{
    if (value.Null)
        return MySQLQuoteIdent(column) + QStringLiteral(" is Null");
    switch (kind) {
    case TValueKind::Integer:
    case TValueKind::Decimal:
        return MySQLQuoteIdent(column) + QStringLiteral(" = ") + ValueLiteral(kind, value);
    // The raw value is the double text that SelectExpression fetched, so both sides are compared
    // as doubles.
    case TValueKind::Float:  // a FLOAT widened to double never equals a double literal
        return SelectExpression(kind, column) + QStringLiteral(" = ") + QString::fromLatin1(value.Raw);
    // Treated as Text from here on, so that OrderExpression turns the column into its text and the
    // bytes of that text are compared.
    case TValueKind::Double:  // match the server's own text of the value
        kind = TValueKind::Text;
        break;
    case TValueKind::Text:
    case TValueKind::Binary: break;
    }
    // Hexadecimal needs no escaping and compares as bytes: abc becomes X'616263'. The raw bytes
    // must be in the character set that OrderExpression yields.
    return OrderExpression(kind, column, charset) + QStringLiteral(" = X'")
        + QString::fromLatin1(value.Raw.toHex().toUpper()) + QLatin1Char('\'');
}
