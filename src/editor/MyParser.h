#pragma once
// The MySQL lexer: cuts SQL text into tokens (blanks, comments, strings, quoted names,
// symbols, identifiers and keywords, numbers) for the script splitter and for "&name" macro
// scanning. The texts of all tokens, read with blanks and comments kept and quotes included,
// concatenate back to the input exactly.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <exception>

/// The lexer's one failure: a character it has no rule for (a control character outside
/// strings, quoted names and comments).
class EParserError : public std::exception {
public:
    EParserError(const QString& message, qint64 position);
    const char* what() const noexcept override { return m_utf8.constData(); }
    /// The message, "Parser: The unknown symbol '...'  $XXXX".
    QString Message() const { return m_message; }
    /// 0-based position of the offending character in the lexer's text.
    qint64 Position() const { return m_position; }
    /// 1-based line and column of the character in a script (0 when not known).
    qint64 Line() const { return m_line; }
    qint64 Column() const { return m_column; }
    void SetLocation(qint64 position, qint64 line, qint64 column)
    {
        m_position = position;
        m_line = line;
        m_column = column;
    }

private:
    QString m_message;
    QByteArray m_utf8;
    qint64 m_position;
    qint64 m_line = 0;
    qint64 m_column = 0;
};

/// One "&name" reference found in a text.
struct TMacroReference {
    QString Name;          ///< the name as written
    qsizetype Start = 0;   ///< 0-based position of the "&"
    qsizetype Length = 0;  ///< length of "&" and the name
};

class TMyParser {
public:
    // Token codes returned by GetNext.
    static constexpr int lexEnd = 0;        ///< end of text
    static constexpr int lexSymbol = -102;  ///< a symbol character without a code of its own
    static constexpr int lexIdent = -103;   ///< identifier, non-keyword or quoted identifier
    static constexpr int lexNumber = -105;  ///< digits, optionally "." and digits
    static constexpr int lexString = -106;  ///< a quoted string
    static constexpr int lexBlank = -107;   ///< a run of blanks (only when OmitBlank is off)
    static constexpr int lexComment = -108; ///< a line or block comment (only when OmitComment is off)

    // Codes of the keywords and symbols the splitter looks at.
    static constexpr int kwBegin = 103;
    static constexpr int kwEnd = 108;
    static constexpr int kwFor = 111;
    static constexpr int kwCreate = 1002;
    static constexpr int kwDelimiter = 1004;
    static constexpr int kwFunction = 1009;
    static constexpr int kwProcedure = 1013;
    static constexpr int kwReplace = 1014;
    static constexpr int kwTrigger = 1019;
    static constexpr int kwOr = 130;
    static constexpr int symSlash = 6;
    static constexpr int symSemicolon = 7;

    /// A lexer over `text`, positioned at its start, with the default settings: blanks
    /// skipped, keywords upper-cased, strings without their quotes, comments returned.
    explicit TMyParser(const QString& text = QString());

    /// Replaces the text and goes back to its start.
    void SetText(const QString& text);
    /// Back to the start of the text: positions and line counters reset.
    void ToBegin();
    /// Continues reading at the 0-based position `pos`, treated as the start of a line
    /// when `atLineStart` (used to resume after a partial read).
    void SetPosition(qint64 pos, bool atLineStart = true);

    /// Reads the next token; returns its code and puts its text in `lexem`.
    int GetNext(QString& lexem);
    /// GetNext without the text.
    int GetNextCode();
    /// Steps back so that the last token is read again (line counters are not put back).
    void Back();
    /// Reads tokens until one has the code `code` or the text ends; returns it or 0.
    int ToLexem(int code);
    /// Reads tokens (keywords taken as identifiers) until one equals `lexem`, letter case
    /// ignored for ASCII letters; returns whether one was found.
    bool ToLexem(const QString& lexem);

    // Positions, 0-based.
    qint64 CurrPos() const { return m_pos; }            ///< next unread character
    qint64 PrevPos() const { return m_oldPos; }         ///< where the last call started
    qint64 PrevPrevPos() const { return m_oldOldPos; }  ///< where the call before it started
    qint64 CurrLine() const { return m_currLine; }      ///< line breaks passed so far
    qint64 PrevLine() const { return m_prevLine; }      ///< CurrLine when the last call started
    qint64 CurrCol() const { return m_pos - m_currBegLine; }   ///< column of CurrPos
    qint64 PrevCol() const { return m_oldPos - m_prevBegLine; } ///< column where the last token starts

    /// Start and length of the last token's span in the text (quotes and comment marks
    /// included); the span of a blank or comment token when those are returned.
    qint64 TokenStart() const { return m_tokStart; }
    qint64 TokenLength() const { return m_tokEnd - m_tokStart; }
    /// True when the last string, quoted name or block comment ran to the end of the text
    /// without its closing mark.
    bool TokenUnterminated() const { return m_unterminated; }

    bool OmitBlank() const { return m_omitBlank; }
    void SetOmitBlank(bool v) { m_omitBlank = v; }
    bool OmitComment() const { return m_omitComment; }
    void SetOmitComment(bool v) { m_omitComment = v; }
    bool Uppered() const { return m_uppered; }
    void SetUppered(bool v) { m_uppered = v; }
    bool QuotedString() const { return m_quotedString; }
    void SetQuotedString(bool v) { m_quotedString = v; }
    /// Kept for compatibility: this lexer always counts line breaks inside strings.
    bool AdvancedStringParsing() const { return m_advancedStringParsing; }
    void SetAdvancedStringParsing(bool v) { m_advancedStringParsing = v; }
    /// Whether a backslash escapes the next character inside strings (on by default; off
    /// for a session whose sql_mode has NO_BACKSLASH_ESCAPES). Back-quoted names never
    /// take escapes.
    bool BackslashEscapes() const { return m_backslashEscapes; }
    void SetBackslashEscapes(bool v) { m_backslashEscapes = v; }
    /// Whether double quotes enclose names (lexIdent, no escapes inside) rather than strings,
    /// as for a session whose sql_mode has ANSI_QUOTES; off by default.
    bool AnsiQuotes() const { return m_ansiQuotes; }
    void SetAnsiQuotes(bool v) { m_ansiQuotes = v; }

    /// Opening and closing marks of block comments.
    QString CommentBegin = QStringLiteral("/*");
    QString CommentEnd = QStringLiteral("*/");
    /// Decimal separator inside numbers (fixed, so that tokens never depend on the locale).
    QChar DecSeparator = QLatin1Char('.');

    /// The symbol table ("*", "=", ":", ",", ".", "/", ";" with codes 1 to 7).
    static const QStringList& SymbolLexems();
    /// The keyword table, sorted; KeywordCode gives each entry's code.
    static const QStringList& KeywordLexems();
    /// Code of a keyword (ASCII letter case ignored), or 0 when the text is no keyword.
    static int KeywordCode(QStringView text);
    /// Code of a symbol character from the symbol table, or lexSymbol.
    static int SymbolCode(QChar c);

    // Clause keywords of a SELECT, in the order in which the clauses stand.
    /// Index of `code` in the clause list, -1 when it is no clause keyword.
    int PosClauseLexem(int code) const;
    bool IsClauseLexem(int code) const { return PosClauseLexem(code) != -1; }
    /// -2 if either code is no clause keyword, else 1, -1 or 0 as Code1's clause comes
    /// after, before or at Code2's.
    int CompareClauseLexems(int code1, int code2) const;

    /// True for every code but lexString: a "&" of that code may start a macro reference.
    bool IsMacroAllowed(int code) const { return code != lexString; }
    bool IsNumericMacroNameAllowed() const { return false; }
    bool IsSelectModifier(int code) const { return code == 100; }
    bool IsFunctionOrConst(const QString& upperedName) const { return upperedName == QLatin1String("NULL"); }
    bool IsQuasiColumn(const QString&) const { return false; }

    // Character classes.
    static bool IsBlankChar(QChar c) { const ushort u = c.unicode(); return u == 32 || u == 9 || u == 10 || u == 13; }
    static bool IsSymbolChar(QChar c);
    static bool IsLetterChar(QChar c);
    static bool IsDigitChar(QChar c) { const ushort u = c.unicode(); return u >= '0' && u <= '9'; }
    static bool IsStringQuoteChar(QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); }
    static bool IsIdentQuoteChar(QChar c) { return c == QLatin1Char('`'); }

    /// The "&name" macro references of `text`: a "&" token followed directly by an
    /// identifier or keyword. With `operatorAware`, a "&" right after an operand (an
    /// identifier character, a digit, a closing bracket or quote, or another "&") is the
    /// bitwise operator and no reference. References inside strings, quoted names and
    /// comments never count.
    static QList<TMacroReference> ScanMacros(const QString& text, bool operatorAware, bool backslashEscapes = true);
    /// `text` with every reference replaced by its value from `values` (names compared
    /// ignoring letter case); references without a value are listed in `missing` and left
    /// in place.
    static QString ExpandMacros(const QString& text, const QHash<QString, QString>& values,
                                bool operatorAware, QStringList* missing = nullptr,
                                bool backslashEscapes = true);

private:
    int readLexem();
    bool lineCommentAt(qint64 p) const;
    void skipToQuote(QChar quote, bool escapes);
    void countBreak(qint64& p);
    [[noreturn]] void unknownSymbol(QChar c);

    QString m_text;
    const QChar* m_data = nullptr;
    qint64 m_length = 0;
    qint64 m_pos = 0;
    qint64 m_oldPos = 0;
    qint64 m_oldOldPos = 0;
    qint64 m_currLine = 0;
    qint64 m_prevLine = 0;
    qint64 m_currBegLine = 0;
    qint64 m_prevBegLine = 0;
    qint64 m_tokStart = 0;
    qint64 m_tokEnd = 0;
    qint64 m_spanStart = 0;   // text span of the token (strings without quotes when asked)
    qint64 m_spanEnd = 0;
    bool m_unterminated = false;
    bool m_omitBlank = true;
    bool m_omitComment = false;
    bool m_uppered = true;
    bool m_quotedString = false;
    bool m_advancedStringParsing = false;
    bool m_backslashEscapes = true;
    bool m_ansiQuotes = false;
    bool m_omitKeywords = false;
    QString m_desiredLexem;
};
