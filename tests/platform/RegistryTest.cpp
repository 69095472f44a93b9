// The settings store: key paths and value names as Windows keeps them, creation order, types,
// the file on disk (atomic, 0600, damaged files set aside) and two copies of the program.
#include "platform/Registry.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

/// The helper program, built beside this suite's binary.
QString helperProgram()
{
    // The macro is joined to "/" as an adjacent literal, so it must expand to a plain string
    // literal. The path follows the running binary, not the working directory, and
    // applicationDirPath needs an existing QCoreApplication.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" PLATFORM_TEST_HELPER);
}

// OptionsKey and AccountsKey both lie directly below this key, so listing its sub keys shows which
// of them a test has created.
const QString kProgramKey = QStringLiteral("\\SOFTWARE\\OrvigenLabs\\Tessaly for MySQL");

// A file that cannot be opened reads as empty, so a contains or startsWith check on the result
// fails in the calling test.
QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a void function and leaves only this helper: after a failed open the calling
// test goes on, already marked as failed. The QFile closes on return, so the data is written out
// before the caller continues.
void writeAll(const QString& fileName, const QByteArray& data)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

QStringList damagedCopies(const QString& fileName)
{
    // Returns bare names, so callers join them to the folder again. QDir::Files leaves out
    // folders, which is why the test that puts a folder at the file's place does its own listing.
    const QFileInfo info(fileName);
    return QDir(info.absolutePath()).entryList({info.fileName() + QStringLiteral(".damaged-*")}, QDir::Files);
}

/// Each test gets a store of its own: the program's store is pointed at a throwaway file.
class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test works
        // with a folder that was not created.
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("registry.reg"));
        // Helpers such as ReadUserString take no store argument. The shared instance therefore has
        // to point at this test's file before the body runs.
        RegistryFile::setInstanceFile(file);
    }
    // Moves the shared store off registry.reg. The new path is in the same folder, which goes away
    // with the fixture right afterwards.
    void TearDown() override { RegistryFile::setInstanceFile(dir.filePath(QStringLiteral("unused.reg"))); }

    // Removes its folder on destruction, together with the damaged copies a test leaves there.
    QTemporaryDir dir;
    // Tests build a second RegistryFile on this path to see what reached the disk, apart from what
    // the shared instance holds in memory.
    QString file;
};

} // namespace

TEST_F(RegistryTest, ReadingFromAnEmptyStoreGivesTheDefaultAndCreatesTheKey)
{
    EXPECT_EQ(ReadUserString(opt::OutputSize, QStringLiteral("80"), OptionsKey), QStringLiteral("80"));
    // Asked once with each default, so a fixed answer would fail one of the two checks.
    EXPECT_TRUE(ReadUserBool(opt::SQLTrace, true, OptionsKey));
    EXPECT_FALSE(ReadUserBool(opt::SQLTrace, false, OptionsKey));

    QStringList keys;
    // Nothing has been written so far: Options is there only because the reads above opened it.
    EXPECT_TRUE(ListRegSubKeys(HKEY_CURRENT_USER, kProgramKey, QString(), keys));
    EXPECT_EQ(keys, QStringList{QStringLiteral("Options")});

    // A missing key listed is created and listed empty.
    QStringList profiles{QStringLiteral("stale")};
    // The list goes in with a stale entry, so it must be replaced, not appended to, for the next
    // check to hold.
    EXPECT_TRUE(ListRegSubKeys(HKEY_CURRENT_USER, AccountsKey, QString(), profiles));
    EXPECT_TRUE(profiles.isEmpty());
    // A newly built RegistryFile has nothing in memory, so it finds the key only if listing also
    // saved it.
    EXPECT_TRUE(RegistryFile(file).keyExists(AccountsKey)) << "the key is on disk for the next reader";
}

TEST_F(RegistryTest, ValueNamesIgnoreLetterCaseButKeepTheirBlanks)
{
    // Two names that differ only in a trailing blank are two values: 10 belongs to the name with
    // the blank, 8 to the one without.
    WriteUserString(opt::FontSizeEditor, QStringLiteral("10"), OptionsKey); // "Font Size "
    WriteUserString(opt::FontSizeGrid, QStringLiteral("8"), OptionsKey);    // "Font Size"
    WriteUserBool(opt::AutoCommit, true, OptionsKey);                       // " Auto Commit"

    struct Case {
        QString name;
        QString expected;
    };
    // Letter case is folded but blanks are compared exactly. "FONT SIZE " finds 10 and "font size"
    // finds 8, while a leading blank or a second trailing one matches nothing and gives "none".
    const Case cases[] = {
        {QStringLiteral("Font Size "), QStringLiteral("10")},
        {QStringLiteral("FONT SIZE "), QStringLiteral("10")},
        {QStringLiteral("font size"), QStringLiteral("8")},
        {QStringLiteral(" Font Size"), QStringLiteral("none")},
        {QStringLiteral("Font Size  "), QStringLiteral("none")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadUserString(c.name, QStringLiteral("none"), OptionsKey), c.expected) << c.name.toStdString();

    // The stored name begins with a blank. Without it the name is unknown and the default false
    // comes back.
    EXPECT_TRUE(ReadUserBool(QStringLiteral(" auto commit"), false, OptionsKey));
    EXPECT_FALSE(ReadUserBool(QStringLiteral("Auto Commit"), false, OptionsKey));

    // Overwriting with another spelling keeps the first spelling and the one value.
    WriteUserString(QStringLiteral("FONT SIZE "), QStringLiteral("12"), OptionsKey);
    QStringList names;
    ASSERT_TRUE(ListRegValues(HKEY_CURRENT_USER, OptionsKey, QString(), names));
    // Four writes leave three names: the one spelled in capitals went into the first value and did
    // not move it.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Font Size "), QStringLiteral("Font Size"), QStringLiteral(" Auto Commit")}));
    EXPECT_EQ(ReadUserString(opt::FontSizeEditor, QString(), OptionsKey), QStringLiteral("12"));
}

TEST_F(RegistryTest, KeyPathsIgnoreLetterCaseAndTheLeadingBackslash)
{
    // Differs from OptionsKey in letter case and in the missing leading backslash, yet has to
    // reach the same key.
    WriteUserString(QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("software\\orvigenlabs\\TESSALY FOR MYSQL\\options"));
    EXPECT_EQ(ReadUserString(QStringLiteral("x"), QString(), OptionsKey), QStringLiteral("1"));
    QStringList keys;
    ListRegSubKeys(HKEY_CURRENT_USER, kProgramKey, QString(), keys);
    // The read through OptionsKey in between must not rename the key that the first write created
    // in lower case.
    EXPECT_EQ(keys, QStringList{QStringLiteral("options")}) << "the spelling of the key's creation stays";

    // The profile store joins base and sub path as they are.
    WriteUserString(QStringLiteral("Login"), QStringLiteral("root"), AccountsKey + QStringLiteral("\\Local"));
    // No separator is added between base and sub path, so the sub path brings its own backslash.
    // The key made as Local is found as local.
    ASSERT_TRUE(ListRegValues(HKEY_CURRENT_USER, AccountsKey, QStringLiteral("\\local"), keys));
    EXPECT_EQ(keys, QStringList{QStringLiteral("Login")});

    TRegistry reg;
    // One leading backslash is accepted, but the doubled one leaves an empty name between a and b.
    // The true asks for the key to be created, so the refusal is about the path and not about a
    // key that isn't there.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\a\\\\b"), true)) << "an empty name inside a path is refused";
}

TEST_F(RegistryTest, ValuesEnumerateInCreationOrder)
{
    const QString key = AccountsKey + QStringLiteral("\\order");
    // The order c, a, b is sorted neither upwards nor downwards, so a store that sorts its names
    // is noticed.
    for (const char* name : {"c", "a", "b"})
        WriteUserString(QString::fromLatin1(name), QStringLiteral("1"), key);
    // Overwriting keeps a value's place: a stays second although it was written last.
    WriteUserString(QStringLiteral("a"), QStringLiteral("2"), key);

    QStringList names;
    ListRegValues(HKEY_CURRENT_USER, key, QString(), names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, false));
    ASSERT_TRUE(reg.DeleteValue(QStringLiteral("a")));
    // DeleteValue reports whether there was a value to delete, so the second call for the same
    // name returns false.
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("a")));
    // Once deleted, a counts as a new value and goes to the end, giving c, b, a. Only an overwrite
    // keeps the old place.
    reg.WriteString(QStringLiteral("a"), QStringLiteral("3"));
    EXPECT_EQ(reg.GetValueNames(), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));

    // The order is kept in the file: a fresh store (another copy of the program) sees it too.
    EXPECT_EQ(RegistryFile(file).valueNames(key), (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(RegistryTest, TypesAndValuesOfTheWrongTypeReadAsTheDefault)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(OptionsKey, true));
    // The text is "1" on purpose: a store that converted text would answer True or 1 below, where
    // the defaults are expected.
    reg.WriteString(QStringLiteral("text"), QStringLiteral("1"));
    reg.WriteString(QStringLiteral("empty"), QString());
    reg.WriteInteger(QStringLiteral("five"), 5);
    reg.WriteInteger(QStringLiteral("negative"), -7);
    // The length is passed because the data begins with a zero byte, where a plain C string would
    // end.
    reg.WriteBinaryData(QStringLiteral("bytes"), QByteArray("\x00\x01\xff", 3));
    WriteUserBool(QStringLiteral("flag"), true, OptionsKey);

    // There is no type of its own for Booleans: WriteUserBool stores an integer, so ReadInteger
    // and ReadUserBool can read the same value.
    EXPECT_EQ(reg.GetDataType(QStringLiteral("flag")), TRegDataType::rdInteger);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("flag"), -1), 1) << "True is stored as 1";
    EXPECT_TRUE(ReadUserBool(QStringLiteral("five"), false, OptionsKey)) << "any non-zero is True";
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("negative")), -7);
    // Qt compares a null and an empty string as equal, so this check tells an existing empty value
    // from the default "x" but not null from empty.
    EXPECT_EQ(ReadUserString(QStringLiteral("empty"), QStringLiteral("x"), OptionsKey), QString())
        << "an existing empty value is not the default";
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("bytes")), QByteArray("\x00\x01\xff", 3));

    // Text read as a Boolean, a number read as text, bytes read as either: the default, never an error.
    EXPECT_TRUE(ReadUserBool(QStringLiteral("text"), true, OptionsKey));
    EXPECT_FALSE(ReadUserBool(QStringLiteral("text"), false, OptionsKey));
    EXPECT_EQ(ReadUserString(QStringLiteral("five"), QStringLiteral("dflt"), OptionsKey), QStringLiteral("dflt"));
    EXPECT_EQ(ReadUserString(QStringLiteral("bytes"), QStringLiteral("dflt"), OptionsKey), QStringLiteral("dflt"));
    // The default 42 differs from the stored text "1", so a converted value could not pass for it.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("text"), 42), 42);
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("five"), "d"), QByteArray("d"));

    // A hand-edited file with a Boolean typed as text.
    writeAll(file, QByteArrayLiteral("Windows Registry Editor Version 5.00\n\n"
                                     "[HKEY_CURRENT_USER\\SOFTWARE\\OrvigenLabs\\Tessaly for MySQL\\Options]\n"
                                     "\"SavePassWord\"=\"yes\"\n"));
    // The word yes is not turned into True. A Boolean has to be stored as a number, so the default
    // false comes back.
    EXPECT_FALSE(ReadUserBool(opt::SavePassWord, false, OptionsKey));
    EXPECT_TRUE(damagedCopies(file).isEmpty()) << "a value of another type is no damage";
}

TEST_F(RegistryTest, EveryKindOfValueSurvivesTheFile)
{
    // Key names stand in square brackets in the file, so the brackets inside this name must not be
    // taken for the end of the key line.
    const QString key = kProgramKey + QStringLiteral("\\Round [trip]");
    // Each text could break a quoted line in its own way: a backslash right before the closing
    // quote, inner quotes, line breaks, blanks at the ends, a character that takes two UTF-16
    // units, and an equals sign followed by a quote and a backslash.
    const QString texts[] = {
        QStringLiteral("C:\\Program Files\\"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("two\nlines\r\nand a tab\t"),
        QStringLiteral("  blanks  "),
        QString::fromUtf8("Ünïcødé ✓ 𝄞"),
        QStringLiteral("=\"\\"),
    };
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    int i = 0;
    // The names hold quotes, a backslash and a trailing blank too, so escaping is tested on both
    // sides of the equals sign. The reading loop restarts i at 0 to build the same names.
    for (const QString& text : texts)
        ASSERT_TRUE(reg.WriteString(QStringLiteral("text %1 \"q\" \\ ").arg(i++), text));
    // An empty name addresses the key's default value, which is read back by an empty name below.
    reg.WriteString(QString(), QStringLiteral("default value"));
    reg.WriteExpandString(QStringLiteral("expand"), QStringLiteral("$HOME/x"));
    // As a 32-bit dword, -1 has all its bits set, so reading must turn it back into a signed
    // number.
    reg.WriteInteger(QStringLiteral("max"), -1);
    reg.WriteBinaryData(QStringLiteral("bytes"), QByteArray(300, '\x7f'));
    // The write is refused with false instead of storing a changed name, and the values around it
    // still load below.
    EXPECT_FALSE(reg.WriteString(QStringLiteral("bad\nname"), QStringLiteral("x"))) << "a name cannot hold a line break";

    // A separate store has to load everything from disk. A TRegistry given a store works on that
    // one instead of the shared instance.
    RegistryFile fresh(file);
    TRegistry other(&fresh);
    ASSERT_TRUE(other.OpenKey(key, false));
    i = 0;
    for (const QString& text : texts)
        EXPECT_EQ(other.ReadString(QStringLiteral("text %1 \"q\" \\ ").arg(i++)), text);
    EXPECT_EQ(other.ReadString(QString()), QStringLiteral("default value"));
    // The expandable type has to survive along with the text, and $HOME comes back unexpanded.
    EXPECT_EQ(other.GetDataType(QStringLiteral("expand")), TRegDataType::rdExpandString);
    EXPECT_EQ(other.ReadString(QStringLiteral("expand")), QStringLiteral("$HOME/x"));
    EXPECT_EQ(other.ReadInteger(QStringLiteral("max")), -1);
    EXPECT_EQ(other.ReadBinaryData(QStringLiteral("bytes")), QByteArray(300, '\x7f'));
    // No message means that none of the escaped texts was taken for damage while loading.
    EXPECT_TRUE(fresh.takeMessages().isEmpty());
}

TEST_F(RegistryTest, TheFileIsARegeditFileWrittenAtomicallyForTheUserOnly)
{
    // The name behind this constant ends in a blank, which must show up inside the quotes of the
    // line expected below.
    WriteUserString(opt::DefaultPassword, QStringLiteral("protected"), OptionsKey);
    const QByteArray text = readAll(file);
    EXPECT_TRUE(text.startsWith("Windows Registry Editor Version 5.00\n"));
    EXPECT_TRUE(text.contains("[HKEY_CURRENT_USER\\SOFTWARE\\OrvigenLabs\\Tessaly for MySQL\\Options]\n"
                              "\"Default Password \"=\"protected\"\n"));
    WriteUserBool(opt::SQLTrace, true, OptionsKey);
    // Numbers are written as eight hex digits, so True becomes 00000001.
    EXPECT_TRUE(readAll(file).contains("\"SQL Trace\"=dword:00000001\n"));

    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // One set bit out of the six group and other bits is enough to make this non-zero.
    EXPECT_EQ(QFileInfo(file).permissions() & others, 0) << "group and others may not read the file";
    EXPECT_TRUE(QFileInfo(file).permissions().testFlag(QFileDevice::WriteOwner));
    // Nothing but the file and its lock is left in the folder: the save went through a rename.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    // QDir::Files without QDir::Hidden leaves out dot files, so this loop speaks only for visible
    // leftovers.
    for (const QString& name : left)
        EXPECT_TRUE(name == QLatin1String("registry.reg")) << name.toStdString();
}

TEST_F(RegistryTest, AFileWrittenByTheWindowsRegistryEditorIsRead)
{
    const QString fixture = QStringLiteral(TESSALY_FIXTURES "/platform/windows-export.reg");
    // QFile::copy does not overwrite, so this also relies on setInstanceFile not having created
    // registry.reg yet.
    ASSERT_TRUE(QFile::copy(fixture, file));
    // The copy takes over the fixture's permissions, which may be read-only, so the owner's rights
    // are set explicitly.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    EXPECT_EQ(ReadUserString(opt::OutputSize, QString(), OptionsKey), QStringLiteral("120"));
    EXPECT_EQ(ReadUserString(opt::FontSizeEditor, QString(), OptionsKey), QStringLiteral("10"));
    EXPECT_EQ(ReadUserString(opt::FontSizeGrid, QString(), OptionsKey), QStringLiteral("8"));
    EXPECT_TRUE(ReadUserBool(opt::AutoCommit, false, OptionsKey));
    EXPECT_TRUE(ReadUserBool(opt::SQLTrace, false, OptionsKey));
    // The trailing backslash here and the quotes in the next value must come back unescaped, once
    // each.
    EXPECT_EQ(ReadUserString(opt::BackupDirectory, QString(), OptionsKey), QStringLiteral("C:\\Backups\\"));
    EXPECT_EQ(ReadUserString(opt::ScriptDelimiter, QString(), OptionsKey), QStringLiteral("say \"go\""));
    // The variable in percent signs is returned as text; reading does not expand it.
    EXPECT_EQ(ReadUserString(QStringLiteral("Templates"), QString(), OptionsKey), QStringLiteral("%USERPROFILE%\\Tessaly"));
    EXPECT_EQ(ReadUserString(QString(), QString(), OptionsKey), QStringLiteral("default value"));
    QStringList names;
    ListRegValues(HKEY_CURRENT_USER, AccountsKey, QStringLiteral("\\local"), names);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Login"), QStringLiteral("Password"), QStringLiteral("Server")}));
    // An export from Windows must load without being reported as damaged.
    EXPECT_TRUE(RegistryFile::instance()->takeMessages().isEmpty());
}

TEST_F(RegistryTest, DeleteRegKeyRemovesTheKeyWithEverythingBelow)
{
    const QString profile = AccountsKey + QStringLiteral("\\prod");
    WriteUserString(QStringLiteral("Login"), QStringLiteral("u"), profile);
    // A key below prod and a sibling, test, show both limits of the delete: the child has to go
    // and the sibling has to stay.
    WriteUserString(QStringLiteral("x"), QStringLiteral("y"), profile + QStringLiteral("\\deeper"));
    WriteUserString(QStringLiteral("Login"), QStringLiteral("v"), AccountsKey + QStringLiteral("\\test"));

    // The path is spelled in other letter case than at creation and must still find the key.
    EXPECT_TRUE(DeleteRegKey(HKEY_CURRENT_USER, QStringLiteral("\\software\\OrvigenLabs\\Tessaly for MySQL\\Accounts\\PROD")));
    EXPECT_FALSE(DeleteRegKey(HKEY_CURRENT_USER, profile)) << "already gone";
    EXPECT_FALSE(DeleteRegKey(HKEY_CURRENT_USER, QStringLiteral("\\"))) << "the root is never deleted";
    QStringList keys;
    ListRegSubKeys(HKEY_CURRENT_USER, AccountsKey, QString(), keys);
    EXPECT_EQ(keys, QStringList{QStringLiteral("test")});
    // Asked of a new store, so the deletion must have reached the file and not only the shared
    // instance's memory.
    EXPECT_FALSE(RegistryFile(file).keyExists(profile + QStringLiteral("\\deeper")));
}

TEST_F(RegistryTest, ADamagedFileIsSetAsideWithAMessageNeverEmptied)
{
    const QByteArray damaged = QByteArrayLiteral("Windows Registry Editor Version 5.00\n\n"
                                                 "[HKEY_CURRENT_USER\\SOFTWARE\\X]\n"
                                                 "\"Login\"=\"root\"\n"
                                                 "this line is not a value\n");
    writeAll(file, damaged);
    QStringList reported;
    RegistryFile* store = RegistryFile::instance();
    // Connected before the first read, because the damage is reported during that read.
    QObject::connect(store, &RegistryFile::messageReported, store, [&](const QString& m) { reported << m; });

    // Login stands on a good line above the damage, yet the default is returned: a damaged file is
    // not used in part.
    EXPECT_EQ(ReadUserString(QStringLiteral("Login"), QStringLiteral("dflt"), QStringLiteral("\\SOFTWARE\\X")),
              QStringLiteral("dflt"));
    const QStringList copies = damagedCopies(file);
    // Has to be fatal, since the lines below take the first entry of the list.
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readAll(dir.filePath(copies.first())), damaged) << "the damaged file is kept as it was";
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported.first().contains(QStringLiteral("line 5"))) << reported.first().toStdString();
    EXPECT_TRUE(reported.first().contains(copies.first())) << reported.first().toStdString();
    // The same message is delivered twice: at once by the signal, and kept until takeMessages
    // collects it.
    EXPECT_EQ(store->takeMessages(), reported);

    // The store goes on with a new file.
    WriteUserString(QStringLiteral("Login"), QStringLiteral("new"), QStringLiteral("\\SOFTWARE\\X"));
    EXPECT_EQ(RegistryFile(file).valueNames(QStringLiteral("\\SOFTWARE\\X")), QStringList{QStringLiteral("Login")});
}

TEST_F(RegistryTest, AFileDamagedWhileRunningIsSetAsideAndWhatMemoryHoldsIsSavedAgain)
{
    // A store of its own that holds the value in memory before the file is overwritten behind its
    // back.
    RegistryFile store(file);
    ASSERT_TRUE(store.writeText(OptionsKey, QStringLiteral("kept"), QStringLiteral("1")));
    // The length is needed because the data starts with a zero byte.
    writeAll(file, QByteArray("\x00\x01garbage", 9));

    TRegDataType type;
    QString text;
    // This read notices the changed file, sets it aside and still answers from memory. The two
    // outputs the test does not need are passed as null.
    EXPECT_TRUE(store.readValue(OptionsKey, QStringLiteral("kept"), &type, &text, nullptr, nullptr));
    EXPECT_EQ(text, QStringLiteral("1"));
    EXPECT_EQ(damagedCopies(file).size(), 1);
    EXPECT_EQ(store.takeMessages().size(), 1);

    // The next write saves all that memory holds, so the new file gets "kept" as well as "added".
    ASSERT_TRUE(store.writeText(OptionsKey, QStringLiteral("added"), QStringLiteral("2")));
    EXPECT_EQ(RegistryFile(file).valueNames(OptionsKey), (QStringList{QStringLiteral("kept"), QStringLiteral("added")}));
}

TEST_F(RegistryTest, AFileThatCannotBeOpenedIsSetAsideToo)
{
    // A folder where the file should be: it exists but cannot be read as a file, even by root.
    ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/inside")));
    RegistryFile store(file);
    // The first access meets the folder. Nothing can be loaded, so the value does not exist, and
    // the folder is moved out of the way.
    EXPECT_FALSE(store.valueExists(OptionsKey, QStringLiteral("x")));
    // Listed with QDir::Dirs because the thing set aside is a folder here, which damagedCopies
    // would not return.
    const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("registry.reg.damaged-*")}, QDir::Dirs);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(QFileInfo(dir.filePath(copies.first()) + QStringLiteral("/inside")).isDir()) << "kept as it was";
    EXPECT_EQ(store.takeMessages().size(), 1);
    EXPECT_TRUE(store.writeText(OptionsKey, QStringLiteral("x"), QStringLiteral("1")));
    // The path is free after the move, so the write can put an ordinary file there.
    EXPECT_TRUE(QFileInfo(file).isFile());
}

TEST_F(RegistryTest, TwoStoresOnOneFileKeepEachOthersChanges)
{
    // Both stores stay open throughout. Each write must take in what the other has saved since, or
    // it would overwrite it with its own older state.
    RegistryFile first(file);
    RegistryFile second(file);
    ASSERT_TRUE(first.writeText(OptionsKey, QStringLiteral("from first"), QStringLiteral("1")));
    ASSERT_TRUE(second.writeText(OptionsKey, QStringLiteral("from second"), QStringLiteral("2")));
    ASSERT_TRUE(first.writeNumber(QueryBuilderKey, QStringLiteral("Show Fields"), 1));
    // The second store deletes a value that the first one wrote and may still hold in memory.
    ASSERT_TRUE(second.deleteValue(OptionsKey, QStringLiteral("from first")));
    // This write by the first store must not bring "from first" back, so only "from second" and
    // "again" remain.
    ASSERT_TRUE(first.writeText(OptionsKey, QStringLiteral("again"), QStringLiteral("3")));

    const QStringList expected{QStringLiteral("from second"), QStringLiteral("again")};
    EXPECT_EQ(first.valueNames(OptionsKey), expected);
    EXPECT_EQ(second.valueNames(OptionsKey), expected);
    // Asked of the store that did not write the value, and in other letter case.
    EXPECT_TRUE(second.valueExists(QueryBuilderKey, QStringLiteral("show fields")));
    EXPECT_EQ(RegistryFile(file).valueNames(OptionsKey), expected);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    // Three writers make 40 values each: 80 names end up in OptionsKey and 40 in StartingUserKey.
    constexpr int kCount = 40;
    QProcess a, b;
    // The arguments follow the helper's regwrite order: file, key path, name prefix, count. Prefix
    // a gives a0 to a39. start() does not wait, so both helpers run alongside the loop below.
    a.start(helperProgram(),
            {QStringLiteral("regwrite"), file, OptionsKey, QStringLiteral("a"), QString::number(kCount)});
    b.start(helperProgram(),
            {QStringLiteral("regwrite"), file, OptionsKey, QStringLiteral("b"), QString::number(kCount)});
    // This process writes at the same time.
    RegistryFile mine(file);
    for (int i = 0; i < kCount; ++i) {
        // Goes to another key but the same file, so a save that wrote back an old picture of the
        // file would lose the helpers' values.
        ASSERT_TRUE(mine.writeText(StartingUserKey, QStringLiteral("c%1").arg(i), QString::number(i)));
        // The same pause as in the helper, so that the writes of the three processes mix.
        QThread::msleep(2);
    }
    // exitCode() is valid only once the process has finished, and the final count needs all the
    // writes done.
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    // The helper returns 4 as soon as one of its writes fails, so 0 means that each write was
    // reported as saved.
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);

    RegistryFile after(file);
    const QStringList names = after.valueNames(OptionsKey);
    // The count and the contains checks together leave no room for lost, doubled or foreign names.
    EXPECT_EQ(names.size(), 2 * kCount);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_TRUE(names.contains(QStringLiteral("a%1").arg(i))) << i;
        EXPECT_TRUE(names.contains(QStringLiteral("b%1").arg(i))) << i;
    }
    EXPECT_EQ(after.valueNames(StartingUserKey).size(), kCount);
    EXPECT_TRUE(damagedCopies(file).isEmpty());
}
