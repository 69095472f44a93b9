/*
 * Turns a column's stored properties into SQL: its type text, its full definition and the ALTER
 * TABLE statements that add, drop or describe it. MySQL and the abstract type go through
 * TypeDefMySQL, which writes the type and all its clauses in one string; the other dialects take a
 * renamed type and have default, nullability and identity added by Def. CreateDef asks Scriptable
 * first, so a column that cannot be written out is reported instead of scripted. Before a drop,
 * the objects that depend on the column are dropped or emptied, and afterwards the table is told
 * to update its field positions. Assign and AssignDataType copy a column wholly or by type, and
 * ArrayBoundsDiff compares array limits.
 */
#include "sync/engine/FldData.h"
#include "sync/engine/CtrData.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DBComparer.h"
#include "sync/engine/DependObj.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/SqlText.h"
#include "sync/engine/TblData.h"
#include "sync/engine/ViwData.h"

namespace {
// Indexed directly by the TDBFieldType value, so the order here must follow the enumeration
// exactly. The first entry is a placeholder and not an SQL type.
const char* const kFieldTypeNames[] = {"? DataType", "INTEGER", "BIGINT", "FLOAT",
    "DOUBLE PRECISION", "FLOAT4", "FLOAT8", "TINYINT", "REAL", "DOUBLE", "NUMBER", "LONG",
    "LONG RAW", "VARCHAR", "CHAR", "LONG VARCHAR", "VARCHAR2", "DATE", "TIME", "TIMESTAMP", "TIME",
    "TIMESTAMP", "SMALLDATETIME", "GRAPHIC", "VARGRAPHIC", "Geometry", "Point", "Curve",
    "LineString", "Surface", "Polygon", "GeometryCollection", "MultiPoint", "MultiCurve",
    "MultiLineString", "MultiSurface", "MultiPolygon", "BLOB", "CLOB", "DBCLOB", "BINARY",
    "LONG BINARY", "NUMERIC", "DECIMAL", "TEXT", "NCHAR", "NVARCHAR", "NVARCHAR2", "NTEXT", "NCLOB",
    "SMALLINT", "QUAD", "CSTRING", "NATIONAL CHAR", "RAW", "ROWID", "UROWID", "MEDIUMINT", "YEAR",
    "DATETIME", "TINYBLOB", "MEDIUMBLOB", "LONGBLOB", "TINYTEXT", "MEDIUMTEXT", "LONGTEXT", "ENUM",
    "SET", "BIT", "VARBIT", "MONEY", "SMALLMONEY", "GUID", "VARBINARY", "IMAGE", "BFILE",
    "UNIQUEIDENTIFIER", "SYSNAME", "SQL_VARIANT", "CURSOR", "CURSOR VARYING", "TABLE", "XML",
    "INTERVAL YEAR TO MONTH", "INTERVAL DAY TO SECOND", "SERIAL", "BIGSERIAL", "BYTEA", "INTERVAL",
    "INT2", "INT4", "INT8", "OID", "BOOLEAN"};
// These two checks fail the build when a name is added without its enumerator or the other way
// round. They compare counts only, so two swapped names would still compile.
static_assert(sizeof(kFieldTypeNames) / sizeof(kFieldTypeNames[0]) == 94, "94 type names");
static_assert(iftDomain == 94, "iftDomain follows the 94 named types");

struct TypeRename {
    TDBFieldType type;
    const char* name;
};

// Each dialect's own name for the types it does not know by the engine's name; every type not
// listed keeps its name. Types of other families (a MySQL LONGTEXT, an SQL Server IMAGE) become
// the dialect's large-object or nearest type.
const TypeRename kInterBaseNames[] = {{iftDouble, "DOUBLE PRECISION"}, {iftFloat8, "DOUBLE PRECISION"},
    {iftFloat4, "FLOAT"}, {iftReal, "FLOAT"}, {iftTinyInt, "SMALLINT"}, {iftMediumInt, "INTEGER"},
    {iftYear, "SMALLINT"}, {iftInt2, "SMALLINT"}, {iftInt4, "INTEGER"}, {iftInt8, "BIGINT"},
    {iftDateTime, "TIMESTAMP"}, {iftSmallDateTime, "TIMESTAMP"}, {iftNumber, "NUMERIC"}, {iftVarChar2, "VARCHAR"},
    {iftNVarChar, "VARCHAR"}, {iftNVarChar2, "VARCHAR"}, {iftText, "BLOB SUB_TYPE TEXT"},
    {iftTinyText, "BLOB SUB_TYPE TEXT"}, {iftMediumText, "BLOB SUB_TYPE TEXT"}, {iftLongText, "BLOB SUB_TYPE TEXT"},
    {iftLongVarChar, "BLOB SUB_TYPE TEXT"}, {iftClob, "BLOB SUB_TYPE TEXT"}, {iftNText, "BLOB SUB_TYPE TEXT"},
    {iftNClob, "BLOB SUB_TYPE TEXT"}, {iftTinyBlob, "BLOB"}, {iftMediumBlob, "BLOB"}, {iftLongBlob, "BLOB"},
    {iftLongBinary, "BLOB"}, {iftImage, "BLOB"}, {iftBytea, "BLOB"}, {iftLongRaw, "BLOB"}};
// Binary and varying binary both become BYTEA, which takes no length; PlainTypeDef therefore drops
// the column's length for them.
const TypeRename kPostgreSQLNames[] = {{iftDouble, "DOUBLE PRECISION"}, {iftFloat, "REAL"},
    {iftTinyInt, "SMALLINT"}, {iftMediumInt, "INTEGER"}, {iftYear, "SMALLINT"}, {iftDateTime, "TIMESTAMP"},
    {iftSmallDateTime, "TIMESTAMP"}, {iftTimeTZ, "TIME WITH TIME ZONE"}, {iftTimeStampTZ, "TIMESTAMP WITH TIME ZONE"},
    {iftNumber, "NUMERIC"}, {iftVarChar2, "VARCHAR"}, {iftNVarChar, "VARCHAR"}, {iftNVarChar2, "VARCHAR"},
    {iftNChar, "CHAR"}, {iftTinyText, "TEXT"}, {iftMediumText, "TEXT"}, {iftLongText, "TEXT"},
    {iftLongVarChar, "TEXT"}, {iftClob, "TEXT"}, {iftNText, "TEXT"}, {iftNClob, "TEXT"}, {iftLong, "TEXT"},
    {iftBlob, "BYTEA"}, {iftTinyBlob, "BYTEA"}, {iftMediumBlob, "BYTEA"}, {iftLongBlob, "BYTEA"},
    {iftLongBinary, "BYTEA"}, {iftImage, "BYTEA"}, {iftBinary, "BYTEA"}, {iftVarBinary, "BYTEA"},
    {iftLongRaw, "BYTEA"}, {iftRaw, "BYTEA"}, {iftGuid, "UUID"}, {iftUniqueIdentifier, "UUID"}};
// Some names carry a fixed size, such as NUMBER(3) or RAW(16). They are complete as they stand,
// because takesLength knows only the bare words and nothing more is appended to them.
const TypeRename kOracleNames[] = {{iftDouble, "DOUBLE PRECISION"}, {iftFloat8, "DOUBLE PRECISION"},
    {iftFloat4, "REAL"}, {iftTinyInt, "NUMBER(3)"}, {iftMediumInt, "INTEGER"}, {iftBigInt, "NUMBER(19)"},
    {iftInt2, "SMALLINT"}, {iftInt4, "INTEGER"}, {iftInt8, "NUMBER(19)"}, {iftYear, "NUMBER(4)"},
    {iftBoolean, "NUMBER(1)"}, {iftVarChar, "VARCHAR2"}, {iftNVarChar, "NVARCHAR2"}, {iftDateTime, "DATE"},
    {iftSmallDateTime, "DATE"}, {iftTime, "DATE"}, {iftTimeStampTZ, "TIMESTAMP WITH TIME ZONE"},
    {iftText, "CLOB"}, {iftTinyText, "CLOB"}, {iftMediumText, "CLOB"}, {iftLongText, "CLOB"},
    {iftLongVarChar, "CLOB"}, {iftNText, "NCLOB"}, {iftTinyBlob, "BLOB"}, {iftMediumBlob, "BLOB"},
    {iftLongBlob, "BLOB"}, {iftLongBinary, "BLOB"}, {iftImage, "BLOB"}, {iftBytea, "BLOB"}, {iftBinary, "RAW"},
    {iftVarBinary, "RAW"}, {iftGuid, "RAW(16)"}, {iftUniqueIdentifier, "RAW(16)"}};
// The (MAX) belongs to the name here, so a LONGTEXT becomes VARCHAR(MAX) whatever length the
// column holds.
const TypeRename kMSSQLNames[] = {{iftDouble, "FLOAT"}, {iftDoublePrecision, "FLOAT"}, {iftFloat8, "FLOAT"},
    {iftFloat4, "REAL"}, {iftMediumInt, "INT"}, {iftInt2, "SMALLINT"}, {iftInt4, "INT"}, {iftInt8, "BIGINT"},
    {iftYear, "SMALLINT"}, {iftBoolean, "BIT"}, {iftNumber, "NUMERIC"}, {iftVarChar2, "VARCHAR"},
    {iftNVarChar2, "NVARCHAR"}, {iftTimeTZ, "DATETIMEOFFSET"}, {iftTimeStampTZ, "DATETIMEOFFSET"},
    {iftTinyText, "VARCHAR(MAX)"}, {iftMediumText, "VARCHAR(MAX)"}, {iftLongText, "VARCHAR(MAX)"},
    {iftLongVarChar, "VARCHAR(MAX)"}, {iftClob, "VARCHAR(MAX)"}, {iftNClob, "NVARCHAR(MAX)"},
    {iftBlob, "VARBINARY(MAX)"}, {iftTinyBlob, "VARBINARY(MAX)"}, {iftMediumBlob, "VARBINARY(MAX)"},
    {iftLongBlob, "VARBINARY(MAX)"}, {iftLongBinary, "VARBINARY(MAX)"}, {iftBytea, "VARBINARY(MAX)"},
    {iftGuid, "UNIQUEIDENTIFIER"}};
const TypeRename kASENames[] = {{iftDouble, "DOUBLE PRECISION"}, {iftFloat8, "DOUBLE PRECISION"},
    {iftFloat4, "REAL"}, {iftMediumInt, "INT"}, {iftYear, "SMALLINT"}, {iftBoolean, "BIT"}, {iftNumber, "NUMERIC"},
    {iftVarChar2, "VARCHAR"}, {iftNVarChar2, "NVARCHAR"}, {iftTinyText, "TEXT"}, {iftMediumText, "TEXT"},
    {iftLongText, "TEXT"}, {iftLongVarChar, "TEXT"}, {iftClob, "TEXT"}, {iftBlob, "IMAGE"}, {iftTinyBlob, "IMAGE"},
    {iftMediumBlob, "IMAGE"}, {iftLongBlob, "IMAGE"}, {iftLongBinary, "IMAGE"}, {iftBytea, "IMAGE"}};
// The renamed large objects come out without a size; PlainTypeDef states one only for the types
// that DB2 knows as BLOB, CLOB and DBCLOB.
const TypeRename kDB2Names[] = {{iftTinyInt, "SMALLINT"}, {iftMediumInt, "INTEGER"}, {iftYear, "SMALLINT"},
    {iftBoolean, "SMALLINT"}, {iftInt2, "SMALLINT"}, {iftInt4, "INTEGER"}, {iftInt8, "BIGINT"},
    {iftDateTime, "TIMESTAMP"}, {iftSmallDateTime, "TIMESTAMP"}, {iftNumber, "DECIMAL"}, {iftVarChar2, "VARCHAR"},
    {iftText, "CLOB"}, {iftTinyText, "CLOB"}, {iftMediumText, "CLOB"}, {iftLongText, "CLOB"}, {iftLongVarChar, "CLOB"},
    {iftNText, "DBCLOB"}, {iftNClob, "DBCLOB"}, {iftTinyBlob, "BLOB"}, {iftMediumBlob, "BLOB"}, {iftLongBlob, "BLOB"},
    {iftLongBinary, "BLOB"}, {iftImage, "BLOB"}, {iftBytea, "BLOB"}};
const TypeRename kASANames[] = {{iftMediumInt, "INTEGER"}, {iftYear, "SMALLINT"}, {iftBoolean, "BIT"},
    {iftNumber, "NUMERIC"}, {iftVarChar2, "VARCHAR"}, {iftText, "LONG VARCHAR"}, {iftTinyText, "LONG VARCHAR"},
    {iftMediumText, "LONG VARCHAR"}, {iftLongText, "LONG VARCHAR"}, {iftClob, "LONG VARCHAR"},
    {iftBlob, "LONG BINARY"}, {iftTinyBlob, "LONG BINARY"}, {iftMediumBlob, "LONG BINARY"},
    {iftLongBlob, "LONG BINARY"}, {iftBytea, "LONG BINARY"}, {iftImage, "LONG BINARY"}};

// Returns the first entry that matches, or an empty string when the type is not listed.
// DialectTypeName relies on that empty result to fall back to the engine's own name.
template <std::size_t N>
QString renamed(const TypeRename (&table)[N], TDBFieldType type)
{
    for (const TypeRename& r : table)
        if (r.type == type)
            return QLatin1String(r.name);
    return QString();
}

/// Names after which a length or precision in parentheses may follow.
bool takesLength(const QString& name)
{
    // The match is on the whole name: "VARCHAR" is found, while "VARCHAR(MAX)" and "NUMBER(19)"
    // are not, which keeps a second pair of parentheses from being added to them.
    static const QStringList names = {QStringLiteral("CHAR"), QStringLiteral("VARCHAR"), QStringLiteral("VARCHAR2"),
        QStringLiteral("NCHAR"), QStringLiteral("NVARCHAR"), QStringLiteral("NVARCHAR2"), QStringLiteral("BINARY"),
        QStringLiteral("VARBINARY"), QStringLiteral("RAW"), QStringLiteral("CSTRING"), QStringLiteral("NUMERIC"),
        QStringLiteral("DECIMAL"), QStringLiteral("NUMBER")};
    return names.contains(name);
}
} // namespace

QString TFldData::DialectTypeName(TDBFieldType type, TDatabaseType databaseType)
{
    // Stays empty for MySQL, for a dialect without a table and for a type its table does not list;
    // all three cases end at FieldTypeName.
    QString name;
    switch (databaseType) {
    case dbInterBase: name = renamed(kInterBaseNames, type); break;
    case dbPostgreSQL: name = renamed(kPostgreSQLNames, type); break;
    case dbOracle: name = renamed(kOracleNames, type); break;
    case dbMSSQL: name = renamed(kMSSQLNames, type); break;
    case dbSybaseASE: name = renamed(kASENames, type); break;
    case dbDB2: name = renamed(kDB2Names, type); break;
    case dbSybaseASA: name = renamed(kASANames, type); break;
    default: break;
    }
    return name.isEmpty() ? FieldTypeName(type) : name;
}

QString TFldData::FieldTypeName(TDBFieldType type)
{
    // A domain has no fixed name, and this test also keeps the index inside the table, whose last
    // valid position is iftDomain - 1.
    if (type >= iftDomain)
        return QString();
    return QLatin1String(kFieldTypeNames[type]);
}

TFldData::TFldData(TCustomObjs* aObjs)
    : TDbObj(aObjs)
{
    fObjType = dboField;
}

TFldData::~TFldData() = default;

// Supplies the column's own kind of dialect record, so that fields such as DomainName, BlobSubType
// and the identity values have a place to live.
std::unique_ptr<TDbObjDialectFields> TFldData::NewDialectFields() const
{
    return std::make_unique<TFldDialectFields>();
}

TTblData* TFldData::OwnTable() const
{
    // Gives null when the column has no owner or the owner is not a table, so callers must test
    // the result.
    return dynamic_cast<TTblData*>(OwnObj);
}

// Decides whether the column can be written into a script at all. The type must have a name to
// print, and the default, the generated, check and ON UPDATE expressions and the enumeration
// values must pass their tests. CreateDef returns nothing for a column that fails.
bool TFldData::Scriptable() const
{
    // An unknown type still counts as known when the server's own name for it is a single plain
    // word, since that word can be printed unchanged but for its case.
    const bool typeKnown = (FieldType != iftUnknown && FieldType != iftDomain)
        || (FieldType == iftUnknown && sqltext::IsPlainWord(NativeTypeName()))
        // Other dialects name a domain as a column's type.
        || (FieldType == iftDomain && DatabaseType() != dbMySQL && !FldDialect().DomainName.isEmpty());
    if (!typeKnown)
        return false;
    const QString def = DefValue();
    if (!def.isEmpty() && !def.startsWith(QLatin1Char('\'')) && !sqltext::IsSafeExpression(def))
        return false;
    // These three are printed as raw SQL text by TypeDefMySQL, so one that fails the test rules
    // out the whole column; an empty one is not printed and passes.
    for (const QString* e : {&GeneratedAs().str(), &CheckDef().str(), &OnUpdate().str()})
        if (!e->isEmpty() && !sqltext::IsSafeExpression(*e))
            return false;
    // The values are joined into the ENUM or SET list just as they are held, so each must already
    // be a quoted literal.
    for (const QString& v : EnumValues())
        if (!v.startsWith(QLatin1Char('\'')) || !sqltext::IsSafeExpression(v))
            return false;
    return true;
}

// Returns the default as SQL text, turning a double-quoted value into a single-quoted literal. For
// example "it's" in double quotes loses them, has its apostrophe doubled and comes back as
// 'it''s'. Any other default is returned unchanged.
QString TFldData::DefValue() const
{
    // The size test matters for a lone double quote, which both starts and ends the string and
    // would otherwise count as a quoted value.
    if (FDefValue.size() >= 2 && FDefValue.startsWith(QLatin1Char('"')) && FDefValue.endsWith(QLatin1Char('"'))) {
        QString inner = FDefValue.mid(1, FDefValue.size() - 2);
        inner.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + inner + QLatin1Char('\'');
    }
    return FDefValue;
}

bool TFldData::IsCharType() const
{
    switch (FieldType) {
    case iftVarChar:
    case iftChar:
    case iftNChar:
    case iftCString:
        return true;
    case iftBlob:
        // InterBase marks text blobs with sub-type 1; blobs of the other sub-types hold no
        // characters.
        return FldDialect().BlobSubType == 1;
    default:
        return false;
    }
}

// Unlike IsCharType, this counts the TEXT family, ENUM and SET, which in MySQL carry a character
// set of their own.
bool TFldData::HasMySQLCharSet() const
{
    if (Binary && (FieldType == iftChar || FieldType == iftVarChar))
        return true;
    switch (FieldType) {
    case iftVarChar:
    case iftChar:
    case iftNChar:
    case iftNVarChar:
    case iftNationalChar:
    case iftLongVarChar:
    case iftText:
    case iftTinyText:
    case iftMediumText:
    case iftLongText:
    case iftEnum:
    case iftSet:
        return true;
    default:
        return false;
    }
}

// Builds everything that follows the column name in MySQL, in the order the clauses are appended
// below. The two flags let a caller hold back AUTO_INCREMENT, which MySQL accepts only on a column
// that is part of a key, and COMMENT, which DescriptionDef writes itself.
QString TFldData::TypeDefMySQL(bool withAutoInc, bool withComment) const
{
    QString s = FieldType == iftUnknown && sqltext::IsPlainWord(NativeTypeName())
        ? NativeTypeName().toUpper()
        : FieldTypeName(FieldType);
    switch (FieldType) {
    case iftVarChar:
    case iftChar:
    case iftBinary:
    case iftNationalChar:
    case iftVarBinary:
        // LengthStated tells a length of zero that was written out from one that is missing: with
        // it set, VARCHAR gives VARCHAR(0), without it the code goes on to try Precision.
        if (CharLength != 0 || LengthStated) {
            s += QStringLiteral("(%1)").arg(CharLength);
            break;
        }
        if (Precision != 0)
            s += QStringLiteral("(%1)").arg(Precision);
        break;
    case iftEnum:
    case iftSet:
        s += QLatin1Char('(') + EnumValues().join(QStringLiteral(", ")) + QLatin1Char(')');
        break;
    case iftFloat:
    case iftDouble:
    case iftNumeric:
    case iftDecimal:
        // A scale is printed only together with a precision: 10 and 2 give DECIMAL(10,2), 10 and 0
        // give DECIMAL(10), and a precision of 0 gives the bare DECIMAL even if a scale is set.
        if (Scale != 0 && Precision != 0)
            s += QStringLiteral("(%1,%2)").arg(Precision).arg(Scale);
        else if (Precision != 0)
            s += QStringLiteral("(%1)").arg(Precision);
        break;
    default:
        // For the remaining types Precision is the single number in parentheses, so a DATETIME
        // with precision 6 becomes DATETIME(6).
        if (Precision != 0)
            s += QStringLiteral("(%1)").arg(Precision);
    }
    if (Compressed)
        s += QStringLiteral(" COMPRESSED");
    if (!CharSet.isEmpty())
        s += QStringLiteral(" CHARACTER SET ") + MySQLQuoteWord(CharSet);
    if (!Collation.isEmpty())
        s += QStringLiteral(" COLLATE ") + MySQLQuoteWord(Collation);
    // UNSIGNED and ZEROFILL belong to the data type in MySQL's grammar and must come before the
    // NULL and DEFAULT clauses.
    if (Unsigned)
        s += QStringLiteral(" UNSIGNED");
    if (ZeroFill)
        s += QStringLiteral(" ZEROFILL");
    if (Binary)
        s += QStringLiteral(" BINARY");
    if (!GeneratedAs().isEmpty()) {
        // Persisted chooses between a value kept in the row and one worked out on reading. The
        // expression gets its parentheses here, so GeneratedAs holds it without them.
        s += QStringLiteral(" GENERATED ALWAYS AS (") + GeneratedAs() + QLatin1Char(')')
            + (Persisted ? QStringLiteral(" STORED") : QStringLiteral(" VIRTUAL"));
    }
    if (!RowPeriod().isEmpty())
        s += QStringLiteral(" GENERATED ALWAYS AS ROW ") + RowPeriod(); // takes no NULL clause
    else if (!Nullable)
        s += QStringLiteral(" NOT NULL");
    else if (FieldType == iftTimeStamp && GeneratedAs().isEmpty())
        s += QStringLiteral(" NULL"); // a bare TIMESTAMP may otherwise become NOT NULL on older servers
                                      // (a generated column takes no NULL clause)
    QString def = DefValue();
    // An ON UPDATE clause can come from its own field or from the tail of the default text; both
    // end up in this variable so that the clause is written once.
    QString onUpdate = OnUpdate();
    if (!def.isEmpty()) {
        QString rest;
        if (def.startsWith(QLatin1Char('\''))) {
            // The literal is decoded and quoted again in MySQL's way. Whatever follows its closing
            // quote lands in rest, where an ON UPDATE clause is looked for.
            const QString value = sqltext::UnquoteLiteral(def, &rest);
            s += QStringLiteral(" DEFAULT ") + SQLStringLiteral(value, dbMySQL);
        } else {
            // Splits a default that carries its update clause. With CURRENT_TIMESTAMP ON UPDATE
            // CURRENT_TIMESTAMP the match is at 17, so def keeps the first 17 characters and rest
            // takes the remainder, blank included.
            const int on = def.indexOf(QLatin1String(" ON UPDATE "), 0, Qt::CaseInsensitive);
            if (on > 0) {
                rest = def.mid(on);
                def = def.left(on);
            }
            s += QStringLiteral(" DEFAULT ") + def;
        }
        rest = rest.trimmed();
        // The separate field wins over the tail of the default. The 10 skipped characters are the
        // words "ON UPDATE" and the blank after them.
        if (onUpdate.isEmpty() && rest.startsWith(QLatin1String("ON UPDATE "), Qt::CaseInsensitive))
            onUpdate = rest.mid(10).trimmed();
    }
    if (!onUpdate.isEmpty())
        s += QStringLiteral(" ON UPDATE ") + onUpdate;
    if (AutoInc && withAutoInc)
        s += QStringLiteral(" AUTO_INCREMENT");
    if (Invisible)
        s += QStringLiteral(" INVISIBLE");
    if (WithoutVersioning)
        s += QStringLiteral(" WITHOUT SYSTEM VERSIONING");
    if (withComment && !Description().isEmpty())
        s += QStringLiteral(" COMMENT ") + SQLStringLiteral(Description(), dbMySQL);
    // The check text is added as it is held, so it must bring its own parentheses, unlike the
    // generated expression above.
    if (!CheckDef().isEmpty())
        s += QStringLiteral(" CHECK ") + CheckDef();
    return s;
}

QString TFldData::TypeDef() const
{
    const TDatabaseType type = DatabaseType();
    if (type == dbMySQL || type == dbAbstract)
        return TypeDefMySQL();
    return DialectTypeDef();
}

// The cases are tried in order of precedence: a reference to a function parameter, a domain name,
// a computed expression and, only when none of these applies, the plain type. A domain thus hides
// any length or precision the column also holds.
QString TFldData::FieldTypeDef() const
{
    const TFldDialectFields& dialect = FldDialect();
    if (dialect.FncParameter != 0)
        return QStringLiteral("PARAMETER %1").arg(dialect.FncParameter);
    if (FieldType == iftDomain)
        return (dialect.TypeOf ? QStringLiteral("TYPE OF ") : QString()) + QuoteIdent(dialect.DomainName);
    if (Computed())
        return QStringLiteral("COMPUTED BY ") + Body();
    return PlainTypeDef();
}

// Builds the type with its length or precision but without default or nullability. Dialect special
// cases return early; the rest take the dialect's name and then the numbers that suit the field
// type.
QString TFldData::PlainTypeDef() const
{
    const TFldDialectFields& dialect = FldDialect();
    const TDatabaseType db = DatabaseType();
    const bool mysql = db == dbMySQL || db == dbAbstract;
    QString s = FieldType == iftUnknown && !NativeTypeName().isEmpty() ? NativeTypeName().toUpper()
        : mysql                                                         ? FieldTypeName(FieldType)
                                                                        : DialectTypeName(FieldType, db);
    // InterBase dialects 1 and 2 know only DATE, which holds the time as well.
    if (db == dbInterBase && (FieldType == iftTime || FieldType == iftTimeStamp) && fObjs
        && fObjs->IBServerOptions().SQLDialect != 3)
        return QStringLiteral("DATE");
    if (db == dbOracle) {
        // Oracle's interval and time-stamp types carry their precisions inside the name.
        const auto p = [](int v) { return v > 0 ? QStringLiteral("(%1)").arg(v) : QString(); };
        // For the interval types Precision is the leading field's digits and Scale the digits of
        // the seconds: 2 and 6 give INTERVAL DAY(2) TO SECOND(6). A value of 0 prints no
        // parentheses.
        if (FieldType == iftIntervalYM)
            return QStringLiteral("INTERVAL YEAR") + p(Precision) + QStringLiteral(" TO MONTH");
        if (FieldType == iftIntervalDS)
            return QStringLiteral("INTERVAL DAY") + p(Precision) + QStringLiteral(" TO SECOND") + p(Scale);
        // Local time zone is tested first, so it wins when both zone flags are set.
        if (FieldType == iftTimeStamp || FieldType == iftTimeStampTZ)
            return QStringLiteral("TIMESTAMP") + p(Precision)
                + (dialect.WithLocalTimeZone                                  ? QStringLiteral(" WITH LOCAL TIME ZONE")
                        : dialect.WithTimeZone || FieldType == iftTimeStampTZ ? QStringLiteral(" WITH TIME ZONE")
                                                                              : QString());
    }
    if (db == dbDB2) {
        // Large objects state their size; character types holding bytes say FOR BIT DATA.
        if ((FieldType == iftBlob || FieldType == iftClob || FieldType == iftDBClob) && CharLength > 0)
            return FieldTypeName(FieldType) + QStringLiteral("(%1)").arg(CharLength);
        if (dialect.ForBitData && (FieldType == iftChar || FieldType == iftVarChar || FieldType == iftLongVarChar)) {
            QString t = FieldTypeName(FieldType);
            // LONG VARCHAR takes no length, and CHAR may omit a length of 1, which is its default;
            // VARCHAR must always state one. So CHAR of length 1 gives CHAR FOR BIT DATA, and of
            // length 8 CHAR(8) FOR BIT DATA.
            if (FieldType != iftLongVarChar && (CharLength > 1 || FieldType == iftVarChar))
                t += QStringLiteral("(%1)").arg(CharLength);
            return t + QStringLiteral(" FOR BIT DATA");
        }
    }
    // True when the dialect's table replaced the engine's name. An unknown type is left out
    // because its text came from the server's own name.
    const bool renamedType = !mysql && FieldType != iftUnknown && s != FieldTypeName(FieldType);
    // A replacement that takes no length is final. Without this return a VARBINARY of length 100
    // would become BYTEA(100) on PostgreSQL, which that server refuses.
    if (renamedType && !takesLength(s))
        return s + ArrayDef();
    // The choice is made by the field type, not by the printed name, so an iftVarChar of length 50
    // on Oracle arrives here as VARCHAR2 and leaves as VARCHAR2(50). A length of -1 stands for
    // MAX.
    switch (FieldType) {
    case iftVarChar:
    case iftVarChar2:
    case iftNVarChar:
    case iftNVarChar2:
    case iftVarBinary:
        // A varying type always states its length (VARCHAR alone is refused by most servers).
        if (CharLength >= 1 && !mysql)
            s += QStringLiteral("(%1)").arg(CharLength);
        else if (CharLength > 1)
            s += QStringLiteral("(%1)").arg(CharLength);
        else if (CharLength == -1)
            s += QStringLiteral("(MAX)");
        break;
    case iftChar:
    case iftBinary:
    case iftNChar:
    case iftCString:
        // A length of 1 is left out, since a bare CHAR already means one character.
        if (CharLength > 1)
            s += QStringLiteral("(%1)").arg(CharLength);
        else if (CharLength == -1)
            s += QStringLiteral("(MAX)");
        break;
    case iftNumber:
    case iftNumeric:
    case iftDecimal:
        // Scale is added only when it is not zero, so 10 and 2 give NUMERIC(10,2) and 10 and 0
        // give NUMERIC(10).
        if (Precision != 0)
            s += QLatin1Char('(') + QString::number(Precision)
                + (Scale != 0 ? QLatin1Char(',') + QString::number(Scale) : QString()) + QLatin1Char(')');
        break;
    default:
        break;
    }
    return s + ArrayDef();
}

QString TFldData::Def() const
{
    const TDatabaseType type = DatabaseType();
    // For MySQL TypeDef already holds the default and nullability, and an item without an owning
    // table gets just its name and type, so neither goes on to the clauses below.
    if (type == dbMySQL || type == dbAbstract || OwnName.isEmpty())
        return QuoteIdent(ObjName()) + QLatin1Char(' ') + TypeDef();
    // A column of another dialect: type, default and nullability in the order every one of
    // them accepts.
    QString s = QuoteIdent(ObjName()) + QLatin1Char(' ') + TypeDef();
    // A computed column takes its value from its expression, so no default, identity or NOT NULL
    // may follow.
    if (Computed())
        return s;
    if (type == dbMSSQL && FldDialect().RowGuidCol)
        s += QStringLiteral(" ROWGUIDCOL");
    const QString identity = IdentityDef();
    if (!identity.isEmpty()) {
        // An identity column takes no default; SQL Server also states its nullability, ASE
        // and Firebird none (the column is NOT NULL by being one).
        s += identity;
        if (type == dbMSSQL || type == dbPostgreSQL || type == dbOracle || type == dbDB2 || type == dbSybaseASA)
            s += QStringLiteral(" NOT NULL");
        return s;
    }
    const QString def = DefValue();
    if (!def.isEmpty())
        s += QStringLiteral(" DEFAULT ") + def;
    if (!Nullable)
        s += QStringLiteral(" NOT NULL");
    return s;
}

// Returns the identity clause with a leading blank, or an empty string when the column is no
// identity or the dialect cannot express it. Def reads the empty result as an ordinary column and
// goes on to write default and nullability.
QString TFldData::IdentityDef() const
{
    const TFldDialectFields& d = FldDialect();
    if (!d.Identity)
        return QString();
    // Zero means not set. When just one of the two numbers is given the other becomes 1, so a seed
    // of 100 alone yields IDENTITY(100, 1) on SQL Server; with neither, no numbers are printed.
    const bool seeded = d.IdentitySeed != 0 || d.IdentityIncrement != 0;
    const int seed = d.IdentitySeed != 0 ? d.IdentitySeed : 1;
    const int increment = d.IdentityIncrement != 0 ? d.IdentityIncrement : 1;
    switch (DatabaseType()) {
    case dbMSSQL:
        return QStringLiteral(" IDENTITY") + (seeded ? QStringLiteral("(%1, %2)").arg(seed).arg(increment) : QString());
    // Both Sybase dialects get the bare word, so a stored seed or increment does not reach the
    // script.
    case dbSybaseASE:
    case dbSybaseASA:
        return QStringLiteral(" IDENTITY");
    case dbInterBase:
        // Firebird 3 has identity columns, generated by default, with a start value only.
        if (!fObjs || !fObjs->IBServerOptions().AltersColumnNullability())
            return QString();
        return QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY")
            + (d.IdentitySeed != 0 ? QStringLiteral(" (START WITH %1)").arg(d.IdentitySeed) : QString());
    case dbPostgreSQL:
    case dbOracle:
    case dbDB2:
        // Only the letter A gives ALWAYS; any other value, an unset one included, gives BY
        // DEFAULT.
        return QStringLiteral(" GENERATED ")
            + (d.Generated == QLatin1Char('A') ? QStringLiteral("ALWAYS") : QStringLiteral("BY DEFAULT"))
            + QStringLiteral(" AS IDENTITY")
            + (seeded ? QStringLiteral(" (START WITH %1 INCREMENT BY %2)").arg(seed).arg(increment) : QString());
    default:
        return QString();
    }
}

// Returns the statement that adds the column, or an empty string when the column is excluded from
// the comparison or cannot be scripted.
QString TFldData::CreateDef() const
{
    if (CompExclude)
        return QString();
    // The refusal is reported with table and column name, because the script would otherwise lack
    // the column without a word.
    if (!Scriptable()) {
        ReportError(QStringLiteral("Column %1(%2) cannot be scripted (unknown data type or unsafe expression); it is left out of the script.")
                        .arg(OwnName, ObjName()));
        return QString();
    }
    const TDatabaseType db = DatabaseType();
    if (db != dbMySQL && db != dbAbstract)
        return QStringLiteral("ALTER TABLE ") + TableRef() + QStringLiteral(" ADD ") + Def();
    // The table's name is taken from the owner's RefObjName; OwnName serves only when there is no
    // owner object.
    const QString table = OwnObj ? OwnObj->RefObjName() : OwnName;
    return QStringLiteral("ALTER TABLE ") + QuoteIdent(table) + QStringLiteral(" ADD ") + Def();
}

QString TFldData::DropDef() const
{
    const TDatabaseType db = DatabaseType();
    if (db == dbMySQL || db == dbAbstract)
        return QStringLiteral("ALTER TABLE ") + QuoteIdent(OwnName) + QStringLiteral(" DROP ") + QuoteIdent(ObjName());
    // Oracle and SQL Server need the word COLUMN; InterBase and the Sybase servers take none.
    const bool columnWord = db == dbOracle || db == dbMSSQL || db == dbPostgreSQL || db == dbDB2;
    return QStringLiteral("ALTER TABLE ") + TableRef() + (columnWord ? QStringLiteral(" DROP COLUMN ") : QStringLiteral(" DROP "))
        + QuoteIdent(ObjName());
}

// Gives the table name as the dialect's ALTER TABLE expects it. The schema comes from the owner if
// there is one and from the column otherwise, and an empty schema leaves out the dot as well.
QString TFldData::TableRef() const
{
    switch (DatabaseType()) {
    case dbSybaseASA:
        return OwnObj ? OwnObj->ObjFullName() : QuoteIdent(OwnName);
    case dbOracle:
    case dbMSSQL:
    case dbPostgreSQL:
    case dbDB2: {
        const QString schema = OwnObj ? OwnObj->Schema() : Schema();
        return (schema.isEmpty() ? QString() : QuoteIdent(schema) + QLatin1Char('.')) + QuoteIdent(OwnName);
    }
    default:
        return QuoteIdent(OwnName);
    }
}

// MySQL changes a column's comment only through MODIFY COLUMN, which replaces the entire
// definition; a clause left out would be lost. So the full type is repeated with AUTO_INCREMENT,
// while its own COMMENT is suppressed to avoid writing it twice. An empty description is written
// as an empty literal, which removes the old comment.
QString TFldData::DescriptionDef() const
{
    if (CompExclude || !coIn(CompareObjects(), coDescription))
        return QString();
    if (DatabaseType() != dbMySQL)
        return OtherDialectDescriptionDef(this, OwnName);
    return QStringLiteral("ALTER TABLE ") + QuoteIdent(OwnName) + QStringLiteral(" MODIFY COLUMN ")
        + QuoteIdent(ObjName()) + QLatin1Char(' ') + TypeDefMySQL(true, false) + QStringLiteral(" COMMENT ")
        + SQLStringLiteral(Description(), dbMySQL);
}

void TFldData::DoBeforeCreate()
{
    TDbObj::DoBeforeCreate();
}

// Clears the way for dropping the column: first the objects recorded as using it, then the table's
// indexes and keys that contain it, then the views on its table. The base class step comes last,
// once these have been dealt with.
void TFldData::DoBeforeDrop()
{
    for (int i = 0; i < fUseIn.Count(); ++i) {
        auto* d = fUseIn.Objects(i);
        if (!d || !d->Active || !d->Obj)
            continue;
        TDbObj* dep = d->Obj;
        if (dep->ObjType() == dboIndex || dynamic_cast<TCtrData*>(dep) || dep->ObjType() == dboPublication) {
            // The link is switched off before the dependent is dropped, so code that runs during
            // that drop and walks the links again passes over it.
            d->Active = false;
            dep->DropDependDef();
        } else if (auto* cf = dynamic_cast<TFldData*>(dep); cf && cf->Computed()) {
            // A computed column refers to this one in its expression, so it has to go first.
            d->Active = false;
            dep->DropDependDef();
        } else if (dep->ObjType() == dboProcedure && DatabaseType() != dbMySQL) {
            // A procedure is emptied rather than dropped, which removes its use of the column
            // while the procedure itself stays in place.
            d->Active = false;
            dep->EmptyBeforeUsedDrops(this, QStringLiteral("Empty ") + dep->ObjName() + QStringLiteral(" for drop ")
                    + OwnName + QLatin1Char('(') + ObjName() + QLatin1Char(')'));
        }
    }
    // The keys of the target that hold this column are dropped first, so that the key steps
    // find the target as it really is afterwards.
    if (auto* objs = dynamic_cast<TObjs*>(fObjs)) {
        // Looks at the indexes by their field lists, so one without a recorded link to the column
        // is found too. The names are compared without regard to case, and an index not marked as
        // created is passed over.
        for (TIdxData* idx : objs->TableIndexes(OwnName)) {
            if (idx->ObjCreated() && idx->FieldNames().contains(ObjName(), Qt::CaseInsensitive))
                idx->DropDependDef();
        }
        for (TCtrData* c : objs->TableConstraints(OwnName)) {
            // Only primary and unique keys are handled in this loop; constraints of other types
            // are skipped.
            if (!c->ObjCreated() || (c->ctType() != ctPKey && c->ctType() != ctUnique))
                continue;
            if (c->Flds.Keys().contains(ObjName(), Qt::CaseInsensitive))
                c->DropDependDef();
        }
        for (int i = 0; i < objs->Viw.Count(); ++i) {
            auto* v = static_cast<TViwData*>(objs->Viw.Objects(i));
            for (int j = 0; v && j < v->UseOf().Count(); ++j) {
                auto* d = v->UseOf().Objects(j);
                // The test is on the table and not on the column: a view with an active link to
                // this table is dropped even if it does not select the column.
                if (d && d->Active && d->Obj && d->Obj->ObjType() == dboTable && d->Obj->ObjName() == OwnName) {
                    d->Active = false;
                    v->DropDependDef();
                }
            }
        }
    }
    TDbObj::DoBeforeDrop();
}

void TFldData::DoAfterDrop()
{
    TDbObj::DoAfterDrop();
    // The columns after a dropped one move up a place, so the table is flagged to update their
    // positions. An owner that is not a table has nothing to flag.
    if (TTblData* t = OwnTable())
        t->SetUpdateFieldPosition(true);
}

// Copies the column field by field, leaving its owner and OwnName as they are. A member added to
// the class is not carried over until it is listed here. A null source changes nothing.
void TFldData::Assign(const TFldData* o)
{
    if (!o)
        return;
    SetObjName(o->ObjName());
    FieldType = o->FieldType;
    CharLength = o->CharLength;
    LengthStated = o->LengthStated;
    Compressed = o->Compressed;
    WithoutVersioning = o->WithoutVersioning;
    Precision = o->Precision;
    Scale = o->Scale;
    Nullable = o->Nullable;
    Position = o->Position;
    // The raw text is copied, not DefValue(), so a double-quoted default stays in the form in
    // which it was read.
    FDefValue = o->FDefValue;
    Exists = o->Exists;
    Compare = o->Compare;
    CharSet = o->CharSet;
    Collation = o->Collation;
    SetBody(o->Body());
    SetCheckDef(o->CheckDef());
    SetDescription(o->Description());
    // When neither side has a dialect record, none is made. When only this side has one, its
    // listed fields are still overwritten with what FldDialect gives for the source, so no old
    // values linger.
    if (fDialect || o->fDialect) {
        TFldDialectFields& d = EditFldDialect();
        const TFldDialectFields& od = o->FldDialect();
        d.FieldLength = od.FieldLength;
        d.FldType = od.FldType;
        d.DomainName = od.DomainName;
        d.DomainSchema = od.DomainSchema;
        d.CharSetID = od.CharSetID;
        d.CollationID = od.CollationID;
        d.BlobSubType = od.BlobSubType;
        d.BlobSubTypeIdent = od.BlobSubTypeIdent;
        d.BlobSegSize = od.BlobSegSize;
        d.InOut = od.InOut;
        d.FncByValue = od.FncByValue;
        d.FncByDescriptor = od.FncByDescriptor;
        d.FncParameter = od.FncParameter;
        d.TypeOf = od.TypeOf;
    }
}

// Takes over only what makes up the data type, lengths and native name included. The column keeps
// its name, default, nullability and position. A null source changes nothing.
void TFldData::AssignDataType(const TFldData* o)
{
    if (!o)
        return;
    FieldType = o->FieldType;
    CharLength = o->CharLength;
    LengthStated = o->LengthStated;
    Compressed = o->Compressed;
    Precision = o->Precision;
    Scale = o->Scale;
    SetNativeTypeName(o->NativeTypeName());
    if (fDialect || o->fDialect) {
        TFldDialectFields& d = EditFldDialect();
        d.NumericFieldType = o->FldDialect().NumericFieldType;
        d.FieldLength = o->FldDialect().FieldLength;
    }
}

// A missing counterpart counts as a difference, while two columns without array bounds are equal.
bool TFldData::ArrayBoundsDiff(const TFldData* other) const
{
    if (!other)
        return true;
    const QList<TDbArrayBound>& mine = FldDialect().ArrayBounds;
    const QList<TDbArrayBound>& theirs = other->FldDialect().ArrayBounds;
    // Differing numbers of dimensions settle the matter, and the test also keeps the index below
    // valid for both lists.
    if (mine.size() != theirs.size())
        return true;
    // Both limits count, not the number of elements: 1 to 10 and 0 to 9 each hold ten elements but
    // still differ.
    for (int i = 0; i < mine.size(); ++i)
        if (mine[i].LowerBound != theirs[i].LowerBound || mine[i].UpperBound != theirs[i].UpperBound)
            return true;
    return false;
}
