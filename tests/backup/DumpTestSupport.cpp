/*
 * Runs SQL on the test server for the backup tests and turns whole databases into text that can be
 * compared. SQL goes either through the mariadb command-line program, as in client and clientOk,
 * or through a TMyConnection from connect; both take host, port and account from
 * testenv::mariaDb(). ServerTest notes the databases made through it and drops them after each
 * test. The two print functions are meant to be called on two databases, or before and after a
 * step: fingerprint relies on the client's text and table checksums, while fidelityPrint reads the
 * rows themselves as hex and can add grants.
 */
#include "DumpTestSupport.h"

#include "TestEnv.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace dumptest {

// Feeds the SQL to the program's standard input and returns its standard output as UTF-8. The
// pointer ok is always written and must not be null; errors may be null.
QString client(const QString& database, const QByteArray& input, bool* ok, QString* errors)
{
    const testenv::MariaDb m = testenv::mariaDb();
    // The program accepts --no-defaults only as its first argument. -N leaves out the column
    // names, -B separates values by tabs, and -r prints them unescaped, so a line break inside a
    // value shows up as one in the output.
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("-h"), m.host, QStringLiteral("-P"),
                     QString::number(m.port), QStringLiteral("-u"), m.user,
                     QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("-N"), QStringLiteral("-B"),
                     QStringLiteral("-r")};
    // With no name the session has no current database, which is what CREATE DATABASE and DROP
    // DATABASE need.
    if (!database.isEmpty())
        args << database;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set in a copy of the environment that only the child gets; this way the password is not on
    // the command line and no prompt waits for it.
    env.insert(QStringLiteral("MYSQL_PWD"), m.password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("mariadb"), args);
    p.waitForStarted(10000);
    p.write(input);
    // Closing the input is what tells the program that the script has ended; without it the
    // program would go on waiting for more until the time limit below.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A failed script is a non-fatal test failure that shows the SQL and the error text; the test goes
// on with whatever output there was.
QString clientOk(const QString& database, const QString& sql)
{
    bool ok = false;
    QString errors;
    const QString out = client(database, sql.toUtf8(), &ok, &errors);
    EXPECT_TRUE(ok) << sql.toStdString() << "\n" << errors.toStdString();
    return out;
}

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool loadFixture(const QString& database, const QString& fileName, QString* errors)
{
    bool ok = false;
    // TESSALY_FIXTURES is a string literal, joined to the folder by the preprocessor's output
    // rules, so the path is fixed when the tests are built.
    client(database, readFile(QStringLiteral(TESSALY_FIXTURES "/backup/") + fileName), &ok, errors);
    return ok;
}

// Works on a copy, as replace changes the string in place: a`b comes out as `a``b`.
QString quoteName(const QString& name)
{
    return QLatin1Char('`') + QString(name).replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
}

void ServerTest::SetUp()
{
    TESSALY_REQUIRE_MARIADB();
    // googletest calls TearDown even when SetUp ended early, so this flag tells it whether SetUp
    // got this far.
    ready = true;
}

void ServerTest::TearDown()
{
    if (!ready || databases.isEmpty())
        return;
    // An exception here becomes a test failure with its reason. IF EXISTS covers a database that
    // was noted but never made, or that the test dropped itself.
    try {
        auto c = connect(QString());
        for (const QString& db : databases)
            c->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteName(db));
    } catch (const std::exception& e) {
        ADD_FAILURE() << "dropping the test's databases: " << e.what();
    }
}

QString ServerTest::newDatabase(const QString& prefix, const QString& charset)
{
    const QString name = testenv::uniqueDatabaseName(prefix);
    createDatabase(name, charset);
    return name;
}

void ServerTest::createDatabase(const QString& name, const QString& charset)
{
    // Noted before the CREATE runs, so that TearDown knows the name whatever happens next.
    databases << name;
    QString sql = QStringLiteral("CREATE DATABASE ") + quoteName(name);
    if (!charset.isEmpty())
        sql += QStringLiteral(" CHARACTER SET ") + charset;
    // The connection is a temporary that is closed at the end of this statement. An empty charset
    // leaves the choice to the server.
    connect(QString())->ExecSQL(sql);
}

// Returns a connection that is already open and belongs to the caller. The settings have to be
// made before Open, and an empty name connects without a current database.
std::unique_ptr<TMyConnection> connect(const QString& database)
{
    const testenv::MariaDb m = testenv::mariaDb();
    auto c = std::make_unique<TMyConnection>();
    c->SetServer(m.host);
    c->SetPort(m.port);
    c->SetUsername(m.user);
    c->SetPassword(m.password);
    c->SetDatabase(database);
    c->Open();
    return c;
}

namespace {

// Drops the empty entries that the final line break leaves: "a\nb\n" gives a and b, and empty
// output gives an empty list instead of one empty line.
QStringList lines(const QString& out)
{
    QStringList l = out.split(QLatin1Char('\n'));
    while (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

QStringList fingerprint(const QString& database)
{
    QStringList result;
    const QString schema = database;
    const QStringList tables = lines(clientOk(database, QStringLiteral("SHOW FULL TABLES")));
    for (const QString& row : tables) {
        const QString name = row.section(QLatin1Char('\t'), 0, 0);
        const QString type = row.section(QLatin1Char('\t'), 1, 1);
        QString quoted = name;
        quoted.replace(QLatin1Char('`'), QLatin1String("``"));
        quoted = QLatin1Char('`') + quoted + QLatin1Char('`');
        result << QStringLiteral("create %1: %2").arg(name, clientOk(database, QStringLiteral("SHOW CREATE TABLE %1").arg(quoted)));
        // Views and other kinds are covered by their CREATE text alone.
        if (type == QLatin1String("BASE TABLE")) {
            const QString sum = clientOk(database, QStringLiteral("CHECKSUM TABLE %1 EXTENDED").arg(quoted));
            // The first field of the result is the table's name with its database in front.
            // Leaving it out lets the checksums of two databases with different names agree.
            result << QStringLiteral("checksum %1: %2").arg(name, sum.section(QLatin1Char('\t'), 1));
        }
    }
    const QStringList routines = lines(clientOk(
        database, QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES "
                                 "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY 1, 2")));
    for (const QString& row : routines) {
        const QString kind = row.section(QLatin1Char('\t'), 0, 0);
        const QString name = row.section(QLatin1Char('\t'), 1, 1);
        // The fields are name, sql_mode and statement, so section 2 is the routine's text and
        // section 1 the mode it was created in.
        const QString out = clientOk(database, QStringLiteral("SHOW CREATE %1 `%2`").arg(kind, name));
        result << QStringLiteral("%1 %2: %3 / %4").arg(kind, name, out.section(QLatin1Char('\t'), 2, 2),
                                                      out.section(QLatin1Char('\t'), 1, 1));
    }
    // ACTION_ORDER is the trigger's place among those for the same table, event and time; it goes
    // into the print, so a changed firing order shows.
    const QStringList triggers = lines(clientOk(
        database, QStringLiteral("SELECT TRIGGER_NAME, ACTION_ORDER FROM information_schema.TRIGGERS "
                                 "WHERE TRIGGER_SCHEMA = DATABASE() ORDER BY 1")));
    for (const QString& row : triggers) {
        const QString name = row.section(QLatin1Char('\t'), 0, 0);
        const QString out = clientOk(database, QStringLiteral("SHOW CREATE TRIGGER `%1`").arg(name));
        result << QStringLiteral("trigger %1 (%2): %3 / %4")
                      .arg(name, row.section(QLatin1Char('\t'), 1, 1), out.section(QLatin1Char('\t'), 2, 2),
                           out.section(QLatin1Char('\t'), 1, 1));
    }
    const QStringList events = lines(clientOk(
        database, QStringLiteral("SELECT EVENT_NAME FROM information_schema.EVENTS WHERE EVENT_SCHEMA = DATABASE() ORDER BY 1")));
    for (const QString& name : events) {
        // Keeps all that follows the name, which includes the event's sql_mode and time zone.
        const QString out = clientOk(database, QStringLiteral("SHOW CREATE EVENT `%1`").arg(name));
        result << QStringLiteral("event %1: %2").arg(name, out.section(QLatin1Char('\t'), 1));
    }
    Q_UNUSED(schema);
    return result;
}

namespace {

QString quoted(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + q + QLatin1Char('`');
}

/// Every row of a query, each value as hex (NULL as "NULL"), columns split by "|".
QStringList rowsOf(TMyConnection& c, const QString& sql, const QList<int>& skip = {})
{
    TMyQuery q(&c);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.Open();
    QStringList rows;
    for (int r = 0; q.Active() && r < q.RecordCount(); ++r) {
        QStringList cols;
        // The indexes in skip count from 0. Hex digits never spell NULL, so a NULL stays distinct
        // from the text NULL, and from an empty value, which gives an empty string.
        for (int i = 0; i < q.FieldCount(); ++i)
            if (!skip.contains(i))
                cols << (q.IsNull(r, i) ? QStringLiteral("NULL") : QString::fromLatin1(q.RawValue(r, i).toHex()));
        rows << cols.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Each object gets its own key made of kind and name, so a comparison can point to the one that
// differs. The map sorts by key, which is why the queries for the lists need no ORDER BY.
QMap<QString, QString> fidelityPrint(const QString& database, const QStringList& accounts)
{
    QMap<QString, QString> print;
    auto c = connect(database);
    // TIMESTAMP values are shown in the session's time zone; a fixed one makes prints from
    // different sessions comparable.
    c->ExecSQL(QStringLiteral("SET time_zone = '+00:00'"));
    const QString db = c->QuoteString(database);
    TMyQuery t(c.get());
    t.SetParamCheck(false);
    t.SetSQL(QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1").arg(db));
    t.Open();
    for (int r = 0; r < t.RecordCount(); ++r) {
        const QString name = t.StringValue(r, 0), type = t.StringValue(r, 1);
        if (type == QLatin1String("VIEW")) {
            print[QStringLiteral("view ") + name] = rowsOf(*c, QStringLiteral("SHOW CREATE VIEW ") + quoted(name)).join('\n');
            continue;
        }
        if (type == QLatin1String("SEQUENCE")) {
            print[QStringLiteral("sequence ") + name] =
                rowsOf(*c, QStringLiteral("SHOW CREATE SEQUENCE ") + quoted(name)).join('\n');
            // Reading the sequence as a table shows its position without advancing it, unlike NEXT
            // VALUE. The CREATE text above does not hold that position.
            print[QStringLiteral("sequence next ") + name] =
                rowsOf(*c, QStringLiteral("SELECT next_not_cached_value, cycle_count FROM %1").arg(quoted(name))).join('\n');
            continue;
        }
        print[QStringLiteral("table ") + name] = rowsOf(*c, QStringLiteral("SHOW CREATE TABLE ") + quoted(name)).join('\n');
        TMyQuery cols(c.get());
        cols.SetParamCheck(false);
        // The columns are listed by name because SELECT * would leave out the INVISIBLE ones.
        cols.SetSQL(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 AND "
                                   "TABLE_NAME = %2 ORDER BY ORDINAL_POSITION")
                        .arg(db, c->QuoteString(name)));
        cols.Open();
        QStringList list;
        for (int i = 0; i < cols.RecordCount(); ++i)
            list << quoted(cols.StringValue(i, 0));
        // Period columns that the table does not declare are missing from the list and are added
        // by name; ROW_START declared by the table itself is already there. FOR SYSTEM_TIME ALL
        // below then brings in the history rows.
        const bool versioned = type == QLatin1String("SYSTEM VERSIONED");
        if (versioned && !list.contains(QStringLiteral("`ROW_START`")))
            list << QStringLiteral("ROW_START") << QStringLiteral("ROW_END");
        QStringList order;
        // Sorting by every column position gives a fixed row order without needing a key; rows
        // that still tie are equal in the sort. Two columns plus the two period columns give 1, 2,
        // 3, 4.
        for (int i = 1; i <= list.size(); ++i)
            order << QString::number(i);
        print[QStringLiteral("rows ") + name] =
            rowsOf(*c, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                           .arg(list.join(QStringLiteral(", ")), quoted(name),
                                versioned ? QStringLiteral(" FOR SYSTEM_TIME ALL") : QString(), order.join(QStringLiteral(", "))))
                .join('\n');
    }
    TMyQuery rt(c.get());
    rt.SetParamCheck(false);
    rt.SetSQL(QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = %1")
                  .arg(db));
    rt.Open();
    for (int r = 0; r < rt.RecordCount(); ++r) {
        const QString kind = rt.StringValue(r, 0), name = rt.StringValue(r, 1);
        // The whole row is kept, so the sql_mode and character set saved with the routine are
        // compared too.
        print[kind + QLatin1Char(' ') + name] =
            rowsOf(*c, QStringLiteral("SHOW CREATE %1 %2").arg(kind, quoted(name))).join('\n');
    }
    TMyQuery tr(c.get());
    tr.SetParamCheck(false);
    tr.SetSQL(QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = %1").arg(db));
    tr.Open();
    for (int r = 0; r < tr.RecordCount(); ++r) // the creation time (column 6) differs by nature
        print[QStringLiteral("trigger ") + tr.StringValue(r, 0)] =
            rowsOf(*c, QStringLiteral("SHOW CREATE TRIGGER ") + quoted(tr.StringValue(r, 0)), {6}).join('\n');
    TMyQuery ev(c.get());
    ev.SetParamCheck(false);
    ev.SetSQL(QStringLiteral("SELECT EVENT_NAME FROM information_schema.EVENTS WHERE EVENT_SCHEMA = %1").arg(db));
    ev.Open();
    for (int r = 0; r < ev.RecordCount(); ++r)
        print[QStringLiteral("event ") + ev.StringValue(r, 0)] =
            rowsOf(*c, QStringLiteral("SHOW CREATE EVENT ") + quoted(ev.StringValue(r, 0))).join('\n');
    // The account goes into the statement as it is, so callers pass it already quoted for SQL.
    for (const QString& account : accounts) {
        QStringList grants;
        try {
            grants = rowsOf(*c, QStringLiteral("SHOW GRANTS FOR ") + account);
        } catch (const std::exception& e) {
            // An account the server refuses to show gets the error text as its value, so the
            // difference is visible and the other accounts are still read.
            grants << QString::fromUtf8(e.what());
        }
        // The order in which the server lists the grants is not to count as a difference.
        grants.sort();
        print[QStringLiteral("grants ") + account] = grants.join('\n');
    }
    return print;
}

} // namespace dumptest
