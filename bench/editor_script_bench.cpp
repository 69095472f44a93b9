// Runs a 200,000-statement INSERT script through TMyScript (with and without batching) and
// through the mariadb client (`mariadb < script.sql`) on the same server, and prints the time
// ratios. Server settings come from the TESSALY_TEST_MYSQL_* variables
// (scripts/test-server.sh env). Usage: editor_script_bench [statements]
#include "driver/MyConnection.h"
#include "editor/MyScript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

TMyConnection* connect(TMyConnection& c)
{
    c.SetServer(qEnvironmentVariable("TESSALY_TEST_MYSQL_HOST", QStringLiteral("127.0.0.1")));
    c.SetPort(qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT"));
    c.SetUsername(qEnvironmentVariable("TESSALY_TEST_MYSQL_USER"));
    c.SetPassword(qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"));
    c.Open();
    return &c;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 200000;
    if (qEnvironmentVariableIntValue("TESSALY_TEST_MYSQL_PORT") == 0) {
        std::fprintf(stderr, "set the server with: eval \"$(scripts/test-server.sh env)\"\n");
        return 2;
    }
    TMyConnection conn;
    try {
        connect(conn);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot connect: %s\n", e.what());
        return 2;
    }
    // Keep the timed runs out of the server's general log (tests may have switched it on).
    conn.ExecSQL(QStringLiteral("SET SESSION sql_log_off = 1"));
    const QString db = QStringLiteral("bench_script_%1").arg(QCoreApplication::applicationPid());
    conn.ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(db));
    conn.SetDatabase(db);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("script.sql"));
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray chunk;
        for (int i = 0; i < count; ++i) {
            chunk += QStringLiteral("INSERT INTO t (id, name, note) VALUES (%1, 'name %1', 'it''s; a note');\n").arg(i).toUtf8();
            if (chunk.size() > (1 << 20)) {
                f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
    }
    const auto reset = [&] {
        conn.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS t"));
        conn.ExecSQL(QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(40), note VARCHAR(40)) ENGINE=InnoDB"));
    };

    const auto runScript = [&](bool batching) {
        reset();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        TMyScript script;
        script.SetConnection(&conn);
        script.SetDevice(&f);
        script.SetUseOptimization(batching);
        QElapsedTimer t;
        t.start();
        script.Execute();
        const double s = t.nsecsElapsed() / 1e9;
        if (!script.Errors().isEmpty())
            std::fprintf(stderr, "errors: %s\n", qPrintable(script.ErrorsText().left(500)));
        return s;
    };

    const double plain = runScript(false);
    const double batched = runScript(true);

    reset();
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), qEnvironmentVariable("TESSALY_TEST_MYSQL_PASSWORD"));
    client.setProcessEnvironment(env);
    client.setStandardInputFile(path);
    QElapsedTimer t;
    t.start();
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--init-command=SET SESSION sql_log_off = 1"),
                  QStringLiteral("-h"), conn.Server(), QStringLiteral("-P"),
                  QString::number(conn.Port()), QStringLiteral("-u"), conn.Username(), db});
    client.waitForFinished(-1);
    const double viaClient = t.nsecsElapsed() / 1e9;
    if (client.exitCode() != 0)
        std::fprintf(stderr, "mariadb client failed: %s\n", client.readAllStandardError().constData());

    conn.ExecSQL(QStringLiteral("DROP DATABASE `%1`").arg(db));
    std::printf("%d INSERT statements\n", count);
    std::printf("mariadb < script.sql      %8.3f s\n", viaClient);
    std::printf("TMyScript                 %8.3f s   ratio to client %.2f\n", plain, plain / viaClient);
    std::printf("TMyScript with batching   %8.3f s   ratio to client %.2f (aim: 1.00 or less)\n", batched, batched / viaClient);
    return 0;
}
