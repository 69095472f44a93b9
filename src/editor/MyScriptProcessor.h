#pragma once
// The statement splitter of the script runner: reads a script (a text, bytes, or a file of any
// size in one pass) and hands out its statements one by one, each exactly as written, byte for
// byte. It works on the script's bytes as they are, so that text which is not valid in any
// character set is kept and sent unchanged. It honours the DELIMITER command, keeps the bodies
// of stored routines, triggers and events whole across their own compound statements, follows
// the session's sql_mode for how strings are read, and skips statements that hold nothing but
// comments.
#include "editor/MyParser.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <vector>

class QIODevice;

/// One "&name" reference of a statement (positions in TScriptStatement::Bytes).
struct TScriptMacro {
    QString Name;          ///< the name as written
    qsizetype Start = 0;   ///< byte position of the "&"
    qsizetype Length = 0;  ///< bytes of "&" and the name
};

/// One statement split off a script.
struct TScriptStatement {
    QString SQL;              ///< the text to send, unchanged (no delimiter); empty with SetBytesOnly
    int StatementType = 0;    ///< TMyScriptProcessor::stOrdinary, stDelimiter or stBlock
    bool Omit = false;        ///< a DELIMITER command: seen by the runner, never sent
    QString FirstWord;        ///< the first identifier or keyword, upper-cased
    qint64 StartOffset = 0;   ///< 0-based character offset of the text in the script
    qint64 StartLine = 1;     ///< 1-based line of the first SQL token (comments before it skipped)
    qint64 StartColumn = 1;   ///< 1-based column of that token, counted in characters
    bool EndsInLineComment = false;  ///< the text ends inside a "--" or "#" comment
    /// Set when the statement cannot be sent: an unterminated string, quoted name, comment
    /// or block, or a DELIMITER command without a usable value. Says where the problem starts.
    QString Error;

    QByteArray Bytes;         ///< the statement's bytes exactly as in the script
    qint64 StartByte = 0;     ///< 0-based byte offset of Bytes in the script
    /// The server reads this text as one statement, exactly as split here: no ";" outside
    /// strings and comments, no compound statement, nothing that changes how later text is read.
    bool Batchable = false;
    bool ChangesSqlMode = false;    ///< a SET naming sql_mode (executable comments included)
    bool ChangesCharset = false;    ///< SET NAMES / CHARACTER SET / character_set_...
    bool ChangesSettings = false;   ///< a SET of session settings (not PASSWORD, not STATEMENT)
    bool MayCreateTemporary = false; ///< CREATE ... TEMPORARY
    bool ReadOnly = false;          ///< starts with SELECT, SHOW, DESCRIBE, DESC or EXPLAIN and writes nothing obvious
    QList<TScriptMacro> Macros;     ///< "&name" references: "&" and a name where no operand stands before it
    /// A command of the mariadb client (type stClient): its long name in lower case ("use",
    /// "source", "status"...) and its argument as written, the delimiter after it removed.
    QString ClientCommand;
    QString ClientArgument;
};

class TMyScriptProcessor {
public:
    static constexpr int stOrdinary = 0;
    static constexpr int stDelimiter = 1;  ///< a DELIMITER command
    /// A command of the mariadb client other than DELIMITER: a line that starts a statement with
    /// its long name ("use db", "source f.sql", "status"), or a backslash command anywhere in
    /// code ("\\u db", "\\s"). Never sent as SQL; "\\g", "\\G" end a statement and "\\c" drops
    /// the text before it, as in the client, and are no statements of their own.
    static constexpr int stClient = 2;
    static constexpr int stBlock = 0x8000; ///< CREATE PROCEDURE, FUNCTION, TRIGGER, EVENT or PACKAGE

    TMyScriptProcessor();

    /// The script's own delimiter (the runner's Delimiter property); also the delimiter in
    /// force until a DELIMITER command changes it. Takes effect at the next SetText/SetDevice.
    void SetDelimiter(const QString& delimiter);
    QString Delimiter() const { return m_prop; }
    /// The delimiter in force at the current point of the script.
    QString CurrDelimiter() const { return m_cur; }
    /// Whether a backslash escapes the next character inside strings (the session's
    /// sql_mode without NO_BACKSLASH_ESCAPES). May change between statements.
    void SetBackslashEscapes(bool on) { m_backslashEscapes = on; }
    /// Whether double quotes enclose names, as under sql_mode ANSI_QUOTES (no escapes inside).
    void SetAnsiQuotes(bool on) { m_ansiQuotes = on; }
    /// The character set the server reads the script's bytes in (MySQL's name): in sets whose
    /// characters may hold bytes of ASCII punctuation (sjis, cp932, gbk, big5, gb18030) those
    /// bytes never end a string or a statement. May change between statements.
    void SetCharset(const QString& mysqlName);
    /// Leave TScriptStatement::SQL empty (the runner works on Bytes).
    void SetBytesOnly(bool on) { m_bytesOnly = on; }

    /// Splits `text`, held whole (its bytes are its UTF-8 form; offsets count UTF-16 units).
    void SetText(const QString& text);
    /// Splits `bytes` as they are, held whole.
    void SetBytes(const QByteArray& bytes);
    /// Splits what `device` delivers, as it is, reading it in chunks: memory stays bounded by
    /// the largest statement. `encoding` only decodes TScriptStatement::SQL. The device must
    /// stay open while splitting.
    void SetDevice(QIODevice* device, QStringConverter::Encoding encoding = QStringConverter::Utf8);

    /// Bytes read from a device at a time (at least 1; 1 MiB by default).
    void SetChunkSize(qint64 bytes) { m_chunk = qMax<qint64>(1, bytes); }

    /// The next statement; false when the script is used up.
    bool NextStatement(TScriptStatement& statement);

    /// Line (1-based) of the statement splitting stopped at last.
    qint64 Line() const { return m_stmtLine; }

private:
    enum Mode { mdCode, mdString, mdLineComment, mdBlockComment };
    enum TokenKind { tkNone, tkWord, tkQuoted, tkNumber, tkSymbol };

    void reset();
    void startStatement();
    bool fill();
    bool need(qint64 abs, qint64 n);
    uchar at(qint64 abs) const { return uchar(m_buf.at(abs - m_base)); }
    qint64 end() const { return m_base + m_buf.size(); }
    int mbLength(qint64 abs) const;
    void advanceLinesTo(qint64 abs);
    bool lineStartBefore(qint64 abs);
    QString position(qint64 abs);
    void emitStatement(qint64 textEnd, TScriptStatement& st, bool atEnd);
    void noteWord(qint64 start, qint64 stop);
    void noteSymbol(uchar c, qint64 pos);
    void noteSignificant(TokenKind kind, qint64 pos);
    bool exprContext();
    bool stmtContext();
    const QByteArray& prevWord();
    void popBlock(char kind);
    qint64 lineEnd(qint64 from, bool toDelimiter, qint64* afterDelimiter);
    QByteArray delimiterValue(qint64* at);
    void delimiterStatement(qint64 start, qint64 stop, const QByteArray& value, TScriptStatement& st);
    bool clientCommand(qint64 start, qint64 argStart, const QString& name, bool shortForm, TScriptStatement& st);
    void makeClientCommand(TScriptStatement& st, const QString& name, const QByteArray& argument);
    const struct TClientCommandInfo* commandText(const QByteArray& text, QByteArray* argument) const;

    QString m_prop = QStringLiteral(";");
    QString m_cur = QStringLiteral(";");
    QByteArray m_curBytes = QByteArrayLiteral(";");
    bool m_backslashEscapes = true;
    bool m_ansiQuotes = false;
    bool m_bytesOnly = false;
    int m_charsetKind = 0;   // 0 UTF-8, 1 single byte, 2.. multibyte kinds
    qint64 m_chunk = qint64(1) << 20;

    // Input.
    QIODevice* m_device = nullptr;
    QStringConverter::Encoding m_encoding = QStringConverter::Utf8;
    bool m_textInput = false;
    QByteArray m_buf;
    bool m_eof = true;
    qint64 m_base = 0;          // script offset of m_buf[0]
    qint64 m_linePos = 0;       // script offset up to which lines are counted
    qint64 m_line = 0;          // 0-based line at m_linePos
    qint64 m_lineChars = 0;     // characters from the line's start to m_linePos
    qint64 m_chars = 0;         // characters (UTF-16 units for a text) before m_linePos
    bool m_lastWasCR = false;

    // Scanner.
    Mode m_mode = mdCode;
    uchar m_quote = 0;
    bool m_escapes = false;
    bool m_execComment = false;  // inside "/*!...*/": its content is code
    bool m_sawExecComment = false; // the statement holds an executable comment: never batched
    qint64 m_scan = 0;           // next byte to read (script offset)
    qint64 m_openedAt = -1;      // start of the open string or comment
    bool m_atLineStart = true;   // only blanks since the last line break
    bool m_skipLine = false;     // in a "--" line the client drops

    // The statement being collected.
    bool m_inStatement = false;
    qint64 m_stmtStart = 0;      // where its text starts
    qint64 m_firstToken = -1;    // its first SQL token
    bool m_hasContent = false;
    int m_significant = 0;
    bool m_quit = false;         // "quit", "exit" or "\\q": the script ends there
    QString m_firstWord;
    QString m_secondWord;
    bool m_lineCommentOpen = false;
    bool m_innerSemicolon = false;
    bool m_compoundStart = false;
    bool m_label = false;
    bool m_block = false;
    int m_headerTokens = 0;
    bool m_headerDone = false;
    std::vector<char> m_open;    // open compound statements of a block: B C c I L
    bool m_pendingEnd = false;
    char m_pendingKeyword = 0;   // I/R: an IF or REPEAT waiting for its next token
    bool m_pendingStmtContext = false;
    TokenKind m_prevKind = tkNone;
    QByteArray m_prevWord;       // upper-cased, when the previous token was a word (read lazily)
    qint64 m_prevWordStart = 0;
    qint64 m_prevWordLength = 0;
    bool m_wordsMatter = false;  // later words of this statement decide something
    uchar m_prevSymbol = 0;
    bool m_sawSqlMode = false;
    bool m_sawCharset = false;
    bool m_sawTemporary = false;
    bool m_writes = false;
    QList<TScriptMacro> m_macros;
    qint64 m_ampAt = -1;         // a "&" that may start a macro reference
    QString m_unterminatedWhat;
    qint64 m_unterminatedAt = -1;
    qint64 m_stmtLine = 1;
};
