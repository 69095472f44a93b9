// The query builder's speed targets: 5,000 tables into the metadata tree in under 1 s after the
// server answers; a table of 500 columns added to the diagram, and the SQL of a 20-table query
// written, each in under 50 ms. With the TESSALY_TEST_MYSQL_* variables set, the 5,000 tables
// are also created on the server and read with the catalogue statements, whose time is shown
// apart. Prints each time with its target; exit code 1 when a target is missed. Not run by ctest.
#include "driver/MyConnection.h"
#include "querybuilder/MetadataProvider.h"
#include "querybuilder/QueryBuilder.h"
#include "querybuilder/SqlWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <cstdio>

namespace {

double ms(QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

bool report(const char* what, double took, double target)
{
    std::printf("%-52s %9.2f ms  (target < %.0f ms)  %s\n", what, took, target, took < target ? "ok" : "MISSED");
    return took < target;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    bool ok = true;
    constexpr int Tables = 5000;

    QList<qb::MetaObject> objects;
    // The server's answer, when a server is there.
    const QString host = qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST");
    if (!host.isEmpty()) {
        TMyConnection c;
        c.SetServer(host);
        c.SetPort(qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT"));
        c.SetUsername(qEnvironmentVariable("TESSALY_TEST_MYSQL_USER"));
        c.SetPassword(qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"));
        c.Open();
        const QString db = QStringLiteral("tessaly_bench_qb_%1").arg(QCoreApplication::applicationPid());
        c.ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(db));
        c.SetDatabase(db);
        std::printf("creating %d tables...\n", Tables);
        for (int i = 0; i < Tables; ++i)
            c.ExecSQL(QStringLiteral("CREATE TABLE t%1 (id INT)").arg(i));
        qb::MetaRequest r;
        r.databases = {db};
        QElapsedTimer t;
        t.start();
        objects = qb::MetadataProvider::readObjects(c, r);
        std::printf("%-52s %9.2f ms  (%lld objects)\n", "catalogue statements (server side, not a target)", ms(t),
                    static_cast<long long>(objects.size()));
        c.ExecSQL(QStringLiteral("DROP DATABASE `%1`").arg(db));
    } else {
        for (int i = 0; i < Tables; ++i)
            objects << qb::MetaObject{QStringLiteral("shop"), QStringLiteral("table_%1").arg(i), qb::ObjectKind::Table, false};
    }

    qb::TacQueryBuilder builder;
    builder.resize(1200, 800);
    builder.show();
    QElapsedTimer t;
    t.start();
    builder.setMetadataObjects(objects);
    QCoreApplication::processEvents();
    ok &= report("5,000 tables into the metadata tree", ms(t), 1000);

    QStringList columns;
    for (int i = 0; i < 500; ++i)
        columns << QStringLiteral("column_%1").arg(i);
    builder.setDefaultDatabase(QStringLiteral("shop"));
    builder.cacheColumns(QStringLiteral("shop"), QStringLiteral("wide"), columns);
    t.restart();
    builder.addObject(QStringLiteral("shop"), QStringLiteral("wide"));
    QCoreApplication::processEvents();
    ok &= report("a table of 500 columns added to the diagram", ms(t), 50);

    qb::Query q;
    for (int i = 0; i < 20; ++i) {
        q.addSource({}, QStringLiteral("table_%1").arg(i));
        if (i > 0)
            q.addLink({i - 1, QStringLiteral("id"), i, QStringLiteral("parent_id"),
                       i % 3 == 0 ? qb::JoinKind::Left : qb::JoinKind::Inner});
        for (int k = 0; k < 5; ++k)
            q.setColumnChecked(i, QStringLiteral("c%1").arg(k), true);
        q.columns.back().criteria = {QStringLiteral("> 1"), QStringLiteral("IS NULL")};
    }
    const qb::SqlWriter writer{qb::SqlSyntax()};
    t.restart();
    const int rounds = 100;
    qsizetype size = 0;
    for (int i = 0; i < rounds; ++i)
        size += writer.write(q).size();
    ok &= report("SQL of a 20-table query (mean of 100)", ms(t) / rounds, 50);
    std::printf("(%lld characters written)\n", static_cast<long long>(size / rounds));
    return ok ? 0 : 1;
}
