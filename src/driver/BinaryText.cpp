#include "driver/BinaryText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace BinaryText {

namespace {

/// Digits without sign, point or exponent, and the decimal exponent of the first digit.
struct Digits {
    char d[32];
    int count = 0;
    int exponent = 0;  // value = 0.d1d2... x 10^(exponent + 1)
    bool negative = false;
};

/// Splits the output of to_chars in scientific form ("-1.2345e+15") into digits and exponent.
void split(const char* text, const char* end, Digits* out)
{
    const char* p = text;
    out->negative = *p == '-';
    if (out->negative)
        ++p;
    out->count = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            out->d[out->count++] = *p;
    int exp = 0;
    if (p < end) {
        ++p;  // 'e'
        std::from_chars(*p == '+' ? p + 1 : p, end, exp);
    }
    out->exponent = exp;
    while (out->count > 1 && out->d[out->count - 1] == '0')
        --out->count;
}

/// Plain notation of the digits: "1234.5", "0.00012", "1500".
int fixed(const Digits& g, char* out)
{
    char* o = out;
    if (g.negative)
        *o++ = '-';
    const int point = g.exponent + 1;  // digits before the point
    if (point <= 0) {
        *o++ = '0';
        *o++ = '.';
        std::memset(o, '0', size_t(-point));
        o += -point;
        std::memcpy(o, g.d, size_t(g.count));
        o += g.count;
    } else if (point >= g.count) {
        std::memcpy(o, g.d, size_t(g.count));
        o += g.count;
        std::memset(o, '0', size_t(point - g.count));
        o += point - g.count;
    } else {
        std::memcpy(o, g.d, size_t(point));
        o += point;
        *o++ = '.';
        std::memcpy(o, g.d + point, size_t(g.count - point));
        o += g.count - point;
    }
    return int(o - out);
}

/// Exponent notation: "1.5e16", "1e-16".
int scientific(const Digits& g, char* out)
{
    char* o = out;
    if (g.negative)
        *o++ = '-';
    *o++ = g.d[0];
    if (g.count > 1) {
        *o++ = '.';
        std::memcpy(o, g.d + 1, size_t(g.count - 1));
        o += g.count - 1;
    }
    *o++ = 'e';
    o = std::to_chars(o, o + 8, g.exponent).ptr;
    return int(o - out);
}

/// The server's choice between the two: exponent notation below 1e-15, and from 1e15 up for
/// whole numbers (a value with a fraction keeps its point there).
int general(const Digits& g, char* out)
{
    if (g.exponent < -15 || (g.exponent >= 15 && g.count <= g.exponent + 1))
        return scientific(g, out);
    return fixed(g, out);
}

/// A value with a fixed number of decimals: its shortest digits padded with zeros when they fit,
/// otherwise the exact value rounded to the decimals.
int fixedDecimals(double value, const Digits& shortest, int decimals, char* out)
{
    const int have = shortest.count - (shortest.exponent + 1);
    if (have > decimals) {
        const auto r = std::to_chars(out, out + kMaxLength, value, std::chars_format::fixed, decimals);
        return int(r.ptr - out);
    }
    int n = fixed(shortest, out);
    if (decimals > 0) {
        int after = have > 0 ? have : 0;
        if (after == 0)
            out[n++] = '.';
        std::memset(out + n, '0', size_t(decimals - after));
        n += decimals - after;
    }
    return n;
}

void shortestDouble(double value, Digits* g)
{
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    split(buf, r.ptr, g);
}

/// An integer in decimal; a value that is not negative is padded with zeros to `width` digits.
template <typename T>
int integer(T value, int width, char* out)
{
    if constexpr (std::is_signed_v<T>) {
        if (value < 0)
            width = 0;
    }
    if (width <= 0)
        return int(std::to_chars(out, out + kMaxLength, value).ptr - out);
    char digits[24];
    const int length = int(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    char* o = out;
    if (width > length && width <= kMaxLength - 2) {
        std::memset(o, '0', size_t(width - length));
        o += width - length;
    }
    std::memcpy(o, digits, size_t(length));
    return int(o + length - out);
}

inline char* two(char* o, unsigned v)
{
    o[0] = char('0' + v / 10 % 10);
    o[1] = char('0' + v % 10);
    return o + 2;
}

inline char* four(char* o, unsigned v)
{
    o[0] = char('0' + v / 1000 % 10);
    o[1] = char('0' + v / 100 % 10);
    o[2] = char('0' + v / 10 % 10);
    o[3] = char('0' + v % 10);
    return o + 4;
}

char* fraction(char* o, unsigned long microseconds, int decimals)
{
    if (decimals <= 0)
        return o;
    if (decimals > 6)
        decimals = 6;
    *o++ = '.';
    unsigned long v = microseconds % 1000000;
    char six[6];
    for (int i = 5; i >= 0; --i) {
        six[i] = char('0' + v % 10);
        v /= 10;
    }
    std::memcpy(o, six, size_t(decimals));
    return o + decimals;
}

} // namespace

int Double(double value, int decimals, char* out)
{
    if (!std::isfinite(value)) {
        std::memcpy(out, "inf", 3);  // the server stores no such value
        return 3;
    }
    Digits g;
    shortestDouble(value, &g);
    if (decimals >= kNotFixed)
        return general(g, out);
    return fixedDecimals(value, g, decimals, out);
}

int Float(float value, int decimals, char* out)
{
    if (!std::isfinite(value)) {
        std::memcpy(out, "inf", 3);
        return 3;
    }
    const double wide = double(value);
    if (decimals < kNotFixed) {
        Digits g;
        shortestDouble(wide, &g);
        return fixedDecimals(wide, g, decimals, out);
    }
    // The shortest digits that read back as this float (the server's own text keeps six digits
    // only, so that 16777216 would show and be written back as 16777200), in the server's
    // notation. The server reads a number as a double and then narrows it to a FLOAT: where
    // those digits do not survive that (the largest float's 3.4028235e38 lies beyond it and is
    // refused as out of range; 7.038531e-26 is rounded twice to its neighbour), the float's
    // exact digits are given instead.
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    double read = 0;
    std::from_chars(buf, r.ptr, read);
    Digits g;
    if (std::fabs(read) > double(std::numeric_limits<float>::max()) || float(read) != value) {
        shortestDouble(wide, &g);
        return general(g, out);
    }
    split(buf, r.ptr, &g);
    return general(g, out);
}

int Signed(qint64 value, int zerofillWidth, char* out) { return integer(value, zerofillWidth, out); }

int Unsigned(quint64 value, int zerofillWidth, char* out) { return integer(value, zerofillWidth, out); }

int Date(unsigned year, unsigned month, unsigned day, char* out)
{
    char* o = four(out, year);
    *o++ = '-';
    o = two(o, month);
    *o++ = '-';
    o = two(o, day);
    return int(o - out);
}

int DateTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
             unsigned second, unsigned long microseconds, int decimals, char* out)
{
    char* o = out + Date(year, month, day, out);
    *o++ = ' ';
    o = two(o, hour);
    *o++ = ':';
    o = two(o, minute);
    *o++ = ':';
    o = two(o, second);
    o = fraction(o, microseconds, decimals);
    return int(o - out);
}

int Time(bool negative, unsigned hours, unsigned minute, unsigned second,
         unsigned long microseconds, int decimals, char* out)
{
    char* o = out;
    if (negative)
        *o++ = '-';
    if (hours < 100) {
        o = two(o, hours);
    } else {
        o = std::to_chars(o, o + 12, hours).ptr;
    }
    *o++ = ':';
    o = two(o, minute);
    *o++ = ':';
    o = two(o, second);
    o = fraction(o, microseconds, decimals);
    return int(o - out);
}

} // namespace BinaryText
