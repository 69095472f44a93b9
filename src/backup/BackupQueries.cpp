/*
 * Opens a query on the caller's connection and gathers one column as text, in row order.
 */
#include "backup/BackupQueries.h"

#include "driver/MyQuery.h"

QStringList QueryColumn(TMyConnection* connection, const QString& sql, int column)
{
    TMyQuery q;
    q.SetConnection(connection);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.Open();
    QStringList out;
    for (; !q.Eof(); q.Next())
        out << q.Fields()[column].AsString();
    return out;
}
