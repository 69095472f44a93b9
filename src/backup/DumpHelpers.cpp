#include "backup/DumpHelpers.h"

#include "backup/MyDump.h"
#include "driver/MySQLText.h"
#include "editor/QueryHelpers.h"

namespace {

// Names for the dump's name lists, each quoted so that no character of it separates names.
QString quotedNameList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << MySQLText::QuoteIdentifier(name);
    return quoted.join(QStringLiteral(", "));
}

} // namespace

QString DumpTriggersSQL(const QStringList& triggerNames)
{
    TMyDump dump;
    dump.SetConnection(QueryHelperSession());
    dump.SetObjects(doTriggers);
    dump.Options().GenerateHeader = false;
    dump.Options().AddDrop = false;
    dump.Options().KeepDefiners = false; // the text to edit, as the account would write it
    dump.SetTriggerNames(quotedNameList(triggerNames));
    dump.Backup();
    return dump.SQL().join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString DumpTableDataSQL(const QStringList& tableNames, const QString& database)
{
    TMyDump dump;
    dump.SetConnection(QueryHelperSession());
    dump.SetDatabase(database);
    dump.SetObjects(doData);
    dump.Options().GenerateHeader = false;
    dump.Options().AddDrop = false;
    dump.Options().AddLock = false;
    dump.Options().UseExtSyntax = false;
    dump.Options().UseDelayedIns = false;
    dump.Options().DisableKeys = false;
    dump.SetTableNames(quotedNameList(tableNames));
    dump.Backup();
    return dump.SQL().join(QLatin1Char('\n')) + QLatin1Char('\n');
}
