#include "sync/engine/IdxData.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/FldData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/SqlText.h"
#include "sync/engine/TblData.h"

TIdxData::TIdxData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboIndex;
}

TIdxData::~TIdxData()
{
    ClearFlds();
}

void TIdxData::ClearFlds()
{
    for (int i = 0; i < Flds.Count(); ++i)
        delete Flds.Objects(i);
    Flds.Clear();
    for (int i = 0; i < IncludeCols.Count(); ++i)
        delete IncludeCols.Objects(i);
    IncludeCols.Clear();
}

TFldData* TIdxData::AddKeyPart(const QString& columnName, int prefixLength, bool descending)
{
    auto* f = new TFldData(fObjs);
    f->SetObjName(columnName);
    f->CharLength = prefixLength;
    f->IndexSortType = descending ? 2 : 0;
    f->OwnName = TblName;
    Flds.AddObject(columnName, f);
    return f;
}

QStringList TIdxData::FieldNames() const
{
    return Flds.Keys();
}

QString TIdxData::FieldsSeq() const
{
    QStringList parts;
    const bool mysql = DatabaseType() == dbMySQL || DatabaseType() == dbAbstract;
    for (int i = 0; i < Flds.Count(); ++i) {
        auto* f = static_cast<TFldData*>(Flds.Objects(i));
        QString p = QuoteIdent(Flds.Strings(i));
        if (mysql && f && f->CharLength > 0)
            p += QStringLiteral("(%1)").arg(f->CharLength);
        if (f && f->IndexSortType == 2)
            p += QStringLiteral(" DESC");
        if (mysql && f && f->WithoutOverlaps)
            p += QStringLiteral(" WITHOUT OVERLAPS");
        parts << p;
    }
    return parts.join(QStringLiteral(", "));
}

namespace {
QString indexOptionsText(const TIdxData* x)
{
    QString s;
    if (!x->IndexUsing.isEmpty())
        s += QStringLiteral(" USING ") + MySQLQuoteWord(x->IndexUsing);
    if (x->KeyBlockSize > 0)
        s += QStringLiteral(" KEY_BLOCK_SIZE=%1").arg(x->KeyBlockSize);
    if (!x->Description().isEmpty())
        s += QStringLiteral(" COMMENT ") + SQLStringLiteral(x->Description(), dbMySQL);
    if (x->Ignored)
        s += QStringLiteral(" IGNORED");
    return s;
}
} // namespace

QString TIdxData::KeyClause() const
{
    QString s;
    if (Unique)
        s += QStringLiteral("UNIQUE ");
    if (FullText)
        s += QStringLiteral("FULLTEXT ");
    if (Spatial)
        s += QStringLiteral("SPATIAL ");
    s += QStringLiteral("KEY ") + QuoteIdent(ObjName()) + QLatin1Char('(') + FieldsSeq() + QLatin1Char(')');
    return s + indexOptionsText(this);
}

QString TIdxData::Def() const
{
    QString s = QStringLiteral("CREATE ");
    if (Unique)
        s += QStringLiteral("UNIQUE ");
    if (FullText)
        s += QStringLiteral("FULLTEXT ");
    if (Spatial)
        s += QStringLiteral("SPATIAL ");
    if (Desc)
        s += QStringLiteral("DESC ");
    s += QStringLiteral("INDEX ") + QuoteIdent(ObjName()) + QStringLiteral(" ON ") + QuoteIdent(TblName)
        + QLatin1Char('(') + FieldsSeq() + QLatin1Char(')');
    if (DatabaseType() == dbMySQL)
        s += indexOptionsText(this);
    const QString ts = fTblSpace.Def();
    if (!ts.isEmpty())
        s += QStringLiteral("\r\n") + ts;
    return s;
}

QString TIdxData::DropDef() const
{
    return QStringLiteral("DROP INDEX ") + QuoteIdent(ObjName()) + QStringLiteral(" ON ") + QuoteIdent(TblName);
}

QString TIdxData::ObjKeyDef() const
{
    if (DatabaseType() == dbMySQL) {
        // Index names are unique per table only: the key holds the table.
        return TObjs::TableKeyPrefix(TblName) + (ObjName().isEmpty() ? Def() : ObjName());
    }
    if (DatabaseType() == dbMSSQL) {
        QString k = TblName + QLatin1Char('.') + ObjName();
        if (!Schema().isEmpty())
            k = Schema() + QLatin1Char('.') + k;
        return k;
    }
    return TDbObj::ObjKeyDef();
}

void TIdxData::DoBeforeDrop()
{
    TDbObj::DoBeforeDrop();
    if (DatabaseType() == dbInterBase)
        if (TCustomSQLExec* e = SQLExec())
            e->AddReConnect();
}

// ---------------------------------------------------------------------------------------------
// Steps

void TIdxData::DropIndexes(TDBComparer* comparer)
{
    TObjs* t = comparer->TargetObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!t || !exec)
        return;
    bool header = false;
    for (int i = 0; i < t->Idx.Count(); ++i) {
        auto* x = static_cast<TIdxData*>(t->Idx.Objects(i));
        if (!x || x->CompExclude || x->RefObj() || !x->ObjCreated())
            continue;
        if (!header) {
            exec->AddComment(QStringLiteral("/* Drop Index... */"));
            header = true;
        }
        comparer->PrepareKeyDrop(x->TblName, x->FieldNames());
        x->DropDependDef();
    }
    // A changed index over a column the run modifies goes before the column changes (the
    // server may refuse the new type under the old key); it is created again with the others.
    if (TObjs* m = comparer->MasterObjs())
        for (int i = 0; i < m->Idx.Count(); ++i) {
            auto* x = static_cast<TIdxData*>(m->Idx.Objects(i));
            auto* r = x ? dynamic_cast<TIdxData*>(x->RefObj()) : nullptr;
            if (!x || x->CompExclude || !r || r->CompExclude || x->ReCreated || !r->ObjCreated() || x->Def() == r->Def()
                || !comparer->ModifiesColumns(r->TblName, r->FieldNames()))
                continue;
            if (!header) {
                exec->AddComment(QStringLiteral("/* Drop Index... */"));
                header = true;
            }
            comparer->PrepareKeyDrop(r->TblName, r->FieldNames());
            r->DropDependDef();
            r->ReCreated = true;
            x->SetObjCreated(false);
        }
    if (header)
        exec->AddComment(QStringLiteral("\r\n"));
}

void TIdxData::CreateIndexes(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    bool header = false;
    for (int i = 0; i < m->Idx.Count(); ++i) {
        auto* x = static_cast<TIdxData*>(m->Idx.Objects(i));
        if (!x || x->CompExclude || (x->RefObj() && x->ObjCreated()))
            continue;
        if (x->ObjCreated())
            continue; // written inside its table's CREATE TABLE
        if (auto* tbl = m->FindTable(x->TblName); tbl && tbl->ScriptFailed)
            continue;
        if (!header) {
            exec->AddComment(QStringLiteral("/* Create index... */"));
            header = true;
        }
        if (x->RefObj())
            static_cast<TIdxData*>(x->RefObj())->ReCreated = true;
        x->ReCreated = true;
        x->CreateDependDef();
        if (!x->Active)
            exec->Add(QStringLiteral("ALTER INDEX ") + x->QuoteIdent(x->ObjName()) + QStringLiteral(" INACTIVE"),
                stStatement, x->ObjName(), dboIndex, odbAlter);
        if (coIn(comparer->CompareObjects(), coDescription) && !x->Description().isEmpty())
            exec->AddDescription(x);
    }
    if (header)
        exec->AddComment(QStringLiteral("\r\n"));
}

void TIdxData::AlterIndexes(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    bool header = false;
    for (int i = 0; i < m->Idx.Count(); ++i) {
        auto* x = static_cast<TIdxData*>(m->Idx.Objects(i));
        auto* r = x ? dynamic_cast<TIdxData*>(x->RefObj()) : nullptr;
        if (!x || x->CompExclude || !r)
            continue;
        if (x->ReCreated)
            continue; // dropped and created again earlier in this run
        if (x->Def() != r->Def()) {
            if (!header) {
                exec->AddComment(QStringLiteral("/* Alter index (Drop, Create)... */"));
                header = true;
            }
            comparer->PrepareKeyDrop(r->TblName, r->FieldNames());
            r->DropDependDef();
            x->SetObjCreated(false);
            x->ReCreated = true;
            r->ReCreated = true;
            x->CreateDependDef();
        } else if (x->Active != r->Active) {
            if (!header) {
                exec->AddComment(QStringLiteral("/* Alter index (Drop, Create)... */"));
                header = true;
            }
            exec->Add(QStringLiteral("ALTER INDEX ") + x->ObjFullName()
                    + (x->Active ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE")),
                stStatement, x->ObjName(), dboIndex, odbAlter);
            r->Active = x->Active;
        }
        if (coIn(comparer->CompareObjects(), coDescription) && x->Description() != r->Description())
            exec->AddDescription(x);
    }
    if (header)
        exec->AddComment(QStringLiteral("\r\n"));
}
