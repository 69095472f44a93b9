#pragma once
// The settings of the builder that its host chooses: tree grouping and contents, link and
// canvas styles, the structure tree's parts.
namespace qb {

/// Grouping of the metadata tree, in the order of the options' list.
enum class TreeGrouping {
    None, Database, Type, DatabaseSchema, DatabaseType, TypeDatabase, DatabaseSchemaType,
    DatabaseTypeSchema, TypeDatabaseSchema
};
enum class LinkStyle { Simple, Access, EnterpriseManager };
enum class ObjectListStyle { Icon, SmallIcon, List, Report };
enum class Background { White, LightGray, DarkGray };
enum class BorderStyle { ThreeD, Flat, UltraFlat, None };

struct BuilderOptions {
    TreeGrouping grouping = TreeGrouping::TypeDatabase;
    bool schemaAutoexpand = false;
    LinkStyle linkStyle = LinkStyle::Access;
    ObjectListStyle objectListStyle = ObjectListStyle::Icon;
    Background background = Background::White;
    BorderStyle border = BorderStyle::ThreeD;
    bool showFields = true, showFrom = true;
    bool expandFields = true, expandFrom = true, expandQuery = true, expandUnions = true;
};

} // namespace qb
