/*
 * Runs statements over a connection and copies their result sets into plain lists and hashes, so
 * callers hold no open query afterwards. Local helpers open a query and look fields up by name,
 * giving an empty text or 0 for a missing or NULL field; the public functions walk the rows from
 * First() to Eof() and convert them. A unique_ptr owns the query, so it is freed on return and
 * also when a driver exception passes through.
 */
#include "monitors/StatusReader.h"

#include "driver/DriverErrors.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

namespace {

std::unique_ptr<TMyQuery> open(TMyConnection* connection, const QString& sql)
{
    auto q = std::make_unique<TMyQuery>(connection);
    q->SetParamCheck(false);
    q->SetSQL(sql);
    q->Open();
    return q;
}

QString text(const TMyQuery& q, const char* name)
{
    const TField* f = q.FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString() : QString();
}

qint64 number(const TMyQuery& q, const char* name)
{
    const TField* f = q.FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsLargeInt() : 0;
}

} // namespace

namespace StatusReader {

TTextRows Read(TMyConnection* connection, const QString& sql)
{
    auto q = open(connection, sql);
    TTextRows out;
    out.header = q->FieldNames();
    const int n = q->FieldCount();
    for (q->First(); !q->Eof(); q->Next()) {
        QStringList row;
        QList<bool> nulls;
        for (int i = 0; i < n; ++i) {
            const TField& f = q->Fields()[i];
            // A NULL and an empty text both become an empty string in row, so nulls keeps the
            // difference, cell for cell.
            nulls.append(f.IsNull());
            row.append(f.IsNull() ? QString() : f.AsString());
        }
        out.rows.append(row);
        out.nulls.append(nulls);
    }
    return out;
}

QList<TTableStatusRow> TableStatus(TMyConnection* connection, const QString& database)
{
    auto q = open(connection, MonitorSql::TableStatusStatement(database));
    QList<TTableStatusRow> rows;
    for (q->First(); !q->Eof(); q->Next()) {
        TTableStatusRow r;
        r.name = q->Fields()[0].AsString();
        // A view has a NULL engine in SHOW TABLE STATUS.
        r.engine = q->Fields()[1].IsNull() ? QString() : q->Fields()[1].AsString();
        r.rows = number(*q, "Rows");
        // Integer division drops the remainder: 16384 bytes give 16, 1023 give 0.
        r.dataKB = number(*q, "Data_length") / 1024;
        r.indexKB = number(*q, "Index_length") / 1024;
        r.created = text(*q, "Create_time");
        r.updated = text(*q, "Update_time");
        r.comment = text(*q, "Comment");
        rows.append(r);
    }
    return rows;
}

QHash<QString, double> Counters(TMyConnection* connection, const QString& sql)
{
    auto q = open(connection, sql);
    QHash<QString, double> values;
    // A value that is not a number, such as "ON", becomes 0, and a repeated name keeps its last
    // value.
    for (q->First(); !q->Eof(); q->Next())
        values.insert(q->Fields()[0].AsString(), q->Fields()[1].AsString().toDouble());
    return values;
}

QList<TMaintenanceResult> Maintain(TMyConnection* connection, const QString& statement, const QString& table)
{
    auto q = std::make_unique<TMyQuery>(connection);
    q->SetParamCheck(false);
    // Has to be set before Open(), so the query is built here and not by open().
    q->SetUniDirectional(true);
    q->SetSQL(statement);
    q->Open();
    QList<TMaintenanceResult> results;
    for (q->First(); !q->Eof(); q->Next())
        results.append({table, text(*q, "Msg_type"), text(*q, "Msg_text")});
    return results;
}

QStringList Databases(TMyConnection* connection)
{
    auto q = open(connection, QStringLiteral("Show databases "));
    QStringList names;
    for (q->First(); !q->Eof(); q->Next())
        names.append(q->Fields()[0].AsString());
    return names;
}

} // namespace StatusReader
