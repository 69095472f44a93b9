// The files beside the registry: the window layout file, the editor INI file, the per-user and
// shipped folders, password protection and the small system services.
#include "platform/AppPaths.h"
#include "platform/IdeSettings.h"
#include "platform/IniFile.h"
#include "platform/PasswordCipher.h"
#include "platform/RegistryFile.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "platform/SystemServices.h"
#include "platform/ThrowStack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <stdexcept>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty array, so comparisons with expected text fail in the
// test itself.
QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed open ends only this helper and marks the test as failed. The file is closed, and so
// written out, when the function returns.
void writeAll(const QString& fileName, const QByteArray& data)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

} // namespace

TEST(IdeSettingsTest, ValuesRoundTripThroughTheConfigurationFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ide_settings.xml"));
    // The bytes include zeros, so the length is given; a plain C string would end at the first
    // one.
    const QByteArray geometry("\x01\xd9\xd0\xcb\x00\x03\x00\x00", 8);
    {
        // The writer goes out of scope before the second object is built, so the values read below
        // have to come from the file.
        IdeSettings settings(file);
        settings.writeBinary(IdeSettings::GeneralSection + IdeSettings::WindowGeometry, geometry);
        settings.writeInteger(IdeSettings::GeneralSection + IdeSettings::SideBarWidth, 300);
        // The second path holds characters with a meaning in XML, which must be escaped on writing
        // and restored on reading.
        settings.writeStringList(IdeSettings::GeneralSection + IdeSettings::MRUList,
                                 {QStringLiteral("/tmp/a.sql"), QStringLiteral("/tmp/b <&> c.sql")});
        settings.writeString(IdeSettings::ConnectSection + QStringLiteral("cobohost.Text"), QStringLiteral("db.example"));
        settings.writeString(IdeSettings::ConnectSection + QStringLiteral("edLogin.Text"), QString());
        settings.writeBool(IdeSettings::ParamsManagerSection + QStringLiteral("chkOldParam.Checked"), true);
        settings.writeBool(IdeSettings::ParamsManagerSection + QStringLiteral("chkSaveValue.Checked"), false);
        // The blank, the colon and the slash cannot stand in the name of an XML node, so this
        // value shows how names are converted.
        settings.writeString(IdeSettings::SearchSection + QStringLiteral("odd name:with/chars"), QStringLiteral("x"));
        ASSERT_TRUE(settings.save()) << settings.lastMessage().toStdString();
    }

    IdeSettings again(file);
    // Read with literal paths where the writes used constants. Changing a constant would cut users
    // off from the values in their existing files, and it fails here.
    EXPECT_EQ(again.readBinary(QStringLiteral("General\\WindowGeometry")), geometry);
    EXPECT_EQ(again.readInteger(QStringLiteral("General\\paneSideBar.Width"), 0), 300);
    EXPECT_EQ(again.readStringList(QStringLiteral("General\\tbmMRU.MRUList")),
              (QStringList{QStringLiteral("/tmp/a.sql"), QStringLiteral("/tmp/b <&> c.sql")}));
    EXPECT_EQ(again.readString(QStringLiteral("Connect\\cobohost.Text")), QStringLiteral("db.example"));
    EXPECT_TRUE(again.contains(QStringLiteral("Connect\\edLogin.Text")));
    // A stored empty text is a value of its own: the default "d" must not replace it.
    EXPECT_EQ(again.readString(QStringLiteral("Connect\\edLogin.Text"), QStringLiteral("d")), QString());
    // The default is the opposite of the stored value here and in the next check, so a default
    // cannot pass for a value that was read.
    EXPECT_TRUE(again.readBool(QStringLiteral("ParamsManager\\chkOldParam.Checked"), false));
    EXPECT_FALSE(again.readBool(QStringLiteral("ParamsManager\\chkSaveValue.Checked"), true));
    EXPECT_EQ(again.readString(QStringLiteral("Search\\odd name:with/chars")), QStringLiteral("x"));
    // The backslash after the section becomes a slash, while the blank, the colon and the slash
    // within the name each become an underscore.
    EXPECT_EQ(IdeSettings::nodePath(QStringLiteral("Search\\odd name:with/chars")), QStringLiteral("Search/odd_name_with_chars"));

    // One node per section under the root "Configuration".
    QXmlStreamReader xml(readAll(file));
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QStringLiteral("Configuration"));
    QStringList sections;
    // readNextStartElement goes down into the current element unless it is skipped first. Skipping
    // each section keeps the loop on the level of the sections.
    while (xml.readNextStartElement()) {
        sections << xml.name().toString();
        xml.skipCurrentElement();
    }
    // The sections appear in the order in which they were first written.
    EXPECT_EQ(sections, (QStringList{QStringLiteral("General"), QStringLiteral("Connect"),
                                     QStringLiteral("ParamsManager"), QStringLiteral("Search")}));
}

TEST(IdeSettingsTest, TextXmlCannotHoldReadsBackExactly)
{
    // Control characters, CR (which XML readers turn into LF), lone surrogates and U+FFFF:
    // one such value must neither be changed nor make the whole file unreadable.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ide_settings.xml"));
    // The tab and line feed in the plain text and the emoji, a proper surrogate pair, are allowed
    // in XML. They stand beside the difficult values to show that ordinary text is left alone.
    const QStringList values{
        QStringLiteral("a\x01b"), QStringLiteral("line\r\nnext\rlast"), QString(QChar(0xD800)) + QStringLiteral("x"),
        QStringLiteral("x") + QChar(0xDC00), QString(QChar(0xFFFF)), QStringLiteral("plain \t\n text"),
        QString::fromUtf8("emoji \xF0\x9F\x98\x80")};
    {
        // Each text is stored under its index, v0 to v6, so the reading loop can match it with the
        // list again.
        IdeSettings settings(file);
        for (int i = 0; i < values.size(); ++i)
            settings.writeString(IdeSettings::GeneralSection + QStringLiteral("v%1").arg(i), values[i]);
        // Written behind the difficult values, so it reads back only if the reader got past them.
        settings.writeString(IdeSettings::GeneralSection + QStringLiteral("after"), QStringLiteral("kept"));
        ASSERT_TRUE(settings.save()) << settings.lastMessage().toStdString();
    }
    IdeSettings again(file);
    // An empty message means that the file loaded without being taken for damaged.
    EXPECT_TRUE(again.lastMessage().isEmpty()) << again.lastMessage().toStdString();
    for (int i = 0; i < values.size(); ++i)
        EXPECT_EQ(again.readString(IdeSettings::GeneralSection + QStringLiteral("v%1").arg(i)), values[i]) << i;
    EXPECT_EQ(again.readString(IdeSettings::GeneralSection + QStringLiteral("after")), QStringLiteral("kept"));
    // Plain values are written as plain text, as before.
    EXPECT_TRUE(readAll(file).contains("plain \t\n text"));
}

TEST(IdeSettingsTest, BooleanWordsAndBadNumbersReadAsTheFileSays)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ide_settings.xml"));
    writeAll(file, QByteArrayLiteral("<?xml version=\"1.0\"?>\n<Configuration><General>"
                                     "<a>YES</a><b>y</b><c>No</c><d>N</d><e>maybe</e><w>wide</w>"
                                     "</General></Configuration>"));
    IdeSettings settings(file);
    // The default is the opposite of what the word says in these four reads, so only a recognised
    // word can pass. Letter case does not matter, and a single letter is enough.
    EXPECT_TRUE(settings.readBool(QStringLiteral("General\\a"), false));
    EXPECT_TRUE(settings.readBool(QStringLiteral("General\\b"), false));
    EXPECT_FALSE(settings.readBool(QStringLiteral("General\\c"), true));
    EXPECT_FALSE(settings.readBool(QStringLiteral("General\\d"), true));
    // The word maybe is neither yes nor no, so the default decides.
    EXPECT_TRUE(settings.readBool(QStringLiteral("General\\e"), true));
    // Text that is not a number gives the default 300, not 0.
    EXPECT_EQ(settings.readInteger(QStringLiteral("General\\w"), 300), 300);
}

TEST(IdeSettingsTest, TwoCopiesSavingKeepEachOthersValues)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ide_settings.xml"));
    // Both copies are opened before the file exists, so neither knows the other's value when it
    // saves.
    IdeSettings first(file);
    IdeSettings second(file);
    first.writeString(QStringLiteral("Search\\cxMruSearch.Text"), QStringLiteral("orders"));
    second.writeInteger(QStringLiteral("General\\paneSideBar.Width"), 250);
    ASSERT_TRUE(first.save());
    // The second save has to add its width to the file as it now stands. Writing only what this
    // copy holds would drop "orders".
    ASSERT_TRUE(second.save());
    // Merging must respect removals too: the 250 now in the file must not come back with the next
    // save.
    second.remove(QStringLiteral("General\\paneSideBar.Width"));
    ASSERT_TRUE(second.save());

    IdeSettings after(file);
    EXPECT_EQ(after.readString(QStringLiteral("Search\\cxMruSearch.Text")), QStringLiteral("orders"));
    EXPECT_FALSE(after.contains(QStringLiteral("General\\paneSideBar.Width")));
}

TEST(IdeSettingsTest, ADamagedFileIsSetAside)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ide_settings.xml"));
    // The element a is still open when General closes, so this is not well-formed XML.
    writeAll(file, QByteArrayLiteral("<Configuration><General><a>1</General>"));
    IdeSettings settings(file);
    // The element a comes before the error, yet its value is not used: nothing is taken from a
    // damaged file.
    EXPECT_FALSE(settings.contains(QStringLiteral("General\\a")));
    EXPECT_FALSE(settings.lastMessage().isEmpty());
    const QStringList copies = QDir(dir.path()).entryList({QStringLiteral("ide_settings.xml.damaged-*")});
    ASSERT_EQ(copies.size(), 1);
    // The copy has to match byte for byte, so that the user can still repair it by hand.
    EXPECT_EQ(readAll(dir.filePath(copies.first())), QByteArrayLiteral("<Configuration><General><a>1</General>"));
}

TEST(IniFileTest, TheTemplateEditorSectionRoundTrips)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tessaly.ini"));
    // A comment and a foreign section written by hand, which saving must carry over unchanged.
    writeAll(file, QByteArrayLiteral("; written by hand\n[other]\nkeep=me\n\n"));
    // Holds line breaks, equals signs, quotes and a backslash. Written as it is, it would spread
    // over several INI lines that look like keys of their own.
    const QString items = QStringLiteral("bgin=begin\nproc = procedure\n\"quoted\" \\ back");
    {
        IniFile ini(file);
        ini.WriteInteger(editorini::Section, editorini::UndoLimit, 100);
        ini.WriteBool(editorini::Section, editorini::ShowRightMargin, true);
        ini.WriteString(editorini::Section, editorini::Font, QStringLiteral("Courier New,10"));
        ini.WriteString(editorini::Section, editorini::AutoReplaceItems, items);
        // The blanks at both ends are part of the value and would be lost if the reader simply
        // trimmed it.
        ini.WriteString(editorini::Section, editorini::TabListAsString, QStringLiteral(" 4 "));
        // The value itself begins and ends with quotes, which must not be mistaken for quotes that
        // only enclose a value.
        ini.WriteString(editorini::Section, QStringLiteral("quote"), QStringLiteral("\"x\""));
        ASSERT_TRUE(ini.UpdateFile());
    }
    const QByteArray text = readAll(file);
    // The old text stays at the front, character for character. The new section follows it,
    // starting with the key that was written first.
    EXPECT_TRUE(text.startsWith("; written by hand\n[other]\nkeep=me\n\n[templateEditor]\nUndoLimit=100\n"))
        << text.toStdString();

    IniFile ini(file);
    EXPECT_EQ(ini.ReadSections(), (QStringList{QStringLiteral("other"), QStringLiteral("templateEditor")}));
    // Section and key are both spelled in other letter case than when written and must still be
    // found.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("TEMPLATEEDITOR"), QStringLiteral("undolimit"), 0), 100);
    EXPECT_TRUE(ini.ReadBool(editorini::Section, editorini::ShowRightMargin, false));
    EXPECT_EQ(ini.ReadString(editorini::Section, editorini::Font), QStringLiteral("Courier New,10"));
    EXPECT_EQ(ini.ReadString(editorini::Section, editorini::AutoReplaceItems), items);
    EXPECT_EQ(ini.ReadString(editorini::Section, editorini::TabListAsString), QStringLiteral(" 4 "));
    EXPECT_EQ(ini.ReadString(editorini::Section, QStringLiteral("quote")), QStringLiteral("\"x\""));
    EXPECT_EQ(ini.ReadString(QStringLiteral("other"), QStringLiteral("keep")), QStringLiteral("me"));
    // The font text is no number, so the default -1 comes back.
    EXPECT_EQ(ini.ReadInteger(editorini::Section, editorini::Font, -1), -1);

    // Saving again without changes writes the same text.
    ASSERT_TRUE(ini.UpdateFile());
    // Values that were read and written again must not pick up another layer of quotes or escapes.
    EXPECT_EQ(readAll(file), text);
}

TEST(IniFileTest, TwoCopiesSavingKeepEachOthersValuesInAnOwnerOnlyFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("tessaly.ini"));
    // Both copies start before there is a file, so each knows only its own values until it saves.
    IniFile first(file);
    IniFile second(file);
    first.WriteInteger(editorini::Section, editorini::UndoLimit, 7);
    second.WriteString(editorini::Section, editorini::Font, QStringLiteral("Mono,9"));
    second.WriteString(QStringLiteral("gone"), QStringLiteral("k"), QStringLiteral("v"));
    ASSERT_TRUE(first.UpdateFile()) << first.lastMessage().toStdString();
    // The second save must keep the UndoLimit of 7 that the first has just put into the same
    // section.
    ASSERT_TRUE(second.UpdateFile()) << second.lastMessage().toStdString();
    // The first copy never wrote this section; the second one did, and saved it later. The erasure
    // therefore has to apply to what the file holds at the time of saving.
    first.EraseSection(QStringLiteral("gone"));
    ASSERT_TRUE(first.UpdateFile());

    IniFile again(file);
    EXPECT_EQ(again.ReadInteger(editorini::Section, editorini::UndoLimit, 0), 7);
    EXPECT_EQ(again.ReadString(editorini::Section, editorini::Font), QStringLiteral("Mono,9"));
    EXPECT_FALSE(again.SectionExists(QStringLiteral("gone")));
    // The result is empty only if none of the four group and other bits is set.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                               QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST(AppPathsTest, UserFilesAndShippedFiles)
{
    QTemporaryDir dir;
    // The first folder takes the registry file; the second takes the other user files checked
    // below. Neither exists yet.
    AppPaths::setUserDirs(dir.filePath(QStringLiteral("config")), dir.filePath(QStringLiteral("data")));
    EXPECT_EQ(AppPaths::registryFile(), dir.filePath(QStringLiteral("config/registry.reg")));
    EXPECT_EQ(AppPaths::ideSettingsFile(), dir.filePath(QStringLiteral("data/ide_settings.xml")));
    EXPECT_EQ(AppPaths::historyFile(), dir.filePath(QStringLiteral("data/history.vtd")));
    EXPECT_EQ(AppPaths::paramsFile(), dir.filePath(QStringLiteral("data/params.vtd")));
    EXPECT_EQ(AppPaths::editorIniFile(), dir.filePath(QStringLiteral("data/tessaly.ini")));
    // Asking for the backups folder also creates it.
    EXPECT_TRUE(QFileInfo(AppPaths::backupsDir()).isDir());
    // The backslash of a Windows path becomes a slash, and the parent folder formatter is created
    // so that the caller can write the file at once.
    EXPECT_EQ(AppPaths::userFile(QStringLiteral("formatter\\conf-formatter.xml")),
              dir.filePath(QStringLiteral("data/formatter/conf-formatter.xml")));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("data/formatter"))).isDir());

    // Shipped files are copied on first need and the user's copy is never overwritten.
    const QString share = dir.filePath(QStringLiteral("share"));
    // One template lies in a subfolder and one at the top, so copying has to go down into folders.
    QDir().mkpath(share + QStringLiteral("/templates/General"));
    writeAll(share + QStringLiteral("/templates/General/select.sql"), "SELECT 1;");
    writeAll(share + QStringLiteral("/templates/top.sql"), "SELECT 2;");
    // The shipped file is made read-only to show that the user's copy does not inherit that.
    QFile::setPermissions(share + QStringLiteral("/templates/top.sql"), QFileDevice::ReadOwner);
    // The variable overrides the place of the shipped files, so the copying can run against a
    // folder made here.
    qputenv("TESSALY_SHARE_DIR", share.toUtf8());
    EXPECT_EQ(AppPaths::shareDir(), share);

    const QString user = AppPaths::userCopyOfShared(QStringLiteral("templates"));
    EXPECT_EQ(user, dir.filePath(QStringLiteral("data/templates")));
    EXPECT_EQ(readAll(user + QStringLiteral("/General/select.sql")), QByteArray("SELECT 1;"));
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("/top.sql")).isWritable()) << "the user's copy is the user's";
    // After the first copy the user changes one file and a new one is shipped. The second call has
    // to add new.sql and leave top.sql alone.
    writeAll(user + QStringLiteral("/top.sql"), "changed");
    writeAll(share + QStringLiteral("/templates/new.sql"), "SELECT 3;");
    AppPaths::userCopyOfShared(QStringLiteral("templates"));
    EXPECT_EQ(readAll(user + QStringLiteral("/top.sql")), QByteArray("changed"));
    EXPECT_EQ(readAll(user + QStringLiteral("/new.sql")), QByteArray("SELECT 3;"));
    // A shared name that does not exist gives an empty path, which callers must check before using
    // it.
    EXPECT_TRUE(AppPaths::userCopyOfShared(QStringLiteral("missing.txt")).isEmpty());

    qunsetenv("TESSALY_SHARE_DIR");
    EXPECT_EQ(AppPaths::shareDir(), QStringLiteral(TESSALY_SOURCE_RESOURCES)) << "the build tree uses the sources";
    // The folders are set for the whole process, so later tests must not go on with paths into a
    // folder deleted at the end of this one.
    AppPaths::setUserDirs(QString(), QString());
}

TEST(PasswordCipherTest, ProtectedPasswordsRoundTripUnderTheUsersOwnKey)
{
    QTemporaryDir dir;
    qputenv("TESSALY_SECRET_SERVICE", "off");   // no desktop session here: the key file serves
    AppPaths::setUserDirs(dir.filePath(QStringLiteral("config")), dir.filePath(QStringLiteral("data")));
    RegistryFile::setInstanceFile(dir.filePath(QStringLiteral("registry.reg")));
    // Called after each change of folders, so that the key in use belongs to the folders now set.
    PasswordCipher::resetUserKey();

    // An empty password needs no protection: this works in both directions before there is a key,
    // and counts as success.
    EXPECT_EQ(EncryptPassword(QString()), QString());
    bool ok = false;
    EXPECT_EQ(DecryptPassword(QString(), &ok), QString());
    EXPECT_TRUE(ok);

    // Protecting never makes a key: that is decided where stored values may be lost.
    QString why;
    // Without a key the result is empty and the reason is in why. A caller must not take that
    // empty text for a protected password.
    EXPECT_EQ(EncryptPassword(QStringLiteral("p!"), &why), QString());
    EXPECT_TRUE(why.contains(QLatin1String("password.key is missing"))) << why.toStdString();
    // The failed attempt to protect must not have created a key on the way.
    EXPECT_EQ(PasswordCipher::userKeyState(), PasswordCipher::KeyState::Missing);
    // Fatal, because the rest of the test depends on this key.
    ASSERT_FALSE(PasswordCipher::makeUserKey().isEmpty());
    EXPECT_EQ(PasswordCipher::userKeyState(), PasswordCipher::KeyState::Available);

    // A short password with a character no stored text holds, so that "not contained" means something.
    for (const QString& password : {QStringLiteral("p!"), QStringLiteral("exactly16bytes!!"),
                                    QString::fromUtf8("pässwörd ✓ with blanks ")}) {
        // The three samples are shorter than, exactly and longer than 16 bytes, and the last one
        // also has characters outside ASCII and a trailing blank.
        const QString stored = EncryptPassword(password);
        EXPECT_TRUE(stored.startsWith(QLatin1String("v2:"))) << stored.toStdString();
        EXPECT_FALSE(stored.contains(password));
        EXPECT_EQ(DecryptPassword(stored, &ok), password);
        EXPECT_TRUE(ok);
        // Because the same password gives another text each time, stored values cannot be compared
        // to find out whether two passwords are equal.
        EXPECT_NE(EncryptPassword(password), stored) << "a fresh nonce every time";
    }

    // The key is the user's own, in a file only the user may read; the settings never hold it.
    EXPECT_EQ(PasswordCipher::userKeySource(), QStringLiteral("key file"));
    const QString keyFile = QDir(dir.filePath(QStringLiteral("data"))).filePath(QStringLiteral("password.key"));
    ASSERT_TRUE(QFileInfo::exists(keyFile));
    EXPECT_EQ(QFileInfo(keyFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                  QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const QString stored = EncryptPassword(QStringLiteral("secret"));
    QFile reg(dir.filePath(QStringLiteral("registry.reg")));
    if (reg.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(reg.readAll().contains(PasswordCipher::userKey().toBase64()));
    }

    // Damaged or altered values are refused, never read as something else.
    // (A character in the middle: the last ones of Base64 may carry padding bits only.)
    QString altered = stored;
    // Index 10 lies behind the three characters of the prefix. Swapping A for B, or anything else
    // for A, always changes the character and keeps the text valid Base64, so the refusal has to
    // come from the content.
    altered[10] = altered[10] == u'A' ? u'B' : u'A';
    for (const QString& bad : {QStringLiteral("not base64 !"), QStringLiteral("c2hvcnQ="), QStringLiteral("secret"),
                               QStringLiteral("v2:c2hvcnQ="), altered}) {
        EXPECT_EQ(DecryptPassword(bad, &ok), QString()) << bad.toStdString();
        // An empty result alone could also mean an empty password, so callers need ok to tell a
        // refusal from success.
        EXPECT_FALSE(ok);
    }

    // Another user's key (another key file) cannot read it.
    QTemporaryDir other;
    // No key is made in these folders, so the value protected under the first key has to be
    // refused.
    AppPaths::setUserDirs(other.filePath(QStringLiteral("config")), other.filePath(QStringLiteral("data")));
    PasswordCipher::resetUserKey();
    EXPECT_EQ(DecryptPassword(stored, &ok), QString());
    EXPECT_FALSE(ok);
    AppPaths::setUserDirs(dir.filePath(QStringLiteral("config")), dir.filePath(QStringLiteral("data")));
    // Back in the first folders the key comes from its file again, and the value is readable as
    // before.
    PasswordCipher::resetUserKey();
    EXPECT_EQ(DecryptPassword(stored), QStringLiteral("secret"));

    // Undoes the process-wide settings, so the next test does not meet this test's store, folders
    // or key.
    RegistryFile::setInstanceFile(dir.filePath(QStringLiteral("unused.reg")));
    AppPaths::setUserDirs(QString(), QString());
    PasswordCipher::resetUserKey();
    qunsetenv("TESSALY_SECRET_SERVICE");
}

TEST(PasswordCipherTest, TheOlderFormIsReadOnceAndMoved)
{
    QTemporaryDir dir;
    qputenv("TESSALY_SECRET_SERVICE", "off");
    AppPaths::setUserDirs(dir.filePath(QStringLiteral("config")), dir.filePath(QStringLiteral("data")));
    RegistryFile::setInstanceFile(dir.filePath(QStringLiteral("registry.reg")));
    PasswordCipher::resetUserKey();
    ASSERT_FALSE(PasswordCipher::makeUserKey().isEmpty());  // the current form needs the user's key

    // "secret" as earlier versions stored it: AES-128-CBC under the key they carried, behind
    // the initialisation block "0123456789abcdef" (made with the openssl command line).
    const QString stored = QStringLiteral("MDEyMzQ1Njc4OWFiY2RlZtpLFQC/RgdUF5zy48hx2sE=");
    bool ok = false;
    // Reading the older form is silent: it succeeds like any other value, and only
    // ReprotectPassword changes the form.
    EXPECT_EQ(DecryptPassword(stored, &ok), QStringLiteral("secret"));
    EXPECT_TRUE(ok);
    // Reads the older value and protects the password again, which needs the key made above.
    const QString moved = ReprotectPassword(stored);
    EXPECT_TRUE(PasswordCipher::isCurrentForm(moved));
    EXPECT_EQ(DecryptPassword(moved), QStringLiteral("secret"));
    // Protecting again would give another text because of the fresh nonce, so equality shows that
    // the value was returned untouched.
    EXPECT_EQ(ReprotectPassword(moved), moved) << "the current form stays as it is";
    // A password stored in the clear by hand is protected when moved.
    const QString clear = ReprotectPassword(QStringLiteral("typed in"));
    // Text in neither stored form is taken as the password itself and protected, so nothing typed
    // by hand is lost.
    EXPECT_TRUE(PasswordCipher::isCurrentForm(clear));
    EXPECT_EQ(DecryptPassword(clear), QStringLiteral("typed in"));

    RegistryFile::setInstanceFile(dir.filePath(QStringLiteral("unused.reg")));
    AppPaths::setUserDirs(QString(), QString());
    PasswordCipher::resetUserKey();
    qunsetenv("TESSALY_SECRET_SERVICE");
}

TEST(SystemServicesTest, MailArgumentsAreAListNeverAShellLine)
{
    // Only the first recipient is a plain address. The second starts with dashes and would be read
    // as an option, and the third is blank, so both must be dropped.
    const QStringList args = SystemServices::mailArguments(
        {QStringLiteral("support@example.com"), QStringLiteral("--attach=/etc/passwd"), QStringLiteral(" ")},
        QStringLiteral("Report; rm -rf ~"), QStringLiteral("line 1\n$(whoami)"), {QStringLiteral("/tmp/log.txt")});
    // Subject and body stay whole as one argument each. The semicolon, the line break and the
    // dollar sign have no effect, as no shell takes the list apart. The address comes last.
    EXPECT_EQ(args, (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"), QStringLiteral("Report; rm -rf ~"),
                                 QStringLiteral("--body"), QStringLiteral("line 1\n$(whoami)"), QStringLiteral("--attach"),
                                 QStringLiteral("/tmp/log.txt"), QStringLiteral("support@example.com")}));
    EXPECT_FALSE(SystemServices::GetOSVersion().isEmpty());
    // Has no result to check; the test only requires that the call returns.
    SystemServices::TrimWorkingSet();
}

namespace {

// Keeps the function as a frame of its own; if it were inlined, its name could be missing from the
// recorded stack.
[[gnu::noinline]] void raiseFromNamedPlace(int depth)
{
    if (depth > 0)
        raiseFromNamedPlace(depth - 1);
    // Reached at depth 0 only, since the deeper calls leave by the exception. A start at 2 gives
    // three nested calls.
    throw std::runtime_error("raised here");
}

} // namespace

TEST(ThrowStackTest, TheStackIsRecordedWhereTheFailureIsRaised)
{
    // Drops what an earlier exception may have left, so the text read below belongs to this throw.
    ThrowStack::Clear();
    EXPECT_TRUE(ThrowStack::LastText().isEmpty());
    QString inHandler;
    try {
        raiseFromNamedPlace(2);
    } catch (const std::exception&) {
        // Copied inside the handler, before another exception could replace the recorded text.
        inHandler = ThrowStack::LastText();
    }
    // The frames of the throw, not of the handler: the raising function is named, and it comes
    // before the test body that called it.
    const qsizetype raised = inHandler.indexOf(QLatin1String("raiseFromNamedPlace"));
    // Fatal, because without a position the comparison of the two places would mean nothing.
    ASSERT_GE(raised, 0) << inHandler.toStdString();
    const qsizetype test = inHandler.indexOf(QLatin1String("TheStackIsRecordedWhereTheFailureIsRaised"));
    // The name of the test body may be absent from the stack. The order is checked only when it
    // was found.
    if (test >= 0) {
        EXPECT_LT(raised, test);
    }
    // At least two line breaks show that several frames were recorded, not just the place of the
    // throw.
    EXPECT_GE(inHandler.count(QLatin1Char('\n')), 2);
}
