/*
 * Keeps an ordered, owning list of script statements and passes log, progress, error and execution
 * notices to whichever callbacks are installed. Add builds a statement through CreateStatement,
 * fills it in, offers it to OnStatementAdd and only then appends it to StatSeq. AddDescription
 * goes through Add and so meets the same refusals. DoMsgErr and DoMsgWrn send a text both to the
 * callbacks and to the message list.
 */
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DbObj.h"
#include "sync/engine/FldData.h"
#include "sync/engine/parser/CustomSQLParser.h"

TCustomSQLExec::TCustomSQLExec(QObject* aOwner)
    : QObject(aOwner)
{
}

TCustomSQLExec::~TCustomSQLExec()
{
    qDeleteAll(StatSeq);
    StatSeq.clear();
}

void TCustomSQLExec::LogLine(const QString& text)
{
    if (OnLogNextLine)
        OnLogNextLine(this, text);
}

void TCustomSQLExec::ProgressUpdate(int value, int maxValue)
{
    if (OnProgressUpdate)
        OnProgressUpdate(this, value, maxValue);
}

void TCustomSQLExec::ErrorMessage(const QString& text)
{
    if (OnErrorMessage)
        OnErrorMessage(this, text);
    else
        EngineShowMessage(text);
    // The error counts whether or not a handler took the text.
    ++fErrors;
}

void TCustomSQLExec::BeforeStatementExecute(int index)
{
    if (OnBeforeStatementExecute)
        OnBeforeStatementExecute(this, index);
}

void TCustomSQLExec::AfterStatementExecute(int index)
{
    if (OnAfterStatementExecute)
        OnAfterStatementExecute(this, index);
}

TStatement* TCustomSQLExec::CreateStatement()
{
    TStatement* st = nullptr;
    // A handler may supply its own statement; a plain TStatement is made when st is still null
    // afterwards.
    if (OnStatementCreate)
        OnStatementCreate(this, st);
    if (!st)
        st = new TStatement(this);
    return st;
}

TStatement* TCustomSQLExec::Add(const QString& aText, TStatType aTyp, const QString& aObjName,
    TDbObject aObjType, TDbOperation aOperation, const QString& aOwnName, const QString& aTerm)
{
    // A blank comment line is accepted, any other empty text is refused, so callers must expect
    // nullptr.
    if (aText.isEmpty() && aTyp != stComment)
        return nullptr;
    TStatement* st = CreateStatement();
    st->Text = NormalizeLineBreaks(aText).split(QStringLiteral("\r\n"));
    if (aText.isEmpty())
        st->Text = QStringList{QString()};
    st->Typ = aTyp;
    st->ObjName = aObjName;
    st->OwnName = aOwnName;
    st->ObjType = aObjType;
    st->Operation = aOperation;
    st->Len = int(st->Text.size());
    if (!aTerm.isEmpty())
        st->Term = aTerm;
    else if (aTyp != stComment)
        st->Term = DefaultTerminator(fDatabaseType);
    // The veto comes before the append, so a refused statement leaves no trace in StatSeq, Line or
    // fIsUpdate.
    bool accept = true;
    if (OnStatementAdd)
        OnStatementAdd(st, accept);
    if (!accept) {
        delete st;
        return nullptr;
    }
    StatSeq.append(st);
    // A statement of two lines moves the count on by 3.
    Line += st->Len + 1;
    // SET, connect and comment statements do not count here: a script made only of those is no
    // update script.
    switch (aTyp) {
    case stStatement:
    case stProcedure:
    case stTrigger:
    case stDescription:
    case stInsert:
    case stUpdate:
    case stDelete:
        fIsUpdate = true;
        break;
    default:
        break;
    }
    return st;
}

// The error count and the message list survive a clear.
void TCustomSQLExec::Clear()
{
    qDeleteAll(StatSeq);
    StatSeq.clear();
    Line = 0;
    fIsUpdate = false;
}

void TCustomSQLExec::Delete(int index)
{
    if (index < 0 || index >= StatSeq.size())
        return;
    delete StatSeq.takeAt(index);
}

TCustomParser* TCustomSQLExec::CreateParser(TObjs* aObjs)
{
    return new TCustomSQLParser(aObjs);
}

TStatement* TCustomSQLExec::AddDescription(TDbObj* dbObj)
{
    if (!dbObj)
        return nullptr;
    QString own;
    if (dbObj->ObjType() == dboField)
        own = static_cast<TFldData*>(dbObj)->OwnName;
    TStatement* st = Add(dbObj->DescriptionDef(), stDescription, dbObj->ObjName(), dbObj->ObjType(),
        odbDescription, own);
    // Add returns nullptr for an empty description text.
    if (st)
        st->Description = dbObj->Description();
    return st;
}

void TCustomSQLExec::SelectAll(bool aSelect)
{
    for (TStatement* st : StatSeq)
        st->Select = aSelect;
}

void TCustomSQLExec::DoMsgErr(const QString& aText, TDbObj* aObj)
{
    ErrorMessage(aText);
    fMsgMngr.AddMsg(aText, mt_Err, aObj);
}

void TCustomSQLExec::DoMsgWrn(const QString& aText, TDbObj* aObj)
{
    LogLine(QStringLiteral("Warning: ") + aText);
    fMsgMngr.AddMsg(aText, mt_Wrn, aObj);
}
