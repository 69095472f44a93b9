#pragma once
// The editor text settings (line-break format, encoding, charset) and the loading and saving
// of editor files with them. Plain logic: no widget.
#include <QByteArray>
#include <QString>

struct TEditorTextFormat {
    /// 0 keep the text's own line breaks, 1 CR LF ("Windows (CR/NL)"), 2 LF ("Unix (CR)"),
    /// 3 CR alone ("Macintosh (NL)").
    int LineBreak = 0;
    /// 0 "ANSI" (the code page of Charset; UTF-8 for the default charset), 1 UTF-16 LE,
    /// 2 UTF-16 BE, 3 UTF-8.
    int Encoding = 0;
    /// The font charset code of the editor charset (CharsetToFontCharset).
    int Charset = 1;

    /// The settings from the connection's values, each falling back to its Options value
    /// ("Editor Format", "Editor Encoding", "Editor Charset") when empty.
    static TEditorTextFormat Resolve(const QString& connFormat, const QString& connEncoding,
                                     const QString& connCharset);
    /// The line break written for new lines ("\n" for 0 and 2, "\r\n" for 1, "\r" for 3).
    QString LineBreakText() const;
    /// The MySQL character set name used for "ANSI" files of a font charset code.
    static QString AnsiCharsetName(int fontCharset);

    /// The text as file bytes: line breaks converted (unless LineBreak is 0), encoded; UTF-16
    /// files start with their byte-order mark, UTF-8 ones have none.
    QByteArray Encode(const QString& text) const;
    /// File bytes as text: a byte-order mark wins over Encoding; malformed bytes become U+FFFD,
    /// NUL characters are kept.
    QString Decode(const QByteArray& bytes) const;

    /// Reads a file; false with `error` set when it cannot be read.
    bool LoadFile(const QString& path, QString& text, QString* error = nullptr) const;
    /// Writes a file atomically; false with `error` set when it cannot be written.
    bool SaveFile(const QString& path, const QString& text, QString* error = nullptr) const;
};
