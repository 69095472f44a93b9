#include "DumpTestSupport.h"

#include "TestEnv.h"
#include "driver/MyConnection.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace dumptest {

QString client(const QString& database, const QByteArray& input, bool* ok, QString* errors)
{
    const testenv::MariaDb m = testenv::mariaDb();
    QStringList args{QStringLiteral("--no-defaults"), QStringLiteral("-h"), m.host, QStringLiteral("-P"),
                     QString::number(m.port), QStringLiteral("-u"), m.user,
                     QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("-N"), QStringLiteral("-B"),
                     QStringLiteral("-r")};
    if (!database.isEmpty())
        args << database;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), m.password);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("mariadb"), args);
    p.waitForStarted(10000);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (errors)
        *errors = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString clientOk(const QString& database, const QString& sql)
{
    bool ok = false;
    QString errors;
    const QString out = client(database, sql.toUtf8(), &ok, &errors);
    EXPECT_TRUE(ok) << sql.toStdString() << "\n" << errors.toStdString();
    return out;
}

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
    client(database, readFile(QStringLiteral(TESSALY_FIXTURES "/backup/") + fileName), &ok, errors);
    return ok;
}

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
        if (type == QLatin1String("BASE TABLE")) {
            const QString sum = clientOk(database, QStringLiteral("CHECKSUM TABLE %1 EXTENDED").arg(quoted));
            result << QStringLiteral("checksum %1: %2").arg(name, sum.section(QLatin1Char('\t'), 1));
        }
    }
    const QStringList routines = lines(clientOk(
        database, QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES "
                                 "WHERE ROUTINE_SCHEMA = DATABASE() ORDER BY 1, 2")));
    for (const QString& row : routines) {
        const QString kind = row.section(QLatin1Char('\t'), 0, 0);
        const QString name = row.section(QLatin1Char('\t'), 1, 1);
        const QString out = clientOk(database, QStringLiteral("SHOW CREATE %1 `%2`").arg(kind, name));
        result << QStringLiteral("%1 %2: %3 / %4").arg(kind, name, out.section(QLatin1Char('\t'), 2, 2),
                                                      out.section(QLatin1Char('\t'), 1, 1));
    }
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
        const QString out = clientOk(database, QStringLiteral("SHOW CREATE EVENT `%1`").arg(name));
        result << QStringLiteral("event %1: %2").arg(name, out.section(QLatin1Char('\t'), 1));
    }
    Q_UNUSED(schema);
    return result;
}

} // namespace dumptest
