/*
 * Frees, finds and scripts the database objects that are filed by kind in the inherited lists. The
 * finders look names up through TObjStringList, and the table-related ones return an object of the
 * list without passing on ownership. ExtractMetadata walks the lists in a fixed order and collects
 * each object's Def as separate lines in MetaData, while ExtractTable does the same for a single
 * table into the caller's list. Pointers handed out by the finders dangle once Clear has run.
 */
#include "sync/engine/Objs.h"
#include "sync/engine/CtrData.h"
#include "sync/engine/FldData.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/TblData.h"
#include "sync/engine/ViwData.h"

TObjs::~TObjs()
{
    // The base destructor can no longer reach this override, so the filed objects have to be freed
    // here, while the lists still exist.
    TObjs::Clear();
}

void TObjs::Clear()
{
    // An object may be filed only once across all these lists, otherwise it would be deleted
    // twice. Entries without an object are harmless, since deleting a null pointer does nothing.
    for (TObjStringList* l : {&Udf, &Trg, &Prc, &Tbl, &Exc, &Ctr, &Idx, &Dmn, &Viw, &Rol, &Gnt, &Gnr,
             &Rul, &Def, &Pkg, &Pbl, &Sch, &Opr, &Opc, &Cnv, &Evt}) {
        for (int i = 0; i < l->Count(); ++i)
            delete l->Objects(i);
        l->Clear();
    }
    TCustomObjs::Clear();
}

void TObjs::SetSourceDefinition()
{
    for (TObjStringList* l : {&Viw, &Prc, &Trg})
        for (int i = 0; i < l->Count(); ++i)
            if (TDbObj* o = l->Objects(i)) {
                // The definition is read once, before either setter runs, so source and current
                // start out with the same text.
                const QString d = o->Def();
                o->SetSourceDefinition(d);
                o->SetCurrentDefinition(d);
            }
}

QString TObjs::TableKeyPrefix(const QString& tableName)
{
    // The separator ends the table name, so the prefix for "a" does not match keys filed under
    // "ab". It is the same character at which TObjStringList splits its keys.
    return tableName + QChar(1);
}

TTblData* TObjs::FindTable(const QString& name) const
{
    // The cast is unchecked and holds only while nothing but TTblData is filed in Tbl. A missing
    // name stays nullptr through the cast.
    return static_cast<TTblData*>(Tbl.ObjectOf(name));
}

TViwData* TObjs::FindView(const QString& name) const
{
    return static_cast<TViwData*>(Viw.ObjectOf(name));
}

TDbObj* TObjs::FindDomain(const QString& name) const { return Dmn.ObjectOf(name); }
TDbObj* TObjs::FindProcedure(const QString& name) const { return Prc.ObjectOf(name); }
TDbObj* TObjs::FindTrigger(const QString& name) const { return Trg.ObjectOf(name); }

TFldData* TObjs::FindTableField(const QString& tableName, const QString& fieldName) const
{
    TTblData* t = FindTable(tableName);
    return t ? t->FindField(fieldName) : nullptr;
}

TIdxData* TObjs::FindIndex(const QString& tableName, const QString& indexName) const
{
    // Index names match without case and the first hit in list order wins, while the table name
    // has to match exactly.
    for (TIdxData* i : TableIndexes(tableName))
        if (i->ObjName().compare(indexName, Qt::CaseInsensitive) == 0)
            return i;
    return nullptr;
}

QList<TIdxData*> TObjs::TableIndexes(const QString& tableName) const
{
    QList<TIdxData*> out;
    // On MySQL the range is found by the table name at the start of the key, which needs Idx to be
    // sorted; an unsorted list gives no entries at all. The table name is still checked, because a
    // list that ignores case puts "Orders" and "orders" in one range. The other database types
    // scan the whole list.
    if (fDatabaseType == dbMySQL) {
        int first = 0;
        int last = 0;
        Idx.PrefixRange(TableKeyPrefix(tableName), first, last);
        for (int i = first; i < last; ++i)
            if (auto* x = static_cast<TIdxData*>(Idx.Objects(i)); x && x->TblName == tableName)
                out << x;
        return out;
    }
    for (int i = 0; i < Idx.Count(); ++i)
        if (auto* x = static_cast<TIdxData*>(Idx.Objects(i)); x && x->TblName == tableName)
            out << x;
    return out;
}

QList<TCtrData*> TObjs::TableConstraints(const QString& tableName) const
{
    QList<TCtrData*> out;
    // The same two paths as in TableIndexes, so Ctr too has to be sorted by table prefix on MySQL.
    if (fDatabaseType == dbMySQL) {
        int first = 0;
        int last = 0;
        Ctr.PrefixRange(TableKeyPrefix(tableName), first, last);
        for (int i = first; i < last; ++i)
            if (auto* c = static_cast<TCtrData*>(Ctr.Objects(i)); c && c->TblName() == tableName)
                out << c;
        return out;
    }
    for (int i = 0; i < Ctr.Count(); ++i)
        if (auto* c = static_cast<TCtrData*>(Ctr.Objects(i)); c && c->TblName() == tableName)
            out << c;
    return out;
}

void TObjs::ExtractScriptHeader(QStringList& aScript)
{
    // The statement ends with fTermString, which is why ExtractMetadata sets that before it asks
    // for the header.
    if (fDatabaseType == dbMySQL && fScriptOptions.Connect && !fConnectionOptions.DatabaseName.isEmpty())
        aScript << QStringLiteral("USE ") + MySQLQuoteIdent(fConnectionOptions.DatabaseName) + fTermString;
}

void TObjs::ExtractMetadata()
{
    MetaData.clear();
    const bool go = fDatabaseType == dbSybaseASA || fDatabaseType == dbMSSQL || fDatabaseType == dbSybaseASE;
    // This terminator brings its own line break, so that "go" ends up alone on its line.
    fTermString = go ? QStringLiteral("\r\ngo") : QStringLiteral(";");
    QStringList out;
    ExtractScriptHeader(out);
    if (!out.isEmpty())
        out << QString();
    // SQL Server keeps the quoted-identifier and ANSI-nulls settings an object was created
    // under; ASE reads the same two settings while it parses. Each change gets its own batch.
    int quotedIdent = -1;
    int ansiNulls = -1;
    auto settings = [&](const TDbObj* o) {
        if (fDatabaseType != dbMSSQL && fDatabaseType != dbSybaseASE)
            return;
        const bool mssql = fDatabaseType == dbMSSQL;
        auto onOff = [mssql](bool on) {
            return mssql ? (on ? QStringLiteral("ON") : QStringLiteral("OFF")) : (on ? QStringLiteral("on") : QStringLiteral("off"));
        };
        // The starting value -1 equals neither 0 nor 1, so the first object scripted writes both
        // settings. After that only a change is written: objects with on, on, off give one ON and
        // one OFF.
        if (quotedIdent != int(o->Dialect().MsQuotedIdent)) {
            quotedIdent = int(o->Dialect().MsQuotedIdent);
            out << (mssql ? QStringLiteral("SET QUOTED_IDENTIFIER ") : QStringLiteral("set quoted_identifier "))
                    + onOff(o->Dialect().MsQuotedIdent)
                << (mssql ? QStringLiteral("GO") : QStringLiteral("go"));
        }
        if (ansiNulls != int(o->Dialect().MsAnsiNulls)) {
            ansiNulls = int(o->Dialect().MsAnsiNulls);
            out << (mssql ? QStringLiteral("SET ANSI_NULLS ") : QStringLiteral("set ansinull ")) + onOff(o->Dialect().MsAnsiNulls)
                << (mssql ? QStringLiteral("GO") : QStringLiteral("go"));
        }
    };
    // The order lets the script run from top to bottom: tables come before their indexes and
    // constraints, and before the views, procedures and triggers that may use them.
    for (TObjStringList* l : {&Sch, &Udf, &Dmn, &Tbl, &Idx, &Pkg, &Ctr, &Exc, &Gnr, &Viw, &Prc, &Trg, &Evt, &Rol, &Gnt}) {
        // Routines hold ";" in their bodies: InterBase ends them with "^" under SET TERM,
        // Oracle with "/" on a line of its own.
        const bool routine = l == &Pkg || l == &Prc || l == &Trg;
        QString term = fTermString;
        if (routine && fDatabaseType == dbInterBase)
            term = QStringLiteral("\r\n^");
        else if (routine && fDatabaseType == dbOracle)
            term = QStringLiteral("\r\n/");
        bool any = false;
        for (int i = 0; i < l->Count(); ++i) {
            TDbObj* o = l->Objects(i);
            if (!o)
                continue;
            const QString def = o->Def();
            if (def.isEmpty())
                continue;
            // The switch waits for the first routine that has a definition, so a list without one
            // leaves no empty SET TERM pair. It depends on any being set only after the object is
            // written.
            if (routine && fDatabaseType == dbInterBase && !any)
                out << QStringLiteral("SET TERM ^ ;") << QString();
            settings(o);
            // With a terminator of its own the definition is trimmed first, so "END;" plus a
            // trailing line break gives "END;" and "/" on adjacent lines with no blank one
            // between. The text is then split because the script is kept as one entry per line.
            out << NormalizeLineBreaks((term == fTermString ? def : def.trimmed()) + term).split(QStringLiteral("\r\n"))
                << QString();
            const QString d = o->Description().isEmpty() ? QString() : o->DescriptionDef();
            if (!d.isEmpty())
                // Inside InterBase's SET TERM run the description ends with the run's terminator too.
                out << NormalizeLineBreaks(d + (routine && fDatabaseType == dbInterBase ? term : fTermString))
                           .split(QStringLiteral("\r\n"))
                    << QString();
            any = true;
        }
        // The closing statement itself ends with "^", since that is still the terminator in force
        // when it is read.
        if (any && routine && fDatabaseType == dbInterBase)
            out << QStringLiteral("SET TERM ; ^") << QString();
        if (any)
            out << QString();
    }
    MetaData = out;
}

void TObjs::ExtractMetadata(QStringList& script)
{
    // MetaData is rebuilt as a side effect; the caller's script keeps its lines and gets the new
    // ones appended.
    ExtractMetadata();
    script << MetaData;
}

void TObjs::ExtractTable(QStringList& aScript, const QString& aTableName, TCmpObjSetType aTableObjs, bool aScriptHeader)
{
    if (aScriptHeader)
        ExtractScriptHeader(aScript);
    TTblData* t = FindTable(aTableName);
    // A second try in upper case lets "orders" find a table filed as "ORDERS". From here on
    // t->ObjName() is used instead of the argument, as the two spellings may differ.
    if (!t)
        t = FindTable(aTableName.toUpper());
    // An unknown table is reported as a comment inside the script, after the header if one was
    // asked for.
    if (!t) {
        aScript << QStringLiteral("/* Table \"") + CommentSafe(aTableName) + QStringLiteral("\" not found */");
        return;
    }
    const QString term = DefaultTerminator(fDatabaseType);
    // An empty definition is skipped whole, so no terminator is left standing alone.
    auto put = [&aScript, &term](const QString& text) {
        if (!text.isEmpty())
            aScript << NormalizeLineBreaks(text + term).split(QStringLiteral("\r\n"));
    };
    put(t->Def());
    const QList<TCtrData*> ctrs = TableConstraints(t->ObjName());
    const struct {
        TCmpObjType member;
        TConstraintType kind;
    } kinds[] = {{coPrimaryKey, ctPKey}, {coUnique, ctUnique}, {coForeignKey, ctFKey}, {coCheck, ctCheck}};
    // Constraints go out grouped by kind, in list order within each. Primary and unique keys
    // precede foreign keys, because a foreign key may refer to a key of this same table.
    for (const auto& k : kinds) {
        if (!coIn(aTableObjs, k.member))
            continue;
        for (TCtrData* c : ctrs)
            if (c->ctType() == k.kind && !((k.kind == ctPKey || k.kind == ctUnique) && fDatabaseType == dbMySQL))
                put(c->Def());
    }
    // On MySQL indexes are left out here, as primary and unique keys are above, so only foreign
    // keys and checks can follow the table's own definition.
    if (coIn(aTableObjs, coIndex) && fDatabaseType != dbMySQL)
        for (TIdxData* x : TableIndexes(t->ObjName()))
            put(x->Def());
}
