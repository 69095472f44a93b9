/*
 * Judges and formats raw byte values without touching a widget. The functions are static and share
 * no state, so they can be called in any order. A viewer asks for the image kind first and then
 * whether that kind can be drawn; hex rows are formatted one at a time, on demand. The file
 * functions report failure through their result and an optional error text.
 */
#include "data/BlobViewer.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

TBlobImageKind TBlobView::ImageKind(const QByteArray& bytes)
{
    // The length is tested first, so a short or empty value simply fails to match. The magic's
    // length is passed explicitly because some signatures contain zero bytes, where a C string
    // would end.
    const auto at = [&](qsizetype offset, const char* magic, qsizetype length) {
        return bytes.size() >= offset + length && bytes.mid(offset, length) == QByteArray(magic, length);
    };
    if (at(0, "BM", 2))
        return TBlobImageKind::Bitmap;
    if (at(0, "\x00\x00\x01\x00", 4))
        return TBlobImageKind::Icon;
    if (at(0, "\xD7\xCD", 2) || at(0, "\x01\x00", 2))
        return TBlobImageKind::Metafile;
    if (at(6, "JFIF", 4) || at(6, "Exif", 4))
        return TBlobImageKind::Jpeg;
    return TBlobImageKind::None;
}

bool TBlobView::ShowsPicture(TBlobImageKind kind)
{
    return kind == TBlobImageKind::Bitmap || kind == TBlobImageKind::Icon || kind == TBlobImageKind::Jpeg;
}

QString TBlobView::HexLine(const QByteArray& bytes, qsizetype row)
{
    const qsizetype from = row * BytesPerRow;
    // For 20 bytes, row 1 starts at 16 and holds 4; a row past the end is clamped to 0 and prints
    // only its offset and padding.
    const qsizetype count = qBound(qsizetype(0), bytes.size() - from, qsizetype(BytesPerRow));
    QString line = QStringLiteral("0x%1 ").arg(quint64(from), 8, 16, QLatin1Char('0'));
    QString chars;
    for (qsizetype i = 0; i < BytesPerRow; ++i) {
        if (i < count) {
            const auto b = static_cast<unsigned char>(bytes[from + i]);
            line += QStringLiteral(" %1").arg(uint(b), 2, 16, QLatin1Char('0'));
            chars += b >= 0x20 && b < 0x7f ? QChar(b) : QLatin1Char('.');
        } else {
            // Three blanks replace " xx", so the character column of a short last row stays
            // aligned.
            line += QStringLiteral("   ");
        }
    }
    return line + QStringLiteral("  ") + chars;
}

QString TBlobView::DialogFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // Pairs are taken two by two; a last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");  // every file, also those without an extension
        // The description's own "(...)" gives way to the patterns in Qt's form.
        static const QRegularExpression shownPatterns(QStringLiteral("\\s*\\([^()]*\\)$"));
        QString description = parts[i];
        description.remove(shownPatterns);
        filters << description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

QString TBlobView::FileFilter()
{
    return DialogFilter(QStringLiteral(
        "JPG File (*.jpg)|*.jpg|Bitmap File (*.bmp)|*.bmp|GIF File (*.gif)|*.gif|Word Document (*.doc)|*.doc|"
        "Excel Document (*.xls)|*.xls|SQL files (*.sql)|*.sql|Html Files (*.html)|*.html|XML files (*.xml)|*.xml|"
        "Plain text files (*.txt)|*.txt|All files|*.*"));
}

bool TBlobView::ReadFileBytes(const QString& path, QByteArray& bytes, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QCoreApplication::translate("TBlobView", "Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    bytes = file.readAll();
    // QByteArray tells null from empty, and an empty file must not pass for a missing value.
    if (bytes.isNull())
        bytes = QByteArray("", 0);
    return true;
}

bool TBlobView::WriteFileBytes(const QString& path, const QByteArray& bytes, QString* error)
{
    QSaveFile file(path);
    // The bytes go to a temporary file that replaces the target only at commit, so a failure at
    // any of the three steps leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QCoreApplication::translate("TBlobView", "Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
