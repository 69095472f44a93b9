/*
 * Holds an ordered statement list with its server options and renders it as script text. GetScript
 * walks the list in order, trims each enabled statement, chooses its terminator by statement type
 * and dialect, and appends the result line by line. On InterBase it also switches the terminator
 * around routines and can add commits. The database type must be set before commits or reconnects
 * are added and before rendering, as these branch on it.
 */
#include "sync/engine/SQLExec.h"
#include "sync/engine/DbObj.h"

TSQLExec::TSQLExec(QObject* aOwner)
    : TCustomSQLExec(aOwner)
{
}

TSQLExec::~TSQLExec() = default;

void TSQLExec::ErrorMessage(const QString& text)
{
    // While a statement is set, the message is stored on it too, so the error stays with that
    // statement.
    if (fStatement)
        fStatement->ErrMsg = text;
    TCustomSQLExec::ErrorMessage(text);
}

TStatement* TSQLExec::AddComment(const QString& comment)
{
    return Add(comment, stComment, QStringLiteral("/*  */"), dboUnknown, odbComment);
}

void TSQLExec::AddReConnect()
{
    if (fDatabaseType != dbInterBase)
        return;
    if (fIBServerOptions.IBCompareOptions.UseRECONNECT)
        Add(QStringLiteral("RECONNECT"), stReconnect, QString(), dboUnknown, odbUnknown);
}

void TSQLExec::Add_Commit()
{
    // The terminator is part of the text here, because GetScript has no case for st_Commit and
    // writes such a statement as it stands.
    if (fDatabaseType == dbSybaseASA)
        Add(QStringLiteral("Commit Work\r\ngo"), st_Commit, QStringLiteral("Commit Work"), dboUnknown, odbCommit);
    else
        Add(QStringLiteral("COMMIT WORK;"), st_Commit, QStringLiteral("COMMIT WORK"), dboUnknown, odbCommit);
}

void TSQLExec::Clear()
{
    fConnectionOptions.Clear();
    // Must follow the Clear above, which could otherwise overwrite the protocol.
    fConnectionOptions.Protocol = ptTCP;
    fIBServerOptions.Clear();
    fMSSQLServerOptions.Clear();
    fMySQLServerOptions.Clear();
    fASAServerOptions.Clear();
    fASEServerOptions.Clear();
    fOracleServerOptions.Clear();
    fPGSQLServerOptions.Clear();
    fDB2ServerOptions.Clear();
    TCustomSQLExec::Clear();
}

namespace {
// Cuts characters up to code 32 from both ends, so line breaks and control characters go as well
// as blanks. A text of nothing else becomes empty.
QString trimmedControl(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}
} // namespace

void TSQLExec::GetScript(QStringList& sList, bool lineReNumber)
{
    Line = int(sList.size());
    const QString term = DefaultTerminator(fDatabaseType);
    const bool interBase = fDatabaseType == dbInterBase;
    const bool commits = interBase && fIBServerOptions.IBCompareOptions.GenerateCOMMIT;
    // isql ends a statement at ";", which a routine's body holds: a run of routines is written
    // under the terminator "^", switched on before the run and back after it.
    bool termRun = false;
    // Keeps one script line per list entry. A piece ending in CR LF leaves an empty entry:
    // "x\r\n^\r\n" adds "x", "^" and "".
    auto put = [&sList](const QString& piece) {
        const QStringList parts = piece.split(QStringLiteral("\r\n"));
        for (const QString& p : parts)
            sList << p;
    };
    for (TStatement* st : StatSeq) {
        // Set before the Disabled test, so a disabled statement gets the position where it would
        // have stood. The value is a zero-based index, and a SET TERM line written for the
        // statement comes at that index.
        if (lineReNumber)
            st->Line = int(sList.size());
        if (st->Disabled)
            continue;
        const QString joined = st->Text.join(QStringLiteral("\r\n"));
        const QString text = trimmedControl(joined);
        QStringList pieces;
        // Creating a package counts as a routine because its text holds ";" as well; other package
        // statements are ended the usual way.
        const bool routine = st->Typ == stProcedure || st->Typ == stTrigger
            || (st->Typ == stStatement && st->ObjType == dboPackage && st->Operation == odbCreate);
        // Comments do not switch the terminator, so routine, comment, routine, statement gives one
        // switch before the first routine and one before the statement.
        if (interBase && st->Typ != stComment && routine != termRun) {
            put(routine ? QStringLiteral("SET TERM ^ ;") : QStringLiteral("SET TERM ; ^"));
            termRun = routine;
        }
        if (routine) {
            // The closing "^" or "/" stands on a line of its own after the text.
            if (interBase)
                pieces << text + QStringLiteral("\r\n^\r\n");
            else if (fDatabaseType == dbOracle)
                pieces << text + QStringLiteral("\r\n/\r\n");
            else
                pieces << text + term;
        } else if (st->Typ == stDescription) {
            pieces << text + QStringLiteral(";\r\n");
        } else if (st->ObjType == dboView) {
            // Two pieces, so the terminator lands on a line of its own.
            pieces << text << term;
        } else {
            switch (st->Typ) {
            case stConnect:
            case stCreateDb:
            case stSet:
            case stStatement:
            case stSetNames:
            case stCharSet:
            case stSqlDialect:
                // These types carry their own terminator, unlike the data statements below, which
                // take the dialect's default.
                pieces << text + st->Term;
                break;
            case stReconnect:
                // isql knows no RECONNECT: a commit makes the changed metadata visible there,
                // which is what the reconnection is for (the executor reconnects by the type).
                pieces << (interBase ? QStringLiteral("COMMIT WORK") : text) + term;
                break;
            case stSetBlobFile:
            case stInsert:
            case stUpdate:
            case stDelete:
                pieces << text + term;
                break;
            default:
                pieces << text;
            }
        }
        for (const QString& piece : pieces)
            put(piece);
        // Inside a run the commit must end in "^", since isql does not end a statement at ";"
        // there.
        if (commits
            && (st->Typ == stStatement || st->Typ == stProcedure || st->Typ == stTrigger || st->Typ == stDescription))
            put(termRun ? QStringLiteral("COMMIT WORK ^") : QStringLiteral("COMMIT WORK;"));
    }
    // A script that ends in a routine still has to give ";" back to whatever is run after it.
    if (termRun)
        put(QStringLiteral("SET TERM ; ^"));
}

QString TSQLExec::ScriptText()
{
    QStringList lines;
    GetScript(lines, false);
    return lines.join(QStringLiteral("\r\n"));
}

QString TSQLExec::QuoteName(const QString& text) const
{
    return QuoteIdentFor(text, fDatabaseType, 0, 3);
}
