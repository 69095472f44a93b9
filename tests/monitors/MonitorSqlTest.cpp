// The monitors' decisions without a server: which counter feeds which series, the row colours,
// process ids, version gates, and the maintenance statements with awkward names.
#include "monitors/MonitorSql.h"
#include "monitors/MonitorWidgets.h"

#include <QChart>
#include <QPointer>

#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it must stand in the global
// namespace beside QString; inside the unnamed namespace below it would not be found. With it, a
// failed comparison shows quoted text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(MonitorCharts, EverySeriesHasItsCounterAndDdlTitlesMapToLowerCaseCounters)
{
    const QList<TMonitorChart>& charts = MonitorSql::Charts();
    // ASSERT rather than EXPECT, since charts[3] and charts[2] are indexed below and a shorter
    // list must end the test first.
    ASSERT_EQ(charts.size(), 5);
    for (const TMonitorChart& c : charts)
        EXPECT_EQ(c.series.size(), c.counters.size()) << c.name.toStdString();
    const TMonitorChart& ddl = charts[3];
    EXPECT_EQ(ddl.name, QStringLiteral("ValuesDDL"));
    ASSERT_EQ(ddl.series.size(), 7);
    // A series and its counter are paired by position alone. Index 3 shows the link: title
    // create_table, counter "Com_" plus that title.
    EXPECT_EQ(ddl.series[3], QStringLiteral("create_table"));
    EXPECT_EQ(ddl.counters[3], QStringLiteral("Com_create_table"));
    EXPECT_EQ(ddl.counters[0], QStringLiteral("Com_alter_table"));
    // DML and DDL share one query: four status queries in all.
    EXPECT_EQ(MonitorSql::StatusQueries().size(), 4);
    // Charts 2 and 3 carry the same query text, which is how five charts come down to four status
    // queries.
    EXPECT_EQ(charts[2].query, ddl.query);
}

TEST(MonitorCharts, RatesArePerSecondSinceTheLastSampleAndGaugesAsRead)
{
    // One object serves the whole test and remembers earlier samples, so the order of the calls
    // matters. The last argument is a time in milliseconds.
    TCounterRates rates;
    const QStringList bytes{QStringLiteral("Bytes_sent")};
    // The first sample has nothing to compare with.
    EXPECT_EQ(rates.Sample({{QStringLiteral("Bytes_sent"), 10000}}, bytes, TCounterKind::KBytesRate, 1000),
              QList<double>{0.0});
    // 4096 bytes more over two seconds: 2 KB per second.
    EXPECT_EQ(rates.Sample({{QStringLiteral("Bytes_sent"), 14096}}, bytes, TCounterKind::KBytesRate, 3000),
              QList<double>{2.0});
    // Counters reset by FLUSH STATUS give no negative rate.
    EXPECT_EQ(rates.Sample({{QStringLiteral("Bytes_sent"), 5}}, bytes, TCounterKind::KBytesRate, 4000),
              QList<double>{0.0});
    const QStringList threads{QStringLiteral("Threads_connected"), QStringLiteral("Threads_running")};
    // A gauge needs no earlier sample: 7 comes back at once. Threads_running is absent from the
    // reading and yields 0.0 in its own place, so the results stay aligned with the counter names.
    EXPECT_EQ(rates.Sample({{QStringLiteral("Threads_connected"), 7}}, threads, TCounterKind::Gauge, 4000),
              (QList<double>{7.0, 0.0}));
    const QStringList selects{QStringLiteral("Com_select")};
    // Called only to set the baseline, so the result is dropped. Time 0 has to count as a real
    // sample: 50 more selects in 500 ms make 100 per second, with no division by 1024 for this
    // kind.
    rates.Sample({{QStringLiteral("Com_select"), 100}}, selects, TCounterKind::Rate, 0);
    EXPECT_EQ(rates.Sample({{QStringLiteral("Com_select"), 150}}, selects, TCounterKind::Rate, 500),
              QList<double>{100.0});
}

TEST(MonitorProcesses, ColoursIdsAndRefreshInterval)
{
    EXPECT_EQ(MonitorSql::ProcessColour(QStringLiteral("Query")), TProcessColour::Query);
    EXPECT_EQ(MonitorSql::ProcessColour(QStringLiteral("Sleep")), TProcessColour::Sleep);
    EXPECT_EQ(MonitorSql::ProcessColour(QStringLiteral("Killed")), TProcessColour::Killed);
    // The match is case-sensitive: "query" falls to the default colour although "Query" has its
    // own.
    EXPECT_EQ(MonitorSql::ProcessColour(QStringLiteral("query")), TProcessColour::Default);
    EXPECT_EQ(MonitorSql::ProcessColour(QStringLiteral("Daemon")), TProcessColour::Default);

    EXPECT_EQ(MonitorSql::ProcessId(QStringLiteral("42")), std::optional<quint64>(42));
    // The id goes into the kill statement unquoted, so the whole text must be a positive whole
    // number. "12 or 1=1" has to give no value rather than be cut to 12.
    for (const char* bad : {"", "0", "-3", "12 or 1=1", "1; drop table t", "abc", "4.5"})
        EXPECT_FALSE(MonitorSql::ProcessId(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(MonitorSql::KillStatement(42), QStringLiteral("kill 42"));

    // Seconds in, milliseconds out; 0 stays 0.
    EXPECT_EQ(MonitorSql::AutoRefreshInterval(1), 1000);
    EXPECT_EQ(MonitorSql::AutoRefreshInterval(3600), 3600000);
    EXPECT_EQ(MonitorSql::AutoRefreshInterval(0), 0);
}

TEST(MonitorVersions, WholeVersionDecidesLogsAndPlugins)
{
    struct Case {
        const char* version;
        const char* logs;
        bool plugins;
    };
    // The rows sit on both sides of each gate: 4.1 against 5.0 for the logs statement, 5.0 against
    // 5.1 for plugins. 10.11.6 fails if versions are compared as text, where "10" sorts before
    // "5". With the "5.5.5-" prefix either number gives the same answers, so that row doesn't show
    // which one is read.
    const Case cases[] = {
        {"4.1.22-log", "SHOW LOGS", false},
        {"5.0.96", "SHOW MASTER LOGS", false},
        {"5.1.30", "SHOW MASTER LOGS", true},
        {"8.0.36", "SHOW MASTER LOGS", true},
        {"10.11.6-MariaDB-0+deb12u1", "SHOW MASTER LOGS", true},
        {"5.5.5-10.11.6-MariaDB", "SHOW MASTER LOGS", true},
    };
    for (const Case& c : cases) {
        const QString v = QString::fromLatin1(c.version);
        EXPECT_EQ(MonitorSql::LogsStatement(v), QString::fromLatin1(c.logs)) << c.version;
        EXPECT_EQ(MonitorSql::ShowsPlugins(v), c.plugins) << c.version;
    }
}

TEST(MonitorStatements, TableStatusAndMaintenanceQuoteNames)
{
    // A backtick inside a name is doubled, so a`b c stays one quoted identifier.
    EXPECT_EQ(MonitorSql::TableStatusStatement(QStringLiteral("a`b c")),
              QStringLiteral("show table status from `a``b c`"));
    // Without a database the from clause is left out, but the blank after "status" remains.
    EXPECT_EQ(MonitorSql::TableStatusStatement(QString()), QStringLiteral("show table status "));

    struct Case {
        TMaintenanceOp op;
        bool quick;
        const char* db;
        const char* table;
        const char* expected;
    };
    // The quick flag matters only to Check and Repair: Optimize with it set still ends in a bare
    // blank. In the last row the doubled backtick keeps the semicolons and the drop text inside
    // the quoted table name.
    const Case cases[] = {
        // The session's database: no prefix. Analyze ends in a blank.
        {TMaintenanceOp::Analyze, false, "cur", "t", "analyze table `t` "},
        {TMaintenanceOp::Check, true, "cur", "t", "check table `t` Quick"},
        // Check or Repair with "Quick" off sends "Extended".
        {TMaintenanceOp::Check, false, "cur", "t", "check table `t` Extended"},
        {TMaintenanceOp::Repair, false, "cur", "t", "repair table `t` Extended"},
        {TMaintenanceOp::Optimize, true, "cur", "t", "optimize table `t` "},
        // Another database (letter case counts): prefixed.
        {TMaintenanceOp::Check, true, "Cur", "t", "check table `Cur`.`t` Quick"},
        {TMaintenanceOp::Optimize, false, "o`db", "x`; drop table y; --", "optimize table `o``db`.`x``; drop table y; --` "},
    };
    // The fourth argument, "cur", is the session's database in every row; the db column is
    // compared with it to decide on the prefix.
    for (const Case& c : cases)
        EXPECT_EQ(MonitorSql::MaintenanceStatement(c.op, c.quick, QString::fromUtf8(c.db), QStringLiteral("cur"),
                                                   QString::fromUtf8(c.table)),
                  QString::fromUtf8(c.expected));
    // The first field, the table name, is left out of the text; the other two are joined by " : ".
    EXPECT_EQ(MonitorSql::ResultText({QStringLiteral("t"), QStringLiteral("status"), QStringLiteral("OK")}),
              QStringLiteral("status : OK"));
}

TEST(MonitorStatements, TotalsSumInSixtyFourBits)
{
    TStatusTotals totals;
    TTableStatusRow big;
    // Above 2,147,483,647, so a signed 32-bit row total would overflow.
    big.rows = 3'000'000'000LL;
    big.dataKB = 5'000'000'000LL / 1024;
    big.indexKB = 1;
    totals.add(big);
    totals.add(TTableStatusRow{}); // a view: everything 0
    EXPECT_EQ(totals.tables, 2);
    EXPECT_EQ(totals.rows, 3'000'000'000LL);
    // Data and index sizes are added: 5,000,000,000 / 1024 is 4,882,812 in whole KB, plus 1 gives
    // 4,882,813.
    EXPECT_EQ(totals.sizeKB(), 5'000'000'000LL / 1024 + 1);
    // The integer division happens before the call, so KBText receives 1, not 1.46.
    EXPECT_EQ(MonitorSql::KBText(1500 / 1024), QStringLiteral("1 KB"));
}

} // namespace

// The chart goes with its view (the sanitizer pass looks for any chart left behind, the one a
// bare view makes for itself included), and rebuilding the bars keeps one series and two axes.
TEST(MonitorSizeChart, BarsRebuildInPlaceAndTheChartIsFreedWithItsView)
{
    auto* view = new TSizeChart(QStringLiteral("Databases Size (KB)"));
    // QPointer turns null when its object is destroyed, which lets the last check ask about the
    // chart after the view is gone.
    QPointer<QChart> chart = view->chart();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->title(), QStringLiteral("Databases Size (KB)"));
    view->SetBars({{QStringLiteral("a"), 10}, {QStringLiteral("b"), 30}});
    // Adding to existing bars must replace the series and axes, not pile up new ones: the counts
    // stay at one and two while the bars go from two to three.
    view->AddBar(QStringLiteral("c"), 20);
    EXPECT_EQ(chart->series().size(), 1);
    EXPECT_EQ(chart->axes().size(), 2);
    EXPECT_EQ(view->Bars().size(), 3);
    // Clearing removes the series but keeps the chart, which is still read through the pointer on
    // the next line.
    view->ClearBars();
    EXPECT_TRUE(chart->series().isEmpty());
    delete view;
    EXPECT_TRUE(chart.isNull());
}
