/*
 * Classifies a result column from its protocol type, flags and collation number, and supplies the
 * names shown for column types and field types. The protocol type alone is not enough: BLOB and
 * TEXT share the same codes, as do BINARY and CHAR, so TypeName asks IsBinary to tell them apart.
 * The functions read only the description and change nothing.
 */
#include "driver/FieldTypes.h"

bool TFieldDesc::IsBinary() const
{
    // Collation 63 is necessary but not sufficient: the server also reports it for numbers and
    // dates, whose values are text. The type list below keeps those out.
    if (CharsetNr != 63)
        return false;
    switch (MySQLType) {
    case TMySQLType::String:
    case TMySQLType::VarChar:
    case TMySQLType::VarString:
    case TMySQLType::TinyBlob:
    case TMySQLType::MediumBlob:
    case TMySQLType::LongBlob:
    case TMySQLType::Blob:
    case TMySQLType::Geometry:
        return true;
    default:
        return false;
    }
}

bool TFieldDesc::IsNumeric() const
{
    switch (MySQLType) {
    case TMySQLType::Decimal:
    case TMySQLType::NewDecimal:
    case TMySQLType::Tiny:
    case TMySQLType::Short:
    case TMySQLType::Long:
    case TMySQLType::Float:
    case TMySQLType::Double:
    case TMySQLType::LongLong:
    case TMySQLType::Int24:
    case TMySQLType::Year:
    // BIT counts as numeric although its value arrives as raw bytes, so code that parses numeric
    // text must treat it separately.
    case TMySQLType::Bit:
        return true;
    default:
        return false;
    }
}

QString TFieldDesc::TypeName() const
{
    const bool bin = IsBinary();
    switch (MySQLType) {
    case TMySQLType::Decimal:
    case TMySQLType::NewDecimal: return QStringLiteral("DECIMAL");
    case TMySQLType::Tiny: return QStringLiteral("TINYINT");
    case TMySQLType::Short: return QStringLiteral("SMALLINT");
    case TMySQLType::Int24: return QStringLiteral("MEDIUMINT");
    case TMySQLType::Long: return QStringLiteral("INT");
    case TMySQLType::LongLong: return QStringLiteral("BIGINT");
    case TMySQLType::Float: return QStringLiteral("FLOAT");
    case TMySQLType::Double: return QStringLiteral("DOUBLE");
    case TMySQLType::Null: return QStringLiteral("NULL");
    case TMySQLType::Timestamp: return QStringLiteral("TIMESTAMP");
    case TMySQLType::Date:
    case TMySQLType::NewDate: return QStringLiteral("DATE");
    case TMySQLType::Time: return QStringLiteral("TIME");
    case TMySQLType::DateTime: return QStringLiteral("DATETIME");
    case TMySQLType::Year: return QStringLiteral("YEAR");
    case TMySQLType::Bit: return QStringLiteral("BIT");
    case TMySQLType::Json: return QStringLiteral("JSON");
    case TMySQLType::Enum: return QStringLiteral("ENUM");
    case TMySQLType::Set: return QStringLiteral("SET");
    case TMySQLType::Geometry: return QStringLiteral("GEOMETRY");
    case TMySQLType::TinyBlob:
    case TMySQLType::MediumBlob:
    case TMySQLType::LongBlob:
    case TMySQLType::Blob: return bin ? QStringLiteral("BLOB") : QStringLiteral("TEXT");
    case TMySQLType::VarChar:
    case TMySQLType::VarString:
        // The flags are tested before the binary check because the server sends ENUM and SET
        // columns under a string type. A String column with flag 256 is thus named ENUM, not CHAR.
        if (Flags & 256u) return QStringLiteral("ENUM");
        if (Flags & 2048u) return QStringLiteral("SET");
        return bin ? QStringLiteral("VARBINARY") : QStringLiteral("VARCHAR");
    case TMySQLType::String:
        if (Flags & 256u) return QStringLiteral("ENUM");
        if (Flags & 2048u) return QStringLiteral("SET");
        return bin ? QStringLiteral("BINARY") : QStringLiteral("CHAR");
    }
    // Reached only by a type number outside the enumeration. The switch has no default, so a
    // compiler can warn when a new enumerator lacks a name.
    return QStringLiteral("UNKNOWN");
}

QString FieldTypeName(TFieldType type)
{
    switch (type) {
    case ftString: return QStringLiteral("String");
    case ftInteger: return QStringLiteral("Integer");
    case ftFloat: return QStringLiteral("Float");
    case ftDate: return QStringLiteral("Date");
    case ftBlob: return QStringLiteral("BLOB");
    case ftMemo: return QStringLiteral("Memo");
    case ftCursor: return QStringLiteral("Cursor");
    case ftTimeStamp: return QStringLiteral("TimeStamp");
    // Types with no name of their own end here, including ftSmallint and ftLargeint.
    default: return QStringLiteral("Unknown");
    }
}
