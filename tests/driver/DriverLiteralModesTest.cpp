// String literals under every sql_mode a session may have: each writer's literal, run on a
// session in that mode, gives back exactly the text written, and a name read from the catalogue
// through a literal finds its object.
#include "DriverTestSupport.h"
#include "TestEnv.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

#include <QList>
#include <functional>
#include <gtest/gtest.h>

using drivertest::newConnection;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

const QStringList& modes()
{
    static const QStringList m = {QString(), QStringLiteral("NO_BACKSLASH_ESCAPES"), QStringLiteral("ANSI_QUOTES"),
                                  QStringLiteral("ANSI")};
    return m;
}

/// Texts with everything a literal can trip on; the ones without NUL also serve as table names.
const QStringList& texts()
{
    static const QStringList t = {
        QStringLiteral("plain"),
        QStringLiteral("q'uote"),
        QStringLiteral("bs\\slash"),
        QStringLiteral("ends\\"),
        QStringLiteral("x\\'; DROP DATABASE victim; #"),
        QStringLiteral("two\nlines\r\nthree"),
        QStringLiteral("\"dq\" and `bq`"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("here"),
        QString::fromUtf8("t\xC3\xA4t\xC3\xA4 \\' \xE2\x82\xAC"),
        QString(),
    };
    return t;
}

struct Writer {
    const char* name;
    std::function<QString(TMyConnection*, const QString&)> write;
};

const QList<Writer>& writers()
{
    static const QList<Writer> w = {
        {"Literal", [](TMyConnection*, const QString& v) { return MySQLText::Literal(v); }},
        {"QuoteString for the session's mode",
         [](TMyConnection* c, const QString& v) { return MySQLText::QuoteString(v, c->NoBackslashEscapes()); }},
        {"the connection's QuoteString", [](TMyConnection* c, const QString& v) { return c->QuoteString(v); }},
    };
    return w;
}

QString hexOf(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toHex().toUpper());
}

QStringList column(TMyConnection* c, const QString& sql)
{
    TMyQuery q(c);
    q.SetSQL(sql);
    q.Open();
    q.FetchAllRows();
    QStringList out;
    for (int r = 0; r < q.RecordCount(); ++r)
        out << q.StringValue(r, 0);
    return out;
}

} // namespace

TEST(DriverLiteralModes, EveryWriterReadsBackTheSameUnderEveryMode)
{
    TESSALY_REQUIRE_MARIADB();
    drivertest::ScratchDatabase db(QStringLiteral("litmodes"));
    auto c = newConnection(db.name());
    c->Open();
    for (const QString& t : texts())
        if (!t.contains(QChar(0)) && !t.isEmpty())
            c->ExecSQL(QStringLiteral("CREATE TABLE ") + MySQLText::QuoteIdentifier(t) + QStringLiteral(" (id INT)"));
    for (const QString& mode : modes()) {
        c->ExecSQL(QStringLiteral("SET SESSION sql_mode = '%1'").arg(mode));
        ASSERT_EQ(c->NoBackslashEscapes(), mode == QLatin1String("NO_BACKSLASH_ESCAPES"));
        for (const Writer& w : writers()) {
            for (const QString& t : texts()) {
                SCOPED_TRACE(QStringLiteral("mode '%1', %2, text %3").arg(mode, QLatin1String(w.name), hexOf(t)).toStdString());
                const QString lit = w.write(c.get(), t);
                EXPECT_EQ(column(c.get(), QStringLiteral("SELECT HEX(") + lit + QLatin1Char(')')).value(0), hexOf(t));
                if (t.contains(QChar(0)) || t.isEmpty())
                    continue;
                // As a name in a catalogue read.
                EXPECT_EQ(column(c.get(), QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                                         "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ") + lit),
                          QStringList{t});
            }
        }
    }
    // The name that once ended its literal early left every database where it was.
    EXPECT_EQ(column(c.get(), QStringLiteral("SELECT DATABASE()")), QStringList{db.name()});
}
