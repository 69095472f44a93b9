#pragma once
// Shared by the fetch benchmarks: the test server's settings and a table of mixed types.
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace bench {

/// An environment variable, or the fallback when it is unset or empty.
inline QString Env(const char* name, const QString& fallback = QString())
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

/// Opens the connection, creates the database and in it the table "mixed" with the given
/// number of rows (ids 1 to rows); throws the driver's error.
inline void CreateMixedTable(TMyConnection& conn, const QString& database, int rows)
{
    conn.Open();
    conn.ExecSQL(QStringLiteral("CREATE DATABASE %1").arg(MySQLText::QuoteIdentifier(database)));
    conn.SetDatabase(database);
    conn.ExecSQL(QStringLiteral(
        "CREATE TABLE mixed (id INT PRIMARY KEY, name VARCHAR(40), amount DECIMAL(12,2), "
        "created DATETIME, flag TINYINT, ratio DOUBLE, note VARCHAR(20) NULL)"));
    conn.ExecSQL(QStringLiteral(
        "INSERT INTO mixed SELECT seq, CONCAT('customer name ', seq), seq * 1.25, "
        "'2024-01-01 00:00:00' + INTERVAL seq SECOND, seq % 2, seq / 7, "
        "IF(seq % 3 = 0, NULL, 'note') FROM seq_1_to_%1").arg(rows));
}

/// Reads every row of the query into memory and touches every value; returns milliseconds
/// and the number of rows.
inline double FetchAll(TMyConnection& conn, const QString& sql, int* rows)
{
    QElapsedTimer t;
    t.start();
    TMyQuery q(&conn);
    q.SetSQL(sql);
    q.Open();
    qint64 bytes = 0;
    const int columns = q.FieldCount();
    for (int r = 0; r < q.RecordCount(); ++r)
        for (int c = 0; c < columns; ++c) {
            const char* data;
            qsizetype length;
            if (q.RawData(r, c, &data, &length))
                bytes += length;
        }
    *rows = q.RecordCount();
    if (bytes < 0)
        std::fprintf(stderr, "impossible size\n");  // keeps the reads from being optimised away
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace bench
