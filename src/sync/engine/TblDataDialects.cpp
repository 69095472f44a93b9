// CREATE TABLE of the dialects other than MySQL.
#include "sync/engine/CtrData.h"
#include "sync/engine/FldData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/SqlText.h"
#include "sync/engine/TblData.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

/// A list of names separated by commas, each quoted.
QString quotedList(const TDbObj* o, const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << o->QuoteIdent(n.trimmed());
    return out.join(QStringLiteral(", "));
}

/// A name that may carry its schema ("schema.name"), each part quoted.
QString quotedPath(const TDbObj* o, const QString& name)
{
    QStringList out;
    for (const QString& n : name.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        out << o->QuoteIdent(n.trimmed());
    return out.join(QLatin1Char('.'));
}

/// The text inside one pair of parentheses (the pair itself taken off when it encloses all).
QString unparenthesised(const QString& text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')')))
        return t.mid(1, t.size() - 2).trimmed();
    return t;
}

} // namespace

bool TTblData::KeysInCreate() const
{
    const TDatabaseType db = DatabaseType();
    if (db == dbMySQL || db == dbAbstract)
        return true;
    // A table made from a query takes no column or key definitions.
    return TblDialect().AsSelect.isEmpty() || !(db == dbOracle || db == dbPostgreSQL || db == dbDB2);
}

QString TTblData::OtherDialectCreateDef() const
{
    const TDatabaseType db = DatabaseType();
    const TTblDialectFields& d = TblDialect();
    for (const QString* text : {&d.AsSelect.str(), &d.Storage.str(), &d.Partition2.str()})
        if (!text->isEmpty() && !sqltext::IsSafeExpression(*text))
            return QString();

    QString s = QStringLiteral("CREATE ");
    if (d.GlobalTemporary && (db == dbInterBase || db == dbOracle || db == dbDB2 || db == dbSybaseASA))
        s += QStringLiteral("GLOBAL TEMPORARY ");
    s += QStringLiteral("TABLE ") + ObjFullName();
    if (db == dbInterBase && !d.ExternalFile.isEmpty())
        s += QStringLiteral(" EXTERNAL FILE ") + SQLStringLiteral(d.ExternalFile, dbInterBase);

    // A table made from a query: its columns and keys come from the query.
    const bool fromQuery = !KeysInCreate();
    if (fromQuery) {
        if (db == dbDB2)
            return s + QStringLiteral(" AS (") + unparenthesised(d.AsSelect) + QStringLiteral(") WITH NO DATA");
        return s + QStringLiteral(" AS") + CrLf + d.AsSelect;
    }

    // A typed table (Oracle object table, PostgreSQL and DB2 typed table) takes its columns
    // from the type; only its keys are stated.
    const bool typed = !d.OfType.isEmpty() && (db == dbOracle || db == dbPostgreSQL || db == dbDB2);
    if (typed)
        s += QStringLiteral(" OF ") + quotedPath(this, d.OfType);
    QStringList items;
    if (!typed)
        for (int i = 0; i < FieldCount(); ++i)
            if (!(Field(i)->Computed() && SkipComputedDef()))
                items << Field(i)->Def();
    if (auto* objs = dynamic_cast<TObjs*>(fObjs))
        for (TCtrData* c : objs->TableConstraints(ObjName()))
            if (c->ctType() == ctPKey || c->ctType() == ctUnique)
                items << c->ConstraintDef(false);
    if (!items.isEmpty() || !typed)
        s += QLatin1Char('(') + items.join(QStringLiteral(",") + CrLf) + QLatin1Char(')');

    if (db == dbPostgreSQL && d.WithOids)
        s += QStringLiteral(" WITH OIDS");
    if (d.GlobalTemporary && d.TblOnCommit != tocUnknown
        && (db == dbInterBase || db == dbOracle || db == dbDB2 || db == dbSybaseASA))
        s += d.TblOnCommit == tocDelete ? QStringLiteral(" ON COMMIT DELETE ROWS") : QStringLiteral(" ON COMMIT PRESERVE ROWS");

    if (db == dbOracle) {
        // Physical properties: a cluster, or the segment attributes; then the LOB storage, the
        // nested table storage and the partitions.
        if (!d.ClusterName.isEmpty()) {
            s += CrLf + QStringLiteral("CLUSTER ") + QuoteIdent(d.ClusterName) + QStringLiteral(" (")
                + quotedList(this, d.ClusterFlds) + QLatin1Char(')');
        } else {
            if (!d.TableSpace.isEmpty())
                s += CrLf + QStringLiteral("TABLESPACE ") + QuoteIdent(d.TableSpace);
            const QString attributes = d.TblSpace.Def();
            if (!attributes.isEmpty())
                s += CrLf + attributes;
            if (!d.Storage.isEmpty())
                s += CrLf + QStringLiteral("STORAGE (") + unparenthesised(d.Storage) + QLatin1Char(')');
            if (d.NoLogging)
                s += CrLf + QStringLiteral("NOLOGGING");
            if (d.Compress)
                s += CrLf + QStringLiteral("COMPRESS");
        }
        if (!d.Lob.isEmpty()) {
            s += CrLf + QStringLiteral("LOB (") + quotedList(this, unparenthesised(d.Lob)) + QLatin1Char(')');
            if (!d.StoreAs.isEmpty())
                s += QStringLiteral(" STORE AS ") + QuoteIdent(d.StoreAs);
        }
        if (!d.NestedTable.isEmpty() && !d.NestedTableExpr.isEmpty())
            s += CrLf + QStringLiteral("NESTED TABLE ") + QuoteIdent(d.NestedTable) + QStringLiteral(" STORE AS ")
                + QuoteIdent(d.NestedTableExpr);
        if (!d.Partition1.isEmpty())
            s += CrLf + QStringLiteral("PARTITION BY RANGE (") + quotedList(this, unparenthesised(d.Partition1)) + QLatin1Char(')')
                + (d.Partition2.isEmpty() ? QString() : CrLf + QLatin1Char('(') + unparenthesised(d.Partition2) + QLatin1Char(')'));
    }
    return s;
}
