// The engine connection over the driver on the MariaDB test server: connecting and
// disconnecting with their events and set-up, transactions, the queries it makes, and the
// kind every column type maps to.
#include "TestEnv.h"
#include "../../driver/DriverTestSupport.h"
#include "driver/DriverErrors.h"
#include "driver/Field.h"
#include "driver/Fields.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "sync/data/DBCConnection.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the adapter on a real session and records what it reports: errors, logged statements and
// connection events, each in its own list. The adapter borrows the session, and the session uses
// the scratch database, so they are declared in the order database, session, adapter and are
// destroyed the other way round.
class DBCConnectionServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        db = std::make_unique<drivertest::ScratchDatabase>(QStringLiteral("dbc"));
        session = drivertest::newConnection(db->name());
        adapter.SetDatabase(session.get());
        // The object name appears in the adapter's own error texts, which a test below compares
        // word for word.
        adapter.setObjectName(QStringLiteral("dbcmTarget"));
        adapter.OnErrorMessage = [this](QObject*, const QString& text) { errors << text; };
        adapter.OnLogNextLine = [this](QObject*, const QString& text) { log << text; };
        adapter.OnBeforeConnect = [this](QObject*) { events << QStringLiteral("before connect"); };
        adapter.OnAfterConnect = [this](QObject*) { events << QStringLiteral("after connect"); };
        adapter.OnBeforeDisconnect = [this](QObject*) { events << QStringLiteral("before disconnect"); };
        adapter.OnAfterDisconnect = [this](QObject*) { events << QStringLiteral("after disconnect"); };
    }

    // Reads field 0 of the first row through the adapter's own connection, so session settings
    // such as the character set are seen as the adapter left them. The query has no owner object;
    // the unique_ptr frees it.
    QString scalar(const QString& sql)
    {
        std::unique_ptr<TDBCQuery> q(adapter.CreateQuery(nullptr));
        q->SetSQL(sql);
        q->Open();
        return q->Fields()->Field(0).AsString();
    }

    std::unique_ptr<drivertest::ScratchDatabase> db;
    std::unique_ptr<TMyConnection> session;
    TDBCConnectionMyDAC adapter;
    QStringList errors, log, events;
};

TEST_F(DBCConnectionServer, ConnectingRunsTheSetUpOnlyWhenItConnects)
{
    EXPECT_EQ(adapter.DatabaseType(), dbMySQL);
    EXPECT_EQ(adapter.ConnectionType(), cnMyDAC);
    adapter.MySQLServerOptions().Names = QStringLiteral("utf8mb4");  // never sent on its own
    adapter.SetConnected(true);
    EXPECT_TRUE(adapter.Connected());
    EXPECT_EQ(events, (QStringList{QStringLiteral("before connect"), QStringLiteral("after connect")}));
    EXPECT_TRUE(log.isEmpty()) << qPrintable(log.join(u'|'));

    events.clear();
    // Set while connected, so it has no effect yet. The query below shows that the running session
    // keeps its old character set until the adapter connects again.
    adapter.MySQLServerOptions().CharSet = QStringLiteral("latin1");
    adapter.SetConnected(true);  // already connected: nothing happens
    EXPECT_TRUE(events.isEmpty());
    EXPECT_NE(scalar(QStringLiteral("SELECT @@character_set_client")), QStringLiteral("latin1"));

    adapter.SetConnected(false);
    adapter.SetConnected(true);
    // One entry in total: the first connect had no character set and logged nothing, and the call
    // on the open connection ran no set-up.
    EXPECT_EQ(log, QStringList{QStringLiteral("SET CHARACTER SET latin1")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT @@character_set_client")), QStringLiteral("latin1"));

    // Only a plain name reaches the statement.
    adapter.SetConnected(false);
    // Quoting the name would not be enough of a check here: the text has to be rejected as a
    // whole, and the message repeats it as entered. The list holds this one error, so the earlier
    // connects reported none.
    adapter.MySQLServerOptions().CharSet = QStringLiteral("latin1; DROP DATABASE x");
    adapter.SetConnected(true);
    EXPECT_EQ(errors, QStringList{QStringLiteral("Invalid character set: latin1; DROP DATABASE x")});

    // ReConnect goes straight to the driver: no events.
    events.clear();
    adapter.ReConnect(QStringLiteral("utf8"));
    EXPECT_TRUE(adapter.Connected());
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(DBCConnectionServer, FailuresAreReportedNotRaisedOrPassedAsSuccess)
{
    // Set on the driver's session, not on the adapter: the login data belong to the session, and
    // the adapter only opens it.
    session->SetPassword(QStringLiteral("not the password"));
    adapter.SetConnected(true);
    EXPECT_FALSE(adapter.Connected());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Access denied"))) << qPrintable(errors[0]);
    // The event after connecting must stay out when the login fails, since its handlers may rely
    // on an open connection.
    EXPECT_EQ(events, QStringList{QStringLiteral("before connect")});

    errors.clear();
    EXPECT_FALSE(adapter.CreateDatabase());
    // An unsupported operation returns false and reports the class, the object name and the
    // operation.
    EXPECT_EQ(errors, QStringList{QStringLiteral("TDBCConnectionMyDAC (dbcmTarget): CreateDatabase not supported.")});

    // An adapter that was never given a session. Its error joins the one from CreateDatabase in
    // the same list, hence the count of 2 below.
    TDBCConnectionMyDAC empty;
    empty.OnErrorMessage = [this](QObject*, const QString& text) { errors << text; };
    empty.SetConnected(true);
    EXPECT_FALSE(empty.Connected());
    EXPECT_EQ(errors.size(), 2);
}

TEST_F(DBCConnectionServer, QueriesRunOnTheDriverAndRaiseTheServersMessage)
{
    adapter.SetConnected(true);
    std::unique_ptr<TDBCQuery> q(adapter.CreateQuery(nullptr));
    EXPECT_EQ(q->Connection(), &adapter);
    q->SetSQL(QStringLiteral("SELECT * FROM nope"));
    // ExecSQL throws instead of using OnErrorMessage, so the caller of a query must catch.
    // ADD_FAILURE covers the case that nothing is thrown.
    try {
        q->ExecSQL();
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& e) {
        // The message is the server's own text with nothing put before it.
        EXPECT_EQ(e.Message(), QStringLiteral("Table '%1.nope' doesn't exist").arg(db->name()));
    }
    q->SetSQL(QStringLiteral("SELECT 1 AS a UNION ALL SELECT 2"));
    // Appended to the text already set. A break must come between the two parts, or "SELECT 2" and
    // "ORDER BY" would run together. The same query object is used on after its failure.
    q->AddSQL(QStringLiteral("ORDER BY a"));
    q->Open();
    EXPECT_FALSE(q->Active());  // not mapped
    QStringList seen;
    for (; !q->Eof(); q->Next())
        seen << q->FieldByName(QStringLiteral("a"))->AsString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // An unknown column raises an error instead of giving a null pointer, so callers may use the
    // result directly.
    EXPECT_THROW(q->FieldByName(QStringLiteral("b")), EDatabaseError);
}

TEST_F(DBCConnectionServer, DisconnectingRollsBackWorkNobodyCommitted)
{
    adapter.SetConnected(true);
    std::unique_ptr<TDBCQuery> q(adapter.CreateQuery(nullptr));
    // InnoDB is named because a rollback needs a transactional engine. The table is made before
    // the transaction starts, since CREATE TABLE commits implicitly.
    q->SetSQL(QStringLiteral("CREATE TABLE t (id INT) ENGINE=InnoDB"));
    q->ExecSQL();
    adapter.StartTransaction();
    EXPECT_TRUE(adapter.InTransaction());
    q->SetSQL(QStringLiteral("INSERT INTO t VALUES (1)"));
    q->ExecSQL();
    // Disconnects with the insert still open; the count after reconnecting is 0, so the row was
    // rolled back.
    adapter.SetConnected(false);
    EXPECT_FALSE(adapter.Connected());
    adapter.SetConnected(true);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("0"));

    adapter.StartTransaction();
    // The query object has outlived the disconnect and works on the new connection.
    q->SetSQL(QStringLiteral("INSERT INTO t VALUES (2)"));
    q->ExecSQL();
    adapter.Commit();
    EXPECT_FALSE(adapter.InTransaction());
    adapter.SetConnected(false);
    adapter.SetConnected(true);
    // Just the committed row 2 is there. A count of 2 would mean that row 1 had come through after
    // all.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("1"));
}

TEST_F(DBCConnectionServer, EveryColumnTypeMapsToTheKindOfItsCatalogueType)
{
    // The table of FieldKinds.md: the result column's description gives the same kind as the
    // catalogue's type name, which the comparer keys its comparison and literals on.
    struct Case {
        const char* type;
        TValueKind kind;
    };
    // Some kinds are less obvious: BIT and the spatial types are Binary, YEAR is an Integer, FLOAT
    // and DOUBLE are kept apart, and dates, times, JSON, INET6 and UUID are compared as Text. A
    // new column type goes in here with its kind; the table and both checks are built from this
    // list.
    const QList<Case> cases = {
        {"TINYINT(1)", TValueKind::Integer}, {"SMALLINT UNSIGNED", TValueKind::Integer},
        {"MEDIUMINT", TValueKind::Integer}, {"INT", TValueKind::Integer}, {"BIGINT UNSIGNED", TValueKind::Integer},
        {"YEAR", TValueKind::Integer}, {"BIT(8)", TValueKind::Binary}, {"DECIMAL(30,10)", TValueKind::Decimal},
        {"DECIMAL(65,30)", TValueKind::Decimal}, {"FLOAT", TValueKind::Float}, {"DOUBLE", TValueKind::Double},
        {"DATE", TValueKind::Text}, {"TIME(3)", TValueKind::Text}, {"DATETIME(6)", TValueKind::Text},
        {"TIMESTAMP NULL", TValueKind::Text}, {"CHAR(3)", TValueKind::Text}, {"VARCHAR(10)", TValueKind::Text},
        {"VARCHAR(10) CHARACTER SET latin1", TValueKind::Text}, {"BINARY(4)", TValueKind::Binary},
        {"VARBINARY(8)", TValueKind::Binary}, {"TINYTEXT", TValueKind::Text}, {"TEXT", TValueKind::Text},
        {"LONGTEXT", TValueKind::Text}, {"TINYBLOB", TValueKind::Binary}, {"BLOB", TValueKind::Binary},
        {"LONGBLOB", TValueKind::Binary}, {"ENUM('a','b')", TValueKind::Text}, {"SET('x','y')", TValueKind::Text},
        {"JSON", TValueKind::Text}, {"GEOMETRY", TValueKind::Binary}, {"POINT", TValueKind::Binary},
        {"INET6", TValueKind::Text}, {"UUID", TValueKind::Text},
    };
    adapter.SetConnected(true);
    QStringList columns;
    // The columns are named c0, c1 and so on in list order, so the index of a case is also its
    // column's position in the table.
    for (int i = 0; i < cases.size(); ++i)
        columns << QStringLiteral("c%1 %2").arg(i).arg(QLatin1String(cases[i].type));
    std::unique_ptr<TDBCQuery> q(adapter.CreateQuery(nullptr));
    q->SetSQL(QStringLiteral("CREATE TABLE k (%1)").arg(columns.join(QStringLiteral(", "))));
    q->ExecSQL();
    std::unique_ptr<TDBCQuery> catalogue(adapter.CreateQuery(nullptr));
    // CHARACTER_SET_NAME is NULL for columns without a character set, and IFNULL turns that into
    // an empty text. Sorting by position puts the rows in the same order as the cases.
    catalogue->SetSQL(QStringLiteral("SELECT DATA_TYPE, IFNULL(CHARACTER_SET_NAME, '') FROM information_schema.COLUMNS "
                                     "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'k' ORDER BY ORDINAL_POSITION"));
    catalogue->Open();
    // No row is needed: the server sends the column descriptions even with an empty result.
    q->SetSQL(QStringLiteral("SELECT * FROM k LIMIT 0"));
    q->Open();
    ASSERT_EQ(q->Fields()->Count(), cases.size());
    // Three sequences move in step: the cases, the result's fields and the catalogue's rows.
    // Leaving out the Next would compare every case with the first row.
    for (int i = 0; i < cases.size(); ++i, catalogue->Next()) {
        SCOPED_TRACE(cases[i].type);
        ASSERT_FALSE(catalogue->Eof());
        const TFieldDesc& desc = q->Fields()->Field(i).Desc();
        EXPECT_EQ(ValueKindOfField(desc), cases[i].kind) << int(desc.MySQLType) << " charset " << desc.CharsetNr;
        // The second way to the same kind, from the type's name in lower case and whether its
        // character set is "binary". If the two ways disagreed, the data would be read as one kind
        // and compared as another.
        EXPECT_EQ(ValueKindOf(catalogue->Fields()->Field(0).AsString().toLower(),
                              catalogue->Fields()->Field(1).AsString() == QLatin1String("binary")),
                  cases[i].kind);
    }
}

} // namespace
