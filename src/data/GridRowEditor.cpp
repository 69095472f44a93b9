/*
 * Turns edits of a result's rows into SQL against the one table they come from. Setting the
 * columns or the key names runs decide(), which fixes the table, the key columns and the read-only
 * reason that later calls rely on. Updates and deletes share one path: count the rows the key
 * matches under a lock, change the row, then commit or roll back. Inserts take another path, built
 * around the case where the connection drops and nobody knows whether the row arrived.
 */
#include "data/GridRowEditor.h"

#include "data/GridModel.h"
#include "driver/DriverErrors.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

static QString tr(const char* text) { return QCoreApplication::translate("TGridRowEditor", text); }

void TGridRowEditor::setColumns(const TGridColumnsPtr& columns)
{
    // The key indexes in m_keys point into these columns, so they must be worked out again
    // whenever the columns change.
    m_columns = columns;
    decide();
}

void TGridRowEditor::setKeyFields(const QStringList& names)
{
    m_keyNames = names;
    decide();
}

void TGridRowEditor::decide()
{
    // Everything derived is cleared first, so an early return leaves a reason and no table or keys
    // from the previous result.
    m_reason.clear();
    m_table.clear();
    m_keys.clear();
    if (!m_columns || m_columns->count() == 0) {
        m_reason = tr("no result.");
        return;
    }
    QString database, table;
    for (const TFieldDesc& desc : m_columns->descs) {
        // One computed column, such as a COUNT(*), makes the whole result read-only, since it has
        // no table column to write to.
        if (desc.OrgTable.isEmpty() || desc.OrgName.isEmpty()) {
            m_reason = tr("the column \"%1\" is not a table column.").arg(desc.Name);
            return;
        }
        // The first column sets the table and database that the others must match. The database is
        // compared too, because two databases can hold tables of the same name.
        if (table.isEmpty()) {
            database = desc.DatabaseName;
            table = desc.OrgTable;
        } else if (desc.OrgTable != table || desc.DatabaseName != database) {
            m_reason = tr("the rows come from more than one table.");
            return;
        }
    }
    m_table = (database.isEmpty() ? QString() : MySQLText::QuoteIdentifier(database) + QLatin1Char('.'))
              + MySQLText::QuoteIdentifier(table);
    const auto& descs = m_columns->descs;
    if (!m_keyNames.isEmpty()) {
        // Named keys are matched by the table's own column names, ignoring case and outer spaces,
        // so aliases in the query do not matter. They count only as a complete set: with a and b
        // named and only a in the result, the list is emptied and the flagged keys below are
        // tried, as a alone could match several rows.
        for (const QString& name : m_keyNames) {
            int found = -1;
            for (int i = 0; i < int(descs.size()); ++i)
                if (descs[size_t(i)].OrgName.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                    found = i;
            if (found < 0) {
                m_keys.clear();
                break;
            }
            m_keys << found;
        }
    }
    if (m_keys.isEmpty()) {
        for (int i = 0; i < int(descs.size()); ++i)
            if (descs[size_t(i)].IsPrimaryKey())
                m_keys << i;
    }
    if (m_keys.isEmpty()) {
        for (int i = 0; i < int(descs.size()); ++i) {
            // One such column is enough, so the search stops at the first. NOT NULL is required
            // because a unique index accepts several NULLs, and then the value would not single
            // out a row.
            if ((descs[size_t(i)].Flags & 4u) && descs[size_t(i)].IsNotNull()) {
                m_keys << i;
                break;
            }
        }
    }
    if (m_keys.isEmpty())
        m_reason = tr("no primary or unique key of %1 is in the result.").arg(m_table);
}

QString TGridRowEditor::literal(const TGridModel& model, int row, int col, bool noBackslashEscapes) const
{
    const char* bytes = nullptr;
    qsizetype length = 0;
    // No raw value means NULL.
    if (!model.raw(row, col, &bytes, &length))
        return QStringLiteral("NULL");
    const TFieldDesc& desc = m_columns->descs[size_t(col)];
    // Binary values go out as hexadecimal, so no character set or escaping can alter them: the
    // bytes 0x41 0x42 become X'4142'. Other values are first converted to text with the column's
    // charset.
    if (desc.IsBinary())
        return QStringLiteral("X'") + QString::fromLatin1(QByteArray(bytes, length).toHex()) + QLatin1Char('\'');
    return MySQLText::QuoteString(TField::ToString(desc, bytes, length, &m_columns->charsets[size_t(col)]),
                                  noBackslashEscapes);
}

QString TGridRowEditor::whereOf(const TGridModel& model, int row, bool noBackslashEscapes) const
{
    QStringList terms;
    for (int col : m_keys) {
        const QString name = MySQLText::QuoteIdentifier(m_columns->descs[size_t(col)].OrgName);
        // In SQL a comparison with = NULL is never true, so a NULL key value needs IS NULL to
        // match its row.
        terms << (model.isNull(row, col) ? name + QStringLiteral(" IS NULL")
                                         : name + QStringLiteral(" = ") + literal(model, row, col, noBackslashEscapes));
    }
    return terms.join(QStringLiteral(" AND "));
}

QString TGridRowEditor::updateSql(const TGridModel& model, int row, int column, const QVariant& value,
                                  bool noBackslashEscapes) const
{
    const QString name = MySQLText::QuoteIdentifier(m_columns->descs[size_t(column)].OrgName);
    // The type of the value picks the form: null gives NULL, a byte array of 0x0A gives X'0A', and
    // anything else is quoted as text, so the number 5 is sent as '5' and the server converts it
    // to the column's type.
    const QString newValue =
        value.isNull()                              ? QStringLiteral("NULL")
        : value.typeId() == QMetaType::QByteArray ? QStringLiteral("X'") + QString::fromLatin1(value.toByteArray().toHex())
                                                        + QLatin1Char('\'')
                                                  : MySQLText::QuoteString(value.toString(), noBackslashEscapes);
    return QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + name + QStringLiteral(" = ") + newValue
           + QStringLiteral(" WHERE ") + whereOf(model, row, noBackslashEscapes);
}

QString TGridRowEditor::deleteSql(const TGridModel& model, int row, bool noBackslashEscapes) const
{
    return QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE ") + whereOf(model, row, noBackslashEscapes);
}

static QString valueLiteral(const QVariant& value, bool noBackslashEscapes)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("X'") + QString::fromLatin1(value.toByteArray().toHex()) + QLatin1Char('\'');
    return MySQLText::QuoteString(value.toString(), noBackslashEscapes);
}

QString TGridRowEditor::insertSql(const QHash<int, QVariant>& values, bool noBackslashEscapes) const
{
    QList<int> columns = values.keys();
    // A QHash has no fixed order, so sorting gives the same statement for the same values. With
    // column 0 null and column 2 holding x, the names are those of columns 0 and 2 and the
    // literals are NULL, 'x'.
    std::sort(columns.begin(), columns.end());
    QStringList names, literals;
    for (int col : columns) {
        if (col < 0 || col >= m_columns->count())
            continue;
        names << MySQLText::QuoteIdentifier(m_columns->descs[size_t(col)].OrgName);
        literals << valueLiteral(values.value(col), noBackslashEscapes);
    }
    // With no values at all this becomes INSERT INTO table () VALUES (), which MySQL accepts as a
    // row made of defaults.
    return QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
           + QStringLiteral(") VALUES (") + literals.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString TGridRowEditor::refetchSql(const QHash<int, QVariant>& values, quint64 insertId, bool noBackslashEscapes) const
{
    if (!m_reason.isEmpty())
        return QString();
    QStringList terms;
    // Every key column needs a known value, or the lookup is given up. For an auto-increment key
    // that was not typed, insertId 0 gives an empty string, while insertId 42 gives a condition
    // ending in = 42. A typed key value takes precedence over insertId.
    for (int col : m_keys) {
        const TFieldDesc& desc = m_columns->descs[size_t(col)];
        const QString name = MySQLText::QuoteIdentifier(desc.OrgName);
        auto given = values.constFind(col);
        if (given != values.constEnd() && !given->isNull() && !(desc.IsAutoIncrement() && given->toString().isEmpty()))
            terms << name + QStringLiteral(" = ") + valueLiteral(*given, noBackslashEscapes);
        else if (desc.IsAutoIncrement() && insertId != 0)
            terms << name + QStringLiteral(" = ") + QString::number(insertId);
        else
            return QString();  // a key the server filled in some other way
    }
    QStringList columns;
    // The columns are listed in result order, because the row read back is placed in the grid by
    // position.
    for (const TFieldDesc& desc : m_columns->descs)
        columns << MySQLText::QuoteIdentifier(desc.OrgName);
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + m_table
           + QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND ")) + QStringLiteral(" LIMIT 1");
}

static quint64 run(TMyConnection* session, const QString& sql, qint64* firstValue = nullptr)
{
    TMyQuery q(session);
    // Parameter parsing is turned off because the SQL already contains the values, and a colon
    // inside a text must not be taken for a parameter.
    q.SetParamCheck(false);
    q.SetErrorEvent(false);
    q.SetSQL(sql);
    q.Execute();
    // The first value is -1 when the statement returned no row, which a real count can never be.
    if (firstValue)
        *firstValue = q.Active() && q.FieldCount() > 0 && !q.Eof() ? q.Fields()[0].AsLargeInt() : -1;
    return q.RowsAffected();
}

QString TGridRowEditor::runOneRow(TMyConnection* session, const QString& countSql, const QString& changeSql) const
{
    if (!session || !session->Connected())
        return tr("Not connected.");
    // START TRANSACTION would implicitly commit a transaction the user has open. A savepoint keeps
    // that transaction going and lets a failed change be undone alone, leaving the user's earlier
    // work in place.
    const bool nested = session->InTransaction();
    const QString begin = nested ? QStringLiteral("SAVEPOINT tessaly_grid_edit") : QStringLiteral("START TRANSACTION");
    const QString undo = nested ? QStringLiteral("ROLLBACK TO SAVEPOINT tessaly_grid_edit") : QStringLiteral("ROLLBACK");
    const QString done = nested ? QStringLiteral("RELEASE SAVEPOINT tessaly_grid_edit") : QStringLiteral("COMMIT");
    // A failure here returns directly, as nothing has been started that would need undoing.
    try {
        run(session, begin);
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    try {
        qint64 matched = -1;
        run(session, countSql, &matched);
        quint64 changed = 0;
        // The change runs only when the key matched exactly one row. A count of 0 means the row is
        // gone or its key has changed, and a count of 3 means the key is not unique; both end in
        // the rollback below.
        if (matched == 1)
            changed = run(session, changeSql);
        // Zero changed rows is accepted: the server can report 0 for an update that sets the value
        // the row already has.
        if (matched != 1 || changed > 1) {
            run(session, undo);
            const qint64 rows = matched != 1 ? matched : qint64(changed);
            return tr("The change was rolled back: it would have touched %1 rows instead of one.").arg(rows);
        }
        run(session, done);
        return QString();
    } catch (const EDatabaseError& e) {
        const QString message = e.Message();
        // A failing undo is ignored so that the caller gets the first error, which explains what
        // went wrong.
        try {
            run(session, undo);
        } catch (const EDatabaseError&) {
        }
        return message;
    }
}

QString TGridRowEditor::changeOneRow(TMyConnection* session, const TGridModel& model, int row,
                                     const std::function<QString(bool)>& changeSql) const
{
    if (!m_reason.isEmpty())
        return m_reason;
    // Without a connection the version stays 0 and the SQL is still built, but runOneRow reports
    // the missing connection before sending anything.
    const bool connected = session && session->Connected();
    const bool nbe = connected && session->NoBackslashEscapes();
    // A row locked by another session is reported at once instead of freezing the window for
    // the lock wait time (NOWAIT: MariaDB 10.3, MySQL 8.0).
    const int version = connected ? session->ServerVersionNumber() : 0;
    const bool noWait = connected && (session->IsMariaDB() ? version >= 100300 : version >= 80000);
    // The count and the change are both built before either runs, from the same model row, so
    // their WHERE conditions agree. FOR UPDATE keeps the counted row locked until the transaction
    // ends, so no other session can alter it between the two statements.
    return runOneRow(session,
                     QStringLiteral("SELECT COUNT(*) FROM ") + m_table + QStringLiteral(" WHERE ")
                         + whereOf(model, row, nbe) + QStringLiteral(" FOR UPDATE")
                         + (noWait ? QStringLiteral(" NOWAIT") : QString()),
                     changeSql(nbe));
}

QString TGridRowEditor::updateValue(TMyConnection* session, const TGridModel& model, int row, int column,
                                    const QVariant& value) const
{
    return changeOneRow(session, model, row,
                        [&](bool nbe) { return updateSql(model, row, column, value, nbe); });
}

QString TGridRowEditor::deleteRow(TMyConnection* session, const TGridModel& model, int row) const
{
    return changeOneRow(session, model, row, [&](bool nbe) { return deleteSql(model, row, nbe); });
}

namespace {

/// Waits, a few seconds at most, until the server has ended the session that ran a write cut by
/// a lost connection: a killed session may still be finishing its statement, and a row it wrote
/// is seen by others only once it has.
void waitForSessionEnd(TMyConnection* session, quint64 threadId)
{
    if (threadId == 0)
        return;
    // 500 rounds with a pause of 10 ms make about 5 seconds, plus the time of the queries. After
    // that the caller goes on even if the session is still listed.
    for (int i = 0; i < 500; ++i) {
        try {
            TMyQuery q(session);
            q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(threadId));
            q.Open();
            if (q.Fields()[0].AsLargeInt() == 0)
                return;
        } catch (const EDatabaseError&) {
            // If the process list cannot be read, waiting has no end to look for, so the caller
            // continues at once.
            return;
        }
        QThread::msleep(10);
    }
}

} // namespace

TRowBlockPtr TGridRowEditor::readRow(TMyConnection* session, const QString& sql) const
{
    TMyQuery q(session);
    q.SetParamCheck(false);
    q.SetErrorEvent(false);
    q.SetSQL(sql);
    q.Open();
    // The block is used by column position, so a row with a different number of columns is treated
    // like a missing row.
    if (q.RecordCount() == 0 || q.FieldCount() != m_columns->count())
        return {};
    auto block = QSharedPointer<TRowBlock>::create();
    block->appendFrom(q, 0, 1);
    return block;
}

TGridRowEditor::InsertResult TGridRowEditor::insertRow(TMyConnection* session, const QHash<int, QVariant>& values,
                                                       bool uncertain, bool force) const
{
    InsertResult result;
    if (!m_reason.isEmpty()) {
        result.error = m_reason;
        return result;
    }
    // The doubt passed in is kept through the early returns, so a failed attempt does not make the
    // caller forget that the row may exist.
    result.uncertain = uncertain;
    if (!session || !session->Connected()) {
        result.error = tr("Not connected.");
        return result;
    }
    const bool nbe = session->NoBackslashEscapes();
    // An auto-increment column typed empty is left to the server.
    QHash<int, QVariant> given = values;
    for (auto it = given.begin(); it != given.end();) {
        const TFieldDesc& desc = m_columns->descs[size_t(it.key())];
        // The entry must be removed, not just skipped, so that the lookup, the INSERT and the read
        // back all see the same values. A value of two spaces counts as empty; an explicit NULL is
        // kept and sent as NULL.
        if (desc.IsAutoIncrement() && !it->isNull() && it->toString().trimmed().isEmpty())
            it = given.erase(it);
        else
            ++it;
    }
    // A write that may have reached the server: the row is looked up by its key first, so that
    // it is never written twice.
    const QString lookup = refetchSql(given, 0, nbe);
    if (uncertain) {
        // Nothing is sent in this case, because a second INSERT could create a duplicate under a
        // new key. Forcing skips this stop and goes on to the write.
        if (lookup.isEmpty() && !force) {
            result.keyUnknown = true;
            result.error = tr("The row may already have been written when the connection was lost, and its key is "
                              "assigned by the server, so it cannot be looked up. Check the table before writing it again.");
            return result;
        }
        if (!lookup.isEmpty()) {
            try {
                result.row = readRow(session, lookup);
            } catch (const EDatabaseError& e) {
                // A failed lookup proves nothing about the row, so the write is not attempted and
                // the result stays uncertain.
                result.error = e.Message();
                return result;
            }
            if (result.row) {
                result.found = true;
                result.uncertain = false;
                return result;
            }
        }
    }
    quint64 insertId = 0;
    // The session id is taken before the write, because after a reconnect the session reports a
    // new one and the old id is needed to wait for its end.
    const quint64 writer = session->ThreadId();
    try {
        TMyQuery q(session);
        q.SetParamCheck(false);
        q.SetErrorEvent(false);
        q.SetSQL(insertSql(given, nbe));
        q.Execute();
        insertId = q.InsertId();
    } catch (const EMyError& e) {
        result.error = e.Message();
        // Lost after it was sent and outside a transaction: the row may be on the server.
        if (e.IsConnectionLost() && !e.TransactionLost()) {
            result.uncertain = true;
            if (!lookup.isEmpty() && session->Connected()) {
                // A different id shows that the session has reconnected. The old one may still be
                // completing the INSERT, and looking too early would miss the row.
                if (session->ThreadId() != writer)
                    waitForSessionEnd(session, writer);
                try {
                    result.row = readRow(session, lookup);
                } catch (const EDatabaseError&) {
                }
                // Finding the row turns the error into a success: the text is cleared and found
                // tells the caller that the earlier write had arrived.
                if (result.row) {
                    result.found = true;
                    result.uncertain = false;
                    result.error.clear();
                    return result;
                }
            }
            result.error += QLatin1Char('\n')
                            + (lookup.isEmpty()
                                   ? tr("Its key is assigned by the server, so it cannot be looked up: check the table "
                                        "before posting it again.")
                                   : tr("Post again to look the row up by its key first: it is written only when it "
                                        "is not there."));
        }
        return result;
    } catch (const EDatabaseError& e) {
        result.error = e.Message();
        return result;
    }
    result.uncertain = false;
    // The statement is built again because the server's insertId can now supply a key that was
    // unknown before the write.
    const QString sql = refetchSql(given, insertId, nbe);
    // The row is written but cannot be located by key, so the result has neither an error nor a
    // row.
    if (sql.isEmpty())
        return result;
    try {
        result.row = readRow(session, sql);
    } catch (const EDatabaseError&) {
        // The row is written; the grid shows the typed values instead.
    }
    return result;
}
