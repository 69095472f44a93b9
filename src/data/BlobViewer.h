#pragma once
// What the BLOB viewer decides, with no widget: which picture a value holds, the lines of its
// hex dump, its text, and the file-dialog filters in Qt's form.
#include <QByteArray>
#include <QString>

enum class TBlobImageKind { None, Bitmap, Icon, Metafile, Jpeg };

class TBlobView {
public:
    /// The picture kind told by the value's first bytes: "BM" a bitmap, 00 00 01 00 an icon,
    /// D7 CD or 01 00 a metafile, "JFIF" or "Exif" at offset 6 a JPEG; anything else none.
    static TBlobImageKind ImageKind(const QByteArray& bytes);
    /// True for the kinds the viewer shows as a picture (metafiles have no reader here).
    static bool ShowsPicture(TBlobImageKind kind);

    /// Bytes per row of the hex dump.
    static constexpr int BytesPerRow = 16;
    /// Rows of the hex dump of `size` bytes.
    static qsizetype HexRows(qsizetype size) { return (size + BytesPerRow - 1) / BytesPerRow; }
    /// One row: "0x" + the offset in 8 lower-case hex digits, the bytes in lower-case hex
    /// separated by blanks, then the printable characters ('.' for the others).
    static QString HexLine(const QByteArray& bytes, qsizetype row);

    /// A file-dialog filter written as "desc|pattern|desc|pattern" in Qt's form
    /// ("desc (pattern);;desc (pattern)"; several patterns separated by ";" become blanks).
    static QString DialogFilter(const QString& pairs);
    /// The filter of "&Load" and "&Unload".
    static QString FileFilter();

    /// Reads a whole file (an empty file gives an empty, not null, value); false with `error`.
    static bool ReadFileBytes(const QString& path, QByteArray& bytes, QString* error);
    /// Writes a whole file atomically; false with `error`.
    static bool WriteFileBytes(const QString& path, const QByteArray& bytes, QString* error);
};
