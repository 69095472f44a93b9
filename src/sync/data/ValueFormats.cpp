/*
 * Turns a column value into SQL literal text written by user-chosen number and date patterns, but
 * only where that text still stands for the same value. FormattedLiteral is the entry for a single
 * value: it picks the pattern for the value's kind, lets FormatFloatText or FormatDateTimeText
 * write the text, then reads that text back and compares it with the value. An empty string means
 * "no formatted literal" at each of these steps, so a pattern that does not suit, or that would
 * lose digits, yields no literal instead of a changed one. Nothing is shared between calls except
 * the constant compiled expressions.
 */
#include "sync/data/ValueFormats.h"

#include "sync/engine/ScriptOptions.h"

#include <QDate>
#include <QRegularExpression>
#include <charconv>
#include <cmath>

TValueFormats TValueFormats::From(const TScriptOptions& options)
{
    TValueFormats f;
    f.FloatFormat = options.FloatFormat;
    f.DateFormat = options.DateFormat;
    f.TimeFormat = options.TimeFormat;
    f.DateTimeFormat = options.DateTimeFormat;
    f.LocalSQL = options.LocalSQL;
    return f;
}

// When this is true no pattern can be chosen, so FormattedLiteral returns an empty string for
// every value. LocalSQL counts because it brings a number pattern of its own.
bool TValueFormats::IsDefault() const
{
    return FloatFormat.isEmpty() && DateFormat.isEmpty() && TimeFormat.isEmpty() && DateTimeFormat.isEmpty()
        && !LocalSQL;
}

namespace {

QString fixedText(double value, int decimals)
{
    // The largest double has 309 integer digits, which leaves about 90 for the point and decimals.
    // A result that does not fit comes back empty.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? QString::fromLatin1(buf, int(r.ptr - buf)) : QString();
}

/// Integer and fraction digits of a formatted mantissa, trimmed to the pattern's bounds.
QString mantissaText(QString whole, QString fraction, int minInt, int minFrac, bool thousands)
{
    // Zeros go only down to the required places: fraction "500" with minFrac 1 becomes "5".
    while (fraction.size() > minFrac && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // A pattern without a 0 before the point drops a lone zero, so 0.5 under "#.#" is ".5".
    if (whole == QLatin1String("0") && minInt == 0)
        whole.clear();
    while (whole.size() < minInt)
        whole.prepend(QLatin1Char('0'));
    // Counts back from the right end, so commas already inserted do not shift the next position:
    // "1234567" becomes "1234,567", then "1,234,567".
    if (thousands)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    return fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
}

// Accepts "12", "12.", ".5" and "1e-3", but no thousands commas. A grouping pattern therefore
// gives a literal only for values too small to receive a comma.
const QRegularExpression& plainNumber()
{
    static const QRegularExpression re(QStringLiteral("^-?(\\d+(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?$"));
    return re;
}

/// The formatted number, when it is a plain SQL number of exactly the value.
QString numberIfExact(TValueKind kind, const TDataValue& value, const QString& text)
{
    if (text.isEmpty() || !plainNumber().match(text).hasMatch())
        return QString();
    const QByteArray bytes = text.toLatin1();
    if (kind == TValueKind::Decimal) {
        // MySQL reads a number with an exponent as an approximate double, so such text is refused
        // for an exact decimal.
        if (bytes.contains('e') || bytes.contains('E'))
            return QString();
        // Compared with the original text, not with a double: a decimal with more digits than a
        // double holds would otherwise seem equal after rounding.
        return CompareFieldValues(kind, value, TDataValue::of(bytes)) == 0 ? text : QString();
    }
    double a = 0, b = 0;
    std::from_chars(value.Raw.constData(), value.Raw.constData() + value.Raw.size(), a);
    // The sign is set aside so that a bare leading point can get its zero: "-.5" is read as "0.5"
    // and negated below.
    const QByteArray unsignedText = bytes.startsWith('-') ? bytes.mid(1) : bytes;
    const QByteArray padded = unsignedText.startsWith('.') ? "0" + unsignedText : unsignedText;
    if (std::from_chars(padded.constData(), padded.constData() + padded.size(), b).ec != std::errc())
        return QString();
    if (bytes.startsWith('-'))
        b = -b;
    // Float values need to agree only in single precision, where 16777217 and 16777216 are the
    // same number; doubles must match exactly.
    const bool same = kind == TValueKind::Float ? float(a) == float(b) : a == b;
    return same ? text : QString();
}

struct Stamp {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const Stamp&) const = default;
};

} // namespace

// Returns an empty string for an empty or unsupported pattern and for infinity or NaN. Under
// "#,##0.0#" (minInt 1, minFrac 1, maxFrac 2) the value 1234.5 is first "1234.50", then loses one
// zero and gains a comma: "1,234.5". The text may be rounded; checking that is left to
// numberIfExact.
QString FormatFloatText(double value, const QString& pattern)
{
    static const QRegularExpression allowed(QStringLiteral("^[0#.,]*([eE][-+]0+)?$"));
    if (pattern.isEmpty() || !allowed.match(pattern).hasMatch() || !std::isfinite(value))
        return QString();
    const qsizetype e = pattern.indexOf(QRegularExpression(QStringLiteral("[eE]")));
    const QString mantissa = e < 0 ? pattern : pattern.left(e);
    const qsizetype dot = mantissa.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? mantissa : mantissa.left(dot);
    // Any further point in the fraction is ignored, and a comma there neither counts as a digit
    // nor turns grouping on.
    const QString fracPart = dot < 0 ? QString() : mantissa.mid(dot + 1).remove(QLatin1Char('.'));
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const bool thousands = intPart.contains(QLatin1Char(','));
    const int minFrac = int(fracPart.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPart.count(QLatin1Char('#')));
    const bool negative = std::signbit(value) && value != 0;
    const double magnitude = std::fabs(value);
    QString body;
    if (e < 0) {
        const QString fixed = fixedText(magnitude, maxFrac);
        const qsizetype p = fixed.indexOf(QLatin1Char('.'));
        body = mantissaText(p < 0 ? fixed : fixed.left(p), p < 0 ? QString() : fixed.mid(p + 1), minInt,
                            minFrac, thousands);
    } else {
        // Scientific: as many integer digits as the pattern places before the point.
        const int intDigits = std::max<int>(1, int(intPart.count(QLatin1Char('0')) + intPart.count(QLatin1Char('#'))));
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific,
                                     intDigits - 1 + maxFrac);
        const QString sci = QString::fromLatin1(buf, int(r.ptr - buf));
        const qsizetype ep = sci.indexOf(QLatin1Char('e'));
        QString digits = sci.left(ep).remove(QLatin1Char('.'));
        // Moving digits before the point lowers the exponent. 12345 under "00.0E+00" is first
        // 1.23e+04; with two integer digits it becomes "12.3" and exponent 3, giving "12.3E+03".
        // Zero keeps exponent 0.
        int exponent = sci.mid(ep + 1).toInt() - (magnitude == 0 ? 0 : intDigits - 1);
        body = mantissaText(digits.left(intDigits), digits.mid(intDigits), std::max(minInt, 1), minFrac, thousands);
        const QChar signMode = pattern.at(e + 1);
        const int expDigits = int(pattern.size() - e - 2);
        // The pattern's zeros set the least number of exponent digits, with padding capped at
        // four; a longer exponent is not cut.
        QString expText = QString::number(std::abs(exponent)).rightJustified(std::min(expDigits, 4), QLatin1Char('0'));
        if (exponent < 0)
            expText.prepend(QLatin1Char('-'));
        else if (signMode == QLatin1Char('+'))
            expText.prepend(QLatin1Char('+'));
        body += pattern.at(e) + expText;
    }
    static const QRegularExpression nonZero(QStringLiteral("[1-9]"));
    // A negative value that rounds to nothing loses its sign: -0.001 under "0.00" gives "0.00".
    return negative && body.contains(nonZero) ? QLatin1Char('-') + body : body;
}

// Returns an empty string for an impossible date or time, an unclosed quote or an unsupported
// letter. Letters count in either case and a run of the same letter is one field.
QString FormatDateTimeText(int year, int month, int day, int hour, int minute, int second, const QString& pattern)
{
    if (!QDate(year, month, day).isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0
        || second > 59)
        return QString();
    QString out;
    // Decides what "m" means: after an hour field it is minutes, otherwise the month. In
    // "yyyy-mm-dd hh:mm:ss" the first "mm" is the month and the second the minutes. Separators and
    // quoted text leave the flag alone, so the colon between does not reset it.
    bool afterHour = false;
    auto two = [](int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(c, i + 1);
            if (end < 0)
                return QString();
            out += pattern.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == lower)
            ++run;
        switch (lower.toLatin1()) {
        case 'y':
            // One or two letters give the year's last two digits, which FormattedLiteral later
            // rejects because it needs four.
            out += run >= 3 ? QString::number(year).rightJustified(4, QLatin1Char('0')) : two(year % 100);
            afterHour = false;
            break;
        case 'm':
            if (run > 2)
                return QString();  // month names are no value a server reads
            if (afterHour)
                out += run == 2 ? two(minute) : QString::number(minute);
            else
                out += run == 2 ? two(month) : QString::number(month);
            afterHour = false;
            break;
        case 'd':
            if (run > 2)
                return QString();
            out += run == 2 ? two(day) : QString::number(day);
            afterHour = false;
            break;
        case 'h':
            out += run >= 2 ? two(hour) : QString::number(hour);
            afterHour = true;
            break;
        case 'n':
            out += run >= 2 ? two(minute) : QString::number(minute);
            afterHour = false;
            break;
        case 's':
            out += run >= 2 ? two(second) : QString::number(second);
            afterHour = false;
            break;
        case 'a': case 'c': case 't': case 'z': case 'e': case 'g':
            return QString();  // am/pm, short forms, milliseconds, eras: not read back as they stand
        default:
            out += pattern.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

QString FormattedLiteral(TValueKind kind, const QString& dataType, const TDataValue& value,
                         const TValueFormats& formats)
{
    if (value.Null)
        return QString();
    if (kind == TValueKind::Float || kind == TValueKind::Double || kind == TValueKind::Decimal) {
        QString pattern = formats.FloatFormat;
        // The LocalSQL fallback leaves decimals out. A double such as 0.3333333333333333 has more
        // places than this pattern keeps, so the exactness check refuses it.
        if (pattern.isEmpty() && formats.LocalSQL && kind != TValueKind::Decimal)
            pattern = QStringLiteral("0.###########");
        if (pattern.isEmpty())
            return QString();
        double v = 0;
        std::from_chars(value.Raw.constData(), value.Raw.constData() + value.Raw.size(), v);
        return numberIfExact(kind, value, FormatFloatText(v, pattern));
    }
    if (kind != TValueKind::Text)
        return QString();
    const QString type = dataType.toLower();
    const bool isDate = type == QLatin1String("date"), isTime = type == QLatin1String("time");
    const bool isStamp = type == QLatin1String("datetime") || type == QLatin1String("timestamp");
    const QString& pattern = isDate ? formats.DateFormat : isTime ? formats.TimeFormat : formats.DateTimeFormat;
    if ((!isDate && !isTime && !isStamp) || pattern.isEmpty())
        return QString();
    // Only whole-second values (a fraction of zeros is one) inside a day's range and real dates:
    // fractions, zero dates and long or negative times keep the server's own text.
    static const QRegularExpression dateRaw(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    static const QRegularExpression timeRaw(QStringLiteral("^(\\d{2}):(\\d{2}):(\\d{2})(\\.0+)?$"));
    static const QRegularExpression stampRaw(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})(\\.0+)?$"));
    const QString raw = QString::fromLatin1(value.Raw);
    // A time has no date of its own, so a valid placeholder lets it pass the date check in
    // FormatDateTimeText. The stamp read back below must start from the same values, or fields
    // that the type lacks would compare as different.
    Stamp s{2000, 1, 1, 0, 0, 0};
    if (isDate || isStamp) {
        const QRegularExpressionMatch m = (isDate ? dateRaw : stampRaw).match(raw);
        if (!m.hasMatch())
            return QString();
        s.year = m.captured(1).toInt();
        s.month = m.captured(2).toInt();
        s.day = m.captured(3).toInt();
        if (isStamp) {
            s.hour = m.captured(4).toInt();
            s.minute = m.captured(5).toInt();
            s.second = m.captured(6).toInt();
        }
    } else {
        const QRegularExpressionMatch m = timeRaw.match(raw);
        if (!m.hasMatch())
            return QString();
        s.hour = m.captured(1).toInt();
        s.minute = m.captured(2).toInt();
        s.second = m.captured(3).toInt();
    }
    // A failure here needs no test of its own, since an empty text matches none of the expressions
    // below. Hour 24 ends this way.
    const QString text = FormatDateTimeText(s.year, s.month, s.day, s.hour, s.minute, s.second, pattern);
    // The server reads a date as year, month and day in that order with one delimiter, and a
    // time as hours:minutes:seconds; anything else would be another value or none.
    static const QRegularExpression dateBack(QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"));
    // All three parts are required, so a pattern without seconds gives no literal, even when the
    // seconds are zero.
    static const QRegularExpression timeBack(QStringLiteral("^(\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
    static const QRegularExpression stampBack(
        QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})[ T](\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
    Stamp back{2000, 1, 1, 0, 0, 0};
    if (isTime) {
        const QRegularExpressionMatch m = timeBack.match(text);
        if (!m.hasMatch())
            return QString();
        back.hour = m.captured(1).toInt();
        back.minute = m.captured(2).toInt();
        back.second = m.captured(3).toInt();
    } else {
        const QRegularExpressionMatch m = (isDate ? dateBack : stampBack).match(text);
        if (!m.hasMatch())
            return QString();
        // Group 2 is the delimiter, which the expression requires again between month and day, so
        // the month is group 3.
        back.year = m.captured(1).toInt();
        back.month = m.captured(3).toInt();
        back.day = m.captured(4).toInt();
        if (isStamp) {
            back.hour = m.captured(5).toInt();
            back.minute = m.captured(6).toInt();
            back.second = m.captured(7).toInt();
        }
    }
    // The shape alone does not prove the order. Under "yyyy-dd-mm", 4 March 2024 becomes
    // "2024-04-03", which reads back as 3 April and is refused, while 3 March reads back unchanged
    // and is kept.
    return back == s ? QLatin1Char('\'') + text + QLatin1Char('\'') : QString();
}
