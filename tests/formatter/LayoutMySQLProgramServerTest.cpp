// The server's own stored programs (the sys schema's functions and procedures): their SHOW
// CREATE text formats under every option set, the formatted text creates the routine again,
// and the server then shows the same routine (it keeps a routine's text as given, so the
// tokens are compared).

#include "LayoutServerSupport.h"
#include "LayoutSupport.h"

#include "driver/MyQuery.h"
#include "formatter/ScriptSplitter.h"
#include "formatter/scanner/TokenCheck.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

struct Routine {
    const char* kind; ///< FUNCTION or PROCEDURE
    const char* name;
};

// Routines with the forms the sys schema uses: COMMENT over many lines with the other
// characteristics, DECLARE ... HANDLER, IF (...) THEN, ELSEIF, WHILE, cursors, prepared
// statements, SIGNAL, RETURN of an expression, BEGIN ... END with labels.
const Routine kRoutines[] = {
    {"FUNCTION", "list_add"},
    {"FUNCTION", "extract_schema_from_file_name"},
    {"FUNCTION", "format_time"},
    {"FUNCTION", "version_major"},
    {"FUNCTION", "sys_get_config"},
    {"PROCEDURE", "execute_prepared_stmt"},
    {"PROCEDURE", "table_exists"},
    {"PROCEDURE", "create_synonym_db"},
    {"PROCEDURE", "ps_setup_reset_to_default"},
};

class LayoutMySQLProgramServer : public ServerFixture {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        openDatabase(QStringLiteral("fmtprog"));
    }

    /// SHOW CREATE of a routine of a schema (the statement's text), or empty when the
    /// routine does not exist there.
    QString showCreate(const Routine& r, const QString& schema)
    {
        TMyQuery q(conn.get());
        q.SetParamCheck(false);
        q.SetSQL(QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = '%1' "
                                "AND ROUTINE_NAME = '%2'").arg(schema, QLatin1String(r.name)));
        q.Open();
        const bool exists = q.Fields()[0].AsInteger() > 0;
        q.Close();
        if (!exists)
            return QString();
        q.SetSQL(QStringLiteral("SHOW CREATE %1 `%2`.`%3`").arg(QLatin1String(r.kind), schema, QLatin1String(r.name)));
        q.Open();
        const QString text = q.Fields()[2].AsString();
        q.Close();
        return text;
    }

    /// The routine as the server's sys schema holds it, or else as the server's own script
    /// creates it.
    QString sysRoutine(const Routine& r)
    {
        const QString shown = showCreate(r, QStringLiteral("sys"));
        if (!shown.isEmpty())
            return shown;
        QFile file(QStringLiteral("/usr/share/mysql/mysql_sys_schema.sql"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QRegularExpression heading(QStringLiteral("^CREATE\\b.*\\b%1\\s+%2\\s*\\(")
                                             .arg(QLatin1String(r.kind), QLatin1String(r.name)),
                                         QRegularExpression::CaseInsensitiveOption);
        for (const YScriptPart& part : YScriptSplitter::split(QString::fromUtf8(file.readAll()))) {
            if (part.statement && heading.match(part.text.trimmed()).hasMatch())
                return part.text.trimmed();
        }
        return QString();
    }

};

} // namespace

TEST_F(LayoutMySQLProgramServer, SysRoutinesFormatAndTheServerCreatesTheSameRoutineAgain)
{
    for (const Routine& r : kRoutines) {
        const QString source = sysRoutine(r);
        ASSERT_FALSE(source.isEmpty()) << r.name << ": neither in the sys schema nor in its script";
        exec(source);
        const QString original = showCreate(r, db);
        ASSERT_FALSE(original.isEmpty()) << r.name;
        const QString drop = QStringLiteral("DROP %1 `%2`").arg(QLatin1String(r.kind), QLatin1String(r.name));
        for (const auto& [name, options] : mysqlOptionSets()) {
            SCOPED_TRACE(std::string(r.name) + " / " + name);
            qint32 line = 0;
            TPLSQLFormatter f;
            allOff(f);
            if (options)
                options(f);
            f.setSource(original);
            const QString formatted = f.Formatted();
            ASSERT_EQ(f.ErrorLine(), -1) << f.ErrorMessage().toStdString();
            ASSERT_TRUE(f.UnformattedLines().isEmpty()) << "left unformatted";
            EXPECT_EQ(format(formatted, options, &line).toStdString(), formatted.toStdString());
            // A blank before a call's parenthesis ("COUNT (*)", "TRIM (BOTH ...)") is read by
            // the server as another statement, so that layout is only checked for staying put.
            if (f.SpaceBeforeParens())
                continue;
            if (!recreate(drop, formatted, original))
                continue;
            const QString again = showCreate(r, db);
            qint32 at = 0;
            QString reason;
            EXPECT_TRUE(YTokenCheck::same(original, again, &at, &reason))
                << reason.toStdString() << "\n" << again.toStdString();
        }
        exec(drop);
    }
}
