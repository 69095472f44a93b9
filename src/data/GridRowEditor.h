#pragma once
// Writes a grid's changes back to the table its rows come from, one row at a time by key.
#include "data/GridRows.h"

#include <QString>
#include <QStringList>
#include <QHash>
#include <QVariant>
#include <functional>

class TMyConnection;
class TGridModel;

/// Decides whether a result's rows can be edited and builds and runs the UPDATE or DELETE of
/// one row. Rows are editable only when every column comes from one table and a primary key
/// (every column flagged as part of it) or a NOT NULL unique column of that table is in the
/// result, or the owner named the key columns. Each change runs in a transaction (a savepoint
/// inside the session's own transaction) and is rolled back unless it matched exactly one row.
class TGridRowEditor {
public:
    void setColumns(const TGridColumnsPtr& columns);
    /// Key columns named by the owner (the table's key); empty: found from the result.
    void setKeyFields(const QStringList& names);

    /// Why the rows cannot be edited; empty when they can.
    QString readOnlyReason() const { return m_reason; }
    /// The table as written into SQL (`db`.`table`).
    QString quotedTable() const { return m_table; }
    /// The key columns used to find a row (result column indexes).
    QList<int> keyColumns() const { return m_keys; }

    /// The WHERE condition of a row: its key columns and values.
    QString whereOf(const TGridModel& model, int row, bool noBackslashEscapes) const;
    /// "UPDATE table SET `col` = value WHERE key" (value: null QVariant for NULL; a QByteArray
    /// is written as a hexadecimal literal, byte for byte).
    QString updateSql(const TGridModel& model, int row, int column, const QVariant& value,
                      bool noBackslashEscapes) const;
    QString deleteSql(const TGridModel& model, int row, bool noBackslashEscapes) const;
    /// "INSERT INTO table (`a`, `b`) VALUES (...)" for the given values by result column (a null
    /// QVariant for NULL); columns not given are left to the table's defaults.
    QString insertSql(const QHash<int, QVariant>& values, bool noBackslashEscapes) const;
    /// The SELECT that reads an inserted row back (the result's columns, in its order), found by
    /// its key: the values given, or the auto-increment value the server assigned. Empty when
    /// the row cannot be found that way.
    QString refetchSql(const QHash<int, QVariant>& values, quint64 insertId, bool noBackslashEscapes) const;

    /// The outcome of inserting a row.
    struct InsertResult {
        QString error;     ///< the server's message; empty when the row was written
        TRowBlockPtr row;  ///< the row as the server stored it (null when it could not be read back)
        /// The connection went after the INSERT was sent: the row may be on the server though
        /// the write reported an error. The next insert of these values must pass `uncertain`.
        bool uncertain = false;
        /// The row was found on the server by its key: an earlier write had reached it, and it
        /// was not written again.
        bool found = false;
        /// `uncertain` and the row's key is one the server assigns: it cannot be looked up, so
        /// nothing was written; insert with `force` only when the user says so.
        bool keyUnknown = false;
    };
    /// Writes a new row and reads it back with its defaults and auto-increment value. With
    /// `uncertain` (an earlier write of these values may have reached the server) the row is
    /// first read back by its key, and written only when it is not there.
    InsertResult insertRow(TMyConnection* session, const QHash<int, QVariant>& values, bool uncertain = false,
                           bool force = false) const;

    /// Writes one value; returns an error text (empty on success).
    QString updateValue(TMyConnection* session, const TGridModel& model, int row, int column,
                        const QVariant& value) const;
    /// Deletes one row; returns an error text (empty on success).
    QString deleteRow(TMyConnection* session, const TGridModel& model, int row) const;

private:
    /// Reads the row `sql` selects into a block; null when there is none. Raises the driver's error.
    TRowBlockPtr readRow(TMyConnection* session, const QString& sql) const;
    void decide();
    QString literal(const TGridModel& model, int row, int col, bool noBackslashEscapes) const;
    QString changeOneRow(TMyConnection* session, const TGridModel& model, int row,
                         const std::function<QString(bool noBackslashEscapes)>& changeSql) const;
    QString runOneRow(TMyConnection* session, const QString& countSql, const QString& changeSql) const;
    TGridColumnsPtr m_columns;
    QStringList m_keyNames;
    QString m_reason = QStringLiteral("no result."), m_table;
    QList<int> m_keys;
};
