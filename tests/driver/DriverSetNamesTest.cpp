// A session whose character sets are changed by statements (SET NAMES, SET CHARACTER SET, SET
// character_set_...): the driver sends and reads text in the sets in force afterwards, inside a
// batch too, and a silent reconnection brings back the connection's own set.
#include "DriverTestSupport.h"
#include "TestEnv.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"

#include <gtest/gtest.h>

using drivertest::newConnection;

namespace {

// Changes character sets on live sessions and checks both directions: the bytes that end up stored
// and the text that comes back. The session under test writes through its own converter, while a
// second connection, which never runs a SET, reads the stored value as hex. An error made alike in
// sending and reading would cancel out on one session, but not across the two. The tests share one
// scratch database, so each test that needs a table creates one under its own name.
class DriverSetNames : public drivertest::ScratchSuite<DriverSetNames> {
public:
    // Has to be public: the base template reads it as Suite::kScratchPrefix, and a base class has
    // no special access to its derived class.
    static constexpr const char* kScratchPrefix = "drvnames";

protected:
    void SetUp() override
    {
        // Must stand before db(): when no server is available SetUpTestSuite leaves s_db null, and
        // db() dereferences it.
        TESSALY_REQUIRE_MARIADB();
        checker = newConnection(db());
        checker->Open();
    }
    // Runs on the caller's session, so the answer passes through that session's converters.
    // drivertest::scalar opens a fresh connection and would not see the SET under test.
    static QString scalar(TMyConnection* c, const QString& sql)
    {
        TMyQuery q(c);
        q.SetSQL(sql);
        q.Open();
        return q.Fields()[0].AsString();
    }
    /// The bytes of a stored value as UTF-8 hex, read on a utf8mb4 session.
    QString storedHex(const QString& table, int id) const
    {
        // CONVERT brings the value to utf8mb4 whatever set its column has, and HEX leaves only
        // ASCII digits, which no result set can alter.
        return scalar(checker.get(),
                      QStringLiteral("SELECT HEX(CONVERT(s USING utf8mb4)) FROM %1 WHERE id = %2")
                          .arg(table)
                          .arg(id));
    }
    // Upper case because the server's HEX() writes it so, while toHex() gives lower case: "Ж"
    // becomes D096.
    static QString utf8Hex(const QString& text) { return QString::fromLatin1(text.toUtf8().toHex().toUpper()); }

    std::unique_ptr<TMyConnection> checker;
};

TEST_F(DriverSetNames, ConvertersFollowSetNamesOnOneSession)
{
    auto c = newConnection(db());
    c->Open();
    c->ExecSQL(QStringLiteral("CREATE TABLE names1 (id INT PRIMARY KEY, s VARCHAR(40)) CHARACTER SET utf8mb4"));
    // Each text uses only characters its set has: cp1251 and latin1 include the euro sign, koi8r
    // does not, and the four-byte 𝄞 needs utf8mb4. The cases share one session, so each also shows
    // that the set before it is no longer used.
    const struct {
        const char* set;       // the statement
        const char* charset;   // the set then in force
        QString text;          // written and read back whole
    } cases[] = {
        {"SET NAMES cp1251", "cp1251", QStringLiteral("Жук € «ё»")},
        {"SET NAMES koi8r", "koi8r", QStringLiteral("Щука ёж")},
        {"SET NAMES latin1 COLLATE latin1_swedish_ci", "latin1", QStringLiteral("€ déjà Š")},
        {"SET CHARACTER SET cp1251", "cp1251", QStringLiteral("Это €")},
        {"SET NAMES utf8mb4", "utf8mb4", QStringLiteral("Жук € 𝄞")},
    };
    int id = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.set);
        ++id;
        c->ExecSQL(QString::fromLatin1(k.set));
        // The driver's own record first, then the server's variable: the two have to agree, or
        // text would be encoded in one set and read in another.
        EXPECT_EQ(c->EffectiveCharset(), QString::fromLatin1(k.charset));
        EXPECT_EQ(scalar(c.get(), QStringLiteral("SELECT @@character_set_client")), QString::fromLatin1(k.charset));
        c->ExecSQL(QStringLiteral("INSERT INTO names1 VALUES (%1, %2)").arg(id).arg(c->QuoteString(k.text)));
        EXPECT_EQ(storedHex(QStringLiteral("names1"), id), utf8Hex(k.text));
        // Read back: a stored value, and a literal the server converts both ways.
        EXPECT_EQ(scalar(c.get(), QStringLiteral("SELECT s FROM names1 WHERE id = %1").arg(id)), k.text);
        TMyQuery q(c.get());
        // One arg() call fills both places of %1. Column h shows what the server understood, v
        // what came back, so a failure in v alone points at the reading side.
        q.SetSQL(QStringLiteral("SELECT %1 AS v, HEX(CONVERT(%1 USING utf8mb4)) AS h").arg(c->QuoteString(k.text)));
        q.Open();
        EXPECT_EQ(q.FieldByName(QStringLiteral("v")).AsString(), k.text);
        EXPECT_EQ(q.FieldByName(QStringLiteral("h")).AsString(), utf8Hex(k.text));
    }
}

TEST_F(DriverSetNames, SendingAndReadingSetsAreApart)
{
    auto c = newConnection(db());
    c->Open();
    c->ExecSQL(QStringLiteral("CREATE TABLE names2 (id INT PRIMARY KEY, s VARCHAR(40)) CHARACTER SET utf8mb4"));
    // Without session tracking the driver asks the server what is in force.
    c->ExecSQL(QStringLiteral("SET session_track_system_variables = ''"));
    // Two different sets at once: a driver with a single converter for both directions would fail
    // one of the two checks below.
    c->ExecSQL(QStringLiteral("SET character_set_client = cp1251, character_set_results = latin1"));
    const QString text = QStringLiteral("Жук €");
    c->ExecSQL(QStringLiteral("INSERT INTO names2 VALUES (1, %1)").arg(c->QuoteString(text)));
    // All of "Жук €" exists in cp1251, so the stored value is whole even though latin1 cannot
    // carry it back.
    EXPECT_EQ(storedHex(QStringLiteral("names2"), 1), utf8Hex(text));
    // latin1 has the euro sign but no Cyrillic: the server sends '?' for those.
    EXPECT_EQ(scalar(c.get(), QStringLiteral("SELECT s FROM names2 WHERE id = 1")), QStringLiteral("??? €"));
}

TEST_F(DriverSetNames, SetWithoutConverterIsSwitchedBackToUtf8mb4)
{
    auto c = newConnection(db());
    c->Open();
    c->ExecSQL(QStringLiteral("CREATE TABLE names3 (id INT PRIMARY KEY, s VARCHAR(40)) CHARACTER SET utf8mb4"));
    const QString text = QStringLiteral("Жук € 𝄞");
    // Neither set has a converter. The second statement touches only the results variable, yet
    // both variables are expected to read utf8mb4 afterwards.
    for (const char* set : {"SET NAMES binary", "SET character_set_results = ucs2"}) {
        SCOPED_TRACE(set);
        c->ExecSQL(QString::fromLatin1(set));
        TMyQuery vars(c.get());
        vars.SetSQL(QStringLiteral("SELECT @@character_set_client, @@character_set_results"));
        vars.Open();
        EXPECT_EQ(vars.Fields()[0].AsString(), QStringLiteral("utf8mb4"));
        EXPECT_EQ(vars.Fields()[1].AsString(), QStringLiteral("utf8mb4"));
        EXPECT_EQ(c->EffectiveCharset(), QStringLiteral("utf8mb4"));
        // REPLACE, because both rounds write id 1 and a second INSERT would violate the primary
        // key.
        c->ExecSQL(QStringLiteral("REPLACE INTO names3 VALUES (1, %1)").arg(c->QuoteString(text)));
        EXPECT_EQ(storedHex(QStringLiteral("names3"), 1), utf8Hex(text));
        EXPECT_EQ(scalar(c.get(), QStringLiteral("SELECT s FROM names3 WHERE id = 1")), text);
    }
}

TEST_F(DriverSetNames, UnconvertedResultsAreReadInEachColumnsOwnSet)
{
    auto c = newConnection(db());
    c->Open();
    c->ExecSQL(QStringLiteral("CREATE TABLE names4 (a VARCHAR(10) CHARACTER SET cp1251, "
                              "b VARCHAR(10) CHARACTER SET latin1, c VARCHAR(10) CHARACTER SET utf8mb4, "
                              "d VARCHAR(10) CHARACTER SET koi8r)"));
    c->ExecSQL(QStringLiteral("INSERT INTO names4 VALUES ('Жук', 'déjà €', 'Жук 𝄞', 'ёж')"));
    // With NULL the server sends each column in the column's own set, so a single row now carries
    // four encodings and one converter per session is not enough.
    c->ExecSQL(QStringLiteral("SET character_set_results = NULL"));
    TMyQuery q(c.get());
    q.SetSQL(QStringLiteral("SELECT a, b, c, d AS `ёж` FROM names4"));
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsString(), QStringLiteral("Жук"));
    EXPECT_EQ(q.Fields()[1].AsString(), QStringLiteral("déjà €"));
    EXPECT_EQ(q.Fields()[2].AsString(), QStringLiteral("Жук 𝄞"));
    EXPECT_EQ(q.Fields()[3].AsString(), QStringLiteral("ёж"));
    // The alias is text as well: it has to survive this mode just as the values do.
    EXPECT_EQ(q.Fields()[3].FieldName(), QStringLiteral("ёж"));
    // A second way to the same cell, which must follow the column's set too.
    EXPECT_EQ(q.StringValue(0, 0), QStringLiteral("Жук"));
    // Sending is untouched by it.
    EXPECT_EQ(scalar(c.get(), QStringLiteral("SELECT HEX('Ж')")), QStringLiteral("D096"));
}

TEST_F(DriverSetNames, SetInsideABatch)
{
    auto c = newConnection(db());
    c->Open();
    c->ExecSQL(QStringLiteral("CREATE TABLE names5 (id INT PRIMARY KEY, s VARCHAR(40)) CHARACTER SET utf8mb4"));
    c->ExecSQL(QStringLiteral("INSERT INTO names5 VALUES (1, 'Щука €')"));
    // The SET stands in the middle, so looking at only the first or the last statement of the
    // batch would miss it.
    c->ExecuteBatch(QStringLiteral("SELECT 1; SET NAMES cp1251; SELECT 2"));
    EXPECT_EQ(c->EffectiveCharset(), QStringLiteral("cp1251"));
    c->ExecSQL(QStringLiteral("INSERT INTO names5 VALUES (2, %1)").arg(c->QuoteString(QStringLiteral("Жук €"))));
    EXPECT_EQ(storedHex(QStringLiteral("names5"), 2), utf8Hex(QStringLiteral("Жук €")));

    // A batch that fails after its SET still leaves the converters on what is in force.
    EXPECT_THROW(c->ExecuteBatch(QStringLiteral("SET NAMES koi8r; SELECT * FROM no_such_table")), EMyError);
    // SET NAMES had already taken effect on the server when the SELECT failed, so the exception
    // must not keep the driver on cp1251.
    EXPECT_EQ(c->EffectiveCharset(), QStringLiteral("koi8r"));
    // koi8r has no euro sign, so the server itself puts '?' there; the Cyrillic letters arrive
    // whole.
    EXPECT_EQ(scalar(c.get(), QStringLiteral("SELECT s FROM names5 WHERE id = 1")), QStringLiteral("Щука ?"));

    // Rows of a batch that come after its SET arrive in the new set.
    c->SetMultiStatements(true);
    TMyQuery q(c.get());
    q.SetSQL(QStringLiteral("SET NAMES latin1; SELECT s FROM names5 WHERE id = 2"));
    q.Execute();
    EXPECT_EQ(c->EffectiveCharset(), QStringLiteral("latin1"));
    ASSERT_TRUE(q.Active());
    // Row 2 holds "Жук €". The server replaces the three Cyrillic letters, and the euro sign
    // travels as byte 80, which is "€" only if the row is decoded as latin1 and not as the earlier
    // koi8r.
    EXPECT_EQ(q.Fields()[0].AsString(), QStringLiteral("??? €"));
    q.SetSQL(QStringLiteral("SET NAMES utf8mb4; SELECT s FROM names5 WHERE id = 2"));
    q.Execute();
    // The same row is whole again: the question marks arose on the way to the client, not in the
    // table.
    EXPECT_EQ(q.Fields()[0].AsString(), QStringLiteral("Жук €"));
}

TEST_F(DriverSetNames, SilentReconnectionBringsBackTheConnectionsOwnSet)
{
    // Two sets, so that a reconnection that always went to utf8mb4 would fail the second round.
    for (const char* own : {"utf8mb4", "latin1"}) {
        SCOPED_TRACE(own);
        auto c = newConnection(db());
        c->Options().UseUnicode = false;
        c->Options().Charset = QString::fromLatin1(own);
        // Asks for a reconnection and a repeat of the statement, so q.Open() below succeeds
        // instead of reporting the loss.
        c->OnConnectionLost = [](TMyConnection&, TConnLostCause, TRetryMode& mode) {
            mode = rmReconnectExecute;
        };
        c->Open();
        c->ExecSQL(QStringLiteral("SET NAMES cp1251"));
        ASSERT_EQ(c->EffectiveCharset(), QStringLiteral("cp1251"));
        const quint64 before = c->ThreadId();
        drivertest::killConnection(before);
        // Read-only: run again after the reconnection, encoded for the set then in force.
        TMyQuery q(c.get());
        // Both characters exist in utf8mb4 and latin1, but cp1251 has no "é". A statement still
        // encoded for the old set would therefore spoil v and h; correctly sent, h is C3A9E282AC
        // in both rounds.
        q.SetSQL(QStringLiteral("SELECT @@character_set_client AS cs, @@character_set_results AS rs, "
                                "'é€' AS v, HEX(CONVERT('é€' USING utf8mb4)) AS h"));
        q.Open();
        // A new id proves that the session was really replaced; without that the checks below
        // would say nothing about reconnecting.
        EXPECT_NE(c->ThreadId(), before);
        EXPECT_EQ(q.FieldByName(QStringLiteral("cs")).AsString(), QString::fromLatin1(own));
        EXPECT_EQ(q.FieldByName(QStringLiteral("rs")).AsString(), QString::fromLatin1(own));
        EXPECT_EQ(c->EffectiveCharset(), QString::fromLatin1(own));
        EXPECT_EQ(q.FieldByName(QStringLiteral("v")).AsString(), QStringLiteral("é€"));
        EXPECT_EQ(q.FieldByName(QStringLiteral("h")).AsString(), utf8Hex(QStringLiteral("é€")));
    }
}

} // namespace
