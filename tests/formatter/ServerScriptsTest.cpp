// The server's own SQL scripts (installed with the MariaDB server): each one formats with the
// shipped configuration, statement by statement where it must, keeps its tokens and formats to
// itself again. A statement left as it was must be one of the few listed below, each with its
// reason, and each listed one must still be left: a form read at last leaves the list.

#include "LayoutSupport.h"
#include "TestEnv.h"
#include "formatter/ScriptSplitter.h"
#include "formatter/scanner/TokenCheck.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

/// A statement the formatter leaves as it was: its script, the start of its first line, why.
struct KnownUnformatted {
    const char* script;
    const char* lineStart;
    const char* why;
};

const char* const kScripts[] = {
    "fill_help_tables.sql",      "maria_add_gis_sp_bootstrap.sql", "mysql_performance_tables.sql",
    "mysql_sys_schema.sql",      "mysql_system_tables.sql",        "mysql_system_tables_data.sql",
    "mysql_test_data_timezone.sql", "mysql_test_db.sql",
};

const KnownUnformatted kKnown[] = {
    {"mysql_sys_schema.sql", "CREATE DEFINER='mariadb.sys'@'localhost' FUNCTION format_path",
     "IF v LIKE CONCAT(...) ESCAPE '|' THEN: a condition of IF with ESCAPE and without parentheses"},
    {"mysql_sys_schema.sql", "CREATE DEFINER='mariadb.sys'@'localhost' FUNCTION ps_thread_trx_info",
     "-- comments before DECLARE EXIT HANDLER: the comments of the formatted text differ"},
};

/// The script as one text the token check reads: DELIMITER lines left out and every statement
/// ended by ";" on a line of its own ("END$$" would read as one name).
QString withoutDelimiters(const QString& script)
{
    QString text;
    for (const YScriptPart& part : YScriptSplitter::split(script)) {
        if (!part.statement && part.text.trimmed().startsWith(QLatin1String("DELIMITER"), Qt::CaseInsensitive))
            continue;
        text += part.text;
        if (!part.delimiter.isEmpty())
            text += QStringLiteral("\n;\n");
    }
    return text;
}

} // namespace

TEST(ServerScripts, EachFormatsKeepsItsTokensAndFormatsToItselfAgain)
{
    for (const char* script : kScripts) {
        SCOPED_TRACE(script);
        QFile file(QStringLiteral("/usr/share/mysql/") + QLatin1String(script));
        if (!file.open(QIODevice::ReadOnly)) {
            if (testenv::underCi())
                ADD_FAILURE() << "missing: the mariadb-server package installs it";
            else
                std::printf("skipped %s: not installed\n", script);
            continue;
        }
        const QString source = QString::fromUtf8(file.readAll());
        TPLSQLFormatter formatter;
        shipped(formatter);
        formatter.setSource(source);
        const QString out = formatter.Formatted();
        EXPECT_EQ(formatter.ErrorLine(), -1) << formatter.ErrorMessage().toStdString();

        // Every statement left as it was is a listed one, and every listed one is still left.
        const QStringList outLines = out.split(QLatin1Char('\n'));
        QList<const KnownUnformatted*> seen;
        for (const qint32 line : formatter.UnformattedLines()) {
            ASSERT_GT(line, 0);
            ASSERT_LE(line, outLines.size());
            const QString text = outLines.at(line - 1).trimmed();
            const KnownUnformatted* known = nullptr;
            for (const KnownUnformatted& k : kKnown) {
                if (QLatin1String(k.script) == QLatin1String(script) && text.startsWith(QLatin1String(k.lineStart)))
                    known = &k;
            }
            EXPECT_NE(known, nullptr) << "left unformatted, line " << line << ": " << text.left(160).toStdString();
            seen.append(known);
        }
        for (const KnownUnformatted& k : kKnown) {
            if (QLatin1String(k.script) == QLatin1String(script)) {
                EXPECT_TRUE(seen.contains(&k)) << "formats now, take it off the list: " << k.lineStart;
            }
        }

        qint32 at = 0;
        QString reason;
        EXPECT_TRUE(YTokenCheck::same(withoutDelimiters(source), withoutDelimiters(out), &at, &reason)) << "line " << at << ": " << reason.toStdString();
        TPLSQLFormatter again;
        shipped(again);
        again.setSource(out);
        const QString twice = again.Formatted();
        EXPECT_TRUE(twice == out) << "formatting the output again changes it";
    }
}
