/*
 * Turns ticked boxes, lists of names and a folder into runs of the dump writer, giving files or
 * SQL text. The boxes first become a set of dump kinds through a table of known combinations, and
 * kinds with nothing chosen in their list can then be taken out. The exports to one file, of
 * everything, of one file per object and of a query's rows all end in run, which sets up a new
 * writer and carries progress and cancelling between it and the caller. The other methods read
 * names from the server, build the query text and work out folders and file names.
 */
#include "backup/ExportDb.h"

#include "backup/BackupQueries.h"

#include "backup/MyDump.h"
#include "backup/MyDumpNames.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "platform/AppPaths.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

namespace {

// One bit per check box, so that a whole combination is a single number that mapBoxes can compare
// with ==.
enum Box { bTS = 1, bTD = 2, bDB = 4, bDU = 8, bSP = 16, bVS = 32, bTR = 64 };

int boxMask(const TExportTypeBoxes& b)
{
    return (b.TableScript ? bTS : 0) | (b.TableData ? bTD : 0) | (b.DatabaseScripts ? bDB : 0) |
        (b.DatabaseUsers ? bDU : 0) | (b.StoredProcedures ? bSP : 0) | (b.ViewScript ? bVS : 0) |
        (b.Triggers ? bTR : 0);
}

TMyDumpObjects kindsOf(int mask)
{
    TMyDumpObjects o;
    if (mask & bTS) o |= doTables;
    if (mask & bTD) o |= doData;
    if (mask & bDB) o |= doDatabase;
    if (mask & bDU) o |= doUsers;
    if (mask & bSP) o |= doStoredProcs;
    if (mask & bVS) o |= doViews;
    if (mask & bTR) o |= doTriggers;
    return o;
}

/// A row of the mapping: the boxes checked (Triggers either way when `triggersEither`).
struct MapRow {
    int boxes;
    // When set, boxes must leave bTR out: mapBoxes clears that bit from the mask before comparing,
    // so a row holding both would not match.
    bool triggersEither;
    int kinds; // in box bits, turned into kinds by kindsOf
};

// The first row that equals the mask decides. For one file, table script, table data and triggers
// give 1 + 2 + 64 = 67; the row for bTS | bTD ignores the triggers bit, compares 3 with 3 and
// yields tables and data, without triggers.
TMyDumpObjects mapBoxes(int mask, const MapRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const MapRow& r = rows[i];
        const int m = r.triggersEither ? (mask & ~bTR) : mask;
        if (m == r.boxes)
            return kindsOf(r.kinds);
    }
    // A combination with no row keeps just what is ticked: for one file, table script with
    // triggers (65) matches nothing and gives tables and triggers.
    return kindsOf(mask);
}

} // namespace

TMyDumpObjects TExportDb::OneFileObjects(const TExportTypeBoxes& boxes)
{
    // Rows marked true leave triggers out of the result even when their box is ticked; triggers
    // come through only from a row marked false that lists bTR, or from the fallback in mapBoxes.
    static const MapRow rows[] = {
        {bTS | bTD | bDB | bDU | bSP | bVS | bTR, false, bTS | bTD | bDB | bDU | bSP | bVS | bTR},
        {bTS | bTD | bSP | bVS | bTR, false, bSP | bTS | bTD | bVS | bTR},
        {bTS | bTD | bDB | bDU | bVS, true, bDB | bDU | bTS | bTD | bVS},
        {bTS | bTD | bDB | bVS, true, bDB | bTS | bTD | bVS},
        {bTS | bTD | bVS, true, bTS | bTD | bVS},
        {bTS | bTD, true, bTS | bTD},
        {bTS | bVS, true, bTS | bVS},
        {bVS, true, bVS},
        {bTD, true, bTD},
        {bDB, true, bDB},
        {bDU, true, bDU},
        {bSP, false, bSP},
        {bTR, false, bTR},
        {bSP | bTR, false, bSP | bTR},
    };
    return mapBoxes(boxMask(boxes), rows, std::size(rows));
}

TMyDumpObjects TExportDb::PerTableObjects(const TExportTypeBoxes& boxes)
{
    // The kinds may be fewer than the boxes: database scripts with view script (4 + 32 = 36) gives
    // the database script alone. With only stored procedures ticked the mask becomes 0, no row
    // matches and the result is empty.
    static const MapRow rows[] = {
        {bTS | bTD | bVS | bDB | bDU | bTR, false, bDB | bDU | bTS | bTD | bVS | bTR},
        {bTS | bTD | bVS | bDB, true, bDB | bTS | bTD | bVS},
        {bTS | bTD | bVS, true, bTS | bTD | bVS},
        {bTS | bVS, true, bTS | bVS},
        {bTD, true, bTD},
        {bDB, true, bDB},
        {bDB | bVS, true, bDB},
        {bDU, true, bDU},
        {bVS, true, bVS},
    };
    // Stored procedures play no part in the per-table files.
    return mapBoxes(boxMask(boxes) & ~bSP, rows, std::size(rows));
}

// Gives one message for each list that leaves a wanted kind with nothing to write. It tests the
// same conditions as WithoutUnchosen, so the two have to change together, or the messages would no
// longer fit what is dropped. Database scripts and users depend on no list and are not reported.
QStringList TExportDb::UnchosenKinds(TMyDumpObjects objects, const Chosen& chosen)
{
    QStringList out;
    // Three kinds hang on the Tables list, so they share one message that names just the boxes
    // concerned.
    if (chosen.Tables == 0) {
        QStringList boxes;
        if (objects & doTables)
            boxes << QStringLiteral("\"Table script\"");
        if (objects & doData)
            boxes << QStringLiteral("\"Table data\"");
        if (objects & doViews)
            boxes << QStringLiteral("\"View script\"");
        if (!boxes.isEmpty())
            out << QStringLiteral("%1: no table is ticked in the Tables list").arg(boxes.join(QStringLiteral(", ")));
    }
    if ((objects & doStoredProcs) && chosen.Routines == 0)
        out << QStringLiteral("\"Stored procedures\": no procedure or function is ticked in the Stored Procedures list");
    if ((objects & doTriggers) && chosen.Triggers == 0)
        out << QStringLiteral("\"Triggers\": no trigger is ticked in the Stored Procedures list");
    return out;
}

TMyDumpObjects TExportDb::WithoutUnchosen(TMyDumpObjects objects, const Chosen& chosen)
{
    // Views go with the tables here, since they are picked in the same list.
    if (chosen.Tables == 0)
        objects &= ~TMyDumpObjects(doTables | doData | doViews);
    if (chosen.Routines == 0)
        objects &= ~TMyDumpObjects(doStoredProcs);
    if (chosen.Triggers == 0)
        objects &= ~TMyDumpObjects(doTriggers);
    return objects;
}

QString TExportDb::KindsText(TMyDumpObjects objects)
{
    QStringList out;
    // The order of this array is the order in the text, whatever order the kinds were set in.
    const std::pair<TMyDumpObject, const char*> names[] = {
        {doDatabase, "database script"}, {doUsers, "database users"}, {doStoredProcs, "stored procedures"},
        {doTables, "table script"},      {doData, "table data"},      {doViews, "view script"},
        {doTriggers, "triggers"}};
    for (const auto& [kind, name] : names)
        if (objects & kind)
            out << QLatin1String(name);
    return out.isEmpty() ? QStringLiteral("nothing") : out.join(QStringLiteral(", "));
}

// A blank setting, or a folder that does not exist, gives the default. A trailing separator marks
// a folder to be kept even while it is missing: "/mnt/disk/" stays when nothing is there,
// "/mnt/disk" falls back.
QString TExportDb::BackupFolder(const QString& stored, const QString& defaultFolder)
{
    QString folder = stored.trimmed().isEmpty() ? QString() : stored;
    const bool endsWithSeparator = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
    if (folder.isEmpty() || (!QFileInfo(folder).isDir() && !endsWithSeparator))
        folder = defaultFolder;
    // Stops at one character so that the root "/" is not cut down to an empty path; "/srv/dumps//"
    // becomes "/srv/dumps".
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString TExportDb::BackupFolderFromSettings()
{
    // The default is used twice: handed to the read of the setting, and again to BackupFolder for
    // a stored folder that is gone.
    const QString def = AppPaths::backupsDir();
    return BackupFolder(ReadUserString(opt::BackupDirectory, def, OptionsKey), def);
}

// Writes separators, control characters and a leading dot as % and hex digits: "a/b" becomes
// "a%2Fb" and ".x" becomes "%2Ex". The percent sign is escaped too, so a name that is really
// "a%2Fb" becomes "a%252Fb" and does not meet the first one. The suffix is added as it is.
QString TExportDb::SafeFileName(const QString& objectName, const QString& suffix)
{
    QString out;
    for (qsizetype i = 0; i < objectName.size(); ++i) {
        const QChar c = objectName.at(i);
        const bool escape = c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('%') ||
            c.unicode() < 0x20 || c.unicode() == 0x7f || (i == 0 && c == QLatin1Char('.'));
        if (escape)
            out += QLatin1Char('%') + QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    if (out.isEmpty())
        out = QStringLiteral("%00");
    return out + suffix;
}

QString TExportDb::FileInFolder(const QString& folder, const QString& objectName, const QString& suffix)
{
    const QString dir = QDir::cleanPath(QDir(folder).absolutePath());
    const QString path = QDir::cleanPath(dir + QLatin1Char('/') + SafeFileName(objectName, suffix));
    // Both sides are cleaned absolute paths, so the comparison is exact. It also catches a suffix
    // with a separator in it, which SafeFileName does not escape.
    if (QFileInfo(path).absolutePath() != dir)
        throw std::runtime_error(
            QStringLiteral("The name \"%1\" gives no file inside \"%2\".").arg(objectName, folder).toStdString());
    return path;
}

// Builds the SELECT from the condition lines, skipping unfinished ones. The lines (id, >, 5) and
// (AND, name, IS NULL) give a WHERE on id > 5 followed by AND name IS NULL. Operator and value go
// in as typed, so a text value has to bring its own quotes.
QString TExportDb::UserSqlQuery(const QString& table, const QList<Condition>& conditions)
{
    QString sql = QStringLiteral("SELECT *  from ") + TMyDumpNames::QuoteIdent(table);
    bool first = true; // the first filled line opens the WHERE, whichever it is
    for (int i = 0; i < conditions.size(); ++i) {
        const Condition& c = conditions.at(i);
        const bool noValue = c.Operator.compare(QLatin1String("IS NULL"), Qt::CaseInsensitive) == 0 ||
            c.Operator.compare(QLatin1String("IS NOT NULL"), Qt::CaseInsensitive) == 0;
        if (c.Column.isEmpty() || c.Operator.isEmpty() || (!noValue && c.Value.trimmed().isEmpty()))
            continue;
        // Tested after the skip above, so an unfinished line without a joiner does not end the
        // list. The joiner of the first line used is ignored, as WHERE takes its place.
        if (!first && c.Joiner.isEmpty())
            break; // a line without its joiner ends the conditions
        QString line = TMyDumpNames::QuoteIdent(c.Column) + QLatin1Char(' ') + c.Operator;
        if (!noValue)
            line += QLatin1Char(' ') + c.Value;
        sql += first ? QStringLiteral("\n WHERE ") + line : QStringLiteral("\n") + c.Joiner + QLatin1Char(' ') + line;
        first = false;
    }
    return sql;
}

QStringList TExportDb::DatabaseNames() const { return FConnection->GetDatabaseNames(); }

QStringList TExportDb::TableNames(const QString& database) const { return FConnection->GetTableNames(database); }

// Returns procedures, triggers, functions and events, in that order. Functions come from the same
// query as procedures, so they wait in a list of their own until the triggers have been added.
QList<TExportRoutineItem> TExportDb::RoutineItems(const QString& database) const
{
    QList<TExportRoutineItem> items;
    TMyQuery q;
    q.SetConnection(FConnection);
    q.SetParamCheck(false);
    q.SetSQL(QStringLiteral("SELECT ROUTINE_NAME, ROUTINE_TYPE FROM information_schema.ROUTINES "
                            "WHERE ROUTINE_SCHEMA = %1 ORDER BY ROUTINE_TYPE DESC, ROUTINE_NAME")
                 .arg(TMyDumpNames::StringLiteral(database)));
    q.Open();
    QList<TExportRoutineItem> functions;
    for (; !q.Eof(); q.Next()) {
        TExportRoutineItem item;
        item.Name = q.Fields()[0].AsString();
        item.ItemKind = q.Fields()[1].AsString().compare(QLatin1String("FUNCTION"), Qt::CaseInsensitive) == 0
            ? TExportRoutineItem::Function
            : TExportRoutineItem::Procedure;
        (item.ItemKind == TExportRoutineItem::Function ? functions : items).append(item);
    }
    for (const QString& t : FConnection->GetTriggerNames(database))
        items.append({t, TExportRoutineItem::Trigger});
    items += functions;
    for (const QString& e : QueryColumn(FConnection, QStringLiteral("SELECT EVENT_NAME FROM information_schema.EVENTS "
                                                                 "WHERE EVENT_SCHEMA = %1 ORDER BY EVENT_NAME")
                                                      .arg(TMyDumpNames::StringLiteral(database))))
        items.append({e, TExportRoutineItem::Event});
    return items;
}

QStringList TExportDb::ColumnNames(const QString& database, const QString& table) const
{
    // The column name is the first field of SHOW FIELDS, which is the column QueryColumn reads by
    // default.
    return QueryColumn(FConnection, QStringLiteral("SHOW FIELDS FROM %1.%2")
                                        .arg(TMyDumpNames::QuoteIdent(database), TMyDumpNames::QuoteIdent(table)));
}

// Returns the file name when writing to a file, otherwise the SQL text itself. A query that is not
// empty replaces the usual dump of the chosen objects.
QString TExportDb::run(const QString& database, TMyDumpObjects objects, const QStringList& tables,
                       const QStringList& routines, const QStringList& triggers, const QString& fileName,
                       const QString& query, const TMyDumpOptions& options)
{
    // A fresh writer for every export: no name list or kind is left over from an earlier one.
    TMyDump dump;
    dump.SetConnection(FConnection);
    dump.SetDatabase(database);
    dump.SetObjects(objects);
    dump.Options() = options;
    // Routine and trigger names are joined by commas below, so each is quoted first to keep a
    // comma inside a name from splitting it.
    const auto quoted = [](const QStringList& names) {
        QStringList out;
        for (const QString& n : names)
            out << TMyDumpNames::QuoteIdent(n);
        return out;
    };
    dump.SetTableNameList(quoted(tables));
    dump.SetStoredProcNames(quoted(routines).join(QLatin1Char(',')));
    dump.SetTriggerNames(quoted(triggers).join(QLatin1Char(',')));
    if (OnProgress)
        dump.OnBackupProgress = [this](TMyDump&, const QString& name, int, int, int percent) {
            // The callback has no result to stop the writer with, so a false answer from
            // OnProgress leaves by an exception, which ExportPerObject turns into its Cancelled
            // flag.
            if (!OnProgress(name, percent))
                throw EExportCancelled();
        };
    if (!fileName.isEmpty()) {
        dump.BackupToFile(fileName, query);
        return fileName;
    }
    if (query.isEmpty())
        dump.Backup();
    else
        dump.BackupQuery(query);
    return dump.SQL().join(QLatin1Char('\n'));
}

QString TExportDb::ExportOneFile(const QString& database, TMyDumpObjects objects, const QStringList& tables,
                                 const QStringList& routines, const QStringList& triggers, const QString& fileName)
{
    // Only the routine list is checked here. Tables and triggers pass on as given; WithoutUnchosen
    // is what removes those kinds when nothing is chosen for them.
    TMyDumpObjects objs = objects;
    // An empty routine list means every routine to the writer: with none chosen, none is written
    // (callers pass every routine by name when all are chosen).
    if (routines.isEmpty() && (objs & doStoredProcs))
        objs &= ~TMyDumpObjects(doStoredProcs);
    return run(database, objs, tables, routines, triggers, fileName, QString(), Options);
}

QString TExportDb::ExportFull(const QString& database, const QStringList& tables, const QString& fileName)
{
    TMyDumpObjects all = TMyDumpObjects(doDatabase) | doUsers | doStoredProcs | doTables | doData | doViews |
        doTriggers;
    // Accounts carry password hashes: written only into a file (readable by its owner only),
    // never onto the clipboard.
    if (fileName.isEmpty())
        all &= ~TMyDumpObjects(doUsers);
    // Calls run directly because the empty routine list is meant as "every routine" here;
    // ExportOneFile would drop stored procedures for it.
    return run(database, all, tables, {}, {}, fileName, QString(), Options);
}

TExportFilesResult TExportDb::ExportPerObject(const QString& database, TMyDumpObjects tableObjects,
                                              const QStringList& tables, const QList<TExportRoutineItem>& routines,
                                              const QString& folder,
                                              const std::function<void(const QString&)>& onWritten)
{
    TExportFilesResult result;
    // Writes one object and tells whether to go on. A failure is noted under the object's name and
    // the loop continues; only a cancel returns false. The file name is worked out inside the try,
    // so a name that gives no file fails just that object.
    const auto one = [&](const QString& name, const std::function<void(const QString& file)>& write) {
        try {
            const QString file = FileInFolder(folder, name);
            write(file);
            // Added only once the write has returned, so after a cancel or an error this list
            // holds just the files that were finished.
            result.Written << file;
            if (onWritten)
                onWritten(name);
            return true;
        } catch (const EExportCancelled&) {
            result.Cancelled = true;
            return false;
        } catch (const std::exception& e) {
            result.Failures << QStringLiteral("%1: %2").arg(name, QString::fromUtf8(e.what()));
        }
        return true;
    };
    for (const QString& t : tables)
        if (!one(t, [&](const QString& file) { run(database, tableObjects, {t}, {}, {}, file, {}, Options); }))
            return result;
    for (const TExportRoutineItem& r : routines) {
        // Exactly one of the two name lists is filled: triggers go by the trigger list, while
        // procedures, functions and events all go by the routine list under doStoredProcs.
        const bool trigger = r.ItemKind == TExportRoutineItem::Trigger;
        const auto write = [&](const QString& file) {
            run(database, trigger ? TMyDumpObjects(doTriggers) : TMyDumpObjects(doStoredProcs), {},
                trigger ? QStringList() : QStringList{r.Name}, trigger ? QStringList{r.Name} : QStringList(), file,
                {}, Options);
        };
        if (!one(r.Name, write))
            return result;
    }
    return result;
}

QString TExportDb::ExportQuery(const QString& database, const QString& query, const QString& fileName)
{
    // Uses options of its own instead of the Options member, so the settings for object exports do
    // not affect the rows of a query.
    TMyDumpOptions o;
    o.AddDrop = o.AddLock = o.DisableKeys = o.UseExtSyntax = o.UseDelayedIns = o.QuoteNames = false;
    o.GenerateHeader = false;
    o.HexBlob = true;
    return run(database, doData, {}, {}, {}, fileName, query, o);
}
