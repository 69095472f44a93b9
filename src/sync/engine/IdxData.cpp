#include "sync/engine/IdxData.h"
#include "sync/engine/CtrData.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/FldData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/SqlText.h"
#include "sync/engine/TblData.h"

#include <QSet>

#include <algorithm>

TIdxData::TIdxData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboIndex;
}

std::unique_ptr<TDbObjDialectFields> TIdxData::NewDialectFields() const
{
    return std::make_unique<TIdxDialectFields>();
}

TIdxData::~TIdxData()
{
    ClearFlds();
}

TKeyPart& TKeyPartList::Add(const QString& name, int prefixLength, bool descending)
{
    TKeyPart& part = fParts.append({TSharedText(name), prefixLength, descending, false});
    return part;
}

int TKeyPartList::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (fParts[i].Name == name)
            return i;
    return -1;
}

QStringList TKeyPartList::Keys() const
{
    QStringList out;
    out.reserve(fParts.size());
    for (const TKeyPart& p : fParts)
        out << p.Name.str();
    return out;
}

void TIdxData::ClearFlds()
{
    Flds.Clear();
    if (fDialect) {
        TObjStringList& included = EditIdxDialect().IncludeCols;
        for (int i = 0; i < included.Count(); ++i)
            delete included.Objects(i);
        included.Clear();
    }
}

TKeyPart& TIdxData::AddKeyPart(const QString& columnName, int prefixLength, bool descending)
{
    return Flds.Add(columnName, prefixLength, descending);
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
        const TKeyPart& f = Flds.Part(i);
        QString p = QuoteIdent(f.Name);
        if (mysql && f.PrefixLength > 0)
            p += QStringLiteral("(%1)").arg(f.PrefixLength);
        if (f.Descending)
            p += QStringLiteral(" DESC");
        if (mysql && f.WithoutOverlaps)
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
    const TDatabaseType type = DatabaseType();
    const bool mysql = type == dbMySQL || type == dbAbstract;
    // CREATE UNIQUE INDEX ... USING HASH makes a BTREE key where one is possible; ADD UNIQUE KEY
    // keeps the hash.
    if (type == dbMySQL && Unique && IndexUsing == QLatin1String("HASH"))
        return QStringLiteral("ALTER TABLE ") + QuoteIdent(TblName) + QStringLiteral(" ADD ") + KeyClause();
    if (!mysql)
        return OtherDialectDef();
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
    if (type == dbMySQL)
        s += indexOptionsText(this);
    const QString ts = IdxDialect().TblSpace.Def();
    if (!ts.isEmpty())
        s += QStringLiteral("\r\n") + ts;
    return s;
}

QString TIdxData::TableFullName() const
{
    const QString table = QuoteIdent(TblName);
    switch (DatabaseType()) {
    case dbSybaseASA: {
        const QString owner = Dialect().OwnUser;
        return (owner.isEmpty() ? QStringLiteral("DBA") : QuoteIdent(owner)) + QLatin1Char('.') + table;
    }
    case dbMSSQL:
    case dbPostgreSQL:
    case dbOracle:
    case dbDB2:
        return Schema().isEmpty() ? table : QuoteIdent(Schema()) + QLatin1Char('.') + table;
    default:
        return table;
    }
}

QString TIdxData::OtherDialectDef() const
{
    const TDatabaseType type = DatabaseType();
    const TIdxDialectFields& d = IdxDialect();
    QString s = QStringLiteral("CREATE ");
    if (Unique)
        s += QStringLiteral("UNIQUE ");
    if (type == dbMSSQL) {
        if (d.Clustered)
            s += QStringLiteral("CLUSTERED ");
        if (Primary)
            s += QStringLiteral("PRIMARY ");
        if (d.Xml)
            s += QStringLiteral("XML ");
    }
    if (FullText)
        s += QStringLiteral("FULLTEXT ");
    // Only InterBase orders a whole index descending; elsewhere each key part says so.
    if (Desc && type == dbInterBase)
        s += QStringLiteral("DESC ");
    const QString name = type == dbOracle ? ObjFullName() : QuoteIdent(ObjName());
    s += QStringLiteral("INDEX ") + name + QStringLiteral(" ON ") + TableFullName();
    const bool expression = type == dbOracle && !Dialect().Text.isEmpty() && Flds.Count() == 0;
    s += QLatin1Char('(') + (expression ? Dialect().Text.str() : FieldsSeq()) + QLatin1Char(')');
    switch (type) {
    case dbMSSQL: {
        if (d.IncludeCols.Count() > 0) {
            QStringList cols;
            for (int i = 0; i < d.IncludeCols.Count(); ++i)
                cols << QuoteIdent(d.IncludeCols.Strings(i));
            s += QStringLiteral("\r\n  INCLUDE (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        if (!d.UsingIndex.isEmpty())
            s += QStringLiteral("\r\n   ") + d.UsingIndex;
        if (!d.FileGroup.isEmpty())
            s += QStringLiteral("\r\nON ") + QuoteIdent(d.FileGroup);
        break;
    }
    case dbOracle:
        if (!d.IndexType.isEmpty())
            s += QStringLiteral("\r\n   INDEXTYPE IS ") + d.IndexType;
        if (!d.Parameters.isEmpty())
            s += QStringLiteral("\r\n   PARAMETERS (") + SQLStringLiteral(d.Parameters, dbOracle) + QLatin1Char(')');
        if (d.Compress)
            s += QStringLiteral("\r\nCOMPRESS");
        if (d.NoCompress)
            s += QStringLiteral("\r\nNOCOMPRESS");
        if (d.NoLogging)
            s += QStringLiteral("\r\nNOLOGGING");
        if (!d.TableSpace.isEmpty())
            s += QStringLiteral("\r\nTABLESPACE ") + QuoteIdent(d.TableSpace);
        break;
    case dbInterBase:
        if (!Dialect().Text.isEmpty() && Flds.Count() == 0)
            s = s.left(s.size() - 2) + QStringLiteral(" COMPUTED BY (") + Dialect().Text.str() + QLatin1Char(')');
        break;
    case dbDB2:
        if (d.AllowReverseScans)
            s += QStringLiteral("  ALLOW REVERSE SCANS");
        break;
    default:
        break;
    }
    const QString ts = d.TblSpace.Def();
    if (!ts.isEmpty() && type != dbOracle)
        s += QStringLiteral("\r\n") + ts;
    return s;
}

QString TIdxData::DropDef() const
{
    switch (DatabaseType()) {
    case dbMSSQL:
    case dbSybaseASA:
    case dbSybaseASE:
        // These name the index within its table.
        return QStringLiteral("DROP INDEX ") + TableFullName() + QLatin1Char('.') + QuoteIdent(ObjName());
    case dbPostgreSQL:
        return QStringLiteral("DROP INDEX ") + ObjFullName();
    case dbInterBase:
    case dbOracle:
    case dbDB2:
        return TDbObj::DropDef();
    default:
        return QStringLiteral("DROP INDEX ") + QuoteIdent(ObjName()) + QStringLiteral(" ON ") + QuoteIdent(TblName);
    }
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

QList<TIdxData*> TIdxData::InReadOrder(QList<TIdxData*> indexes)
{
    std::stable_sort(indexes.begin(), indexes.end(), [](const TIdxData* a, const TIdxData* b) {
        return a->Position < b->Position;
    });
    return indexes;
}

namespace {
/// The foreign key of the index's table that the server made this index for (same name, same
/// columns), or nullptr. Such a key is listed after the keys created on their own.
TCtrData* foreignKeyOf(const TIdxData* x)
{
    auto* objs = dynamic_cast<TObjs*>(x->Objs());
    if (!objs)
        return nullptr;
    for (TCtrData* c : objs->TableConstraints(x->TblName))
        if (c->ctType() == ctFKey && c->ObjName().compare(x->ObjName(), Qt::CaseInsensitive) == 0
            && c->Flds.Keys() == x->FieldNames())
            return c;
    return nullptr;
}

/// The master's indexes in the order to create them. On MySQL the server lists the keys of a
/// table by kind (unique ones first) and, within a kind, in the order they were created: the
/// keys of a kept table go in the master's order, and a kept key that would then stand before
/// one created in this run (or before a kept one it follows in the master) is marked to be
/// dropped and created again in its place (listed in move).
QList<TIdxData*> creationOrder(TDBComparer* comparer, TObjs* m, QSet<const TIdxData*>& move)
{
    QList<TIdxData*> out;
    if (m->DatabaseType() != dbMySQL && comparer->DatabaseType() != dbMySQL) {
        for (int i = 0; i < m->Idx.Count(); ++i)
            if (auto* x = static_cast<TIdxData*>(m->Idx.Objects(i)))
                out << x;
        return out;
    }
    QList<TIdxData*> table;
    auto flush = [&]() {
        bool moved[3] = {false, false, false};
        int lastKept[3] = {-1, -1, -1};
        for (TIdxData* x : TIdxData::InReadOrder(table)) {
            out << x;
            auto* r = dynamic_cast<TIdxData*>(x->RefObj());
            // The key of a foreign key created in this run comes with it, after the others;
            // a kept foreign key's key is in line with the other keys, in creation order.
            const TCtrData* fk = x->Unique ? nullptr : foreignKeyOf(x);
            const int kind = x->Unique ? 0 : fk && !fk->ObjCreated() ? 2 : 1;
            if (x->CompExclude || !r || r->CompExclude) {
                if (!x->CompExclude && !x->ObjCreated())
                    moved[kind] = true; // a new key of a kept table
                continue;
            }
            const bool kept = x->ObjCreated() && !x->ReCreated && r->ObjCreated() && x->Def() == r->Def();
            if (!kept) {
                moved[kind] = true; // created (or created again) in this run, after the kept ones
                continue;
            }
            if (!moved[kind] && r->Position > lastKept[kind]) {
                lastKept[kind] = r->Position;
                continue;
            }
            move.insert(x); // dropped and created again by CreateIndexes
            moved[kind] = true;
        }
        table.clear();
    };
    for (int i = 0; i < m->Idx.Count(); ++i) {
        auto* x = static_cast<TIdxData*>(m->Idx.Objects(i));
        if (!x)
            continue;
        if (!table.isEmpty() && table.first()->TblName != x->TblName)
            flush();
        table << x;
    }
    flush();
    return out;
}
} // namespace

void TIdxData::CreateIndexes(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    bool header = false;
    QSet<const TIdxData*> move;
    for (TIdxData* x : creationOrder(comparer, m, move)) {
        if (!x || x->CompExclude
            || (x->RefObj() && x->ObjCreated() && !move.contains(x)
                && (x->ReCreated || x->Def() == x->RefObj()->Def() || m->DatabaseType() != dbMySQL)))
            continue;
        if (x->ObjCreated() && !x->RefObj())
            continue; // written inside its table's CREATE TABLE
        // The key a foreign key created in this run brings along is left to it, so that the
        // server lists it where the master has it.
        if (TCtrData* fk = m->DatabaseType() == dbMySQL && !x->RefObj() ? foreignKeyOf(x) : nullptr;
            fk && !fk->ObjCreated() && coIn(comparer->CompareObjects(), coForeignKey)) {
            x->SetObjCreated(true);
            continue;
        }
        if (auto* tbl = m->FindTable(x->TblName); tbl && tbl->ScriptFailed)
            continue;
        if (!header) {
            exec->AddComment(QStringLiteral("/* Create index... */"));
            header = true;
        }
        if (auto* r = dynamic_cast<TIdxData*>(x->RefObj()); r && r->ObjCreated()) {
            // Changed, or kept but out of place: dropped right before it is created again, in
            // the master's order.
            comparer->PrepareKeyDrop(r->TblName, r->FieldNames());
            r->DropDependDef();
            x->SetObjCreated(false);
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

void TIdxData::CreateForeignKeyIndexes(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    TObjs* t = comparer->TargetObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !t || !exec || m->DatabaseType() != dbMySQL)
        return;
    // True when the first columns of the list are the key's columns in order.
    const auto leads = [](const QStringList& columns, const QStringList& key) {
        if (key.isEmpty() || columns.size() < key.size())
            return false;
        for (qsizetype i = 0; i < key.size(); ++i)
            if (columns.at(i).compare(key.at(i), Qt::CaseInsensitive) != 0)
                return false;
        return true;
    };
    bool header = false;
    for (int i = 0; i < m->Idx.Count(); ++i) {
        auto* x = static_cast<TIdxData*>(m->Idx.Objects(i));
        if (!x || x->CompExclude || x->ReCreated || x->FullText || x->Spatial)
            continue;
        // A new index, or a changed one: dropped already (it is over a column the run
        // modifies) or still to be dropped and created again with the other changed indexes.
        auto* r = dynamic_cast<TIdxData*>(x->RefObj());
        if (r ? r->CompExclude || (x->ObjCreated() && x->Def() == r->Def()) : x->ObjCreated())
            continue;
        auto* mt = m->FindTable(x->TblName);
        auto* tt = mt ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
        if (!tt || !tt->ObjCreated() || mt->ScriptFailed)
            continue;
        const QStringList columns = x->FieldNames();
        bool present = true;
        for (const QString& c : columns)
            present = present && tt->FindField(c);
        if (!present)
            continue;
        // A kept target foreign key this index serves, which no target key serves now.
        bool needed = false;
        for (TCtrData* fk : t->TableConstraints(tt->ObjName())) {
            if (fk->ctType() != ctFKey || !fk->ObjCreated() || !leads(columns, fk->Flds.Keys()))
                continue;
            bool served = false;
            for (TIdxData* other : t->TableIndexes(tt->ObjName()))
                served = served || (other->ObjCreated() && leads(other->FieldNames(), fk->Flds.Keys()));
            for (TCtrData* key : t->TableConstraints(tt->ObjName()))
                served = served || (key->ObjCreated() && key->ctType() == ctPKey && leads(key->Flds.Keys(), fk->Flds.Keys()));
            needed = needed || !served;
        }
        if (!needed)
            continue;
        if (!header) {
            exec->AddComment(QStringLiteral("/* Create index... */"));
            header = true;
        }
        if (r && r->ObjCreated()) {
            comparer->PrepareKeyDrop(r->TblName, r->FieldNames());
            r->DropDependDef();
            x->SetObjCreated(false);
        }
        if (r)
            r->ReCreated = true;
        x->ReCreated = true;
        x->CreateDependDef();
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
