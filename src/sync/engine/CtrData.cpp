/*
 * Writes the SQL of table constraints and runs the comparison steps that drop and create them.
 * ConstraintDef builds the clause and Def wraps it in an ALTER TABLE, and the drop step compares
 * the Def texts of both sides to find what changed. The ObjCreated flag steers both steps: a
 * target constraint is dropped only if it is set, a master constraint is created only if it is
 * not. The hooks before a create or drop bring in the tables, fields and foreign keys that the
 * constraint depends on or that depend on it.
 */
#include "sync/engine/CtrData.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/DependObj.h"
#include "sync/engine/FldData.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/SqlText.h"
#include "sync/engine/TblData.h"

#include <QHash>

#include <algorithm>
#include <climits>

QString ForeignKeyActionText(TUDAction a)
{
    switch (a) {
    case udaRestrict: return QStringLiteral("RESTRICT");
    case udaCascade: return QStringLiteral("CASCADE");
    case udaDefault: return QStringLiteral("SET DEFAULT");
    case udaNull: return QStringLiteral("SET NULL");
    // An action without a text, udaNoAction among them, gives a null string, so callers test for
    // udaNoAction before they write ON UPDATE or ON DELETE.
    default: return QString();
    }
}

TCtrData::TCtrData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    // This general type stands until SetctType picks the one of the constraint's kind.
    fObjType = dboConstraint;
}

std::unique_ptr<TDbObjDialectFields> TCtrData::NewDialectFields() const
{
    return std::make_unique<TCtrDialectFields>();
}

TCtrData::~TCtrData()
{
    // The constraint owns the objects attached to both column lists, so an object may be attached
    // to one entry of one list only, or it would be deleted twice.
    for (int i = 0; i < Flds.Count(); ++i)
        delete Flds.Objects(i);
    for (int i = 0; i < RefFlds.Count(); ++i)
        delete RefFlds.Objects(i);
}

void TCtrData::SetctType(TConstraintType value)
{
    // Keeps the object type in step with the kind. A kind without a case here, such as ctNotNull,
    // leaves the object type as it was.
    fCtType = value;
    switch (value) {
    case ctPKey: fObjType = dboPKey; break;
    case ctUnique: fObjType = dboUnique; break;
    case ctFKey: fObjType = dboFKey; break;
    case ctCheck: fObjType = dboCheck; break;
    case ctDefault: fObjType = dboDefault; break;
    case ctReferences: fObjType = dboReferences; break;
    default: break;
    }
}

namespace {
QString msCase(const TDbObj* o, const QString& v)
{
    // SQL Server names are put in upper case when identifiers are compared without case, so
    // "Orders" and "ORDERS" become the same name. The option is read when a name is set, so it
    // must be in place before that; names set earlier are not converted again.
    if (o->DatabaseType() == dbMSSQL && o->Objs()
        && !o->Objs()->MSSQLServerOptions().MSSQLCompareOptions.CaseSensitiveIdentifiers)
        return v.toUpper();
    return v;
}
} // namespace

void TCtrData::SetTblName(const QString& value) { fTblName = msCase(this, value); }
void TCtrData::SetRefTblName(const QString& value) { fRefTblName = msCase(this, value); }
void TCtrData::SetRefSchema(const QString& value)
{
    // An empty schema does not call for dialect fields just to hold nothing, but where they exist
    // it is written, so that it clears an earlier schema.
    if (fDialect || !value.isEmpty())
        EditCtrDialect().RefSchema = msCase(this, value);
}

QString TCtrData::GetCaption() const
{
    // Falls back from the name to SysName and then to the full definition, so that a message about
    // an unnamed constraint can still point to it.
    if (!ObjName().isEmpty())
        return ObjName();
    if (!Dialect().SysName.isEmpty())
        return Dialect().SysName;
    return Def();
}

QString TCtrData::FieldsSeq() const
{
    QStringList parts;
    const bool key = fCtType == ctPKey || fCtType == ctUnique;
    // The suffixes run parallel to the columns by position and are added after the quoted name,
    // for primary and unique keys only. The column list of a foreign key is written without them.
    for (int i = 0; i < Flds.Count(); ++i)
        parts << QuoteIdent(Flds.Strings(i)) + (key ? KeyPartSuffixes.value(i) : QString());
    return parts.join(QStringLiteral(", "));
}

QString TCtrData::KeyOptionsText() const
{
    // Each option starts with a blank so that the text can follow the closing parenthesis
    // directly: a KeyBlockSize of 8 gives " KEY_BLOCK_SIZE=8", and 0 leaves the option out.
    QString s;
    if (!IndexUsing.isEmpty())
        s += QStringLiteral(" USING ") + MySQLQuoteWord(IndexUsing);
    if (KeyBlockSize > 0)
        s += QStringLiteral(" KEY_BLOCK_SIZE=%1").arg(KeyBlockSize);
    return s;
}

QString TCtrData::RefFldsSeq() const
{
    QStringList parts;
    for (int i = 0; i < RefFlds.Count(); ++i)
        parts << QuoteIdent(RefFlds.Strings(i));
    return parts.join(QStringLiteral(", "));
}

QString TCtrData::ConstraintDef(bool forField) const
{
    // From here on the text is for MySQL or the abstract dialect; the others have their own
    // builder.
    if (DatabaseType() != dbMySQL && DatabaseType() != dbAbstract)
        return OtherDialectConstraintDef(forField);
    QString s;
    if (!ObjName().isEmpty())
        s += QStringLiteral("CONSTRAINT ") + QuoteIdent(ObjName()) + QLatin1Char(' ');
    // The referenced table carries its schema only for MySQL and only where one is set; the
    // abstract dialect gets the bare table name.
    const QString refTable = RefSchema().isEmpty() || DatabaseType() != dbMySQL
        ? QuoteIdent(fRefTblName)
        : QuoteIdent(RefSchema()) + QLatin1Char('.') + QuoteIdent(fRefTblName);
    switch (fCtType) {
    case ctFKey:
        s += QStringLiteral("FOREIGN KEY (") + FieldsSeq() + QStringLiteral(") REFERENCES ") + refTable;
        if (!RefFldsSeq().isEmpty())
            s += QStringLiteral(" (") + RefFldsSeq() + QLatin1Char(')');
        // NO ACTION is written only for MySQL and only where the flag says it was stated. As Def
        // texts are compared, a constraint that states it differs from one that leaves it out.
        if (OnUpdate != udaNoAction)
            s += QStringLiteral(" ON UPDATE ") + ForeignKeyActionText(OnUpdate);
        else if (NoActionStatedOnUpdate && DatabaseType() == dbMySQL)
            s += QStringLiteral(" ON UPDATE NO ACTION");
        if (OnDelete != udaNoAction)
            s += QStringLiteral(" ON DELETE ") + ForeignKeyActionText(OnDelete);
        else if (NoActionStatedOnDelete && DatabaseType() == dbMySQL)
            s += QStringLiteral(" ON DELETE NO ACTION");
        if (CtrDialect().NotForReplication)
            s += QStringLiteral(" NOT FOR REPLICATION");
        if (CtrDialect().CheckOnCommit)
            s += QStringLiteral(" CHECK ON COMMIT");
        break;
    case ctCheck:
        s += QStringLiteral("CHECK");
        if (CtrDialect().NotForReplication)
            s += QStringLiteral(" NOT FOR REPLICATION");
        // The body is added without a blank, so it has to bring its own opening parenthesis or
        // separator.
        s += Body();
        break;
    case ctPKey:
        s += QStringLiteral("PRIMARY KEY (") + FieldsSeq() + QLatin1Char(')') + KeyOptionsText();
        break;
    case ctUnique:
        s += QStringLiteral("UNIQUE ");
        // The index name stands between UNIQUE and the column list, as in UNIQUE `uk` (`a`).
        if (!UsingIndex.isEmpty())
            s += QuoteIdent(UsingIndex) + QLatin1Char(' ');
        s += QLatin1Char('(') + FieldsSeq() + QLatin1Char(')') + KeyOptionsText();
        break;
    case ctReferences:
        s += QStringLiteral("REFERENCES ") + refTable;
        if (!RefFldsSeq().isEmpty())
            s += QLatin1Char('(') + RefFldsSeq() + QLatin1Char(')');
        break;
    default:
        break;
    }
    if (CtrDialect().DeferrableInitiallyDeferred)
        s += QStringLiteral("\r\nDEFERRABLE INITIALLY DEFERRED");
    if ((DatabaseType() == dbMSSQL || DatabaseType() == dbSybaseASE) && fCtType == ctDefault) {
        s += QStringLiteral("DEFAULT ") + Body();
        if (!Flds.IsEmpty() && !(forField && Flds.Count() == 1))
            s += QStringLiteral(" FOR ") + FieldsSeq();
    }
    const QString ts = CtrDialect().TblSpace.Def();
    if (!ts.isEmpty())
        s += QStringLiteral("\r\n") + ts;
    return s;
}

QString TCtrData::Def() const
{
    if (DatabaseType() != dbMySQL && DatabaseType() != dbAbstract)
        return OtherDialectDef();
    return QStringLiteral("ALTER TABLE ") + QuoteIdent(fTblName) + QStringLiteral(" ADD ") + ConstraintDef(false);
}

QString TCtrData::DropDef() const
{
    if (DatabaseType() != dbMySQL && DatabaseType() != dbAbstract)
        return OtherDialectDropDef();
    QString s = QStringLiteral("ALTER TABLE ") + QuoteIdent(fTblName) + QStringLiteral(" DROP ");
    // A constraint without a name of its own is dropped by its SysName.
    const QString name = ObjName().isEmpty() ? Dialect().SysName.str() : ObjName();
    switch (fCtType) {
    case ctPKey:
        // A table has at most one primary key, so no name is needed.
        return s + QStringLiteral("PRIMARY KEY");
    case ctUnique:
        if (!name.isEmpty())
            return s + QStringLiteral("CONSTRAINT ") + QuoteIdent(name);
        // Without a constraint name, the unique key is dropped through its index.
        if (!UsingIndex.isEmpty())
            return s + QStringLiteral("KEY ") + QuoteIdent(UsingIndex);
        return s + QStringLiteral("UNIQUE");
    case ctFKey:
        return s + QStringLiteral("FOREIGN KEY ") + QuoteIdent(name);
    default:
        return s + QStringLiteral("CONSTRAINT ") + QuoteIdent(name);
    }
}

bool TCtrData::Scriptable(QString* reason) const
{
    // The reason is optional: a caller that passes null just gets the false result.
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    // A REFERENCES clause names only the table it points to, so it may lack a table of its own.
    if (fTblName.isEmpty() && fCtType != ctReferences)
        return fail(QStringLiteral("the constraint names no table"));
    switch (fCtType) {
    case ctPKey:
    case ctUnique:
        if (Flds.IsEmpty())
            return fail(QStringLiteral("the key has no columns"));
        break;
    case ctFKey:
        if (Flds.IsEmpty() || fRefTblName.isEmpty())
            return fail(QStringLiteral("the foreign key has no columns or no referenced table"));
        break;
    case ctCheck:
        // The check body goes into the script as it stands, so an empty one or one that
        // IsSafeExpression turns down is refused.
        if (Body().isEmpty() || !sqltext::IsSafeExpression(Body()))
            return fail(QStringLiteral("the check expression cannot be scripted"));
        break;
    default:
        break;
    }
    return true;
}

QString TCtrData::ObjKeyDef() const
{
    // For MySQL the key starts with the table, so constraints of the same name in two tables, such
    // as two primary keys named PRIMARY, stay apart. An unnamed one is told apart by its
    // definition.
    if (DatabaseType() == dbMySQL)
        return TObjs::TableKeyPrefix(fTblName) + (ObjName().isEmpty() ? Def() : ObjName());
    if (!ObjName().isEmpty())
        return TDbObj::ObjKeyDef();
    return Def();
}

void TCtrData::DoBeforeCreate()
{
    // What the constraint uses must stand before it is added, so the tables and table columns in
    // fUseOf are created first. Entries without an object, and fields that no table owns, are
    // passed over.
    for (int i = 0; i < fUseOf.Count(); ++i) {
        auto* d = fUseOf.Objects(i);
        if (!d || !d->Obj)
            continue;
        if (auto* t = dynamic_cast<TTblData*>(d->Obj)) {
            t->CreateDependDef();
        } else if (auto* f = dynamic_cast<TFldData*>(d->Obj); f && dynamic_cast<TTblData*>(f->OwnObj)) {
            if (!f->ObjCreated())
                f->CreateDependDef();
        }
    }
}

void TCtrData::DoBeforeDrop()
{
    // Foreign keys can lean only on primary and unique keys, so the other kinds have nothing to
    // clear away first.
    if (fCtType != ctPKey && fCtType != ctUnique)
        return;
    // The reconnect is queued ahead of the foreign key drops below.
    if (DatabaseType() == dbInterBase)
        if (TCustomSQLExec* e = SQLExec())
            e->AddReConnect();
    // The server refuses to drop a key that a foreign key still refers to, so the foreign keys
    // that use this one go first.
    for (int i = 0; i < fUseIn.Count(); ++i) {
        auto* d = fUseIn.Objects(i);
        auto* fk = d ? dynamic_cast<TCtrData*>(d->Obj) : nullptr;
        if (fk && fk->ctType() == ctFKey)
            fk->DropDependDef();
    }
}

// ---------------------------------------------------------------------------------------------
// Steps

void TCtrData::DropChangedConstraints(TDBComparer* comparer)
{
    const TCmpObjSetType co = comparer->CompareObjects();
    if (!(coIn(co, coPrimaryKey) || coIn(co, coForeignKey) || coIn(co, coUnique) || coIn(co, coCheck)
            || coIn(co, coCtrDefault)))
        return;
    TObjs* t = comparer->TargetObjs();
    if (!t)
        return;
    // Dropping a key takes its foreign keys along, so the list may shrink by more than one entry
    // in a turn. Walking from the end and testing the index again copes with that: if a drop at
    // index 4 leaves 3 entries, index 3 is skipped and 2 comes next.
    for (int i = t->Ctr.Count() - 1; i >= 0; --i) {
        if (i >= t->Ctr.Count())
            continue;
        auto* c = static_cast<TCtrData*>(t->Ctr.Objects(i));
        if (!c)
            continue;
        // Here continue goes on to the next constraint, while break only leaves the switch and
        // lets this one be examined. Checks, defaults and not-null constraints share the coCheck
        // switch, and a kind without a case is examined whatever the switches say.
        switch (c->ctType()) {
        case ctPKey: if (!coIn(co, coPrimaryKey)) continue; break;
        case ctUnique: if (!coIn(co, coUnique)) continue; break;
        case ctFKey: if (!coIn(co, coForeignKey)) continue; break;
        case ctCheck:
        case ctDefault:
        case ctNotNull: if (!coIn(co, coCheck)) continue; break;
        default: break;
        }
        // A constraint stays if its counterpart has the same definition and the comparer does not
        // ask for the foreign key to be rebuilt. One without a counterpart goes on to be dropped.
        auto* r = dynamic_cast<TCtrData*>(c->RefObj());
        if (r && r->Def() == c->Def() && !comparer->ForeignKeyMustBeRecreated(c))
            continue;
        // On the target side a cleared flag means there is nothing left to drop.
        if (!c->ObjCreated())
            continue;
        comparer->DropConstraint(c);
    }
}

void TCtrData::CreateConstraints(TDBComparer* comparer, TConstraintSetType kinds)
{
    TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    const TCmpObjSetType co = comparer->CompareObjects();
    // One round over the constraints: whether it runs, the kinds it takes and the comment that
    // heads it.
    struct Pass {
        bool runs;
        TConstraintSetType kinds;
        const char* comment;
    };
    const bool mssqlTarget = comparer->TargetObjs() && comparer->TargetObjs()->DatabaseType() == dbMSSQL;
    const bool mysqlTarget = comparer->DatabaseType() == dbMySQL || m->DatabaseType() == dbMySQL;
    // Primary and unique keys come before foreign keys, which need the key they refer to. Not-null
    // and default constraints are listed twice, and the ObjCreated test keeps the later pass from
    // making them again. The loop knows passes 4 and 6 by their index, so a pass added or moved
    // here means changing those tests too.
    const Pass passes[] = {
        {coIn(co, coCheck), ctBit(ctNotNull), "/* Create check(not null)... */"},
        {coIn(co, coCheck) && mssqlTarget, ctBit(ctDefault), "/* Create Default... */"},
        {coIn(co, coPrimaryKey), ctBit(ctPKey), "/* Create Primary Key... */"},
        {coIn(co, coUnique), ctBit(ctUnique), "/* Create Unique... */"},
        {coIn(co, coForeignKey), ctBit(ctFKey), "/* Create Foreign Key... */"},
        {coIn(co, coCheck), TConstraintSetType(ctBit(ctCheck) | ctBit(ctNotNull)), "/* Create Check... */"},
        {coIn(co, coCheck), ctBit(ctDefault), "/* Create Default... */"},
    };
    for (int p = 0; p < 7; ++p) {
        const Pass& pass = passes[p];
        // This stands before the test of pass.runs, so the restore happens even when foreign keys
        // are not compared.
        if (p == 4)
            comparer->RestoreAutoIncrement(); // keys stand now; foreign keys come next
        if (!pass.runs)
            continue;
        bool header = false;
        bool created = false;
        // Foreign keys go in the order of the keys the server made for them (adding one puts
        // its key last), so that the target lists its keys as the master does.
        QList<TCtrData*> order;
        for (int i = 0; i < m->Ctr.Count(); ++i)
            if (auto* c = static_cast<TCtrData*>(m->Ctr.Objects(i)))
                order << c;
        if (p == 4 && mysqlTarget) {
            // A foreign key is ranked by its table, numbered from 0 in order of first appearance,
            // and then by the position of the index that has its name. With positions 3 and 2 in
            // the first table, the ranks (0, 3) and (0, 2) put the second key first, and the keys
            // of the next table follow with (1, n).
            QHash<const TCtrData*, std::pair<int, int>> rank; // (table in list order, key position)
            QHash<QString, int> tables;
            for (const TCtrData* c : std::as_const(order)) {
                const TIdxData* x = m->FindIndex(c->TblName(), c->ObjName());
                if (!tables.contains(c->TblName()))
                    tables.insert(c->TblName(), int(tables.size()));
                const int table = tables.value(c->TblName());
                // A constraint without such an index gets INT_MAX and goes last within its table;
                // the stable sort keeps the list order among equals.
                rank.insert(c, {table, x ? x->Position : INT_MAX});
            }
            std::stable_sort(order.begin(), order.end(),
                [&rank](const TCtrData* a, const TCtrData* b) { return rank.value(a) < rank.value(b); });
        }
        for (TCtrData* c : std::as_const(order)) {
            if (c->ObjCreated())
                continue;
            const TConstraintSetType bit = ctBit(c->ctType());
            // The constraint's kind must be among those the caller asked for and those of this
            // pass.
            if (!(bit & kinds) || !(bit & pass.kinds))
                continue;
            QString why;
            if (!c->Scriptable(&why)) {
                c->ReportError(QStringLiteral("Constraint %1 of table %2 cannot be scripted: %3.")
                                   .arg(c->Caption(), c->TblName(), why));
                // Marked as created although nothing was written, so that a later pass or call
                // does not report it again.
                c->SetObjCreated(true);
                continue;
            }
            const TTblData* tbl = m->FindTable(c->TblName());
            const TTblData* ref = c->ctType() == ctFKey ? m->FindTable(c->RefTblName()) : nullptr;
            // A constraint cannot be added when its table, or the table a foreign key refers to,
            // failed to script. It is marked as done without a message of its own; a table that is
            // not found does not hold it back.
            if ((tbl && tbl->ScriptFailed) || (ref && ref->ScriptFailed)) {
                c->SetObjCreated(true);
                continue;
            }
            // The heading waits for the first constraint that is really written, so a pass with
            // nothing to do adds no comment, and for foreign keys no reconnect and no SET.
            if (!header) {
                exec->AddComment(QLatin1String(pass.comment));
                if (p == 4)
                    exec->AddReConnect();
                // Rows of the target that the new keys would refuse must not stop the script:
                // the keys are added without checking existing rows, as a dump restores them.
                if (p == 4 && mysqlTarget)
                    exec->Add(QStringLiteral("SET @OLD_FOREIGN_KEY_CHECKS=@@FOREIGN_KEY_CHECKS, FOREIGN_KEY_CHECKS=0"),
                        stStatement, QString(), dboUnknown, odbUnknown);
                header = true;
            }
            c->CreateDependDef();
            created = true;
        }
        // The old setting was saved together with the header. Without it the variable might never
        // have been set, and an unset MySQL user variable reads as NULL.
        if (p == 4 && header && mysqlTarget)
            exec->Add(QStringLiteral("SET FOREIGN_KEY_CHECKS=@OLD_FOREIGN_KEY_CHECKS"), stStatement, QString(), dboUnknown,
                odbUnknown);
        if (p == 6 && created)
            exec->AddComment(QStringLiteral("\r\n"));
    }
}
