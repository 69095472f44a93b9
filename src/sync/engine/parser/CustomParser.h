#pragma once
// Hand-written lexer and parser base of the DDL readers: one-character lookahead over the
// script text, symbol kinds and keywords, statement cutting at a terminator string, errors
// with line and column, and the hand-over of parsed objects to a container.
#include "sync/engine/parser/ParserTypes.h"

class TObjs;
class TDbObj;
class TFldData;
class TStatement;
#include "sync/engine/parser/ResWordList.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <climits>
#include <memory>

/// Base of every DDL parser of the engine.
class TCustomParser : public QObject {
public:
    /// Symbol kinds of the base (a dialect numbers its keywords from 30 upward).
    enum : unsigned char {
        syEOF = 0, syIdent = 1, syFloat = 2, syString = 3, syInteger = 4, syLParen = 5,
        syRParen = 6, syComma = 7, syMinus = 8, syPlus = 9, syStar = 10, sySlash = 11,
        syTerminator = 12, sySemicolon = 13, syEqual = 14, syDot = 15, syColon = 16,
        syConcat = 17, syLess = 18, syGreater = 19, syLessEqual = 20, syGreaterEqual = 21,
        syNotEqual = 22, syEqualEqual = 23, syLBracket = 24, syRBracket = 25, syAt = 26,
        syBackslash = 27, syPercent = 28, syAmpersand = 29,
        // Operator characters that servers print in expressions; kinds of their own above
        // the dialect keywords.
        syExclamation = 100, syTilde = 101, syCaret = 102, syBar = 103
    };

    /// Creates a parser filing into `aObjs` (may be null).
    explicit TCustomParser(TObjs* aObjs);
    virtual ~TCustomParser();
    TCustomParser(const TCustomParser&) = delete;
    TCustomParser& operator=(const TCustomParser&) = delete;

    /// The class name used in messages ("TCustomParser", "TMySQLParser", ...).
    virtual QString ClassName() const { return QStringLiteral("TCustomParser"); }

    /// Parses a whole script into `aObjs`.
    void ParseScript(const QStringList& aScript, TObjs* aObjs);
    /// Parses a whole script into `aObjs`, taking its lines over: each line is let go once it is
    /// in the text the parser reads, so that a large script is never held twice.
    void ParseScript(QStringList&& aScript, TObjs* aObjs);
    /// The statement grammar; the base only reads symbols up to the end of the text.
    virtual void ParseText();
    /// Reports an error at the current position.
    virtual void ErrMsg(const QString& msg);
    /// Records a warning at the current position.
    void WrnMsg(const QString& WrnStr);
    /// Line break, "Script: ", file name, " Line:", line, " Pos:", column counter, line break.
    virtual QString GetScriptInfo() const;
    /// Kind of the current word among the keywords; 1 (identifier) when it is none.
    virtual int FindResWord();
    /// The statement terminator written by generators: ";".
    virtual QString GenTerm() const;
    /// "/* " + text + " */".
    virtual QString GenComment(const QString& aComment) const;
    /// Links dependencies between the parsed objects; empty in the base.
    virtual void Link_Depend();
    /// Display name of a symbol kind.
    virtual QString SymbolName(unsigned char sy) const;

    QString ScriptFileName() const { return fScriptFileName; }             ///< script name used in messages
    void SetScriptFileName(const QString& v) { fScriptFileName = v; }      ///< sets the script name
    int PosX() const { return ChPos - 1; }                                 ///< column of the lookahead character
    int PosY() const { return Line; }                                      ///< current line
    TMsgManager* MsgManager() const { return fMsgMngr.get(); }             ///< messages of the parse
    bool UpdateProgress() const { return fUpdateProgress; }                ///< progress reporting on
    void SetUpdateProgress(bool v) { fUpdateProgress = v; }                ///< switches progress reporting
    QString db_prefix() const;                                             ///< the structure's name prefix
    TObjs* Container() const { return Objs; }                              ///< the receiving container
    TDatabaseType DatabaseType() const { return fDatabaseType; }           ///< dialect

    TErrorMessageEvent OnErrorMessage;     ///< error listener
    TLogNextLineEvent OnLogNextLine;       ///< log listener
    TLogNextLineEvent OnDebugMessage;      ///< debug listener
    TProgressUpdateEvent OnProgressUpdate; ///< progress listener
    TAddStatementEvent OnAddStatement;     ///< statement listener
    TDebugLogOptions DebugLogOptions;      ///< extra log lines

    /// Loads a text (line breaks as given) and reads its first character.
    void LoadText(QString text);
    /// Loads a text whose characters all lie in Latin-1, one byte each (half the memory of a
    /// QString), and reads its first character.
    void LoadLatin1Text(QByteArray text);
    /// Text the last script's parse handed back to the system as it went, in bytes (for tests
    /// and benchmarks).
    qsizetype ReleasedTextBytes() const { return qsizetype(fReleasedBytes); }
    /// Sets how much read text, in bytes, gathers before it is handed back (a whole number of
    /// pages is; tests use little).
    void SetReleaseStep(qsizetype bytes) { fReleaseStep = bytes; }
    /// `count` characters from the 1-based position `pos`; empty without a text.
    QString TextAt(int pos, int count) const;
    /// Characters in the text.
    int TextLength() const { return fHasText ? int(fLen) : 0; }
    /// Sets the statement terminator.
    void SetTermStr(const QString& s);
    /// Links `obj` to `other` (on its column `fieldName`) unless such a link exists.
    void AddDepend(TDbObj* obj, TDbObj* other, const QString& fieldName);

protected:
    virtual void SetDatabaseType(TDatabaseType Value);
    virtual bool CheckTerm();
    virtual void DoProgress();
    virtual void DoLog(const QString& text);
    virtual void DoError(const QString& text);
    virtual void DoDebug(const QString& text);
    virtual void AddStatementText(const QString& aText, TStatType aTyp, const QString& aObjName,
                                  TDbObject aObjType, TDbOperation aOperation, const QString& aOwnName,
                                  TStatement*& Statement);
    virtual void AddStatement(TStatType aTyp, const QString& aObjName, TDbObject aObjType,
                              TDbOperation aOperation, const QString& aOwnName, TStatement*& Statement);
    virtual void AddParsedObj(TDbObj* obj, bool FreeNotAdded);
    virtual void Expect(unsigned char sy);
    virtual void ExpectAndNext(unsigned char sy);
    virtual void NextAndExpect(unsigned char sy);
    virtual void ReadPrecision(TFldData* column);
    /// Reads the next character into the lookahead (inline: it runs once per character).
    void NextCh()
    {
        if (TextExhausted()) {
            ch = 0;
            return;
        }
        const char16_t c = TextCh(ix - 1);
        if (c == u'\n') {
            ++Line;
            ChPos = 0;
            if (StBegPos > fReleaseAt)
                ReleaseReadText();
            DoProgress();
        }
        ch = (c == 26) ? char16_t(u' ') : c;
        ++ix;
        ++ChPos;
    }
    /// The character after the lookahead (0 past the end).
    char16_t PeekCh() const { return CharAt(ix); }
    /// The character after that.
    char16_t PeekCh2() const { return CharAt(ix + 1); }
    virtual qint64 ReadNumber();
    virtual QString ReadQuoted();
    virtual void NextSy();
    virtual void ReadIdent();
    /// Reads a word and sets its kind (the keyword's, else an identifier) and `Ident` (the word as
    /// written); the text of a keyword is shared with its last reading.
    void ReadWord();
    virtual QString ReadParenExpr();
    virtual void SkipToLineEnd();
    virtual void ScanSymbol();
    virtual void BeforeScan();
    virtual void AfterScan();
    virtual bool SkipBlanks();
    virtual void InitResWords();
    virtual bool IsIdentWord(const QString& word) const;
    virtual void MustBeWord(const QString& word);

    /// True when a log line would reach a listener (so that it is worth building).
    bool LogWanted() const;
    /// Moves over `n` characters known to hold no line break (the lookahead moves with it).
    void SkipRun(int n);
    bool TextExhausted() const { return !fHasText || qsizetype(ix) > fLen; }
    char16_t CharAt(int pos) const { return (fHasText && pos >= 1 && pos <= fLen) ? TextCh(pos - 1) : 0; }
    /// The character at the 0-based index \a i of the loaded text.
    char16_t TextCh(qsizetype i) const { return fBytes ? char16_t(uchar(fBytes[i])) : fData[i].unicode(); }
    /// \a n characters of the loaded text from the 0-based index \a i (fewer at its end).
    QString TextMid(qsizetype i, qsizetype n) const;
    /// Reads the loaded text: the statements, then what follows a script (the connection
    /// options a script parser keeps); the text is let go at the end.
    void ParseLoaded(int lineCount, TObjs* aObjs);
    /// Called when a whole script has been read (nothing in the base).
    virtual void AfterParseScript() {}
    static bool IsIdentChar(char16_t c)
    {
        return (c < 128) ? sIdentChars[c] : (c != 0xA0 && c != 0xFEFF && c != 0x3000 && !(c >= 0x2000 && c <= 0x200B));
    }
    static bool IsIdentStart(char16_t c)
    {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 128 && IsIdentChar(c));
    }

    QString fTermStr;
    int fTermStrLen = 0;
    TDatabaseType fDatabaseType = dbAbstract;
    TResWordList* aResWordList = nullptr;
    bool fUpdateProgress = true;
    char16_t ch = 0;
    int fLinesCount = 0;
    int Line = 1;
    int ChPos = 1;
    int ix = 1;
    unsigned char Sy = syEOF;
    QString SyResWord;
    int SyBegPos = 0;
    int SyTokPos = 0; ///< position where the current symbol's own characters begin
    int StBegPos = 0;
    int StEndPos = 0;
    QString fScriptFileName;
    QString Ident;
    qint64 IntVal = 0;
    QString StrVal;
    char16_t StrQuoteCh = 0;
    char16_t StrPrefix = 0; ///< b, x or n before a quoted literal (b'01', x'1F', N'..'); 0 when none
    double FloatVal = 0;
    TObjs* Objs = nullptr;
    /// Statement-level recovery: after the first error of a statement the symbols stop at its
    /// terminator and later errors of the same statement are not reported again.
    bool fResync = false;
    bool fStmtFailed = false;
    std::unique_ptr<TMsgManager> fMsgMngr;
    std::unique_ptr<TResWordList> fResWordList;

private:
    static const bool sIdentChars[128];
    QString fKeywordText[256]; ///< the last text read of each keyword kind
    /// Takes a loaded text (\a bytes for the Latin-1 form, else \a data), resets the reading
    /// position to its start and reads its first character.
    void StartText(const char* bytes, const QChar* data, qsizetype len);
    /// Bytes a character of the loaded text takes.
    size_t CharBytes() const { return fBytes ? 1 : 2; }
    /// Lets the loaded text go.
    void UnloadText();
    /// Hands the pages of the script text wholly before the statement being read back to the
    /// system: no statement reads the text of one before it.
    void ReleaseReadText();
    /// Sets the statement start past which the next pages are handed back.
    void SetReleaseAt();

    QString fText;         ///< the text, when a character of it lies beyond Latin-1
    QByteArray fLatin1;    ///< the text, when all of its characters lie in Latin-1
    const QChar* fData = nullptr;
    const char* fBytes = nullptr; ///< set while the Latin-1 form is loaded
    qsizetype fLen = 0;
    bool fHasText = false;
    /// A script's text is held in pages of its own (fText and fLatin1 stay empty), so that what
    /// has been read can go while the rest is read.
    void* fPages = nullptr;
    size_t fPagesSize = 0;
    size_t fReleasedBytes = 0;     ///< the pages before this offset have been handed back
    int fReleaseAt = INT_MAX;      ///< statement start past which more pages can go
    qsizetype fReleaseStep = 4 << 20;
};
