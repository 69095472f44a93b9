/*
 * Reads MySQL and MariaDB scripts and builds tables, columns, indexes, constraints and views from
 * them. ParseText chooses a routine by the first symbols of each statement; a routine starts on
 * the current symbol and leaves the first one it did not use. The scanner overrides enter
 * executable comments as code and turn backquoted text into identifiers. New objects wait in
 * fPending until the statement ends, when FlushPending files or deletes them. ErrMsg names the
 * place through fReadingTable and fReadingColumn. ParseObjText sends the stored text of one object
 * through the same routines.
 */
#include "sync/engine/parser/MySQLParser.h"

#include "sync/engine/CtrData.h"
#include "sync/engine/FldData.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/Statement.h"
#include "sync/engine/TblData.h"
#include "sync/engine/ViwData.h"

#include <QRegularExpression>

namespace {

// The dialect's keywords, in table order (kinds 30 to 99).
const TResWordSymb kMySQLWords[] = {
    {"INT", 30}, {"INTEGER", 30}, {"BIT", 31}, {"BOOL", 31}, {"TINYINT", 31}, {"SMALLINT", 32},
    {"MEDIUMINT", 33}, {"BIGINT", 34}, {"REAL", 35}, {"DOUBLE", 36}, {"FLOAT", 37}, {"DEC", 38},
    {"DECIMAL", 38}, {"NUMERIC", 39}, {"CHAR", 40}, {"CHARACTER", 40}, {"VARCHAR", 41},
    {"DATE", 42}, {"TIME", 43}, {"DATETIME", 44}, {"_<charset>", 45}, {"TINYBLOB", 46},
    {"BLOB", 47}, {"MEDIUMBLOB", 48}, {"LONGBLOB", 49}, {"TINYTEXT", 50}, {"TEXT", 51},
    {"MEDIUMTEXT", 52}, {"LONGTEXT", 53}, {"ENUM", 54}, {"SET", 55}, {"YEAR", 56},
    {"PRECISION", 57}, {"UNSIGNED", 58}, {"ZEROFILL", 59}, {"NATIONAL", 60}, {"BINARY", 61},
    {"NULL", 62}, {"DEFAULT", 63}, {"SPATIAL", 64}, {"PRIMARY", 65}, {"KEY", 66}, {"INDEX", 67},
    {"FOREIGN", 68}, {"UNIQUE", 69}, {"CREATE", 70}, {"DROP", 71}, {"TABLE", 72}, {"IF", 73},
    {"NOT", 74}, {"EXISTS", 75}, {"TEMPORARY", 76}, {"INSERT", 77}, {"UPDATE", 78},
    {"DELETE", 79}, {"SELECT", 80}, {"DATABASE", 81}, {"USE", 82}, {"REFERENCES", 83},
    {"ALTER", 84}, {"ADD", 85}, {"CONSTRAINT", 86}, {"ON", 87}, {"COLLATE", 88}, {"INTO", 89},
    {"FROM", 90}, {"CASCADE", 91}, {"RESTRICT", 92}, {"CALL", 93}, {"FULLTEXT", 94},
    {"REPLACE", 95}, {"OR", 96}, {"SQL", 97}, {"AS", 98}, {"VARBINARY", 99},
};

// Table options the servers print besides the ones the model keeps; their values are read and
// left aside.
const char* const kOtherTableOptions[] = {
    "TABLE_CHECKSUM", "PAGE_CHECKSUM", "PAGE_COMPRESSED", "PAGE_COMPRESSION_LEVEL",
    "TRANSACTIONAL", "ENCRYPTED", "ENCRYPTION_KEY_ID", "ENCRYPTION", "STATS_PERSISTENT",
    "STATS_AUTO_RECALC", "STATS_SAMPLE_PAGES", "INSERT_METHOD", "UNION", "PASSWORD",
    "COMPRESSION", "TABLESPACE", "STORAGE", "SECONDARY_ENGINE", "ENGINE_ATTRIBUTE",
    "SECONDARY_ENGINE_ATTRIBUTE", "AUTOEXTEND_SIZE", "CONNECTION", "IETF_QUOTES",
};

/// The text without the openers ("/*!50002", "/*M!100301") and closers ("*/") of executable
/// comments outside quoted text.
QString WithoutExecMarkers(const QString& text)
{
    if (!text.contains(QLatin1String("*/")) && !text.contains(QLatin1String("/*")))
        return text;
    QString out;
    out.reserve(text.size());
    // Holds the quote character while inside quoted text and is null outside, so markers within a
    // literal or a quoted name stay untouched.
    QChar quote;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            out += c;
            // A backslash protects the next character in '...' and "..." but not in a backquoted
            // name. A doubled quote needs no case of its own: the first closes the text, the
            // second opens it again, and both are copied.
            if (c == QLatin1Char('\\') && quote != QLatin1Char('`') && i + 1 < n)
                out += text.at(++i);
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            out += c;
            continue;
        }
        if (c == QLatin1Char('*') && i + 1 < n && text.at(i + 1) == QLatin1Char('/')) {
            ++i;
            out += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('/') && i + 2 < n && text.at(i + 1) == QLatin1Char('*')
            && (text.at(i + 2) == QLatin1Char('!') || (text.at(i + 2) == QLatin1Char('M') && i + 3 < n && text.at(i + 3) == QLatin1Char('!')))) {
            i += text.at(i + 2) == QLatin1Char('!') ? 3 : 4;
            while (i < n && text.at(i).isDigit())
                ++i;
            --i;
            out += QLatin1Char(' ');
            continue;
        }
        out += c;
    }
    // The blanks the markers leave become one.
    return out.trimmed().replace(QRegularExpression(QStringLiteral("[ \\t]*\\r?\\n[ \\t]*(?=WITH\\b)")), QStringLiteral(" "))
        .replace(QRegularExpression(QStringLiteral("\\s+$")), QString());
}

// Accepts one or more ASCII letters, digits and underscores: utf8mb4_bin passes, while an empty
// text, a blank, a hyphen or a quote fails.
bool isBareName(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return false;
    }
    return true;
}

// A backquote inside the name is doubled, so a`b becomes `a``b` and stays one name.
QString quoteBackquoted(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + s + QLatin1Char('`');
}

} // namespace

TMySQLParser::TMySQLParser(TObjs* aObjs)
    : TCustomSQLParser(aObjs)
    , fMySQLServerOptions(std::make_unique<TMySQLServerOptions>())
{
    InitResWords(); // the base constructor registered only the base kinds
    SetDatabaseType(dbMySQL);
    fResync = true;
}

// Objects still pending belong to the parser, since no container has taken them over.
TMySQLParser::~TMySQLParser()
{
    FlushPending(false);
}

void TMySQLParser::InitResWords()
{
    TCustomSQLParser::InitResWords();
    for (const auto& w : kMySQLWords)
        fResWordList->AddResWord(QString::fromLatin1(w.Ident), w.Sy);
}

// Compares without regard to case and returns the kind the scanner would give the word. Synonyms
// share a kind, as INT and INTEGER both give 30; a word outside the table gives syIdent.
int TMySQLParser::MySQLWordSy(const QString& name)
{
    const QString up = name.toUpper();
    for (const auto& w : kMySQLWords)
        if (up == QLatin1String(w.Ident))
            return w.Sy;
    return syIdent;
}

// When this is false the scanner turns names to upper case, so that lookups and comparisons meet
// one spelling. Without a container the names keep the case they were written in.
bool TMySQLParser::CaseSensitive() const
{
    return !Objs || Objs->MySQLServerOptions().MySQLCompareOptions().CaseSensitiveIdentifiers;
}

// The length is compared first and the letters are folded one by one, so no string is built for
// the test. Only a to z are folded; any other character has to match exactly.
bool TMySQLParser::SameWord(const char* word, qsizetype len) const
{
    if (Ident.size() != len)
        return false;
    const QChar* d = Ident.constData();
    for (qsizetype i = 0; i < len; ++i) {
        char16_t c = d[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        char16_t w = char16_t((unsigned char)word[i]);
        if (w >= u'a' && w <= u'z')
            w = char16_t(w - 32);
        if (c != w)
            return false;
    }
    return true;
}

// ---- lexer ---------------------------------------------------------------------------------

bool TMySQLParser::SkipBlanks()
{
    // Executable comments hold code the server runs: read inside a statement (a compressed
    // column, MySQL's partitioning, a dump's view definition), and where they start a statement
    // only when they create or drop something (the dump's session settings stay comments).
    if (fExecComments > 0 && ch == u'*' && PeekCh() == u'/') {
        // While an executable comment is open its closer is passed over like a blank. With none
        // open, the star is left to the normal scan.
        NextCh();
        NextCh();
        --fExecComments;
        return true;
    }
    if (ch == u'/' && PeekCh() == u'*') {
        const int at = ix - 1; // the position of "/"
        const bool mariaDbOnly = CharAt(at + 2) == u'M' && CharAt(at + 3) == u'!';
        if (CharAt(at + 2) == u'!' || mariaDbOnly) {
            int body = at + (mariaDbOnly ? 4 : 3);
            while (CharAt(body) >= u'0' && CharAt(body) <= u'9')
                ++body;
            bool code = !fAtStatementStart;
            if (!code) {
                int w = body;
                while (CharAt(w) == u' ' || CharAt(w) == u'\t' || CharAt(w) == u'\r' || CharAt(w) == u'\n')
                    ++w;
                QString word;
                for (char16_t c = CharAt(w); (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); c = CharAt(++w))
                    word += QChar(c);
                word = word.toUpper();
                code = word == QLatin1String("CREATE") || word == QLatin1String("DROP");
            }
            if (code) {
                // Moves the scanner to the body. The opener is now consumed, and the count tells
                // the check at the top to accept the matching closer.
                while (ix - 1 < body && !TextExhausted())
                    NextCh();
                ++fExecComments;
                return true;
            }
        }
    }
    // A "#" comment runs to the next carriage return and line feed pair or to the end of the text.
    if (ch == u'#') {
        Comment.clear();
        NextCh();
        const int start = ix - 1;
        while (!(ch == 0 && TextExhausted()) && !(ch == u'\r' && PeekCh() == u'\n'))
            NextCh();
        // At the end of the text ix itself is the position after the last character; elsewhere
        // that position is ix - 1.
        const int end = (ch == 0 && TextExhausted()) ? ix : ix - 1;
        Comment = TextAt(start, end - start);
        if (DebugLogOptions.testFlag(dlComment))
            DoLog(QStringLiteral("Comment: ") + Comment);
        return true;
    }
    return TCustomSQLParser::SkipBlanks();
}

void TMySQLParser::ScanSymbol()
{
    // Both marks describe one symbol only, so they are reset before each scan; otherwise a plain
    // word after a backquoted name would still count as quoted.
    fSyQuoted = false;
    StrPrefix = 0;
    SyTokPos = ix - 1;
    // A character set introducer. The underscore is stepped over and put back in front of the
    // word, so _utf8'abc' gives the symbol "_utf8" followed by a string, which ReadDefaultValue
    // joins again.
    if (ch == u'_' && PeekCh() < 128 && IsIdentChar(PeekCh())) {
        NextCh();
        ReadIdent();
        Ident = QLatin1Char('_') + Ident;
        Sy = syCharsetIntroducer;
        return;
    }
    if ((ch == u'b' || ch == u'B' || ch == u'x' || ch == u'X' || ch == u'n' || ch == u'N') && PeekCh() == u'\'') {
        // b'0101', x'1F' and N'text' literals.
        StrPrefix = ch;
        // After this step ch is the opening quote, which is what StrQuoteCh has to hold. StrPrefix
        // keeps the letter, because ReadDefaultValue writes it back before the literal.
        NextCh();
        Sy = syString;
        StrQuoteCh = ch;
        StrVal = ReadQuoted();
        return;
    }
    if (IsIdentStart(ch)) {
        ReadWord();
        if (Sy == syIdent && !CaseSensitive())
            Ident = std::move(Ident).toUpper(); // in place: the word is read into a string of its own
        return;
    }
    TCustomSQLParser::ScanSymbol();
}

// Backquoted text arrives as a string and becomes an identifier here, so `table` is a name
// although TABLE is a keyword. fSyQuoted lets the parse routines tell such a name from a bare word
// that has a meaning in the grammar.
void TMySQLParser::AfterScan()
{
    if (Sy == syString && StrQuoteCh == u'`') {
        Ident = CaseSensitive() ? StrVal : StrVal.toUpper();
        Sy = syIdent;
        fSyQuoted = true;
    }
}

// Returns the text from pos up to where the scanner stands, so the current symbol is included.
// TextFrom, in contrast, stops before the current symbol.
QString TMySQLParser::RawFrom(int pos) const
{
    const int cur = (ch == 0 && TextExhausted()) ? ix : ix - 1;
    return TextAt(pos, cur - pos);
}

// Starts on "(" and returns the text through the matching ")", both included, as it was written.
// The depth follows nested pairs: for "(a + (b))" it runs 1, 2, 1, 0. Afterwards the current
// symbol is the one behind the closing parenthesis.
QString TMySQLParser::ReadParenText()
{
    const int start = SyTokPos;
    int depth = 0;
    for (;;) {
        if (Sy == syLParen)
            ++depth;
        else if (Sy == syRParen)
            --depth;
        if (depth <= 0)
            break;
        NextSy();
        // An unclosed parenthesis ends at the terminator at the latest, so it cannot swallow the
        // following statements. The error is reported and the text read so far is returned.
        if (Sy == syEOF || Sy == syTerminator) {
            Expect(syRParen);
            return TextAt(start, SyBegPos - start).trimmed();
        }
    }
    // Taken before NextSy, which moves the scanner past the closing parenthesis.
    const QString text = RawFrom(start);
    NextSy();
    return text;
}

// For `db`.`t` only t is returned; the database part is checked for its form and dropped. Each
// part is copied before the next symbol overwrites Ident.
QString TMySQLParser::ReadQualifiedName()
{
    QString name = Ident;
    ExpectAndNext(syIdent);
    if (Sy == syDot) {
        NextAndExpect(syIdent);
        name = Ident;
        NextSy();
    }
    return name;
}

// Reports a value that is no bare name and returns false. Callers test it before they store a
// character set, collation, engine or similar option, so a rejected value does not reach the
// model.
bool TMySQLParser::CheckBareName(const QString& value, const QString& what)
{
    if (isBareName(value))
        return true;
    ErrMsg(QStringLiteral("Invalid ") + what + QStringLiteral(" name: ") + value);
    return false;
}

// ---- statements ----------------------------------------------------------------------------

void TMySQLParser::FlushPending(bool keep)
{
    // The list is swapped out while it is handed over, and both keep their room for the next
    // statements.
    std::vector<TDbObj*>& pending = fFlushing;
    pending.swap(fPending);
    // Ownership ends here for each object: it goes to the container or it is deleted. Without a
    // container nothing can be kept, whatever keep says.
    for (TDbObj* obj : pending) {
        if (!keep || !Objs) {
            delete obj;
            continue;
        }
        // A later definition of a view replaces an earlier one, as on the server (a dump first
        // writes a stand-in view and, after dropping it, the real one).
        if (auto* viw = dynamic_cast<TViwData*>(obj)) {
            const int old = Objs->Viw.IndexOf(viw->ObjKeyDef());
            if (old >= 0) {
                // The object is deleted before its entry, because after Delete the same index no
                // longer leads to the old view.
                delete Objs->Viw.Objects(old);
                Objs->Viw.Delete(old);
            }
        }
        if (auto* idx = dynamic_cast<TIdxData*>(obj))
            idx->Position = ++fIndexCount;
        // A refused object still belongs to the parser, so it is deleted below, once its name has
        // been used for the warning.
        if (!Objs->AddObj(obj, false)) {
            // Rejected by a name filter, or a duplicate: the first one stays.
            if (auto* tbl = dynamic_cast<TTblData*>(obj); tbl && Objs->FindTable(tbl->ObjName()))
                WrnMsg(QStringLiteral("Duplicate table: ") + tbl->ObjName());
            delete obj;
        }
    }
    pending.clear();
}

void TMySQLParser::NameUnnamedKey(TIdxData* idx, const QString& column)
{
    // As the server does: after the first column, with "_2", "_3"... when the name is taken by
    // a key of the same table (of this statement or read before).
    auto taken = [this, idx](const QString& name) {
        // PRIMARY is the name of the primary key, so an unnamed key on a column of that name
        // starts at "_2".
        if (name.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0)
            return true;
        // Keys of the same statement are not in the container yet, so the pending list is searched
        // as well. The comparison needs idx->TblName, which callers therefore set before this
        // call.
        for (TDbObj* o : fPending)
            if (auto* other = dynamic_cast<TIdxData*>(o); other && other != idx && other->TblName == idx->TblName
                && other->ObjName().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return Objs && Objs->FindIndex(idx->TblName, name) != nullptr;
    };
    // For KEY (a), KEY (a, b) the first key is named a. The second finds a taken and becomes a_2;
    // a third on the same column would be a_3.
    QString name = column;
    for (int n = 2; taken(name); ++n)
        name = column + QStringLiteral("_%1").arg(n);
    idx->SetObjName(name);
}

// The object is only queued. Whether it enters the container is decided by FlushPending, once the
// whole statement is known to be free of errors.
void TMySQLParser::AddParsedObj(TDbObj* obj, bool FreeNotAdded)
{
    if (obj)
        fPending.push_back(obj);
}

void TMySQLParser::ParseText()
{
    // Errors count for the statement they occur in, those of the scanner between two
    // statements for the next one.
    fStmtErrCount = fMsgMngr->ErrCount();
    fExecComments = 0;
    SetTermStr(QStringLiteral(";")); // every script starts with the plain statement end
    // The flag has to be set while the first symbol of a statement is scanned, because SkipBlanks
    // then decides whether an executable comment is code. It is cleared right after, so that later
    // ones in the statement are entered.
    fAtStatementStart = true;
    NextSy();
    fAtStatementStart = false;
    while (Sy != syEOF) {
        StBegPos = SyBegPos;
        // The first symbol was scanned before this point, so an error of the scanner in it already
        // marks the statement as failed.
        fStmtFailed = fMsgMngr->ErrCount() > fStmtErrCount;
        switch (Sy) {
        case sySET:
            ParseSet();
            break;
        case syCREATE:
            NextSy();
            if (Sy == syOR) {
                NextAndExpect(syREPLACE);
                NextSy();
            }
            if (Sy == syTABLE || Sy == syTEMPORARY) {
                ParseCreateTable(nullptr);
            } else if (IsWord("ALGORITHM") || IsWord("DEFINER") || IsWord("VIEW") || Sy == sySQL) {
                // A statement that begins with DEFINER can still turn out to be a trigger or
                // routine; ParseCreateView finds that out after the clause.
                ParseCreateView(nullptr);
            } else if (Sy == syINDEX) {
                ParseIndex(false, false, false, nullptr);
            } else if (Sy == syUNIQUE) {
                NextAndExpect(syINDEX);
                ParseIndex(true, false, false, nullptr);
            } else if (Sy == syFULLTEXT || Sy == sySPATIAL) {
                // Remembered before the next call replaces the current symbol.
                const bool fullText = Sy == syFULLTEXT;
                NextAndExpect(syINDEX);
                ParseIndex(false, fullText, !fullText, nullptr);
            } else if (Sy == syDATABASE || IsWord("SCHEMA")) {
                ParseCreateDatabase();
            } else if (IsUncoveredKind()) {
                SkipUncovered(true);
            } else {
                ErrMsg(QStringLiteral("Invalid/Unknown CREATE-statement."));
                NextSy();
            }
            break;
        case syDROP:
            ParseDrop();
            break;
        case syINSERT: {
            NextSy();
            Expect(syINTO);
            NextAndExpect(syIdent);
            // Copied before SkipToSymbols, which overwrites Ident with each name it passes. The
            // rest of the statement is not analysed; it is only recorded under this table.
            const QString name = Ident;
            SkipToSymbols({syEOF, syTerminator});
            AddStatement(stInsert, name, dboTable, odbInsert, QString(), fStatement);
            break;
        }
        case syUPDATE: {
            NextAndExpect(syIdent);
            const QString name = Ident;
            SkipToSymbols({syEOF, syTerminator});
            AddStatement(stUpdate, name, dboTable, odbUpdate, QString(), fStatement);
            break;
        }
        case syDELETE: {
            NextSy();
            Expect(syFROM);
            NextAndExpect(syIdent);
            const QString name = Ident;
            SkipToSymbols({syEOF, syTerminator});
            AddStatement(stDelete, name, dboTable, odbDelete, QString(), fStatement);
            break;
        }
        case syUSE: {
            NextAndExpect(syIdent);
            const QString name = Ident;
            // AfterParseScript copies these options, the database name among them, into the
            // container.
            fConnectionOptions->DatabaseName = name;
            NextSy();
            AddStatement(stConnect, name, dboUnknown, odbUnknown, QString(), fStatement);
            break;
        }
        case syALTER:
            NextSy();
            if (Sy == syDATABASE || IsWord("SCHEMA"))
                SkipRawStatement(); // a dump's routines section sets the database's character set
            else if (IsUncoveredKind())
                SkipUncovered(false);
            else
                ParseAlterTable();
            break;
        case syTerminator:
            break; // an empty statement (the dump's framing lines are comments before ";")
        default:
            if (IsWord("DELIMITER")) {
                // The scanner stands right behind the word, where ParseDelimiter reads the new
                // statement end as raw characters. A DELIMITER line has no terminator of its own,
                // so the end of this branch repeats the start of a statement and goes round the
                // terminator check below.
                ParseDelimiter();
                fStmtErrCount = fMsgMngr->ErrCount();
                fAtStatementStart = true;
                NextSy();
                fAtStatementStart = false;
                continue;
            }
            if (IsWord("DO") || IsWord("LOCK") || IsWord("UNLOCK")) {
                // A dump's session work (a sequence's next value, table locks): nothing for the
                // structure.
                SkipRawStatement();
                break;
            }
            if (IsWord("COMMIT")) {
                NextSy();
                AddStatement(st_Commit, QString(), dboUnknown, odbUnknown, QString(), fStatement);
            } else if (IsWord("EXECUTE")) {
                // A data script's check after an UPDATE or DELETE (EXECUTE IMMEDIATE ...): it runs
                // inside the table's transaction, as a session statement does.
                SkipToSymbols({syEOF, syTerminator});
                AddStatement(stSet, QString(), dboUnknown, odbSet, QString(), fStatement);
            } else if (IsWord("START")) {
                NextSy();
                if (!IsWord("TRANSACTION"))
                    ErrMsg(QStringLiteral("Missing: DDL-statement. <Proc: ParseText>"));
                NextSy();
                AddStatement(stStatement, QString(), dboUnknown, odbUnknown, QString(), fStatement);
            } else {
                ErrMsg(QStringLiteral("Missing: DDL-statement. <Proc: ParseText>"));
                NextSy();
            }
            break;
        }
        // Goes on to the end of the failed statement, so that the next one starts at its own first
        // symbol.
        if (fStmtFailed)
            SkipToSymbols({syEOF, syTerminator});
        // Kept aside before the flag is cleared, because it decides below whether the pending
        // objects are filed or deleted.
        bool failed = fStmtFailed;
        fStmtFailed = false;
        Expect(syTerminator);
        fStmtFailed = false;
        failed = failed || fMsgMngr->ErrCount() > fStmtErrCount;
        if (failed) {
            // A table or view whose text could not be read is named, so that a comparison can
            // leave it out on both sides; any other failure leaves the side unread.
            if (!fReadingTable.isEmpty()) {
                // A name is listed once, however many of its statements fail.
                if (!fFailedObjects.contains(fReadingTable))
                    fFailedObjects << fReadingTable;
            } else {
                ++fOtherFailures;
            }
        }
        // The count and the names are reset before the next symbol is scanned, so an error in that
        // symbol is charged to the statement it opens and not to the table just read.
        fStmtErrCount = fMsgMngr->ErrCount();
        fReadingTable.clear();
        fReadingColumn.clear();
        fAtStatementStart = true;
        NextSy();
        fAtStatementStart = false;
        // What a statement with an error built never enters the model as if it were complete.
        FlushPending(!failed);
    }
    FlushPending(false);
}

// These words are not in the keyword table and arrive as identifiers. The test is used after
// CREATE, ALTER and DROP, and after the DEFINER clause of a statement that might have been a view.
bool TMySQLParser::IsUncoveredKind() const
{
    return IsWord("TRIGGER") || IsWord("PROCEDURE") || IsWord("FUNCTION") || IsWord("EVENT") || IsWord("SEQUENCE")
        || IsWord("AGGREGATE") || IsWord("PACKAGE") || IsWord("ROLE") || IsWord("USER") || IsWord("SERVER");
}

void TMySQLParser::SkipRawStatement()
{
    // Character by character to the terminator, past quoted text and comments: a routine's body
    // is no DDL this reader knows, and its words must not be taken for symbols.
    QChar quote;
    bool blockComment = false;
    // The scanner has to stand inside the statement on entry. If the terminator were already the
    // current symbol, the loop would run on through the following statement.
    while (!(ch == 0 && TextExhausted())) {
        if (blockComment) {
            if (ch == u'*' && PeekCh() == u'/') {
                NextCh();
                blockComment = false;
            }
            NextCh();
            continue;
        }
        if (!quote.isNull()) {
            // Steps onto the escaped character, and the common step below goes past it, so \' does
            // not end the string. Backquoted names have no such escape.
            if (ch == u'\\' && quote != QLatin1Char('`')) {
                NextCh();
            } else if (ch == quote.unicode()) {
                quote = QChar();
            }
            NextCh();
            continue;
        }
        if (ch == u'\'' || ch == u'"' || ch == u'`') {
            quote = QChar(ch);
            NextCh();
            continue;
        }
        if (ch == u'/' && PeekCh() == u'*' && CharAt(ix + 1) != u'!' && !(CharAt(ix + 1) == u'M' && CharAt(ix + 2) == u'!')) {
            blockComment = true;
            NextCh();
            NextCh();
            continue;
        }
        // Two hyphens open a comment only before a blank or a tab, so a quote or terminator behind
        // "a--1" is still seen.
        if (ch == u'#' || (ch == u'-' && PeekCh() == u'-' && (CharAt(ix + 1) == u' ' || CharAt(ix + 1) == u'\t'))) {
            while (!(ch == 0 && TextExhausted()) && ch != u'\n' && !(ch == u'\r' && PeekCh() == u'\n'))
                NextCh();
            continue;
        }
        if (CheckTerm()) {
            // CheckTerm has already moved past the terminator, so its start lies fTermStrLen
            // characters behind the current one. The count of open executable comments is reset
            // because their closers were passed as plain characters and never counted down.
            SyBegPos = ix - 1 - fTermStrLen;
            fExecComments = 0;
            return;
        }
        NextCh();
    }
    Sy = syEOF;
    SyBegPos = ix;
    fExecComments = 0;
}

void TMySQLParser::SkipUncovered(bool create)
{
    // What the structure comparison does not compare (triggers, routines, events, sequences) is
    // named in the log and left out; the rest of the script is read on.
    QString kind = Ident.toUpper();
    // CREATE AGGREGATE FUNCTION f is listed as a FUNCTION; the second word is passed over below,
    // so that it is not taken for the name.
    if (kind == QLatin1String("AGGREGATE"))
        kind = QStringLiteral("FUNCTION");
    NextSy();
    if (Sy == syIdent && (Ident.compare(QLatin1String("FUNCTION"), Qt::CaseInsensitive) == 0))
        NextSy();
    if (Sy == syIF) {
        NextSy();
        if (Sy == syNOT)
            NextSy();
        if (Sy == syEXISTS)
            NextSy();
    }
    // For `db`.`t1` the part after the dot replaces the first one.
    QString name = Sy == syIdent ? Ident : QString();
    if (Sy == syIdent) {
        NextSy();
        if (Sy == syDot) {
            NextSy();
            if (Sy == syIdent)
                name = Ident;
        }
    }
    // When the name was the last word the terminator is already current, and a raw skip would lose
    // the next statement.
    if (Sy != syTerminator && Sy != syEOF)
        SkipRawStatement();
    // Only a CREATE is recorded, once per kind and name, as in "TRIGGER `t1`". ALTER and DROP of
    // such objects are passed over without a note.
    if (create) {
        const QString what = kind + QLatin1Char(' ') + quoteBackquoted(name);
        if (!fSkippedObjects.contains(what))
            fSkippedObjects << what;
        DoLog(QStringLiteral("%1 left out: the structure comparison does not compare this kind of object.").arg(what));
    }
}

void TMySQLParser::ParseDelimiter()
{
    // "DELIMITER ;;": the rest of the line up to a blank is the new statement end.
    while (ch == u' ' || ch == u'\t')
        NextCh();
    // Collected character by character, because the scanner would take a new delimiter such as
    // ";;" for two ends of the old kind.
    QString d;
    while (!(ch == 0 && TextExhausted()) && ch != u' ' && ch != u'\t' && ch != u'\r' && ch != u'\n') {
        d += QChar(ch);
        NextCh();
    }
    if (d.isEmpty())
        ErrMsg(QStringLiteral("DELIMITER without a delimiter."));
    else
        SetTermStr(d);
}

// Checks the form of the statement and reads past the names; it takes nothing out of the
// container. A view that is defined again is replaced in FlushPending.
void TMySQLParser::ParseDrop()
{
    NextSy();
    if (Sy == syTEMPORARY)
        NextSy();
    if (IsUncoveredKind()) {
        SkipUncovered(false);
        return;
    }
    if (Sy != syTABLE && !IsWord("VIEW")) {
        ErrMsg(QStringLiteral("Invalid DROP-statement."));
        NextSy();
        return;
    }
    NextSy();
    if (Sy == syIF) {
        NextAndExpect(syEXISTS);
        NextSy();
    }
    ReadQualifiedName();
    while (Sy == syComma) {
        NextSy();
        ReadQualifiedName();
    }
    if (Sy == syRESTRICT || Sy == syCASCADE)
        NextSy();
}

// The recognised forms are recorded as statements for a script that is run. Only the character set
// forms also change the server options of the container.
void TMySQLParser::ParseSet()
{
    ExpectAndNext(sySET);
    if (IsWord("FOREIGN_KEY_CHECKS")) {
        NextAndExpect(syEqual);
        NextSy();
        if (Sy == syInteger)
            NextSy();
        else
            SkipToSymbols({syEOF, syTerminator});  // a saved value: "= @OLD_FOREIGN_KEY_CHECKS"
        AddStatement(stSet, QString(), dboUnknown, odbSet, QString(), fStatement);
    } else if (IsWord("BLOBFILE")) {
        NextAndExpect(syString);
        const QString file = StrVal;
        // Only a file beside the script: no folder part, no way up, no drive.
        const bool plain = !file.isEmpty() && !file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\'))
            && !file.contains(QLatin1Char(':')) && file != QLatin1String(".") && file != QLatin1String("..")
            && !file.contains(QChar(0));
        if (!plain) {
            ErrMsg(QStringLiteral("Invalid BLOBFILE name: ") + file);
            NextSy();
            return;
        }
        NextSy();
        AddStatement(stSetBlobFile, file, dboUnknown, odbUnknown, QString(), fStatement);
    } else if (IsWord("NAMES") || Sy == syCHAR || IsWord("CHARSET")) {
        // Remembered now, because the symbol moves on before the choice between NAMES and
        // CHARACTER SET is needed. CHARACTER SET is two symbols and CHARSET is one, hence the
        // extra step for syCHAR.
        const bool names = IsWord("NAMES");
        if (Sy == syCHAR)
            NextAndExpect(sySET);
        NextSy();
        QString value, bare;
        if (Sy == syString) {
            // The unquoted text is what gets checked, while the stored value keeps its quotes:
            // 'utf8' is checked as utf8 and stored as 'utf8'. If the check fails the value is
            // emptied, and the empty value is what reaches the options.
            bare = StrVal;
            value = QLatin1Char('\'') + QString(StrVal).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        } else if (Sy == syIdent || Sy == syDEFAULT || Sy == syBINARY) {
            bare = Ident;
            value = Ident;
        }
        if (value.isEmpty()) {
            ErrMsg(names ? QStringLiteral("Unknown/Invalid SET NAMES-statement.")
                         : QStringLiteral("Unknown/Invalid SET CHARACTER SET-statement."));
        } else if (!CheckBareName(bare, QStringLiteral("character set"))) {
            value.clear();
        }
        if (Objs) {
            if (names)
                Objs->MySQLServerOptions().Names = value;
            else
                Objs->MySQLServerOptions().CharSet = value;
        }
        NextSy();
        if (names && Sy == syCOLLATE) {
            NextSy();
            // The collation is only checked for its form; it is not stored.
            if (Sy == syIdent || Sy == syString)
                CheckBareName(Sy == syString ? StrVal : Ident, QStringLiteral("collation"));
            NextSy();
        }
        AddStatement(names ? stSetNames : stCharSet, value, dboUnknown, odbUnknown, QString(), fStatement);
    } else if (Sy == syAt || Sy == syIdent) {
        // A session assignment ("SET @saved_cs_client = @@character_set_client", "SET
        // character_set_client = utf8mb4" in dumps): nothing for the structure, a statement
        // for a script that is run.
        SkipToSymbols({syEOF, syTerminator});
        AddStatement(stSet, QString(), dboUnknown, odbSet, QString(), fStatement);
    } else {
        ErrMsg(QStringLiteral("Unknown/Invalid SET-statement."));
        NextSy();
    }
}

// Reads the name and the default character set and collation for their form only; nothing is
// stored. DEFAULT may stand before either option and the "=" may be missing. The first symbol that
// fits neither option ends the loop and is left to the terminator check.
void TMySQLParser::ParseCreateDatabase()
{
    NextSy();
    if (Sy == syIF) {
        NextAndExpect(syNOT);
        NextAndExpect(syEXISTS);
        NextSy();
    }
    Expect(syIdent);
    NextSy();
    for (;;) {
        if (Sy == syDEFAULT) {
            NextSy();
            continue;
        }
        const bool charset = Sy == syCHAR || IsWord("CHARSET");
        const bool collate = Sy == syCOLLATE;
        if (!charset && !collate)
            break;
        if (Sy == syCHAR)
            NextAndExpect(sySET);
        NextSy();
        if (Sy == syEqual)
            NextSy();
        if (Sy == syString || Sy == syIdent)
            CheckBareName(Sy == syString ? StrVal : Ident, charset ? QStringLiteral("character set") : QStringLiteral("collation"));
        else
            Expect(syString);
        NextSy();
    }
}

// ---- CREATE TABLE --------------------------------------------------------------------------

QString TMySQLParser::StatementTableName(TTblData* tbl) const
{
    return tbl ? tbl->ObjName() : QString();
}

// Reads from TABLE or TEMPORARY on. Without a given table a new one is made and queued at the end.
// ParseObjText passes its own object, which is filled in place and not queued, since it already
// has an owner.
void TMySQLParser::ParseCreateTable(TTblData* given)
{
    TTblData* tbl = given ? given : new TTblData(Objs);
    if (Sy == syTEMPORARY) {
        tbl->Temporary = true;
        NextSy();
    }
    ExpectAndNext(syTABLE);
    if (Sy == syIF) {
        NextAndExpect(syNOT);
        NextAndExpect(syEXISTS);
        NextSy();
    }
    const QString name = ReadQualifiedName();
    // The name is set before the list is read, because columns, keys and constraints copy it as
    // their table name. From fReadingTable on, errors are reported against this table.
    tbl->SetObjName(name);
    tbl->Line = Line;
    fReadingTable = name;
    fReadingColumn.clear();
    ExpectAndNext(syLParen);
    for (;;) {
        fReadingColumn.clear();
        // CHECK and PERIOD are not in the keyword table and arrive as identifiers, so they are
        // tested before the branch that takes an identifier for a column name.
        if (IsWord("CHECK")) {
            ParseCheck(nullptr, tbl);
        } else if (IsWord("PERIOD")) {
            // A period: the system-versioning one follows from the row start and end columns,
            // an application-time one is kept by name.
            NextSy();
            MustBeWord(QStringLiteral("FOR"));
            NextAndExpect(syIdent);
            const bool systemTime = !fSyQuoted && IsWord("SYSTEM_TIME");
            const QString period = Ident;
            NextSy();
            TObjStringList columns;
            ReadNameList(columns);
            // For PERIOD FOR p (s, e) the options receive p, s and e. The names of a SYSTEM_TIME
            // period are read and dropped here, as the columns themselves carry ROW START and ROW
            // END.
            if (!systemTime && columns.Count() == 2) {
                TMySQLTableOptions& o = tbl->MySQLOptions();
                o.AppPeriodName = period;
                o.AppPeriodStart = columns.Strings(0);
                o.AppPeriodEnd = columns.Strings(1);
            }
        } else if (Sy == syIdent) {
            auto* fld = new TFldData(Objs);
            ParseColumn(fld, tbl);
            tbl->AddField(fld);
        } else if (Sy == syPRIMARY) {
            ParsePrimaryKey(nullptr, tbl);
        } else if (Sy == syUNIQUE) {
            ParseUnique(tbl);
        } else if (Sy == syFOREIGN) {
            ParseForeignKey(nullptr, tbl);
        } else if (Sy == syFULLTEXT) {
            NextSy();
            ParseIndex(false, true, false, tbl);
        } else if (Sy == sySPATIAL) {
            NextSy();
            ParseIndex(false, false, true, tbl);
        } else if (Sy == syKEY) {
            ParseKey(tbl);
        } else if (Sy == syINDEX) {
            ParseIndex(false, false, false, tbl);
        } else if (Sy == syREFERENCES) {
            ParseReferences(tbl);
        } else if (Sy == syCONSTRAINT) {
            ParseConstraint(tbl);
        } else {
            break;
        }
        // The comma is passed when present but not demanded. After CONSTRAINT u UNIQUE (a),
        // ParseConstraint returns on UNIQUE, and the next turn has to read it without a comma
        // before it.
        if (Sy == syComma)
            NextSy();
    }
    ExpectAndNext(syRParen);
    fReadingColumn.clear();
    ParseTableOptions(tbl);
    AddStatement(stStatement, name, dboTable, odbCreate, QString(), fStatement);
    DoLog(QStringLiteral("Table: ") + name);
    if (!given)
        AddParsedObj(tbl, true);
}

void TMySQLParser::ParseTableOptions(TTblData* tbl)
{
    // Finds the options that the model stores through a common table of names and fields. A quoted
    // name is never taken for an option.
    auto keptOption = [this]() -> const TMySQLTableOptions::KeptOption* {
        if (Sy != syIdent || fSyQuoted)
            return nullptr;
        for (const TMySQLTableOptions::KeptOption& o : TMySQLTableOptions::KeptOptions())
            if (IsWord(o.Name))
                return &o;
        return nullptr;
    };
    // The "=" between an option and its value may be missing, so ENGINE=InnoDB and ENGINE InnoDB
    // read alike.
    auto readEq = [this]() {
        NextSy();
        if (Sy == syEqual)
            NextSy();
    };
    // The options may come in any order, with or without commas. A DEFAULT before an option, as in
    // DEFAULT CHARSET, carries no meaning of its own and is passed over.
    for (;;) {
        if (Sy == syComma || Sy == syDEFAULT) {
            NextSy();
            continue;
        }
        if (IsWord("ENGINE") || IsWord("TYPE")) {
            readEq();
            Expect(syIdent);
            QString engine = Ident;
            // HEAP and MEMORY name the same engine, so both spellings are stored as one and
            // compare equal.
            if (engine == QLatin1String("HEAP"))
                engine = QStringLiteral("MEMORY");
            if (CheckBareName(engine, QStringLiteral("engine")))
                tbl->MySQLOptions().Engine = engine;
            NextSy();
        } else if (IsWord("COMMENT")) {
            readEq();
            Expect(syString);
            tbl->SetDescription(StrVal);
            NextSy();
        } else if (IsWord("AUTO_INCREMENT")) {
            readEq();
            // The counter is checked for its form and dropped, so two tables that differ only in
            // their next number read the same.
            Expect(syInteger);
            NextSy();
        } else if (Sy == syCHAR || IsWord("CHARSET")) {
            if (Sy == syCHAR)
                NextAndExpect(sySET);
            readEq();
            // BINARY is a keyword and would fail the identifier test, although it is a valid
            // character set name.
            if (Sy == syBINARY)
                tbl->MySQLOptions().DefCharSet = QStringLiteral("binary");
            else if (Sy != syIdent)
                Expect(syIdent);
            else if (CheckBareName(Ident, QStringLiteral("character set")))
                tbl->MySQLOptions().DefCharSet = Ident;
            NextSy();
        } else if (Sy == syCOLLATE) {
            readEq();
            Expect(syIdent);
            if (CheckBareName(Ident, QStringLiteral("collation")))
                tbl->MySQLOptions().DefCollate = Ident;
            NextSy();
        } else if (IsWord("PACK_KEYS")) {
            readEq();
            tbl->MySQLOptions().PackKeys = Sy == syInteger ? StrVal : Ident;
            NextSy();
        } else if (IsWord("ROW_FORMAT")) {
            readEq();
            if (Sy == syDEFAULT || Sy == syIdent) {
                if (CheckBareName(Ident, QStringLiteral("row format")))
                    tbl->MySQLOptions().RowFormat = Ident.toUpper();
            } else {
                Expect(syIdent);
            }
            NextSy();
        } else if (IsWord("PARTITION")) {
            // The partitioning clause is the rest of the statement, kept whole: its symbols as
            // written, one blank where the text had blanks or comments between them (comments
            // never reach the script).
            QString clause;
            // Holds the position just behind the last symbol, or -1 before the first. A symbol
            // that starts later leaves a gap, which becomes one blank: "BY   HASH(id)" is kept as
            // "BY HASH(id)".
            int end = -1;
            while (Sy != syEOF && Sy != syTerminator) {
                if (end >= 0 && SyTokPos > end)
                    clause += QLatin1Char(' ');
                const QString token = RawFrom(SyTokPos);
                clause += token;
                end = SyTokPos + int(token.size());
                NextSy();
            }
            tbl->MySQLOptions().Partitioning = TMySQLTableOptions::NormalisedClause(clause);
        } else if (IsWord("WITH")) {
            NextSy();
            MustBeWord(QStringLiteral("SYSTEM"));
            NextSy();
            MustBeWord(QStringLiteral("VERSIONING"));
            NextSy();
            tbl->MySQLOptions().SystemVersioning = true;
        } else if (Sy == syINDEX || IsWord("DATA")) {
            NextSy();
            // DATA DIRECTORY and INDEX DIRECTORY are read past; the path is not stored.
            MustBeWord(QStringLiteral("DIRECTORY"));
            readEq();
            Expect(syString);
            NextSy();
        } else if (const TMySQLTableOptions::KeptOption* kept = keptOption()) {
            readEq();
            QString value;
            if (Sy == syInteger)
                value = StrVal;
            else if (Sy == syIdent && CheckBareName(Ident, QString::fromLatin1(kept->Name).toLower()))
                value = Ident.toUpper();
            else if (Sy != syDEFAULT)
                Expect(syInteger);
            tbl->MySQLOptions().*(kept->Field) = value; // DEFAULT: as if not stated
            NextSy();
        } else {
            bool other = false;
            if (Sy == syIdent && !fSyQuoted)
                for (const char* w : kOtherTableOptions)
                    if (IsWord(w)) {
                        other = true;
                        break;
                    }
            if (!other) {
                // The first word that is no option ends the clause. Whether the statement ends
                // properly there is checked by the caller.
                KeepVersionedPartitioning(tbl);
                break;
            }
            // The value is either a list in parentheses, as in UNION=(t1,t2), or a single symbol.
            readEq();
            if (Sy == syLParen)
                ReadParenText();
            else if (Sy == syIdent || Sy == syInteger || Sy == syFloat || Sy == syString || Sy == syDEFAULT)
                NextSy();
            else
                Expect(syIdent);
        }
    }
}

void TMySQLParser::KeepVersionedPartitioning(TTblData* tbl)
{
    // MySQL prints the partitioning clause inside a versioned comment ("/*!50100 PARTITION BY
    // ... */") right before the end of the statement; the scanner passed over it as a comment.
    if (!tbl || !tbl->MySQLOptions().Partitioning.isEmpty() || (Sy != syTerminator && Sy != syEOF))
        return;
    // Read in place: most statements end otherwise.
    const int tailPos = qMax(StBegPos, SyTokPos - 16);
    // At most 16 characters before the current symbol are examined, and none before the start of
    // the statement. This keeps the test cheap for tables without such a comment.
    if (tailPos < 1 || tailPos > TextLength() || SyTokPos <= tailPos)
        return;
    int last = qMin(SyTokPos - 1, TextLength());
    while (last >= tailPos && QChar(CharAt(last)).isSpace())
        --last;
    if (last - 1 < tailPos || CharAt(last - 1) != u'*' || CharAt(last) != u'/')
        return;
    const QString before = TextAt(StBegPos, qMax(0, SyTokPos - StBegPos)).trimmed();
    const int open = int(before.lastIndexOf(QLatin1String("/*!")));
    if (open < 0)
        return;
    QString inner = before.mid(open + 3, before.size() - open - 5);
    int digits = 0;
    while (digits < inner.size() && inner.at(digits).isDigit())
        ++digits;
    inner = inner.mid(digits).trimmed();
    if (inner.startsWith(QLatin1String("PARTITION "), Qt::CaseInsensitive) && !inner.contains(QLatin1String("/*")))
        tbl->MySQLOptions().Partitioning = TMySQLTableOptions::NormalisedClause(inner);
}

// Starts on the type word and leaves the symbol behind the type, which may be the size. On an
// unknown type it reports the error, passes the word and returns false.
bool TMySQLParser::ParseType(TFldData* fld)
{
    // The kind is kept because the checks after the switch still need it when Sy has moved on.
    const unsigned char typeSy = Sy;
    const QString word = Sy == syIdent || Sy == syTINYINT ? Ident.toUpper() : QString();
    auto setType = [fld](TDBFieldType t) { fld->FieldType = t; };
    bool known = true;
    switch (typeSy) {
    case syTINYINT:
        // BIT, BOOL and TINYINT share one symbol kind, so the word itself decides: BIT becomes
        // iftBit, the other two iftTinyInt.
        setType(word == QLatin1String("BIT") ? iftBit : iftTinyInt);
        break;
    case sySMALLINT: setType(iftSmallInt); break;
    case syMEDIUMINT: setType(iftMediumInt); break;
    case syINT: setType(iftInteger); break;
    case syBIGINT: setType(iftBigInt); break;
    case syREAL: setType(iftReal); break;
    case syFLOAT: setType(iftFloat); break;
    case syDOUBLE: setType(iftDouble); break;
    case syDECIMAL: setType(iftDecimal); break;
    case syNUMERIC: setType(iftNumeric); break;
    case syCHAR: setType(iftChar); break;
    case syNATIONAL: setType(iftNationalChar); break;
    case syVARCHAR: setType(iftVarChar); break;
    case syBINARY: setType(iftBinary); break;
    case syVARBINARY: setType(iftVarBinary); break;
    case syDATE: setType(iftDate); break;
    case syTIME: setType(iftTime); break;
    case syDATETIME: setType(iftDateTime); break;
    case syYEAR: setType(iftYear); break;
    case syTINYBLOB: setType(iftTinyBlob); break;
    case syBLOB: setType(iftBlob); break;
    case syMEDIUMBLOB: setType(iftMediumBlob); break;
    case syLONGBLOB: setType(iftLongBlob); break;
    case syTINYTEXT: setType(iftTinyText); break;
    case syTEXT: setType(iftText); break;
    case syMEDIUMTEXT: setType(iftMediumText); break;
    case syLONGTEXT: setType(iftLongText); break;
    case syENUM: setType(iftEnum); break;
    case sySET: setType(iftSet); break;
    case syIdent: {
        static const struct {
            const char* name;
            TDBFieldType type;
        } words[] = {
            {"TIMESTAMP", iftTimeStamp}, {"GEOMETRY", iftGeometry}, {"POINT", iftPoint},
            {"CURVE", iftCurve}, {"LINESTRING", iftLineString}, {"SURFACE", iftSurface},
            {"POLYGON", iftPolygon}, {"GEOMETRYCOLLECTION", iftGeometryCollection},
            {"MULTIPOINT", iftMultiPoint}, {"MULTICURVE", iftMultiCurve},
            {"MULTILINESTRING", iftMultiLineString}, {"MULTISURFACE", iftMultiSurface},
            {"MULTIPOLYGON", iftMultiPolygon}, {"BOOLEAN", iftTinyInt},
        };
        // These type names are not in the keyword table. A quoted identifier in this place is a
        // name and no type, so it stays unknown.
        known = false;
        if (!fSyQuoted) {
            for (const auto& w : words)
                if (word == QLatin1String(w.name)) {
                    setType(w.type);
                    known = true;
                    break;
                }
            // Types without an entry of their own keep their name as the server prints it.
            static const char* const native[] = {"JSON", "UUID", "INET4", "INET6"};
            for (const char* n : native)
                if (!known && word == QLatin1String(n)) {
                    // The type stays iftUnknown and the lower-case name, such as json, carries the
                    // meaning.
                    fld->FieldType = iftUnknown;
                    fld->SetNativeTypeName(Ident.toLower());
                    known = true;
                }
        }
        break;
    }
    default:
        known = false;
        break;
    }
    if (!known) {
        ErrMsg(QStringLiteral("Invalid field-type: ") + SymbolName(typeSy) + QLatin1Char(' ') + Ident.toUpper());
        NextSy();
        return false;
    }
    NextSy();
    // DOUBLE PRECISION is one type written in two words.
    if (typeSy == syDOUBLE && Sy == syPRECISION)
        NextSy();
    if (typeSy == syNATIONAL) {
        if (Sy == syCHAR)
            NextSy();
        else if (Sy == syVARCHAR) {
            // NATIONAL alone was set to the fixed-length type above; VARCHAR behind it changes
            // that.
            fld->FieldType = iftVarChar;
            NextSy();
        } else
            Expect(syCHAR);
    }
    if (typeSy == syENUM || typeSy == sySET) {
        ExpectAndNext(syLParen);
        while (Sy == syString) {
            // The scanned value has lost its quotes, so it is turned into a literal again before
            // it is stored.
            fld->EditEnumValues().append(SQLStringLiteral(StrVal, dbMySQL));
            NextSy();
            if (Sy == syComma)
                NextSy();
        }
        ExpectAndNext(syRParen);
    }
    return true;
}

// Returns the default as script text and leaves the symbol behind it. An empty result stands both
// for NULL and for a value that could not be read; the latter has also been reported. ON UPDATE
// uses it as well.
QString TMySQLParser::ReadDefaultValue()
{
    QString value;
    const int start = SyTokPos;
    switch (Sy) {
    case syIdent: {
        value = Ident;
        NextSy();
        // A call is taken from the text as written, from the name to the closing parenthesis, so
        // CURRENT_TIMESTAMP(6) keeps its argument. SyBegPos is by then the start of the symbol
        // behind it.
        if (Sy == syLParen) {
            ReadParenText();
            value = TextAt(start, SyBegPos - start).trimmed();
        }
        return value;
    }
    case syFloat:
    case syInteger:
        value = StrVal;
        break;
    case syString:
        // The prefix letter is put back, so b'0' stays a bit literal and does not turn into the
        // text '0'.
        value = (StrPrefix ? QString(QChar(StrPrefix)) : QString()) + SQLStringLiteral(StrVal, dbMySQL);
        break;
    case syCharsetIntroducer: {
        const QString introducer = Ident;
        NextSy();
        if (Sy == syString) {
            value = introducer + SQLStringLiteral(StrVal, dbMySQL);
        } else {
            ErrMsg(QStringLiteral("DEFAUT ") + introducer + QStringLiteral(" error..."));
            return QString();
        }
        break;
    }
    case syMinus:
    case syPlus: {
        const bool minus = Sy == syMinus;
        NextSy();
        if (Sy == syInteger || Sy == syFloat) {
            // A minus is kept and a plus dropped: -1 gives "-1" and +1 gives "1", so +1 and 1
            // compare equal.
            value = (minus ? QStringLiteral("-") : QString()) + StrVal;
        } else {
            ErrMsg(QStringLiteral("DEFAUT ") + (minus ? QStringLiteral("-") : QStringLiteral("+"))
                   + (Sy == syIdent ? Ident : SymbolName(Sy)) + QStringLiteral(" error..."));
            NextSy();
            return QString();
        }
        break;
    }
    case syNULL:
        NextSy();
        // DEFAULT NULL is stored like a column without a default.
        return QString();
    case syLParen:
        return ReadParenText();
    case syAt: {
        // A user variable (@`v`) or a system variable (@@version, @@session.x).
        NextSy();
        if (Sy == syAt)
            NextSy();
        Expect(syIdent);
        NextSy();
        while (Sy == syDot) {
            NextAndExpect(syIdent);
            NextSy();
        }
        if (Sy == syColon) {
            // An assignment the server keeps as written: DEFAULT @v:=1.
            NextAndExpect(syEqual);
            NextSy();
            // The result is not needed. The call only moves past the assigned value, and the whole
            // text is then taken from the start position.
            ReadDefaultValue();
        }
        return TextAt(start, SyBegPos - start).trimmed();
    }
    default:
        if (!Ident.isEmpty() && !fSyQuoted) {
            // A function whose name is a keyword: if(), year(), char(), database(), replace()...
            const QString word = Ident.toUpper();
            // The word is saved first, because only the next symbol shows whether this is a call
            // such as year(now()) or an error that has to name the word.
            NextSy();
            if (Sy == syLParen) {
                ReadParenText();
                return TextAt(start, SyBegPos - start).trimmed();
            }
            ErrMsg(QStringLiteral("DEFAUT ") + word + QStringLiteral(" error..."));
            return QString();
        }
        ErrMsg(QStringLiteral("DEFAUT ") + (Ident.isEmpty() ? SymbolName(Sy) : Ident) + QStringLiteral(" error..."));
        NextSy();
        return QString();
    }
    NextSy();
    return value.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ? QString() : value;
}

// Ident holds the column name on entry. tbl may be null, and the column then has no owner. The
// column may be new or, for ALTER TABLE ... MODIFY, one that is already filed. Keys stated on the
// column become separate pending objects.
void TMySQLParser::ParseColumn(TFldData* fld, TTblData* tbl)
{
    fld->SetObjName(Ident);
    fReadingColumn = Ident;
    if (tbl) {
        fld->OwnName = tbl->ObjName();
        fld->OwnObj = tbl;
    }
    NextSy();
    if (!ParseType(fld))
        return;
    // Size.
    if (Sy == syLParen) {
        NextSy();
        // Character and binary types store the number as their length, others as precision and
        // scale: varchar(50) gives CharLength 50, decimal(10,2) gives Precision 10 and Scale 2.
        const bool charLen = fld->FieldType == iftChar || fld->FieldType == iftVarChar || fld->FieldType == iftNationalChar
            || fld->FieldType == iftBinary || fld->FieldType == iftVarBinary;
        Expect(syInteger);
        if (charLen) {
            fld->CharLength = int(IntVal);
            fld->LengthStated = true;
        }
        else
            fld->Precision = int(IntVal);
        NextSy();
        if (Sy == syComma) {
            NextAndExpect(syInteger);
            fld->Scale = int(IntVal);
            NextSy();
        }
        ExpectAndNext(syRParen);
    }
    // A column accepts NULL unless NOT NULL follows.
    fld->Nullable = true;
    // Attributes are accepted in any order. The first symbol that is none, usually the comma or
    // the closing parenthesis, ends the loop and is left to the caller.
    for (;;) {
        if (Sy == syCHAR || IsWord("CHARSET")) {
            if (Sy == syCHAR)
                NextAndExpect(sySET);
            NextSy();
            if (Sy == syBINARY)
                fld->CharSet = QStringLiteral("binary");
            else if (Sy != syIdent)
                Expect(syIdent);
            else if (CheckBareName(Ident, QStringLiteral("character set")))
                fld->CharSet = Ident;
            NextSy();
        } else if (Sy == syCOLLATE) {
            NextAndExpect(syIdent);
            if (CheckBareName(Ident, QStringLiteral("collation")))
                fld->Collation = Ident;
            NextSy();
        } else if (Sy == syUNSIGNED) {
            fld->Unsigned = true;
            NextSy();
        } else if (Sy == syZEROFILL) {
            fld->ZeroFill = true;
            NextSy();
        } else if (Sy == syBINARY) {
            fld->Binary = true;
            NextSy();
        } else if (IsWord("SIGNED")) {
            NextSy();
        } else if (Sy == syNOT) {
            fld->Nullable = false;
            NextAndExpect(syNULL);
            NextSy();
        } else if (Sy == syNULL) {
            NextSy();
        } else if (Sy == syDEFAULT) {
            NextSy();
            fld->SetDefValue(ReadDefaultValue());
        } else if (Sy == syON) {
            NextAndExpect(syUPDATE);
            NextSy();
            fld->SetOnUpdate(ReadDefaultValue());
        } else if (IsWord("AUTO_INCREMENT")) {
            fld->AutoInc = true;
            NextSy();
        } else if (Sy == syPRIMARY) {
            // A column-level key: on its own list when one follows, else on this column.
            auto* pk = new TCtrData(Objs);
            pk->SetctType(ctPKey);
            if (tbl)
                pk->SetTblName(tbl->ObjName());
            NextAndExpect(syKEY);
            NextSy();
            if (Sy == syLParen)
                ReadNameList(pk->Flds);
            else
                pk->Flds.Add(fld->ObjName());
            if (LogWanted())
        DoLog(QStringLiteral("Primary Key: ") + pk->Def());
            AddParsedObj(pk, true);
        } else if (Sy == syUNIQUE) {
            NextSy();
            if (Sy == syKEY)
                NextSy();
            auto* idx = new TIdxData(Objs);
            idx->Unique = true;
            // The table name is set before the key is named, because NameUnnamedKey looks only at
            // keys of the same table.
            if (tbl)
                idx->TblName = tbl->ObjName();
            NameUnnamedKey(idx, fld->ObjName());
            idx->AddKeyPart(fld->ObjName());
            if (LogWanted())
        DoLog(QStringLiteral("Index: ") + idx->Def());
            AddParsedObj(idx, true);
        } else if (IsWord("COMMENT")) {
            NextAndExpect(syString);
            fld->SetDescription(StrVal);
            NextSy();
        } else if (Sy == syREFERENCES) {
            auto* fk = new TCtrData(Objs);
            fk->SetctType(ctFKey);
            if (tbl)
                fk->SetTblName(tbl->ObjName());
            // A REFERENCES on the column becomes a foreign key object with this one column.
            fk->Flds.Add(fld->ObjName());
            NextSy();
            fk->SetRefTblName(ReadQualifiedName());
            if (Sy == syLParen)
                ReadNameList(fk->RefFlds);
            if (LogWanted())
        DoLog(QStringLiteral("Foreign Key: ") + fk->Def());
            AddParsedObj(fk, true);
        } else if (IsWord("CHECK")) {
            NextAndExpect(syLParen);
            fld->SetCheckDef(ReadParenText());
        } else if (IsWord("GENERATED") || Sy == syAS) {
            if (Sy != syAS) {
                NextSy();
                MustBeWord(QStringLiteral("ALWAYS"));
                NextSy();
            }
            Expect(syAS);
            NextSy();
            if (IsWord("ROW")) {
                // A system-versioning period column: the table keeps its name.
                NextSy();
                if (IsWord("START") || IsWord("END")) {
                    fld->SetRowPeriod(IsWord("START") ? QStringLiteral("START") : QStringLiteral("END"));
                    // The table learns the column's name here, as START or END is known only
                    // inside the column definition.
                    if (tbl)
                        (IsWord("START") ? tbl->MySQLOptions().RowStartColumn : tbl->MySQLOptions().RowEndColumn) = fld->ObjName();
                    NextSy();
                } else {
                    MustBeWord(QStringLiteral("START"));
                }
                continue;
            }
            Expect(syLParen);
            QString expr = ReadParenText();
            // The outer pair that ReadParenText returns is removed, so "((a) + (b))" is stored as
            // "(a) + (b)".
            if (expr.startsWith(QLatin1Char('(')) && expr.endsWith(QLatin1Char(')')))
                expr = expr.mid(1, expr.size() - 2).trimmed();
            fld->SetGeneratedAs(expr);
            if (IsWord("STORED") || IsWord("PERSISTENT")) {
                fld->Persisted = true;
                NextSy();
            } else if (IsWord("VIRTUAL")) {
                NextSy();
            }
        } else if (IsWord("INVISIBLE")) {
            fld->Invisible = true;
            NextSy();
        } else if (IsWord("VISIBLE")) {
            NextSy();
        } else if (IsWord("COMPRESSED")) {
            fld->Compressed = true;
            NextSy();
            // The method behind "=" is read past; only the fact of compression is stored.
            if (Sy == syEqual) {
                NextSy();
                NextSy();
            }
        } else if (IsWord("WITHOUT") || IsWord("WITH")) {
            // Read before the symbol moves on: WITHOUT sets the mark and WITH clears it.
            fld->WithoutVersioning = IsWord("WITHOUT");
            NextSy();
            MustBeWord(QStringLiteral("SYSTEM"));
            NextSy();
            MustBeWord(QStringLiteral("VERSIONING"));
            NextSy();
        } else if (IsWord("COLUMN_FORMAT") || IsWord("STORAGE") || IsWord("SRID")) {
            NextSy();
            NextSy();
        } else if (IsWord("REF_SYSTEM_ID") || IsWord("ENGINE_ATTRIBUTE") || IsWord("SECONDARY_ENGINE_ATTRIBUTE")) {
            NextSy();
            if (Sy == syEqual)
                NextSy();
            NextSy();
        } else {
            break;
        }
    }
    // The display width a server prints for every integer column of its type (MariaDB) is no
    // part of the type: servers with and without widths (MySQL 8) then read the same. Any
    // other width (int(1), tinyint(1), a ZEROFILL width) was asked for and is kept.
    int shownByDefault = 0;
    // This comes after the attribute loop because UNSIGNED and ZEROFILL follow the size. int(11)
    // and int both end with Precision 0, as does int(10) unsigned, while a signed int(10) keeps
    // its 10.
    switch (fld->FieldType) {
    case iftTinyInt: shownByDefault = fld->Unsigned ? 3 : 4; break;
    case iftSmallInt: shownByDefault = fld->Unsigned ? 5 : 6; break;
    case iftMediumInt: shownByDefault = fld->Unsigned ? 8 : 9; break;
    case iftInteger: shownByDefault = fld->Unsigned ? 10 : 11; break;
    case iftBigInt: shownByDefault = 20; break;
    default: break;
    }
    if (shownByDefault > 0 && !fld->ZeroFill && (fld->Precision == shownByDefault || fld->Precision == 0)) {
        fld->Precision = 0;
        fld->Scale = 0;
    }
}

// Reads one or more names in parentheses and appends them without clearing the list. An empty pair
// is an error, since a name is expected first.
void TMySQLParser::ReadNameList(TObjStringList& list)
{
    ExpectAndNext(syLParen);
    for (;;) {
        Expect(syIdent);
        list.Add(Ident);
        NextSy();
        if (Sy != syComma)
            break;
        NextSy();
    }
    ExpectAndNext(syRParen);
}

// Each target may be null: indexes take the parts through idx, constraints through names and
// suffixes. Without a "(" nothing is read, so callers that need the list check for it first. For
// (name(10) DESC, id) the names are "name" and "id" and the suffixes "(10) DESC" and "".
void TMySQLParser::ParseKeyParts(TIdxData* idx, TObjStringList* names, TSharedTextList* suffixes)
{
    if (Sy != syLParen)
        return;
    NextSy();
    for (;;) {
        QString name;
        if (Sy == syLParen) {
            name = ReadParenText(); // an expression key part
        } else {
            Expect(syIdent);
            name = Ident;
            NextSy();
        }
        // 0 means that the whole column is indexed.
        int prefix = 0;
        if (Sy == syLParen) {
            NextAndExpect(syInteger);
            prefix = int(IntVal);
            NextAndExpect(syRParen);
            NextSy();
        }
        bool desc = false;
        if (IsWord("DESC")) {
            desc = true;
            NextSy();
        } else if (IsWord("ASC")) {
            NextSy();
        }
        bool withoutOverlaps = false;
        if (IsWord("WITHOUT")) {
            NextSy();
            MustBeWord(QStringLiteral("OVERLAPS"));
            NextSy();
            withoutOverlaps = true;
        }
        if (idx)
            idx->AddKeyPart(name, prefix, desc).WithoutOverlaps = withoutOverlaps;
        if (names)
            names->Add(name);
        // One suffix is added per part, even an empty one, so that both lists keep the same
        // positions.
        if (suffixes)
            suffixes->append((prefix > 0 ? QStringLiteral("(%1)").arg(prefix) : QString())
                + (desc ? QStringLiteral(" DESC") : QString())
                + (withoutOverlaps ? QStringLiteral(" WITHOUT OVERLAPS") : QString()));
        if (Sy != syComma)
            break;
        NextSy();
    }
    ExpectAndNext(syRParen);
}

// Callers run this before and after the key parts, because USING may stand in either place. The
// values go to idx when it is given, else to key; a comment and the ignored mark are kept for an
// index only.
void TMySQLParser::ParseIndexOptions(TIdxData* idx, TCtrData* key)
{
    for (;;) {
        if (IsWord("USING")) {
            NextAndExpect(syIdent);
            if ((idx || key) && CheckBareName(Ident, QStringLiteral("index type")))
                (idx ? idx->IndexUsing : key->IndexUsing) = Ident.toUpper();
            NextSy();
        } else if (IsWord("KEY_BLOCK_SIZE")) {
            NextSy();
            if (Sy == syEqual)
                NextSy();
            Expect(syInteger);
            if (idx)
                idx->KeyBlockSize = int(IntVal);
            else if (key)
                key->KeyBlockSize = int(IntVal);
            NextSy();
        } else if (IsWord("COMMENT")) {
            NextAndExpect(syString);
            if (idx)
                idx->SetDescription(StrVal);
            NextSy();
        } else if (IsWord("ENGINE_ATTRIBUTE") || IsWord("SECONDARY_ENGINE_ATTRIBUTE")
                   || IsWord("CLUSTERING")) {
            // The option, an optional "=" and one value are read past.
            NextSy();
            if (Sy == syEqual)
                NextSy();
            NextSy();
        } else if (IsWord("WITH")) {
            NextSy();
            MustBeWord(QStringLiteral("PARSER"));
            // The parser's name is checked for its form and not stored.
            NextAndExpect(syIdent);
            NextSy();
        } else if (IsWord("IGNORED") || IsWord("INVISIBLE")) {
            // IGNORED is MariaDB's word and INVISIBLE is MySQL's; both end in one mark.
            if (idx)
                idx->Ignored = true;
            NextSy();
        } else if (IsWord("VISIBLE")) {
            NextSy();
        } else if (Sy == syNOT) {
            NextSy();
            MustBeWord(QStringLiteral("IGNORED"));
            NextSy();
        } else {
            break;
        }
    }
}

// ParseConstraint passes an object that already carries the constraint's name; otherwise a new one
// is made here. Either way it is queued at the end, so the caller must not delete it.
void TMySQLParser::ParsePrimaryKey(TCtrData* ctr, TTblData* tbl)
{
    if (!ctr)
        ctr = new TCtrData(Objs);
    ExpectAndNext(syPRIMARY);
    ExpectAndNext(syKEY);
    ctr->SetctType(ctPKey);
    if (tbl)
        ctr->SetTblName(tbl->ObjName());
    ParseIndexOptions(nullptr, ctr);
    Expect(syLParen);
    ParseKeyParts(nullptr, &ctr->Flds, &ctr->KeyPartSuffixes);
    ParseIndexOptions(nullptr, ctr);
    if (LogWanted())
        DoLog(QStringLiteral("Primary Key: ") + ctr->Def());
    AddParsedObj(ctr, true);
}

// Two forms with different results: UNIQUE KEY or UNIQUE INDEX builds an index, while a bare
// UNIQUE builds a constraint and keeps an optional name in UsingIndex.
void TMySQLParser::ParseUnique(TTblData* tbl)
{
    ExpectAndNext(syUNIQUE);
    if (Sy == syKEY || Sy == syINDEX) {
        NextSy();
        auto* idx = new TIdxData(Objs);
        if (tbl)
            idx->TblName = tbl->ObjName();
        idx->Unique = true;
        // USING is not in the keyword table and arrives as an identifier, so it has to be excluded
        // or it would become the key's name.
        if (Sy == syIdent && !IsWord("USING")) {
            idx->SetObjName(Ident);
            NextSy();
        }
        ParseIndexOptions(idx);
        Expect(syLParen);
        ParseKeyParts(idx, nullptr);
        ParseIndexOptions(idx);
        // Only possible after the parts are read, because the name comes from the first of them.
        if (idx->ObjName().isEmpty() && idx->Flds.Count() > 0)
            NameUnnamedKey(idx, idx->Flds.Strings(0));
        if (LogWanted())
        DoLog(QStringLiteral("Index: ") + idx->Def());
        AddParsedObj(idx, true);
        return;
    }
    auto* ctr = new TCtrData(Objs);
    ctr->SetctType(ctUnique);
    if (tbl)
        ctr->SetTblName(tbl->ObjName());
    if (Sy == syIdent) {
        ctr->UsingIndex = Ident;
        NextSy();
    }
    ParseKeyParts(nullptr, &ctr->Flds, &ctr->KeyPartSuffixes);
    ParseIndexOptions(nullptr, ctr);
    if (LogWanted())
        DoLog(QStringLiteral("Unique: ") + ctr->Def());
    AddParsedObj(ctr, true);
}

void TMySQLParser::ParseKey(TTblData* tbl)
{
    ExpectAndNext(syKEY);
    auto* idx = new TIdxData(Objs);
    if (tbl)
        idx->TblName = tbl->ObjName();
    if (Sy == syIdent && !IsWord("USING")) {
        idx->SetObjName(Ident);
        NextSy();
    }
    // The first call takes a USING in front of the list, the second the options behind it.
    ParseIndexOptions(idx);
    ParseKeyParts(idx, nullptr);
    ParseIndexOptions(idx);
    if (idx->ObjName().isEmpty() && idx->Flds.Count() > 0)
        NameUnnamedKey(idx, idx->Flds.Strings(0));
    if (LogWanted())
        DoLog(QStringLiteral("Index: ") + idx->Def());
    AddParsedObj(idx, true);
}

// Serves both the index lines of a table and CREATE INDEX. In a table tbl gives the name; without
// it the table has to follow in an ON clause.
void TMySQLParser::ParseIndex(bool unique, bool fullText, bool spatial, TTblData* tbl)
{
    // Some callers have already passed KEY or INDEX and others still stand on it, so the word is
    // optional here.
    if (Sy == syKEY || Sy == syINDEX)
        NextSy();
    auto* idx = new TIdxData(Objs);
    idx->Unique = unique;
    idx->FullText = fullText;
    idx->Spatial = spatial;
    if (Sy == syIdent && !IsWord("USING")) {
        idx->SetObjName(Ident);
        NextSy();
    }
    ParseIndexOptions(idx);
    if (tbl) {
        idx->TblName = tbl->ObjName();
    } else {
        ExpectAndNext(syON);
        idx->TblName = ReadQualifiedName();
    }
    ParseKeyParts(idx, nullptr);
    ParseIndexOptions(idx);
    if (idx->ObjName().isEmpty() && idx->Flds.Count() > 0)
        NameUnnamedKey(idx, idx->Flds.Strings(0));
    if (LogWanted())
        DoLog(QStringLiteral("Index: ") + idx->Def());
    AddParsedObj(idx, true);
}

// Reads the action behind ON UPDATE or ON DELETE. On an unknown word the action keeps its earlier
// value and the error is reported.
void TMySQLParser::ReadRefRule(TUDAction& action)
{
    if (IsWord("NO")) {
        NextSy();
        if (!IsWord("ACTION"))
            ErrMsg(QStringLiteral("Must be: ACTION"));
        NextSy();
        action = udaNoAction;
    } else if (Sy == syCASCADE) {
        action = udaCascade;
        NextSy();
    } else if (Sy == syRESTRICT) {
        action = udaRestrict;
        NextSy();
    } else if (Sy == sySET) {
        NextSy();
        if (Sy == syNULL) {
            action = udaNull;
            NextSy();
        } else if (Sy == syDEFAULT) {
            action = udaDefault;
            NextSy();
        } else {
            ErrMsg(QStringLiteral("Missing: DEFAULT/NULL"));
        }
    } else {
        ErrMsg(QStringLiteral("Unknown action into UPDATE/DELETE rule."));
    }
}

// ctr comes with its name from ParseConstraint or is made here, and it is queued at the end. The
// table names have to be set before the search for a referenced key, which compares them.
void TMySQLParser::ParseForeignKey(TCtrData* ctr, TTblData* tbl)
{
    if (!ctr)
        ctr = new TCtrData(Objs);
    ExpectAndNext(syFOREIGN);
    ExpectAndNext(syKEY);
    ctr->SetctType(ctFKey);
    if (tbl)
        ctr->SetTblName(tbl->ObjName());
    if (Sy == syIdent)
        NextSy(); // an index name
    Expect(syLParen);
    ReadNameList(ctr->Flds);
    ExpectAndNext(syREFERENCES);
    ctr->SetRefTblName(ReadQualifiedName());
    // Without a column list the columns of the referenced primary key are copied. That works only
    // when the key was read before this point; otherwise the list stays empty.
    if (Sy == syLParen) {
        ReadNameList(ctr->RefFlds);
    } else {
        // The primary key of a table read earlier (or in this statement).
        auto findKey = [&](TDbObj* o) {
            auto* key = dynamic_cast<TCtrData*>(o);
            if (key && key->ctType() == ctPKey && key->TblName() == ctr->RefTblName()) {
                for (int i = 0; i < key->Flds.Count(); ++i)
                    ctr->RefFlds.Add(key->Flds.Strings(i));
                return true;
            }
            return false;
        };
        bool found = false;
        if (Objs)
            for (TCtrData* key : Objs->TableConstraints(ctr->RefTblName()))
                if ((found = findKey(key)))
                    break;
        // The referenced key may belong to the same statement, as in a table that refers to
        // itself, and is then still pending.
        if (!found)
            for (TDbObj* o : fPending)
                if (findKey(o))
                    break;
    }
    if (IsWord("MATCH")) {
        NextSy();
        if (IsWord("FULL"))
            ctr->Match = maFull;
        else if (IsWord("PARTIAL"))
            ctr->Match = maPartial;
        NextSy();
    }
    while (Sy == syON) {
        NextSy();
        // Both clauses share the code below; the pointers choose which pair of fields it fills.
        TUDAction* target = nullptr;
        bool* stated = nullptr;
        if (Sy == syUPDATE) {
            target = &ctr->OnUpdate;
            stated = &ctr->NoActionStatedOnUpdate;
        } else if (Sy == syDELETE) {
            target = &ctr->OnDelete;
            stated = &ctr->NoActionStatedOnDelete;
        } else {
            ErrMsg(QStringLiteral("Missing: UPDATE/DELETE"));
            continue;
        }
        NextSy();
        // Tested before ReadRefRule moves on, so that a written NO ACTION can be told from a rule
        // that was not stated.
        const bool noAction = IsWord("NO");
        ReadRefRule(*target);
        *stated = noAction && *target == udaNoAction;
    }
    if (LogWanted())
        DoLog(QStringLiteral("Foreign Key: ") + ctr->Def());
    AddParsedObj(ctr, true);
}

void TMySQLParser::ParseReferences(TTblData* tbl)
{
    ExpectAndNext(syREFERENCES);
    auto* ctr = new TCtrData(Objs);
    ctr->SetctType(ctReferences);
    ctr->SetRefTblName(ReadQualifiedName());
    if (Sy == syLParen)
        ReadNameList(ctr->RefFlds);
    if (LogWanted())
        DoLog(QStringLiteral("References: ") + ctr->Def());
    AddParsedObj(ctr, true);
}

// Starts on the word CHECK. The condition is stored with its parentheses, as written. ENFORCED and
// NOT ENFORCED are read past and not stored.
void TMySQLParser::ParseCheck(TCtrData* ctr, TTblData* tbl)
{
    if (!ctr)
        ctr = new TCtrData(Objs);
    ctr->SetctType(ctCheck);
    if (tbl)
        ctr->SetTblName(tbl->ObjName());
    NextAndExpect(syLParen);
    ctr->SetBody(ReadParenText());
    if (Sy == syNOT) {
        NextSy();
        MustBeWord(QStringLiteral("ENFORCED"));
        NextSy();
    } else if (IsWord("ENFORCED")) {
        NextSy();
    }
    if (LogWanted())
        DoLog(QStringLiteral("Check: ") + ctr->Def());
    AddParsedObj(ctr, true);
}

// The name is read first and set on a new object, which then goes to the routine for the kind that
// follows. That routine queues it and so takes it over.
void TMySQLParser::ParseConstraint(TTblData* tbl)
{
    ExpectAndNext(syCONSTRAINT);
    auto* ctr = new TCtrData(Objs);
    // CHECK arrives as an identifier, so CONSTRAINT CHECK (...) would otherwise be read as a
    // constraint named CHECK.
    if (Sy == syIdent && !IsWord("CHECK")) {
        ctr->SetObjName(Ident);
        NextSy();
    } else if (Sy != syPRIMARY && Sy != syFOREIGN && Sy != syUNIQUE && !IsWord("CHECK")) {
        Expect(syIdent);
    }
    if (Sy == syPRIMARY) {
        ParsePrimaryKey(ctr, tbl);
    } else if (Sy == syFOREIGN) {
        ParseForeignKey(ctr, tbl);
    } else if (IsWord("CHECK")) {
        ParseCheck(ctr, tbl);
    } else {
        delete ctr; // the name is dropped; what follows is read as the next element
    }
}

// ---- CREATE VIEW ---------------------------------------------------------------------------

void TMySQLParser::ParseCreateView(TViwData* given)
{
    // Reads from the first word behind CREATE or OR REPLACE. A given view is filled in place and
    // not queued; a new one is queued at the end.
    TViwData* viw = given ? given : new TViwData(Objs);
    if (IsWord("ALGORITHM")) {
        NextAndExpect(syEqual);
        NextAndExpect(syIdent);
        // UNDEFINED is what the server assumes when nothing is stated, so it is not stored and
        // both ways of writing compare equal.
        if (Ident != QLatin1String("UNDEFINED") && CheckBareName(Ident, QStringLiteral("algorithm")))
            viw->Algorithm = Ident;
        NextSy();
    }
    if (IsWord("DEFINER")) {
        viw->Definer.clear();
        NextAndExpect(syEqual);
        NextAndExpect(syIdent);
        const QString user = Ident;
        // An unquoted CURRENT_USER is a function and must stay bare, with or without (). An
        // account is quoted part by part: `app`@`%` is stored in just that form.
        const bool currentUser = !fSyQuoted && user.compare(QLatin1String("CURRENT_USER"), Qt::CaseInsensitive) == 0;
        viw->Definer = currentUser ? user : quoteBackquoted(user);
        NextSy();
        if (currentUser && Sy == syLParen) {
            NextAndExpect(syRParen);
            NextSy();
        }
        if (Sy == syAt) {
            NextAndExpect(syIdent);
            viw->Definer = quoteBackquoted(user) + QLatin1Char('@') + quoteBackquoted(Ident);
            NextSy();
        }
    }
    if (Sy == sySQL) {
        NextSy();
        MustBeWord(QStringLiteral("SECURITY"));
        NextAndExpect(syIdent);
        // DEFINER is the server's default and is left out, like UNDEFINED above.
        if (Ident != QLatin1String("DEFINER") && CheckBareName(Ident, QStringLiteral("SQL SECURITY")))
            viw->SqlSecurity = Ident;
        NextSy();
    }
    if (!given && IsUncoveredKind()) {
        // CREATE DEFINER=... TRIGGER (or PROCEDURE, FUNCTION, EVENT): no view.
        delete viw;
        SkipUncovered(true);
        return;
    }
    MustBeWord(QStringLiteral("VIEW"));
    NextSy();
    if (Sy == syIF) {
        NextAndExpect(syNOT);
        NextAndExpect(syEXISTS);
        NextSy();
    }
    viw->SetObjName(ReadQualifiedName());
    fReadingTable = viw->ObjName();
    if (Sy == syLParen) {
        // A given view may already hold column names from an earlier reading.
        viw->Flds.Clear();
        NextSy();
        for (;;) {
            Expect(syIdent);
            viw->Flds.Add(Ident);
            NextSy();
            if (Sy != syComma)
                break;
            NextSy();
        }
        ExpectAndNext(syRParen);
    }
    ExpectAndNext(syAS);
    // The body starts at the first symbol behind AS; the position is kept because the skip below
    // moves on to the terminator.
    const int bodyStart = SyBegPos;
    SkipToSymbols({syEOF, syTerminator});
    // A dump writes the definition in executable comments, its check option in one of its own
    // ("... FROM t */ /*!50002 WITH CASCADED CHECK OPTION */"): the markers are no part of it.
    viw->SetBody(WithoutExecMarkers(TextFrom(bodyStart)));
    DoLog(QStringLiteral("View: ") + viw->ObjName());
    if (!given)
        AddParsedObj(viw, true);
}

// ---- ALTER TABLE ---------------------------------------------------------------------------

void TMySQLParser::ParseAlterTable()
{
    Expect(syTABLE);
    NextSy();
    const QString name = ReadQualifiedName();
    TTblData* tbl = Objs ? Objs->FindTable(name) : nullptr;
    // Keys added here belong to the named table even when its CREATE TABLE comes later.
    TTblData stand(Objs);
    stand.SetObjName(name);
    TTblData* owner = tbl ? tbl : &stand;
    if (Sy == syADD) {
        NextSy();
        if (Sy == syPRIMARY) {
            ParsePrimaryKey(nullptr, owner);
        } else if (Sy == syFOREIGN) {
            ParseForeignKey(nullptr, owner);
        } else if (Sy == syCONSTRAINT) {
            ParseConstraint(owner);
        } else if (Sy == syUNIQUE) {
            ParseUnique(owner);
        } else if (Sy == syKEY) {
            ParseKey(owner);
        } else if (Sy == syINDEX) {
            ParseIndex(false, false, false, owner);
        } else if (Sy == syFULLTEXT || Sy == sySPATIAL) {
            const bool fullText = Sy == syFULLTEXT;
            NextSy();
            ParseIndex(false, fullText, !fullText, owner);
        } else {
            ErrMsg(QStringLiteral("Unknown/Invalid symbol in ALTER: ") + SymbolName(Sy));
            NextSy();
        }
    } else if (IsWord("MODIFY")) {
        NextSy();
        if (IsWord("COLUMN"))
            NextSy();
        // A column that is already filed is changed directly, not through the pending list.
        TFldData* fld = tbl ? tbl->FindField(Ident) : nullptr;
        if (fld) {
            ParseColumn(fld, tbl);
        } else {
            // With an unknown table or column the definition is still read, so that the scanner
            // reaches its end, and the column is then dropped.
            TFldData scratch(Objs);
            ParseColumn(&scratch, nullptr);
        }
    } else {
        ErrMsg(QStringLiteral("Unknown/Invalid symbol in ALTER TABLE statement: ") + SymbolName(Sy));
        NextSy();
    }
}

// ---- errors, links, re-parsing -------------------------------------------------------------

QString TMySQLParser::Construct() const
{
    // Empty between statements and for statements that are neither a table nor a view. Otherwise
    // it reads like "table `t`, column `c`".
    if (fReadingTable.isEmpty())
        return QString();
    QString s = QStringLiteral("table ") + quoteBackquoted(fReadingTable);
    if (!fReadingColumn.isEmpty())
        s += QStringLiteral(", column ") + quoteBackquoted(fReadingColumn);
    return s;
}

QString TMySQLParser::GetScriptInfo() const
{
    const QString construct = Construct();
    return construct.isEmpty() ? TCustomSQLParser::GetScriptInfo()
                               : QStringLiteral("\r\nIn: ") + construct + TCustomSQLParser::GetScriptInfo();
}

// Works in three ways: with LeaveOutFailedObjects, an error inside a named table or view becomes a
// warning; other errors in a script go to the base and get the construct added; errors in the
// stored text of one object are reported with that object's name.
void TMySQLParser::ErrMsg(const QString& Msg)
{
    if (!ParsedObj && LeaveOutFailedObjects && !fReadingTable.isEmpty()) {
        // The table or view is left out: its first error is kept as a warning with its place.
        if (fStmtFailed)
            return;
        // ParseText sees the mark, skips to the end of the statement and deletes what is pending.
        fStmtFailed = true;
        fMsgMngr->AddScriptMsg(Msg, fScriptFileName, PosX(), PosY(), mt_Wrn);
        fMsgMngr->Messages().last()->Construct = Construct();
        if (!fFailedReasons.contains(fReadingTable))
            fFailedReasons.insert(fReadingTable, Msg + GetScriptInfo());
        return;
    }
    if (!ParsedObj) {
        // The base may add no message. Without the comparison the construct would then be written
        // onto an older one.
        const qsizetype before = fMsgMngr->Messages().size();
        TCustomSQLParser::ErrMsg(Msg);
        if (fMsgMngr->Messages().size() > before)
            fMsgMngr->Messages().last()->Construct = Construct();
        return;
    }
    // Later errors in the same text usually follow from the first, so only that one is reported.
    if (fStmtFailed)
        return;
    fStmtFailed = true;
    QString prefix;
    if (dynamic_cast<TViwData*>(ParsedObj))
        prefix = QStringLiteral("View ");
    else if (dynamic_cast<TIdxData*>(ParsedObj))
        prefix = QStringLiteral("Index ");
    else if (auto* c = dynamic_cast<TCtrData*>(ParsedObj); c && c->ctType() == ctCheck)
        prefix = QStringLiteral("Check-constraint ");
    const QString text = prefix + ParsedObj->ObjName() + QStringLiteral(": ") + Msg;
    // Comes before the message is added, since the added error would make IsErr true and this call
    // would never happen.
    if (!fMsgMngr->IsErr())
        DoError(text + GetScriptInfo());
    if (!fScriptFileName.isEmpty())
        fMsgMngr->AddScriptMsg(text, fScriptFileName, PosX(), PosY(), mt_Err);
    else
        fMsgMngr->AddObjMsg(text, ParsedObj, PosX(), PosY(), mt_Err);
}

void TMySQLParser::Link_Depend()
{
    TCustomSQLParser::Link_Depend();
}

// Reads the stored text of one object into that same object. Keys and constraints found in a
// table's text are separate objects and go through the pending list.
void TMySQLParser::ParseObjText(TDbObj* aObj)
{
    if (!aObj || aObj->Dialect().Text.isEmpty())
        return;
    // An earlier script may have left another delimiter set.
    SetTermStr(QStringLiteral(";"));
    LoadText(aObj->Dialect().Text);
    NextSy();
    // From here on ErrMsg reports against this object. It has to be reset at the end, or errors of
    // a later script would be charged to it.
    ParsedObj = aObj;
    fStmtFailed = false;
    StBegPos = SyBegPos;
    fStmtErrCount = fMsgMngr->ErrCount();
    Expect(syCREATE);
    NextSy();
    if (Sy == syOR) {
        NextAndExpect(syREPLACE);
        NextSy();
    }
    if (auto* tbl = dynamic_cast<TTblData*>(aObj))
        ParseCreateTable(tbl);
    else if (auto* viw = dynamic_cast<TViwData*>(aObj))
        ParseCreateView(viw);
    // Both tests are needed: the flag is set by errors in this mode, and the count also covers
    // errors that were added without it.
    FlushPending(!fStmtFailed && fMsgMngr->ErrCount() == fStmtErrCount);
    fStmtFailed = false;
    ParsedObj = nullptr;
}
