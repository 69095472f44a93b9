// How long the structure synchronization takes to read one live database, side by side with a
// plain client loop over the same statements (the mariadb client running SHOW CREATE TABLE for
// every table), for 2,000 and 10,000 tables. Prints both times and their ratio.
//
// Usage: bench_catalogue_read [--tables N[,N...]] [--keep]
//   --tables  table counts (default 2000,10000)
//   --keep    keep the generated databases (they are reused when present)
// Server settings come from TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD.
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "sync/wizards/SchemaCompareRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

struct Server {
    QString host, user, password;
    int port = 0;
};

Server server()
{
    return {qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST", "127.0.0.1"), qEnvironmentVariable("TESSALY_TEST_MYSQL_USER"),
            qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"), qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT")};
}

std::unique_ptr<TMyConnection> connect(const Server& s, const QString& db = QString())
{
    auto c = std::make_unique<TMyConnection>();
    c->SetServer(s.host);
    c->SetPort(s.port);
    c->SetUsername(s.user);
    c->SetPassword(s.password);
    if (!db.isEmpty())
        c->SetDatabase(db);
    c->Open();
    return c;
}

/// Runs the mariadb client on a script; seconds taken, negative on failure.
double client(const Server& s, const QString& db, const QByteArray& script)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), s.password);
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral("mariadb"), {QStringLiteral("--no-defaults"), QStringLiteral("-h") + s.host,
                                        QStringLiteral("-P") + QString::number(s.port), QStringLiteral("-u") + s.user,
                                        QStringLiteral("-N"), QStringLiteral("-B"), db});
    if (!p.waitForStarted(10000))
        return -1;
    p.write(script);
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
        return -1;
    }
    return t.elapsed() / 1000.0;
}

/// A database of N tables of a dozen columns, keys and comments (made once, kept with --keep).
bool prepare(const Server& s, const QString& db, int tables)
{
    auto c = connect(s);
    TMyQuery q(c.get());
    q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1'").arg(db));
    q.Open();
    if (q.StringValue(0, 0).toInt() == tables)
        return true;
    c->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
    c->ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(db));
    QByteArray script;
    for (int i = 0; i < tables; ++i)
        script += QStringLiteral("CREATE TABLE t%1 (id int NOT NULL AUTO_INCREMENT, name varchar(60) NOT NULL COMMENT 'the name',"
                                 " code char(8), amount decimal(12,2) DEFAULT 0.00, created datetime DEFAULT current_timestamp(),"
                                 " flags bit(4), note text, kind enum('a','b','c') DEFAULT 'a', ref int, qty smallint unsigned,"
                                 " ratio double, PRIMARY KEY (id), UNIQUE KEY code (code), KEY by_ref (ref, qty)) ENGINE=InnoDB;\n")
                      .arg(i)
                      .toUtf8();
    return client(s, db, script) >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Server s = server();
    if (s.user.isEmpty()) {
        std::fprintf(stderr, "Set TESSALY_TEST_MYSQL_HOST/PORT/USER/PASSWORD (scripts/test-server.sh start).\n");
        return 2;
    }
    QList<int> counts{2000, 10000};
    bool keep = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--tables") && i + 1 < args.size()) {
            counts.clear();
            for (const QString& n : args.at(++i).split(QLatin1Char(',')))
                counts << n.toInt();
        } else if (args.at(i) == QLatin1String("--keep")) {
            keep = true;
        }
    }
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.sql"));
    QFile(empty).open(QIODevice::WriteOnly);
    std::printf("%8s %14s %14s %8s\n", "tables", "our read (s)", "client (s)", "ratio");
    for (int n : counts) {
        const QString db = QStringLiteral("bench_catalogue_%1").arg(n);
        if (!prepare(s, db, n)) {
            std::fprintf(stderr, "could not create %s\n", qPrintable(db));
            return 1;
        }
        // The client loop: one SHOW CREATE TABLE per table, as the statements of one script.
        QByteArray loop = "SHOW FULL TABLES;\n";
        for (int i = 0; i < n; ++i)
            loop += QStringLiteral("SHOW CREATE TABLE t%1;\n").arg(i).toUtf8();
        const double theirs = client(s, db, loop);

        // Our read of one side: the live database read and parsed (the other side is an empty
        // script, read once the first is done).
        auto session = connect(s);
        TSchemaCompareRun run;
        QElapsedTimer t;
        double ours = -1;
        run.OnProgress = [&](int, int, const QString& what) {
            if (ours < 0 && what.startsWith(QLatin1String("Reading the target")))
                ours = t.elapsed() / 1000.0;
        };
        TSchemaSide source;
        source.Online = true;
        source.Connection = session.get();
        source.Database = db;
        TSchemaSide target;
        target.ScriptFile = empty;
        t.start();
        if (!run.Run(source, target) && ours < 0) {
            std::fprintf(stderr, "%s\n", qPrintable(run.Error()));
            return 1;
        }
        std::printf("%8d %14.2f %14.2f %8.2f\n", n, ours, theirs, theirs > 0 ? ours / theirs : 0.0);
        std::fflush(stdout);
        if (!keep)
            connect(s)->ExecSQL(QStringLiteral("DROP DATABASE `%1`").arg(db));
    }
    return 0;
}
