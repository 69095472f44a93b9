/*
 * Gives database objects their common behaviour: names and quoting per dialect, default CREATE,
 * DROP and description texts, and the dependency walk that puts statements in a workable order.
 * CreateDependDef first has the tables, columns and views an object uses created, while
 * DropDependDef first deals with what uses the object; both pass their text to the SQLExec of the
 * owning container. The created flag, mirrored to fRefObj, decides whether a statement is still
 * due. A dependency entry loses its Active mark once it is dealt with, and fInWalk ends a walk
 * that comes back to its start. An object without a container reports dbAbstract and writes no
 * statements.
 */
#include "sync/engine/DbObj.h"
#include "sync/engine/CustomDBStructure.h"
#include "sync/engine/CustomObjs.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/DependObj.h"
#include "sync/engine/DialectQuoting.h"
#include "sync/engine/CtrData.h"
#include "sync/engine/FldData.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/PrcData.h"
#include "sync/engine/TrgData.h"
#include "sync/engine/TblData.h"
#include "sync/engine/ViwData.h"
#include <QSet>

namespace {

// The set is built on the first call and kept for the life of the program. Entries must be in
// upper case because MySQLQuoteIdent looks up the upper-cased name. A word listed twice, such as
// SPATIAL, does no harm in a set.
const QSet<QString>& mySQLReservedWords()
{
    static const QSet<QString> words = [] {
        const char* const list[] = {"ADD", "ALL", "ALTER", "ANALYZE", "AND", "AS", "ASC",
            "ASENSITIVE", "BEFORE", "BETWEEN", "BIGINT", "BINARY", "BLOB", "BOTH", "BY", "CALL",
            "CASCADE", "CASE", "CHANGE", "CHAR", "CHARACTER", "CHECK", "COLLATE", "COLUMN",
            "CONDITION", "CONNECTION", "CONSTRAINT", "CONTINUE", "CONVERT", "CREATE", "CROSS",
            "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER", "CURSOR",
            "DATABASE", "DATABASES", "DAY_HOUR", "DAY_MICROSECOND", "DAY_MINUTE", "DAY_SECOND",
            "DEC", "DECIMAL", "DECLARE", "DEFAULT", "DELAYED", "DELETE", "DESC", "DESCRIBE",
            "DETERMINISTIC", "DISTINCT", "DISTINCTROW", "DIV", "DOUBLE", "DROP", "DUAL", "EACH",
            "ELSE", "ELSEIF", "ENCLOSED", "ESCAPED", "EXISTS", "EXIT", "EXPLAIN", "FALSE", "FETCH",
            "FLOAT", "FOR", "FORCE", "FOREIGN", "FROM", "FULLTEXT", "GOTO", "GRANT", "GROUP",
            "HAVING", "HIGH_PRIORITY", "HOUR_MICROSECOND", "HOUR_MINUTE", "HOUR_SECOND", "IF",
            "IGNORE", "IN", "INDEX", "INFILE", "INNER", "INOUT", "INSENSITIVE", "INSERT", "INT",
            "INTEGER", "INTERVAL", "INTO", "IS", "ITERATE", "JOIN", "KEY", "KEYS", "KILL",
            "LEADING", "LEAVE", "LEFT", "LIKE", "LIMIT", "LINES", "LOAD", "LOCALTIME",
            "LOCALTIMESTAMP", "LOCK", "LONG", "LONGBLOB", "LONGTEXT", "LOOP", "LOW_PRIORITY",
            "MATCH", "MEDIUMBLOB", "MEDIUMINT", "MEDIUMTEXT", "MIDDLEINT", "MINUTE_MICROSECOND",
            "MINUTE_SECOND", "MOD", "MODIFIES", "NATURAL", "NOT", "NO_WRITE_TO_BINLOG", "NULL",
            "NUMERIC", "ON", "OPTIMIZE", "OPTION", "OPTIONALLY", "OR", "ORDER", "OUT", "OUTER",
            "OUTFILE", "PRECISION", "PRIMARY", "PROCEDURE", "PURGE", "READ", "READS", "REAL",
            "REFERENCES", "REGEXP", "RELEASE", "RENAME", "REPEAT", "REPLACE", "REQUIRE",
            "RESTRICT", "RETURN", "REVOKE", "RIGHT", "RLIKE", "SCHEMA", "SCHEMAS",
            "SECOND_MICROSECOND", "SELECT", "SENSITIVE", "SEPARATOR", "SET", "SHOW", "SMALLINT",
            "SONAME", "SPATIAL", "SPECIFIC", "SQL", "SQLEXCEPTION", "SQLSTATE", "SQLWARNING",
            "SQL_BIG_RESULT", "SQL_CALC_FOUND_ROWS", "SQL_SMALL_RESULT", "SSL", "STARTING",
            "STRAIGHT_JOIN", "TABLE", "TERMINATED", "THEN", "TINYBLOB", "TINYINT", "TINYTEXT",
            "TO", "TRAILING", "TRIGGER", "TRUE", "UNDO", "UNION", "UNIQUE", "UNLOCK", "UNSIGNED",
            "UPDATE", "USAGE", "USE", "USING", "UTC_DATE", "UTC_TIME", "UTC_TIMESTAMP", "VALUES",
            "VARBINARY", "VARCHAR", "VARCHARACTER", "VARYING", "WHEN", "WHERE", "WHILE", "WITH",
            "WRITE", "XOR", "YEAR_MONTH", "ZEROFILL", "FIELD",
            // Words reserved by the servers of today (MariaDB 10.11, MySQL 8), so that upper-case
            // names made of them still read back as names.
            "ACCESSIBLE", "CUBE", "CUME_DIST", "CURRENT_ROLE", "DELETE_DOMAIN_ID", "DENSE_RANK",
            "DO_DOMAIN_IDS", "EMPTY", "EXCEPT", "FIRST_VALUE", "FUNCTION", "GENERAL", "GENERATED",
            "GET", "GROUPING", "GROUPS", "IGNORE_DOMAIN_IDS", "IGNORE_SERVER_IDS", "INTERSECT",
            "IO_AFTER_GTIDS", "IO_BEFORE_GTIDS", "JSON_TABLE", "LAG", "LAST_VALUE", "LATERAL",
            "LEAD", "LINEAR", "MASTER_BIND", "MASTER_HEARTBEAT_PERIOD",
            "MASTER_SSL_VERIFY_SERVER_CERT", "MAXVALUE", "MINVALUE", "NTH_VALUE", "NTILE", "OF",
            "OFFSET", "OPTIMIZER_COSTS", "OVER", "PAGE_CHECKSUM", "PARSE_VCOL_EXPR", "PARTITION",
            "PERCENT_RANK", "POSITION", "RANGE", "RANK", "READ_WRITE", "RECURSIVE",
            "REF_SYSTEM_ID", "RESIGNAL", "RETURNING", "ROW", "ROWS", "ROW_NUMBER", "SIGNAL",
            "SLOW", "SPATIAL", "STATS_AUTO_RECALC", "STATS_PERSISTENT", "STATS_SAMPLE_PAGES",
            "STORED", "SYSTEM", "VIRTUAL", "WINDOW", "ROWNUM", "SQL_AFTER_GTIDS",
            "SQL_BEFORE_GTIDS", "FLOAT4", "FLOAT8", "INT1", "INT2", "INT3", "INT4", "INT8",
            "MASTER_DEMOTE_TO_REPLICA", "MASTER_DEMOTE_TO_SLAVE", "PORTION"};
        QSet<QString> s;
        for (const char* w : list)
            s.insert(QLatin1String(w));
        return s;
    }();
    return words;
}

// Lower-case letters are left out, so ORDERS can stand bare while Orders and orders are quoted.
// Characters outside ASCII are quoted too.
bool isMySQLBareChar(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$';
}

} // namespace

// Leaves a name bare if it consists of upper-case ASCII letters, digits, underscore and dollar
// sign, does not read as a number and is not a reserved word. T1 stays bare, whereas t1, 2024, 1E5
// and SELECT are quoted. An empty name comes back empty, not as a pair of backticks.
QString MySQLQuoteIdent(const QString& name)
{
    if (name.isEmpty())
        return name;
    bool needs = false;
    for (QChar c : name)
        if (!isMySQLBareChar(c)) {
            needs = true;
            break;
        }
    if (!needs) {
        // A name of digits only, or one that reads as a number in exponent form (1E5), is
        // quoted so that it reads back as a name.
        bool allDigits = true;
        for (QChar c : name)
            if (!c.isDigit())
                allDigits = false;
        // Skips the leading digits and looks at what follows. 1E5 stops at i = 1 on the E and is
        // quoted; 1A5 stops on the A, and E5 has no leading digit (i = 0), so both stay bare.
        int i = 0;
        while (i < name.size() && name.at(i).isDigit())
            ++i;
        const bool exponent = i > 0 && i < name.size() && name.at(i) == QLatin1Char('E');
        needs = allDigits || exponent || mySQLReservedWords().contains(name.toUpper());
    }
    if (!needs)
        return name;
    QString inner = name;
    // A backtick within the name is doubled, the server's own escape, so that it cannot end the
    // quoted name early.
    inner.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + inner + QLatin1Char('`');
}

// Differs from MySQLQuoteIdent in what may stand bare: lower-case letters pass, so utf8mb4 is
// returned as it is, but a dollar sign leads to quotes. Reserved words and words made of digits
// are not looked at, so this is no replacement for MySQLQuoteIdent where a name could be one of
// those.
QString MySQLQuoteWord(const QString& word)
{
    if (word.isEmpty())
        return word;
    for (QChar c : word) {
        const ushort u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok) {
            QString inner = word;
            inner.replace(QLatin1Char('`'), QLatin1String("``"));
            return QLatin1Char('`') + inner + QLatin1Char('`');
        }
    }
    return word;
}

// MySQL has its own rules above; the other dialects go through DialectQuoting, which is also where
// sqlDialect matters. The server version has no influence on the result.
QString QuoteIdentFor(const QString& ident, TDatabaseType databaseType, int serverVersion, int sqlDialect)
{
    Q_UNUSED(serverVersion);
    if (databaseType == dbMySQL)
        return MySQLQuoteIdent(ident);
    return DialectQuoting::Quote(ident, databaseType, sqlDialect);
}

QString CommentSafe(const QString& text)
{
    QString s = text;
    s.replace(QLatin1String("*/"), QLatin1String("* /"));
    return s;
}

// ---------------------------------------------------------------------------------------------

TDbObj::TDbObj(TCustomObjs* aObjs)
    : fObjs(aObjs)
{
}

// The dialect fields are allocated at the first write, so an object that never sets one carries
// just an empty pointer. Code that writes a dialect field has to come through here, because
// fDialect may still be null.
TDbObjDialectFields& TDbObj::EditDialect()
{
    if (!fDialect)
        fDialect = NewDialectFields();
    return *fDialect;
}

std::unique_ptr<TDbObjDialectFields> TDbObj::NewDialectFields() const
{
    return std::make_unique<TDbObjDialectFields>();
}

TDbObj::~TDbObj() = default;

// On SQL Server without CaseSensitiveIdentifiers the name is stored in upper case, so that plain
// string comparison finds Orders and ORDERS equal. The spelling passed in is not kept here, and
// the texts built from fObjName show the upper-case form. The container must be known by then,
// since both the dialect and the option come from it.
void TDbObj::SetObjName(const QString& value)
{
    if (DatabaseType() == dbMSSQL && fObjs && !fObjs->MSSQLServerOptions().MSSQLCompareOptions.CaseSensitiveIdentifiers)
        fObjName = value.toUpper();
    else
        fObjName = value;
}

// Follows the same case rule as SetObjName, so that schema and name can be joined into one key. An
// empty schema on an object without dialect fields returns early and saves the allocation; once
// the fields exist, an empty value is written and clears the old schema.
void TDbObj::SetSchema(const QString& value)
{
    if (!fDialect && value.isEmpty())
        return;
    if (DatabaseType() == dbMSSQL && fObjs && !fObjs->MSSQLServerOptions().MSSQLCompareOptions.CaseSensitiveIdentifiers)
        EditDialect().Schema = value.toUpper();
    else
        EditDialect().Schema = value;
}

bool TDbObj::GetObjCreated() const
{
    return fObjCreated;
}

// Keeps both sides of a matched pair in step. The counterpart's field is written directly, because
// going through its setter would bounce back and forth without end if the two refer to each other.
void TDbObj::SetObjCreated(bool value)
{
    fObjCreated = value;
    if (fRefObj)
        fRefObj->fObjCreated = value;
}

// Builds the name to show, without the database prefix, and puts the owner or schema in front
// where the dialect has one. An SQL Server column goes without its schema. If no name is left, the
// system name is used, and after that the definition text itself.
QString TDbObj::GetCaption() const
{
    const QString name = ShortObjName();
    if (!name.isEmpty()) {
        switch (DatabaseType()) {
        case dbSybaseASA:
            return Dialect().OwnUser.isEmpty() ? name : Dialect().OwnUser + QLatin1Char('.') + name;
        case dbDB2:
            return Schema().isEmpty() ? name : Schema() + QLatin1Char('.') + name;
        case dbMSSQL:
            return (Schema().isEmpty() || fObjType == dboField) ? name : Schema() + QLatin1Char('.') + name;
        default:
            return name;
        }
    }
    if (!Dialect().SysName.isEmpty())
        return Dialect().SysName;
    return Def();
}

// An excluded object yields an empty text, but CreateDependDef still runs through it and marks it
// created, so that objects depending on it do not ask for it again.
QString TDbObj::CreateDef() const
{
    return CompExclude ? QString() : Def();
}

// The name appears twice under different rules: made harmless for the comment by CommentSafe, and
// as an identifier by QuoteIdent. A kind without a case in the switch gets the comment line alone.
QString TDbObj::DropDef() const
{
    QString s = QStringLiteral("/* Drop: ") + CommentSafe(fObjName) + QStringLiteral(" (") + ClassName()
        + QStringLiteral(") */\r\n");
    switch (fObjType) {
    case dboFunction: s += QStringLiteral("DROP EXTERNAL FUNCTION ") + QuoteIdent(fObjName); break;
    case dboException: s += QStringLiteral("DROP EXCEPTION ") + QuoteIdent(fObjName); break;
    case dboIndex: s += QStringLiteral("DROP INDEX ") + QuoteIdent(fObjName); break;
    case dboDomain: s += QStringLiteral("DROP DOMAIN ") + QuoteIdent(fObjName); break;
    case dboRule: s += QStringLiteral("DROP RULE ") + QuoteIdent(fObjName); break;
    case dboDefault: s += QStringLiteral("DROP DEFAULT ") + QuoteIdent(fObjName); break;
    default: break;
    }
    return s;
}

QString TDbObj::AlterDef() const
{
    return QStringLiteral("/* Alter <...> */");
}

// Prefers the stored source text and falls back to the generated definition when there is none.
QString TDbObj::SourceDef() const
{
    return SourceDefinition().isEmpty() ? Def() : SourceDefinition();
}

// The percent form for Sybase ASA runs to the end of the line and has no end mark, so its text
// must be a single line. The block form goes through CommentSafe because the text could contain
// the end mark.
QString TDbObj::GenComment(const QString& aComment) const
{
    if (DatabaseType() == dbSybaseASA)
        return QStringLiteral("% ") + aComment;
    return QStringLiteral("/* ") + CommentSafe(aComment) + QStringLiteral(" */");
}

// Without a container the dialect is unknown and the identifier is returned unquoted. For a custom
// OLE DB source the quote marks come from the container's IdentQuote setting instead of a
// dialect's rules.
QString TDbObj::QuoteIdent(const QString& ident) const
{
    if (!fObjs)
        return ident;
    if (fObjs->DatabaseType() == dbCustomOLEDB) {
        switch (fObjs->IdentQuote()) {
        case iqSingleQuote: return QLatin1Char('\'') + ident + QLatin1Char('\'');
        case iqDoubleQuote: return QLatin1Char('"') + ident + QLatin1Char('"');
        case iqBrackQuote: return QLatin1Char('[') + ident + QLatin1Char(']');
        default: return ident;
        }
    }
    // The version can be passed as 0 because QuoteIdentFor ignores it.
    return QuoteIdentFor(ident, fObjs->DatabaseType(), 0, fObjs->IBServerOptions().SQLDialect);
}


namespace {

// A constraint can carry the general kind or one of the four specific ones, so code that treats
// them alike has to ask here instead of comparing with dboConstraint.
bool isConstraintKind(TDbObject kind)
{
    return kind == dboConstraint || kind == dboPKey || kind == dboFKey || kind == dboUnique || kind == dboCheck;
}

/// The table a column, index, trigger or constraint belongs to.
QString ownerTable(const TDbObj* o, const QString& given)
{
    // A name given by the caller wins over the one stored in the object. If neither is found the
    // result is empty, and OtherDialectDescriptionDef then writes no COMMENT ON for a column or
    // constraint.
    if (!given.isEmpty())
        return given;
    if (auto* c = dynamic_cast<const TCtrData*>(o))
        return c->TblName();
    if (auto* t = dynamic_cast<const TTrgData*>(o))
        return t->OwnName();
    if (auto* x = dynamic_cast<const TIdxData*>(o))
        return x->TblName;
    if (auto* f = dynamic_cast<const TFldData*>(o))
        return f->OwnName;
    return QString();
}

/// SQL Server: the extended property MS_Description on the object's schema, object and
/// sub-object levels.
QString msDescription(const TDbObj* o, const QString& table, const TMSSQLServerOptions& options)
{
    const TMSSQLDatabaseOptions& db = options.MSSQLDatabaseOptions;
    // Chooses between the sys procedure with SCHEMA and the older dbo procedure with USER. A set
    // version with level 110, or with level 0, takes the newer form; level 80 or 90 takes the
    // older one, and so does version 0 whatever the level.
    const bool modern = db.Version != 0 && (db.CompatibilityLevel == 0 || db.CompatibilityLevel > 90);
    // The N prefix makes each argument a Unicode literal, so characters outside the database's
    // code page are not lost.
    auto n = [](const QString& text) { return QLatin1Char('N') + SQLStringLiteral(text, dbMSSQL); };
    const QString schema = o->Schema().isEmpty() ? QStringLiteral("dbo") : o->Schema();
    // Level 1 starts with the object's own name, which is right for tables, views, routines and
    // types. For columns, indexes, triggers and constraints the branch below replaces it with the
    // table's name and moves the own name to level 2.
    QString level1, level1Name = o->ObjName(), level2, level2Name;
    const TDbObject kind = o->ObjType();
    if (kind == dboTable) {
        level1 = QStringLiteral("TABLE");
    } else if (kind == dboView) {
        level1 = QStringLiteral("VIEW");
    } else if (kind == dboProcedure) {
        auto* p = dynamic_cast<const TPrcData*>(o);
        level1 = p && p->Func ? QStringLiteral("FUNCTION") : QStringLiteral("PROCEDURE");
    } else if (kind == dboField || kind == dboIndex || kind == dboTrigger || isConstraintKind(kind)) {
        auto* f = dynamic_cast<const TFldData*>(o);
        // A view's column has to be addressed below VIEW, or the server would look for a table of
        // that name. For the other sub-objects f is null and the level is TABLE.
        level1 = f && dynamic_cast<const TViwData*>(f->OwnObj) ? QStringLiteral("VIEW") : QStringLiteral("TABLE");
        level1Name = table;
        level2 = kind == dboField ? QStringLiteral("COLUMN")
            : kind == dboIndex    ? QStringLiteral("INDEX")
            : kind == dboTrigger  ? QStringLiteral("TRIGGER")
                                  : QStringLiteral("CONSTRAINT");
        level2Name = o->ObjName();
    } else if (kind == dboDomain) {
        level1 = QStringLiteral("TYPE");
    } else {
        return QString();
    }
    // For column C of table T in schema dbo the newer form passes MS_Description, the text,
    // SCHEMA, dbo, TABLE, T, COLUMN and C, in this order. The procedure takes its arguments by
    // position, so the order must not change.
    QString s = (modern ? QStringLiteral("exec sys.sp_addextendedproperty ") : QStringLiteral("exec dbo.sp_addextendedproperty "))
        + n(QStringLiteral("MS_Description")) + QStringLiteral(", ") + n(o->Description()) + QStringLiteral(", ")
        + n(modern ? QStringLiteral("SCHEMA") : QStringLiteral("USER")) + QStringLiteral(", ") + n(schema)
        + QStringLiteral(", ") + n(level1) + QStringLiteral(", ") + n(level1Name);
    if (!level2.isEmpty())
        s += QStringLiteral(", ") + n(level2) + QStringLiteral(", ") + n(level2Name);
    return s;
}

/// The system table, description column and name columns an older InterBase server keeps a
/// description in, for an update when COMMENT ON is not at hand.
QString interBaseSysTableUpdate(const TDbObj* o, const QString& table)
{
    struct Place {
        TDbObject kind;
        const char* table;
        const char* nameColumn;
    };
    // Tables and views share RDB$RELATIONS, which is why two kinds point to the same place. A kind
    // that is not listed, such as a constraint, ends with an empty result.
    static const Place places[] = {{dboTable, "RDB$RELATIONS", "RDB$RELATION_NAME"},
        {dboView, "RDB$RELATIONS", "RDB$RELATION_NAME"}, {dboProcedure, "RDB$PROCEDURES", "RDB$PROCEDURE_NAME"},
        {dboTrigger, "RDB$TRIGGERS", "RDB$TRIGGER_NAME"}, {dboDomain, "RDB$FIELDS", "RDB$FIELD_NAME"},
        {dboException, "RDB$EXCEPTIONS", "RDB$EXCEPTION_NAME"}, {dboGenerator, "RDB$GENERATORS", "RDB$GENERATOR_NAME"},
        {dboIndex, "RDB$INDICES", "RDB$INDEX_NAME"}, {dboFunction, "RDB$FUNCTIONS", "RDB$FUNCTION_NAME"},
        {dboRole, "RDB$ROLES", "RDB$ROLE_NAME"}};
    const QString text = SQLStringLiteral(o->Description(), dbInterBase);
    // A column is handled apart from the list because its row is found by two names, the
    // relation's and the field's. Names are written as string literals here, not as quoted
    // identifiers, since the system tables hold them as data.
    if (o->ObjType() == dboField)
        return QStringLiteral("UPDATE RDB$RELATION_FIELDS SET RDB$DESCRIPTION = ") + text
            + QStringLiteral(" WHERE RDB$RELATION_NAME = ") + SQLStringLiteral(table, dbInterBase)
            + QStringLiteral(" AND RDB$FIELD_NAME = ") + SQLStringLiteral(o->ObjName(), dbInterBase);
    for (const Place& p : places)
        if (p.kind == o->ObjType())
            return QStringLiteral("UPDATE ") + QLatin1String(p.table) + QStringLiteral(" SET RDB$DESCRIPTION = ") + text
                + QStringLiteral(" WHERE ") + QLatin1String(p.nameColumn) + QStringLiteral(" = ")
                + SQLStringLiteral(o->ObjName(), dbInterBase);
    return QString();
}

} // namespace

// Chooses the way to store a description by dialect: an extended property on SQL Server, an update
// of the system tables on InterBase where that mode is set, and COMMENT ON for the rest. An empty
// result means that there is no statement for this combination of kind and dialect. MySQL falls
// into that group here, as DescriptionDef handles it by itself.
QString OtherDialectDescriptionDef(const TDbObj* o, const QString& ownerName)
{
    const TDatabaseType db = o->DatabaseType();
    const QString table = ownerTable(o, ownerName);
    if (db == dbMSSQL)
        return o->Objs() ? msDescription(o, table, o->Objs()->MSSQLServerOptions()) : QString();
    // Firebird 3 keeps its system tables read-only: there COMMENT ON is the only way.
    if (db == dbInterBase && o->UpdateDescriptionMode() == udSysTables
        && !(o->Objs() && o->Objs()->IBServerOptions().SQLServerVersion == st_Firebird_30))
        return interBaseSysTableUpdate(o, table);
    if (db != dbOracle && db != dbPostgreSQL && db != dbDB2 && db != dbInterBase && db != dbSybaseASA)
        return QString();
    const TDbObject kind = o->ObjType();
    // A column's name is appended to its table further down, so it must come without any owner.
    // The other kinds use the full name, which brings its schema along where the dialect has one.
    const QString name = kind == dboField ? o->QuoteIdent(o->ObjName()) : o->ObjFullName();
    auto qualifiedTable = [&]() {
        // The table of a column or a sub-object, with the object's schema, else its table's.
        QString schema = o->Schema();
        if (schema.isEmpty()) {
            if (auto* f = dynamic_cast<const TFldData*>(o); f && f->OwnObj)
                schema = f->OwnObj->Schema();
            else if (auto* t = dynamic_cast<const TTrgData*>(o); t && t->OwnObj())
                schema = t->OwnObj()->Schema();
        }
        // InterBase gets no schema prefix even if one is set on the object.
        return (schema.isEmpty() || db == dbInterBase ? QString() : o->QuoteIdent(schema) + QLatin1Char('.'))
            + o->QuoteIdent(table);
    };
    QString target;
    switch (kind) {
    case dboTable:
        target = QStringLiteral("TABLE ") + name;
        break;
    case dboView:
        // Oracle and DB2 comment on a view as on a table.
        target = (db == dbOracle || db == dbDB2 ? QStringLiteral("TABLE ") : QStringLiteral("VIEW ")) + name;
        break;
    case dboField:
        if (table.isEmpty())
            return QString();
        target = QStringLiteral("COLUMN ") + qualifiedTable() + QLatin1Char('.') + name;
        break;
    default:
        break;
    }
    // For Oracle just tables, views and columns are commented on; any other kind keeps an empty
    // target and ends without a statement.
    if (target.isEmpty() && db != dbOracle) {
        switch (kind) {
        case dboIndex:
            target = QStringLiteral("INDEX ") + name;
            break;
        case dboProcedure: {
            auto* p = dynamic_cast<const TPrcData*>(o);
            const bool func = p && p->Func;
            target = (func ? QStringLiteral("FUNCTION ") : QStringLiteral("PROCEDURE ")) + name;
            // PostgreSQL allows several routines of the same name and tells them apart by their
            // arguments, so the name alone could be ambiguous.
            if (db == dbPostgreSQL && p)
                target += QLatin1Char('(') + p->ParamList(true) + QLatin1Char(')');
            break;
        }
        case dboTrigger:
            // In PostgreSQL a trigger name is unique within its table only, so the table has to be
            // named and the trigger itself takes no schema.
            if (db == dbPostgreSQL)
                target = QStringLiteral("TRIGGER ") + o->QuoteIdent(o->ObjName()) + QStringLiteral(" ON ") + qualifiedTable();
            else
                target = QStringLiteral("TRIGGER ") + name;
            break;
        case dboDomain:
            if (db == dbPostgreSQL || db == dbInterBase)
                target = QStringLiteral("DOMAIN ") + name;
            else if (db == dbDB2)
                target = QStringLiteral("TYPE ") + name;
            break;
        case dboGenerator:
            if (db == dbInterBase)
                target = QStringLiteral("GENERATOR ") + name;
            else if (db == dbPostgreSQL || db == dbDB2)
                target = QStringLiteral("SEQUENCE ") + name;
            break;
        case dboException:
            if (db == dbInterBase)
                target = QStringLiteral("EXCEPTION ") + name;
            break;
        case dboFunction:
            if (db == dbInterBase)
                target = QStringLiteral("EXTERNAL FUNCTION ") + name;
            break;
        case dboRole:
            if (db == dbInterBase || db == dbPostgreSQL)
                target = QStringLiteral("ROLE ") + name;
            break;
        case dboSchema:
            if (db == dbPostgreSQL || db == dbDB2)
                target = QStringLiteral("SCHEMA ") + name;
            break;
        default:
            // The two dialects place the table differently: PostgreSQL writes the constraint's
            // name followed by ON and the table, DB2 writes table, dot, name. Without a known
            // table neither form can be built.
            if (isConstraintKind(kind) && !table.isEmpty()) {
                if (db == dbPostgreSQL)
                    target = QStringLiteral("CONSTRAINT ") + o->QuoteIdent(o->ObjName()) + QStringLiteral(" ON ")
                        + qualifiedTable();
                else if (db == dbDB2)
                    target = QStringLiteral("CONSTRAINT ") + qualifiedTable() + QLatin1Char('.') + o->QuoteIdent(o->ObjName());
            }
        }
    }
    if (target.isEmpty())
        return QString();
    return QStringLiteral("COMMENT ON ") + target + QStringLiteral(" IS ") + SQLStringLiteral(o->Description(), db);
}

// Gives an empty text for excluded objects and when descriptions are not compared. On MySQL a
// table is the one kind served here, through its COMMENT option. Whether the description itself is
// empty is not tested; CreateDependDef does that before it calls AddDescription.
QString TDbObj::DescriptionDef() const
{
    if (CompExclude || !coIn(CompareObjects(), coDescription))
        return QString();
    if (DatabaseType() != dbMySQL)
        return OtherDialectDescriptionDef(this, QString());
    if (fObjType == dboTable)
        return QStringLiteral("ALTER TABLE ") + QuoteIdent(fObjName) + QStringLiteral(" COMMENT = ")
            + SQLStringLiteral(fDescription, dbMySQL);
    return QString();
}

// Builds the key under which an object is looked up in the other container's lists, as
// DropDependDef does. Dialects with a schema in the key give schema.name with the full name; the
// others use the name without the database prefix, so that equal objects under different prefixes
// still meet.
QString TDbObj::ObjKeyDef() const
{
    const TDatabaseType dt = DatabaseType();
    if (dt == dbMSSQL) {
        QString k = fObjName;
        if (!Schema().isEmpty())
            k = Schema() + QLatin1Char('.') + k;
        return k;
    }
    if (dt == dbSybaseASA || dt == dbOracle || dt == dbDB2)
        return Schema().isEmpty() ? fObjName : Schema() + QLatin1Char('.') + fObjName;
    return ShortObjName();
}

// With the prefix a_ the name a_user becomes user; a name that does not start with exactly this
// prefix, letter case included, stays whole. A name equal to the prefix becomes empty.
QString TDbObj::ShortObjName() const
{
    const QString prefix = db_prefix();
    if (!prefix.isEmpty() && fObjName.startsWith(prefix))
        return fObjName.mid(prefix.size());
    return fObjName;
}

// Exchanges the prefix of this side for that of the linked container: with a_ here and b_ there,
// a_user becomes b_user.
QString TDbObj::RefObjName() const
{
    if (fObjs && fObjs->LinkedObjs())
        return fObjs->LinkedObjs()->db_prefix() + ShortObjName();
    return ShortObjName();
}

// Gives the quoted name as it stands in statements. On Sybase ASA tables, procedures and views
// always get an owner, DBA if none is known. In the schema dialects a column stays unqualified,
// since its schema belongs to the table.
QString TDbObj::ObjFullName() const
{
    switch (DatabaseType()) {
    case dbSybaseASA:
        if (fObjType == dboTable || fObjType == dboProcedure || fObjType == dboView)
            return (Dialect().OwnUser.isEmpty() ? QStringLiteral("DBA") : QuoteIdent(Dialect().OwnUser)) + QLatin1Char('.') + QuoteIdent(fObjName);
        return QuoteIdent(fObjName);
    case dbOracle:
    case dbMSSQL:
    case dbPostgreSQL:
    case dbDB2:
        if (fObjType == dboField || Schema().isEmpty())
            return QuoteIdent(fObjName);
        return QuoteIdent(Schema()) + QLatin1Char('.') + QuoteIdent(fObjName);
    default:
        return QuoteIdent(fObjName);
    }
}

TDatabaseType TDbObj::DatabaseType() const
{
    return fObjs ? fObjs->DatabaseType() : dbAbstract;
}

TCmpObjSetType TDbObj::CompareObjects() const
{
    return fObjs ? fObjs->CompareObjects() : cmpAllObjects;
}

TCustomSQLExec* TDbObj::SQLExec() const
{
    return fObjs ? fObjs->SQLExec() : nullptr;
}

// A choice exists for InterBase alone; udDescribe for all others keeps OtherDialectDescriptionDef
// on its COMMENT ON path.
TUpdateDescriptionType TDbObj::UpdateDescriptionMode() const
{
    if (DatabaseType() == dbInterBase && fObjs)
        return fObjs->IBServerOptions().IBCompareOptions.UpdateDescriptionMode;
    return udDescribe;
}

QString TDbObj::db_prefix() const
{
    return fObjs ? fObjs->db_prefix() : QString();
}

// True while another object that still exists is tied to this one by an active entry, which means
// it is still in use. Entries pointing back to the object itself do not count.
bool TDbObj::UseInActive() const
{
    for (int i = 0; i < fUseIn.Count(); ++i) {
        auto* d = fUseIn.Objects(i);
        if (d && d->Active && d->Obj && d->Obj != this && d->Obj->ObjCreated())
            return true;
    }
    return false;
}

// The counterpart of UseInActive: true while something this object needs has not been created yet.
bool TDbObj::UseOfActive() const
{
    for (int i = 0; i < fUseOf.Count(); ++i) {
        auto* d = fUseOf.Objects(i);
        if (d && d->Active && d->Obj && d->Obj != this && !d->Obj->ObjCreated())
            return true;
    }
    return false;
}

void TDbObj::ReportError(const QString& text) const
{
    if (fObjs)
        fObjs->DoError(text, const_cast<TDbObj*>(this));
    else
        EngineShowMessage(text);
}

// Returns nullptr when there is no statement list. The walks below do not look at the result, so
// they go on and set the created flags without one.
TStatement* TDbObj::AddStatement(const QString& aText, TStatType aTyp, const QString& aObjName,
    TDbObject aObjType, TDbOperation aOperation, const QString& aOwnName) const
{
    TCustomSQLExec* exec = SQLExec();
    if (!exec)
        return nullptr;
    return exec->Add(aText, aTyp, aObjName, aObjType, aOperation, aOwnName);
}

void TDbObj::AddComment(const QString& comment) const
{
    if (TCustomSQLExec* exec = SQLExec())
        exec->AddComment(comment);
}

// Writes the CREATE of this object after those of the objects it needs. If view V2 reads from view
// V1 and neither exists, the call for V2 enters DoBeforeCreate, which calls V1 first, so the
// script holds V1 and then V2. Two objects that need each other do not recurse forever, because
// the second visit finds fInWalk set and returns.
void TDbObj::CreateDependDef()
{
    if (fInWalk)
        return;
    fInWalk = true;
    DoBeforeCreate();
    // Tested after DoBeforeCreate and not at the start, so an existing object still has its
    // missing prerequisites created but gets no second CREATE.
    if (!ObjCreated()) {
        if (fObjType == dboProcedure || fObjType == dboTrigger) {
            AddStatement(CreateDef(), fObjType == dboProcedure ? stProcedure : stTrigger, fObjName,
                fObjType, odbCreate, QString());
        } else {
            AddStatement(CreateDef(), stStatement, fObjName, fObjType, odbCreate, OwnerNameForStatement());
        }
        SetObjCreated(true);
        // A column, and the kinds whose create step has no description pass of its own, are
        // described as soon as they are made (a re-created object has lost its description).
        const bool describedHere = fObjType == dboField || fObjType == dboDomain || fObjType == dboException
            || fObjType == dboTrigger || fObjType == dboProcedure;
        if (coIn(CompareObjects(), coDescription) && describedHere && !fDescription.isEmpty()) {
            if (TCustomSQLExec* exec = SQLExec())
                exec->AddDescription(this);
        }
    }
    DoAfterCreate();
    fInWalk = false;
}

// Writes the DROP of this object after dealing with what depends on it. An object that does not
// exist, or whose walk is already running, is left alone.
void TDbObj::DropDependDef()
{
    if (!ObjCreated() || fInWalk)
        return;
    // Applies to an object outside the master container. Dropping a table would lose its rows, so
    // a table or generator that the master also has is kept; views, routines and other kinds can
    // be dropped and created again, and pass without this test.
    if (fObjs && (fObjType == dboTable || fObjType == dboGenerator)) {
        TCustomObjs* master = fObjs->ObjsMaster();
        if (master && master != fObjs) {
            const TObjStringList& list = fObjType == dboTable ? master->Tbl : master->Gnr;
            // The key leaves out the database prefix in dialects that use one, so the same table
            // is found in the master even if the prefixes differ.
            const int same = list.IndexOf(ObjKeyDef());
            // A table the master keeps stays, unless one of the two is a sequence and the
            // other is not.
            auto* kept = same >= 0 ? dynamic_cast<TTblData*>(list.Objects(same)) : nullptr;
            auto* self = dynamic_cast<TTblData*>(this);
            if (same >= 0 && !(kept && self && kept->IsSequence() != self->IsSequence()))
                return;
        }
    }
    // Set after the early returns above, which would otherwise leave the object locked for later
    // walks.
    fInWalk = true;
    DoBeforeDrop();
    // Asked again because dealing with the dependents can change created flags, and a DROP for an
    // object already marked as gone would fail.
    if (ObjCreated()) {
        if (fObjType == dboTable) {
            // The columns disappear together with their table. Clearing their flags, and through
            // SetObjCreated those of their counterparts, keeps later steps from treating them as
            // existing.
            auto* t = static_cast<TTblData*>(this);
            for (int i = 0; i < t->FieldCount(); ++i)
                t->Field(i)->SetObjCreated(false);
        } else if (fObjType == dboView) {
            auto* v = static_cast<TViwData*>(this);
            for (int i = 0; i < v->Flds.Count(); ++i)
                if (TDbObj* f = v->Flds.Objects(i))
                    f->SetObjCreated(false);
        }
        // An object without a name of its own is filed in the statement list under the name the
        // system gave it.
        const QString name = fObjName.isEmpty() ? Dialect().SysName : fObjName;
        AddStatement(DropDef(), stStatement, name, fObjType, odbDrop, OwnerNameForStatement());
        SetObjCreated(false);
    }
    DoAfterDrop();
    fInWalk = false;
}

// Goes through the objects that use this one and removes whatever would stand in the way of the
// drop. Views are dropped, computed columns are dropped if this object is a view, routines are
// passed to EmptyBeforeUsedDrops, and grants are just marked. Each handled entry is deactivated
// before the call into the dependent, so a walk that returns here does not repeat it.
void TDbObj::DoBeforeDrop()
{
    auto* thisFld = fObjType == dboField ? static_cast<TFldData*>(this) : nullptr;
    for (int i = 0; i < fUseIn.Count(); ++i) {
        auto* d = fUseIn.Objects(i);
        if (!d || !d->Obj)
            continue;
        TDbObj* dep = d->Obj;
        // A column's own table may be listed among its users. The table survives the drop of the
        // column, so this entry is put aside.
        if (thisFld && dep->ObjType() == dboTable && dep->ObjName() == thisFld->OwnName) {
            d->Active = false;
            continue;
        }
        // An existing view is made active again even if an earlier walk had dealt with it, since
        // it may have been created anew in between and would have to go once more. Other
        // dependents stay inactive once handled.
        if (dep->ObjType() == dboView && dep->ObjCreated())
            d->Active = true;
        else if (!dep->ObjCreated())
            d->Active = false;
        if (!d->Active)
            continue;
        // MySQL is left out because its server does not tie stored routines to the tables they
        // name, so a routine does not block the drop.
        if (DatabaseType() != dbMySQL && (dep->ObjType() == dboProcedure || dep->ObjType() == dboTrigger)) {
            d->Active = false;
            dep->EmptyBeforeUsedDrops(this);
        } else if (dep->ObjType() == dboView) {
            d->Active = false;
            dep->DropDependDef();
            // DropDependDef can return early, so the flag is cleared here too and the view counts
            // as gone either way.
            dep->SetObjCreated(false);
        } else if (fObjType == dboView && dep->ObjType() == dboField && static_cast<TFldData*>(dep)->Computed()) {
            d->Active = false;
            dep->DropDependDef();
        } else if (dep->ObjType() == dboGrant) {
            // No statement is written for a grant; with its flag cleared it counts as not yet
            // made.
            d->Active = false;
            dep->SetObjCreated(false);
        }
    }
}

void TDbObj::DoAfterDrop()
{
    SetObjCreated(false);
}

// Has the missing tables, columns and views that this object uses created first. Other kinds, such
// as procedures, are not followed, and their entries stay active.
void TDbObj::DoBeforeCreate()
{
    if (fObjType == dboField) {
        auto* f = static_cast<TFldData*>(this);
        for (int i = 0; i < fUseOf.Count(); ++i) {
            auto* d = fUseOf.Objects(i);
            // Without this a column would ask for the creation of its own table before itself.
            if (d && d->Obj && d->Obj->ObjType() == dboTable && d->Obj->ObjName() == f->OwnName)
                d->Active = false;
        }
    }
    for (int i = 0; i < fUseOf.Count(); ++i) {
        auto* d = fUseOf.Objects(i);
        if (!d || !d->Active || !d->Obj)
            continue;
        TDbObj* used = d->Obj;
        if (used->ObjType() == dboTable) {
            // A table's entry is closed whether or not the table exists, whereas entries for
            // columns and views are closed when the object is missing and is about to be created.
            d->Active = false;
            // A table can use itself, for example through a foreign key to its own rows, and must
            // not wait for its own creation.
            if (fObjType == dboTable && used->ObjName() == fObjName)
                continue;
            if (!used->ObjCreated())
                used->CreateDependDef();
        } else if (!used->ObjCreated() && used->ObjType() == dboField) {
            d->Active = false;
            auto* uf = static_cast<TFldData*>(used);
            // A table's own columns come with its CREATE TABLE, so they need no statement of their
            // own beforehand.
            if (fObjType == dboTable && uf->OwnName == fObjName)
                continue;
            used->CreateDependDef();
        } else if (used->ObjType() == dboView && !used->ObjCreated()) {
            d->Active = false;
            if (fObjType == dboView && used->ObjName() == fObjName)
                continue;
            used->CreateDependDef();
        }
    }
}

// Also reached for an object that existed before the walk, where setting the flag again changes
// nothing on this side but brings the counterpart into line.
void TDbObj::DoAfterCreate()
{
    SetObjCreated(true);
}

