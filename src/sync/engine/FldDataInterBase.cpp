// InterBase and Firebird column changes: which type changes a server makes in place without
// losing values, and how each server version changes a column's type, default and
// nullability (ALTER COLUMN where it has the clause, its system tables where it has not).
#include "sync/engine/CustomObjs.h"
#include "sync/engine/DmnData.h"
#include "sync/engine/FldData.h"
#include "sync/engine/IBServerOptions.h"

namespace {

/// A column type as the server stores it.
struct IBType {
    // Types that ibType doesn't map stay Other, which InterBaseTypeChange answers with
    // ibtNotSupported. That includes a domain-typed column whose domain was not found.
    enum Kind { Exact, Float, Double, Date, Time, TimeStamp, Char, Blob, Bool, Other };
    Kind kind = Other;
    // The values rise with the storage width, so comparing two of them tells whether a change
    // widens or narrows the storage.
    int base = 0;   ///< exact numbers: 1 SMALLINT, 2 INTEGER, 3 BIGINT storage
    int scale = 0;  ///< exact numbers
    int digits = 0; ///< exact numbers: digits before the point the type holds
    int length = 0; ///< characters
    // InterBaseTypeChange compares digits only when both sides are declared. A plain INTEGER, or a
    // NUMERIC without precision, is judged by its storage and scale alone.
    bool declared = false; ///< NUMERIC or DECIMAL with a stated precision
};

// Reduces a column to the storage the server uses, so that types with different names can be
// compared. It doesn't follow domains: the caller passes TypeSource() where a domain has to be
// resolved. The SQL dialect matters for wide numbers and for DATE and TIME.
IBType ibType(const TFldData* f, int dialect)
{
    IBType t;
    switch (f->FieldType) {
    case iftSmallInt:
    case iftTinyInt:
    case iftYear:
    case iftInt2:
        t.kind = IBType::Exact;
        t.base = 1;
        t.digits = 5;
        break;
    case iftInteger:
    case iftMediumInt:
    case iftInt4:
        t.kind = IBType::Exact;
        t.base = 2;
        t.digits = 10;
        break;
    case iftBigInt:
    case iftInt8:
        t.kind = IBType::Exact;
        t.base = 3;
        t.digits = 19;
        break;
    case iftNumeric:
    case iftDecimal:
    case iftNumber: {
        // A missing precision counts as 9. NUMERIC(9,2) gets base 2, scale 2 and 7 digits before
        // the point. In dialect 3 NUMERIC(12,2) gets base 3 and 10 digits. In any other dialect it
        // leaves as Double, with scale still 0.
        const int p = f->Precision > 0 ? f->Precision : 9;
        if (p > 9 && dialect != 3) {
            t.kind = IBType::Double; // dialect 1 keeps wide numbers as DOUBLE PRECISION
            break;
        }
        t.kind = IBType::Exact;
        t.declared = f->Precision > 0;
        t.scale = f->Scale;
        t.digits = p - f->Scale;
        // NUMERIC(1..4) is kept as SMALLINT, DECIMAL(1..4) as INTEGER.
        t.base = p <= 4 ? (f->FieldType == iftDecimal ? 2 : 1) : p <= 9 ? 2 : 3;
        break;
    }
    case iftFloat:
    case iftFloat4:
    case iftReal:
        t.kind = IBType::Float;
        break;
    case iftDouble:
    case iftDoublePrecision:
    case iftFloat8:
        t.kind = IBType::Double;
        break;
    case iftDate:
        // Dialect 1 has no date without a time: its DATE holds both, so it is compared as a
        // timestamp.
        t.kind = dialect == 3 ? IBType::Date : IBType::TimeStamp;
        break;
    case iftTime:
        t.kind = dialect == 3 ? IBType::Time : IBType::TimeStamp;
        break;
    case iftTimeStamp:
    case iftDateTime:
    case iftSmallDateTime:
        t.kind = IBType::TimeStamp;
        break;
    case iftChar:
    case iftNChar:
    case iftNationalChar:
    case iftVarChar:
    case iftVarChar2:
    case iftNVarChar:
    case iftNVarChar2:
    case iftCString:
        t.kind = IBType::Char;
        // A character type without a length counts as one character, as CHAR alone does in SQL.
        t.length = f->CharLength > 0 ? f->CharLength : 1;
        break;
    case iftBoolean:
        t.kind = IBType::Bool;
        break;
    case iftBlob:
    case iftText:
    case iftTinyText:
    case iftMediumText:
    case iftLongText:
    case iftLongVarChar:
    case iftClob:
    case iftNText:
    case iftNClob:
    case iftTinyBlob:
    case iftMediumBlob:
    case iftLongBlob:
    case iftLongBinary:
    case iftImage:
    case iftBytea:
    case iftLongRaw:
        t.kind = IBType::Blob;
        break;
    default:
        break;
    }
    return t;
}

/// The characters a string column needs to take every value of a type (the server's own rule).
int charsNeeded(const IBType& t)
{
    // For exact numbers the count is that of the longest negative value, sign included: "-32768"
    // takes 6, "-2147483648" 11 and "-9223372036854775808" 20. A scale adds one for the decimal
    // point, so NUMERIC(9,2) needs 12. Char never gets its length from here, as the caller uses
    // the column's own.
    switch (t.kind) {
    case IBType::Exact: return (t.base == 1 ? 6 : t.base == 2 ? 11 : 20) + (t.scale > 0 ? 1 : 0);
    case IBType::Float: return 15;
    case IBType::Double: return 24;
    case IBType::Date: return 10;
    case IBType::Time: return 13;
    case IBType::TimeStamp: return 25;
    default: return 0;
    }
}

/// The system-table codes of a type the old servers take through RDB$FIELDS: type, length in
/// bytes, scale (negative), sub-type; false when the type has none the update can state.
bool systemCodes(const TFldData* f, const IBType& t, int* type, int* bytes, int* subType)
{
    *subType = 0;
    // The output parameters type and bytes are set only when the result is true. Besides 64-bit
    // numbers, the dialect 3 DATE and TIME kinds, blobs and booleans end in false, which makes
    // InterBaseSystemTypeUpdate return an empty text.
    switch (t.kind) {
    case IBType::Exact:
        if (t.base == 3)
            return false; // 64-bit numbers need InterBase 6
        *type = t.base == 1 ? 7 : 8;
        *bytes = t.base == 1 ? 2 : 4;
        // The storage code alone can't tell NUMERIC or DECIMAL from a plain integer. The sub-type
        // does: 0 for the integer types, 1 for NUMERIC and 2 for DECIMAL.
        if (f->FieldType == iftNumeric || f->FieldType == iftNumber)
            *subType = 1;
        else if (f->FieldType == iftDecimal)
            *subType = 2;
        return true;
    case IBType::Float: *type = 10; *bytes = 4; return true;
    case IBType::Double: *type = 27; *bytes = 8; return true;
    case IBType::TimeStamp: *type = 35; *bytes = 8; return true;
    case IBType::Char:
        if (f->FieldType == iftCString)
            *type = 40;
        else if (f->FieldType == iftChar || f->FieldType == iftNChar || f->FieldType == iftNationalChar)
            *type = 14;
        else
            *type = 37;
        *bytes = t.length; // times the bytes a character takes, applied by the statement
        return true;
    default:
        return false;
    }
}

QString lit(const QString& s)
{
    return SQLStringLiteral(s, dbInterBase);
}

} // namespace

const TFldData* TFldData::TypeSource() const
{
    // Callers may use the result without a null check: a column that isn't domain-typed, one
    // without an object collection, and one whose domain isn't found all give the column itself.
    // In the last case the result still has FieldType iftDomain.
    if (FieldType != iftDomain || !fObjs)
        return this;
    const QString name = FldDialect().DomainName;
    for (int i = 0; i < fObjs->Dmn.Count(); ++i) {
        auto* d = dynamic_cast<TDmnData*>(fObjs->Dmn.Objects(i));
        // The domain's name must match exactly, including case, and the domain must carry type
        // data of its own. The lookup goes one level deep.
        if (d && d->ObjName() == name && d->fData())
            return d->fData();
    }
    return this;
}

TFldData::TIBTypeChange TFldData::InterBaseTypeChange(const TFldData* from, const TFldData* to, int sqlDialect)
{
    // Both sides are resolved to their domains' types first, so changing from a domain to the same
    // plain type comes out as ibtSame although the column texts differ.
    const TFldData* a = from->TypeSource();
    const TFldData* b = to->TypeSource();
    // Arrays are settled before anything else, because the checks below look only at the element
    // type. One array side is enough: unless both the type text and the bounds agree, the answer
    // is ibtArray.
    if (!a->FldDialect().ArrayBounds.isEmpty() || !b->FldDialect().ArrayBounds.isEmpty())
        return a->FieldTypeDef() == b->FieldTypeDef() && !a->ArrayBoundsDiff(b) ? ibtSame : ibtArray;
    if (a->FieldTypeDef() == b->FieldTypeDef())
        return ibtSame;
    const IBType x = ibType(a, sqlDialect);
    const IBType y = ibType(b, sqlDialect);
    // This comes before the string check, so a blob that becomes a VARCHAR is reported as a blob
    // change and not measured by length.
    if (x.kind == IBType::Blob || y.kind == IBType::Blob)
        return ibtBlob;
    if (x.kind == IBType::Other || y.kind == IBType::Other || x.kind == IBType::Bool || y.kind == IBType::Bool)
        return ibtNotSupported;
    // Strings are the one target that every remaining kind can reach, given enough length. INTEGER
    // needs 11 characters, so VARCHAR(11) is ibtSafe and VARCHAR(10) is ibtTruncation. VARCHAR(20)
    // to VARCHAR(10) is ibtTruncation too, whatever the stored values are.
    if (y.kind == IBType::Char) {
        const int needed = x.kind == IBType::Char ? x.length : charsNeeded(x);
        return y.length >= needed ? ibtSafe : ibtTruncation;
    }
    switch (x.kind) {
    case IBType::Char:
        return ibtNotSupported;
    case IBType::Exact:
        // A double holds 16-bit and 32-bit integers exactly, but not every 64-bit one, so base 3
        // is refused.
        if (y.kind == IBType::Double)
            return x.base <= 2 ? ibtSafe : ibtNotSupported;
        // The storage may only widen, and a stated precision keeps its digits before the
        // point. Less scale rounds; more scale in the same storage may overflow.
        if (y.kind != IBType::Exact || y.base < x.base || (x.declared && y.declared && y.digits < x.digits))
            return ibtNotSupported;
        // NUMERIC(9,3) to NUMERIC(9,1) drops two decimals and is lossy. INTEGER to NUMERIC(9,2) is
        // lossy as well, since the same 32 bits now also hold two decimals. NUMERIC(4,1) to
        // NUMERIC(9,3) is safe: the storage grows from base 1 to 2 and the digits before the point
        // from 3 to 6. NUMERIC(9,2) to NUMERIC(9,4) never gets here, as its digits fall from 7 to
        // 5.
        if (y.scale < x.scale || (y.scale > x.scale && y.base == x.base))
            return ibtLossy;
        return ibtSafe;
    case IBType::Float:
        return y.kind == IBType::Double ? ibtSafe : ibtNotSupported;
    case IBType::Date:
        return y.kind == IBType::TimeStamp ? ibtSafe : ibtNotSupported;
    case IBType::TimeStamp:
        // A timestamp loses its time as a DATE and its day as a TIME, so both need the user's
        // consent through AllowDataTypeConversion.
        return y.kind == IBType::Date || y.kind == IBType::Time ? ibtLossy : ibtNotSupported;
    default:
        // Double and Time sources end here; their only in-place target is a string, dealt with
        // above.
        return ibtNotSupported;
    }
}

QString TFldData::InterBaseSystemTypeUpdate(const TFldData* f, int sqlDialect)
{
    const IBType y = ibType(f, sqlDialect);
    int type = 0, bytes = 0, subType = 0;
    // The empty result is the signal InterBaseAlterSteps waits for: it then writes a comment
    // instead of an UPDATE.
    if (!systemCodes(f, y, &type, &bytes, &subType))
        return QString();
    QString set = QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_TYPE = ") + QString::number(type);
    if (y.kind == IBType::Char)
        // The bytes a value takes follow the field's character set.
        return set + QStringLiteral(", RDB$CHARACTER_LENGTH = ") + QString::number(y.length)
            + QStringLiteral(", RDB$FIELD_LENGTH = ") + QString::number(y.length)
            + QStringLiteral(" * COALESCE((SELECT RDB$BYTES_PER_CHARACTER FROM RDB$CHARACTER_SETS c WHERE c.RDB$CHARACTER_SET_ID = RDB$FIELDS.RDB$CHARACTER_SET_ID), 1)");
    // The system table stores the scale as a negative number. NUMERIC(9,2) gives type 8, length 4,
    // scale -2 and sub-type 1.
    return set + QStringLiteral(", RDB$FIELD_LENGTH = ") + QString::number(bytes) + QStringLiteral(", RDB$FIELD_SCALE = ")
        + QString::number(-y.scale) + QStringLiteral(", RDB$FIELD_SUB_TYPE = ") + QString::number(subType);
}

// The steps come in a fixed order: type, then character set, collation and blob attributes, then
// default, then nullability. Each part compares master and target on its own, so a column that
// differs only in its default gets only that step. The list must run in order, since later steps
// build on the state that earlier ones leave. Each part asks options what the target server can do
// and chooses the clause, the system-table update or a comment.
QList<TFldData::TAlterStep> TFldData::InterBaseAlterSteps(const TFldData* mf, const TFldData* tf,
    const TIBServerOptions& options)
{
    QList<TAlterStep> out;
    if (!mf || !tf)
        return out;
    // The name is kept in two forms. The system tables hold it as plain data, so the WHERE texts
    // compare it as a string literal, while the ALTER statements need the quoted identifier. Both
    // come from the master column, so the target column must already bear that name.
    const QString tableName = mf->OwnName;
    const QString table = mf->TableRef();
    const QString column = mf->QuoteIdent(mf->ObjName());
    const QString alter = QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN ") + column;
    // The text brings its own line break and WHERE, so it can be appended directly to an UPDATE or
    // used inside a subselect.
    const QString where = QStringLiteral("\r\n WHERE RDB$RELATION_NAME = ") + lit(tableName)
        + QStringLiteral(" AND RDB$FIELD_NAME = ") + lit(mf->ObjName());
    const QString place = tableName + QLatin1Char('(') + mf->ObjName() + QStringLiteral(")/");
    // Both helpers append to out in call order. A comment step never carries a warning, and a
    // statement has an empty one unless the caller gives it.
    auto statement = [&](const QString& text, const QString& warning = QString()) { out << TAlterStep{text, false, warning}; };
    auto comment = [&](const QString& text) { out << TAlterStep{text, true, QString()}; };

    // A computed column is dropped and added again with its new expression.
    if (mf->Computed() || tf->Computed()) {
        // One computed side is enough to come here, which also covers a plain column that becomes
        // computed or the reverse. Default and nullability are not compared for such columns, as
        // both exits return at once.
        if (mf->FieldTypeDef() == tf->FieldTypeDef())
            return out;
        comment(QStringLiteral("Alter Field (Computed)..."));
        // The old column must go first, because the new one takes the same name.
        statement(tf->DropDef());
        statement(mf->CreateDef());
        return out;
    }

    const QString newType = mf->FieldTypeDef();
    const QString oldType = tf->FieldTypeDef();
    const bool masterDomain = mf->FieldType == iftDomain;
    const bool targetDomain = tf->FieldType == iftDomain;
    const bool domainSwap = masterDomain != targetDomain;
    // Set when the column was rebuilt through a temporary one. The new column already has the
    // master's type and default and starts out nullable, so the later parts must not rely on tf's
    // attributes.
    bool readded = false;
    if (newType != oldType) {
        // The direction matters: the existing values are in the target, so the change runs from tf
        // to mf. Swapping the two would call a narrowing change safe.
        const TIBTypeChange change = InterBaseTypeChange(tf, mf, options.SQLDialect);
        const QString typeText = alter + QStringLiteral(" TYPE ") + newType;
        const bool allowed = change == ibtSame || change == ibtSafe
            || (change == ibtLossy && options.IBCompareOptions.AllowDataTypeConversion);
        // A lossy change that the user hasn't allowed becomes a comment that still shows the
        // statement. An allowed one falls through to the branches below and is written like a safe
        // change.
        if (change == ibtLossy && !allowed) {
            comment(QStringLiteral("WARNING:\r\nCannot perform safe conversion of ") + tableName + QLatin1Char('(')
                + mf->ObjName() + QStringLiteral(") from ") + oldType + QStringLiteral(" to ") + newType
                + QStringLiteral("\r\n") + typeText);
        } else if (change == ibtNotSupported) {
            comment(QStringLiteral("DataType conversion not supported: \r\n") + typeText);
        } else if (change == ibtBlob) {
            comment(QStringLiteral("BLOB-datatype conversion not supported:\r\n") + typeText);
        } else if (change == ibtTruncation) {
            comment(QStringLiteral("String-length truncation not supported:\r\n") + typeText);
        } else if (change == ibtArray) {
            comment(QStringLiteral("Array conversion not supported:\r\n") + tableName + QLatin1Char('(') + mf->ObjName()
                + QStringLiteral("): ") + oldType + QStringLiteral(" -> ") + newType);
        } else if ((domainSwap || (masterDomain && targetDomain)) && !options.AltersColumnToDomain()) {
            // Older servers: the values go through a temporary column of the new type.
            if (!options.AltersColumnType()) {
                comment(QStringLiteral("DataType conversion not supported: \r\n") + typeText);
            } else {
                const QString warning = masterDomain ? QStringLiteral("SimpleType > Domain conversion")
                                                     : QStringLiteral("Domain > SimpleType conversion");
                const QString temp = mf->QuoteIdent(QStringLiteral("IBCTEMP"));
                const QString def = mf->DefValue();
                statement(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + temp + QLatin1Char(' ') + newType
                        + (def.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + def),
                    warning);
                // The values must be copied before the old column is dropped, and the drop must
                // come before the rename, which needs the old name to be free. The rebuilt column
                // ends up as the last one of the table.
                statement(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + temp + QStringLiteral(" = ") + column);
                statement(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP ") + column);
                statement(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN ") + temp + QStringLiteral(" TO ")
                    + column);
                readded = true;
            }
        } else if (options.AltersColumnType()) {
            QString warning = QStringLiteral("Modify column: ") + place;
            if (domainSwap)
                warning = masterDomain ? QStringLiteral("SimpleType > Domain conversion") : QStringLiteral("Domain > SimpleType conversion");
            statement(typeText, warning);
        } else {
            // InterBase 4 and 5: the column's own field in RDB$FIELDS takes the new type.
            const bool isChar = ibType(mf, options.SQLDialect).kind == IBType::Char;
            // With a domain on either side no update is written. RDB$FIELD_SOURCE of a
            // domain-typed column names the domain's own row, so changing it would change every
            // column that uses the domain.
            const QString set = masterDomain || targetDomain ? QString() : InterBaseSystemTypeUpdate(mf, options.SQLDialect);
            if (set.isEmpty()) {
                comment(QStringLiteral("DataType conversion not supported: \r\n") + typeText);
            } else {
                // A column without a domain has a row of its own in RDB$FIELDS under a name the
                // server generated. This subselect finds that name through the table and column
                // names.
                const QString source = QStringLiteral("(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS") + where
                    + QLatin1Char(')');
                comment(QStringLiteral("DataType conversion: ") + tableName + QLatin1Char('(') + mf->ObjName()
                    + QStringLiteral(") ") + oldType + QStringLiteral(" -> ") + newType);
                statement(set + QStringLiteral("\r\n WHERE RDB$FIELD_NAME = ") + source,
                    (isChar ? QStringLiteral("DataType conversion: field LENGTH change /")
                                            : QStringLiteral("Modify column: "))
                        + place);
            }
        }
    }

    // Collation and BLOB sub-type and segment size have no ALTER COLUMN clause: older servers
    // take them in their system tables; Firebird 3, whose system tables are read-only, cannot.
    if (!readded && !masterDomain && !targetDomain) {
        const QString source = QStringLiteral("(SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS") + where + QLatin1Char(')');
        // The server version is judged by a clause: a server that can alter nullability through
        // ALTER COLUMN is taken to have read-only system tables. The differences below then become
        // comments instead of updates.
        const bool systemTables = !options.AltersColumnNullability();
        // Writes the difference into the script as a comment, so that it is reported although no
        // statement can make it.
        auto unchangeable = [&](const QString& what) {
            comment(QStringLiteral("WARNING:\r\nCannot perform safe conversion of ") + tableName + QLatin1Char('(')
                + mf->ObjName() + QStringLiteral("): ") + what + QStringLiteral(" (the server's system tables are read-only)"));
        };
        // A character set change (compared on request): ALTER COLUMN ... TYPE leaves the set
        // as it was (seen on Firebird 3), so only the system tables change it.
        if (options.IBCompareOptions.FldCharsetCompare && mf->IsCharType() && tf->IsCharType()
            && mf->CharSet.compare(tf->CharSet, Qt::CaseInsensitive) != 0 && !mf->CharSet.isEmpty()) {
            if (!systemTables)
                unchangeable(QStringLiteral("character set ") + (tf->CharSet.isEmpty() ? QStringLiteral("(default)") : tf->CharSet.str())
                    + QStringLiteral(" -> ") + mf->CharSet.str());
            else
                statement(QStringLiteral("UPDATE RDB$FIELDS SET RDB$CHARACTER_SET_ID =\r\n (SELECT RDB$CHARACTER_SET_ID FROM RDB$CHARACTER_SETS WHERE RDB$CHARACTER_SET_NAME = ")
                        + lit(mf->CharSet.str().toUpper()) + QStringLiteral(")\r\n WHERE RDB$FIELD_NAME = ") + source,
                    QStringLiteral("DataType conversion: Charset difference /") + place);
        }
        // An empty collation means the default. Two empty ones compare equal and give nothing,
        // while an empty master against a named target clears the column's RDB$COLLATION_ID to
        // NULL. The collation belongs to the column's row in RDB$RELATION_FIELDS, so these updates
        // use where and not source.
        if (mf->Collation.compare(tf->Collation, Qt::CaseInsensitive) != 0) {
            if (!systemTables)
                unchangeable(QStringLiteral("collation ") + (tf->Collation.isEmpty() ? QStringLiteral("(default)") : tf->Collation.str())
                    + QStringLiteral(" -> ") + (mf->Collation.isEmpty() ? QStringLiteral("(default)") : mf->Collation.str()));
            else if (mf->Collation.isEmpty())
                statement(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$COLLATION_ID = NULL") + where,
                    QStringLiteral("DataType conversion: Collation difference (clear) /") + place);
            else
                statement(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$COLLATION_ID =\r\n (SELECT RDB$COLLATION_ID FROM RDB$COLLATIONS WHERE RDB$COLLATION_NAME = ")
                        + lit(mf->Collation.str().toUpper()) + QLatin1Char(')') + where,
                    QStringLiteral("DataType conversion: Collation difference (replace) /") + place);
        }
        // Only columns that both have the type iftBlob are compared here; a change between a blob
        // and another type has already been reported as ibtBlob.
        if (mf->FieldType == iftBlob && tf->FieldType == iftBlob) {
            const TFldDialectFields& a = mf->FldDialect();
            const TFldDialectFields& b = tf->FldDialect();
            // In these updates arg() fills in the number before source is appended, so a table or
            // column name that contains "%1" is left alone.
            if (a.BlobSubType != b.BlobSubType) {
                if (!systemTables)
                    unchangeable(QStringLiteral("BLOB SUB_TYPE %1 -> %2").arg(b.BlobSubType).arg(a.BlobSubType));
                else
                    statement(QStringLiteral("UPDATE RDB$FIELDS SET RDB$FIELD_SUB_TYPE = %1\r\n WHERE RDB$FIELD_NAME = ").arg(a.BlobSubType)
                            + source,
                        QStringLiteral("DataType conversion: Blob SUB_TYPE /") + place);
            }
            // An unset segment size counts as 80, so a column without one and a column that states
            // 80 are equal and give no statement.
            const int segA = a.BlobSegSize > 0 ? a.BlobSegSize : 80;
            const int segB = b.BlobSegSize > 0 ? b.BlobSegSize : 80;
            if (segA != segB) {
                if (!systemTables)
                    unchangeable(QStringLiteral("BLOB SEGMENT SIZE %1 -> %2").arg(segB).arg(segA));
                else
                    statement(QStringLiteral("UPDATE RDB$FIELDS SET RDB$SEGMENT_LENGTH = %1\r\n WHERE RDB$FIELD_NAME = ").arg(segA)
                            + source,
                        QStringLiteral("DataType conversion: Blob SEGMENT_SIZE /") + place);
            }
        }
    }

    // The default: a domain-typed master column without one of its own takes its domain's.
    const QString def = mf->DefValue();
    // The defaults are compared as texts, so two spellings of the same value count as a
    // difference. A rebuilt column is left out because its ADD statement already stated the
    // default.
    if (!readded && def != tf->DefValue()) {
        if (options.AltersColumnDefault()) {
            statement(alter + (def.isEmpty() ? QStringLiteral(" DROP DEFAULT") : QStringLiteral(" SET DEFAULT ") + def),
                QStringLiteral("Modify column: ") + place);
        } else if (def.isEmpty()) {
            // Source and compiled form are cleared together; the server works with the compiled
            // value, and the source is only its text.
            statement(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$DEFAULT_SOURCE = NULL, RDB$DEFAULT_VALUE = NULL")
                    + where,
                QStringLiteral("DataType conversion: DEFAULT difference /") + place);
        } else {
            // The server compiles the default of a temporary domain, whose compiled and
            // source texts the column then takes.
            const QString temp = QStringLiteral("IBCXXX");
            // CREATE DOMAIN needs a real type, not another domain, so a domain-typed column lends
            // its domain's type. A VARCHAR(10) column with the default 'x' leads to a statement
            // such as CREATE DOMAIN IBCXXX AS VARCHAR(10) DEFAULT 'x'.
            const TFldData* src = mf->TypeSource();
            statement(QStringLiteral("CREATE DOMAIN ") + temp + QStringLiteral(" AS ") + src->FieldTypeDef()
                + QStringLiteral(" DEFAULT ") + def);
            statement(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET\r\n RDB$DEFAULT_SOURCE = (SELECT RDB$DEFAULT_SOURCE FROM RDB$FIELDS WHERE RDB$FIELD_NAME = ")
                    + lit(temp) + QStringLiteral("),\r\n RDB$DEFAULT_VALUE = (SELECT RDB$DEFAULT_VALUE FROM RDB$FIELDS WHERE RDB$FIELD_NAME = ")
                    + lit(temp) + QStringLiteral(")") + where,
                QStringLiteral("DataType conversion: DEFAULT difference /") + place);
            // The domain may go only after the update has copied both values from it. Dropping it
            // each time also frees the name for the next column that needs it.
            statement(QStringLiteral("DROP DOMAIN ") + temp);
        }
    }

    // Nullability (a column added again above is nullable).
    const bool targetNullable = readded ? true : tf->Nullable;
    // If both columns are NOT NULL but the column was rebuilt, targetNullable is true and the
    // values differ, so NOT NULL is set again. Comparing with tf->Nullable would leave the rebuilt
    // column nullable.
    if (mf->Nullable != targetNullable) {
        if (options.AltersColumnNullability()) {
            statement(alter + (mf->Nullable ? QStringLiteral(" DROP NOT NULL") : QStringLiteral(" SET NOT NULL")),
                QStringLiteral("Modify column: ") + place);
        } else {
            comment(QStringLiteral("Alter Field (Null / Not Null)..."));
            // RDB$NULL_FLAG is 1 for a NOT NULL column and NULL for a nullable one.
            statement(QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$NULL_FLAG = ")
                    + (mf->Nullable ? QStringLiteral("NULL") : QStringLiteral("1")) + where,
                QStringLiteral("DataType conversion: Nullable difference /") + place);
            // Only loosening needs this second step. For a NOT NULL constraint
            // RDB$CHECK_CONSTRAINTS keeps the column's name in RDB$TRIGGER_NAME, which is why that
            // field is compared with the column here.
            if (mf->Nullable)
                // The column's NOT NULL constraint goes with the flag.
                statement(QStringLiteral("DELETE FROM RDB$RELATION_CONSTRAINTS\r\n WHERE RDB$CONSTRAINT_TYPE = 'NOT NULL' AND RDB$RELATION_NAME = ")
                    + lit(tableName)
                    + QStringLiteral("\r\n AND RDB$CONSTRAINT_NAME IN (SELECT RDB$CONSTRAINT_NAME FROM RDB$CHECK_CONSTRAINTS WHERE RDB$TRIGGER_NAME = ")
                    + lit(mf->ObjName()) + QStringLiteral(")"));
        }
    }
    // The list is empty when the columns agree. It can also hold nothing but comments, when the
    // server can't make any of the changes found.
    return out;
}
