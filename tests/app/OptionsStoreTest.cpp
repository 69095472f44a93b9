// The options store: defaults of an empty store, what "OK" writes (names, keys, types),
// stored texts and positions edited by hand, the checks before writing, the "Mysql Bin" rule,
// and readers elsewhere in the program picking up what was written.
#include "app/OptionsStore.h"
#include "backup/ExportDb.h"
#include "editor/EditorTextFile.h"
#include "platform/AppPaths.h"
#include "platform/GridFont.h"
#include "platform/Registry.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/SshKeyFolder.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the settings without a dialog: Load fills a TOptionValues from the store or the defaults,
// a test changes entries through at(key, name), Validate lists what is refused and Save writes the
// set back. Results are read again as text, as flags or by registry type. ApplyMysqlBinRule
// differs in that it writes to the store by itself. SetUp empties the store before each test and
// is also called by hand between table cases, so that no case sees the values of the one before.
// The grid font's conversions are tested at the end without the store.
class OptionsStore : public ::testing::Test {
protected:
    void SetUp() override { DeleteRegKey(HKEY_CURRENT_USER, QStringLiteral("\\SOFTWARE\\OrvigenLabs")); }

    // A key that cannot be opened gives rdUnknown, the same answer the tests expect for a value
    // that does not exist, so callers need not tell the two apart.
    static TRegDataType typeOf(const QString& key, const QString& name)
    {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(key))
            return TRegDataType::rdUnknown;
        return reg.GetDataType(name);
    }
};

// Built from the program's own data folder, so the expected defaults hold on any machine and for
// any user.
QString dataFolder(const char* name)
{
    return QDir(AppPaths::userDataDir()).filePath(QString::fromLatin1(name));
}

} // namespace

TEST_F(OptionsStore, EmptyStoreShowsTheDefaults)
{
    const TOptionValues v = TOptionsStore::Load();
    struct Text { QString key, name, text; } texts[] = {
        {OptionsKey, opt::DefaultDataBasePort, "3306"},
        {OptionsKey, opt::ScriptDelimiter, ";"},
        {OptionsKey, opt::FontSizeGrid, "8"},
        {OptionsKey, opt::Font, "0"},  // the desktop's own font
        {OptionsKey, opt::LimitSize, "100"},
        {OptionsKey, opt::LimitIncrementValue, "100"},
        {OptionsKey, opt::MysqlBinDirectory, ""},
        {OptionsKey, opt::ProjectDirectory, dataFolder("Projects")},
        {OptionsKey, opt::BackupDirectory, dataFolder("Backups")},
        {OptionsKey, opt::CertificatesPath, dataFolder("keys")},
    };
    for (const Text& t : texts)
        EXPECT_EQ(v.at(t.key, t.name).text, t.text) << t.name.toStdString();
    // For a choice, index is the position in the control's list, counted from 0; -1 means that
    // nothing is selected.
    struct Choice { QString key, name; int index; } choices[] = {
        {OptionsKey, opt::SkinType, 1},            // "Desktop default"
        {OptionsKey, opt::FontCharset, 4},         // "DEFAULT_CHARSET"
        {OptionsKey, opt::EditorEncoding, 0},      // "ANSI"
        {QueryBuilderKey, qbopt::TreeGrouping, 5}, // "Group by Object Type, Database"
        {QueryBuilderKey, qbopt::AddObjectListStyle, 2},
        {QueryBuilderKey, qbopt::LinkPaintingStyle, 1},
    };
    for (const Choice& c : choices)
        EXPECT_EQ(v.at(c.key, c.name).index, c.index) << c.name.toStdString();
    struct Flag { QString key, name; bool on; } flags[] = {
        {StartingUserKey, startopt::Tables, true},   {StartingUserKey, startopt::Views, true},
        {StartingUserKey, startopt::Procedures, false}, {OptionsKey, opt::SQLTreeEnable, true},
        {OptionsKey, opt::FilterValueList, false},   {OptionsKey, opt::DropObject, true},
        {OptionsKey, opt::ColumnsBestFit, true},     {QueryBuilderKey, qbopt::ExpandQueryNodes, true},
        {QueryBuilderKey, qbopt::ShowSystemTable, false},
        // The grid asks before deleting rows unless told otherwise: the dialog shows the same.
        {OptionsKey, opt::DeletingConfirmation, true},
    };
    for (const Flag& f : flags)
        EXPECT_EQ(v.at(f.key, f.name).checked, f.on) << f.name.toStdString();
}

TEST_F(OptionsStore, OkWithoutChangesCreatesEveryValueWithItsType)
{
    // Nothing is changed between the two calls, so this shows that Save writes each defined value
    // and not just the edited ones.
    TOptionsStore::Save(TOptionsStore::Load());
    for (const TOptionDef& def : TOptionsStore::Definitions()) {
        // Only check boxes are stored as integers. Choices are text even when they hold a
        // position: the tree grouping at index 5 is written as the string "5".
        const TRegDataType expected =
            def.kind == TOptionKind::Check ? TRegDataType::rdInteger : TRegDataType::rdString;
        EXPECT_EQ(typeOf(def.key, def.name), expected) << def.name.toStdString();
    }
    // Names are kept to the blank, and the three keys each get their own.
    QStringList starting;
    ListRegValues(HKEY_CURRENT_USER, StartingUserKey, QString(), starting);
    // The trailing blanks and the spelling "Wiews " are part of the stored names. Tidying them
    // would make the program miss values that are already stored.
    EXPECT_EQ(starting, QStringList({"Procedures ", "Functions ", "Triggers ", "Tables ", "Wiews ", "UDF "}));
    // The name is spelled out here instead of taken from the constant, so a change to the constant
    // makes the test fail.
    EXPECT_TRUE(ReadUserBool(QStringLiteral("Wiews "), false, StartingUserKey));
    EXPECT_EQ(ReadUserString(opt::MenuSkin, QString(), OptionsKey), "Desktop default");
    // One choice of skin leaves two values: its position here and its name in MenuSkin above.
    EXPECT_EQ(ReadUserString(opt::SkinType, QString(), OptionsKey), "1");
    EXPECT_EQ(ReadUserString(qbopt::TreeGrouping, QString(), QueryBuilderKey), "5");
    EXPECT_TRUE(ReadUserBool(QStringLiteral("Expand uery Nodes"), false, QueryBuilderKey));
    // The blank in front belongs to the name: without it nothing is found, while the constant on
    // the next line finds the integer.
    EXPECT_EQ(typeOf(OptionsKey, QStringLiteral("Auto Commit")), TRegDataType::rdUnknown);  // " Auto Commit"
    EXPECT_EQ(typeOf(OptionsKey, opt::AutoCommit), TRegDataType::rdInteger);
}

TEST_F(OptionsStore, HandEditedTextsAndPositions)
{
    struct Case {
        QString key, name, stored;
        int index;            // what the dialog selects
        QString written;      // what OK writes back unchanged
    } cases[] = {
        {OptionsKey, opt::SkinType, "abc", 1, "1"},           // not a number: the default item
        {OptionsKey, opt::SkinType, "7", -1, "7"},            // outside the list: nothing, kept
        {OptionsKey, opt::EditorEncoding, "utf-8", 3, "UTF-8"},  // other letter case
        {OptionsKey, opt::EditorFormat, "unix (cr)", 2, "Unix (CR)"},
        {QueryBuilderKey, qbopt::SyntaxSQLProvider, "Oracle", -1, "Oracle"},
        {QueryBuilderKey, qbopt::TreeGrouping, "", 5, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " = " + c.stored.toStdString());
        // Clears the store by hand, as gtest runs SetUp once per test and not once per table row.
        SetUp();
        WriteUserString(opt::MenuSkin, QStringLiteral("My skin"), OptionsKey);
        WriteUserString(c.name, c.stored, c.key);
        const TOptionValues v = TOptionsStore::Load();
        EXPECT_EQ(v.at(c.key, c.name).index, c.index);
        TOptionsStore::Save(v);
        // Two outcomes meet here. "utf-8" matches item 3 whatever its letter case and is written
        // as the item's own "UTF-8". "Oracle" matches no item, so the index is -1 and Save leaves
        // the stored text as it was.
        EXPECT_EQ(ReadUserString(c.name, QString(), c.key), c.written);
    }
    // The grid's font: a position of the old list without blanks, a family's name as it stands.
    for (const auto& [stored, written] : {std::pair{" 3 ", "3"}, {"DejaVu Sans", "DejaVu Sans"}, {"", "0"}}) {
        SetUp();
        WriteUserString(opt::Font, QString::fromUtf8(stored), OptionsKey);
        // A plain load and save is enough to normalise the text: " 3 " loses its blanks, and an
        // empty value becomes "0", the desktop's font.
        TOptionsStore::Save(TOptionsStore::Load());
        EXPECT_EQ(ReadUserString(opt::Font, QString(), OptionsKey), written) << stored;
    }
    // A skin that shows nothing keeps its stored text too.
    SetUp();
    // Position 9 is outside the list, so no skin is selected and there is no item name to write
    // over "My skin".
    WriteUserString(opt::SkinType, QStringLiteral("9"), OptionsKey);
    WriteUserString(opt::MenuSkin, QStringLiteral("My skin"), OptionsKey);
    TOptionsStore::Save(TOptionsStore::Load());
    EXPECT_EQ(ReadUserString(opt::MenuSkin, QString(), OptionsKey), "My skin");
}

TEST_F(OptionsStore, RefusesEditsTheReadersCannotUse)
{
    struct Case { QString name, text; QString error; } cases[] = {
        {opt::DefaultDataBasePort, "3307", ""},
        {opt::DefaultDataBasePort, " 3307 ", ""},
        {opt::DefaultDataBasePort, "abc", "Default port must be a whole number from 1 to 65535."},
        {opt::DefaultDataBasePort, "0", "Default port must be a whole number from 1 to 65535."},
        {opt::DefaultDataBasePort, "70000", "Default port must be a whole number from 1 to 65535."},
        {opt::FontSizeGrid, "5", "Size must be a whole number from 6 to 72."},
        {opt::FontSizeGrid, "12", ""},
        {opt::LimitSize, "0", "Limit value must be a whole number above 0."},
        {opt::LimitIncrementValue, "-5", "Increment must be a whole number above 0."},
        {opt::LimitSize, "5000", ""},
        {opt::ScriptDelimiter, "", "Delimiter must not be empty."},
        {opt::ScriptDelimiter, "$$", ""},
    };
    for (const Case& c : cases) {
        TOptionValues v = TOptionsStore::Load();
        // Only one value is edited and the rest keep their defaults, which pass the checks, so the
        // list holds at most the message for this case.
        v.at(OptionsKey, c.name).text = c.text;
        const QStringList errors = TOptionsStore::Validate(v);
        EXPECT_EQ(errors, c.error.isEmpty() ? QStringList() : QStringList{c.error}) << c.text.toStdString();
    }
    TOptionValues v = TOptionsStore::Load();
    // Validate accepts the blanks around the number, so Save has to strip them, or readers would
    // get " 3307 ".
    v.at(OptionsKey, opt::DefaultDataBasePort).text = QStringLiteral(" 3307 ");
    TOptionsStore::Save(v);
    EXPECT_EQ(ReadUserString(opt::DefaultDataBasePort, QString(), OptionsKey), "3307");
}

TEST_F(OptionsStore, MysqlBinFollowsTheServersBaseFolder)
{
    // A separator at the end is not doubled: "/usr/" gives "/usr/bin" and "/" gives "/bin". The
    // Windows path keeps its backslashes, and a base folder of blanks gives an empty result
    // instead of "/bin".
    const struct { QString base, bin; } cases[] = {
        {"/usr", "/usr/bin"}, {"/usr/", "/usr/bin"}, {"/", "/bin"},
        {"C:\\Program Files\\MariaDB\\", "C:\\Program Files\\MariaDB\\bin"}, {"  ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TOptionsStore::MysqlBinFromBaseDir(c.base), c.bin) << c.base.toStdString();

    TOptionValues v = TOptionsStore::Load();
    EXPECT_FALSE(TOptionsStore::ApplyMysqlBinRule(v, {}));                           // not connected
    // A server that reports no folder changes nothing, just like the missing callback above.
    EXPECT_FALSE(TOptionsStore::ApplyMysqlBinRule(v, [] { return QString(); }));
    // True means that both the values passed in and the store were changed. The two checks that
    // follow look at each in turn.
    EXPECT_TRUE(TOptionsStore::ApplyMysqlBinRule(v, [] { return QStringLiteral("/opt/mariadb/"); }));
    EXPECT_EQ(v.at(OptionsKey, opt::MysqlBinDirectory).text, "/opt/mariadb/bin");
    // Stored at once, before any "OK".
    EXPECT_EQ(ReadUserString(opt::MysqlBinDirectory, QString(), OptionsKey), "/opt/mariadb/bin");
    // A folder the user has set stays.
    EXPECT_FALSE(TOptionsStore::ApplyMysqlBinRule(v, [] { return QStringLiteral("/usr"); }));
    EXPECT_EQ(v.at(OptionsKey, opt::MysqlBinDirectory).text, "/opt/mariadb/bin");
}

TEST_F(OptionsStore, ReadersElsewhereTakeTheWrittenValues)
{
    QTemporaryDir keys, backups;
    TOptionValues v = TOptionsStore::Load();
    v.at(OptionsKey, opt::CertificatesPath).text = keys.path();
    v.at(OptionsKey, opt::BackupDirectory).text = backups.path();
    // Positions other than the defaults are chosen on purpose: the encoding starts at 0, so the 3
    // found below can only come from what Save wrote.
    v.at(OptionsKey, opt::EditorEncoding).index = 3;  // "UTF-8"
    v.at(OptionsKey, opt::EditorFormat).index = 1;    // "Windows (CR/NL)"
    TOptionsStore::Save(v);
    EXPECT_EQ(SshKeyFolder(), keys.path());
    EXPECT_EQ(TExportDb::BackupFolderFromSettings(), backups.path());
    // All three arguments are empty, which leaves the stored settings to decide the encoding and
    // the line break.
    const TEditorTextFormat f = TEditorTextFormat::Resolve(QString(), QString(), QString());
    EXPECT_EQ(f.Encoding, 3);
    EXPECT_EQ(f.LineBreakText(), QStringLiteral("\r\n"));
}

TEST(GridFontValue, OldPositionsNamesAndTheDesktopFont)
{
    // Positions 0 to 16 belong to the old list. 0 stands for the desktop's font, 16 still names a
    // family, and 17 and -1 fall outside and give the desktop's font as well. Text that is not a
    // number is taken as a family name.
    struct Case {
        const char* stored;
        const char* family;  // "" for the desktop's own font
    } cases[] = {
        {"0", ""}, {"", ""}, {" 4 ", "Courier New"}, {"16", "Franklin Gothic Book"},
        {"17", ""}, {"-1", ""}, {"DejaVu Sans Mono", "DejaVu Sans Mono"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GridFont::FamilyOf(QString::fromUtf8(c.stored)), QString::fromUtf8(c.family)) << c.stored;
    // What is stored for a choice: older versions read the old positions and "0".
    EXPECT_EQ(GridFont::StoredFor(QString()), "0");
    // The old list is searched without regard to letter case, so "courier new" still becomes
    // position 4, the one that FamilyOf turns back into "Courier New".
    EXPECT_EQ(GridFont::StoredFor(QStringLiteral("courier new")), "4");
    // This name gets no position and is stored as it stands, like "Noto Serif" below.
    EXPECT_EQ(GridFont::StoredFor(QStringLiteral("MS Sans Serif")), "MS Sans Serif");
    EXPECT_EQ(GridFont::StoredFor(QStringLiteral("Noto Serif")), "Noto Serif");
}
