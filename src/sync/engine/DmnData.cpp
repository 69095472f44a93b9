/*
 * Writes the DDL of domains and user-defined types for several dialects and scripts how the
 * target's domains become the master's. The data type, default, nullability and check live in an
 * inner TFldData; DataTypeDef builds the type text from it, ColumnDef adds the clauses, and Def
 * wraps the result in the dialect's statement. The alter steps walk the master's list, reach the
 * target's domain through RefObj, and compare these same texts to decide what to script. Creating
 * and dropping go through LinkedKindSteps. Alter statements are written for InterBase and
 * PostgreSQL only.
 */
#include "sync/engine/DmnData.h"

#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/FldData.h"
#include "sync/engine/NamedKindSteps.h"
#include "sync/engine/Objs.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Deletes the objects a list holds before emptying it, so it is for lists that own their objects.
// An object filed in two such lists would be deleted twice.
void freeAll(TObjStringList& list)
{
    for (int i = 0; i < list.Count(); ++i)
        delete list.Objects(i);
    list.Clear();
}

// The heading for the create or drop step. Dialects without a wording of their own share the one
// for domains.
QString header(TDatabaseType type, bool create)
{
    switch (type) {
    case dbMSSQL: return create ? QStringLiteral("Create User datatypes...") : QStringLiteral("Drop user datatypes...");
    case dbOracle: return create ? QStringLiteral("Create types...") : QStringLiteral("Drop types...");
    default: return create ? QStringLiteral("Create Domains...") : QStringLiteral("Drop domains...");
    }
}

// The filter CreateDomains hands to LinkedKindSteps::Create, so that objects marked CompExclude
// are left out.
bool notExcluded(const TDbObj* o)
{
    return !o->CompExclude;
}

} // namespace

TPGTypeOptions::~TPGTypeOptions()
{
    freeAll(Flds);
}

// The list takes ownership: the destructor deletes the field, so the caller must not. The field is
// filed under the name it has now, so it needs its name before it is added.
void TPGTypeOptions::AddFld(TFldData* fld)
{
    Flds.AddObject(fld->ObjName(), fld);
}

QString TPGTypeOptions::Def() const
{
    // One field is enough to make this a composite type, written as AS (...). The options below
    // belong to a base type and are then ignored, even when they are set.
    if (Flds.Count() > 0) {
        QStringList cols;
        for (int i = 0; i < Flds.Count(); ++i)
            if (auto* f = static_cast<TFldData*>(Flds.Objects(i)))
                cols << f->QuoteIdent(f->ObjName()) + QLatin1Char(' ') + f->FieldTypeDef();
        return QStringLiteral(" AS (") + CrLf + cols.join(QStringLiteral(",") + CrLf) + QLatin1Char(')');
    }
    QStringList opts;
    // Adds an option only when it has a value. The value goes in without quoting, so it must
    // already be in the form the server expects.
    const auto add = [&](const char* word, const QString& value) {
        if (!value.isEmpty())
            opts << QLatin1String(word) + value;
    };
    add("INPUT = ", Input);
    add("OUTPUT = ", Output);
    add("RECEIVE = ", Receive);
    add("SEND = ", Send);
    add("ANALYZE = ", Analyze);
    // A negative length means that none was given; 0 counts as a value and is written.
    if (InternalLength >= 0)
        opts << QStringLiteral("INTERNALLENGTH = ") + QString::number(InternalLength);
    if (ExternalLength >= 0)
        opts << QStringLiteral("EXTERNALLENGTH = ") + QString::number(ExternalLength);
    if (PassedByValue)
        opts << QStringLiteral("PASSEDBYVALUE");
    // ALIGNMENT has no test for being set, so the option list holds at least this one entry.
    opts << QStringLiteral("ALIGNMENT = ") + TFldData::FieldTypeName(Alignment).toLower();
    add("STORAGE = ", Storage);
    add("DEFAULT = ", Default);
    add("ELEMENT = ", Element);
    // Unlike the options above, the delimiter is plain text and needs quoting as a string literal.
    if (!Delimiter.isEmpty())
        opts << QStringLiteral("DELIMITER = ") + SQLStringLiteral(Delimiter, dbPostgreSQL);
    return QStringLiteral("(") + CrLf + opts.join(QStringLiteral(",") + CrLf) + QLatin1Char(')');
}

// The inner field gets the same container as the domain. It is never filed in a list here; it
// serves as the holder of the type and its clauses, which fData() hands to the alter steps.
TDmnData::TDmnData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
    , m_data(std::make_unique<TFldData>(aObjs))
{
    fObjType = dboDomain;
}

// The three lists own their objects and have to be freed by hand; m_data releases its field
// itself.
TDmnData::~TDmnData()
{
    freeAll(OracleObjFlds);
    freeAll(MemberPrcs);
    freeAll(Attribute);
}

void TDmnData::AddObjFld(TFldData* fld)
{
    OracleObjFlds.AddObject(fld->ObjName(), fld);
}

void TDmnData::AddMemberPrc(TDbObj* prc)
{
    MemberPrcs.AddObject(prc->ObjName(), prc);
}

void TDmnData::AddAttribute(TFldData* fld)
{
    Attribute.AddObject(fld->ObjName(), fld);
}

// The bare type, without default, nullability, check or collation, so the alter steps can tell a
// change of type from a change of clause. Outside InterBase it is the field's type text alone;
// InterBase adds the blob settings and the character set.
QString TDmnData::DataTypeDef() const
{
    const TFldData* f = m_data.get();
    QString s = f->FieldTypeDef();
    if (DatabaseType() != dbInterBase)
        return s;
    if (f->FieldType == iftBlob) {
        const TFldDialectFields& d = f->FldDialect();
        // A named subtype wins over a numbered one, and subtype 0 is left unwritten. Number 1 with
        // a segment size of 80 gives " SUB_TYPE 1 SEGMENT SIZE 80".
        if (!d.BlobSubTypeIdent.isEmpty())
            s += QStringLiteral(" SUB_TYPE ") + d.BlobSubTypeIdent;
        else if (d.BlobSubType != 0)
            s += QStringLiteral(" SUB_TYPE ") + QString::number(d.BlobSubType);
        if (d.BlobSegSize > 0)
            s += QStringLiteral(" SEGMENT SIZE ") + QString::number(d.BlobSegSize);
    }
    if (!f->CharSet.isEmpty())
        s += QStringLiteral(" CHARACTER SET ") + f->CharSet;
    return s;
}

// The type followed by its clauses in the order InterBase's CREATE DOMAIN takes them, with COLLATE
// last. No parentheses are put around the check, so CheckDef has to bring its own.
QString TDmnData::ColumnDef() const
{
    const TFldData* f = m_data.get();
    QString s = DataTypeDef();
    if (!f->DefValue().isEmpty())
        s += QStringLiteral(" DEFAULT ") + f->DefValue();
    if (!f->Nullable)
        s += QStringLiteral(" NOT NULL");
    if (!f->CheckDef().isEmpty())
        s += QStringLiteral(" CHECK ") + f->CheckDef();
    if (DatabaseType() == dbInterBase && !f->Collation.isEmpty())
        s += QStringLiteral(" COLLATE ") + f->Collation;
    return s;
}

// The full CREATE statement for the dialect. The alter steps also use it as their equality test: a
// pair whose Def texts match is skipped, so a property that is missing from this text cannot
// trigger an alter by itself.
QString TDmnData::Def() const
{
    const TDatabaseType type = DatabaseType();
    // One indented "name type" entry per field; null entries are passed over. It serves both the
    // object's own fields and the attributes added afterwards.
    const auto fieldList = [](const TObjStringList& list) {
        QStringList parts;
        for (int i = 0; i < list.Count(); ++i)
            if (auto* f = static_cast<TFldData*>(list.Objects(i)))
                parts << QStringLiteral("   ") + f->QuoteIdent(f->ObjName()) + QLatin1Char(' ') + f->FieldTypeDef();
        return parts;
    };
    switch (type) {
    // MySQL has no domains, so both the create and the drop text are empty.
    case dbMySQL:
        return QString();
    case dbInterBase:
        return QStringLiteral("CREATE DOMAIN ") + QuoteIdent(fObjName) + QStringLiteral(" AS ") + ColumnDef();
    case dbPostgreSQL:
        if (PGOptions.PGType)
            return QStringLiteral("CREATE TYPE ") + QuoteIdent(fObjName) + PGOptions.Def();
        return QStringLiteral("CREATE DOMAIN ") + QuoteIdent(fObjName) + QLatin1Char(' ') + ColumnDef();
    case dbOracle: {
        QString s = QStringLiteral("CREATE OR REPLACE TYPE ") + ObjFullName();
        // TIMESTAMP and OID are independent of each other; the line break is written once when
        // either is present.
        if (!TimeStamp.isEmpty() || !OID.isEmpty()) {
            s += CrLf;
            if (!TimeStamp.isEmpty())
                s += QStringLiteral("   TIMESTAMP ") + SQLStringLiteral(TimeStamp, dbOracle);
            if (!OID.isEmpty())
                s += QStringLiteral(" OID ") + SQLStringLiteral(OID, dbOracle);
        }
        // A subtype names its parent here in place of IS or AS, and further down it also goes
        // without the word OBJECT.
        if (!UnderType.isEmpty())
            s += QStringLiteral(" UNDER ") + UnderType;
        else
            s += OracleType == odIsTable ? QStringLiteral(" IS ") : QStringLiteral(" AS ");
        // The kind decides the rest of the statement. An array with OracleVArray 10 reads
        // "VARRAY(10) OF" and the element type, a table reads "TABLE OF" and the element type, and
        // any other kind becomes an object with a list of members.
        if (OracleType == odVArray)
            s += QStringLiteral("VARRAY(") + QString::number(OracleVArray) + QStringLiteral(") OF ") + m_data->FieldTypeDef();
        else if (OracleType == odAsTable || OracleType == odIsTable)
            s += QStringLiteral("TABLE OF ") + m_data->FieldTypeDef();
        else {
            // Attributes go before the member routines, because Oracle expects the methods of an
            // object type after its attributes.
            QStringList items = fieldList(OracleObjFlds);
            for (int i = 0; i < MemberPrcs.Count(); ++i)
                if (TDbObj* p = MemberPrcs.Objects(i))
                    items << p->Def();
            s += (UnderType.isEmpty() ? QStringLiteral("OBJECT") : QString()) + QStringLiteral("(") + CrLf
                + items.join(QStringLiteral(",") + CrLf) + CrLf + QLatin1Char(')');
        }
        const QString directives = TypeDirective.Def().trimmed();
        if (!directives.isEmpty())
            s += CrLf + directives;
        // Added attributes come as a second statement, an ALTER TYPE after a semicolon, so the
        // returned text can hold two statements. CASCADE belongs to that statement and is written
        // only along with it; it passes the change on to dependent types and tables.
        if (Attribute.Count() > 0) {
            s += QStringLiteral(";") + CrLf + QStringLiteral("ALTER TYPE ") + ObjFullName() + QStringLiteral(" ADD ATTRIBUTE (")
                + CrLf + fieldList(Attribute).join(QStringLiteral(",") + CrLf) + CrLf + QLatin1Char(')');
            if (AttrCascade)
                s += CrLf + QStringLiteral("   CASCADE");
        }
        return s;
    }
    case dbMSSQL:
    case dbSybaseASE:
        // A SysDataType takes precedence over the other two forms, and its definition is the body
        // passed as an N'...' literal. DropDef tests in the same order, which keeps the drop
        // statement matched to the create statement; change both together.
        if (!SysDataType.isEmpty())
            return QStringLiteral("CREATE ") + SysDataType + QLatin1Char(' ') + ObjFullName() + QStringLiteral(" AS N")
                + SQLStringLiteral(fBody, dbMSSQL);
        // CREATE TYPE is kept to SQL Server. On ASE the flag has no effect and the type is created
        // through sp_addtype.
        if (MSSQLType && type == dbMSSQL)
            return QStringLiteral("CREATE TYPE ") + (Schema().isEmpty() ? QString() : QuoteIdent(Schema()) + QLatin1Char('.'))
                + QuoteIdent(fObjName) + QStringLiteral(" FROM ") + m_data->FieldTypeDef();
        // The procedure takes name, type and nullability as strings, so the type text is quoted as
        // a literal too and any quotes inside it are escaped.
        return QStringLiteral("EXEC sp_addtype N") + SQLStringLiteral(fObjName, dbMSSQL) + QStringLiteral(", N")
            + SQLStringLiteral(m_data->FieldTypeDef(), dbMSSQL) + QStringLiteral(", N")
            + SQLStringLiteral(m_data->Nullable ? QStringLiteral("NULL") : QStringLiteral("NOT NULL"), dbMSSQL);
    default:
        return QStringLiteral("CREATE DOMAIN ") + QuoteIdent(fObjName) + QLatin1Char(' ') + ColumnDef();
    }
}

// Picks the drop form by the same flags with which Def picks the create form, since a type made by
// CREATE TYPE is not dropped as a domain. InterBase and the remaining dialects use the general
// statement of TDbObj.
QString TDmnData::DropDef() const
{
    switch (DatabaseType()) {
    case dbMySQL:
        return QString();
    case dbPostgreSQL:
        return (PGOptions.PGType ? QStringLiteral("DROP TYPE ") : QStringLiteral("DROP DOMAIN ")) + ObjFullName();
    case dbOracle:
        return QStringLiteral("DROP TYPE ") + ObjFullName();
    case dbMSSQL:
    case dbSybaseASE:
        if (!SysDataType.isEmpty())
            return QStringLiteral("DROP ") + SysDataType + QLatin1Char(' ') + ObjFullName();
        if (MSSQLType && DatabaseType() == dbMSSQL)
            return QStringLiteral("DROP TYPE ") + ObjFullName();
        return QStringLiteral("exec sp_droptype ") + SQLStringLiteral(fObjName, dbMSSQL);
    default:
        return TDbObj::DropDef();
    }
}

// Only the master's list is needed here.
void TDmnData::CreateDomains(TDBComparer* comparer)
{
    if (comparer->MasterObjs())
        LinkedKindSteps::Create(comparer->MasterObjs()->Dmn, comparer->SQLExec(),
            header(comparer->DatabaseType(), true), notExcluded);
}

// PostgreSQL has a method of its own, and dialects other than InterBase get no statements. For
// InterBase each difference becomes its own statement, in the order default, type, check,
// nullability.
void TDmnData::AlterDomains(TDBComparer* comparer)
{
    if (comparer->DatabaseType() == dbPostgreSQL) {
        AlterPostgreSQLDomains(comparer);
        return;
    }
    ::TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec || comparer->DatabaseType() != dbInterBase)
        return;
    for (int i = 0; i < m->Dmn.Count(); ++i) {
        auto* d = static_cast<TDmnData*>(m->Dmn.Objects(i));
        auto* other = d ? dynamic_cast<TDmnData*>(d->RefObj()) : nullptr;
        // Skips a domain with no counterpart, one whose counterpart does not exist on the target
        // as the script stands, and a pair with equal definitions.
        if (!other || !other->ObjCreated() || other->Def() == d->Def())
            continue;
        // From here on mf is the wanted state and tf the present one; every statement leads from
        // tf to mf.
        const TFldData* mf = d->fData();
        const TFldData* tf = other->fData();
        const QString name = d->QuoteIdent(d->ObjName());
        // Pairs each statement with a warning in the message list, so a change made through here
        // cannot go unreported.
        const auto alter = [&](const QString& text, const QString& warning) {
            exec->Add(text, stStatement, d->ObjName(), dboDomain, odbAlter);
            exec->DoMsgWrn(QStringLiteral("Domain ") + d->ObjName() + warning, d);
        };
        // An empty default on the master means the target's default has to be removed.
        if (mf->DefValue() != tf->DefValue())
            alter(QStringLiteral("ALTER DOMAIN ") + name
                    + (mf->DefValue().isEmpty() ? QStringLiteral(" DROP DEFAULT") : QStringLiteral(" SET DEFAULT ") + mf->DefValue()),
                QStringLiteral(": Default-value alter"));
        const TIBServerOptions& options = comparer->TargetObjs()->IBServerOptions();
        // The direction matters: the change is judged from the target's type to the master's, as a
        // widening one way is a narrowing the other way.
        const TFldData::TIBTypeChange change = TFldData::InterBaseTypeChange(tf, mf, options.SQLDialect);
        // A lossy change passes only when the user allows data type conversion; any result other
        // than same, safe or lossy is refused. Whether a type statement is needed at all is
        // decided by comparing the DataTypeDef texts below.
        const bool typeTaken = change == TFldData::ibtSame || change == TFldData::ibtSafe
            || (change == TFldData::ibtLossy && options.IBCompareOptions.AllowDataTypeConversion);
        // The three branches share one condition, differing type texts, and separate a refused
        // change, a server without the TYPE clause, and the normal case. Equal texts pass all
        // three. A refused type does not stop the remaining clauses of the domain from being
        // scripted.
        if (d->DataTypeDef() != other->DataTypeDef() && !typeTaken) {
            // The server would refuse the change, or lose values: it stays a comment.
            exec->AddComment(d->GenComment(QStringLiteral("WARNING:\r\nCannot perform safe conversion of domain ")
                + d->ObjName() + QStringLiteral(" from ") + other->DataTypeDef() + QStringLiteral(" to ") + d->DataTypeDef()
                + QStringLiteral("\r\nALTER DOMAIN ") + name + QStringLiteral(" TYPE ") + d->DataTypeDef()));
            exec->DoMsgWrn(QStringLiteral("Domain ") + d->ObjName() + QStringLiteral(": DataType conversion "), d);
        } else if (d->DataTypeDef() != other->DataTypeDef() && !options.AltersColumnType()) {
            // InterBase 4 and 5 have no ALTER DOMAIN ... TYPE: the domain's row in RDB$FIELDS
            // takes the new type (what the update cannot state stays a comment).
            const QString update = TFldData::InterBaseSystemTypeUpdate(mf, options.SQLDialect);
            // The WHERE clause added below limits the update to this domain's row; without it
            // every row of RDB$FIELDS would change. The name goes in as a string literal, not as a
            // quoted identifier, because the system table stores bare names.
            if (update.isEmpty())
                exec->AddComment(d->GenComment(QStringLiteral("DataType conversion not supported: \r\nALTER DOMAIN ") + name
                    + QStringLiteral(" TYPE ") + d->DataTypeDef()));
            else
                alter(update + QStringLiteral("\r\n WHERE RDB$FIELD_NAME = ") + SQLStringLiteral(d->ObjName(), dbInterBase),
                    QStringLiteral(": DataType conversion "));
        } else if (d->DataTypeDef() != other->DataTypeDef()) {
            // One TYPE statement carries the whole new type; each kind of difference it makes
            // gets its own warning.
            exec->Add(QStringLiteral("ALTER DOMAIN ") + name + QStringLiteral(" TYPE ") + d->DataTypeDef(), stStatement,
                d->ObjName(), dboDomain, odbAlter);
            const bool sameType = mf->FieldType == tf->FieldType;
            QStringList warnings;
            if (mf->FieldTypeDef() != tf->FieldTypeDef()) {
                // True when the type itself changes and the wanted type is one of the date and
                // time types.
                const bool dateTime = !sameType
                    && (mf->FieldType == iftDate || mf->FieldType == iftTime || mf->FieldType == iftTimeStamp);
                // The first match wins. The same type going from scale 2 to 4 warns of the scale,
                // the same type at the same scale is taken as a length change, and a different
                // type outside date and time gets the general wording.
                warnings << (dateTime ? QStringLiteral(": Date/Time/TimeStamp conversion")
                                : sameType && mf->Scale != tf->Scale ? QStringLiteral(": Scale conversion")
                                : sameType ? QStringLiteral(": character length alter")
                                           : QStringLiteral(": DataType conversion "));
            }
            // Letter case is ignored, so "utf8" against "UTF8" gives no warning.
            if (mf->CharSet.compare(tf->CharSet, Qt::CaseInsensitive) != 0)
                warnings << QStringLiteral(": CharSet difference");
            // Blob settings are compared only when both sides are blobs; a change into or out of a
            // blob is already reported as a type conversion.
            if (sameType && mf->FieldType == iftBlob) {
                if (mf->FldDialect().BlobSubType != tf->FldDialect().BlobSubType
                    || mf->FldDialect().BlobSubTypeIdent.compare(tf->FldDialect().BlobSubTypeIdent, Qt::CaseInsensitive) != 0)
                    warnings << QStringLiteral(": Blob SUB_TYPE difference");
                if (mf->FldDialect().BlobSegSize != tf->FldDialect().BlobSegSize)
                    warnings << QStringLiteral(": Blob SEGMENT SIZE difference");
            }
            for (const QString& w : warnings)
                exec->DoMsgWrn(QStringLiteral("Domain ") + d->ObjName() + w, d);
        }
        // The collation of a domain has no ALTER DOMAIN clause: it is reported, not scripted.
        if (mf->Collation.compare(tf->Collation, Qt::CaseInsensitive) != 0)
            exec->DoMsgWrn(QStringLiteral("Domain ") + d->ObjName() + QStringLiteral(": Collation difference"), d);
        // The old check goes first, as an InterBase domain can hold only one. DROP CONSTRAINT
        // therefore needs no name. With a check on both sides this gives two statements and two
        // warnings.
        if (mf->CheckDef() != tf->CheckDef()) {
            if (!tf->CheckDef().isEmpty())
                alter(QStringLiteral("ALTER DOMAIN ") + name + QStringLiteral(" DROP CONSTRAINT"),
                    QStringLiteral(": check expression alter"));
            if (!mf->CheckDef().isEmpty())
                alter(QStringLiteral("ALTER DOMAIN ") + name + QStringLiteral(" ADD CHECK ") + mf->CheckDef(),
                    QStringLiteral(": check expression alter"));
        }
        // In RDB$NULL_FLAG the value 1 stands for NOT NULL and NULL for nullable, so a wanted NOT
        // NULL writes 1.
        if (mf->Nullable != tf->Nullable) {
            // Firebird 3 states it; older servers keep the flag in RDB$FIELDS.
            if (options.AltersColumnNullability())
                alter(QStringLiteral("ALTER DOMAIN ") + name + (mf->Nullable ? QStringLiteral(" DROP NOT NULL") : QStringLiteral(" SET NOT NULL")),
                    QStringLiteral(": Nullable difference"));
            else
                alter(QStringLiteral("UPDATE RDB$FIELDS SET RDB$NULL_FLAG = ") + (mf->Nullable ? QStringLiteral("NULL") : QStringLiteral("1"))
                        + QStringLiteral(" WHERE RDB$FIELD_NAME = ") + SQLStringLiteral(d->ObjName(), dbInterBase),
                    QStringLiteral(": Nullable difference"));
        }
    }
}

// Works from the target's list, as what has to go exists only there. Unlike the create step it
// passes no exclusion filter.
void TDmnData::DropDomains(TDBComparer* comparer)
{
    if (comparer->TargetObjs())
        LinkedKindSteps::Drop(comparer->TargetObjs()->Dmn, comparer->SQLExec(), header(comparer->DatabaseType(), false));
}

// Scripts default, nullability and check as separate ALTER DOMAIN statements. Only a difference in
// type, which is not scripted, raises a warning.
void TDmnData::AlterPostgreSQLDomains(TDBComparer* comparer)
{
    ::TObjs* m = comparer->MasterObjs();
    TCustomSQLExec* exec = comparer->SQLExec();
    if (!m || !exec)
        return;
    for (int i = 0; i < m->Dmn.Count(); ++i) {
        auto* d = static_cast<TDmnData*>(m->Dmn.Objects(i));
        auto* other = d ? dynamic_cast<TDmnData*>(d->RefObj()) : nullptr;
        // A pair is also skipped when either side was made by CREATE TYPE, because ALTER DOMAIN
        // does not apply to such types.
        if (!other || !other->ObjCreated() || d->PGOptions.PGType || other->PGOptions.PGType || other->Def() == d->Def())
            continue;
        const TFldData* mf = d->fData();
        const TFldData* tf = other->fData();
        // The qualified name is used here, and the check lookup below relies on it to find the
        // right domain.
        const QString name = d->ObjFullName();
        const auto alter = [&](const QString& clause) {
            exec->Add(QStringLiteral("ALTER DOMAIN ") + name + clause, stStatement, d->ObjName(), dboDomain, odbAlter);
        };
        // The comment replaces the type change alone; the other differences of the same domain are
        // still scripted after it.
        if (d->DataTypeDef() != other->DataTypeDef()) {
            // A domain's type cannot change in place; its columns would have to be rebuilt.
            exec->AddComment(d->GenComment(QStringLiteral("WARNING:\r\nThe type of domain ") + d->ObjName()
                + QStringLiteral(" cannot be changed in place: from ") + other->DataTypeDef() + QStringLiteral(" to ")
                + d->DataTypeDef()));
            exec->DoMsgWrn(QStringLiteral("Domain ") + d->ObjName() + QStringLiteral(": DataType conversion "), d);
        }
        if (mf->DefValue() != tf->DefValue())
            alter(mf->DefValue().isEmpty() ? QStringLiteral(" DROP DEFAULT") : QStringLiteral(" SET DEFAULT ") + mf->DefValue());
        // PostgreSQL tests the stored values of columns using the domain when SET NOT NULL runs,
        // so existing nulls make the statement fail.
        if (mf->Nullable != tf->Nullable)
            alter(mf->Nullable ? QStringLiteral(" DROP NOT NULL") : QStringLiteral(" SET NOT NULL"));
        if (mf->CheckDef() != tf->CheckDef()) {
            // The server names a domain's checks itself: every check the domain has goes.
            if (!tf->CheckDef().isEmpty()) {
                // The name is quoted twice on purpose: first as an identifier, then as a string,
                // because regtype parses the string as an SQL name. For "price" in quotes the
                // literal is '"price"'. The same literal feeds format through %s, as it is already
                // quoted, while the raw constraint name needs %I. The filter on contype 'c' keeps
                // the loop to check constraints.
                const QString regType = SQLStringLiteral(name, dbPostgreSQL);
                exec->Add(QStringLiteral("DO $$DECLARE c record; BEGIN FOR c IN SELECT conname FROM pg_constraint WHERE contypid = ")
                        + regType + QStringLiteral("::regtype AND contype = 'c' LOOP EXECUTE format('ALTER DOMAIN %s DROP CONSTRAINT %I', ")
                        + regType + QStringLiteral(", c.conname); END LOOP; END$$"),
                    stStatement, d->ObjName(), dboDomain, odbAlter);
            }
            // This has to follow the loop above, which drops every check it finds and would take
            // the new one with it.
            if (!mf->CheckDef().isEmpty())
                alter(QStringLiteral(" ADD CHECK ") + mf->CheckDef());
        }
    }
}
