#pragma once
// Literals of stored text that bring back every byte: a value of a column in any character set
// is written into a UTF-8 script either as a plain string (when converting it to utf8mb4 and
// back gives the same bytes) or as the set's introducer with its bytes in hexadecimal.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

/// Static helpers; none talks to a server.
class MySQLValueText {
public:
    /// True for utf8, utf8mb3 and utf8mb4, and for an empty name (the server's own text).
    static bool IsUtf8Charset(const QString& charset);
    /// True when the bytes are well-formed UTF-8 (at most four bytes a character, no surrogates).
    static bool IsValidUtf8(QByteArrayView bytes);
    /// The value as UTF-8 text when bytes stored in `charset` (MySQL's name) convert to utf8mb4
    /// and back unchanged, judged by the server's own tables; false when that is not certain.
    static bool ToUtf8(const QString& charset, QByteArrayView bytes, QByteArray* utf8);
    /// Appends a literal that stores exactly `bytes` in a column of `charset` when a script in
    /// UTF-8 (SET NAMES utf8mb4) runs it: a plain string in single quotes, quotes and
    /// backslashes doubled and nothing else escaped, when ToUtf8 holds and the text has no
    /// control character but tab and line feed; otherwise _charset X'..'. Quotes are doubled,
    /// never escaped, so the literal ends at the same place with or without NO_BACKSLASH_ESCAPES;
    /// its backslashes are written for a session without it (the mode a script sets).
    static void AppendTextLiteral(QByteArray& out, const QString& charset, QByteArrayView bytes);
    static QString TextLiteral(const QString& charset, QByteArrayView bytes);
    /// Appends _charset X'..' (binary for an empty name).
    static void AppendHexLiteral(QByteArray& out, const QString& charset, QByteArrayView bytes);
};
