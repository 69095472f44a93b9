// Constraint texts of the dialects other than MySQL: the table and referenced table with their
// schema or owner, the clauses each dialect adds, the drops by constraint name or, for an
// unnamed constraint, the dialect's own form, and the names servers generate.
#include "sync/engine/CtrData.h"
#include "sync/engine/CustomObjs.h"

#include <QRegularExpression>

// Qualifies the quoted table name by dialect: ASA takes the owner from OwnUser, while Oracle, SQL
// Server and PostgreSQL take the schema. An empty owner or schema gives the bare name, with no
// leading dot, and so does a dialect that is not listed.
QString TCtrData::OtherDialectTable() const
{
    const QString table = QuoteIdent(fTblName);
    switch (DatabaseType()) {
    case dbSybaseASA: {
        const QString owner = Dialect().OwnUser;
        return owner.isEmpty() ? table : QuoteIdent(owner) + QLatin1Char('.') + table;
    }
    case dbOracle:
    case dbMSSQL:
    case dbPostgreSQL:
        return Schema().isEmpty() ? table : QuoteIdent(Schema()) + QLatin1Char('.') + table;
    default:
        return table;
    }
}

// The prefix has other sources than in OtherDialectTable: ASA reads RefUser and SQL Server reads
// RefSchema, both from the dialect block, so a key can point into another owner's or schema's
// table. An empty prefix gives the bare table name.
QString TCtrData::OtherDialectRefTable() const
{
    const QString table = QuoteIdent(fRefTblName);
    QString prefix;
    switch (DatabaseType()) {
    case dbSybaseASA: prefix = CtrDialect().RefUser; break;
    case dbMSSQL: prefix = CtrDialect().RefSchema; break;
    case dbPostgreSQL:
    case dbOracle: prefix = Schema(); break;
    default: break;
    }
    return prefix.isEmpty() ? table : QuoteIdent(prefix) + QLatin1Char('.') + table;
}

// Builds the text from left to right: the optional CONSTRAINT name, the clause of the kind, then
// the deferrable and table space parts that can follow whichever kind it is. forField matters for
// defaults alone, where it can suppress the FOR part.
QString TCtrData::OtherDialectConstraintDef(bool forField) const
{
    const TDatabaseType type = DatabaseType();
    const TCtrDialectFields& d = CtrDialect();
    QString s;
    if (!ObjName().isEmpty())
        s += QStringLiteral("CONSTRAINT ") + QuoteIdent(ObjName()) + QLatin1Char(' ');
    // InterBase names the index behind a key; the others take a trailing clause as it stands.
    auto usingIndex = [&]() {
        if (UsingIndex.isEmpty())
            return QString();
        // InterBase gets UsingIndex as an identifier, quoted on a line of its own. In the last
        // return the same field is appended unquoted, since there it holds a whole clause and
        // quoting would turn that into a name.
        if (type == dbInterBase)
            return QStringLiteral("\r\n") + (UsingDescIndex ? QStringLiteral("USING DESC INDEX ") : QStringLiteral("USING INDEX "))
                + QuoteIdent(UsingIndex);
        return QLatin1Char(' ') + UsingIndex.str();
    };
    switch (fCtType) {
    case ctFKey: {
        s += QStringLiteral("FOREIGN KEY ");
        if (type == dbSybaseASA && !d.FkRoleName.isEmpty())
            s += QuoteIdent(d.FkRoleName) + QLatin1Char(' ');
        s += QLatin1Char('(') + FieldsSeq() + QStringLiteral(") REFERENCES ") + OtherDialectRefTable();
        // Without referenced columns the list is left out altogether, because empty parentheses
        // would not parse.
        if (!RefFldsSeq().isEmpty())
            s += QStringLiteral(" (") + RefFldsSeq() + QLatin1Char(')');
        // InterBase servers with an on-disk structure before 9 know no referential actions.
        const int ods = fObjs ? fObjs->IBServerOptions().IBDatabaseOptions.ODSMajorVersion : 0;
        // An unknown version counts as able: 0, which also stands for a missing container, gives
        // true, 8 gives false and 9 gives true. The test applies to InterBase alone.
        const bool actions = type != dbInterBase || ods < 1 || ods > 8;
        // Oracle has no ON UPDATE and deletes by CASCADE or SET NULL only; DB2 updates by
        // NO ACTION or RESTRICT only; ASE has no referential actions. An action the dialect
        // lacks stays in the text as a comment.
        const auto taken = [type](bool update, TUDAction a) {
            switch (type) {
            case dbOracle: return !update && (a == udaCascade || a == udaNull);
            case dbDB2: return !update || a == udaRestrict;
            case dbSybaseASE: return false;
            default: return true;
            }
        };
        const auto action = [&](bool update, TUDAction a) {
            // NO ACTION is the default behaviour, so it is not written. On an old InterBase
            // structure the action vanishes completely, unlike one that taken() refuses, which
            // stays visible as a comment.
            if (!actions || a == udaNoAction)
                return;
            const QString text = (update ? QStringLiteral("ON UPDATE ") : QStringLiteral("ON DELETE ")) + ForeignKeyActionText(a);
            s += taken(update, a) ? QLatin1Char(' ') + text : QStringLiteral(" /* ") + text + QStringLiteral(": not in this dialect */");
        };
        action(true, OnUpdate);
        action(false, OnDelete);
        if (d.NotForReplication)
            s += QStringLiteral(" NOT FOR REPLICATION");
        if (d.CheckOnCommit)
            s += QStringLiteral(" CHECK ON COMMIT");
        s += usingIndex();
        break;
    }
    case ctCheck:
        s += QStringLiteral("CHECK");
        if (d.NotForReplication)
            s += QStringLiteral(" NOT FOR REPLICATION");
        // Body brings its own parentheses, so none are added here.
        s += Body();
        break;
    case ctPKey:
        s += QStringLiteral("PRIMARY KEY ");
        // SQL Server clusters a primary key unless told otherwise, so there the unclustered case
        // must be spelled out. ASA gets the word when the flag is set.
        if (type == dbSybaseASA && d.Clustered)
            s += QStringLiteral("CLUSTERED ");
        else if (type == dbMSSQL && !d.Clustered)
            s += QStringLiteral("NONCLUSTERED ");
        s += QLatin1Char('(') + FieldsSeq() + QLatin1Char(')') + usingIndex();
        break;
    case ctUnique:
        s += QStringLiteral("UNIQUE ");
        // The reverse of the primary key: SQL Server makes a unique key nonclustered by default,
        // so CLUSTERED is the case that needs writing.
        if (type == dbMSSQL && d.Clustered)
            s += QStringLiteral("CLUSTERED ");
        s += QLatin1Char('(') + FieldsSeq() + QLatin1Char(')') + usingIndex();
        break;
    case ctReferences:
        s += QStringLiteral("REFERENCES ") + OtherDialectRefTable();
        if (!RefFldsSeq().isEmpty())
            s += QLatin1Char('(') + RefFldsSeq() + QLatin1Char(')');
        break;
    case ctDefault:
        if (type == dbMSSQL || type == dbSybaseASE) {
            s += QStringLiteral("DEFAULT ") + Body();
            // A default inside a column definition already belongs to that column, so FOR is
            // dropped when forField is set and Flds has exactly one entry. In an ALTER TABLE
            // statement forField is false and FOR names the column.
            if (!Flds.IsEmpty() && !(forField && Flds.Count() == 1))
                s += QStringLiteral(" FOR ") + FieldsSeq();
        }
        break;
    default:
        break;
    }
    if (d.DeferrableInitiallyDeferred)
        s += QStringLiteral("\r\nDEFERRABLE INITIALLY DEFERRED");
    const QString ts = d.TblSpace.Def();
    if (!ts.isEmpty())
        s += QStringLiteral("\r\n") + ts;
    return s;
}

QString TCtrData::OtherDialectDef() const
{
    // Oracle sets not-null by modifying the column, not by adding a table constraint. Column C
    // with the constraint name N becomes MODIFY ("C" CONSTRAINT "N" NOT NULL), given double quotes
    // as the quoting, and the first entry of Flds is the one used.
    if (fCtType == ctNotNull && DatabaseType() == dbOracle && !Flds.IsEmpty())
        return QStringLiteral("ALTER TABLE ") + OtherDialectTable() + QStringLiteral(" MODIFY (") + QuoteIdent(Flds.Strings(0))
            + (ObjName().isEmpty() ? QString() : QStringLiteral(" CONSTRAINT ") + QuoteIdent(ObjName())) + QStringLiteral(" NOT NULL)");
    return QStringLiteral("ALTER TABLE ") + OtherDialectTable() + QStringLiteral(" ADD ") + OtherDialectConstraintDef(false);
}

QString TCtrData::OtherDialectDropDef() const
{
    const QString table = OtherDialectTable();
    // A constraint whose generated name was moved away by the CheckSysName methods has an empty
    // ObjName, yet the server still knows it by that name. SysName therefore lets it be dropped by
    // name like the others.
    const QString name = ObjName().isEmpty() ? Dialect().SysName.str() : ObjName();
    if (!name.isEmpty())
        return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" DROP CONSTRAINT ") + QuoteIdent(name);
    // With no name at all, the script first shows the definition as a comment. That definition can
    // itself contain a comment, written for an unsupported referential action, so it passes
    // through CommentSafe before it is wrapped; a bare closing mark inside would end the outer
    // comment early.
    QString s = QStringLiteral("/* drop constraint: ") + CommentSafe(OtherDialectDef()) + QStringLiteral(" */\r\n");
    if (DatabaseType() == dbSybaseASA) {
        s += QStringLiteral("ALTER TABLE ") + table;
        // ASA can drop an unnamed constraint by its kind. A foreign key is identified by its role
        // name, or by the referenced table's name when no role was given.
        switch (fCtType) {
        case ctPKey: return s + QStringLiteral(" DROP PRIMARY KEY");
        case ctUnique: return s + QStringLiteral(" DROP UNIQUE(") + FieldsSeq() + QLatin1Char(')');
        case ctFKey:
            return s + QStringLiteral(" DROP FOREIGN KEY ")
                + QuoteIdent(CtrDialect().FkRoleName.isEmpty() ? fRefTblName : CtrDialect().FkRoleName.str());
        default: return s + QStringLiteral(" DROP CHECK");
        }
    }
    // An unnamed InterBase primary key is removed through the system table. The table name is a
    // string literal here, not a quoted identifier, because it is compared with stored data. Other
    // unnamed constraints outside ASA yield just the comment.
    if (DatabaseType() == dbInterBase && fCtType == ctPKey)
        s += QStringLiteral("Delete from Rdb$Relation_Constraints\r\nwhere Rdb$Relation_Name = ")
            + SQLStringLiteral(fTblName, dbInterBase) + QStringLiteral("\r\nand Rdb$Constraint_Type = ")
            + SQLStringLiteral(QStringLiteral("PRIMARY KEY"), dbInterBase);
    return s;
}

namespace {

/// Moves a generated name out of the constraint's name, so it is matched by its text.
bool takeSysName(TCtrData* c, bool generated)
{
    if (!generated)
        return false;
    // The order matters: the name must be copied before it is cleared. OtherDialectDropDef later
    // reads it back from SysName.
    c->EditDialect().SysName = c->ObjName();
    c->SetObjName(QString());
    return true;
}

} // namespace

bool TCtrData::CheckSysName()
{
    const QString name = ObjName();
    if (name.isEmpty())
        return false;
    // The DB2 rule goes by form alone: SQL followed by fifteen more characters. The kind, table
    // and columns play no part.
    if (DatabaseType() == dbDB2)
        return takeSysName(this, name.size() == 18 && name.startsWith(QLatin1String("SQL")));
    if (DatabaseType() != dbPostgreSQL)
        return false;
    // The server's names: table_pkey, table_columns_key, table_columns_fkey, and table_check or
    // table_column_check for a check, each with a number after it when the name was taken.
    QString columns;
    // Column names are escaped because they become part of a regular expression, where a character
    // such as $ would otherwise act as an operator. Columns a and b give "_a_b", so a unique key
    // on table t is tested against ^t_a_b_key[0-9]*$, which accepts t_a_b_key and t_a_b_key1.
    for (int i = 0; i < Flds.Count(); ++i)
        columns += QLatin1Char('_') + QRegularExpression::escape(Flds.Strings(i));
    QString pattern;
    switch (fCtType) {
    case ctPKey: pattern = QStringLiteral("_pkey"); break;
    case ctUnique: pattern = columns + QStringLiteral("_key"); break;
    case ctFKey: pattern = columns + QStringLiteral("_fkey"); break;
    // The middle part is optional, as the server may or may not put a column name there: for table
    // orders, both orders_check and orders_qty_check2 match.
    case ctCheck: pattern = QStringLiteral("(_[^.]+)?_check"); break;
    default: return false;
    }
    // The anchors at both ends make the whole name count, so orders_pkey1 is taken as generated
    // but orders_pkey_old keeps its name and is matched by it.
    const QRegularExpression generated(QLatin1Char('^') + QRegularExpression::escape(fTblName) + pattern + QStringLiteral("[0-9]*$"));
    return takeSysName(this, generated.match(name).hasMatch());
}

// The prefix must fit the constraint's own kind, so a unique key named PK__ and so on keeps its
// name. Kinds without a prefix here are left unchanged.
bool TCtrData::MSSQLCheckSysName()
{
    const QString name = ObjName();
    QString prefix;
    switch (fCtType) {
    case ctPKey: prefix = QStringLiteral("PK__"); break;
    case ctUnique: prefix = QStringLiteral("UQ__"); break;
    case ctFKey: prefix = QStringLiteral("FK__"); break;
    case ctDefault: prefix = QStringLiteral("DF__"); break;
    default: return false;
    }
    // Older servers end the name in "__" and eight hexadecimal digits, SQL Server 2005 and later
    // in "__" and sixteen (PK__orders__3213E83F0AD2A005).
    static const QRegularExpression tail(QStringLiteral("__([0-9A-F]{8}|[0-9A-F]{16})$"));
    // The tail may share its underscores with the prefix: PK__0AD2A005 passes as well as
    // PK__orders__0AD2A005. The digits must be upper case, and a tail of, say, ten digits fits
    // neither length.
    return takeSysName(this, name.startsWith(prefix) && name.size() >= 10 && tail.match(name).hasMatch());
}

bool TCtrData::ASECheckSysName()
{
    return MSSQLCheckSysName();
}
