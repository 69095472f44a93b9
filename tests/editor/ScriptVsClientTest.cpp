// The script runner next to the mariadb client: each script of the table runs through the
// client (`mariadb --force`), through the runner and through the runner with batching, each in a
// fresh database of the test server; the objects, the rows (as hex) and the failures (error
// number and line) must be the same.
#include "TestEnv.h"
#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "editor/MyScript.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct ClientCase {
    const char* name;
    QByteArray script;
    const char* charset = "utf8mb4";   ///< the session's character set, on both sides
    int notRun = 0;                    ///< client commands the runner names instead of running
};

// Placeholders of the client-command scripts: the database of the run, a second database and
// a file to source.
const QByteArray kDb = "@DB@", kOther = "@OTHER@", kFile = "@FILE@";

// The smallest script of each behaviour the runner must share with the client.
QList<ClientCase> cases()
{
    return {
        // bytes that are no UTF-8 reach BLOB and VARBINARY columns unchanged; text that is not
        // valid in the session's set fails as it fails for the client
        {"bytes kept",
         QByteArray("CREATE TABLE t (b BLOB, v VARBINARY(10), s TEXT CHARACTER SET utf8mb4);\n"
                    "INSERT INTO t (b, v) VALUES ('\xff\xfe\x80', '\x80\\'\x81;');\n"
                    "INSERT INTO t (s) VALUES ('a\xff" "b');\n"
                    "INSERT INTO t (b) VALUES (X'00FF');\n")},
        // in Shift_JIS the bytes 95 5C are one character: the quote after them ends the string
        {"multibyte set",
         QByteArray("CREATE TABLE t (s VARCHAR(10) CHARACTER SET sjis, b VARBINARY(10));\n"
                    "INSERT INTO t VALUES ('\x95\\', '\x95\\');\nINSERT INTO t (s) VALUES ('x');\n"),
         "sjis"},
        // a statement only a newer server runs is nothing here, in a batch as well
        {"code for a newer server",
         "CREATE TABLE t (a INT);\nINSERT INTO t VALUES (1);\n/*!99999 SELECT 1 */;\nINSERT INTO t VALUES (2);\n"
         "/*!99999 INSERT INTO t VALUES (3) */;\nINSERT INTO t VALUES (4);\n"},
        // a byte order mark before the script is dropped
        {"byte order mark", "\xEF\xBB\xBF" "CREATE TABLE t (a INT);\nSELEC 1;\n"},
        // a routine body without a compound statement ends at the delimiter
        {"body ends at the delimiter",
         "CREATE FUNCTION f() RETURNS INT RETURN 1;\nCREATE TABLE t (a INT);\nINSERT INTO t VALUES (f());\n"},
        {"body through DELIMITER",
         "CREATE TABLE t (a INT);\nDELIMITER $$\nCREATE PROCEDURE p(x INT)\nBEGIN\n  IF x > 1 THEN INSERT INTO t VALUES (x); "
         "END IF;\n  INSERT INTO t VALUES (0);\nEND$$\nDELIMITER ;\nCALL p(2);\n"},
        // the script's own sql_mode decides how strings are read, also from an executable comment
        {"sql_mode NO_BACKSLASH_ESCAPES",
         "CREATE TABLE t (s VARCHAR(10));\nSET sql_mode = 'NO_BACKSLASH_ESCAPES';\nINSERT INTO t VALUES ('a\\');\n"
         "INSERT INTO t VALUES ('b');\n"},
        {"sql_mode in an executable comment",
         "/*!40101 SET @OLD_SQL_MODE=@@SQL_MODE, SQL_MODE='NO_BACKSLASH_ESCAPES' */;\nCREATE TABLE t (s VARCHAR(10));\n"
         "INSERT INTO t VALUES ('c\\');\n/*!40101 SET SQL_MODE=@OLD_SQL_MODE */;\nINSERT INTO t VALUES ('d\\'e');\n"},
        {"sql_mode ANSI_QUOTES",
         "SET sql_mode = 'ANSI_QUOTES';\nCREATE TABLE \"t\" (\"a\\\" INT);\nINSERT INTO t VALUES (1);\n"},
        // comment lines and control characters as the client reads them
        {"comment lines",
         "--note\n----------\n  --x\nCREATE TABLE t (a INT);\nINSERT INTO t VALUES\f(1);\nINSERT INTO t VALUES (2)\n--y\n;\n"
         "INSERT INTO t VALUES (\x01 3);\n"},
        // a word delimiter right after a word character; several statements in one chunk
        {"word delimiter",
         "delimiter MySQL\nCREATE TABLE t (a INT)MySQL\nINSERT INTO t VALUES (1); INSERT INTO t VALUES (2)MySQL\n"
         "INSERT INTO t VALUES (3); INSERT INTO nowhere VALUES (4); INSERT INTO t VALUES (5)MySQL\n"
         "delimiter ;\nINSERT INTO t VALUES (6);\n"},
        // batching never changes what runs
        {"compound pieces",
         "CREATE TABLE t (a INT);\nIF 1 THEN INSERT INTO t VALUES (1); END IF;\nINSERT INTO t VALUES (2);\n"},
        {"failure in the middle",
         "CREATE TABLE t (a INT PRIMARY KEY);\nINSERT INTO t VALUES (1);\nINSERT INTO t VALUES (1);\n"
         "INSERT INTO nowhere VALUES (1);\nINSERT INTO t VALUES (2);\nINSERT INTO t VALUES (3);\n"},
        // "&" after an operand is the operator, never a macro
        {"bitwise and",
         "CREATE FUNCTION f(a INT, b INT) RETURNS INT RETURN a &b;\nCREATE TABLE t AS SELECT f(6, 3) AS v, 6&3 AS w;\n"},
        // the line of a failing statement is that of its first SQL token
        {"error lines",
         "CREATE TABLE t (a INT);\n-- comment\n/* block\n*/\n  SELEC 1;\nINSERT INTO t VALUES (1); SELEC 2;\n"},
        // the client's own commands, long and short, with and without a delimiter: each stands
        // alone and never joins the next statement
        {"client commands run",
         "CREATE TABLE t (a INT, d INT);\nuse @OTHER@\nINSERT INTO @DB@.t VALUES (1, DATABASE() = '@OTHER@')\n\\g\n"
         "use @DB@;\nINSERT INTO t VALUES (2, DATABASE() = '@DB@')\\G\n  \\u @OTHER@\n"
         "INSERT INTO @DB@.t VALUES (3, DATABASE() = '@OTHER@');\nUSE `@DB@` extra words\nINSERT INTO t VALUES (4, 0);\n"
         "INSERT INTO t VALUES (99, 0)\\c\nINSERT INTO t VALUES (10, 0) \\g INSERT INTO t VALUES (11, 0);\n"
         "\\d //\nCREATE PROCEDURE p() BEGIN INSERT INTO t VALUES (5, 0); INSERT INTO t VALUES (6, 0); END//\n"
         "delimiter ;\nCALL p();\nsource @FILE@\nsource /nonexistent/tessaly-none.sql\nINSERT INTO t VALUES (8, 0);\n"
         "go\nquit\nINSERT INTO t VALUES (9, 0);\n"},
        {"client commands named",
         "CREATE TABLE t (a INT);\nINSERT INTO t VALUES (1)\n\\p\n;\nwarnings\nINSERT INTO t VALUES (2);\nstatus\n"
         "nowarning\nINSERT INTO t VALUES (3)\nprint\n;\n\\W\nINSERT INTO t VALUES (4);\nSELECT \\N;\n",
         "utf8mb4", 5},
        // a statement that is a command runs as one; a line holding the delimiter, or a command
        // without arguments given one, is SQL as for the client
        {"client commands as statements",
         "CREATE TABLE t (a INT, d INT);\nuse @OTHER@; INSERT INTO @DB@.t VALUES (1, DATABASE() = '@OTHER@');\n"
         "use @DB@ ;\nINSERT INTO t VALUES (2, DATABASE() = '@DB@');\nstatus;\nnowarning foo\nINSERT INTO t VALUES (3, 0);\n"
         "INSERT INTO t VALUES (4, 0);\n",
         "utf8mb4", 1},
    };
}

struct Outcome {
    QStringList objects;
    QStringList rows;
    QStringList failures;   // "<error number> at line <n>"
    int notRun = 0;         // client commands named as not run (the runner only)
};

class ScriptVsClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        env = testenv::mariaDb();
        admin = connect(QString());
    }

    std::unique_ptr<TMyConnection> connect(const QString& db, const QString& charset = QString())
    {
        auto c = std::make_unique<TMyConnection>();
        if (!charset.isEmpty() && charset != QLatin1String("utf8mb4")) {
            c->Options().UseUnicode = false;
            c->Options().Charset = charset;
        }
        c->SetServer(env.host);
        c->SetPort(env.port);
        c->SetUsername(env.user);
        c->SetPassword(env.password);
        if (!db.isEmpty())
            c->SetDatabase(db);
        c->Open();
        return c;
    }

    QStringList column(const QString& sql)
    {
        TMyQuery q(admin.get());
        q.SetParamCheck(false);
        q.SetSQL(sql);
        q.Open();
        QStringList out;
        while (!q.Eof()) {
            out << q.Fields()[0].AsString();
            q.Next();
        }
        q.Close();
        return out;
    }

    Outcome snapshot(const QString& db)
    {
        Outcome o;
        const QString lit = admin->QuoteString(db);
        o.objects << column(QStringLiteral("SELECT CONCAT(TABLE_TYPE, ' ', TABLE_NAME) FROM information_schema.TABLES "
                                           "WHERE TABLE_SCHEMA = %1 ORDER BY 1").arg(lit));
        o.objects << column(QStringLiteral("SELECT CONCAT(ROUTINE_TYPE, ' ', ROUTINE_NAME, ' ', HEX(ROUTINE_DEFINITION)) "
                                           "FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = %1 ORDER BY 1").arg(lit));
        for (const QString& table : column(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES "
                                                          "WHERE TABLE_SCHEMA = %1 AND TABLE_TYPE = 'BASE TABLE' ORDER BY 1").arg(lit))) {
            const QStringList cols = column(QStringLiteral("SELECT CONCAT('IFNULL(HEX(`', REPLACE(COLUMN_NAME, '`', '``'), '`), ''NULL'')') "
                                                           "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = %1 AND TABLE_NAME = %2 "
                                                           "ORDER BY ORDINAL_POSITION").arg(lit, admin->QuoteString(table)));
            const QStringList rows = column(QStringLiteral("SELECT CONCAT_WS(',', %1) FROM `%2`.`%3` ORDER BY 1")
                                                .arg(cols.join(QStringLiteral(", ")), db, table));
            for (const QString& r : rows)
                o.rows << table + QLatin1Char(':') + r;
        }
        return o;
    }

    Outcome viaClient(const QString& db, const QByteArray& script, const QString& charset)
    {
        QProcess client;
        QProcessEnvironment penv = QProcessEnvironment::systemEnvironment();
        penv.insert(QStringLiteral("MYSQL_PWD"), env.password);
        client.setProcessEnvironment(penv);
        client.start(QStringLiteral("mariadb"),
                     {QStringLiteral("--no-defaults"), QStringLiteral("--force"), QStringLiteral("--default-character-set=") + charset,
                      QStringLiteral("-h"), env.host, QStringLiteral("-P"), QString::number(env.port),
                      QStringLiteral("-u"), env.user, db});
        EXPECT_TRUE(client.waitForStarted());
        client.write(script);
        client.closeWriteChannel();
        EXPECT_TRUE(client.waitForFinished(60000));
        Outcome o = snapshot(db);
        // "ERROR 1146 (42S02) at line 3", or without a number for the client's own failures
        // ("ERROR at line 5: Failed to open file ...").
        static const QRegularExpression error(QStringLiteral("^ERROR (?:(\\d+) \\(\\w+\\) )?at line (\\d+)"),
                                              QRegularExpression::MultilineOption);
        const QString err = QString::fromUtf8(client.readAllStandardError());
        auto it = error.globalMatch(err);
        while (it.hasNext()) {
            const auto m = it.next();
            o.failures << (m.captured(1).isEmpty() ? QStringLiteral("0") : m.captured(1)) + QStringLiteral(" at line ")
                    + m.captured(2);
        }
        return o;
    }

    Outcome viaRunner(const QString& db, const QByteArray& script, const QString& charset, bool batching)
    {
        auto conn = connect(db, charset);
        TMyScript runner;
        runner.SetConnection(conn.get());
        runner.SetSQLBytes(script);
        runner.SetUseOptimization(batching);
        runner.OnError = [](TMyScript&, const std::exception&, const QString&, TErrorAction& a) { a = eaContinue; };
        runner.Execute();
        Outcome o = snapshot(db);
        for (const TScriptError& e : runner.Errors()) {
            if (e.Message.contains(QLatin1String("command of the mariadb client")))
                ++o.notRun;
            else
                o.failures << QString::number(e.ErrorCode) + QStringLiteral(" at line ") + QString::number(e.StartLine);
        }
        return o;
    }

    testenv::MariaDb env;
    std::unique_ptr<TMyConnection> admin;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string show(const Outcome& o)
{
    return ("objects: " + o.objects.join(QStringLiteral(" | ")) + "\nrows: " + o.rows.join(QStringLiteral(" | "))
            + "\nfailures: " + o.failures.join(QStringLiteral(" | ")))
        .toStdString();
}

} // namespace

TEST_F(ScriptVsClient, EveryScriptRunsAsTheClientRunsIt)
{
    const QString base = testenv::uniqueDatabaseName(QStringLiteral("svc"));
    QTemporaryDir dir;
    const QString sourced = dir.filePath(QStringLiteral("sourced.sql"));
    {
        QFile f(sourced);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("INSERT INTO t VALUES (7, DATABASE() = '@DB@');\nINSERT INTO nowhere VALUES (1);\n");
    }
    int n = 0;
    for (const ClientCase& c : cases()) {
        Outcome outcomes[3];
        for (int mode = 0; mode < 3; ++mode) {
            const QString db = QStringLiteral("%1_%2_%3").arg(base).arg(n).arg(mode);
            const QString other = db + QStringLiteral("_o");
            admin->ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(db));
            admin->ExecSQL(QStringLiteral("CREATE DATABASE `%1`").arg(other));
            QByteArray script = c.script;
            script.replace(kOther, other.toUtf8()).replace(kDb, db.toUtf8()).replace(kFile, sourced.toUtf8());
            QFile::remove(sourced + QStringLiteral(".run"));
            {
                QByteArray text = readAll(sourced);
                QFile f(sourced + QStringLiteral(".run"));
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(text.replace(kDb, db.toUtf8()));
            }
            script.replace(sourced.toUtf8(), (sourced + QStringLiteral(".run")).toUtf8());
            try {
                const QString charset = QString::fromLatin1(c.charset);
                outcomes[mode] = mode == 0 ? viaClient(db, script, charset) : viaRunner(db, script, charset, mode == 2);
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.name << ": " << e.what();
            }
            admin->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(db));
            admin->ExecSQL(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(other));
        }
        ++n;
        const std::string client = show(outcomes[0]);
        if (qEnvironmentVariableIsSet("SHOW_OUTCOMES"))
            std::fprintf(stderr, "== %s\n%s\n", c.name, client.c_str());
        EXPECT_FALSE(outcomes[0].objects.isEmpty()) << c.name;
        EXPECT_EQ(show(outcomes[1]), client) << c.name << " (runner)";
        EXPECT_EQ(show(outcomes[2]), client) << c.name << " (runner, batched)";
        EXPECT_EQ(outcomes[1].notRun, c.notRun) << c.name;
        EXPECT_EQ(outcomes[2].notRun, c.notRun) << c.name;
    }
}
