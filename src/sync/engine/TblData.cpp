/*
 * Writes the scripts for tables: their CREATE and DROP text, and the steps of a comparison run
 * that bring the target's tables in line with the master's. CompareTables goes through pairs
 * already linked by RefObj and leaves its findings in the Exists, Compare and ObjCreated flags, by
 * which later steps pick their work. Statements go to the comparer's SQLExec as the steps run, and
 * ObjCreated keeps an object from being written twice. Partitioning, periods and versioning are
 * taken off in one step and put on in another. Requests to reorder columns gather in fUpdFldPos
 * until UpdateFieldPositions handles them.
 */
#include "sync/engine/TblData.h"
#include "sync/engine/CtrData.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/DependObj.h"
#include "sync/engine/FldData.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/SqlText.h"
#include "sync/engine/GntData.h"
#include "sync/engine/TrgData.h"
#include "sync/engine/ViwData.h"

#include <QRegularExpression>
#include <QSet>

namespace {
// Option words are equal whatever their letter case, so InnoDB against INNODB is no change; an
// unset option equals only another unset one.
bool sameWord(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

std::unique_ptr<TDbObjDialectFields> TTblData::NewDialectFields() const
{
    return std::make_unique<TTblDialectFields>();
}

TTblData::TTblData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboTable;
}

// The table owns its columns: AddField takes them over and they are deleted here, so a column must
// not be deleted elsewhere while it is still in Flds.
TTblData::~TTblData()
{
    for (int i = 0; i < Flds.Count(); ++i)
        delete Flds.Objects(i);
    Flds.Clear();
}

// The column is filed under the name it has at this moment, so the name must be set first. A
// column that already belongs to an object collection keeps it, else it gets the table's. A null
// column gives null back and leaves the list alone.
TFldData* TTblData::AddField(TFldData* fld)
{
    if (!fld)
        return nullptr;
    fld->OwnObj = this;
    fld->OwnName = ObjName();
    if (!fld->Objs())
        fld->SetObjs(fObjs);
    Flds.AddObject(fld->ObjName(), fld);
    return fld;
}

int TTblData::IndexOfField(const QString& name) const
{
    // Column names match without regard to letter case, as the server matches them.
    const bool exact = DatabaseType() != dbMySQL && DatabaseType() != dbMSSQL && DatabaseType() != dbAbstract;
    // An exact match wins over a looser one: with columns ID and id, a search for id returns 1,
    // not 0.
    for (int i = 0; i < Flds.Count(); ++i)
        if (Flds.KeyEquals(i, name))
            return i;
    if (exact)
        return -1;
    // Reached only for MySQL, SQL Server and the abstract type, when no exact name was found;
    // Price then finds a column stored as PRICE.
    for (int i = 0; i < Flds.Count(); ++i)
        if (Flds.KeyEquals(i, name, Qt::CaseInsensitive))
            return i;
    return -1;
}

TFldData* TTblData::FindField(const QString& name) const
{
    const int i = IndexOfField(name);
    return i < 0 ? nullptr : static_cast<TFldData*>(Flds.Objects(i));
}

TFldData* TTblData::Field(int i) const
{
    return static_cast<TFldData*>(Flds.Objects(i));
}

void TTblData::SetUpdateFieldPosition(bool value)
{
    fUpdFldPos = value;
    if (auto* r = dynamic_cast<TTblData*>(fRefObj))
        r->fUpdFldPos = true;
}

bool TTblData::HasIdentity() const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (Field(i)->FldDialect().Identity)
            return true;
    return false;
}

bool TTblData::HasComputedColumns() const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (Field(i)->Computed())
            return true;
    return false;
}

void TTblData::CreateComputedFields()
{
    for (int i = 0; i < FieldCount(); ++i)
        if (Field(i)->Computed() && !Field(i)->ObjCreated())
            Field(i)->CreateDependDef();
}

// Finds the views through the dependency list fUseIn. Entries without an object are passed over,
// and dependents of other kinds keep their state.
void TTblData::SetViewsReCreateFlag()
{
    for (int i = 0; i < fUseIn.Count(); ++i) {
        auto* d = fUseIn.Objects(i);
        if (auto* v = d ? dynamic_cast<TViwData*>(d->Obj) : nullptr)
            v->SetReCreate(true);
    }
}

// Every option starts with its own CR LF, so CreateDef can append the text straight after the
// closing parenthesis. Unset options are left out, which leaves the choice to the server.
QString TTblData::MySQLOptionsDef() const
{
    QString s;
    const TMySQLTableOptions& o = fMySQLOptions;
    if (!o.Engine.isEmpty())
        s += QStringLiteral("\r\nENGINE=") + MySQLQuoteWord(o.Engine);
    if (!o.PackKeys.isEmpty())
        s += QStringLiteral("\r\nPACK_KEYS=") + MySQLQuoteWord(o.PackKeys);
    if (!o.DefCharSet.isEmpty())
        s += QStringLiteral("\r\nDEFAULT CHARSET=") + MySQLQuoteWord(o.DefCharSet);
    if (!o.DefCollate.isEmpty())
        s += QStringLiteral("\r\nCOLLATE=") + MySQLQuoteWord(o.DefCollate);
    if (!o.RowFormat.isEmpty())
        s += QStringLiteral("\r\nROW_FORMAT=") + MySQLQuoteWord(o.RowFormat);
    // KeptOptions pairs an option's keyword with the member that holds it. CompareTables and
    // AlterTables walk the same list, so an option added to it is created, compared and altered
    // alike.
    for (const TMySQLTableOptions::KeptOption& k : TMySQLTableOptions::KeptOptions())
        if (!(o.*k.Field).isEmpty())
            s += QStringLiteral("\r\n") + QLatin1String(k.Name) + QLatin1Char('=') + MySQLQuoteWord(o.*k.Field);
    if (!Description().isEmpty())
        s += QStringLiteral("\r\nCOMMENT=") + SQLStringLiteral(Description(), dbMySQL);
    return s;
}

// An empty result means that the table is excluded, has no columns, holds a column that is not
// scriptable, or has a partitioning clause that fails the check. CreateDependDef tests the last
// three again to report them, so a new reason for an empty text has to be added there as well.
QString TTblData::CreateDef() const
{
    if (CompExclude)
        return QString();
    if (FieldCount() == 0)
        return QString();
    for (int i = 0; i < FieldCount(); ++i)
        if (!Field(i)->Scriptable())
            return QString();
    const bool mysqlText = DatabaseType() == dbMySQL || DatabaseType() == dbAbstract;
    const TMySQLTableOptions& o = fMySQLOptions;
    // The clause is appended word for word further down, so a text that could end the statement
    // early, such as one with a bare semicolon, makes the whole definition empty.
    if (mysqlText && !o.Partitioning.isEmpty() && !sqltext::IsSafeExpression(o.Partitioning))
        return QString();
    if (mysqlText && IsSequence()) {
        // The server builds a sequence's columns itself; its counters are data, not structure.
        QString seq = QStringLiteral("CREATE SEQUENCE ") + QuoteIdent(RefObjName());
        if (!o.Engine.isEmpty())
            seq += QStringLiteral(" ENGINE=") + MySQLQuoteWord(o.Engine);
        if (!Description().isEmpty())
            seq += QStringLiteral(" COMMENT=") + SQLStringLiteral(Description(), dbMySQL);
        return seq;
    }
    if (!mysqlText)
        return OtherDialectCreateDef();
    QString s = QStringLiteral("CREATE TABLE ") + QuoteIdent(RefObjName()) + QLatin1Char('(');
    for (int i = 0; i < FieldCount(); ++i)
        s += Field(i)->Def() + QStringLiteral(",\r\n");
    if (mysqlText && !o.AppPeriodName.isEmpty())
        s += AppPeriodDef() + QStringLiteral(",\r\n");
    // The period is declared only when both row columns are named. Without them WITH SYSTEM
    // VERSIONING stands alone and the server adds hidden columns of its own.
    if (mysqlText && o.SystemVersioning && HasRowPeriodColumns())
        s += QStringLiteral("PERIOD FOR SYSTEM_TIME (") + QuoteIdent(o.RowStartColumn) + QStringLiteral(", ")
            + QuoteIdent(o.RowEndColumn) + QStringLiteral("),\r\n");
    if (auto* objs = dynamic_cast<TObjs*>(fObjs)) {
        for (TCtrData* c : objs->TableConstraints(ObjName())) {
            if (!mysqlText && (c->ctType() == ctPKey || c->ctType() == ctUnique)) {
                s += c->ConstraintDef(false) + QStringLiteral(",\r\n");
                continue;
            }
            if (c->ctType() == ctPKey) {
                if (!c->ObjName().isEmpty())
                    s += QStringLiteral("CONSTRAINT ") + QuoteIdent(c->ObjName()) + QStringLiteral(" PRIMARY KEY");
                else
                    s += QStringLiteral("PRIMARY KEY");
                s += QLatin1Char('(') + c->FieldsSeq() + QLatin1Char(')') + c->KeyOptionsText() + QStringLiteral(",\r\n");
            } else if (c->ctType() == ctUnique) {
                // A unique key keeps its constraint name if it has one, else the name of its
                // index. Only with neither does the server choose a name, which could then differ
                // from the master's.
                if (!c->ObjName().isEmpty())
                    s += QStringLiteral("CONSTRAINT ") + QuoteIdent(c->ObjName()) + QStringLiteral(" UNIQUE");
                else if (!c->UsingIndex.isEmpty())
                    s += QStringLiteral("UNIQUE ") + QuoteIdent(c->UsingIndex);
                else
                    s += QStringLiteral("UNIQUE");
                s += QLatin1Char('(') + c->FieldsSeq() + QLatin1Char(')') + c->KeyOptionsText() + QStringLiteral(",\r\n");
            }
        }
        // Only MySQL declares plain indexes inside CREATE TABLE; the other dialects create them
        // with CREATE INDEX in the index step.
        if (mysqlText)
            for (TIdxData* x : TIdxData::InReadOrder(objs->TableIndexes(ObjName())))
                s += x->KeyClause() + QStringLiteral(",\r\n");
    }
    // Each clause above ends with a comma, CR and LF, and these three characters are cut from the
    // last one. The early return for a table without columns guarantees that there is a clause to
    // cut from.
    s.chop(3);
    s += QLatin1Char(')');
    if (mysqlText) {
        s += MySQLOptionsDef();
        if (o.SystemVersioning)
            s += QStringLiteral("\r\nWITH SYSTEM VERSIONING");
        // Partitioning has to come last: the server's grammar takes it after the table options and
        // the versioning clause.
        if (!o.Partitioning.isEmpty())
            s += QStringLiteral("\r\n") + o.Partitioning;
    }
    return s;
}

QString TTblData::DropDef() const
{
    return QStringLiteral("DROP TABLE ") + ObjFullName();
}

QString TTblData::DescriptionDef() const
{
    return TDbObj::DescriptionDef();
}

// CREATE TABLE brings its columns along, so they are marked created and the column steps pass them
// over. With fSkipComputedDef set the computed ones stay unmarked, and a later CreateDependDef
// without the flag picks them up.
void TTblData::DoBeforeCreate()
{
    for (int i = 0; i < FieldCount(); ++i) {
        TFldData* f = Field(i);
        if (f->Computed() && fSkipComputedDef)
            continue;
        if (f->Computed())
            f->DoBeforeCreate();
        f->SetObjCreated(true);
    }
}

void TTblData::DoAfterCreate()
{
    TDbObj::DoAfterCreate();
}

// What it does depends on the state of the table. If the table is not yet created, it writes the
// CREATE statement and marks what came with it; if it is, only outstanding computed columns are
// added. CreateTables relies on this by calling it twice.
void TTblData::CreateDependDef()
{
    // Ends a dependency walk that leads back to a table whose creation is still under way.
    if (fInWalk)
        return;
    if (ObjCreated()) {
        if (!fSkipComputedDef) {
            for (int i = 0; i < FieldCount(); ++i) {
                TFldData* f = Field(i);
                // A column for which UseOfActive still holds is left for a later call. One that is
                // added now lands at the end of the table, hence the request to put the positions
                // right.
                if (f->Computed() && !f->ObjCreated() && !f->UseOfActive()) {
                    f->CreateDependDef();
                    SetUpdateFieldPosition(true);
                }
            }
        }
        return;
    }
    fInWalk = true;
    DoBeforeCreate();
    const QString text = CreateDef();
    // An excluded table has an empty text too, but that is no failure. For the others the causes
    // are looked up again, because CreateDef gives no reason; it stops at the first column that is
    // not scriptable, while here each one is named.
    if (text.isEmpty() && !CompExclude) {
        ScriptFailed = true;
        if (FieldCount() == 0)
            ReportError(QStringLiteral("Table %1 has no columns; it is left out of the script.").arg(ObjName()));
        if (!fMySQLOptions.Partitioning.isEmpty() && !sqltext::IsSafeExpression(fMySQLOptions.Partitioning))
            ReportError(QStringLiteral("Table %1: its partitioning clause cannot be scripted (unsafe text); the table is left out of the script.")
                            .arg(ObjName()));
        for (int i = 0; i < FieldCount(); ++i)
            if (!Field(i)->Scriptable())
                ReportError(QStringLiteral("Column %1(%2) cannot be scripted (unknown data type or unsafe expression); table %1 is left out of the script.")
                                .arg(ObjName(), Field(i)->ObjName()));
    }
    AddStatement(text, stStatement, ObjName(), dboTable, odbCreate, QString());
    AddComment(QStringLiteral("\r\n"));
    // Set even when the text was empty, so that a second call does not try the table again and
    // repeat the reports.
    SetObjCreated(true);
    if (auto* objs = dynamic_cast<TObjs*>(fObjs)) {
        // Keys written inside CREATE TABLE are marked too, or they would be added a second time as
        // constraints of their own.
        for (TCtrData* c : objs->TableConstraints(ObjName()))
            if ((c->ctType() == ctPKey || c->ctType() == ctUnique) && KeysInCreate())
                c->SetObjCreated(true);
        // CreateDef puts plain indexes into the statement for these two types only; for the others
        // they stay unmarked and still have to be created.
        if (DatabaseType() == dbMySQL || DatabaseType() == dbAbstract)
            for (TIdxData* x : objs->TableIndexes(ObjName()))
                x->SetObjCreated(true);
    }
    DoAfterCreate();
    fInWalk = false;
}

void TTblData::DoBeforeDrop()
{
    auto* objs = dynamic_cast<TObjs*>(fObjs);
    if (objs) {
        // The table's own keys go with it; the foreign keys of other tables that reference it
        // must go first.
        for (TIdxData* x : objs->TableIndexes(ObjName()))
            x->SetObjCreated(false);
        for (TCtrData* c : objs->TableConstraints(ObjName()))
            c->SetObjCreated(false);
        // ObjCreated keeps out foreign keys that are already gone. The table's own keys were
        // unmarked just above, because they vanish with the table and need no statement.
        for (int i = objs->Ctr.Count() - 1; i >= 0; --i) {
            auto* c = static_cast<TCtrData*>(objs->Ctr.Objects(i));
            if (c && c->ctType() == ctFKey && c->ObjCreated() && c->RefTblName() == ObjName()
                && c->TblName() != ObjName())
                c->DropDependDef();
        }
    }
    for (int i = 0; i < fUseIn.Count(); ++i) {
        auto* d = fUseIn.Objects(i);
        if (!d || !d->Obj)
            continue;
        // A link from the table to itself ends with the table, so it is only switched off.
        if (d->Obj == this) {
            d->Active = false;
            continue;
        }
        if (!d->Active)
            continue;
        // The link is switched off before the dependent is dropped, so a walk that returns to this
        // list does not take it again. Entries of kinds other than constraints and publications
        // are still active when TDbObj::DoBeforeDrop runs.
        if (dynamic_cast<TCtrData*>(d->Obj)) {
            d->Active = false;
            d->Obj->DropDependDef();
        } else if (d->Obj->ObjType() == dboPublication) {
            d->Active = false;
            d->Obj->DropDependDef();
        }
    }
    TDbObj::DoBeforeDrop();
}

// Tells whether AlterTables will change the table's default character set or collation, so its
// conditions must stay the same as there. What the master leaves unset is no change: with neither
// set the answer is false. If the master states utf8mb4 without a collation and the target has
// utf8mb4 with utf8mb4_bin, the collations differ and the answer is true.
bool TTblData::CharsetChanges(const TTblData* mt, const TTblData* tt)
{
    if (!mt || !tt)
        return false;
    const TMySQLTableOptions& a = mt->MySQLOptions();
    const TMySQLTableOptions& b = tt->MySQLOptions();
    if (!a.DefCharSet.isEmpty())
        return !sameWord(a.DefCharSet, b.DefCharSet) || !sameWord(a.DefCollate, b.DefCollate);
    return !a.DefCollate.isEmpty() && !sameWord(a.DefCollate, b.DefCollate);
}

// ---------------------------------------------------------------------------------------------
// Steps

void TTblData::CompareTables(TDBComparer* comparer)
{
    // Pairs must be linked by RefObj beforehand. A master table without a counterpart is passed
    // over and not marked created, which is how CreateTables finds it. The walk follows the
    // master's columns, so columns that only the target has do not show here;
    // DropTableFieldsAndTables looks for those.
    TObjs* m = comparer->MasterObjs();
    if (!m)
        return;
    const bool mysql = comparer->DatabaseType() == dbMySQL || m->DatabaseType() == dbMySQL;
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* mt = static_cast<TTblData*>(m->Tbl.Objects(i));
        auto* tt = mt ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
        if (!tt)
            continue;
        // The target already has the table, so it counts as created and CreateTables leaves it
        // alone. Compare starts as true and is cleared by any difference found below.
        mt->Exists = true;
        mt->SetObjCreated(true);
        mt->Compare = true;
        if (mt->Description() != tt->Description())
            mt->Compare = false;
        if (mysql) {
            const TMySQLTableOptions& a = mt->MySQLOptions();
            const TMySQLTableOptions& b = tt->MySQLOptions();
            if (!sameWord(a.DefCharSet, b.DefCharSet) || !sameWord(a.Engine, b.Engine)
                || !sameWord(a.DefCollate, b.DefCollate) || !sameWord(a.RowFormat, b.RowFormat)
                || !sameWord(a.PackKeys, b.PackKeys))
                mt->Compare = false;
            for (const TMySQLTableOptions::KeptOption& k : TMySQLTableOptions::KeptOptions())
                if (!sameWord(a.*k.Field, b.*k.Field))
                    mt->Compare = false;
        }
        if (mt->TblDialect().GlobalTemporary != tt->TblDialect().GlobalTemporary || mt->TblDialect().TblOnCommit != tt->TblDialect().TblOnCommit)
            mt->Compare = false;
        for (int j = 0; j < mt->FieldCount(); ++j) {
            TFldData* mf = mt->Field(j);
            TFldData* tf = tt->FindField(mf->ObjName());
            // The column is not marked created on this path, and that is what makes AddTableFields
            // add it.
            if (!tf) {
                mt->Compare = false;
                continue;
            }
            mf->Exists = true;
            mf->SetRefObj(tf);
            tf->SetRefObj(mf);
            mf->SetObjCreated(true);
            // Each side remembers the ordinal of the other, so a later step can compare places
            // without a new search by name.
            mf->PositionTarget = tf->Position;
            tf->PositionTarget = mf->Position;
            bool eq;
            if (mysql) {
                // Column changes are found by the column step itself; here they would only
                // decide whether the table-level options are looked at, which compare on their own.
                mf->Compare = true;
                continue;
            }
            // A computed column is judged by its body and a pair of domain columns by the domain's
            // name. For the rest, type, length, nullability, domain and default must all agree; a
            // single difference also clears the table's Compare.
            if (mf->Computed())
                eq = mf->Body() == tf->Body();
            else if (mf->FieldType == iftDomain && tf->FieldType == iftDomain)
                eq = mf->FldDialect().DomainName == tf->FldDialect().DomainName;
            else if (mysql)
                eq = mf->TypeDefMySQL() == tf->TypeDefMySQL() && mf->ObjName() == tf->ObjName();
            else
                eq = mf->FieldTypeDef() == tf->FieldTypeDef()
                    && mf->FldDialect().FieldLength == tf->FldDialect().FieldLength && mf->Nullable == tf->Nullable
                    && mf->FldDialect().DomainName == tf->FldDialect().DomainName
                    && mf->DefValue() == tf->DefValue();
            mf->Compare = eq;
            if (!eq)
                mt->Compare = false;
        }
    }
}

void TTblData::CreateTables(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    bool header = false;
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* t = static_cast<TTblData*>(m->Tbl.Objects(i));
        if (!t || t->CompExclude || t->ObjCreated())
            continue;
        // The heading comes before the first table that yields a statement, so a run in which no
        // definition can be written gets no empty section.
        if (!header && !t->CreateDef().isEmpty()) {
            exec->AddComment(t->GenComment(QStringLiteral("Create Table...")));
            header = true;
        }
        // A plain table where a sequence comes, or the reverse, goes first.
        if (TObjs* target = comparer->TargetObjs())
            if (TTblData* old = target->FindTable(t->ObjName()); old && !old->RefObj() && old->ObjCreated())
                old->DropDependDef();
        // The first call writes the table and holds its computed columns back; the second finds
        // the table created and adds those that no longer wait for anything. The flag must be
        // cleared between the calls, or the second would do nothing.
        t->SetSkipComputedDef(true);
        t->CreateDependDef();
        t->SetSkipComputedDef(false);
        t->CreateDependDef();
        if (coIn(comparer->CompareObjects(), coDescription)) {
            if (!t->Description().isEmpty())
                exec->AddDescription(t);
            for (int j = 0; j < t->FieldCount(); ++j)
                if (!t->Field(j)->Description().isEmpty())
                    exec->AddDescription(t->Field(j));
        }
    }
    if (header)
        exec->AddComment(QStringLiteral("\r\n"));
}

void TTblData::AddTableFields(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    // Pass 0 takes only tables that exist on both sides and runs with fSkipComputedDef set; pass 1
    // clears the flag and takes new tables as well. This way plain columns can be in place before
    // the computed ones that read them.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < m->Tbl.Count(); ++i) {
            auto* t = static_cast<TTblData*>(m->Tbl.Objects(i));
            if (!t || t->CompExclude)
                continue;
            if (pass == 0 && !t->RefObj())
                continue;
            t->SetSkipComputedDef(pass == 0);
            for (int j = 0; j < t->FieldCount(); ++j) {
                TFldData* f = t->Field(j);
                if (f->CompExclude || f->ObjCreated())
                    continue;
                // Marked created although nothing was written, so that the second pass does not
                // report the same column again.
                if (!f->Scriptable()) {
                    t->ReportError(QStringLiteral("Create field: %1/%2: the column cannot be scripted (unknown data type or unsafe expression).")
                                       .arg(t->ObjName(), f->ObjName()));
                    f->SetObjCreated(true);
                    continue;
                }
                // This branch goes round CreateDependDef, so it has to call DoBeforeCreate and set
                // ObjCreated itself; without the mark, pass 1 would add the column again.
                if (f->AutoInc && comparer->DatabaseType() == dbMySQL) {
                    // An AUTO_INCREMENT column needs its key in the same statement.
                    f->DoBeforeCreate();
                    const QString text = f->CreateDef() + comparer->KeysForAutoIncrement(t, f);
                    exec->Add(text, stStatement, f->ObjName(), dboField, odbCreate, f->OwnName);
                    f->SetObjCreated(true);
                } else {
                    f->CreateDependDef();
                }
                t->SetUpdateFieldPosition(true);
            }
            t->SetSkipComputedDef(false);
        }
    }
}

void TTblData::AlterTables(TDBComparer* comparer)
{
    TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    const bool mysql = comparer->DatabaseType() == dbMySQL || m->DatabaseType() == dbMySQL;
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* mt = static_cast<TTblData*>(m->Tbl.Objects(i));
        auto* tt = mt ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
        // A table that CompareTables found equal needs no statement at table level, and Exists
        // makes sure that the comparison has really been made.
        if (!tt || !mt->Exists || mt->Compare)
            continue;
        const QString q = mt->QuoteIdent(mt->ObjName());
        auto alter = [&](const QString& clause) {
            exec->Add(QStringLiteral("ALTER TABLE ") + q + clause, stStatement, mt->ObjName(), dboTable, odbAlter);
        };
        if (mt->Description() != tt->Description()) {
            if (coIn(comparer->CompareObjects(), coDescription))
                exec->AddDescription(mt);
            else if (mysql)
                alter(QStringLiteral(" COMMENT = ") + SQLStringLiteral(mt->Description(), dbMySQL));
        }
        if (!mysql)
            continue;
        const TMySQLTableOptions& a = mt->MySQLOptions();
        const TMySQLTableOptions& b = tt->MySQLOptions();
        // A row format the old engine had may be one the new one refuses (Aria's PAGE, MyISAM's
        // FIXED for InnoDB): engine and row format change in one statement.
        const bool rowFormatChanges = !sameWord(a.RowFormat, b.RowFormat)
            && !(a.RowFormat.isEmpty() && sameWord(b.RowFormat, QStringLiteral("DEFAULT")));
        // A format the master does not set is written as DEFAULT: unset against COMPACT gives
        // ROW_FORMAT=DEFAULT. Unset against DEFAULT was ruled out above as no change.
        const QString rowFormat = QStringLiteral(" ROW_FORMAT=")
            + (a.RowFormat.isEmpty() ? QStringLiteral("DEFAULT") : MySQLQuoteWord(a.RowFormat));
        // An unset engine on the master asks for nothing, so the target keeps the engine it has.
        const bool engineChanges = !a.Engine.isEmpty() && !sameWord(a.Engine, b.Engine);
        if (engineChanges)
            alter(QStringLiteral(" ENGINE=") + MySQLQuoteWord(a.Engine) + (rowFormatChanges ? rowFormat : QString()));
        // Character set and collation go into one statement, because naming a character set alone
        // would reset the collation to that set's default. A master with utf8mb4 and utf8mb4_bin
        // against a latin1 target therefore names both. CharsetChanges tests the same conditions.
        if (!a.DefCharSet.isEmpty() && (!sameWord(a.DefCharSet, b.DefCharSet) || !sameWord(a.DefCollate, b.DefCollate))) {
            QString clause = QStringLiteral(" DEFAULT CHARSET=") + MySQLQuoteWord(a.DefCharSet);
            if (!a.DefCollate.isEmpty())
                clause += QStringLiteral(" COLLATE=") + MySQLQuoteWord(a.DefCollate);
            alter(clause);
        } else if (a.DefCharSet.isEmpty() && !a.DefCollate.isEmpty() && !sameWord(a.DefCollate, b.DefCollate)) {
            alter(QStringLiteral(" DEFAULT COLLATE=") + MySQLQuoteWord(a.DefCollate));
        }
        // Written on its own only if no engine statement has carried it already.
        if (rowFormatChanges && !engineChanges)
            alter(rowFormat);
        // Unset on the master against DEFAULT on the target means the same and is no change; unset
        // against 1 puts the option back to DEFAULT.
        if (!sameWord(a.PackKeys, b.PackKeys) && !(a.PackKeys.isEmpty() && sameWord(b.PackKeys, QStringLiteral("DEFAULT"))))
            alter(QStringLiteral(" PACK_KEYS=") + (a.PackKeys.isEmpty() ? QStringLiteral("DEFAULT") : MySQLQuoteWord(a.PackKeys)));
        // The server keeps these through an engine change, so they are set after it.
        QStringList kept;
        // All differing options are gathered into one ALTER TABLE, separated by blanks. An option
        // that the master does not set is returned to its Reset word, since leaving it out would
        // keep the target's value.
        for (const TMySQLTableOptions::KeptOption& k : TMySQLTableOptions::KeptOptions())
            if (!sameWord(a.*k.Field, b.*k.Field))
                kept << QLatin1String(k.Name) + QLatin1Char('=')
                        + ((a.*k.Field).isEmpty() ? QLatin1String(k.Reset) : MySQLQuoteWord(a.*k.Field));
        if (!kept.isEmpty())
            alter(QLatin1Char(' ') + kept.join(QLatin1Char(' ')));
    }
    // Stands outside the loop because on MySQL CompareTables leaves column differences out of
    // Compare: a table skipped above may still have columns to alter.
    TFldData::AlterFields(comparer);
    // Column positions of other dialects: the flag has no effect on MySQL.
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* mt = static_cast<TTblData*>(m->Tbl.Objects(i));
        auto* tt = mt ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
        // With different column counts there is nothing to compare place by place; the steps that
        // add or drop columns raise the flag themselves.
        if (!tt || mt->FieldCount() != tt->FieldCount())
            continue;
        bool differs = false;
        bool missing = false;
        for (int j = 0; j < mt->FieldCount() && !missing; ++j) {
            TFldData* mf = mt->Field(j);
            const int k = tt->IndexOfField(mf->ObjName());
            if (k < 0) {
                missing = true;
                continue;
            }
            // The server's ordinal where the catalogue gave one, else the place in the list.
            TFldData* tf = tt->Field(k);
            // Ordinals 3 and 2 differ even if the list places agree. Without ordinals the places
            // decide: for a master with a, b and a target with b, a, column a has j = 0 and k = 1,
            // so the order differs.
            if (mf->Position != 0 && tf->Position != 0 ? tf->Position != mf->Position : k != j)
                differs = true;
        }
        if (!missing && differs)
            mt->SetUpdateFieldPosition(true);
    }
}

QList<TFldData*> TTblData::ColumnsInDropOrder(TTblData* target, const TTblData* master)
{
    // Takes target columns that the master lacks, that are not excluded and that still stand; a
    // column already gone is no longer marked created and stays out.
    QList<TFldData*> left;
    for (int j = 0; j < target->FieldCount(); ++j) {
        TFldData* f = target->Field(j);
        if (!f->CompExclude && !master->FindField(f->ObjName()) && f->ObjCreated())
            left << f;
    }
    // The server refuses to drop a column that a generated column or an expression default
    // still reads: a column goes once no other column still to go reads it.
    auto reads = [](const TFldData* reader, const TFldData* column) {
        const QString name = column->ObjName();
        for (const QString& expr : {reader->GeneratedAs().str(), reader->DefValue()}) {
            // A default that starts with a quote is a plain value: 'price' does not read the
            // column price.
            if (expr.isEmpty() || expr.startsWith(QLatin1Char('\'')))
                continue;
            // A quoted name is looked for with its inner back-quotes doubled, as an expression
            // writes it. Bare names are compared as whole words, so id is not found in order_id. A
            // word inside a string in the expression counts as well, which can change the order
            // but loses no column.
            if (expr.contains(QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`'),
                    Qt::CaseInsensitive))
                return true;
            static const QRegularExpression word(QStringLiteral("[A-Za-z0-9_$]+"));
            for (auto it = word.globalMatch(expr); it.hasNext();)
                if (it.next().captured().compare(name, Qt::CaseInsensitive) == 0)
                    return true;
        }
        return false;
    };
    QList<TFldData*> order;
    // Each round moves one column from left to order, so the loop ends. With a and b, where b is
    // generated from a, the first round finds a read by b and picks b; the second picks a. A
    // column that mentions itself does not block itself.
    while (!left.isEmpty()) {
        qsizetype pick = 0; // a cycle cannot stand on the server; take the first then
        for (qsizetype i = 0; i < left.size(); ++i) {
            bool read = false;
            for (qsizetype k = 0; k < left.size() && !read; ++k)
                read = k != i && reads(left[k], left[i]);
            if (!read) {
                pick = i;
                break;
            }
        }
        order << left.takeAt(pick);
    }
    return order;
}

void TTblData::DropTableFieldsAndTables(TDBComparer* comparer)
{
    TObjs* t = comparer->TargetObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!t || !exec)
        return;
    bool header = false;
    for (int i = 0; i < t->Tbl.Count(); ++i) {
        auto* tt = static_cast<TTblData*>(t->Tbl.Objects(i));
        auto* mt = tt ? dynamic_cast<TTblData*>(tt->RefObj()) : nullptr;
        if (!tt || tt->CompExclude || !mt)
            continue;
        // The whole order is settled before the first drop, so flags that a drop changes have no
        // influence on it.
        for (TFldData* f : ColumnsInDropOrder(tt, mt)) {
            if (!header) {
                exec->AddComment(f->GenComment(QStringLiteral("Drop table-fields...")));
                header = true;
            }
            f->DropDependDef();
            mt->SetUpdateFieldPosition(true);
        }
    }
    if (header)
        exec->AddComment(QStringLiteral("\r\n"));
    header = false;
    for (int i = 0; i < t->Tbl.Count(); ++i) {
        auto* tt = static_cast<TTblData*>(t->Tbl.Objects(i));
        // A target table without a counterpart has to go. ObjCreated keeps out one that is already
        // dropped, for example by CreateTables to make room for another of the same name.
        if (!tt || tt->RefObj() || !tt->ObjCreated())
            continue;
        if (!header) {
            exec->AddReConnect();
            exec->AddComment(tt->GenComment(QStringLiteral("Drop tables...")));
            header = true;
        }
        tt->DropDependDef();
    }
    if (header)
        exec->AddComment(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------------------------
// Partitioning and system versioning

QString TTblData::AppPeriodDef() const
{
    // The same text serves CREATE TABLE, the ADD clause and the comparison of both sides, so a
    // change of the name, start or end column shows as a change of text. Period p over s and e
    // gives PERIOD FOR p (s, e), with each name quoted.
    const TMySQLTableOptions& o = fMySQLOptions;
    if (o.AppPeriodName.isEmpty())
        return QString();
    return QStringLiteral("PERIOD FOR ") + QuoteIdent(o.AppPeriodName) + QStringLiteral(" (") + QuoteIdent(o.AppPeriodStart)
        + QStringLiteral(", ") + QuoteIdent(o.AppPeriodEnd) + QLatin1Char(')');
}

// Both names are needed, since PERIOD FOR SYSTEM_TIME takes a start and an end; one alone counts
// as none.
bool TTblData::HasRowPeriodColumns() const
{
    return !fMySQLOptions.RowStartColumn.isEmpty() && !fMySQLOptions.RowEndColumn.isEmpty();
}

namespace {
// The matched MySQL table pairs of a run, in the master's order.
template <typename F>
void forEachPair(TDBComparer* comparer, F f)
{
    // A missing SQLExec ends the walk here, so the callbacks and alterTable can use it without a
    // test of their own. Pairs with either side excluded are left out.
    TObjs* m = comparer->MasterObjs();
    if (!m || !comparer->SQLExec() || (comparer->DatabaseType() != dbMySQL && m->DatabaseType() != dbMySQL))
        return;
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* mt = static_cast<TTblData*>(m->Tbl.Objects(i));
        auto* tt = mt ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
        if (tt && !mt->CompExclude && !tt->CompExclude)
            f(mt, tt);
    }
}

void alterTable(TDBComparer* comparer, TTblData* mt, const QString& clause)
{
    comparer->SQLExec()->Add(QStringLiteral("ALTER TABLE ") + mt->QuoteIdent(mt->ObjName()) + QLatin1Char(' ') + clause,
        stStatement, mt->ObjName(), dboTable, odbAlter);
}

// Versioning with stated row start and row end columns is not changed by the script: the
// columns, their period and the versioning would have to change in one statement. Reports it
// (once per run, from the early step) and keeps the column steps off those columns.
bool versioningScriptable(TTblData* mt, TTblData* tt)
{
    // Called only for a pair whose versioning differs, so exactly one side has it. That side names
    // the row columns, and they are then excluded in both tables wherever they are found.
    TTblData* versioned = mt->MySQLOptions().SystemVersioning ? mt : tt;
    if (!versioned->HasRowPeriodColumns())
        return true;
    // The row columns are left as they are too: added or dropped alone they would be wrong.
    for (TTblData* t : {mt, tt})
        for (const QString& name : {versioned->MySQLOptions().RowStartColumn, versioned->MySQLOptions().RowEndColumn})
            if (TFldData* f = t->FindField(name))
                f->CompExclude = true;
    mt->ReportError(QStringLiteral("Table %1: system versioning with row start and row end columns differs; it is not changed by the script.")
                        .arg(mt->ObjName()));
    return false;
}
} // namespace

void TTblData::RemovePartitioningAndVersioning(TDBComparer* comparer)
{
    forEachPair(comparer, [comparer](TTblData* mt, TTblData* tt) {
        const TMySQLTableOptions& a = mt->MySQLOptions();
        const TMySQLTableOptions& b = tt->MySQLOptions();
        // Any difference removes the target's partitioning as a whole; the master's clause, if
        // there is one, follows in AddVersioningAndPartitioning. Going from 4 to 8 partitions
        // therefore takes two statements.
        if (a.Partitioning != b.Partitioning && !b.Partitioning.isEmpty())
            alterTable(comparer, mt, QStringLiteral("REMOVE PARTITIONING"));
        // A changed period is dropped here and added again later, since both steps test the same
        // inequality. A period that only the master has needs just the later step.
        if (!b.AppPeriodName.isEmpty() && mt->AppPeriodDef() != tt->AppPeriodDef())
            alterTable(comparer, mt, QStringLiteral("DROP PERIOD FOR ") + mt->QuoteIdent(b.AppPeriodName));
        // The order of the conditions matters: versioningScriptable must run for any difference,
        // also when only the master is versioned, because it reports the case and excludes the row
        // columns. Only after that does the target's own versioning decide whether there is
        // something to drop.
        if (a.SystemVersioning != b.SystemVersioning && versioningScriptable(mt, tt) && b.SystemVersioning)
            alterTable(comparer, mt, QStringLiteral("DROP SYSTEM VERSIONING"));
    });
}

void TTblData::AddVersioningAndPartitioning(TDBComparer* comparer)
{
    forEachPair(comparer, [comparer](TTblData* mt, TTblData* tt) {
        const TMySQLTableOptions& a = mt->MySQLOptions();
        const TMySQLTableOptions& b = tt->MySQLOptions();
        if (!a.AppPeriodName.isEmpty() && mt->AppPeriodDef() != tt->AppPeriodDef())
            alterTable(comparer, mt, QStringLiteral("ADD ") + mt->AppPeriodDef());
        // A master with stated row columns was already reported by
        // RemovePartitioningAndVersioning, so it is passed over here without a second message.
        if (a.SystemVersioning && !b.SystemVersioning && !mt->HasRowPeriodColumns()) {
            alterTable(comparer, mt, QStringLiteral("ADD SYSTEM VERSIONING"));
            QStringList columns;
            // The columns that the comparer has put off for this table are restated only after
            // versioning is on, all in one ALTER TABLE. With none put off, no statement is
            // written.
            for (TFldData* f : comparer->TakeDeferredVersioning(mt))
                columns << QStringLiteral("MODIFY COLUMN ") + mt->QuoteIdent(f->ObjName()) + QLatin1Char(' ') + f->TypeDefMySQL();
            if (!columns.isEmpty())
                alterTable(comparer, mt, columns.join(QStringLiteral(", ")));
        }
        // An unset clause on the master leaves nothing to do here, since REMOVE PARTITIONING was
        // written in the earlier step.
        if (a.Partitioning != b.Partitioning && !a.Partitioning.isEmpty()) {
            if (sqltext::IsSafeExpression(a.Partitioning))
                alterTable(comparer, mt, a.Partitioning);
            else
                mt->ReportError(QStringLiteral("Table %1: its partitioning clause cannot be scripted (unsafe text); partitioning is not changed.")
                                    .arg(mt->ObjName()));
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Column order of other dialects

void TTblData::UpdateFieldPositions(TDBComparer* comparer)
{
    // Writes something only for SQL Server and InterBase, and there only with the matching option
    // on. It belongs after the steps that add, alter and drop columns, because they raise the
    // flag, and ObjCreated must by then tell which columns stand.
    TObjs* m = comparer->MasterObjs();
    TObjs* t = comparer->TargetObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !t || !exec)
        return;
    if (comparer->DatabaseType() == dbMSSQL && comparer->MSSQLServerOptions().MSSQLCompareOptions.UpdateColumnPosition) {
        for (int i = 0; i < m->Tbl.Count(); ++i) {
            auto* mt = static_cast<TTblData*>(m->Tbl.Objects(i));
            auto* tt = mt ? dynamic_cast<TTblData*>(mt->RefObj()) : nullptr;
            // The flag only says that the order may have changed, so the real order is checked
            // before a whole table is copied.
            if (tt && mt->UpdateFieldPosition() && !mt->CompExclude && mt->ObjCreated() && MSSQLOrderDiffers(mt, tt))
                RebuildMSSQLTable(comparer, mt, tt);
            if (mt)
                mt->fUpdFldPos = false;
            if (tt)
                tt->fUpdFldPos = false;
        }
        return;
    }
    if (comparer->DatabaseType() != dbInterBase || !t->IBServerOptions().IBCompareOptions.UpdateFieldPosition)
        return;
    const TIBServerOptions& options = t->IBServerOptions();
    bool any = false;
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* mt = static_cast<TTblData*>(m->Tbl.Objects(i));
        if (!mt || !mt->UpdateFieldPosition() || mt->CompExclude || !mt->ObjCreated())
            continue;
        // Counts only columns that stand, so the positions have no gaps: with a, b, c and b not
        // created, a gets 1 and c gets 2.
        int n = 0;
        for (int j = 0; j < mt->FieldCount(); ++j) {
            TFldData* f = mt->Field(j);
            if (!f->ObjCreated())
                continue;
            ++n;
            QString text;
            // Where the server can move a column, ALTER COLUMN does it. Otherwise the position is
            // written into the system table, where table and column names are string values and so
            // are written as literals instead of quoted identifiers.
            if (options.AltersColumnType())
                text = QStringLiteral("ALTER TABLE ") + mt->QuoteIdent(mt->ObjName()) + QStringLiteral(" ALTER COLUMN ")
                    + mt->QuoteIdent(f->ObjName()) + QStringLiteral(" POSITION ") + QString::number(n);
            else
                text = QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$FIELD_POSITION = ") + QString::number(n)
                    + QStringLiteral("\r\n WHERE RDB$RELATION_NAME = ") + SQLStringLiteral(mt->ObjName(), dbInterBase)
                    + QStringLiteral(" AND RDB$FIELD_NAME = ") + SQLStringLiteral(f->ObjName(), dbInterBase);
            exec->Add(text, stStatement, f->ObjName(), dboField, odbAlter, mt->ObjName());
            any = true;
        }
        mt->fUpdFldPos = false;
        if (auto* tt = dynamic_cast<TTblData*>(mt->RefObj()))
            tt->fUpdFldPos = false;
    }
    if (any)
        exec->AddComment(QStringLiteral("\r\n"));
}

// Foresees the order that the script's own ADD and DROP statements produce and compares it with
// the master's. With a, b on the target and a, x, b on the master, the script leaves a, b, x, so a
// rebuild is needed; with a, b, x on the master it is not.
bool TTblData::MSSQLOrderDiffers(const TTblData* mt, const TTblData* tt)
{
    // The target's order as the script leaves it: its kept columns in their places, then the
    // added ones at the end in the master's order.
    QStringList now;
    // Target columns that the master lacks are left out, as they are dropped. The master's
    // spelling is stored, so a difference in letter case alone does not pass for a different
    // order.
    for (int j = 0; j < tt->FieldCount(); ++j)
        if (TFldData* mf = mt->FindField(tt->Field(j)->ObjName()); mf && mf->ObjCreated())
            now << mf->ObjName();
    for (int j = 0; j < mt->FieldCount(); ++j)
        if (mt->Field(j)->ObjCreated() && !now.contains(mt->Field(j)->ObjName()))
            now << mt->Field(j)->ObjName();
    QStringList wanted;
    for (int j = 0; j < mt->FieldCount(); ++j)
        if (mt->Field(j)->ObjCreated())
            wanted << mt->Field(j)->ObjName();
    return now != wanted;
}

// Reorders columns by building a copy, filling it, swapping it for the table and making the
// dependents again. The order of the statements matters: rows are copied before the old table
// goes, and keys and indexes return only after the rename, when the table stands under its own
// name and the old key names are free.
void TTblData::RebuildMSSQLTable(TDBComparer* comparer, TTblData* mt, TTblData* tt)
{
    TCustomSQLExec* exec = comparer->SQLExec();
    auto* m = dynamic_cast<TObjs*>(mt->Objs());
    auto* t = dynamic_cast<TObjs*>(tt->Objs());
    if (!m || !t)
        return;
    const QString name = mt->ObjName();
    comparer->DoLogNextLine(QStringLiteral("ReCreate table (upd. column position): ") + name);
    exec->AddComment(mt->GenComment(QStringLiteral("ReCreate table (upd. column position): ") + name));
    const QString schema = mt->Schema().isEmpty() ? QString() : mt->QuoteIdent(mt->Schema()) + QLatin1Char('.');
    const QString table = mt->ObjFullName();
    const QString copy = schema + mt->QuoteIdent(QStringLiteral("dbc$") + name);
    auto add = [&](const QString& text) { exec->Add(text, stStatement, name, dboTable, odbAlter); };

    // 1. The copy in the master's order, filled from the table (computed and row-version
    // columns fill themselves).
    // A default that is a constraint of its own is made again with the keys, not inline.
    QSet<QString> defaultConstraints;
    for (TCtrData* c : m->TableConstraints(name))
        if (c->ctType() == ctDefault)
            for (int k = 0; k < c->Flds.Count(); ++k)
                defaultConstraints.insert(c->Flds.Strings(k));
    QStringList defs, columns;
    for (int j = 0; j < mt->FieldCount(); ++j) {
        TFldData* f = mt->Field(j);
        if (!f->ObjCreated())
            continue;
        QString def = f->Def();
        // The inline default is cut from the column's text. Left in, it would give the column one
        // default now and a second one from the constraint, which the server refuses.
        if (defaultConstraints.contains(f->ObjName()) && !f->DefValue().isEmpty())
            def.replace(QStringLiteral(" DEFAULT ") + f->DefValue(), QString());
        defs << def;
        if (!f->Computed() && f->FieldType != iftTimeStamp)
            columns << mt->QuoteIdent(f->ObjName());
    }
    add(QStringLiteral("CREATE TABLE ") + copy + QStringLiteral(" (\r\n") + defs.join(QStringLiteral(",\r\n"))
        + QStringLiteral(")"));
    // SQL Server accepts stated values for an identity column only while this setting is on. It
    // allows that for one table per session, so it is switched off again right after the insert.
    const bool identity = mt->HasIdentity();
    if (identity)
        add(QStringLiteral("SET IDENTITY_INSERT ") + copy + QStringLiteral(" ON"));
    // The same list names the columns in the insert and in the select, so values are matched by
    // name although the two tables order their columns differently.
    const QString list = columns.join(QStringLiteral(", "));
    add(QStringLiteral("insert into ") + copy + QStringLiteral(" (") + list + QStringLiteral(")\r\nselect ") + list
        + QStringLiteral(" from ") + table);
    if (identity)
        add(QStringLiteral("SET IDENTITY_INSERT ") + copy + QStringLiteral(" OFF"));

    // 2. What needs the table goes first: the foreign keys of other tables that reference it.
    // Its own keys, indexes and triggers go with it.
    for (int i = t->Ctr.Count() - 1; i >= 0; --i) {
        // A foreign key of another table would make the server refuse DROP TABLE, so these get
        // real drop statements. Those of the table itself are only unmarked below.
        auto* c = static_cast<TCtrData*>(t->Ctr.Objects(i));
        if (c && c->ctType() == ctFKey && c->ObjCreated() && c->RefTblName() == name && c->TblName() != name)
            c->DropDependDef();
    }
    // Only the marks are changed here; no DROP statement is needed for something that disappears
    // with its table.
    for (TIdxData* x : t->TableIndexes(name))
        x->SetObjCreated(false);
    for (TCtrData* c : t->TableConstraints(name))
        c->SetObjCreated(false);
    for (int i = 0; i < t->Trg.Count(); ++i)
        if (auto* g = dynamic_cast<TTrgData*>(t->Trg.Objects(i)); g && g->OwnName() == name)
            g->SetObjCreated(false);
    // Its privileges go with it too: the grant step (later in the run) gives the master's again.
    for (int i = 0; i < t->Gnt.Count(); ++i)
        if (auto* g = dynamic_cast<TGntData*>(t->Gnt.Objects(i)); g && g->GntObjType == dboTable && g->GntObjName == name)
            g->SetObjCreated(false);

    // 3. The table is replaced by its copy only when the copy holds every row.
    const QString plainCopy = (mt->Schema().isEmpty() ? QString() : mt->Schema() + QLatin1Char('.')) + QStringLiteral("dbc$") + name;
    // Count, drop and rename form one statement, so the old table goes only if the counts agree:
    // 10 rows against 10 swaps the tables, 9 against 10 raises the error and keeps the old one.
    // The first argument of sp_rename carries the schema, the second must not, or it would become
    // part of the new name.
    add(QStringLiteral("IF (SELECT COUNT(*) FROM ") + copy + QStringLiteral(") = (SELECT COUNT(*) FROM ") + table
        + QStringLiteral(")\r\nBEGIN\r\n  DROP TABLE ") + table + QStringLiteral(";\r\n  EXEC sp_rename ")
        + SQLStringLiteral(plainCopy, dbMSSQL) + QStringLiteral(", ") + SQLStringLiteral(name, dbMSSQL)
        + QStringLiteral(";\r\nEND\r\nELSE\r\n  RAISERROR(")
        + SQLStringLiteral(QStringLiteral("The copy of %1 does not hold every row; the table is left as it was.").arg(name), dbMSSQL)
        + QStringLiteral(", 16, 1)"));

    // 4. The master's keys, indexes and triggers of the table, and the foreign keys that
    // reference it, are made again.
    for (TCtrData* c : m->TableConstraints(name))
        if (!c->ObjCreated())
            c->CreateDependDef();
    // Comes after the table's own constraints, because a foreign key can only be made once the key
    // it references exists. Foreign keys of the table to itself were already made with those and
    // are skipped by ObjCreated.
    for (int i = 0; i < m->Ctr.Count(); ++i) {
        auto* c = static_cast<TCtrData*>(m->Ctr.Objects(i));
        if (c && c->ctType() == ctFKey && !c->ObjCreated() && c->RefTblName() == name)
            c->CreateDependDef();
    }
    for (TIdxData* x : m->TableIndexes(name))
        if (!x->ObjCreated())
            x->CreateDependDef();
    // Triggers return last, when the table has its rows, keys and indexes back.
    for (int i = 0; i < m->Trg.Count(); ++i)
        if (auto* g = dynamic_cast<TTrgData*>(m->Trg.Objects(i)); g && g->OwnName() == name && !g->ObjCreated())
            g->CreateDependDef();
    exec->AddComment(QStringLiteral("\r\n"));
}
