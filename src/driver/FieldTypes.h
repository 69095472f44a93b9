#pragma once
// Field data types of the data-set layer and the raw MySQL column description.
#include <QString>

/// Data type of a field, as the data-set layer names it.
enum TFieldType {
    ftUnknown,
    ftString,     ///< CHAR, VARCHAR, ENUM, SET, JSON; TEXT types while Options.LongStrings is on
    ftSmallint,   ///< TINYINT, SMALLINT, YEAR
    ftInteger,    ///< MEDIUMINT, INT
    ftWord,       ///< SMALLINT UNSIGNED
    ftLargeint,   ///< BIGINT, INT UNSIGNED, BIT
    ftBoolean,    ///< TINYINT(1) while Options.EnableBoolean is on
    ftFloat,      ///< FLOAT, DOUBLE
    ftFMTBcd,     ///< DECIMAL (kept exact, as text)
    ftDate,       ///< DATE
    ftTime,       ///< TIME
    ftDateTime,   ///< DATETIME
    ftTimeStamp,  ///< TIMESTAMP
    ftBytes,      ///< BINARY
    ftVarBytes,   ///< VARBINARY
    ftBlob,       ///< BLOB types, GEOMETRY
    ftMemo,       ///< TEXT types while Options.LongStrings is off
    ftCursor      ///< never produced by this driver; kept for callers that name it
};

/// Column types of the MySQL client protocol (values as on the wire).
enum class TMySQLType : int {
    Decimal = 0, Tiny = 1, Short = 2, Long = 3, Float = 4, Double = 5, Null = 6, Timestamp = 7,
    LongLong = 8, Int24 = 9, Date = 10, Time = 11, DateTime = 12, Year = 13, NewDate = 14,
    VarChar = 15, Bit = 16, Json = 245, NewDecimal = 246, Enum = 247, Set = 248,
    TinyBlob = 249, MediumBlob = 250, LongBlob = 251, Blob = 252, VarString = 253,
    String = 254, Geometry = 255
};

/// Description of one result column as the server sent it.
struct TFieldDesc {
    QString Name;          ///< column label (alias) as the result names it
    QString OrgName;       ///< the underlying column name, empty for expressions
    QString TableName;     ///< table alias
    QString OrgTable;      ///< underlying table name
    QString DatabaseName;  ///< database of the underlying table
    TMySQLType MySQLType = TMySQLType::Null; ///< the protocol type
    TFieldType DataType = ftUnknown;          ///< the data-set type derived from it
    unsigned int Flags = 0;      ///< protocol flags (NOT_NULL 1, PRI_KEY 2, UNIQUE 4, MULTIPLE_KEY 8,
                                 ///< BLOB 16, UNSIGNED 32, ZEROFILL 64, BINARY 128, ENUM 256,
                                 ///< AUTO_INCREMENT 512, TIMESTAMP 1024, SET 2048, NUM 32768)
    unsigned int CharsetNr = 0;  ///< collation number; 63 means binary
    quint64 Length = 0;          ///< display length in bytes as the server declared it
    unsigned int Decimals = 0;   ///< digits after the point (DECIMAL, FLOAT, fractional seconds)

    /// Bytes, not text: a string or BLOB type with the binary character set.
    bool IsBinary() const;
    bool IsUnsigned() const { return Flags & 32u; }
    bool IsNotNull() const { return Flags & 1u; }
    bool IsPrimaryKey() const { return Flags & 2u; }
    bool IsAutoIncrement() const { return Flags & 512u; }
    bool IsZeroFill() const { return Flags & 64u; }
    bool IsNumeric() const;    ///< integer, decimal, float or BIT types
    QString TypeName() const;  ///< "INT", "VARCHAR", "DECIMAL", "BLOB", ...
};

/// Name of a field type for parameter lists: ftString "String", ftInteger "Integer",
/// ftFloat "Float", ftDate "Date", ftBlob "BLOB", ftMemo "Memo", ftCursor "Cursor",
/// ftTimeStamp "TimeStamp", every other type "Unknown".
QString FieldTypeName(TFieldType type);
