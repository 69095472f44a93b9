#pragma once
// Conversion between QString and the bytes of a connection's character set.
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class QStringDecoder;

/// The character set a session talks on the wire, with the converter for it. MySQL names its
/// character sets its own way ("latin1" is Windows-1252, "sjis" is Shift_JIS, "koi8r" is
/// KOI8-R): ForName maps them to codecs. UTF-8 sets take a fast path. A copy shares nothing
/// with the original, so each holder (a connection, a query) converts on its own; one object
/// is used by one thread at a time, as the connection it belongs to.
class TWireCharset {
public:
    /// utf8mb4.
    TWireCharset();
    ~TWireCharset();
    TWireCharset(const TWireCharset& other);
    TWireCharset& operator=(const TWireCharset& other);

    /// The converter for a MySQL character set name (case and blanks ignored); not valid when
    /// there is no codec for it ("binary", "ucs2", an unknown name).
    static TWireCharset ForName(const QString& mysqlName);
    /// The codec name for a MySQL character set name, empty when there is none.
    static QString CodecName(const QString& mysqlName);
    /// True when a session can talk this character set with a working converter.
    static bool IsSupported(const QString& mysqlName);

    QString Name() const { return m_name; }     ///< the MySQL name, lower case
    bool IsValid() const { return m_valid; }    ///< a converter exists
    bool IsUtf8() const { return m_utf8; }      ///< utf8, utf8mb3 or utf8mb4

    /// The text in this character set; a character it lacks becomes '?', as the server does.
    QByteArray Encode(const QString& text) const;
    /// Bytes of this character set as text (a malformed sequence gives U+FFFD).
    QString Decode(const char* data, qsizetype length) const;
    QString Decode(const QByteArray& bytes) const { return Decode(bytes.constData(), bytes.size()); }

private:
    struct Fixup {
        char16_t server;  // the character the server reads
        char16_t codec;   // the one the codec reads from the same bytes
    };
    QString toCodecCharacters(const QString& text) const;

    QString m_name;
    QByteArray m_codec;
    QList<Fixup> m_fixups;
    bool m_valid = true;
    bool m_utf8 = true;
    mutable std::unique_ptr<QStringDecoder> m_decoder;
};
