#pragma once
// Runs a grid's statement and reads its rows in a worker thread.
#include "data/GridRows.h"
#include "data/GridSql.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <memory>

class TMyConnection;
class TMyQuery;

/// One entry of a column's filter value list.
struct TFilterValue {
    QString text;                   ///< as shown ("(NULL)" for NULL, hex for bytes)
    TGridSql::ColumnFilter filter;  ///< what choosing it filters on
};

/// A column's filter value list.
struct TFilterValues {
    QList<TFilterValue> values;
    bool more = false;  ///< the list was cut at its cap
    QString error;      ///< set when reading failed
};
using TFilterValuesPtr = QSharedPointer<const TFilterValues>;
Q_DECLARE_METATYPE(TFilterValuesPtr)

/// Reads the distinct values of a column of a table (NULL included, in the server's order),
/// at most cap of them. Raises the driver's error.
TFilterValues ReadFilterValues(TMyConnection* connection, const QString& column, const QString& quotedTable,
                               int cap, const QString& nullText);

/// Lives in a worker thread. Every request carries the generation of the run it belongs to;
/// a request of an older generation is ignored, and the results it sends carry their
/// generation so the receiver can drop stale ones. wanted() is the newest generation: a block
/// loop stops as soon as it changes.
class TGridLoader : public QObject {
    Q_OBJECT
public:
    explicit TGridLoader(QObject* parent = nullptr);
    ~TGridLoader() override;

    /// The newest generation (set from the GUI thread before a request is queued).
    std::atomic<quint64>& wanted() { return m_wanted; }
    /// Server thread of the statement in flight (0 when none); read from any thread.
    quint64 serverThread() const;

    /// Runs sql on the connection and reads the first block of rowsWanted rows.
    void open(quint64 generation, TMyConnection* connection, const QString& sql, int rowsWanted);
    /// Reads up to rows more rows (rows <= 0: every remaining row, block by block).
    void fetch(quint64 generation, int rows);
    /// Ends the statement and forgets the rows.
    void close();
    /// Runs a count statement on a connection of its own (opened here when closed) and reports
    /// the first column of its first row.
    void count(quint64 ticket, TMyConnection* connection, const QString& sql);
    /// Reads a filter value list on a connection of its own (opened here when closed).
    void valueList(quint64 ticket, TMyConnection* connection, const QString& column,
                   const QString& quotedTable, int cap, const QString& nullText);

signals:
    /// The statement runs and returns rows with these columns.
    void columnsReady(quint64 generation, TGridColumnsPtr columns);
    /// Rows read; atEnd when the result has no more rows.
    void rowsReady(quint64 generation, TRowBlockPtr block, bool atEnd);
    /// The statement returned this many result sets with rows after the one shown.
    void moreResults(quint64 generation, int count);
    /// The statement ran and returned no rows.
    void executed(quint64 generation, quint64 rowsAffected);
    /// The statement failed.
    void failed(quint64 generation, int errorCode, const QString& message);
    /// The result of count(): rows, or -1 with the error.
    void counted(quint64 ticket, qint64 rows, int errorCode, const QString& message);
    /// The result of valueList().
    void valuesReady(quint64 ticket, TFilterValuesPtr values);
    /// The session connection is no longer used by this thread.
    void connectionReleased(quint64 generation);

private:
    bool readBlock(quint64 generation, int rows);
    void emitFailure(quint64 generation, const std::exception& e);
    std::unique_ptr<TMyQuery> m_query;
    std::atomic<quint64> m_wanted{0};
    std::atomic<TMyQuery*> m_running{nullptr};
    quint64 m_generation = 0;
    int m_delivered = 0;
};
