/*
 * Converts editor text to file bytes and back under a line-break format, an encoding and a
 * charset, and reads and writes whole files that way. Resolve fills the three settings; LoadFile
 * then passes the file's bytes through Decode, and SaveFile passes the text through Encode. Line
 * breaks are converted only when writing, so Decode returns them as the file has them.
 */
#include "editor/EditorTextFile.h"

#include "driver/WireCharset.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/TextHelpers.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

TEditorTextFormat TEditorTextFormat::Resolve(const QString& connFormat, const QString& connEncoding,
                                             const QString& connCharset)
{
    // Each value is chosen on its own: a connection may set the encoding and still take line
    // breaks and charset from the user's options.
    const auto pick = [](const QString& conn, const QString& name, const QString& def) {
        return conn.isEmpty() ? ReadUserString(name, def, OptionsKey) : conn;
    };
    TEditorTextFormat f;
    f.LineBreak = LineBreakIndex(pick(connFormat, opt::EditorFormat, QStringLiteral("Default")));
    f.Encoding = EncodingIndex(pick(connEncoding, opt::EditorEncoding, QStringLiteral("ANSI")));
    f.Charset = CharsetToFontCharset(pick(connCharset, opt::EditorCharset, QStringLiteral("Default")));
    return f;
}

QString TEditorTextFormat::LineBreakText() const
{
    switch (LineBreak) {
    case 1:
        return QStringLiteral("\r\n");
    case 3:
        return QStringLiteral("\r");
    default:
        return QStringLiteral("\n");
    }
}

QString TEditorTextFormat::AnsiCharsetName(int fontCharset)
{
    switch (fontCharset) {
    case 0:
    case 2:
        return QStringLiteral("latin1");
    case 77:
        return QStringLiteral("macroman");
    case 128:
        return QStringLiteral("sjis");
    case 129:
        return QStringLiteral("euckr");
    case 134:
        return QStringLiteral("gbk");
    case 136:
        return QStringLiteral("big5");
    case 161:
        return QStringLiteral("greek");
    case 162:
        return QStringLiteral("latin5");
    case 177:
        return QStringLiteral("hebrew");
    case 178:
        return QStringLiteral("cp1256");
    case 186:
        return QStringLiteral("cp1257");
    case 204:
        return QStringLiteral("cp1251");
    case 222:
        return QStringLiteral("tis620");
    case 238:
        return QStringLiteral("cp1250");
    case 255:
        return QStringLiteral("cp850");
    // Codes with no case of their own, the default charset 1 among them, are written as UTF-8.
    default:
        return QStringLiteral("utf8mb4");
    }
}

QByteArray TEditorTextFormat::Encode(const QString& input) const
{
    QString text = input;
    if (LineBreak != 0) {
        // All breaks become LF first, so that CR LF counts as one break and not two. With
        // LineBreak 1, "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (LineBreak != 2)
            text.replace(QLatin1Char('\n'), LineBreakText());
    }
    switch (Encoding) {
    case 1: {
        QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return enc.encode(text);
    }
    case 2: {
        QStringEncoder enc(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
        return enc.encode(text);
    }
    case 3:
        return text.toUtf8();
    default: {
        const TWireCharset cs = TWireCharset::ForName(AnsiCharsetName(Charset));
        // A charset that the wire charset lookup does not know falls back to UTF-8, here and in
        // Decode, so both directions agree.
        return cs.IsValid() ? cs.Encode(text) : text.toUtf8();
    }
    }
}

QString TEditorTextFormat::Decode(const QByteArray& bytes) const
{
    // The marks are tested before Encoding is looked at and are cut off, so they never show up as
    // a character in the text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return dec.decode(bytes.mid(2));
    }
    switch (Encoding) {
    case 1: {
        QStringDecoder dec(QStringConverter::Utf16LE);
        return dec.decode(bytes);
    }
    case 2: {
        QStringDecoder dec(QStringConverter::Utf16BE);
        return dec.decode(bytes);
    }
    case 3:
        return QString::fromUtf8(bytes);
    default: {
        const TWireCharset cs = TWireCharset::ForName(AnsiCharsetName(Charset));
        return cs.IsValid() ? cs.Decode(bytes) : QString::fromUtf8(bytes);
    }
    }
}

bool TEditorTextFormat::LoadFile(const QString& path, QString& text, QString* error) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // `text` is assigned only after the file has opened; on failure the caller's string is
    // unchanged.
    text = Decode(file.readAll());
    return true;
}

bool TEditorTextFormat::SaveFile(const QString& path, const QString& text, QString* error) const
{
    QSaveFile file(path);
    // The conditions run in this order and stop at the first failure. The target is replaced only
    // by commit, so a failed write leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(Encode(text)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
