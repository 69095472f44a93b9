/*
 * Turns the stored bytes of a text value into an SQL literal for a UTF-8 script, choosing between
 * a readable quoted string and a hexadecimal one. AppendTextLiteral asks ToUtf8 for a conversion,
 * and ToUtf8 picks its path by character set: validation for the UTF-8 family, decoding for the
 * wide Unicode sets, a table for latin1 and an ASCII test for other sets it knows. When ToUtf8
 * refuses, or the text holds certain control characters, the original bytes go to AppendHexLiteral
 * instead, so a refusal costs readability and not data.
 */
#include "driver/MySQLValueText.h"

#include <QStringList>

#include <cstring>

namespace {

/// Windows-1252 as the server reads latin1: the five bytes it leaves undefined are the C1
/// control characters of the same number.
constexpr char16_t kLatin1High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one code point in one to four bytes, six bits to each continuation byte: 0x20AC gives E2
// 82 AC. It checks nothing, so callers must rule out surrogates and values above 0x10FFFF first.
void appendUtf8(QByteArray& out, char32_t cp)
{
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

/// Code units of `width` bytes, big endian unless `little`.
char32_t unit(const unsigned char* p, int width, bool little)
{
    char32_t v = 0;
    for (int i = 0; i < width; ++i)
        v = (v << 8) | p[little ? width - 1 - i : i];
    return v;
}

/// ucs2, utf16, utf16le, utf32: the code points, when every unit is valid for the set.
bool unicodeToUtf8(const QString& cs, QByteArrayView bytes, QByteArray* utf8)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    if (cs == QLatin1String("utf32")) {
        if (n % 4)
            return false;
        for (qsizetype i = 0; i < n; i += 4) {
            const char32_t cp = unit(p + i, 4, false);
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                return false;
            appendUtf8(*utf8, cp);
        }
        return true;
    }
    if (n % 2)
        return false;
    const bool little = cs == QLatin1String("utf16le");
    const bool pairs = cs != QLatin1String("ucs2");
    for (qsizetype i = 0; i < n; i += 2) {
        char32_t cp = unit(p + i, 2, little);
        if (cp >= 0xD800 && cp <= 0xDFFF) {
            if (!pairs || cp > 0xDBFF || i + 4 > n)
                return false;
            const char32_t low = unit(p + i + 2, 2, little);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
            // extra step of i skips the low half, which the loop would otherwise read as a stray
            // surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8(*utf8, cp);
    }
    return true;
}

// A carriage return or a zero byte, for example, sends the value to hexadecimal. Testing single
// bytes is enough, since every byte of a multi-byte UTF-8 character is 0x80 or above.
bool needsHex(const QByteArray& utf8)
{
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F)
            return true;
    }
    return false;
}

const char kHex[] = "0123456789ABCDEF";

} // namespace

bool MySQLValueText::IsUtf8Charset(const QString& charset)
{
    return charset.isEmpty() || charset.compare(QLatin1String("utf8mb4"), Qt::CaseInsensitive) == 0
        || charset.compare(QLatin1String("utf8mb3"), Qt::CaseInsensitive) == 0
        || charset.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0;
}

bool MySQLValueText::IsValidUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        if (i + 8 <= size) {  // eight ASCII bytes at a time
            quint64 word;
            std::memcpy(&word, p + i, 8);
            // The mask takes the top bit of each byte, so the machine's byte order makes no
            // difference; one set bit leads to the single-byte path below.
            if (!(word & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        unsigned cp;
        // C0 and C1 could only begin overlong forms, and leads above F4 only values past 0x10FFFF,
        // so both fall through to the refusal, as does a stray continuation byte.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end fails before its missing bytes are read: E2 82 alone has
        // extra 2 and size 2.
        if (i + extra >= size)
            return false;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = p[i + k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The lead byte alone does not settle the range: E0 80 80 decodes to 0, ED A0 80 to the
        // surrogate 0xD800 and F4 90 80 80 to 0x110000, and all three are refused.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += extra + 1;
    }
    return true;
}

// Clears the output first, but a refusal in the middle of a wide Unicode value leaves the part
// already converted there, so use the output only when this returns true.
bool MySQLValueText::ToUtf8(const QString& charset, QByteArrayView bytes, QByteArray* utf8)
{
    const QString cs = charset.trimmed().toLower();
    utf8->clear();
    if (IsUtf8Charset(cs)) {
        if (!IsValidUtf8(bytes))
            return false;
        if (cs == QLatin1String("utf8mb3") || cs == QLatin1String("utf8"))
            for (const char c : bytes)
                if (static_cast<unsigned char>(c) >= 0xF0)
                    return false;
        *utf8 = bytes.toByteArray();
        return true;
    }
    if (cs == QLatin1String("binary"))
        return false;
    if (cs == QLatin1String("ucs2") || cs == QLatin1String("utf16") || cs == QLatin1String("utf16le")
        || cs == QLatin1String("utf32"))
        return unicodeToUtf8(cs, bytes, utf8);
    if (cs == QLatin1String("latin1")) {
        // Every byte has a mapping, so latin1 is never refused here: 0x80 becomes U+20AC through
        // the table, 0xE9 stays U+00E9.
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            appendUtf8(*utf8, b >= 0x80 && b < 0xA0 ? char32_t(kLatin1High[b - 0x80]) : char32_t(b));
        }
        return true;
    }
    // Every other set agrees with ASCII on the printable characters, both ways (swe7 not on the
    // ten it gives to Swedish letters; sjis reads 0x5C as a backslash but writes a backslash as
    // 0x815F); anything beyond them is left to the server's own tables.
    static const QStringList asciiSets = {
        QStringLiteral("armscii8"), QStringLiteral("ascii"), QStringLiteral("big5"), QStringLiteral("cp1250"),
        QStringLiteral("cp1251"), QStringLiteral("cp1256"), QStringLiteral("cp1257"), QStringLiteral("cp850"),
        QStringLiteral("cp852"), QStringLiteral("cp866"), QStringLiteral("cp932"), QStringLiteral("dec8"),
        QStringLiteral("eucjpms"), QStringLiteral("euckr"), QStringLiteral("gb2312"), QStringLiteral("gbk"),
        QStringLiteral("geostd8"), QStringLiteral("greek"), QStringLiteral("hebrew"), QStringLiteral("hp8"),
        QStringLiteral("keybcs2"), QStringLiteral("koi8r"), QStringLiteral("koi8u"), QStringLiteral("latin2"),
        QStringLiteral("latin5"), QStringLiteral("latin7"), QStringLiteral("macce"), QStringLiteral("macroman"),
        QStringLiteral("sjis"), QStringLiteral("swe7"), QStringLiteral("tis620"), QStringLiteral("ujis")};
    if (!asciiSets.contains(cs))
        return false;  // a set not known here: its bytes as they are
    const bool swe7 = cs == QLatin1String("swe7");
    if (cs == QLatin1String("sjis") && bytes.contains('\\'))
        return false;
    const bool ascii = cs == QLatin1String("ascii");
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // For ascii, control bytes pass here and are left to needsHex; for the other sets even a
        // tab or line feed refuses the conversion and so leads to hexadecimal.
        if (ascii ? b >= 0x80 : (b < 0x20 || b > 0x7E))
            return false;
        if (swe7 && (b == '@' || b == '[' || b == '\\' || b == ']' || b == '^' || b == '`' || b == '{' || b == '|'
                     || b == '}' || b == '~'))
            return false;
    }
    *utf8 = bytes.toByteArray();
    return true;
}

// For latin1 and the byte 0x41 this writes _latin1 X'41'. The bytes must not point into out,
// because the resize can move its buffer.
void MySQLValueText::AppendHexLiteral(QByteArray& out, const QString& charset, QByteArrayView bytes)
{
    out.append('_');
    out.append(charset.isEmpty() ? QByteArray("binary") : charset.trimmed().toLower().toLatin1());
    out.append(" X'");
    const qsizetype at = out.size();
    out.resize(at + 2 * bytes.size());
    char* w = out.data() + at;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *w++ = kHex[b >> 4];
        *w++ = kHex[b & 0x0F];
    }
    out.append('\'');
}

void MySQLValueText::AppendTextLiteral(QByteArray& out, const QString& charset, QByteArrayView bytes)
{
    QByteArray utf8;
    if (!ToUtf8(charset, bytes, &utf8) || needsHex(utf8)) {
        // AppendHexLiteral would label an empty name binary, so it is given utf8mb4 here. The
        // original bytes are passed on, not the converted ones, because the introducer names their
        // own set.
        AppendHexLiteral(out, IsUtf8Charset(charset) && charset.isEmpty() ? QStringLiteral("utf8mb4") : charset, bytes);
        return;
    }
    out.reserve(out.size() + utf8.size() + 2);
    out.append('\'');
    qsizetype run = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c != '\'' && c != '\\')
            continue;
        // Copies the run including the quote or backslash, then adds that character once more: for
        // it's, the first copy is it' and the second ', and the tail s follows after the loop,
        // giving 'it''s'.
        out.append(utf8.constData() + run, i + 1 - run);
        out.append(c);
        run = i + 1;
    }
    out.append(utf8.constData() + run, utf8.size() - run);
    out.append('\'');
}

QString MySQLValueText::TextLiteral(const QString& charset, QByteArrayView bytes)
{
    QByteArray out;
    AppendTextLiteral(out, charset, bytes);
    return QString::fromUtf8(out);
}
