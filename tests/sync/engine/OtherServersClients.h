/*
 * Runs the command-line clients of two database servers as child processes and returns their exit
 * code and output. PgClient and FbClient take their settings from environment variables and build
 * the arguments; runTool starts the program, waits for it and collects what it printed. A test
 * asks ready first and passes the answer to missing, then creates a database, runs scripts and
 * compares the text from structure, which is filtered down to the lines that describe the schema.
 */
#pragma once
// The clients of the PostgreSQL and Firebird test servers, run with argument lists (no shell),
// and each server's own dump of a database's structure.
#include "sync/engine/DBComparer.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace otherservers {

struct ToolResult {
    // Stays -1 when the program could not be started, so a check for 0 also covers a missing
    // client.
    int code = -1;
    QString out;
};

inline ToolResult runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    // Error output is mixed into out, so a failed test can show the client's own message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    ToolResult r;
    if (!p.waitForStarted(10000)) {
        r.out = QStringLiteral("cannot start ") + program;
        return r;
    }
    // Closes the program's input, so a client that asks for something, such as a password, reads
    // end of file instead of waiting for an answer.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    // A crashed process has no meaningful exit code, so it is reported as -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

/// True (and a failure in CI) when a server is not at hand.
inline bool missing(bool ready, const char* what)
{
    if (ready)
        return false;
    // ADD_FAILURE records the failure but does not leave the test, so the caller still has to
    // return when this gives true. With CI unset or set to false nothing is recorded.
    if (qEnvironmentVariableIsSet("CI") && qgetenv("CI") != "false")
        ADD_FAILURE() << what << " test server is not running (scripts/test-server.sh starts it)";
    return true;
}

// The file lives in the caller's directory, which QTemporaryDir deletes when it is destroyed, so
// keep dir alive until the client has finished. The name is fixed, so a second call with the same
// dir overwrites the first script.
inline QString writeTemp(const QTemporaryDir& dir, const QString& text)
{
    const QString path = dir.filePath(QStringLiteral("script.sql"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text.toUtf8());
    return path;
}

struct PgClient {
    QString host = qEnvironmentVariable("TESSALY_TEST_PG_HOST");
    QString port = qEnvironmentVariable("TESSALY_TEST_PG_PORT");
    QString user = qEnvironmentVariable("TESSALY_TEST_PG_USER");

    QStringList connection() const
    {
        return {QStringLiteral("-h"), host, QStringLiteral("-p"), port, QStringLiteral("-U"), user};
    }
    QStringList psql(const QString& db) const
    {
        // -X skips the user's psqlrc, which could change the output. ON_ERROR_STOP makes a script
        // file end with a non-zero code at its first error; without it psql goes on and can still
        // return 0.
        return QStringList{QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1")}
            + connection() + QStringList{QStringLiteral("-d"), db};
    }
    bool ready() const
    {
        // An empty port answers false at once, without starting psql.
        return !port.isEmpty()
            && runTool(QStringLiteral("psql"), psql(QStringLiteral("postgres")) << QStringLiteral("-c") << QStringLiteral("SELECT 1")).code == 0;
    }
    ToolResult sql(const QString& db, const QString& text) const
    {
        QTemporaryDir dir;
        return runTool(QStringLiteral("psql"), psql(db) << QStringLiteral("-f") << writeTemp(dir, text));
    }
    ToolResult query(const QString& db, const QString& text) const
    {
        // -A and -t drop alignment, headers and the row count, leaving bare values to compare.
        return runTool(QStringLiteral("psql"), psql(db) << QStringLiteral("-A") << QStringLiteral("-t") << QStringLiteral("-c") << text);
    }
    // Connects to the postgres database, because a database cannot be dropped from a connection to
    // itself. The two statements go in separate calls, since neither may run inside a transaction
    // block and psql sends one -c text as a unit. Use lower-case names: the server folds an
    // unquoted name, while -d takes it as written.
    void recreate(const QString& db) const
    {
        query(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS ") + db);
        query(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE ") + db);
    }
    void drop(const QString& db) const { query(QStringLiteral("postgres"), QStringLiteral("DROP DATABASE IF EXISTS ") + db); }
    /// The structure as pg_dump writes it, without its comments and settings.
    QString structure(const QString& db) const
    {
        const ToolResult r = runTool(QStringLiteral("pg_dump"),
            QStringList{QStringLiteral("--schema-only"), QStringLiteral("--no-owner")} + connection() + QStringList{db});
        QStringList kept;
        // Indentation is kept here, unlike in FbClient, so two dumps must also agree in leading
        // spaces.
        for (const QString& line : r.out.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1String("--")) && !line.startsWith(QLatin1String("SET "))
                && !line.startsWith(QLatin1String("SELECT pg_catalog.set_config")) && !line.startsWith(QLatin1String("\\")))
                kept << line;
        return kept.join(QLatin1Char('\n'));
    }
};

struct FbClient {
    QString dir = qEnvironmentVariable("TESSALY_TEST_FIREBIRD_DIR");

    bool ready() const
    {
        // The directory must exist already, as the database files are created in it; the version
        // call then shows that the client starts.
        return !dir.isEmpty() && QDir(dir).exists() && runTool(QStringLiteral("isql-fb"), {QStringLiteral("-z")}).code == 0;
    }
    QString file(const QString& db) const { return QDir(dir).filePath(db + QStringLiteral(".fdb")); }
    /// Runs a script (with -bail: the first refused statement ends it with an error).
    ToolResult sql(const QString& db, const QString& text, bool create = false) const
    {
        const QString literal = SQLStringLiteral(file(db), dbInterBase);
        // isql-fb is started without a database, so the script has to open with its own CREATE
        // DATABASE or CONNECT. With create the file must not exist yet, so call remove first when
        // an earlier run may have left one.
        const QString head = create ? QStringLiteral("CREATE DATABASE ") + literal + QStringLiteral(" USER 'SYSDBA' DEFAULT CHARACTER SET UTF8;\n")
                                    : QStringLiteral("CONNECT ") + literal + QStringLiteral(" USER 'SYSDBA';\n");
        QTemporaryDir tmp;
        // The line break before COMMIT keeps it apart from a text that ends in a line comment.
        return runTool(QStringLiteral("isql-fb"),
            {QStringLiteral("-bail"), QStringLiteral("-q"), QStringLiteral("-i"), writeTemp(tmp, head + text + QStringLiteral("\nCOMMIT;\n"))});
    }
    // The result is ignored, so calling this for a file that does not exist does no harm.
    void remove(const QString& db) const { QFile::remove(file(db)); }
    /// The structure as isql extracts it, without the line naming the database file.
    QString structure(const QString& db) const
    {
        const ToolResult r = runTool(QStringLiteral("isql-fb"), {QStringLiteral("-x"), file(db), QStringLiteral("-user"), QStringLiteral("SYSDBA")});
        QStringList kept;
        // The skipped line holds the file path, which would make two databases with equal
        // structure look different.
        for (const QString& line : r.out.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty() && !line.contains(QLatin1String("CREATE DATABASE")))
                kept << line.trimmed();
        return kept.join(QLatin1Char('\n'));
    }
};

} // namespace otherservers
