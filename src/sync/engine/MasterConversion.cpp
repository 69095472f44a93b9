/*
 * Rewrites the master's objects in place so that they follow the target's dialect and can be
 * compared with it. ConvertMaster switches the master's database type first, then runs the one
 * routine for the target, which adapts names, column types, defaults and constraints as that
 * dialect needs. The lists are keyed by object names, so renaming and refiling go together, and a
 * last refiling follows whatever the routine changed. Object kinds that are not carried over are
 * taken out of the compare sets at the end; the objects themselves stay in the container.
 */
#include "sync/engine/MasterConversion.h"

#include "sync/engine/CtrData.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/DialectQuoting.h"
#include "sync/engine/DmnData.h"
#include "sync/engine/FldData.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/TblData.h"
#include "sync/engine/ViwData.h"

#include <QLocale>
#include <QRegularExpression>
#include <functional>

namespace MasterConversion {

namespace {

using Rename = std::function<QString(const QString&)>;

bool isOneOf(TDBFieldType t, std::initializer_list<TDBFieldType> list)
{
    for (TDBFieldType x : list)
        if (x == t)
            return true;
    return false;
}

bool isInteger(TDBFieldType t)
{
    return isOneOf(t, {iftInteger, iftBigInt, iftTinyInt, iftSmallInt, iftMediumInt, iftInt2, iftInt4, iftInt8,
                          iftSerial, iftBigSerial, iftLong});
}

bool isUnicode(TDBFieldType t)
{
    return isOneOf(t, {iftNChar, iftNVarChar, iftNVarChar2, iftNText, iftNClob, iftNationalChar});
}

bool isTextBlob(TDBFieldType t)
{
    return isOneOf(t, {iftText, iftLongVarChar, iftClob, iftDBClob, iftNText, iftNClob, iftTinyText, iftMediumText,
                          iftLongText, iftXml});
}

bool isBinaryBlob(TDBFieldType t)
{
    return isOneOf(t, {iftBlob, iftLongBinary, iftImage, iftBytea, iftTinyBlob, iftMediumBlob, iftLongBlob, iftLongRaw,
                          iftBFile});
}

/// The column type in the target's type system (the main mapping of each dialect).
void mapType(TFldData* f, TDatabaseType target)
{
    // Holds the source type for the whole chain, because set overwrites f->FieldType, and some
    // branches still look at the old type afterwards.
    const TDBFieldType t = f->FieldType;
    // A length of -2 stands for "not given" and leaves CharLength as it was; other values, such as
    // 38 for a GUID, replace it.
    const auto set = [f](TDBFieldType type, int length = -2) {
        f->FieldType = type;
        if (length != -2)
            f->CharLength = length;
    };
    const bool varChar = isOneOf(t, {iftVarChar, iftVarChar2, iftNVarChar, iftNVarChar2, iftCString, iftSysName});
    const bool fixedChar = isOneOf(t, {iftChar, iftNChar, iftNationalChar});
    const bool guid = isOneOf(t, {iftGuid, iftUniqueIdentifier});
    // The first matching branch wins, and a type that no branch names stays as it is: iftInteger
    // passes through the InterBase case unchanged.
    switch (target) {
    case dbInterBase:
        if (isOneOf(t, {iftTinyInt, iftInt2, iftBit, iftBoolean}))
            set(iftSmallInt);
        else if (isOneOf(t, {iftMediumInt, iftInt4, iftSerial, iftLong, iftYear}))
            set(iftInteger);
        else if (isOneOf(t, {iftInt8, iftBigSerial}))
            set(iftBigInt);
        else if (isOneOf(t, {iftFloat4, iftReal}))
            set(iftFloat);
        else if (isOneOf(t, {iftDouble, iftFloat8}))
            set(iftDoublePrecision);
        else if (isOneOf(t, {iftDecimal, iftNumber, iftMoney, iftSmallMoney}))
            set(iftNumeric);
        else if (varChar || isOneOf(t, {iftEnum, iftSet}))
            set(iftVarChar, f->CharLength > 0 ? f->CharLength : 255);
        else if (fixedChar)
            set(iftChar);
        else if (guid)
            set(iftChar, 38);
        else if (isTextBlob(t)) {
            set(iftBlob);
            // Subtype 1 is the text subtype of InterBase and Firebird; the binary branch below
            // leaves the subtype alone, so the two kinds of blob stay distinct.
            f->EditFldDialect().BlobSubType = 1;
        } else if (isBinaryBlob(t) || isOneOf(t, {iftBinary, iftVarBinary, iftRaw}))
            set(iftBlob);
        else if (isOneOf(t, {iftDateTime, iftSmallDateTime, iftTimeStampTZ}))
            set(iftTimeStamp);
        else if (t == iftTimeTZ)
            set(iftTime);
        break;
    case dbMySQL:
        if (t == iftInt2)
            set(iftSmallInt);
        else if (isOneOf(t, {iftInt4, iftLong}))
            set(iftInteger);
        else if (isOneOf(t, {iftSerial, iftBigSerial})) {
            set(t == iftSerial ? iftInteger : iftBigInt);
            // The serial type carried the automatic numbering; once it is a plain integer type,
            // this flag is what keeps it.
            f->AutoInc = true;
        } else if (isOneOf(t, {iftInt8, iftQuad}))
            set(iftBigInt);
        else if (isOneOf(t, {iftFloat4, iftReal}))
            set(iftFloat);
        else if (isOneOf(t, {iftFloat8, iftDoublePrecision}))
            set(iftDouble);
        else if (isOneOf(t, {iftNumber, iftNumeric}))
            set(iftDecimal);
        else if (isOneOf(t, {iftMoney, iftSmallMoney})) {
            set(iftDecimal);
            // MONEY becomes DECIMAL(19,4) and SMALLMONEY DECIMAL(10,4), which keeps their four
            // decimal places.
            f->Precision = t == iftMoney ? 19 : 10;
            f->Scale = 4;
        } else if (varChar)
            set(iftVarChar, f->CharLength > 0 ? f->CharLength : 255);
        else if (fixedChar)
            set(iftChar);
        else if (guid)
            set(iftChar, 38);
        else if (isOneOf(t, {iftLongVarChar, iftClob, iftDBClob, iftNText, iftNClob, iftXml}))
            set(iftLongText);
        else if (isOneOf(t, {iftImage, iftBytea, iftLongRaw, iftLongBinary, iftBlob}) && t != iftBlob)
            set(iftLongBlob);
        else if (t == iftRaw)
            set(iftVarBinary);
        else if (t == iftBoolean) {
            set(iftTinyInt);
            // Gives TINYINT(1), the usual MySQL form of a boolean.
            f->EditFldDialect().FieldLength = 1;
        } else if (isOneOf(t, {iftTimeStampTZ, iftSmallDateTime}))
            set(iftDateTime);
        else if (t == iftTimeTZ)
            set(iftTime);
        break;
    // Both dialects share one mapping and part at two points: binary blobs become IMAGE here but
    // LONG BINARY on Sybase, and the timestamp types become DATETIME for SQL Server alone.
    case dbMSSQL:
    case dbSybaseASA:
        if (isOneOf(t, {iftInt2}))
            set(iftSmallInt);
        else if (isOneOf(t, {iftMediumInt, iftInt4, iftSerial, iftLong, iftYear}))
            set(iftInteger);
        else if (isOneOf(t, {iftInt8, iftBigSerial, iftQuad}))
            set(iftBigInt);
        else if (isOneOf(t, {iftFloat4, iftReal}))
            set(iftReal);
        else if (isOneOf(t, {iftDouble, iftDoublePrecision, iftFloat8}))
            set(iftFloat);
        else if (isOneOf(t, {iftNumber, iftNumeric}))
            set(iftDecimal);
        else if (isOneOf(t, {iftVarChar2, iftCString, iftEnum, iftSet}))
            set(iftVarChar, f->CharLength > 0 ? f->CharLength : 255);
        else if (t == iftNVarChar2)
            set(iftNVarChar);
        else if (isOneOf(t, {iftClob, iftDBClob, iftLongVarChar, iftTinyText, iftMediumText, iftLongText}))
            set(iftText);
        else if (t == iftNClob)
            set(iftNText);
        else if (isBinaryBlob(t))
            set(target == dbMSSQL ? iftImage : iftLongBinary);
        else if (isOneOf(t, {iftTimeStamp, iftTimeStampTZ, iftDate}) && target == dbMSSQL && t != iftDate)
            set(iftDateTime);
        else if (isOneOf(t, {iftBoolean}))
            set(iftBit);
        break;
    // The serial types are in no branch here, so they keep their type, as PostgreSQL has them
    // itself. Plain VARCHAR is missing too and so keeps its length, while the types turned into
    // VARCHAR get 255 when they have none.
    case dbPostgreSQL:
        if (isOneOf(t, {iftTinyInt, iftSmallInt}))
            set(iftInt2);
        else if (isOneOf(t, {iftMediumInt, iftInteger, iftLong}))
            set(iftInt4);
        else if (t == iftBigInt)
            set(iftInt8);
        else if (isOneOf(t, {iftDouble, iftFloat8, iftFloat}))
            set(iftDoublePrecision);
        else if (isOneOf(t, {iftVarChar2, iftNVarChar, iftNVarChar2, iftCString, iftSysName, iftEnum, iftSet}))
            set(iftVarChar, f->CharLength > 0 ? f->CharLength : 255);
        else if (isTextBlob(t))
            set(iftText);
        else if (isBinaryBlob(t) || isOneOf(t, {iftBinary, iftVarBinary, iftRaw}))
            set(iftBytea);
        else if (isOneOf(t, {iftDateTime, iftSmallDateTime}))
            set(iftTimeStamp);
        else if (guid)
            set(iftChar, 38);
        break;
    default:
        break;
    }
}

// Strips one pair of outer parentheses per turn, with the blanks around it: "((0))" becomes "(0)"
// and then "0", and "()" ends as an empty string.
QString unparenthesized(QString value)
{
    value = value.trimmed();
    while (value.size() >= 2 && value.startsWith(QLatin1Char('(')) && value.endsWith(QLatin1Char(')')))
        value = value.mid(1, value.size() - 2).trimmed();
    return value;
}

// Compares the whole value without regard to case; a word inside a longer expression does not
// match.
bool sameWord(const QString& value, const char* word)
{
    return value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Expects a value without outer parentheses, so callers pass it through unparenthesized first:
// "(getdate())" matches only once it is "getdate()".
bool isNowDefault(const QString& v)
{
    return sameWord(v, "CURRENT_TIMESTAMP") || sameWord(v, "'NOW'") || sameWord(v, "NOW()") || sameWord(v, "GETDATE()");
}

bool isTodayDefault(const QString& v)
{
    return sameWord(v, "CURRENT_DATE") || sameWord(v, "'TODAY'");
}

/// Every object of the container, the columns and key parts included, renamed.
void renameAll(::TObjs* m, const Rename& rename)
{
    // Names and the references to them go through the same function, so a key still finds its
    // table and columns afterwards. The lists keep their old keys until rekey runs.
    for (TObjStringList* list : m->KindLists()) {
        for (int i = 0; i < list->Count(); ++i) {
            TDbObj* o = list->Objects(i);
            if (!o)
                continue;
            // Unnamed objects stay unnamed; a rename function never sees their empty name.
            if (!o->ObjName().isEmpty())
                o->SetObjName(rename(o->ObjName()));
            if (auto* t = dynamic_cast<TTblData*>(o)) {
                for (int c = 0; c < t->FieldCount(); ++c) {
                    TFldData* f = t->Field(c);
                    f->SetObjName(rename(f->ObjName()));
                    // The table got its new name a few lines above, so the column takes over the
                    // new one.
                    f->OwnName = t->ObjName();
                }
            } else if (auto* c = dynamic_cast<TCtrData*>(o)) {
                c->SetTblName(rename(c->TblName()));
                // An empty referenced table means the constraint refers to none, and it has to
                // stay empty.
                if (!c->RefTblName().isEmpty())
                    c->SetRefTblName(rename(c->RefTblName()));
                for (TObjStringList* cols : {&c->Flds, &c->RefFlds}) {
                    // The new list takes over the sorting and case rules of the old one and pairs
                    // each renamed column with the object it had before.
                    TObjStringList renamed(cols->Sorted(), cols->CaseSensitive());
                    for (int k = 0; k < cols->Count(); ++k)
                        renamed.AddObject(rename(cols->Strings(k)), cols->Objects(k));
                    *cols = renamed;
                }
            } else if (auto* x = dynamic_cast<TIdxData*>(o)) {
                x->TblName = rename(x->TblName);
                for (int k = 0; k < x->Flds.Count(); ++k)
                    x->Flds.Part(k).Name = rename(x->Flds.Strings(k));
            }
        }
    }
}

/// Files every object again under its (new) key.
void rekey(::TObjs* m)
{
    // An object's key comes from its ObjKeyDef, so after a change of name, table or schema the old
    // entry no longer fits. Each list is rebuilt with its own sorting and case rules; entries
    // without an object are left out.
    for (TObjStringList* list : m->KindLists()) {
        TObjStringList rebuilt(list->Sorted(), list->CaseSensitive());
        for (int i = 0; i < list->Count(); ++i)
            if (TDbObj* o = list->Objects(i))
                rebuilt.AddObject(o->ObjKeyDef(), o);
        *list = rebuilt;
    }
    for (int i = 0; i < m->Tbl.Count(); ++i)
        if (auto* t = static_cast<TTblData*>(m->Tbl.Objects(i))) {
            // Columns are filed by name inside their table and need the same step; here an entry
            // without an object is kept under its old string.
            TObjStringList rebuilt(t->Flds.Sorted(), t->Flds.CaseSensitive());
            for (int c = 0; c < t->Flds.Count(); ++c)
                rebuilt.AddObject(t->Flds.Objects(c) ? t->Flds.Objects(c)->ObjName() : t->Flds.Strings(c), t->Flds.Objects(c));
            t->Flds = rebuilt;
        }
}

// Calls fn for the columns of all tables in list order. The lists are walked live, so fn may
// change a column but must not add or remove tables or columns.
void forEachColumn(::TObjs* m, const std::function<void(TTblData*, TFldData*)>& fn)
{
    for (int i = 0; i < m->Tbl.Count(); ++i)
        if (auto* t = static_cast<TTblData*>(m->Tbl.Objects(i)))
            for (int c = 0; c < t->FieldCount(); ++c)
                fn(t, t->Field(c));
}

// The count is read again on each turn while the list is walked, so fn must not add or remove
// constraints; toInterBase collects the ones to delete first and removes them afterwards.
void forEachConstraint(::TObjs* m, const std::function<void(TCtrData*)>& fn)
{
    for (int i = 0; i < m->Ctr.Count(); ++i)
        if (auto* c = static_cast<TCtrData*>(m->Ctr.Objects(i)))
            fn(c);
}

// Turns SET NULL and CASCADE on foreign keys into NO ACTION, for delete and update separately; an
// action of another kind is kept.
void noCascadingKeys(::TObjs* m)
{
    forEachConstraint(m, [](TCtrData* c) {
        if (c->ctType() != ctFKey)
            return;
        for (TUDAction* a : {&c->OnDelete, &c->OnUpdate})
            if (*a == udaNull || *a == udaCascade)
                *a = udaNoAction;
    });
}

void clusteredPrimaryKeys(::TObjs* m)
{
    forEachConstraint(m, [](TCtrData* c) {
        if (c->ctType() == ctPKey)
            c->EditCtrDialect().Clustered = true;
    });
}

void toInterBase(TDBComparer* comparer, ::TObjs* m, ::TObjs* t)
{
    // InterBase, and Firebird for a long time, allow 31 characters in a name. References are cut
    // the same way, so they still match.
    renameAll(m, [](const QString& name) { return name.left(31); });
    rekey(m);
    for (TObjStringList* list : m->KindLists())
        for (int i = 0; i < list->Count(); ++i)
            if (TDbObj* o = list->Objects(i))
                o->SetSchema(QString());
    // The version is read from the target container, since it decides what the converted text may
    // use.
    const TIBSQLServerVersionType version = t->IBServerOptions().SQLServerVersion;
    const bool oldServer = version == st_InterBase_4x || version == st_InterBase_5x;
    forEachColumn(m, [&](TTblData*, TFldData* f) {
        // Has to be read before mapType, which turns NCHAR into CHAR and NVARCHAR into VARCHAR and
        // so loses the fact that the column was Unicode.
        const bool unicode = isUnicode(f->FieldType);
        mapType(f, dbInterBase);
        // Firebird has the UTF8 character set from 2.0 on; older servers get UNICODE_FSS.
        if (unicode)
            f->CharSet = version >= st_Firebird_20 ? QStringLiteral("UTF8") : QStringLiteral("UNICODE_FSS");
        // The default is stored back without its outer parentheses, even when neither of the two
        // special cases below applies.
        QString def = unparenthesized(f->FDefValue);
        if (sameWord(def, "GETDATE()"))
            def = oldServer ? QStringLiteral("'TODAY'") : QStringLiteral("CURRENT_DATE");
        else if (sameWord(def, "NEWID()"))
            def.clear();
        f->FDefValue = def;
    });
    // SQL Server's default constraints become column defaults.
    QList<TCtrData*> defaults;
    // Only collected here, because deleting inside the walk would shift the entries behind it.
    forEachConstraint(m, [&](TCtrData* c) {
        if (c->ctType() == ctDefault)
            defaults << c;
    });
    for (TCtrData* c : defaults) {
        TTblData* table = m->FindTable(c->TblName());
        // A constraint whose table or column is not found gives no default, but it is still
        // removed below. The lookup uses the new names, so it relies on the rekey above.
        TFldData* f = table && c->Flds.Count() > 0 ? table->FindField(c->Flds.Strings(0)) : nullptr;
        if (f)
            f->FDefValue = unparenthesized(c->Body());
        // The entry leaves the list before the object is freed, so the list keeps no pointer to
        // it.
        const int at = m->Ctr.IndexOfObject(c);
        if (at >= 0)
            m->Ctr.Delete(at);
        delete c;
    }
    Q_UNUSED(comparer);
}

void toSybaseASA(::TObjs* m)
{
    // Every object gets the same owner, DBA. Names are not changed for this target.
    for (TObjStringList* list : m->KindLists())
        for (int i = 0; i < list->Count(); ++i)
            if (TDbObj* o = list->Objects(i))
                o->EditDialect().OwnUser = QStringLiteral("DBA");
    forEachColumn(m, [](TTblData*, TFldData* f) { mapType(f, dbSybaseASA); });
    clusteredPrimaryKeys(m);
    noCascadingKeys(m);
    // Unique key columns in the order of the table's columns.
    forEachConstraint(m, [m](TCtrData* c) {
        // With table columns a, b, c, a unique key over (c, a) becomes (a, c).
        TTblData* table = m->FindTable(c->TblName());
        if (c->ctType() != ctUnique || !table)
            return;
        TObjStringList ordered(c->Flds.Sorted(), c->Flds.CaseSensitive());
        for (int i = 0; i < table->FieldCount(); ++i) {
            const int at = c->Flds.IndexOf(table->Field(i)->ObjName());
            if (at >= 0)
                ordered.AddObject(c->Flds.Strings(at), c->Flds.Objects(at));
        }
        // Replaces the columns only when all of them were found in the table; otherwise the key
        // keeps its old list rather than losing a column.
        if (ordered.Count() == c->Flds.Count())
            c->Flds = ordered;
    });
}

// Gives a name that needs no quoting where it can: "order details" becomes "order_details", and
// "order" becomes "order_" because ORDER is reserved.
QString mySQLName(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char(' '), QLatin1Char('_'));
    static const QRegularExpression word(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    // The pattern admits only plain words, so when quoting still changes such a word, the reason
    // is that it is reserved. Names with other characters skip this test and get no underscore
    // added.
    if (word.match(s).hasMatch() && MySQLQuoteIdent(s.toUpper()) != s.toUpper())
        s += QLatin1Char('_');  // a reserved word
    return s;
}

void toMySQL(::TObjs* m)
{
    renameAll(m, mySQLName);
    // Only table names are lowered, after the general renaming; the constraints below and the
    // indexes further down must follow, or they would point to a name that no longer exists.
    for (int i = 0; i < m->Tbl.Count(); ++i)
        if (TDbObj* o = m->Tbl.Objects(i))
            o->SetObjName(o->ObjName().toLower());
    forEachConstraint(m, [](TCtrData* c) {
        c->SetTblName(c->TblName().toLower());
        if (!c->RefTblName().isEmpty())
            c->SetRefTblName(c->RefTblName().toLower());
    });
    // FindTable is used on the lowered names further down, so the refiling has to come before
    // that.
    rekey(m);
    for (int i = 0; i < m->Idx.Count(); ++i)
        if (auto* x = static_cast<TIdxData*>(m->Idx.Objects(i))) {
            // This happens after the rekey above; the one at the end of ConvertMaster files the
            // indexes under their lowered table names.
            x->TblName = x->TblName.toLower();
            if (x->Desc) {
                // A descending index becomes an ascending one over reversed key parts.
                x->Desc = false;
                // Each part is flipped, so mixed directions survive: a descending index over (a, b
                // DESC) becomes (a DESC, b).
                for (int k = 0; k < x->Flds.Count(); ++k)
                    x->Flds.Part(k).Descending = !x->Flds.Part(k).Descending;
            }
        }
    for (int i = 0; i < m->Tbl.Count(); ++i) {
        auto* t = static_cast<TTblData*>(m->Tbl.Objects(i));
        if (!t)
            continue;
        // One TIMESTAMP column per table may keep a current-time default, as older MySQL servers
        // accept no more. With two such columns, the first stays TIMESTAMP and the second becomes
        // DATETIME without a default.
        bool stampKept = false;
        for (int c = 0; c < t->FieldCount(); ++c) {
            TFldData* f = t->Field(c);
            // renameAll stored the table name before it was lowered, so it is set again.
            f->OwnName = t->ObjName();
            // A column of a domain takes over the domain's data type, as MySQL has no domains.
            // This must come before mapType, so that the type taken over is mapped as well.
            if (f->FieldType == iftDomain) {
                if (auto* d = static_cast<TDmnData*>(m->Dmn.ObjectOf(f->FldDialect().DomainName)))
                    f->AssignDataType(d->fData());
            }
            mapType(f, dbMySQL);
            QString def = unparenthesized(f->FDefValue);
            if (f->FieldType == iftTimeStamp) {
                if (!stampKept && isNowDefault(def)) {
                    stampKept = true;
                    f->FDefValue = QStringLiteral("CURRENT_TIMESTAMP");
                    f->Nullable = false;
                    // Skips the quoting at the end of the loop, which would turn the keyword into
                    // a string.
                    continue;
                }
                f->FieldType = iftDateTime;
            }
            // The columns that reach this point lose a current date or time default; kept, it
            // would be quoted below as ordinary text.
            if (isNowDefault(def) || isTodayDefault(def) || sameWord(def, "CURRENT_TIME")) {
                f->FDefValue.clear();
                continue;
            }
            // NULL has to stay a bare word, since quoted it would be the text 'NULL'.
            if (def.isEmpty() || sameWord(def, "NULL")) {
                f->FDefValue = def;
                continue;
            }
            // Takes off the quotes and undoes the doubled ones, so 'it''s' becomes it's; the
            // literal is then built afresh by MySQL's rules and not quoted twice.
            if (def.size() >= 2 && def.startsWith(QLatin1Char('\'')) && def.endsWith(QLatin1Char('\'')))
                def = def.mid(1, def.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            // Brings numbers to one spelling, so 1.50 becomes 1.5. The C locale keeps the point as
            // decimal sign whatever the user's settings are, and text that is no number stays as
            // it was.
            if (isOneOf(f->FieldType, {iftFloat, iftDouble, iftDecimal, iftNumeric, iftReal})) {
                bool ok = false;
                const double v = QLocale::c().toDouble(def, &ok);
                if (ok)
                    def = QLocale::c().toString(v, 'g', 17);
            }
            // Numbers end up quoted as well, so a default of 0 is written as '0'.
            f->FDefValue = SQLStringLiteral(def, dbMySQL);
        }
    }
    forEachConstraint(m, [m](TCtrData* c) {
        if (c->ctType() != ctPKey)
            return;
        // MySQL names every primary key PRIMARY, so a name from the master would mean nothing
        // there.
        c->SetObjName(QString());
        TTblData* t = m->FindTable(c->TblName());
        if (t && c->Flds.Count() == 1)
            if (TFldData* f = t->FindField(c->Flds.Strings(0)); f && isInteger(f->FieldType))
                f->Nullable = false;
    });
}

void toMSSQL(::TObjs* m)
{
    for (int i = 0; i < m->Dmn.Count(); ++i)
        if (auto* d = static_cast<TDmnData*>(m->Dmn.Objects(i))) {
            // Domains stay in the comparison for this target, so their base type is mapped too.
            // The native type name is built from the mapped type and therefore has to come second.
            mapType(d->fData(), dbMSSQL);
            d->fData()->SetNativeTypeName(d->fData()->FieldTypeDef().toUpper());
        }
    QList<TCtrData*> created;
    forEachColumn(m, [&](TTblData* t, TFldData* f) {
        mapType(f, dbMSSQL);
        // A column without a default gets no constraint. For the others the parentheses come off
        // first, so that the body below has exactly one pair: "((0))" becomes "(0)".
        const QString def = unparenthesized(f->FDefValue);
        if (def.isEmpty())
            return;
        auto* c = new TCtrData(m);
        c->SetctType(ctDefault);
        c->SetTblName(t->ObjName());
        c->Flds.Add(f->ObjName());
        c->SetBody(isNowDefault(def) || isTodayDefault(def) ? QStringLiteral("(getdate())") : QLatin1Char('(') + def + QLatin1Char(')'));
        // The default now lives in the constraint alone; left here, it would exist twice.
        f->FDefValue.clear();
        created << c;
    });
    for (TCtrData* c : created)
        m->AddObj(c, true);
    clusteredPrimaryKeys(m);
    noCascadingKeys(m);
}

// PostgreSQL folds unquoted names to lower case. "Orders" becomes "orders", while "Order Items"
// would need quotes even in lower case and so keeps its spelling.
QString postgreSQLName(const QString& name)
{
    const QString lower = name.toLower();
    return DialectQuoting::Quote(lower, dbPostgreSQL) == lower ? lower : name;
}

void toPostgreSQL(::TObjs* m)
{
    renameAll(m, postgreSQLName);
    rekey(m);
    // The schema is set after the rekey above, so keys that depend on it are renewed by the last
    // rekey in ConvertMaster.
    for (TObjStringList* list : m->KindLists())
        for (int i = 0; i < list->Count(); ++i)
            if (TDbObj* o = list->Objects(i))
                o->SetSchema(QStringLiteral("public"));
    forEachColumn(m, [](TTblData*, TFldData* f) {
        mapType(f, dbPostgreSQL);
        // Only the comparison uses the stripped text; a default that matches none of the words is
        // left exactly as it was, parentheses included.
        const QString def = unparenthesized(f->FDefValue);
        if (sameWord(def, "'NOW'") || sameWord(def, "CURRENT_TIMESTAMP"))
            f->FDefValue = QStringLiteral("current_timestamp");
        else if (sameWord(def, "'TODAY'") || sameWord(def, "CURRENT_DATE"))
            f->FDefValue = QStringLiteral("current_date");
    });
}

} // namespace

void ConvertMaster(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    ::TObjs* t = comparer->TargetObjs();
    // Without both containers, or with the same dialect on both sides, the master is left
    // untouched.
    if (!m || !t || m->DatabaseType() == t->DatabaseType())
        return;
    const TDatabaseType target = t->DatabaseType();
    if (target != dbInterBase && target != dbSybaseASA && target != dbMySQL && target != dbMSSQL && target != dbPostgreSQL)
        return;
    // Names are set under the target's rules from here on (SQL Server's upper-casing is not
    // carried over), and the lists compare keys as the target does.
    m->SetDatabaseType(target);
    TCmpObjSetType removed = 0;
    // Only collects the kinds as bits; nothing is deleted here.
    const auto drop = [&](std::initializer_list<TCmpObjType> kinds) {
        for (TCmpObjType k : kinds)
            removed |= coBit(k);
    };
    switch (target) {
    case dbInterBase:
        comparer->DoLogNextLine(QStringLiteral("Convert master-database to IB/FB-database..."));
        toInterBase(comparer, m, t);
        // The default constraints were moved onto their columns, so their kinds are left out as
        // well.
        drop({coFunction, coView, coProcedure, coTrigger, coGrant, coDefault, coCtrDefault});
        break;
    case dbSybaseASA:
        comparer->DoLogNextLine(QStringLiteral("Convert master-database to Sybase-database..."));
        toSybaseASA(m);
        drop({coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coGrant});
        break;
    case dbMySQL:
        comparer->DoLogNextLine(QStringLiteral("Convert master-database to MySQL-database..."));
        toMySQL(m);
        // Domains can go because the columns have taken over their types.
        drop({coDomain, coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant});
        break;
    case dbMSSQL:
        comparer->DoLogNextLine(QStringLiteral("Convert master-database to MSSQL-database..."));
        toMSSQL(m);
        // Views are not in this list, so SQL Server is the one target here that still has them
        // compared.
        drop({coFunction, coGenerator, coException, coProcedure, coTrigger, coGrant, coRoleGrant, coUserGrant, coObjGrant});
        break;
    case dbPostgreSQL:
        comparer->DoLogNextLine(QStringLiteral("Convert master-database to PostgreSQL-database..."));
        toPostgreSQL(m);
        drop({coFunction, coGenerator, coException, coView, coProcedure, coTrigger, coRole, coGrant, coRoleGrant,
            coUserGrant, coObjGrant});
        break;
    default:
        break;
    }
    // Catches what the routines changed after, or without, a rekey of their own, such as schemas,
    // owners, lowered index tables and cleared key names.
    rekey(m);
    // The same kinds leave all three sets, so the run and both containers agree on what is
    // compared; kinds that were already off stay off.
    comparer->SetCompareObjects(comparer->CompareObjects() & ~removed);
    m->SetCompareObjects(m->CompareObjects() & ~removed);
    t->SetCompareObjects(t->CompareObjects() & ~removed);
}

} // namespace MasterConversion
