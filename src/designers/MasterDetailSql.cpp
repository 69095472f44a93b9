/*
 * Works out how two tables of the current database are joined and writes the queries that browse
 * them. Link yields two parallel lists, where position i of KeyFields belongs to position i of
 * RefFields; DetailSQL then takes the key fields together with the master row's values in that
 * same order. Link may read the catalogue twice, once for each direction of the reference. Nothing
 * is caught here, so query errors reach the caller.
 */
#include "designers/MasterDetailSql.h"

#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

namespace {

// The column is found by name, so its position in the server's output does not matter. A missing
// or closed session gives an empty list, whereas foreignKeys needs a connected one.
QStringList column(TMyConnection* session, const QString& sql, const QString& field)
{
    QStringList out;
    if (!session || !session->Connected())
        return out;
    TMyQuery q(session);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.Open();
    const int index = q.FieldByName(field).Index();
    for (int r = 0; r < q.RecordCount(); ++r)
        out << q.StringValue(r, index);
    return out;
}

/// The foreign keys of `child` referencing `parent` in the current database, as column pairs
/// (child columns, parent columns) in key order.
QList<TMasterDetailLink> foreignKeys(TMyConnection* session, const QString& child, const QString& parent)
{
    TMyQuery q(session);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("select CONSTRAINT_NAME, COLUMN_NAME, REFERENCED_COLUMN_NAME "
                            "from information_schema.KEY_COLUMN_USAGE "
                            "where TABLE_SCHEMA = database() and REFERENCED_TABLE_SCHEMA = database() "
                            "and TABLE_NAME = %1 and REFERENCED_TABLE_NAME = %2 "
                            "order by CONSTRAINT_NAME, ORDINAL_POSITION")
                 .arg(session->QuoteString(child), session->QuoteString(parent)));
    q.Open();
    QList<TMasterDetailLink> keys;
    QString constraint;
    for (int r = 0; r < q.RecordCount(); ++r) {
        // Rows arrive sorted by constraint, so a new name starts a new link: (f1,a,x), (f1,b,y),
        // (f2,c,z) give {a,b}/{x,y} and {c}/{z}. The test for row 0 guarantees an entry before
        // last() is used.
        if (r == 0 || q.StringValue(r, 0) != constraint) {
            constraint = q.StringValue(r, 0);
            keys << TMasterDetailLink{};
        }
        keys.last().KeyFields << q.StringValue(r, 1);
        keys.last().RefFields << q.StringValue(r, 2);
    }
    return keys;
}

// Both names must sit at the same position: a key (a,b) to (x,y) holds a/x but not a/y. Case is
// ignored, as MySQL does for column names. The lists must be equally long.
bool holdsPair(const QStringList& a, const QStringList& b, const QString& x, const QString& y)
{
    for (int i = 0; i < a.size(); ++i)
        if (a[i].compare(x, Qt::CaseInsensitive) == 0 && b[i].compare(y, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString TMasterDetailSql::TableSQL(const QString& table)
{
    return QStringLiteral("select * from ") + MySQLText::QuoteIdentifier(table);
}

QString TMasterDetailSql::DetailSQL(const TMyConnection* session, const QString& table, const QStringList& keyFields,
                                    const QList<std::optional<QString>>& values)
{
    QStringList conditions;
    for (int i = 0; i < keyFields.size(); ++i) {
        // A missing value counts as NULL, and "= NULL" is never true, so a short list empties the
        // page instead of widening it: fields a, b with the single value 1 give `a`='1' and
        // `b`=NULL.
        const std::optional<QString> v = i < values.size() ? values[i] : std::nullopt;
        conditions << MySQLText::QuoteIdentifier(keyFields[i]) + QLatin1Char('=')
                + (!v ? QStringLiteral("NULL") : session ? session->QuoteString(*v) : MySQLText::QuoteString(*v));
    }
    // The where is written regardless, so at least one key field is required.
    return TableSQL(table) + QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
}

TMasterDetailLink TMasterDetailSql::Link(TMyConnection* session, const QString& detail, const QString& keyField,
                                         const QString& master, const QString& refField)
{
    // Keys come in order of constraint name; if several hold the pair, the first one is used.
    for (const TMasterDetailLink& fk : foreignKeys(session, detail, master))
        if (holdsPair(fk.KeyFields, fk.RefFields, keyField, refField))
            return fk;
    // The master may reference the detail instead (an order page over its customer).
    for (const TMasterDetailLink& fk : foreignKeys(session, master, detail))
        if (holdsPair(fk.RefFields, fk.KeyFields, keyField, refField))
            return TMasterDetailLink{fk.RefFields, fk.KeyFields};
    return TMasterDetailLink{{keyField}, {refField}};
}

QStringList TMasterDetailSql::Tables(TMyConnection* session)
{
    // SHOW TABLE STATUS reports views as well, so they appear among the tables.
    return column(session, QStringLiteral("show table status "), QStringLiteral("name"));
}

QStringList TMasterDetailSql::Fields(TMyConnection* session, const QString& table)
{
    return column(session, QStringLiteral("show fields FROM ") + MySQLText::QuoteIdentifier(table),
                  QStringLiteral("field"));
}
