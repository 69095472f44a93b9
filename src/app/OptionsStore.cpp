/*
 * One static table of option definitions drives everything here: Load reads each definition's
 * value from the user settings, Validate checks the text edits, and Save writes the set back. A
 * TOptionValues set carries no names of its own; entry i belongs to definition i, so the table's
 * order is what ties the steps together. Save does not check anything itself, so Validate has to
 * be called before it. Choices keep the text they were read with beside the selected index, which
 * lets Save return an unrecognised stored value unchanged. The remaining functions supply page and
 * group captions, the skin list and the rule that fills an empty MySQL bin folder.
 */
#include "app/OptionsStore.h"

#include "platform/AppPaths.h"
#include "platform/GridFont.h"
#include "platform/RegistryHelpers.h"

#include <QStyleFactory>
#include "platform/SettingsKeys.h"

#include <QDir>

#include <iterator>
#include <limits>
#include <stdexcept>

namespace {

// The values are positions: PageNames, the image table in PageImage and the switch in PageGroups
// follow the same numbering, so a new page has to be added to all of them.
enum Page { General = 0, Starting = 1, Grid = 2, QueryBuilder = 3 };

using K = TOptionKind;
using C = TOptionCheck;

// The base of the builders: field() starts from it, and edit() and folder() start from field().
// The Boolean default becomes the text "1" or "0", which Load turns back by comparing with "1".
TOptionDef check(int page, const char* group, const char* control, const char* caption, const QString& key,
                 const QString& name, bool def)
{
    TOptionDef d;
    d.page = page;
    d.group = QString::fromUtf8(group);
    d.control = QString::fromUtf8(control);
    d.caption = QString::fromUtf8(caption);
    d.key = key;
    d.name = name;
    d.kind = K::Check;
    d.def = def ? QStringLiteral("1") : QStringLiteral("0");
    return d;
}

// Reuses check() for the common members, then replaces the kind and the default; the false passed
// there is only a placeholder.
TOptionDef field(int page, const char* group, const char* control, const char* caption, const QString& key,
                 const QString& name, TOptionKind kind, const QString& def, const QStringList& items = {})
{
    TOptionDef d = check(page, group, control, caption, key, name, false);
    d.kind = kind;
    d.def = def;
    d.items = items;
    return d;
}

// The rule is enforced by Validate, not while reading, so Load can return text that breaks it. A
// maxLength of 0 means no limit.
TOptionDef edit(int page, const char* group, const char* control, const char* caption, const QString& key,
                const QString& name, const QString& def, TOptionCheck rule, int maxLength = 0)
{
    TOptionDef d = field(page, group, control, caption, key, name, K::Edit, def);
    d.check = rule;
    d.maxLength = maxLength;
    return d;
}

// A folder's default names its place in the per-user data folder (see DefaultText).
TOptionDef folder(const char* control, const char* picker, const char* caption, const QString& name,
                  const QString& where)
{
    // Folders share one page, group and settings key. The default is a relative name, or empty for
    // a folder that has no default.
    TOptionDef d = field(General, "Directory", control, caption, OptionsKey, name, K::Folder, where);
    d.picker = QString::fromUtf8(picker);
    return d;
}

QStringList list(std::initializer_list<const char*> items)
{
    // Takes plain literals so the tables below stay short; the order given is kept, because stored
    // positions count from it.
    QStringList out;
    for (const char* item : items)
        out << QString::fromUtf8(item);
    return out;
}

// Builds the table in display and write order. The group texts must be the same strings PageGroups
// returns, accelerator marks included. Moving an entry is harmless to stored settings, since they
// are found by key and name, but not to a value set built against another order.
QList<TOptionDef> buildDefinitions()
{
    const QString& O = OptionsKey;
    const QString& S = StartingUserKey;
    const QString& Q = QueryBuilderKey;
    QList<TOptionDef> d;

    // General / Others
    TOptionDef skin = field(General, "Others", "coboSkinStyle", "Skin menu", O, opt::SkinType, K::ChoicePosition,
                            QStringLiteral("1"), TOptionsStore::SkinNames());
    // With textName set, Save stores two values for the skin: its position and its item text. The
    // default position 1 is "Desktop default" in SkinNames.
    skin.textName = opt::MenuSkin;
    d << skin;
    d << check(General, "Others", "chkShowAllDb", "Show all databases", O, opt::ShowAllDatabases, false);
    d << check(General, "Others", "chkFetchAll", "Fetch all records", O, opt::FetchAllRecords, false);
    d << check(General, "Others", "chkSQLHistory", "SQL history", O, opt::SQLTrace, false);
    d << check(General, "Others", "chkSQLTree", "SQL tree enable", O, opt::SQLTreeEnable, true);
    d << check(General, "Others", "chkOptimeScript", "Optimize script execution", O, opt::ScriptExecutionOptime,
               false);
    // NotEmpty is tested on trimmed text, so a delimiter made of blanks alone is refused, yet an
    // accepted one is saved with its blanks.
    d << edit(General, "Others", "edDelimiter", "Delimiter", O, opt::ScriptDelimiter, QStringLiteral(";"),
              C::NotEmpty);
    d << check(General, "Others", "chkMarkObject", "Allow mark in SQL editor", O, opt::AllowMarkObject, false);

    // General / Database
    d << edit(General, "Database", "edPort", "Default port", O, opt::DefaultDataBasePort, QStringLiteral("3306"),
              C::Port, 7);
    d << check(General, "Database", "chkAutoCommit", "&Auto commit", O, opt::AutoCommit, false);
    d << check(General, "Database", "chkSafeTransaction", "Safe transaction", O, opt::SafeTransaction, false);
    d << check(General, "Database", "chkSavePassword", "&Save password", O, opt::SavePassWord, false);
    d << check(General, "Database", "chkSaveHost", "Save host", O, opt::DefaultHostOption, false);
    d << check(General, "Database", "chkDropObject", "Drop object before compile", O, opt::DropObject, true);
    TOptionDef loadObjects = check(General, "Database", "chkLoadObjects", "Load objects in database change", O,
                                   opt::LoadObjectsInDatabaseChange, false);
    // Load and Save do not look at this flag, so the stored value still makes the round trip.
    loadObjects.hidden = true;
    d << loadObjects;

    // General / Directory
    d << folder("edMysqlDir", "rxdiedDir", "MySQL Bin", opt::MysqlBinDirectory, QString());
    d << folder("edProjects", "rxdiedProject", "Projects", opt::ProjectDirectory, QStringLiteral("Projects"));
    d << folder("edBackups", "rxdiedBackUp", "Backups", opt::BackupDirectory, QStringLiteral("Backups"));
    d << folder("edcertificates", "deditcertificates", "Certificates path", opt::CertificatesPath,
                QStringLiteral("keys"));

    // General / Encoding
    TOptionDef encoding = field(General, "Encoding", "coboEncoding", "Encoding", O, opt::EditorEncoding,
                                K::ChoiceText, QStringLiteral("ANSI"),
                                list({"ANSI", "Unicode", "Swapped Unicode", "UTF-8"}));
    // "ANSI" is stored as it is; here it means the 8-bit code page of the charset below.
    encoding.shown = list({"8-bit, code page of the charset", "UTF-16 little endian", "UTF-16 big endian", "UTF-8"});
    // The two lists must stay parallel: items holds what is stored, shown what is displayed. Index
    // 1, displayed as "UTF-16 little endian", is written as "Unicode".
    d << encoding;
    d << field(General, "Encoding", "coboFormat", "Format", O, opt::EditorFormat, K::ChoiceText,
               QStringLiteral("Default"), list({"Default", "Windows (CR/NL)", "Unix (CR)", "Macintosh (NL)"}));
    d << field(General, "Encoding", "coboCharset", "Charset", O, opt::EditorCharset, K::ChoiceText,
               QStringLiteral("Default"),
               list({"Default", "Western", "Russian", "Hebrew", "Arabic", "Greek", "Turkish", "Baltic",
                     "Central Europe", "Vietnamese", "JOHAB", "THAI", "GB2312", "CHINESEBIG5", "SHIFTJI",
                     "HANGEUL", "MAC", "OEM", "Symbol"}));

    // Starting / User Objects
    d << check(Starting, "User Objects", "chkProcedure", "Procedure", S, startopt::Procedures, false);
    d << check(Starting, "User Objects", "chkFunction", "Function", S, startopt::Functions, false);
    d << check(Starting, "User Objects", "chkTrigger", "Trigger", S, startopt::Triggers, false);
    d << check(Starting, "User Objects", "chkTable", "Table", S, startopt::Tables, true);
    d << check(Starting, "User Objects", "chkView", "View", S, startopt::Views, true);
    d << check(Starting, "User Objects", "chkUDF", "UDF", S, startopt::UDF, false);

    // Grid / &Options
    const char* g = "&Options";
    d << check(Grid, g, "chkWantsReturns", "Edit text with returns", O, opt::WantsReturns, false);
    d << check(Grid, g, "chkRowAutoHeight", "Row auto height", O, opt::RowAutoHeight, false);
    d << check(Grid, g, "chkAutoSearch", "Auto search", O, opt::AutoSearch, false);
    d << check(Grid, g, "chkGroupFooters", "Group footers always visible", O, opt::GroupFooters, false);
    d << check(Grid, g, "chkColumnAutoWidth", "Column auto width", O, opt::ColumnAutoWidth, false);
    d << check(Grid, g, "chkRowSizing", "Row sizing", O, opt::RowSizing, true);
    d << check(Grid, g, "chkNextCellEnter", "Next cell on enter", O, opt::NextCellOnEnter, false);
    d << check(Grid, g, "chkNextCellTab", "Next cell on tab", O, opt::NextCellOnTab, false);
    d << check(Grid, g, "chkFirstCell", "First cell on new record", O, opt::FocusFirstCellOnNewRecord, false);
    d << check(Grid, g, "chkGroupRowStyle", "Group row style standard", O, opt::GroupRowStyle, true);
    d << check(Grid, g, "chkValueListFK", "Value list for foreign keys", O, opt::ValueListForForeingKeys, false);
    d << check(Grid, g, "chkFilterValueList", "Filter value list", O, opt::FilterValueList, false);
    d << check(Grid, g, "chkCellHints", "Cell hints", O, opt::CellHints, false);
    d << check(Grid, g, "chkColumnsBestFit", "Columns best fit", O, opt::ColumnsBestFit, true);
    d << check(Grid, g, "chkDeletingConfirmation", "Deleting confirmation", O, opt::DeletingConfirmation, true);
    d << check(Grid, g, "chkColumnHiding", "Column hiding", O, opt::ColumnHiding, false);
    d << check(Grid, g, "chkColumnHidingGrouping", "Column hiding on grouping", O, opt::ColumnHidingOnGrouping,
               true);
    d << check(Grid, g, "chkRowNumber", "Row Number", O, opt::RowNumber, false);

    // Grid / &Font
    // Any installed family; the dialog lists what the desktop has.
    d << field(Grid, "&Font", "coboFontName", "Name", O, opt::Font, K::FontFamily, QStringLiteral("0"));
    d << edit(Grid, "&Font", "edFontSize", "Size", O, opt::FontSizeGrid, QStringLiteral("8"), C::FontSize);
    // The default 4 counts from 0 and so means DEFAULT_CHARSET. As the position is what gets
    // stored, inserting or sorting items would change the meaning of settings already saved.
    d << field(Grid, "&Font", "coboFontCharset", "Charset", O, opt::FontCharset, K::ChoicePosition,
               QStringLiteral("4"),
               list({"ANSI_CHARSET", "ARABIC_CHARSET", "BALTIC_CHARSET", "CHINESEBIG5_CHARSET", "DEFAULT_CHARSET",
                     "EASTEUROPE_CHARSET", "GB2312_CHARSET", "GREEK_CHARSET", "HANGEUL_CHARSET",
                     "HEBREW_CHARSET", "JOHAB_CHARSET", "MAC_CHARSET", "OEM_CHARSET", "RUSSIAN_CHARSET",
                     "SHIFTJIS_CHARSET", "SYMBOL_CHARSET", "THAI_CHARSET", "TURKISH_CHARSET"}));
    // Fonts here cover Unicode: a script choice does nothing, so it is kept but not shown.
    d.last().hidden = true;

    // Grid / Limit
    d << check(Grid, "Limit", "chkUseLimit", "Use limit", O, opt::UseLimit, false);
    d << edit(Grid, "Limit", "edLimitSize", "Limit value", O, opt::LimitSize, QStringLiteral("100"), C::Positive);
    d << edit(Grid, "Limit", "edLimitIncrement", "Increment", O, opt::LimitIncrementValue, QStringLiteral("100"),
              C::Positive);

    // Query Builder / General
    d << field(QueryBuilder, "General", "coboSyntaxProvider", "Syntax SQL provider", Q, qbopt::SyntaxSQLProvider,
               K::ChoiceText, QStringLiteral("MySQL"), list({"MySQL", "ANSI 2003", "ANSI 92", "ANSI 89"}));
    // For a ChoiceText the item text itself is the stored value. Changing even its spelling would
    // leave settings saved earlier without a match, and Load would then select nothing.
    d << field(QueryBuilder, "General", "coboLinkStyle", "Link painting style:", Q, qbopt::LinkPaintingStyle,
               K::ChoiceText, QStringLiteral("MS Access style"),
               list({"Simple style", "MS Access style", "SQL Server Enterpise Manager style"}));
    d << field(QueryBuilder, "General", "coboObjectListStyle", "Add object list style:", Q,
               qbopt::AddObjectListStyle, K::ChoiceText, QStringLiteral("List style"),
               list({"Icon style", "Small Icon style", "List style", "Report style"}));
    d << field(QueryBuilder, "General", "coboImageDarkness", "Bk image darkness:", Q, qbopt::BkImageDarkness,
               K::ChoiceText, QStringLiteral("Light gray on White"),
               list({"Light gray on White", "Dark gray on Light gray", "Light gray on Dark gray"}));
    d << field(QueryBuilder, "General", "coboBorderStyle", "Border style:", Q, qbopt::BorderStyle, K::ChoiceText,
               QStringLiteral("3D style"), list({"3D style", "Flat style", "Ultraflat style", "No border"}));

    // Query Builder / SQL tree
    d << check(QueryBuilder, "SQL tree", "chkShowFields", "Show fields", Q, qbopt::ShowFields, true);
    d << check(QueryBuilder, "SQL tree", "chkShowFrom", "Show from", Q, qbopt::ShowFrom, true);
    d << check(QueryBuilder, "SQL tree", "chkExpandFields", "Expand fields nodes", Q, qbopt::ExpandFieldsNodes, true);
    d << check(QueryBuilder, "SQL tree", "chkExpandFrom", "Expand from nodes", Q, qbopt::ExpandFromNodes, true);
    d << check(QueryBuilder, "SQL tree", "chkExpandQuery", "Expand query nodes", Q, qbopt::ExpandQueryNodes, true);
    d << check(QueryBuilder, "SQL tree", "chkExpandUnions", "Expand unions nodes", Q, qbopt::ExpandUnionsNodes,
               true);

    // Query Builder / Database tree
    const char* t = "Database tree";
    // Position 5, counted from 0, is "Group by Object Type, Database". New groupings belong at the
    // end, so that stored positions keep their meaning.
    d << field(QueryBuilder, t, "coboTreeGrouping", "Database grouping", Q, qbopt::TreeGrouping, K::ChoicePosition,
               QStringLiteral("5"),
               list({"No grouping", "Group by Database", "Group by Object Type", "Group by Database, Schema",
                     "Group by Database, Object Type", "Group by Object Type, Database",
                     "Group by Database, Schema, Object Type", "Group by Database, Object Type, Schema",
                     "Group by Object Type, Database, Schema"}));
    d << check(QueryBuilder, t, "chkUserTables", "Show user tables", Q, qbopt::ShowUserTable, true);
    d << check(QueryBuilder, t, "chkUserViews", "Show user views", Q, qbopt::ShowUserView, true);
    d << check(QueryBuilder, t, "chkUserProcedures", "Show user procedures", Q, qbopt::ShowUserProcedure, false);
    d << check(QueryBuilder, t, "chkSystemTables", "Show system tables", Q, qbopt::ShowSystemTable, false);
    d << check(QueryBuilder, t, "chkSystemViews", "Show system views", Q, qbopt::ShowSystemView, false);
    d << check(QueryBuilder, t, "chkSystemProcedures", "Show system procedures", Q, qbopt::ShowSystemProcedure,
               false);
    d << check(QueryBuilder, t, "chkAllSchemas", "Include all schemas", Q, qbopt::IncludeAllSchemas, false);
    d << check(QueryBuilder, t, "chkSchemaAutoexpand", "Schema autoexpand", Q, qbopt::SchemaAutoexpand, false);
    return d;
}

// Gives the first match, or -1 when the text is not in the list; Load stores that -1 as "nothing
// selected".
int findItem(const QStringList& items, const QString& text)
{
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The range of a checked edit; false for a rule that is not numeric.
bool numericRange(TOptionCheck rule, int& low, int& high)
{
    switch (rule) {
    case C::Port: low = 1; high = 65535; return true;
    case C::FontSize: low = 6; high = 72; return true;
    // The upper bound doubles as a signal: Validate recognises the largest int and words its
    // message without a range.
    case C::Positive: low = 1; high = std::numeric_limits<int>::max(); return true;
    // None and NotEmpty end here with low and high left untouched, so callers must test the result
    // before using them.
    default: return false;
    }
}

// The caption as the user reads it: without the accelerator mark and the trailing colon.
QString plainCaption(const QString& caption)
{
    QString text = caption;
    text.remove(QLatin1Char('&'));
    // Trimming comes before the colon test, so a blank after the colon does not hide it. "&Name: "
    // becomes "Name".
    text = text.trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

} // namespace

// Looks the position up in the definition table and uses it in this set, which works only while
// both have the same order.
TOptionValue& TOptionValues::at(const QString& key, const QString& name)
{
    const int i = TOptionsStore::IndexOf(key, name);
    // The second test covers a set shorter than the table, such as a default-constructed one,
    // where even a known name has no value.
    if (i < 0 || i >= values.size())
        throw std::out_of_range("unknown option");
    return values[i];
}

const TOptionValue& TOptionValues::at(const QString& key, const QString& name) const
{
    // Shares the lookup and the exception with the other overload; the caller still gets only a
    // const reference.
    return const_cast<TOptionValues*>(this)->at(key, name);
}

const QList<TOptionDef>& TOptionsStore::Definitions()
{
    // Built on the first call and kept for the life of the program, so references to it stay
    // valid. The skin list inside is therefore also fixed at that moment.
    static const QList<TOptionDef> defs = buildDefinitions();
    return defs;
}

// A linear search that needs both key and name to match exactly, including case.
int TOptionsStore::IndexOf(const QString& key, const QString& name)
{
    const QList<TOptionDef>& defs = Definitions();
    for (int i = 0; i < defs.size(); ++i)
        if (defs.at(i).key == key && defs.at(i).name == name)
            return i;
    return -1;
}

QStringList TOptionsStore::PageNames()
{
    return {QStringLiteral("General"), QStringLiteral("Starting"), QStringLiteral("Grid"),
            QStringLiteral("Query Builder")};
}

int TOptionsStore::PageImage(int page)
{
    static const int images[] = {115, 284, 178, 111};
    // A page outside the table gives -1 instead of reading past the array.
    return page >= 0 && page < int(std::size(images)) ? images[page] : -1;
}

QStringList TOptionsStore::PageGroups(int page)
{
    // Captions are returned with their accelerator marks, exactly as the definitions hold them, so
    // the two can be compared directly.
    switch (page) {
    case General: return {QStringLiteral("Others"), QStringLiteral("Database"), QStringLiteral("Directory"),
                          QStringLiteral("Encoding")};
    case Starting: return {QStringLiteral("User Objects")};
    case Grid: return {QStringLiteral("&Options"), QStringLiteral("&Font"), QStringLiteral("Limit")};
    case QueryBuilder: return {QStringLiteral("General"), QStringLiteral("SQL tree"), QStringLiteral("Database tree")};
    default: return {};
    }
}

QString TOptionsStore::StartingText()
{
    return QStringLiteral("Objects loaded in the Tessaly starting.");
}

QString TOptionsStore::RowSizeLabel()
{
    return QStringLiteral("Row Size");
}

QString TOptionsStore::DefaultText(const TOptionDef& def)
{
    // "Backups" becomes a path inside the user data folder. An empty folder default stays empty,
    // which is what lets ApplyMysqlBinRule notice that the MySQL folder was never set.
    if (def.kind == K::Folder && !def.def.isEmpty())
        return QDir(AppPaths::userDataDir()).filePath(def.def);
    return def.def;
}

TOptionValues TOptionsStore::Load()
{
    TOptionValues out;
    // Each definition adds exactly one value, hidden ones included, which keeps the set parallel
    // to the table.
    for (const TOptionDef& def : Definitions()) {
        TOptionValue v;
        const QString fallback = DefaultText(def);
        switch (def.kind) {
        case K::Check:
            v.checked = ReadUserBool(def.name, def.def == QLatin1String("1"), def.key);
            break;
        case K::Edit:
        case K::Folder:
            v.text = ReadUserString(def.name, fallback, def.key);
            break;
        case K::ChoiceText:
            v.text = ReadUserString(def.name, fallback, def.key);
            // When no item matches, the index is -1 but the text is kept, and Save needs it to
            // write the unknown value back.
            v.index = findItem(def.items, v.text);
            break;
        case K::FontFamily:
            // The stored name goes through GridFont before it enters the set, so Save writes the
            // normalized form, not necessarily the text that was read.
            v.text = GridFont::Normalized(ReadUserString(def.name, fallback, def.key));
            break;
        case K::ChoicePosition: {
            v.text = ReadUserString(def.name, fallback, def.key);
            bool ok = false;
            // For the skin, " 2 " gives item 2, and an empty text or "abc" gives the default item
            // 1. A number such as 99 that lies past the list gives -1, and its text is preserved.
            const int position = v.text.trimmed().toInt(&ok);
            // A position edited by hand into something else must not lock the user out of the
            // one window that repairs it: the default item stands in.
            v.index = !ok ? fallback.toInt() : position >= 0 && position < def.items.size() ? position : -1;
            // The item text is read separately from the position and does not influence the
            // selection; it is kept for Save in case no item is selected.
            if (!def.textName.isEmpty())
                v.extraText = ReadUserString(def.textName, QString(), def.key);
            break;
        }
        }
        out.values << v;
    }
    return out;
}

QStringList TOptionsStore::Validate(const TOptionValues& values)
{
    QStringList errors;
    const QList<TOptionDef>& defs = Definitions();
    // Stopping at the shorter list keeps an incomplete set from being read past its end;
    // definitions without a value are not checked.
    for (int i = 0; i < defs.size() && i < values.values.size(); ++i) {
        const TOptionDef& def = defs.at(i);
        // Only free text can break a rule. An unselected choice is no error, because Save has its
        // original text to fall back on.
        if (def.kind != K::Edit)
            continue;
        const QString text = values.values.at(i).text.trimmed();
        const QString caption = plainCaption(def.caption);
        if (def.check == C::NotEmpty && text.isEmpty()) {
            errors << QStringLiteral("%1 must not be empty.").arg(caption);
            continue;
        }
        int low = 0;
        int high = 0;
        // Leaves edits without a numeric rule alone, including a NotEmpty one that has just passed
        // its own test.
        if (!numericRange(def.check, low, high))
            continue;
        bool ok = false;
        // Parsed wider than int so that the comparison with the bounds is exact. A port of "70000"
        // parses, exceeds 65535 and gives "Default port must be a whole number from 1 to 65535."
        const qlonglong n = text.toLongLong(&ok);
        if (!ok || n < low || n > high) {
            // The largest int as upper bound marks the Positive rule, so a limit of 0 gives "Limit
            // value must be a whole number above 0."
            errors << (high == std::numeric_limits<int>::max()
                           ? QStringLiteral("%1 must be a whole number above 0.").arg(caption)
                           : QStringLiteral("%1 must be a whole number from %2 to %3.").arg(caption).arg(low).arg(high));
        }
    }
    return errors;
}

// Writes values one after another in table order and applies no rule, so text refused by Validate
// would be stored as it stands.
void TOptionsStore::Save(const TOptionValues& values)
{
    const QList<TOptionDef>& defs = Definitions();
    for (int i = 0; i < defs.size() && i < values.values.size(); ++i) {
        const TOptionDef& def = defs.at(i);
        const TOptionValue& v = values.values.at(i);
        // Matters for choices only; the other kinds have no items and always get false here. It
        // also guards the items.at calls below.
        const bool selected = v.index >= 0 && v.index < def.items.size();
        switch (def.kind) {
        case K::Check:
            WriteUserBool(def.name, v.checked, def.key);
            break;
        // A port of " 3306 " is stored as "3306", while a delimiter of " ;" keeps its blank
        // because blanks may be part of it.
        case K::Edit:
            // Numbers are written as the readers parse them, without stray blanks.
            WriteUserString(def.name, def.check == C::None || def.check == C::NotEmpty ? v.text : v.text.trimmed(),
                            def.key);
            break;
        case K::Folder:
        case K::FontFamily:
            WriteUserString(def.name, v.text, def.key);
            break;
        case K::ChoiceText:
            // A selected item is written in the table's own spelling: "utf-8" matches without
            // regard to case when read and goes back as "UTF-8".
            WriteUserString(def.name, selected ? def.items.at(v.index) : v.text, def.key);
            break;
        case K::ChoicePosition:
            // A stored position 99 that selected nothing goes back as "99", so opening and
            // confirming the dialog does not alter it.
            WriteUserString(def.name, selected ? QString::number(v.index) : v.text, def.key);
            // Position and item text are written together, from the same source, so a new
            // selection updates both and an unselected choice leaves both as read.
            if (!def.textName.isEmpty())
                WriteUserString(def.textName, selected ? def.items.at(v.index) : v.extraText, def.key);
            break;
        }
    }
}

QStringList TOptionsStore::SkinNames()
{
    // These three come first to hold positions 0 to 2 on every system. Later positions depend on
    // which styles are installed, and the test without regard to case keeps "windows" or "fusion"
    // from appearing twice.
    QStringList names{QStringLiteral("Windows"), QStringLiteral("Desktop default"), QStringLiteral("Fusion")};
    for (const QString& key : QStyleFactory::keys())
        if (!names.contains(key, Qt::CaseInsensitive))
            names << key;
    return names;
}

int TOptionsStore::StoredSkinType()
{
    // Uses the looked-up position without testing for -1, so the skin definition must stay in the
    // table under this key and name.
    const TOptionDef& def = Definitions().at(IndexOf(OptionsKey, opt::SkinType));
    bool ok = false;
    const int position = ReadUserString(def.name, def.def, def.key).trimmed().toInt(&ok);
    // Unlike Load, this does not compare the number with the list: a stored 99 is returned as 99,
    // and the caller has to handle it.
    return ok ? position : def.def.toInt();
}

QString TOptionsStore::MysqlBinFromBaseDir(const QString& baseDir)
{
    QString base = baseDir.trimmed();
    if (base.isEmpty())
        return QString();
    // Removes all trailing separators of either kind but keeps a single character, so that the
    // root "/" survives.
    while (base.size() > 1 && (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\'))))
        base.chop(1);
    // A backslash is used only when the path has backslashes and no slash: "C:\mysql\" gives
    // "C:\mysql\bin", while "/usr/" gives "/usr/bin".
    const QChar separator = base.contains(QLatin1Char('\\')) && !base.contains(QLatin1Char('/'))
        ? QLatin1Char('\\')
        : QLatin1Char('/');
    // After the trimming only a bare root can still end in the separator; "/" then gives "/bin"
    // and not "//bin".
    return base.endsWith(separator) ? base + QStringLiteral("bin") : base + separator + QStringLiteral("bin");
}

bool TOptionsStore::ApplyMysqlBinRule(TOptionValues& values, const std::function<QString()>& serverBaseDir)
{
    // A reference into the set, so the assignment below reaches the caller. A set without this
    // entry makes at() throw.
    TOptionValue& bin = values.at(OptionsKey, opt::MysqlBinDirectory);
    // Tested before the callback runs, so the server is asked only when a folder is really needed.
    // An empty callback counts as no answer.
    if (!bin.text.isEmpty() || !serverBaseDir)
        return false;
    const QString folder = MysqlBinFromBaseDir(serverBaseDir());
    if (folder.isEmpty())
        return false;
    // Stored here without waiting for Save; the same text then goes into the set, so a later Save
    // does not overwrite it with the empty one.
    WriteUserString(opt::MysqlBinDirectory, folder, OptionsKey);
    bin.text = folder;
    return true;
}
