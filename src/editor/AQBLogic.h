#pragma once
// What the query builder window reads from the settings and the filter store, without widgets.
#include "querybuilder/BuilderOptions.h"
#include "querybuilder/MetadataProvider.h"
#include "querybuilder/SqlSyntax.h"

#include <QString>

class TVirtualTable;

namespace AQBLogic {

/// The builder settings under the QueryBuilder key.
struct Settings {
    qb::BuilderOptions options;
    qb::MetaRequest kinds;        ///< the object kinds the tree shows (no databases, no filters)
    bool includeAllSchemas = false;
    QString syntaxName = QStringLiteral("MySQL");
};

/// Reads every value with the builder's own defaults ("Tree Grouping" "5", "Add object list
/// style" "Icon style"...).
Settings ReadSettings(const QString& regPath);
/// The setting one option text stands for (anything unknown takes the last choice).
qb::LinkStyle LinkStyleOf(const QString& text);
qb::ObjectListStyle ObjectListStyleOf(const QString& text);
qb::Background BackgroundOf(const QString& text);
qb::BorderStyle BorderStyleOf(const QString& text);
/// "Tree Grouping" as an item position 0-8 (anything else: the default 5).
qb::TreeGrouping GroupingOf(const QString& text);
/// The syntax provider of a name for a server of version number `serverVersion` (e.g.
/// 101106 for 10.11.6; 0 when unknown, taken as 5.0.45).
qb::SqlSyntax SyntaxOf(const QString& name, int serverVersion);

/// The metadata filter items of the enabled rows of `table` that apply to `schema` (rows for
/// "All schemas" or for `schema`, letter case ignored). Raises EVirtualTableError when the
/// file cannot be read.
QList<qb::MetaFilterItem> ApplicableFilters(const QString& folder, TVirtualTable& table, const QString& schema);

/// The "&name" macros of a text, in order (the query asks their values before it runs).
QStringList MacroNames(const QString& sql);

} // namespace AQBLogic
