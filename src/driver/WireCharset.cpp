#include "driver/WireCharset.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

struct CharsetCodec {
    const char* mysql;
    const char* codec;
};

// MySQL character set names and the codecs that read them. UTF-8 sets are handled apart.
constexpr CharsetCodec kCodecs[] = {
    {"latin1", "windows-1252"},  // MySQL's latin1 is Windows-1252, not ISO-8859-1
    {"latin2", "ISO-8859-2"},
    {"cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"koi8r", "KOI8-R"},
    {"koi8u", "KOI8-U"},
    {"greek", "ISO-8859-7"},
    {"hebrew", "ISO-8859-8"},
    {"latin5", "ISO-8859-9"},
    {"latin7", "ISO-8859-13"},
    {"cp850", "IBM850"},
    {"cp852", "IBM852"},
    {"cp866", "IBM866"},
    {"sjis", "Shift_JIS"},
    {"cp932", "windows-31j"},
    {"ujis", "ibm-33722"},                       // EUC-JP with the user-defined rows
    {"eucjpms", "ibm-33722_P12A_P12A-2009_U2"},  // EUC-JP with the Microsoft rows
    {"gbk", "GBK"},
    {"gb2312", "GB2312"},
    {"gb18030", "GB18030"},
    {"big5", "Big5"},
    {"euckr", "windows-949"},  // the server's euckr takes the extended Hangul too
    {"tis620", "ISO-8859-11"},  // the C1 range as control characters, as the server has it
    {"ascii", "US-ASCII"},
    {"macroman", "macintosh"},
    {"macce", "x-mac-centraleurroman"},
};

// Where the server's table and the codec's differ on a character both have: the server reads
// the bytes as `server`, the codec as `codec`.
struct CharFixup {
    const char* mysql;
    char16_t server;
    char16_t codec;
};

constexpr CharFixup kFixups[] = {
    // JIS X 0208 as the server maps it, where the codecs follow Microsoft's table.
    {"sjis", u'\\', 0xFF3C}, {"sjis", 0x301C, 0xFF5E}, {"sjis", 0x2016, 0x2225},
    {"sjis", 0x2212, 0xFF0D}, {"sjis", 0x00A2, 0xFFE0}, {"sjis", 0x00A3, 0xFFE1},
    {"sjis", 0x00AC, 0xFFE2},
    {"ujis", u'\\', 0xFF3C}, {"ujis", 0x2015, 0x2014}, {"ujis", 0x00A2, 0xFFE0},
    {"ujis", 0x00A3, 0xFFE1}, {"ujis", 0x00AC, 0xFFE2},
    {"gb2312", 0xFF07, 0x00B4},
    {"greek", 0x02BD, 0x2018}, {"greek", 0x02BC, 0x2019},
    {"hebrew", 0x203E, 0x00AF},
    {"koi8u", 0x2022, 0x2219},
    // IBM's tables move three control characters about; the server keeps them in place.
    {"cp850", 0x1A, 0x1C}, {"cp850", 0x1C, 0x7F}, {"cp850", 0x7F, 0x1A},
    {"cp852", 0x1A, 0x1C}, {"cp852", 0x1C, 0x7F}, {"cp852", 0x7F, 0x1A},
    {"cp866", 0x1A, 0x1C}, {"cp866", 0x1C, 0x7F}, {"cp866", 0x7F, 0x1A},
    {"cp866", 0x207F, 0x2116}, {"cp866", 0x00B2, 0x00A4},
};

bool isUtf8Name(const QString& name)
{
    return name == QLatin1String("utf8") || name == QLatin1String("utf8mb3") ||
           name == QLatin1String("utf8mb4");
}

QString normalised(const QString& name)
{
    return name.trimmed().toLower();
}

constexpr auto kStateless = QStringConverter::Flag::Stateless;

} // namespace

TWireCharset::TWireCharset() : m_name(QStringLiteral("utf8mb4")) {}

TWireCharset::~TWireCharset() = default;

TWireCharset::TWireCharset(const TWireCharset& other)
    : m_name(other.m_name), m_codec(other.m_codec), m_fixups(other.m_fixups), m_valid(other.m_valid),
      m_utf8(other.m_utf8)
{
}

TWireCharset& TWireCharset::operator=(const TWireCharset& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_codec = other.m_codec;
        m_fixups = other.m_fixups;
        m_valid = other.m_valid;
        m_utf8 = other.m_utf8;
        m_decoder.reset();
    }
    return *this;
}

QString TWireCharset::CodecName(const QString& mysqlName)
{
    const QString name = normalised(mysqlName);
    if (isUtf8Name(name))
        return QStringLiteral("UTF-8");
    for (const CharsetCodec& c : kCodecs)
        if (name == QLatin1String(c.mysql))
            return QString::fromLatin1(c.codec);
    return QString();
}

TWireCharset TWireCharset::ForName(const QString& mysqlName)
{
    TWireCharset cs;
    cs.m_name = normalised(mysqlName);
    cs.m_utf8 = isUtf8Name(cs.m_name);
    if (cs.m_utf8)
        return cs;
    cs.m_codec = CodecName(cs.m_name).toLatin1();
    for (const CharFixup& f : kFixups)
        if (cs.m_name == QLatin1String(f.mysql))
            cs.m_fixups.append({f.server, f.codec});
    // Qt reaches most of these codecs through ICU: check that this build has them.
    cs.m_valid = !cs.m_codec.isEmpty() && QStringEncoder(cs.m_codec.constData()).isValid() &&
                 QStringDecoder(cs.m_codec.constData()).isValid();
    return cs;
}

bool TWireCharset::IsSupported(const QString& mysqlName)
{
    return ForName(mysqlName).IsValid();
}

QByteArray TWireCharset::Encode(const QString& text) const
{
    if (m_utf8 || !m_valid)
        return text.toUtf8();
    const QString source = m_fixups.isEmpty() ? text : toCodecCharacters(text);
    QStringEncoder encoder(m_codec.constData(), kStateless);
    QByteArray out = encoder(source);
    if (!encoder.hasError())
        return out;
    // Some character has no code here. The codec would put its own substitute (often a control
    // byte) in its place: write '?' instead, one character at a time. An encoder keeps its
    // error flag, so a fresh one follows every failure.
    out.clear();
    out.reserve(source.size());
    auto piece = std::make_unique<QStringEncoder>(m_codec.constData(), kStateless);
    for (qsizetype i = 0; i < source.size();) {
        const qsizetype n = (source.at(i).isHighSurrogate() && i + 1 < source.size() &&
                             source.at(i + 1).isLowSurrogate())
                                ? 2
                                : 1;
        const QByteArray bytes = (*piece)(QStringView(source).mid(i, n));
        if (piece->hasError()) {
            out += '?';
            piece = std::make_unique<QStringEncoder>(m_codec.constData(), kStateless);
        } else {
            out += bytes;
        }
        i += n;
    }
    return out;
}

QString TWireCharset::Decode(const char* data, qsizetype length) const
{
    if (m_utf8 || !m_valid)
        return QString::fromUtf8(data, length);
    if (!m_decoder)
        m_decoder = std::make_unique<QStringDecoder>(m_codec.constData(), kStateless);
    QString text = (*m_decoder)(QByteArrayView(data, length));
    if (!m_fixups.isEmpty()) {
        for (QChar& ch : text)
            for (const Fixup& f : m_fixups)
                if (ch.unicode() == f.codec) {
                    ch = QChar(f.server);
                    break;
                }
    }
    return text;
}

QString TWireCharset::toCodecCharacters(const QString& text) const
{
    QString out = text;
    for (QChar& ch : out) {
        bool known = false;
        for (const Fixup& f : m_fixups) {
            // '\' keeps its single byte: it escapes in string literals.
            if (ch.unicode() == f.server && f.server != u'\\') {
                ch = QChar(f.codec);
                known = true;
                break;
            }
        }
        if (known)
            continue;
        for (const Fixup& f : m_fixups) {
            if (ch.unicode() == f.codec) {
                bool alsoServer = false;
                for (const Fixup& g : m_fixups)
                    alsoServer = alsoServer || g.server == f.codec;
                if (!alsoServer)
                    ch = u'?';  // the codec has it, the server's set has not
                break;
            }
        }
    }
    return out;
}
