/*
 * Turns stored option texts into the query builder's typed settings, and stored filter rows into
 * metadata filter items. ReadSettings fetches each value with a default and passes the style texts
 * through the small mapping functions, which answer unknown text with a fixed choice instead of an
 * error. ApplicableFilters works on a table the caller supplies: it has TMyFilters load the rows,
 * then keeps those that fit one schema. Nothing is remembered between calls.
 */
#include "editor/AQBLogic.h"

#include "driver/MySQLText.h"
#include "driver/VirtualTable.h"
#include "editor/MyFilters.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

namespace AQBLogic {

// Texts are compared whole and with letter case, so "ms access style" gives Simple. Unknown text
// and a missing setting therefore differ: for a missing one ReadSettings supplies the Access text.
qb::LinkStyle LinkStyleOf(const QString& text)
{
    if (text == QLatin1String("MS Access style"))
        return qb::LinkStyle::Access;
    if (text == QLatin1String("SQL Server Enterpise Manager style"))
        return qb::LinkStyle::EnterpriseManager;
    return qb::LinkStyle::Simple;
}

qb::ObjectListStyle ObjectListStyleOf(const QString& text)
{
    if (text == QLatin1String("Icon style"))
        return qb::ObjectListStyle::Icon;
    if (text == QLatin1String("Small Icon style"))
        return qb::ObjectListStyle::SmallIcon;
    if (text == QLatin1String("List style"))
        return qb::ObjectListStyle::List;
    return qb::ObjectListStyle::Report;
}

qb::Background BackgroundOf(const QString& text)
{
    if (text == QLatin1String("Light gray on White"))
        return qb::Background::White;
    if (text == QLatin1String("Dark gray on Light gray"))
        return qb::Background::LightGray;
    return qb::Background::DarkGray;
}

qb::BorderStyle BorderStyleOf(const QString& text)
{
    if (text == QLatin1String("3D style"))
        return qb::BorderStyle::ThreeD;
    if (text == QLatin1String("Flat style"))
        return qb::BorderStyle::Flat;
    if (text == QLatin1String("Ultraflat style"))
        return qb::BorderStyle::UltraFlat;
    return qb::BorderStyle::None;
}

// Blanks around the number are ignored, so " 3 " gives item 3, while "9", "-1", "abc" and an empty
// text give TypeDatabase. The range check must come before the cast, which accepts any number
// without complaint.
qb::TreeGrouping GroupingOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 8)
        return qb::TreeGrouping::TypeDatabase;
    return qb::TreeGrouping(n);
}

qb::SqlSyntax SyntaxOf(const QString& name, int serverVersion)
{
    return qb::SqlSyntax::fromName(name, serverVersion > 0 ? serverVersion : 50045);
}

Settings ReadSettings(const QString& key)
{
    Settings s;
    // This is a reference into s, so whatever is set through it is returned with s.
    qb::BuilderOptions& o = s.options;
    o.grouping = GroupingOf(ReadUserString(qbopt::TreeGrouping, QStringLiteral("5"), key));
    s.kinds.userTables = ReadUserBool(qbopt::ShowUserTable, true, key);
    s.kinds.userViews = ReadUserBool(qbopt::ShowUserView, true, key);
    s.kinds.userProcedures = ReadUserBool(qbopt::ShowUserProcedure, false, key);
    s.kinds.systemTables = ReadUserBool(qbopt::ShowSystemTable, false, key);
    s.kinds.systemViews = ReadUserBool(qbopt::ShowSystemView, false, key);
    s.kinds.systemProcedures = ReadUserBool(qbopt::ShowSystemProcedure, false, key);
    o.linkStyle = LinkStyleOf(ReadUserString(qbopt::LinkPaintingStyle, QStringLiteral("MS Access style"), key));
    o.objectListStyle = ObjectListStyleOf(ReadUserString(qbopt::AddObjectListStyle, QStringLiteral("Icon style"), key));
    o.schemaAutoexpand = ReadUserBool(qbopt::SchemaAutoexpand, false, key);
    s.includeAllSchemas = ReadUserBool(qbopt::IncludeAllSchemas, false, key);
    o.background = BackgroundOf(ReadUserString(qbopt::BkImageDarkness, QStringLiteral("Light gray on White"), key));
    o.border = BorderStyleOf(ReadUserString(qbopt::BorderStyle, QStringLiteral("3D style"), key));
    o.showFields = ReadUserBool(qbopt::ShowFields, true, key);
    o.showFrom = ReadUserBool(qbopt::ShowFrom, true, key);
    o.expandFields = ReadUserBool(qbopt::ExpandFieldsNodes, true, key);
    o.expandFrom = ReadUserBool(qbopt::ExpandFromNodes, true, key);
    o.expandQuery = ReadUserBool(qbopt::ExpandQueryNodes, true, key);
    o.expandUnions = ReadUserBool(qbopt::ExpandUnionsNodes, true, key);
    // The syntax stays a name here because SyntaxOf also needs the server version, which the
    // settings do not hold.
    s.syntaxName = ReadUserString(qbopt::SyntaxSQLProvider, QStringLiteral("MySQL"), key);
    return s;
}

QList<qb::MetaFilterItem> ApplicableFilters(const QString& folder, TVirtualTable& table, const QString& schema)
{
    QList<qb::MetaFilterItem> items;
    TMyFilters store;
    store.SetPatht(folder);
    store.SetTableSQL(&table);
    TMyFilters::SetupTable(table);
    // Closes the table on each way out from here, including an exception from the load or the
    // loop. It is declared after the store, so it is destroyed first and the table closes while
    // the store still exists.
    struct Closer {
        TVirtualTable& t;
        ~Closer() { t.Close(); }
    } closer{table};
    store.LoadFile();
    table.Open();
    for (int row = 0; row < table.RecordCount(); ++row) {
        table.SetRecNo(row);
        // A status that is empty or not a number converts to 0, so such a row counts as disabled.
        if (table.FieldValue(QStringLiteral("status")).toInt() != 1)
            continue;
        QString rowSchema = table.FieldAsString(QStringLiteral("schema"));
        // Pattern and exclude start afresh for each row, so nothing carries over from the row
        // before. A row for which getFilter returns false is dropped.
        QString pattern;
        bool exclude = false;
        if (!store.getFilter(rowSchema, table.FieldAsString(QStringLiteral("type")), pattern, exclude))
            continue;
        // A row without a schema takes the requested one and so passes the test below. For the
        // schema "shop", rows with "Shop", "%" or no schema are kept, and one with "crm" is
        // skipped.
        if (rowSchema.isEmpty())
            rowSchema = schema;
        if (rowSchema != QLatin1String("%") && rowSchema.compare(schema, Qt::CaseInsensitive) != 0)
            continue;
        items << qb::MetaFilterItem{pattern, exclude,
                                    table.FieldAsString(QStringLiteral("type")).trimmed() == QLatin1String("Tables")};
    }
    return items;
}

QStringList MacroNames(const QString& sql)
{
    // Names keep the order of the scan, and no duplicates are removed here.
    QStringList names;
    for (const MySQLText::Ref& r : MySQLText::ScanMacros(sql))
        names << r.Name;
    return names;
}

} // namespace AQBLogic
