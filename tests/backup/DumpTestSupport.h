#pragma once
// Helpers of the dump writer's server tests: the mariadb command-line client (run with an
// argument list, the password in its environment), a connection of our own driver and a
// fixture that drops the databases a test made.
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class TMyConnection;

namespace dumptest {

/// Runs the mariadb client on a database (empty: none) with SQL on its standard input.
/// Output is raw (-N -B -r): rows on lines, columns separated by tabs. Sets `ok`.
QString client(const QString& database, const QByteArray& input, bool* ok, QString* errors = nullptr);
/// Runs SQL through the client and fails the current test when it fails; returns the output.
QString clientOk(const QString& database, const QString& sql);
/// Loads a fixture file of tests/fixtures/backup into a database through the client.
bool loadFixture(const QString& database, const QString& fileName, QString* errors);
/// A connection of our driver to the test server, open, on the given database.
std::unique_ptr<TMyConnection> connect(const QString& database);
/// A text file's content.
QByteArray readFile(const QString& path);

/// What a restored database must share with its source: the SHOW CREATE text of every table,
/// view, routine, trigger and event and the CHECKSUM TABLE of every table, one entry each.
QStringList fingerprint(const QString& database);

/// Everything a full dump must give back, by case: the SHOW CREATE text of every table, view,
/// sequence, routine, trigger and event (with the settings each was created under), every row of
/// every table as hex (a system-versioned table's history included), each sequence's next value
/// as the server keeps it (the values it holds in its cache are lost on any restart, as on a
/// restore) and the grants of each account given. Read through our
/// driver, so names holding line breaks stay whole.
QMap<QString, QString> fidelityPrint(const QString& database, const QStringList& accounts);

/// A test on the server that makes databases of its own: skipped without a server (a failure
/// under CI); every database it made is dropped when it ends, whether it passed or not.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Creates a database named `prefix` and a unique ending, in `charset` (empty: the server's
    /// default), and returns its name.
    QString newDatabase(const QString& prefix, const QString& charset = QStringLiteral("utf8mb4"));
    /// Creates a database of exactly this name (any characters), in `charset` as above.
    void createDatabase(const QString& name, const QString& charset = QStringLiteral("utf8mb4"));

    bool ready = false;      ///< the server is there (TearDown has work to do)
    QStringList databases;   ///< dropped by TearDown; a test may add ones it made itself
};

/// The name as a back-quoted identifier.
QString quoteName(const QString& name);

} // namespace dumptest
