/*
 * Reads the server's catalogue in a worker thread and filters what it finds. A request method
 * posts a job to the Worker, whose run() opens the connection when needed and executes the job
 * there; the result is posted back to the provider's thread and emitted as a signal. Object reads
 * build their statements with catalogueStatements, tag each row with a kind and a system flag, and
 * pass through filterObjects. The connection is used in the worker thread alone, so the jobs run
 * one after another in the order they were posted.
 */
#include "querybuilder/MetadataProvider.h"

#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

#include <QMetaObject>
#include <QThread>
#include <exception>

namespace qb {

bool isSystemDatabase(const QString& name)
{
    // The list is in lower case and the name is lowered before the lookup, so "MySQL" counts as a
    // system database too.
    static const QStringList system = {QStringLiteral("information_schema"), QStringLiteral("mysql"),
                                       QStringLiteral("performance_schema"), QStringLiteral("sys")};
    return system.contains(name.toLower());
}

namespace {

// Matches pattern p from i against text t from j, and both must end together. Plain characters and
// '_' advance in the loop; '%' recurses over each possible end of the skipped text. For "a%c" and
// "abbc", 'a' matches, then "c" is tried at positions 1, 2 and 3 and fits at 3.
bool likeAt(const QString& p, int i, const QString& t, int j)
{
    while (i < p.size()) {
        const QChar c = p[i];
        if (c == QLatin1Char('%')) {
            // A run of '%' counts as one, which saves a level of recursion for each extra sign. At
            // the end of the pattern it accepts whatever text is left.
            while (i < p.size() && p[i] == QLatin1Char('%'))
                ++i;
            if (i == p.size())
                return true;
            for (int k = j; k <= t.size(); ++k)
                if (likeAt(p, i, t, k))
                    return true;
            return false;
        }
        if (j >= t.size())
            return false;
        if (c == QLatin1Char('_')) {
            ++i;
            ++j;
            continue;
        }
        QChar want = c;
        // A backslash makes the next character literal, so "a\_b" matches "a_b" but not "axb". As
        // the last character of the pattern it stands for itself.
        if (c == QLatin1Char('\\') && i + 1 < p.size())
            want = p[++i];
        if (want.toCaseFolded() != t[j].toCaseFolded())
            return false;
        ++i;
        ++j;
    }
    return j == t.size();
}

/// Names go into the catalogue reads as literals that mean the same under every sql_mode.
QString literal(const QString& text)
{
    return MySQLText::Literal(text);
}

QString inList(const QStringList& names)
{
    // An empty list gives empty text, and "IN ()" is not valid SQL, so the caller has to test for
    // an empty list first.
    QStringList quoted;
    for (const QString& n : names)
        quoted << literal(n);
    return quoted.join(QStringLiteral(", "));
}

} // namespace

bool likeMatch(const QString& pattern, const QString& text)
{
    // The whole name has to match: "act" does not match "actor", "act%" does.
    return likeAt(pattern, 0, text, 0);
}

QList<MetaObject> filterObjects(const QList<MetaObject>& objects, const MetaRequest& request)
{
    QList<MetaObject> kept;
    kept.reserve(objects.size());
    // Includes are noted per kind first, because one include mask changes the default for that
    // kind from keep to drop. With the single item "film%" for tables, the table actor is dropped
    // while views are all still accepted.
    bool includeTables = false, includeViews = false;
    for (const MetaFilterItem& f : request.filters)
        if (!f.exclude)
            (f.tables ? includeTables : includeViews) = true;
    for (const MetaObject& o : objects) {
        const bool wanted = o.kind == ObjectKind::Table
            ? (o.system ? request.systemTables : request.userTables)
            : o.kind == ObjectKind::View ? (o.system ? request.systemViews : request.userViews)
                                         : (o.system ? request.systemProcedures : request.userProcedures);
        if (!wanted)
            continue;
        // Masks exist for tables and views alone, so procedures are decided by the flags above.
        if (o.kind != ObjectKind::Procedure) {
            const bool isTable = o.kind == ObjectKind::Table;
            bool included = !(isTable ? includeTables : includeViews);
            bool excluded = false;
            for (const MetaFilterItem& f : request.filters) {
                if (f.tables != isTable || !likeMatch(f.mask, o.name))
                    continue;
                (f.exclude ? excluded : included) = true;
            }
            // An exclude wins over an include whatever the order of the items: with include
            // "film%" and exclude "%text", film stays and film_text goes.
            if (!included || excluded)
                continue;
        }
        kept << o;
    }
    return kept;
}

QStringList catalogueStatements(const MetaRequest& r)
{
    // No chosen databases means no condition at all, so the whole server is read. User and system
    // objects come back together here; filterObjects separates them later.
    const QString where = r.databases.isEmpty()
        ? QString()
        : QStringLiteral(" AND TABLE_SCHEMA IN (") + inList(r.databases) + QLatin1Char(')');
    QStringList out;
    // The order tables, views, procedures is a contract with readObjects, which tells the kind of
    // a result from its position. The test <> 'VIEW' also lets through the server's 'SYSTEM VIEW'
    // entries, which therefore count as tables.
    if (r.userTables || r.systemTables)
        out << QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES "
                              "WHERE TABLE_TYPE <> 'VIEW'")
                + where;
    if (r.userViews || r.systemViews)
        out << QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME FROM information_schema.TABLES "
                              "WHERE TABLE_TYPE = 'VIEW'")
                + where;
    if (r.userProcedures || r.systemProcedures) {
        QString w = where;
        w.replace(QStringLiteral("TABLE_SCHEMA"), QStringLiteral("ROUTINE_SCHEMA"));
        out << QStringLiteral("SELECT ROUTINE_SCHEMA, ROUTINE_NAME FROM information_schema.ROUTINES "
                              "WHERE ROUTINE_TYPE = 'PROCEDURE'")
                + w;
    }
    return out;
}

QList<MetaObject> MetadataProvider::readObjects(TMyConnection& connection, const MetaRequest& request)
{
    QList<MetaObject> objects;
    const QStringList statements = catalogueStatements(request);
    int i = 0;
    const bool tables = request.userTables || request.systemTables;
    const bool views = request.userViews || request.systemViews;
    for (const QString& sql : statements) {
        // Statements for kinds not asked for are absent, so the position shifts. With views and
        // procedures wanted, index 0 is the views and index 1 the procedures; with all three,
        // views are index 1.
        ObjectKind kind = ObjectKind::Procedure;
        if (tables && i == 0)
            kind = ObjectKind::Table;
        else if (views && i == (tables ? 1 : 0))
            kind = ObjectKind::View;
        ++i;
        TMyQuery q(&connection);
        q.SetSQL(sql);
        q.Open();
        q.FetchAllRows();
        const int rows = q.RecordCount();
        objects.reserve(objects.size() + rows);
        for (int row = 0; row < rows; ++row) {
            MetaObject o;
            o.database = q.StringValue(row, 0);
            o.name = q.StringValue(row, 1);
            o.kind = kind;
            o.system = isSystemDatabase(o.database);
            objects << o;
        }
    }
    return filterObjects(objects, request);
}

QStringList MetadataProvider::readColumns(TMyConnection& connection, const QString& database, const QString& name,
                                          QList<MetaForeignKey>* keys)
{
    // An object the catalogue does not know gives an empty list, not an error. Errors of the
    // queries themselves leave as exceptions, which Worker::run turns into the failed signal.
    QStringList columns;
    const QString db = literal(database), table = literal(name);
    TMyQuery q(&connection);
    q.SetSQL(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = ") + db
             + QStringLiteral(" AND TABLE_NAME = ") + table + QStringLiteral(" ORDER BY ORDINAL_POSITION"));
    q.Open();
    q.FetchAllRows();
    for (int row = 0; row < q.RecordCount(); ++row)
        columns << q.StringValue(row, 0);
    q.Close();
    // Keys are read in both directions, from this table and to it, so a link can be found
    // whichever table was added first. They are appended to the list, and a null pointer skips the
    // second query.
    if (keys) {
        q.SetSQL(QStringLiteral("SELECT TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, REFERENCED_TABLE_SCHEMA, "
                                "REFERENCED_TABLE_NAME, REFERENCED_COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE "
                                "WHERE REFERENCED_TABLE_NAME IS NOT NULL AND ((TABLE_SCHEMA = ")
                 + db + QStringLiteral(" AND TABLE_NAME = ") + table + QStringLiteral(") OR (REFERENCED_TABLE_SCHEMA = ")
                 + db + QStringLiteral(" AND REFERENCED_TABLE_NAME = ") + table
                 + QStringLiteral(")) ORDER BY CONSTRAINT_NAME, ORDINAL_POSITION"));
        q.Open();
        q.FetchAllRows();
        for (int row = 0; row < q.RecordCount(); ++row)
            keys->append({q.StringValue(row, 0), q.StringValue(row, 1), q.StringValue(row, 2), q.StringValue(row, 3),
                          q.StringValue(row, 4), q.StringValue(row, 5)});
    }
    return columns;
}

// --- the worker -----------------------------------------------------------------------------------

class MetadataProvider::Worker : public QObject {
public:
    Worker(std::unique_ptr<TMyConnection> connection, MetadataProvider* owner)
        : m_connection(std::move(connection)), m_owner(owner)
    {
    }

    /// Runs `job` on the connection, opening it first; a failure is reported, never thrown.
    template <class Job>
    void run(Job job)
    {
        // Runs in the worker thread. Nothing derived from std::exception may leave, because the
        // call comes from the thread's event loop, where no caller could catch it.
        try {
            if (!m_connection->Connected())
                m_connection->Open();
            job(*m_connection);
        } catch (const std::exception& e) {
            // The text is copied into a QString because the exception is gone by the time the
            // queued call runs.
            const QString message = QString::fromUtf8(e.what());
            QMetaObject::invokeMethod(m_owner, [o = m_owner, message] { emit o->failed(message); },
                                      Qt::QueuedConnection);
            // A broken connection is opened again for the next request.
            try {
                // A faulty statement leaves the connection usable, and Ping confirms that. If it
                // is dead it is closed, so the Connected() test of the next job opens it again.
                if (!m_connection->Ping())
                    m_connection->Close();
            } catch (...) {
            }
        }
    }

    std::unique_ptr<TMyConnection> m_connection;
    // Stays valid for the worker's whole life, since the provider's destructor waits until the
    // worker is deleted.
    MetadataProvider* m_owner;
};

MetadataProvider::MetadataProvider(const TMyConnection& session, QObject* parent) : QObject(parent)
{
    qRegisterMetaType<QList<qb::MetaObject>>();
    qRegisterMetaType<QList<qb::MetaForeignKey>>();
    m_thread = new QThread();
    m_thread->setObjectName(QStringLiteral("metadata provider"));
    // The worker gets no QObject parent, because an object with a parent cannot be moved to
    // another thread. The session is copied here, on the caller's thread, so the worker never
    // touches the original.
    m_worker = new Worker(session.CreateCopy(), this);
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

MetadataProvider::~MetadataProvider()
{
    // The worker (and its connection) ends in its own thread, after the read in flight.
    Worker* worker = m_worker;
    // The deletion queues behind jobs posted earlier, so those run to their end first and this
    // call blocks meanwhile. It must not come from the worker thread itself, where a blocking call
    // would wait for itself forever.
    QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    // The thread has to be finished before its QThread is deleted; Qt aborts the program
    // otherwise.
    m_thread->wait();
    delete m_thread;
}

void MetadataProvider::requestObjects(int generation, const MetaRequest& request)
{
    Worker* w = m_worker;
    // The outer lambda copies the request because it runs later in the other thread. The inner one
    // may capture by reference, since run() calls it before returning.
    QMetaObject::invokeMethod(w, [w, generation, request] {
        w->run([&](TMyConnection& c) {
            const QList<MetaObject> objects = readObjects(c, request);
            MetadataProvider* o = w->m_owner;
            QMetaObject::invokeMethod(o, [o, generation, objects] { emit o->objectsLoaded(generation, objects); },
                                      Qt::QueuedConnection);
        });
    }, Qt::QueuedConnection);
}

void MetadataProvider::requestColumns(const QString& database, const QString& name)
{
    Worker* w = m_worker;
    QMetaObject::invokeMethod(w, [w, database, name] {
        w->run([&](TMyConnection& c) {
            QList<MetaForeignKey> keys;
            // An empty name is read from the connection's current database, but the signal repeats
            // the name as it was asked for, so the receiver can match the answer to its request.
            const QStringList columns = readColumns(c, database.isEmpty() ? c.Database() : database, name, &keys);
            MetadataProvider* o = w->m_owner;
            QMetaObject::invokeMethod(o, [o, database, name, columns, keys] {
                emit o->columnsLoaded(database, name, columns, keys);
            }, Qt::QueuedConnection);
        });
    }, Qt::QueuedConnection);
}

void MetadataProvider::requestDatabases(int generation)
{
    Worker* w = m_worker;
    QMetaObject::invokeMethod(w, [w, generation] {
        w->run([&](TMyConnection& c) {
            TMyQuery q(&c);
            q.SetSQL(QStringLiteral("SHOW DATABASES"));
            q.Open();
            q.FetchAllRows();
            QStringList names;
            for (int row = 0; row < q.RecordCount(); ++row)
                names << q.StringValue(row, 0);
            MetadataProvider* o = w->m_owner;
            QMetaObject::invokeMethod(o, [o, generation, names] { emit o->databasesLoaded(generation, names); },
                                      Qt::QueuedConnection);
        });
    }, Qt::QueuedConnection);
}

} // namespace qb
