#pragma once
// Reads what the status windows show from a connection: rows of a statement as texts, the
// table status of a database, the counters of SHOW STATUS, and the results of a maintenance
// statement. Errors pass on to the caller (the driver's exceptions).
#include "monitors/MonitorSql.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TMyConnection;

/// Rows of a statement as texts (NULL as an empty text).
struct TTextRows {
    QStringList header;
    QList<QStringList> rows;
    QList<QList<bool>> nulls; ///< which cells were NULL
};

namespace StatusReader {
/// Every row of `sql` as texts.
TTextRows Read(TMyConnection* connection, const QString& sql);
/// The tables of a database (empty: the current one) from SHOW TABLE STATUS.
QList<TTableStatusRow> TableStatus(TMyConnection* connection, const QString& database);
/// Name and numeric value of each row of a SHOW STATUS statement.
QHash<QString, double> Counters(TMyConnection* connection, const QString& sql);
/// Runs one maintenance statement and answers every row of its result (a table may give a
/// note and then its status).
QList<TMaintenanceResult> Maintain(TMyConnection* connection, const QString& statement, const QString& table);
/// The database names of "Show databases ".
QStringList Databases(TMyConnection* connection);
} // namespace StatusReader
