#pragma once
// The MySQL DDL reader: turns the CREATE TABLE and CREATE VIEW text that MariaDB and MySQL print
// (and scripts of CREATE, ALTER, DROP, USE and SET statements) into one side's object model.
#include "sync/engine/parser/CustomSQLParser.h"

#include <QHash>

#include <cstring>
#include <vector>

class TStatement;
class TTblData;
class TFldData;
class TIdxData;
class TCtrData;
class TSharedTextList;
class TViwData;
class TObjStringList;

/// MySQL dialect of the DDL parser.
class TMySQLParser : public TCustomSQLParser {
public:
    /// Keyword kinds of the dialect (30 to 99).
    enum : unsigned char {
        syINT = 30, syTINYINT = 31, sySMALLINT = 32, syMEDIUMINT = 33, syBIGINT = 34, syREAL = 35,
        syDOUBLE = 36, syFLOAT = 37, syDECIMAL = 38, syNUMERIC = 39, syCHAR = 40, syVARCHAR = 41,
        syDATE = 42, syTIME = 43, syDATETIME = 44, syCharsetIntroducer = 45, syTINYBLOB = 46,
        syBLOB = 47, syMEDIUMBLOB = 48, syLONGBLOB = 49, syTINYTEXT = 50, syTEXT = 51,
        syMEDIUMTEXT = 52, syLONGTEXT = 53, syENUM = 54, sySET = 55, syYEAR = 56, syPRECISION = 57,
        syUNSIGNED = 58, syZEROFILL = 59, syNATIONAL = 60, syBINARY = 61, syNULL = 62,
        syDEFAULT = 63, sySPATIAL = 64, syPRIMARY = 65, syKEY = 66, syINDEX = 67, syFOREIGN = 68,
        syUNIQUE = 69, syCREATE = 70, syDROP = 71, syTABLE = 72, syIF = 73, syNOT = 74,
        syEXISTS = 75, syTEMPORARY = 76, syINSERT = 77, syUPDATE = 78, syDELETE = 79,
        sySELECT = 80, syDATABASE = 81, syUSE = 82, syREFERENCES = 83, syALTER = 84, syADD = 85,
        syCONSTRAINT = 86, syON = 87, syCOLLATE = 88, syINTO = 89, syFROM = 90, syCASCADE = 91,
        syRESTRICT = 92, syCALL = 93, syFULLTEXT = 94, syREPLACE = 95, syOR = 96, sySQL = 97,
        syAS = 98, syVARBINARY = 99
    };

    /// Creates the parser on a container; sets the container's type to MySQL.
    explicit TMySQLParser(TObjs* aObjs);
    ~TMySQLParser() override;

    QString ClassName() const override { return QStringLiteral("TMySQLParser"); }

    /// The statement grammar.
    void ParseText() override;
    /// Reports an error (prefixed with the object while re-parsing one object's text).
    void ErrMsg(const QString& Msg) override;
    /// The place of an error, with the table and column being read.
    QString GetScriptInfo() const override;
    /// Links indexes, constraints and views to what they use.
    void Link_Depend() override;
    /// Re-parses one table's or view's stored Text into that object.
    void ParseObjText(TDbObj* aObj);

    /// The server options the parser was created with (nothing reads them).
    TMySQLServerOptions* MySQLServerOptions() const { return fMySQLServerOptions.get(); }
    /// The statement object the listener returned for the last statement event.
    TStatement* LastStatement() const { return fStatement; }

    /// When set, a table or view whose statement cannot be read is left out with its errors
    /// turned into warnings (named in FailedObjects), and the rest of the script is read.
    bool LeaveOutFailedObjects = false;
    /// Objects the script creates that the comparison does not compare ("TRIGGER `t`"), left
    /// out in the order read.
    const QStringList& SkippedObjects() const { return fSkippedObjects; }
    /// Tables and views whose statement could not be read (each named once).
    const QStringList& FailedObjects() const { return fFailedObjects; }
    /// Why a table or view of FailedObjects could not be read (with LeaveOutFailedObjects).
    QString FailedReason(const QString& name) const { return fFailedReasons.value(name); }
    /// Failed statements that belong to no table or view.
    int OtherFailures() const { return fOtherFailures; }
    /// Empties the three lists above before a new read.
    void ClearReadNotes()
    {
        fSkippedObjects.clear();
        fFailedObjects.clear();
        fFailedReasons.clear();
        fOtherFailures = 0;
    }

    /// The kind of an (ASCII upper-cased) name among the 75 MySQL keywords; 1 when none.
    static int MySQLWordSy(const QString& name);

protected:
    void InitResWords() override;
    bool SkipBlanks() override;
    void ScanSymbol() override;
    void AfterScan() override;
    void AddParsedObj(TDbObj* obj, bool FreeNotAdded) override;

private:
    bool CaseSensitive() const;
    /// True when the current symbol is the unquoted word (ASCII, without case).
    template <size_t N>
    bool IsWord(const char (&word)[N]) const
    {
        return Sy == syIdent && !fSyQuoted && Ident.size() == qsizetype(N - 1) && SameWord(word, N - 1);
    }
    bool IsWord(const char* word) const { return Sy == syIdent && !fSyQuoted && SameWord(word, qsizetype(strlen(word))); }
    bool SameWord(const char* word, qsizetype len) const;
    /// Reads a name that may be qualified by a database ("db"."name"); the last part is kept.
    QString ReadQualifiedName();
    /// Checks that a word read where only a bare name belongs is one.
    bool CheckBareName(const QString& value, const QString& what);
    /// The raw text from a position to the end of the current symbol's characters.
    QString RawFrom(int pos) const;
    /// At "(": reads to the matching ")" and returns the raw text with its parentheses.
    /// Takes the partitioning clause from the versioned comment MySQL prints it in.
    void KeepVersionedPartitioning(TTblData* tbl);
    QString ReadParenText();
    /// A default or ON UPDATE value as written; empty for NULL.
    QString ReadDefaultValue();
    bool ParseType(TFldData* fld);
    void ParseColumn(TFldData* fld, TTblData* tbl);
    void ParseCreateTable(TTblData* given);
    void ParseTableOptions(TTblData* tbl);
    /// Reads a key-part list into an index, or into names and what follows each name.
    void ParseKeyParts(TIdxData* idx, TObjStringList* names, TSharedTextList* suffixes = nullptr);
    /// Reads index options into an index or a primary or unique key.
    void ParseIndexOptions(TIdxData* idx, TCtrData* key = nullptr);
    void ParsePrimaryKey(TCtrData* ctr, TTblData* tbl);
    void ParseUnique(TTblData* tbl);
    void ParseKey(TTblData* tbl);
    void ParseForeignKey(TCtrData* ctr, TTblData* tbl);
    void ParseReferences(TTblData* tbl);
    void ParseConstraint(TTblData* tbl);
    void ParseCheck(TCtrData* ctr, TTblData* tbl);
    void ParseIndex(bool unique, bool fullText, bool spatial, TTblData* tbl);
    void ParseCreateView(TViwData* given);
    void ParseAlterTable();
    void ParseSet();
    void ParseCreateDatabase();
    void ParseDrop();
    /// True at a word naming a kind of object the comparison does not cover.
    bool IsUncoveredKind() const;
    /// Passes over the statement of such an object (logged when it creates one).
    void SkipUncovered(bool create);
    /// Passes over the rest of a statement as raw text up to its terminator.
    void SkipRawStatement();
    void ParseDelimiter();
    void ReadNameList(TObjStringList& list);
    void ReadRefRule(TUDAction& action);
    QString StatementTableName(TTblData* tbl) const;
    void FlushPending(bool keep);
    /// Names a key written without a name as the server names it.
    void NameUnnamedKey(TIdxData* idx, const QString& column);

    QStringList fSkippedObjects;
    QStringList fFailedObjects;
    QHash<QString, QString> fFailedReasons;
    int fOtherFailures = 0;
    TStatement* fStatement = nullptr;
    TDbObj* ParsedObj = nullptr;
    std::unique_ptr<TMySQLServerOptions> fMySQLServerOptions;
    bool fSyQuoted = false;          ///< the current identifier was written in backquotes
    std::vector<TDbObj*> fPending;   ///< objects of the statement being read
    std::vector<TDbObj*> fFlushing;  ///< room of the list being handed over
    int fStmtErrCount = 0;           ///< errors before the current statement
    /// Executable comments ("/*!50001 ... */", "/*M!100301 ... */") whose text is being read as
    /// code; their "*/" is then a blank.
    int fExecComments = 0;
    bool fAtStatementStart = true;   ///< the next symbol begins a statement
    int fIndexCount = 0;             ///< indexes read so far (their Position)
    QString fReadingTable;           ///< the table (or view) the statement defines, for messages
    QString fReadingColumn;          ///< the column being read, for messages
    /// What the parser is reading, for messages ("table `t`, column `c`"); empty between statements.
    QString Construct() const;
};
