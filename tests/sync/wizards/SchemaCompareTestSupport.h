#pragma once
// Helpers shared by the structure synchronization suites.
#include "../../driver/DriverTestSupport.h"
#include "sync/wizards/FormSchemaCompare.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <ostream>

/// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << "\"" << s.toStdString() << "\"";
}

namespace schematest {

/// Runs the statements of a script (split at ";") in a database of the test server.
inline void exec(const QString& db, const QString& script)
{
    auto c = drivertest::newConnection(db);
    c->Open();
    for (const QString& st : script.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!st.trimmed().isEmpty())
            c->ExecSQL(st);
}

/// A live side of a comparison.
inline TSchemaSide online(const TMyConnection* c, const QString& db)
{
    TSchemaSide s;
    s.Online = true;
    s.Connection = c;
    s.Database = db;
    return s;
}

/// A script file as a side of a comparison.
inline TSchemaSide offline(const QString& file)
{
    TSchemaSide s;
    s.ScriptFile = file;
    return s;
}

/// Lets the wizard's worker thread finish, answering its signals; false after a minute.
inline bool waitIdle(TformSchemaCompare& w)
{
    QElapsedTimer t;
    t.start();
    while (w.Busy() && t.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return !w.Busy();
}

} // namespace schematest
