/*
 * Runs a grid's statement and delivers the result as signals: open() executes it, sends the
 * columns and a first block, and fetch() sends further blocks. Calls are checked against two
 * numbers, the run this object holds and the newest one wanted, which another thread may change at
 * any time. m_query lives from open() until the last row, an error or close(), and m_delivered
 * counts the rows already sent from it. count() and valueList() use queries of their own and leave
 * that state alone; their answers are matched by ticket.
 */
#include "data/GridLoader.h"

#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

#include <chrono>

TGridLoader::TGridLoader(QObject* parent) : QObject(parent)
{
    // Signals queued to another thread copy their arguments, which requires these types to be
    // registered.
    qRegisterMetaType<TGridColumnsPtr>();
    qRegisterMetaType<TRowBlockPtr>();
    qRegisterMetaType<TFilterValuesPtr>();
}

// Defined here because the header only declares TMyQuery, and destroying the unique_ptr needs the
// full type.
TGridLoader::~TGridLoader() = default;

// m_running is set only while open() is inside the query's Open(), so the answer is 0 once the
// statement has returned, even if rows are still to be read.
quint64 TGridLoader::serverThread() const
{
    TMyQuery* q = m_running.load();
    return q ? q->ServerThreadId() : 0;
}

void TGridLoader::open(quint64 generation, TMyConnection* connection, const QString& sql,
                       int rowsWanted)
{
    // Comes before the generation test, so the previous result is released even when this request
    // turns out to be stale.
    close();
    m_generation = generation;
    if (generation != m_wanted.load()) {
        // A skipped request still reports the connection as released, because a receiver waiting
        // for that signal would get no other.
        emit connectionReleased(generation);
        return;
    }
    m_query = std::make_unique<TMyQuery>(connection);
    m_query->SetParamCheck(false);
    m_query->SetErrorEvent(false);
    m_query->SetFetchAll(false);
    m_query->SetUniDirectional(true);
    // Cheaper for the server; the server's own text arrives, but FLOAT with every digit it needs.
    m_query->Options().BinaryRows = true;
    m_query->SetFetchRows(qMax(1, rowsWanted));
    m_query->SetSQL(sql);
    // The text arrives final (the caller asked for macro values): "&name" is sent as written.
    for (int i = 0; i < m_query->Macros().Count(); ++i)
        m_query->Macros()[i].SetActive(false);
    // Published before Open() blocks this thread, so that another thread can ask for the server
    // thread meanwhile.
    m_running = m_query.get();
    try {
        m_query->Open();
    } catch (const std::exception& e) {
        // Cleared before the query is destroyed, so that the published pointer does not outlive
        // its object. close() keeps the same order.
        m_running = nullptr;
        m_query.reset();
        emit connectionReleased(generation);
        emitFailure(generation, e);
        return;
    }
    // Taken right after Open() returns, before the column work below adds to it. It is a steady
    // clock reading, comparable only with other steady clock readings and not a time of day.
    const qint64 arrivedNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
    m_running = nullptr;
    emit connectionReleased(generation);
    if (m_query->MoreResultSets() > 0)
        emit moreResults(generation, m_query->MoreResultSets());
    if (!m_query->Active()) {
        // Must be read before the reset, which destroys the query holding it.
        const quint64 affected = m_query->RowsAffected();
        m_query.reset();
        emit executed(generation, affected);
        return;
    }
    auto columns = QSharedPointer<TGridColumns>::create();
    columns->arrivedNs = arrivedNs;
    columns->textRows = !m_query->ReadsBinaryRows();
    for (int col = 0; col < m_query->FieldCount(); ++col) {
        columns->descs.push_back(m_query->Fields()[col].Desc());
        columns->charsets.push_back(m_query->ColumnCharset(col));
    }
    emit columnsReady(generation, columns);
    m_delivered = 0;
    // With m_delivered at 0, rows that Open() already brought are sent without another read, so
    // the row count of 0 does not matter for them.
    readBlock(generation, 0);
}

// Needs a live m_query; the result says whether more rows may follow. If Open() left 200 rows, the
// first call sends rows 0 to 199 and sets m_delivered to 200. The next call finds nothing unsent
// and fetches; if 500 arrive, it sends rows 200 to 699.
bool TGridLoader::readBlock(quint64 generation, int rows)
{
    // Rows read but not yet handed over go first; then one more block is read.
    try {
        if (m_query->RecordCount() <= m_delivered && m_query->CanFetchMore()) {
            if (m_delivered > 0)
                m_query->SetRecNo(m_delivered);  // lets the query drop the rows handed over
            m_query->FetchMore(rows);
        }
    } catch (const std::exception& e) {
        // With the query gone, later fetch() calls for this run return at once.
        m_query.reset();
        emitFailure(generation, e);
        return false;
    }
    const int total = m_query->RecordCount();
    auto block = QSharedPointer<TRowBlock>::create();
    block->appendFrom(*m_query, m_delivered, total);
    m_delivered = total;
    const bool atEnd = !m_query->CanFetchMore();
    // Sent even when the block is empty, since atEnd is how the receiver learns that the result is
    // finished.
    emit rowsReady(generation, block, atEnd);
    if (atEnd)
        m_query.reset();
    return !atEnd;
}

void TGridLoader::fetch(quint64 generation, int rows)
{
    // Both comparisons are needed: m_wanted can already name a newer run while the open() for it
    // is still queued, and m_generation then still matches the old one.
    if (generation != m_generation || generation != m_wanted.load() || !m_query)
        return;
    if (rows > 0) {
        readBlock(generation, rows);
        return;
    }
    // m_wanted is read again before each block, so a newer run ends the loop after at most the
    // block in progress.
    while (generation == m_wanted.load() && m_query && readBlock(generation, 10000)) {
    }
}

void TGridLoader::count(quint64 ticket, TMyConnection* connection, const QString& sql)
{
    try {
        if (!connection->Connected())
            connection->Open();
        TMyQuery q(connection);
        q.SetParamCheck(false);
        q.SetErrorEvent(false);
        q.SetSQL(sql);
        q.Open();
        // A result without columns or rows counts as 0; -1 is kept for errors.
        const qint64 rows = q.FieldCount() > 0 && !q.Eof() ? q.Fields()[0].AsLargeInt() : 0;
        emit counted(ticket, rows, 0, QString());
    } catch (const EMyError& e) {
        emit counted(ticket, -1, e.ErrorCode(), e.Message());
    } catch (const EDatabaseError& e) {
        emit counted(ticket, -1, 0, e.Message());
    } catch (const std::exception& e) {
        emit counted(ticket, -1, 0, QString::fromUtf8(e.what()));
    }
}

TFilterValues ReadFilterValues(TMyConnection* connection, const QString& column, const QString& quotedTable,
                               int cap, const QString& nullText)
{
    TFilterValues list;
    TMyQuery q(connection);
    q.SetParamCheck(false);
    q.SetErrorEvent(false);
    q.SetSQL(TGridSql::valueListSql(column, quotedTable, cap));
    q.Open();
    if (q.FieldCount() == 0)
        return list;
    const TFieldDesc desc = q.Fields()[0].Desc();
    for (int row = 0; row < q.RecordCount(); ++row) {
        // Tested before adding, so "more" is set only when a row beyond the cap exists. With a cap
        // of 100, exactly 100 rows leave it false, and a 101st row sets it and is not added.
        if (list.values.size() == cap) {
            list.more = true;
            break;
        }
        TFilterValue v;
        v.filter.column = column;
        const char* bytes = nullptr;
        qsizetype length = 0;
        if (q.RawData(row, 0, &bytes, &length)) {
            // The display text and the filter value are kept apart: choosing an entry must filter
            // on the stored value, not on the form it is shown in.
            v.text = GridDisplayText(desc, q.ColumnCharset(0), bytes, length, 200);
            v.filter.value = q.StringValue(row, 0);
        } else {
            v.text = nullText;
            v.filter.isNull = true;  // a NULL is offered like any value; the list goes on
        }
        list.values << v;
    }
    return list;
}

void TGridLoader::valueList(quint64 ticket, TMyConnection* connection, const QString& column,
                            const QString& quotedTable, int cap, const QString& nullText)
{
    auto result = QSharedPointer<TFilterValues>::create();
    try {
        if (!connection->Connected())
            connection->Open();
        *result = ReadFilterValues(connection, column, quotedTable, cap, nullText);
    } catch (const EDatabaseError& e) {
        result->error = e.Message();
    } catch (const std::exception& e) {
        result->error = QString::fromUtf8(e.what());
    }
    // Reached on success and after the errors caught above. The list is assigned only when the
    // whole read succeeds, so a failure arrives with the error text and no values.
    emit valuesReady(ticket, result);
}

// Tests from the specific type to the general one, so the driver's error code is kept where there
// is one and other errors report 0.
void TGridLoader::emitFailure(quint64 generation, const std::exception& e)
{
    if (const auto* my = dynamic_cast<const EMyError*>(&e))
        emit failed(generation, my->ErrorCode(), my->Message());
    else if (const auto* db = dynamic_cast<const EDatabaseError*>(&e))
        emit failed(generation, 0, db->Message());
    else if (const auto* abort = dynamic_cast<const EAbort*>(&e))
        emit failed(generation, 0, abort->Message());
    else
        emit failed(generation, 0, QString::fromUtf8(e.what()));
}

// Leaves m_generation as it is; a late fetch() for the closed run is stopped by the missing query.
void TGridLoader::close()
{
    m_running = nullptr;
    m_query.reset();
    m_delivered = 0;
}
