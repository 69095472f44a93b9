#pragma once
// The statement splitter of the script runner: reads a script (a text, or a file of any size
// in one pass) and hands out its statements one by one, each exactly as written. It honours
// the DELIMITER command, keeps stored routine and trigger bodies whole and skips statements
// that hold nothing but comments.
#include "editor/MyParser.h"

#include <QString>
#include <QStringConverter>
#include <QStringDecoder>

class QIODevice;

/// One statement split off a script.
struct TScriptStatement {
    QString SQL;              ///< the text to send, unchanged (no delimiter)
    int StatementType = 0;    ///< TMyScriptProcessor::stOrdinary, stDelimiter or stBlock
    bool Omit = false;        ///< a DELIMITER command: seen by the runner, never sent
    QString FirstWord;        ///< the first identifier or keyword, upper-cased
    qint64 StartOffset = 0;   ///< 0-based character offset in the script
    qint64 StartLine = 1;     ///< 1-based line of the first character
    qint64 StartColumn = 1;   ///< 1-based column of the first character
    bool EndsInLineComment = false;  ///< the text ends inside a "--" or "#" comment
    /// Set when the statement cannot be sent: an unterminated string, quoted name, comment
    /// or block, or a DELIMITER command without a usable value. Says where the problem starts.
    QString Error;
};

class TMyScriptProcessor {
public:
    static constexpr int stOrdinary = 0;
    static constexpr int stDelimiter = 1;  ///< a DELIMITER command
    static constexpr int stBlock = 0x8000; ///< CREATE PROCEDURE, FUNCTION, TRIGGER, EVENT or PACKAGE

    TMyScriptProcessor();

    /// The script's own delimiter (the runner's Delimiter property); also the delimiter in
    /// force until a DELIMITER command changes it. Takes effect at the next SetText/SetDevice.
    void SetDelimiter(const QString& delimiter);
    QString Delimiter() const { return m_prop; }
    /// The delimiter in force at the current point of the script.
    QString CurrDelimiter() const { return m_cur; }
    /// Whether a backslash escapes the next character inside strings (the session's
    /// sql_mode without NO_BACKSLASH_ESCAPES).
    void SetBackslashEscapes(bool on) { m_backslashEscapes = on; }

    /// Splits `text`, held whole.
    void SetText(const QString& text);
    /// Splits what `device` delivers, decoded with `encoding`, reading it in chunks: memory
    /// stays bounded by the largest statement. The device must stay open while splitting.
    void SetDevice(QIODevice* device, QStringConverter::Encoding encoding = QStringConverter::Utf8);

    /// Bytes read from a device at a time (at least 1; 1 MiB by default).
    void SetChunkSize(qint64 bytes) { m_chunk = qMax<qint64>(1, bytes); }

    /// The next statement; false when the script is used up. A character the lexer has no
    /// rule for raises EParserError with its offset in the whole script.
    bool NextStatement(TScriptStatement& statement);

    /// Line (1-based) and column (1-based) of the statement splitting stopped at last.
    qint64 Line() const { return m_stmtLine; }

private:
    enum BlockState { bdStart, bdAfterCreate, bdOr, bdDefinerEq, bdDefinerValue, bdDone };

    void reset();
    void startStatement();
    bool fill();
    void compact();
    void advanceLinesTo(qint64 pos);
    QChar charBefore(qint64 pos) const;
    qint64 findDelimiter(qint64 from, qint64 to, bool& needMore) const;
    bool isWordChar(QChar c) const;
    void noteBlockToken(int code, qint64 start, qint64 end);
    void noteDepthToken(int code, qint64 start, qint64 end);
    QString position(qint64 bufferPos);
    bool emitStatement(qint64 end, TScriptStatement& st, bool atEnd);

    QString m_prop = QStringLiteral(";");
    QString m_cur = QStringLiteral(";");
    bool m_backslashEscapes = true;
    qint64 m_chunk = qint64(1) << 20;

    // Input.
    QIODevice* m_device = nullptr;
    QStringDecoder m_decoder;
    QString m_buf;
    bool m_eof = true;
    bool m_lexerStale = true;
    TMyParser m_lexer;
    QChar m_prevChar;           // the character before m_buf[0]; null at the script's start
    qint64 m_base = 0;          // offset in the script of m_buf[0]
    qint64 m_linePos = 0;       // buffer position whose line is known
    qint64 m_line = 0;          // 0-based line at m_linePos
    qint64 m_lineStart = 0;     // script offset of that line's first character

    // The statement being collected (positions in m_buf).
    bool m_inStatement = false;
    qint64 m_scan = 0;
    qint64 m_stmtStart = 0;
    bool m_hasTokens = false;
    bool m_hasContent = false;
    int m_significant = 0;
    QString m_firstWord;
    bool m_lineCommentOpen = false;
    BlockState m_bd = bdStart;
    bool m_defValueSeen = false;
    bool m_block = false;
    int m_depth = 0;
    bool m_pendingEnd = false;
    qint64 m_unterminatedAt = -1;
    QString m_unterminatedWhat;
    qint64 m_stmtLine = 1;
};
