/*
 * Compares the table and view structure of two MySQL sides, each a live database or a script file,
 * and applies the resulting script to a target. Run brings each side to text, parses it into a
 * TDBStructure, strips the side's own database name and has TDBComparer put statements into FExec.
 * Script, HasChanges, CountLosses and ApplyOn read that one list, so Run comes first, and a failed
 * Run empties it. Cancel is polled along the way: the comparison unwinds with an exception, while
 * the apply stops between two statements and says so in its result.
 */
#include "sync/wizards/SchemaCompareRun.h"
#include "sync/wizards/SchemaNarrowing.h"
#include "sync/wizards/SchemaOwnDatabase.h"

#include "backup/MyDump.h"
#include "driver/MyConnection.h"
#include "sync/data/DataScript.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/DBStructure.h"
#include "sync/engine/MySQLExec.h"
#include "sync/engine/Statement.h"
#include "sync/engine/parser/MySQLScriptExtract.h"
#include "sync/engine/parser/MySQLParser.h"
#include "sync/engine/CtrData.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/TblData.h"
#include "sync/engine/FldData.h"
#include "sync/engine/SqlText.h"
#include "sync/engine/ViwData.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

/// The kinds the wizard compares by default: tables, views, indexes, primary, foreign and
/// unique keys, checks.
constexpr TCmpObjSetType kWizardObjects = coBit(coTable) | coBit(coView) | coBit(coIndex) | coBit(coPrimaryKey)
    | coBit(coForeignKey) | coBit(coUnique) | coBit(coCheck);

// Database errors are recognised by their runtime type, as they carry their text as a QString. For
// the others what() is read as UTF-8, which matches the toStdString() texts thrown in this unit.
QString messageOf(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const EDatabaseError*>(&e))
        return db->Message();
    return QString::fromUtf8(e.what());
}

// Gives the file's lines without their line ends. "a\r\nb\n" gives "a", "b" and an empty last
// line, because the text is split at each line feed. A file that cannot be opened gives an empty
// list and no error, so the caller checks for the file first.
QStringList readLines(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // The byte order mark is taken off the raw bytes, so that the Latin-1 fallback below does not
    // turn it into three stray characters at the start of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoding happens in this conversion to QString, so hasError() has to be asked after it.
    // One invalid sequence sends the whole file through Latin-1, which maps every byte to a
    // character and so cannot fail; the two decodings are not mixed within a file.
    QString text = decoder(bytes);
    if (decoder.hasError())
        text = QString::fromLatin1(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

/// The statement's text with the insides of string literals and quoted names blanked (the
/// quotes kept), upper-cased, so that
/// keywords can be looked for without matching data or names.
QString keywordsOnly(const QString& sql)
{
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            // A doubled quote inside a literal stands for the quote itself and does not end it.
            // Both characters become one blank: `a``b` comes out as two backquotes around three
            // blanks, so positions in the result do not match those in the input.
            if (c == quote && i + 1 < sql.size() && sql.at(i + 1) == quote) {
                ++i;
                out += QLatin1Char(' ');
            } else if (c == quote) {
                quote = QChar();
                out += c;
            } else {
                // A backslash also hides the character after it, so the quote in 'it\'s' does not
                // close the literal. Inside backquotes a backslash is an ordinary character, hence
                // the exception.
                if (c == QLatin1Char('\\') && quote != QLatin1Char('`'))
                    ++i;
                out += QLatin1Char(' ');
            }
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            quote = c;
            out += c;
            continue;
        }
        out += c.toUpper();
    }
    return out;
}

/// The table or view an object belongs to (its own name for a table or view).
QString tableOf(const TDbObj* obj)
{
    // Indexes and constraints answer with the table they sit on, so leaving out a table by name
    // also leaves out its indexes and keys. A null object gives an empty name.
    if (const auto* idx = dynamic_cast<const TIdxData*>(obj))
        return idx->TblName;
    if (const auto* ctr = dynamic_cast<const TCtrData*>(obj))
        return ctr->TblName();
    return obj ? obj->ObjName() : QString();
}

} // namespace

QString SchemaNotCompared()
{
    return QStringLiteral("Triggers, routines and events are not compared.");
}

// Joins the counts that are above zero into one phrase. With 2 tables, 1 column and 1 row
// statement it reads "2 tables, 1 column and 1 statement deleting rows". With all counts at zero
// the text is empty. Narrowings are not part of it; ApplyQuestion words them separately.
QString TSchemaDropCount::Text() const
{
    QStringList parts;
    const auto add = [&parts](int n, const char* one, const char* many) {
        if (n > 0)
            parts << QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
    };
    add(Tables, "table", "tables");
    add(Columns, "column", "columns");
    add(Indexes, "index", "indexes");
    add(Rows, "statement deleting rows", "statements deleting rows");
    add(Versioning, "system versioning with its history rows", "system versionings with their history rows");
    if (parts.size() > 1) {
        const QString last = parts.takeLast();
        return parts.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    }
    return parts.value(0);
}

// The outcomes are tested in a fixed order: success, cancel, a failed statement, and last an error
// that came before any statement ran, such as an unreachable server, for which Error alone is the
// message.
QString TSchemaApplyResult::Message() const
{
    if (Ok)
        return QStringLiteral("The script was applied: %1 statement(s) executed.").arg(Executed);
    if (Cancelled)
        return QStringLiteral("The apply was cancelled after %1 of %2 statement(s); the statements executed "
                              "before the cancel stay applied.")
            .arg(Executed)
            .arg(Total);
    if (!Failed.isEmpty()) {
        // First line: how far the apply got (the wizard shows it alone as well).
        const QString before = Executed == 0 ? QStringLiteral("nothing before it was executed")
                               : Executed == 1
                                   ? QStringLiteral("the statement before it was executed and stays applied")
                                   : QStringLiteral("the %1 statements before it were executed and stay applied").arg(Executed);
        const QString after = NotRun.isEmpty()     ? QString()
                              : NotRun.size() == 1 ? QStringLiteral(", the statement after it was not executed")
                                                   : QStringLiteral(", the %1 statements after it were not executed")
                                                         .arg(NotRun.size());
        // Execution stops at the first failure, so the failed statement's number is Executed + 1.
        // With Executed 2, Total 5 and two entries in NotRun, this says that statement 3 of 5
        // failed, with 2 executed before it and 2 not executed after it. The texts go in through
        // one arg() call, so a "%1" inside the SQL or the server's error is not taken for a place
        // marker.
        QString text = QStringLiteral("Statement %1 of %2 failed: %3%4.\n\n%5\n\nStatement:\n%6")
                           .arg(Executed + 1)
                           .arg(Total)
                           .arg(before, after, Error, Failed.left(2000));
        if (!NotRun.isEmpty()) {
            text += QStringLiteral("\n\nNot executed:");
            constexpr int kListed = 20;
            for (qsizetype i = 0; i < NotRun.size() && i < kListed; ++i)
                text += QStringLiteral("\n") + NotRun.at(i).simplified().left(200);
            if (NotRun.size() > kListed)
                text += QStringLiteral("\n... and %1 more").arg(NotRun.size() - kListed);
        }
        return text;
    }
    return Error;
}

TSchemaCompareRun::TSchemaCompareRun()
    : CompareObjects(kWizardObjects)
{
}

TSchemaCompareRun::~TSchemaCompareRun()
{
    // The comparer refers to the structures and the list: it goes first.
    FComparer.reset();
    // The extractors were given plain pointers to the structures, so they are released here, while
    // the structures, which go with the members after this body, still exist.
    FExtractSource.reset();
    FExtractTarget.reset();
}

// Leaves the comparison from any depth by throwing; Run catches the exception and turns it into
// FCancelled. Neither Run nor ApplyOn sets Cancel back to false, so a flag left true from an
// earlier cancel stops the next run as well. ApplyOn does not use this method, as it has to return
// how far it got.
void TSchemaCompareRun::checkCancel() const
{
    if (Cancel.load())
        throw TSchemaCancelled();
}

void TSchemaCompareRun::progress(int value, int maximum, const QString& what)
{
    if (OnProgress)
        OnProgress(value, maximum, what);
}

// Fills the side's line list, from a dump of the live database or from the script file, and passes
// it on to parseSide. Failures leave as exceptions for Run to catch. The extractors must already
// exist, since a file side registers its file name with its extractor here.
void TSchemaCompareRun::readSide(bool source, const TSchemaSide& side)
{
    QStringList& text = source ? FSourceText : FTargetText;
    const QString sideName = source ? QStringLiteral("source") : QStringLiteral("target");
    QString where;
    if (side.Online) {
        where = QStringLiteral("The %1 database `%2`").arg(sideName, side.Database);
        if (!side.Connection)
            throw std::runtime_error("no connection");
        progress(0, 1, QStringLiteral("Reading the %1 database %2...").arg(sideName, side.Database));
        // The dump works on a connection of its own, which keeps the SQL mode set below out of the
        // session the caller goes on using. The unique_ptr releases it when the dump throws.
        std::unique_ptr<TMyConnection> c = side.Connection->CreateCopy();
        c->Open();
        // The server prints literals for the session's mode; the reader takes backslashes as
        // escapes, as the script it writes does.
        c->ExecSQL(QString::fromLatin1(kScriptSqlMode));
        TMyDump dump;
        dump.SetConnection(c.get());
        dump.SetDatabase(side.Database);
        // Only tables and views are dumped, which is why triggers, routines and events are
        // reported as not compared.
        dump.SetObjects(TMyDumpObjects(doTables) | doViews);
        dump.Options().GenerateHeader = false;
        dump.Options().AddDrop = false;
        dump.Options().AddLock = false;
        dump.Options().UseExtSyntax = false;
        // A view broken by a change to its table is read from its definition, so that the
        // comparison replaces it.
        dump.Options().KeepInvalidViews = true;
        dump.Options().ReadConnections = 4;
        // Called as the dump moves on, which makes it the cancel point of the reading phase: the
        // exception from checkCancel is not an EMyDumpIncomplete, so the handler below does not
        // reword it as a failed read.
        dump.OnBackupProgress = [this, sideName](TMyDump&, const QString& name, int num, int count, int) {
            checkCancel();
            progress(num, count, QStringLiteral("Reading the %1: %2").arg(sideName, name));
        };
        try {
            dump.Backup();
        } catch (const EMyDumpIncomplete& e) {
            // A side read in part would be compared as if the rest were missing.
            throw std::runtime_error(QStringLiteral("%1 could not be read completely: %2")
                                         .arg(where, dump.Messages().join(QStringLiteral("; ")))
                                         .toStdString());
        }
        c->Close();
        if (OnLog)
            for (const QString& m : dump.Messages())
                OnLog(m);
        // The dump's lines, each with no line break inside, are the text as they are (joining
        // and splitting them again would copy the whole text twice).
        QStringList& lines = dump.SQL();
        // An empty dump becomes one empty line, the same result that joining and splitting an
        // empty list gives. Moving the list is fine because the dump's lines are not read again;
        // only an entry with a line break inside takes the slower path, so that one entry is one
        // line in every case.
        if (lines.isEmpty())
            text = QStringList{QString()};
        else if (std::none_of(lines.cbegin(), lines.cend(), [](const QString& l) { return l.contains(QLatin1Char('\n')); }))
            text = std::move(lines);
        else
            text = lines.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    } else {
        where = QStringLiteral("The %1 script %2").arg(sideName, side.ScriptFile);
        // readLines reports nothing when it cannot open a file, so a missing script is turned into
        // an error here, with its name, instead of passing as an empty side.
        if (!QFileInfo(side.ScriptFile).isFile())
            throw std::runtime_error(QStringLiteral("The %1 script file was not found: %2").arg(sideName, side.ScriptFile).toStdString());
        progress(0, 1, QStringLiteral("Reading the %1 script...").arg(sideName));
        // A file side is parsed from the file name given to the extractor, not from these lines.
        // They are kept for Run, which works out from them which database the script calls its
        // own.
        text = readLines(side.ScriptFile);
        (source ? *FExtractSource : *FExtractTarget).SetScriptFileNames({side.ScriptFile});
    }
    parseSide(source, side);
}

// Parses one side into its structure and throws with a readable place when that fails. It is
// separate from readSide so that Run can parse a second time without dumping the database again:
// an online side is parsed from the lines kept in FSourceText or FTargetText, a file side from its
// script file.
void TSchemaCompareRun::parseSide(bool source, const TSchemaSide& side)
{
    TMySQLScriptExtract& ex = source ? *FExtractSource : *FExtractTarget;
    const QString sideName = source ? QStringLiteral("source") : QStringLiteral("target");
    const QString where = side.Online ? QStringLiteral("The %1 database `%2`").arg(sideName, side.Database)
                                      : QStringLiteral("The %1 script %2").arg(sideName, side.ScriptFile);
    bool ok = false;
    if (side.Online) {
        if (OnLog)
            OnLog(QStringLiteral("Parsing the %1 database %2...").arg(sideName, side.Database));
        ok = ex.ExtractDatabase(source ? FSourceText : FTargetText);
    } else {
        ok = ex.ExtractDatabase();
    }
    if (!ok) {
        // The first parse error with its place: no script is made from a side read in part.
        QString why;
        if (TMsgManager* m = ex.MsgManager()) {
            for (const TMsgData* msg : m->Messages()) {
                // Warnings and notes are passed over, and the loop ends at the first error. A file
                // side names the file the message came from and falls back to the side's own
                // script when the message has none.
                if (msg->MsgType != mt_Err)
                    continue;
                why = side.Online ? QStringLiteral("line %1, column %2 of its dump: %3").arg(msg->PosY).arg(msg->PosX).arg(msg->Msg)
                                  : QStringLiteral("%1, line %2, column %3: %4")
                                        .arg(msg->FileName.isEmpty() ? side.ScriptFile : msg->FileName)
                                        .arg(msg->PosY)
                                        .arg(msg->PosX)
                                        .arg(msg->Msg);
                if (!msg->Construct.isEmpty())
                    why += QStringLiteral(" (") + msg->Construct + QLatin1Char(')');
                break;
            }
        }
        // When the message list holds no error, the structure's own extract error is the remaining
        // explanation.
        if (why.isEmpty())
            why = ex.DBStructure() ? ex.DBStructure()->ExtractError() : QString();
        throw std::runtime_error(QStringLiteral("%1 could not be parsed, so no script was made.\n%2").arg(where, why).toStdString());
    }
}

// Returns true when the comparison is complete and FExec holds its script. On false, Error text
// and cancel state are in FError and FCancelled. The order is fixed: create and wire the objects,
// read and parse both sides, parse again if something was unreadable, strip the database names,
// compare, then look for narrowing changes in the finished statements.
bool TSchemaCompareRun::Run(const TSchemaSide& source, const TSchemaSide& target)
{
    FError.clear();
    FErrors.clear();
    FLeftOutNames.clear();
    FNarrowings.clear();
    FCancelled = false;
    FSourceText.clear();
    FTargetText.clear();
    // The comparer and the extractors of an earlier run point into its structures and statement
    // list, so they are released before those are replaced below.
    FComparer.reset();
    FExtractSource.reset();
    FExtractTarget.reset();
    FSource = std::make_unique<TDBStructure>();
    FTarget = std::make_unique<TDBStructure>();
    FSource->setObjectName(QStringLiteral("DBStructureSource"));
    FTarget->setObjectName(QStringLiteral("DBStructureTarget"));
    FSource->SetDatabaseType(dbMySQL);
    FTarget->SetDatabaseType(dbMySQL);
    FExec = std::make_unique<TMySQLExec>();
    FExec->setObjectName(QStringLiteral("MySQLExec"));

    // Log lines double as a cancel point. The error callback below has none: it collects the text
    // in FErrors, from where ErrorTexts reports it, whether or not a log is attached.
    const auto onLog = [this](QObject*, const QString& line) {
        checkCancel();
        if (OnLog)
            OnLog(line);
    };
    const auto onError = [this](QObject*, const QString& text) {
        FErrors << text;
        if (OnLog)
            OnLog(text);
    };
    FExtractSource = std::make_unique<TMySQLScriptExtract>();
    FExtractTarget = std::make_unique<TMySQLScriptExtract>();
    FExtractSource->setObjectName(QStringLiteral("MySQLScriptExtractSource"));
    FExtractTarget->setObjectName(QStringLiteral("MySQLScriptExtractTarget"));
    for (TMySQLScriptExtract* ex : {FExtractSource.get(), FExtractTarget.get()}) {
        // The parser logs every symbol it reads: those lines are made only when a log reads
        // them (a cancel is still seen at every line through the progress).
        if (OnLog)
            ex->OnLogNextLine = onLog;
        ex->SetOnErrorMessage(onError);
        ex->OnProgressUpdate = [this](QObject*, int value, int maximum) {
            checkCancel();
            progress(value, maximum, QStringLiteral("Parsing..."));
        };
    }
    FExtractSource->SetDBStructure(FSource.get());
    FExtractTarget->SetDBStructure(FTarget.get());

    FComparer = std::make_unique<TDBComparer>();
    FComparer->setObjectName(QStringLiteral("DBComparer"));
    FComparer->SetDatabaseType(dbMySQL);
    FComparer->SetCompareObjects(CompareObjects);
    FComparer->MySQLServerOptions().CharSet = CharSet;
    FComparer->SetDBStructureMaster(FSource.get());
    FComparer->SetDBStructureTarget(FTarget.get());
    FComparer->SetExtractorMaster(FExtractSource.get());
    FComparer->SetExtractorTarget(FExtractTarget.get());
    FComparer->SetSQLExec(FExec.get());
    FComparer->OnLogNextLine = onLog;
    FComparer->OnErrorMessage = onError;
    // The maximum of 48 is the same as in the closing progress call after the comparison, so a
    // progress bar that follows these values ends full. A change to one has to be made to the
    // other.
    FComparer->OnStep = [this](int step) {
        checkCancel();
        progress(step, 48, QStringLiteral("Comparing..."));
    };

    for (TMySQLScriptExtract* ex : {FExtractSource.get(), FExtractTarget.get()}) {
        if (auto* parser = dynamic_cast<TMySQLParser*>(ex->Parser()))
            parser->LeaveOutFailedObjects = true;
        // A table or view one side could not be read is left out of both.
        ex->OnAccept_Obj = [this](QObject*, TDbObj* obj, bool& accept) {
            // The set is read at each call, so filling FLeftOut between the two parses is enough
            // to change what the second one accepts. tableOf makes the test cover a left-out
            // table's indexes and constraints too.
            if (!FLeftOut.isEmpty() && FLeftOut.contains(tableOf(obj)))
                accept = false;
        };
    }
    // The first parse has to accept everything, so names from an earlier run are dropped before
    // any side is read.
    FLeftOut.clear();

    try {
        readSide(true, source);
        readSide(false, target);
        checkCancel();
        // Collects the names that either side failed to read, each once. If `t1` fails in the
        // source alone, the target still has it after the first parse, and the comparison would
        // see a table that exists only in the target.
        QStringList leftOut;
        for (TMySQLScriptExtract* ex : {FExtractSource.get(), FExtractTarget.get()}) {
            const auto* parser = dynamic_cast<TMySQLParser*>(ex->Parser());
            if (!parser)
                continue;
            for (const QString& name : parser->FailedObjects()) {
                if (OnLog)
                    OnLog(QStringLiteral("`%1` of the %2 could not be read and is left out of the comparison: %3")
                              .arg(name, ex == FExtractSource.get() ? QStringLiteral("source") : QStringLiteral("target"),
                                   parser->FailedReason(name)));
                if (!leftOut.contains(name))
                    leftOut << name;
            }
        }
        // Both sides are parsed again, even if only one had failures, because the names must be
        // missing from both. With nothing left out, the first parse stands and this cost is saved.
        if (!leftOut.isEmpty()) {
            FLeftOut = QSet<QString>(leftOut.cbegin(), leftOut.cend());
            FLeftOutNames = leftOut;
            parseSide(true, source);
            parseSide(false, target);
        }
        checkCancel();
        // Each side's texts name its own objects without its database, so that the script
        // makes the target use its own (a file side's database is the one it names itself).
        for (const bool isSource : {true, false}) {
            const TSchemaSide& side = isSource ? source : target;
            TCustomObjs* objs = (isSource ? FSource : FTarget)->Objs();
            const QString own = side.Online ? side.Database
                                            : schemaowndb::OfScript(isSource ? FSourceText : FTargetText, objs,
                                                                    objs->ConnectionOptions().DatabaseName);
            if (!side.Online && !own.isEmpty() && OnLog)
                OnLog(QStringLiteral("The %1 script's own database is `%2`.")
                          .arg(isSource ? QStringLiteral("source") : QStringLiteral("target"), own));
            schemaowndb::Strip(objs, own);
        }
        FComparer->CompareDatabases();
        // Needs the finished statement list, so it follows CompareDatabases. The texts are kept in
        // FNarrowings because CountLosses adds them to the drops later, when the user is asked
        // about applying.
        for (const TSchemaNarrowing& n : schemanarrowing::Find(*FExec, FSource->Objs())) {
            FNarrowings << n.Text();
            if (OnLog)
                OnLog(QStringLiteral("Narrowing change, stored values may be rounded or cut: ") + n.Text());
        }
        // Said last, where the reader of the log looks for the outcome.
        if (OnLog)
            OnLog(SchemaNotCompared());
        progress(48, 48, QStringLiteral("Compared."));
        return true;
    } catch (const TSchemaCancelled&) {
        FCancelled = true;
        FError = QStringLiteral("The comparison was cancelled.");
    } catch (const std::exception& e) {
        FError = messageOf(e);
    }
    // Reached after a cancel or an error. Statements written before the stop are thrown away, so
    // that Script and ApplyOn do not work with half a comparison.
    FExec->Clear();
    return false;
}

QStringList TSchemaCompareRun::Script() const
{
    QStringList lines;
    if (FExec)
        FExec->GetScript(lines, true);
    return lines;
}

// Tells whether the script would change anything. Comments, disabled or empty statements and the
// session lines (connect, character set, SET NAMES, SET) do not count, so a script made up of a
// SET NAMES and a comment gives false. Before the first Run the answer is false as well.
bool TSchemaCompareRun::HasChanges() const
{
    if (!FExec)
        return false;
    for (int i = 0; i < FExec->StatementsCount(); ++i) {
        const TStatement* st = FExec->GetStatement(i);
        if (!st->Disabled && st->Typ != stComment && st->Typ != stConnect && st->Typ != stCharSet
            && st->Typ != stSetNames && st->Typ != stSet && !st->SQL().trimmed().isEmpty())
            return true;
    }
    return false;
}

int TSchemaCompareRun::ErrorCount() const
{
    return int(ErrorTexts().size());
}

// Merges the texts collected by the error callback with the error messages held by the extractors,
// the comparer and the statement list. A text that is already in the list is skipped, since one
// error can arrive both through the callback and through a message list; ErrorCount therefore
// counts distinct additions, not raw messages.
QStringList TSchemaCompareRun::ErrorTexts() const
{
    QStringList out = FErrors;
    for (TMySQLScriptExtract* ex : {FExtractSource.get(), FExtractTarget.get()}) {
        if (!ex || !ex->MsgManager())
            continue;
        for (const TMsgData* m : ex->MsgManager()->Messages())
            if (m->MsgType == mt_Err && !out.contains(m->Msg))
                out << m->Msg;
    }
    if (FComparer)
        for (const TMsgData* m : FComparer->MsgManager().Messages())
            if (m->MsgType == mt_Err && !out.contains(m->Msg))
                out << m->Msg;
    if (FExec)
        for (const TMsgData* m : FExec->MsgManager().Messages())
            if (m->MsgType == mt_Err && !out.contains(m->Msg))
                out << m->Msg;
    return out;
}

TCustomSQLExec* TSchemaCompareRun::Statements() const
{
    return FExec.get();
}

// An empty result means the kind has no label, and SummaryRows relies on that to leave its
// statements out of the summary.
QString TSchemaCompareRun::TypeText(TDbObject type)
{
    switch (type) {
    case dboTable: return QStringLiteral("TABLE");
    case dboProcedure: return QStringLiteral("PROCEDURE");
    case dboTrigger: return QStringLiteral("TRIGGER");
    case dboFunction: return QStringLiteral("FUNCTION");
    case dboIndex: return QStringLiteral("INDEX");
    case dboView: return QStringLiteral("VIEW");
    case dboField: return QStringLiteral("FIELD");
    case dboParam: return QStringLiteral("PARAM");
    case dboDatabase: return QStringLiteral("DATABASE");
    case dboConstraint: return QStringLiteral("CONSTRAINT");
    case dboPKey: return QStringLiteral("PRIMARY");
    case dboFKey: return QStringLiteral("FOREIGN");
    case dboUnique: return QStringLiteral("UNIQUE");
    case dboRole: return QStringLiteral("ROLE");
    case dboGrant: return QStringLiteral("GRANRT");
    default: return QString();
    }
}

// Unlike TypeText, an operation without a label gives "-1" and not an empty text, so its row stays
// in the summary.
QString TSchemaCompareRun::OperationText(TDbOperation op)
{
    switch (op) {
    case odbCreate: return QStringLiteral("CREATE");
    case odbAlter: return QStringLiteral("ALTER");
    case odbDrop: return QStringLiteral("DROP");
    case odbEmpty: return QStringLiteral("EMPTY");
    case odbRestore: return QStringLiteral("RESTORE");
    case odbEmptyCreate: return QStringLiteral("CREATE EMPTY");
    case odbEmptyDrop: return QStringLiteral("DROP EMPTY");
    case odbCommit: return QStringLiteral("COMMIT");
    case odbComment: return QStringLiteral("COMMENT");
    case odbDescription: return QStringLiteral("DESCRIPTION");
    case odbUpdate: return QStringLiteral("UPDATE");
    default: return QStringLiteral("-1");
    }
}

// Makes one row per statement, in script order. Disabled statements are kept here, while
// CountDrops and ApplyOn pass over them.
QList<TSchemaSummaryRow> TSchemaCompareRun::SummaryRows(const TCustomSQLExec& list)
{
    QList<TSchemaSummaryRow> rows;
    for (const TStatement* st : list.StatSeq) {
        const QString type = TypeText(st->ObjType);
        if (type.isEmpty() || st->Typ == stComment)
            continue;
        rows.append({st->ObjName, type, OperationText(st->Operation), st->SQL()});
    }
    return rows;
}

// Counts the statements that destroy data and keeps their texts for ApplyQuestion. The patterns
// are written in capitals and run on the output of keywordsOnly, so lower-case SQL matches, while
// a column comment such as 'drop table x' does not. The quotes left in that output give the column
// pattern something to match where the name was blanked.
TSchemaDropCount TSchemaCompareRun::CountDrops(const TCustomSQLExec& list)
{
    static const QRegularExpression dropTable(QStringLiteral("^\\s*DROP\\s+(TEMPORARY\\s+)?TABLE\\b"));
    static const QRegularExpression dropIndex(QStringLiteral("^\\s*DROP\\s+INDEX\\b|\\bDROP\\s+(INDEX|KEY|PRIMARY\\s+KEY)\\b"));
    static const QRegularExpression alterTable(QStringLiteral("^\\s*ALTER\\s+(ONLINE\\s+|IGNORE\\s+)*TABLE\\b"));
    // DROP followed by a column name (a DROP of any other kind names what it drops).
    static const QRegularExpression dropColumn(QStringLiteral(
        "\\bDROP\\s+(?!(INDEX|KEY|PRIMARY|FOREIGN|CONSTRAINT|CHECK|PARTITION|SYSTEM|PERIOD|DEFAULT)\\b)(COLUMN\\s+)?(IF\\s+EXISTS\\s+)?\\S"));
    static const QRegularExpression rows(QStringLiteral("^\\s*(DELETE|TRUNCATE)\\b"));
    // The history rows of a versioned table go with its versioning.
    static const QRegularExpression dropVersioning(QStringLiteral("\\bDROP\\s+SYSTEM\\s+VERSIONING\\b"));
    TSchemaDropCount n;
    for (const TStatement* st : list.StatSeq) {
        if (st->Disabled || st->Typ == stComment)
            continue;
        const QString k = keywordsOnly(st->SQL());
        // A statement is counted once, under the first kind that fits, so the order of the tests
        // matters. An ALTER TABLE that drops system versioning and a column counts as versioning;
        // one on a table object that drops a column and an index counts as a column.
        int* kind = nullptr;
        if (dropTable.match(k).hasMatch())
            kind = &n.Tables;
        else if (rows.match(k).hasMatch())
            kind = &n.Rows;
        else if (st->ObjType == dboIndex && st->Operation == odbDrop)
            kind = &n.Indexes;
        else if (alterTable.match(k).hasMatch() && dropVersioning.match(k).hasMatch())
            kind = &n.Versioning;
        else if (alterTable.match(k).hasMatch() && dropColumn.match(k).hasMatch())
            kind = &n.Columns;
        else if (dropIndex.match(k).hasMatch() && st->ObjType != dboPKey && st->ObjType != dboConstraint
                 && st->ObjType != dboFKey && st->ObjType != dboUnique && st->ObjType != dboCheck)
            kind = &n.Indexes;
        if (kind) {
            ++*kind;
            n.Statements << st->SQL();
        }
    }
    return n;
}

// Adds the narrowing texts found by the last Run to the drops. Before the first Run there is no
// list and the result is empty.
TSchemaDropCount TSchemaCompareRun::CountLosses() const
{
    if (!FExec)
        return {};
    TSchemaDropCount n = CountDrops(*FExec);
    n.Narrowings = FNarrowings;
    return n;
}

// Builds the confirmation text: the question, then a section for drops and one for narrowed
// columns, each only when it has something to tell. Statements are brought onto one line and cut
// at 160 characters. With 18 of them, 15 are listed, followed by "... and 3 more".
QString TSchemaCompareRun::ApplyQuestion(const TSchemaDropCount& losses, const QString& database, const QString& user,
                                         const QString& server)
{
    QString question = QStringLiteral("Apply the script to the database `%1` on %2@%3?").arg(database, user, server);
    constexpr int kListed = 15;
    const auto list = [&question](const QStringList& lines) {
        for (qsizetype i = 0; i < lines.size() && i < kListed; ++i)
            question += QStringLiteral("\n") + lines.at(i).simplified().left(160);
        if (lines.size() > kListed)
            question += QStringLiteral("\n... and %1 more").arg(lines.size() - kListed);
    };
    if (losses.Dropped() > 0) {
        question += QStringLiteral("\n\nThe script drops %1; what they hold is lost:").arg(losses.Text());
        list(losses.Statements);
    }
    if (!losses.Narrowings.isEmpty()) {
        question += losses.Narrowings.size() == 1
            ? QStringLiteral("\n\nThe script narrows 1 column; stored values that do not fit are rounded or cut:")
            : QStringLiteral("\n\nThe script narrows %1 columns; stored values that do not fit are rounded or cut:")
                  .arg(losses.Narrowings.size());
        list(losses.Narrowings);
    }
    return question;
}

// Applies over a copy of the given connection, opened and closed here. A failed open comes back as
// an Error in the result and is not thrown, and Total stays 0.
TSchemaApplyResult TSchemaCompareRun::Apply(const TMyConnection& target, const QString& database)
{
    TSchemaApplyResult r;
    std::unique_ptr<TMyConnection> c = target.CreateCopy();
    try {
        c->Open();
    } catch (const std::exception& e) {
        r.Error = QStringLiteral("The target server could not be reached: ") + messageOf(e);
        return r;
    }
    r = ApplyOn(*c, database);
    c->Close();
    return r;
}

// Runs the enabled statements of the last Run in order on a connection the caller has opened, and
// stops at the first failure or cancel. What ran before that is not undone here. FExec keeps
// ownership of the statements, so no new Run may start while this works on them.
TSchemaApplyResult TSchemaCompareRun::ApplyOn(TMyConnection& connection, const QString& database)
{
    TSchemaApplyResult r;
    if (!FExec) {
        r.Error = QStringLiteral("There is no script to apply.");
        return r;
    }
    QList<TStatement*> todo;
    for (TStatement* st : FExec->StatSeq) {
        if (st->Disabled || st->Typ == stComment || st->SQL().trimmed().isEmpty())
            continue;
        // The connection carries the text in its own character set: a header that changes the
        // session's set would make it read what follows in another one.
        if (st->Typ == stCharSet || st->Typ == stSetNames) {
            if (OnLog)
                OnLog(QStringLiteral("< Skipping statement >: ") + st->SQL());
            continue;
        }
        todo << st;
    }
    // Total is taken after the filter, so progress and messages count only statements that are
    // really sent, without comments or skipped character set lines.
    r.Total = int(todo.size());
    try {
        // The database the comparison read as the target, before anything else.
        connection.SetDatabase(database);
    } catch (const std::exception& e) {
        r.Error = QStringLiteral("The target database `%1` could not be selected: %2").arg(database, messageOf(e));
        return r;
    }
    if (OnLog)
        OnLog(QStringLiteral("Updating target database %1...").arg(database));
    // Each statement runs through the engine's script execution in a list of its own, so that
    // the run can report and be cancelled between statements.
    TMySQLExec one; // its own start and end lines are left out: the run logs each statement
    one.OnLogNextLine = [](QObject*, const QString&) {};
    QString failure;
    one.OnErrorMessage = [&failure](QObject*, const QString& text) { failure = text; };
    for (TStatement* st : todo) {
        // Reports the statements already finished, so the first call says 0 of Total with the
        // caption of the one about to start. Cancel is read just after it, which lets a cancel
        // made during the progress call stop that statement.
        progress(r.Executed, r.Total, st->Caption());
        if (Cancel.load()) {
            r.Cancelled = true;
            break;
        }
        if (OnLog)
            OnLog(QStringLiteral("< Exec SQL >: ") + st->Text.value(0));
        one.StatSeq = {st};
        failure.clear();
        const TDataScriptResult res = ExecuteStatementList(one, &connection);
        // Comes before the result is checked, so that `one` holds no borrowed statement when the
        // failure branch returns and destroys it.
        one.StatSeq.clear(); // the statement belongs to the script's list
        if (!res.Ok) {
            r.Failed = st->SQL();
            // NotRun takes what follows the failed statement. If the third of five fails, Executed
            // is 2 and NotRun gets the fourth and the fifth.
            for (qsizetype k = todo.indexOf(st) + 1; k < todo.size(); ++k)
                r.NotRun << todo.at(k)->SQL();
            // The most specific text wins: the statement's own error message, then the text the
            // error callback caught for this statement, then the general result. failure is
            // cleared before each statement, so it cannot come from an earlier one.
            r.Error = st->ErrMsg.isEmpty() ? (failure.isEmpty() ? res.Error : failure) : st->ErrMsg;
            if (OnLog)
                OnLog(QStringLiteral("< Break on Error! > ") + r.Error);
            return r;
        }
        ++r.Executed;
    }
    progress(r.Executed, r.Total, QString());
    if (OnLog)
        OnLog(r.Cancelled ? QStringLiteral("< Cancelled after %1 of %2 statements >").arg(r.Executed).arg(r.Total)
                          : QStringLiteral("< Script executed succesfully! >"));
    // A failure has returned above, so only a cancel can keep Ok from being set. A cancel that
    // arrives during the last statement is not seen any more, and the apply counts as complete.
    r.Ok = !r.Cancelled;
    return r;
}

// Keeps ASCII letters, digits, "_" and "-" and puts "_" in place of each other character, so "my
// db.é" becomes "my_db__". The limit at 128 is needed because isLetterOrNumber() also accepts
// letters such as "é". An empty name gives "_", so the result is not empty.
QString SchemaCompareFileName(const QString& name)
{
    QString out;
    for (const QChar c : name)
        out += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_') || c == QLatin1Char('-') ? c : QLatin1Char('_');
    return out.isEmpty() ? QStringLiteral("_") : out;
}
