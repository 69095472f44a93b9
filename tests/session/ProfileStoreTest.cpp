// The profile store: the 33 values in their order, protected passwords, the reading rules for
// short profiles, refused names, and the session options built from a profile.
#include "SessionTestSupport.h"
#include "driver/MyConnection.h"
#include "platform/PasswordCipher.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/SessionConnector.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <functional>

using namespace sessiontest;

namespace {

// The store path of one profile: the name "Prod" gives AccountsKey, a backslash and "Prod". The
// tests use it to read stored values directly, without going through ReadProfile.
QString key(const QString& name)
{
    return AccountsKey + QLatin1Char('\\') + name;
}

// A file that cannot be opened reads as empty bytes. That lets a test compare a key file before
// and after a step even when the file is absent: both reads are then empty and equal.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate replaces the old content completely. A failed ASSERT here leaves only this helper; the
// calling test runs on with the failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

// SSH, SSL and PHP are all switched on, because the fields of a group that is off are stored as
// defaults and would not survive the round trip.
TEST(ProfileStore, RoundTripKeepsNamesOrderAndProtectsPasswords)
{
    TempSettings settings;
    TConnectionProfile p;
    p.Login = "ann";
    p.Password = "db pw";
    p.Server = "db.example";
    p.Port = "3307";
    p.Database = "shop";
    p.UseSSH = true;
    p.SSHServer = "gate";
    p.SSHLogin = "sshuser";
    p.SSHPassword = "ssh pw";
    p.SSHPort = "2222";
    p.SSHClientKey = "mykey";
    p.UseSSL = true;
    p.CACert = "/ca.pem";
    p.Compression = true;
    p.Timeout = "30";
    p.UsePHP = true;
    p.PHPUrl = "https://example/tunnel.php";
    p.ProxyHost = "proxy";
    p.ProxyLogin = "pl";
    p.ProxyPassword = "proxy pw";
    p.ProxyPort = "3128";
    p.PHPSecret = "s3cret";
    ASSERT_TRUE(SaveProfile("Prod", p));
    EXPECT_EQ(GetProfileNames(AccountsKey, QString()), QStringList{"Prod"});
    EXPECT_EQ(GetProfileValueNames(key("Prod"), QString()), profile::ValueNames());
    // Positions count from zero: 32 is the last but one of the 34 names. Stored values are read by
    // position elsewhere in these tests, so a moved name would shift every value behind it.
    EXPECT_EQ(profile::ValueNames().size(), 34);
    EXPECT_EQ(profile::ValueNames().at(32), "PHP Proxy port");

    // Stored passwords exist only in protected form.
    // (The whole secret is looked for: a protected form may hold "pw" by chance.)
    const std::pair<const char*, const char*> secrets[] = {
        {"Password", "db pw"}, {"SSH Password", "ssh pw"}, {"PHP Proxy password", "proxy pw"}, {"PHP Secret", "s3cret"}};
    for (const auto& [name, secret] : secrets) {
        // Read straight from the store, since ReadProfile would hand back the decrypted text.
        const QString stored = ReadUserString(name, QString(), key("Prod"));
        EXPECT_FALSE(stored.isEmpty()) << name;
        EXPECT_FALSE(stored.contains(QLatin1String(secret))) << name;
    }
    const TConnectionProfile back = ReadProfile("Prod");
    EXPECT_EQ(back.Password, "db pw");
    EXPECT_EQ(back.SSHPassword, "ssh pw");
    EXPECT_EQ(back.ProxyPassword, "proxy pw");
    EXPECT_EQ(back.PHPSecret, "s3cret");
    EXPECT_EQ(back.SSHPort, "2222");
    EXPECT_EQ(back.SSHClientKey, "mykey");
    EXPECT_TRUE(back.UseSSL && back.Compression && back.UsePHP && back.UseSSH);
    EXPECT_EQ(back.CACert, "/ca.pem");
    EXPECT_EQ(back.Timeout, "30");
    EXPECT_EQ(back.ProxyPort, "3128");

    // Saving again overwrites in place: the order stays.
    p.Login = "bob";
    ASSERT_TRUE(SaveProfile("Prod", p));
    EXPECT_EQ(GetProfileValueNames(key("Prod"), QString()), profile::ValueNames());
    EXPECT_EQ(ReadProfile("Prod").Login, "bob");
}

// The fields are filled in but UseSSH and UsePHP stay false. Saving must then drop what was typed
// and write the default of each field.
TEST(ProfileStore, GroupsTurnedOffStoreTheirDefaults)
{
    TempSettings settings;
    TConnectionProfile p;
    p.SSHServer = "ignored";
    p.SSHPort = "2200";
    p.SSHClientKey = "k";
    p.PHPUrl = "ignored";
    p.ProxyPort = "1";
    ASSERT_TRUE(SaveProfile("Plain", p));
    const QStringList values = ReadProfileValues(key("Plain"), QString());
    EXPECT_EQ(values.at(6), "0");
    EXPECT_EQ(values.at(7), "");
    // Positions 6 to 10 belong to SSH: the switch, the server, the login, the password and the
    // port. The server typed above is gone, and the port is 22 instead of the 2200 that was set.
    EXPECT_EQ(values.at(10), "22");
    EXPECT_EQ(values.at(26), "");
    EXPECT_EQ(values.at(28), "");
    // The proxy port falls back in the same way: 808 is stored although the profile held 1.
    EXPECT_EQ(values.at(32), "808");
    EXPECT_EQ(values.at(1), "");  // an empty password stays empty
}

// The stored values are laid over a profile that already has content, so each field that is
// checked shows whether it was overwritten, reset or left alone.
TEST(ProfileStore, ShortProfilesLeaveLaterFieldsAsTheyWere)
{
    TConnectionProfile shown;
    shown.ClientCharset = "latin1";
    shown.UseSSL = true;
    shown.CACert = "/kept.pem";
    shown.Timeout = "40";
    ASSERT_FALSE(PasswordCipher::makeUserKey().isEmpty());  // the values below are protected
    // Thirteen values fill positions 0 to 12. The two "-1" entries are the switches for showing
    // all databases and for SSH, and they read as true; a switch that is off is stored as "0".
    const QStringList thirteen = {"u", EncryptPassword("p"), "h", "3306", "db", "-1", "-1", "gate", "su",
                                  EncryptPassword("sp"), "22", "", ""};
    profile::ApplyStoredValues(thirteen, shown);
    EXPECT_EQ(shown.Login, "u");
    EXPECT_EQ(shown.Password, "p");
    EXPECT_TRUE(shown.ShowAllDatabases);
    EXPECT_TRUE(shown.UseSSH);
    EXPECT_EQ(shown.SSHPassword, "sp");
    EXPECT_EQ(shown.ClientCharset, "default");  // fewer than 14 values: both charsets "default"
    EXPECT_EQ(shown.FontCharset, "default");
    // The SSL fields and the time-out lie beyond the thirteenth value, so they keep what the
    // profile held before. The charsets just above are the exception.
    EXPECT_TRUE(shown.UseSSL);
    EXPECT_EQ(shown.CACert, "/kept.pem");
    EXPECT_EQ(shown.Timeout, "40");
}

TEST(ProfileStore, RefusedNamesAndDeletion)
{
    TempSettings settings;
    ASSERT_TRUE(SaveProfile("prod", TConnectionProfile()));
    // "Prod" collides with "prod", so names are compared without regard to case. The blank at the
    // end of the expected text is part of the message.
    EXPECT_EQ(profile::NameError("Prod", {"prod"}), "The name already exists ");
    EXPECT_FALSE(profile::NameError("", {"prod"}).isEmpty());
    EXPECT_FALSE(profile::NameError("  ", {}).isEmpty());
    EXPECT_TRUE(profile::NameError("test", {"prod"}).isEmpty());
    EXPECT_FALSE(SaveProfile("", TConnectionProfile()));  // would land in the Accounts key itself
    // An empty name would make the path end at the Accounts key, so that key is checked for stray
    // values.
    EXPECT_TRUE(GetProfileValueNames(AccountsKey, QString()).isEmpty());
    EXPECT_TRUE(DeleteProfile("prod"));
    // The second call finds nothing left to delete and says so with false.
    EXPECT_FALSE(DeleteProfile("prod"));
    EXPECT_TRUE(GetProfileNames(AccountsKey, QString()).isEmpty());
}

// One profile holds a plain SSH password and the other a protected one. The run over both must
// convert the first and leave the second exactly as it is.
TEST(ProfileStore, StoredSshPasswordsAreProtectedOnce)
{
    TempSettings settings;
    WriteUserString("SSH Password", "plain", key("old"));
    WriteUserString("SSH Password", EncryptPassword("done"), key("new"));
    // The stored text is remembered, not the password. Protecting it a second time would change
    // this text, and the last line of the test would notice.
    const QString already = ReadUserString("SSH Password", QString(), key("new"));
    // "secret" in the protected form of earlier versions (AES-128-CBC under the key they carried).
    WriteUserString("Password", "MDQyBpB9Mox6BGCtM9AcGlcFXIN/VkzFP2jx57zu0rZ=", key("old"));
    EncryptStoredSSHPasswords({"old", "new"});
    const QString movedPassword = ReadUserString("Password", QString(), key("old"));
    // The prefix marks the current protected form, so the database password was rewritten in the
    // same run that converted the SSH password.
    EXPECT_TRUE(movedPassword.startsWith("v2:")) << movedPassword.toStdString();
    EXPECT_EQ(DecryptPassword(movedPassword), "secret");
    const QString migrated = ReadUserString("SSH Password", QString(), key("old"));
    EXPECT_NE(migrated, "plain");
    EXPECT_EQ(DecryptPassword(migrated), "plain");
    EXPECT_EQ(ReadUserString("SSH Password", QString(), key("new")), already);
}

// Both profiles go to the same session object, one after the other. What the first one sets and
// the second does not must be back at its default, or one connection would inherit the settings of
// another.
TEST(SessionOptions, EveryConnectStartsFromCleanOptions)
{
    TMyConnection session;
    TConnectionProfile ssl;
    ssl.UseSSL = true;
    ssl.CACert = "/ca.pem";
    ssl.ClientKey = "/key.pem";
    ssl.ClientCharset = "utf8";
    ssl.Compression = true;
    ssl.Timeout = "60";
    ssl.UsePHP = true;
    TSessionConnector::ApplyProfile(session, ssl);
    EXPECT_TRUE(session.SSLOptions().IsOn());
    EXPECT_EQ(session.Options().Charset, "utf8");
    // The profile keeps the time-out as text; the session gets it as the number 60.
    EXPECT_EQ(session.ConnectionTimeout(), 60);
    EXPECT_EQ(session.Options().Protocol, mpHttp);

    TConnectionProfile plain;  // "default" charset, time-out 15, nothing else
    TSessionConnector::ApplyProfile(session, plain);
    EXPECT_FALSE(session.SSLOptions().IsOn());
    // The key path is cleared as well as the switch, so turning SSL on later cannot pick up a file
    // from an earlier profile.
    EXPECT_TRUE(session.SSLOptions().Key.isEmpty());
    EXPECT_TRUE(session.Options().Charset.isEmpty());
    EXPECT_FALSE(session.Options().Compress);
    EXPECT_EQ(session.ConnectionTimeout(), 15);
    EXPECT_EQ(session.Options().Protocol, mpDefault);
    EXPECT_TRUE(session.LocalEndpointHost().isEmpty());
}

// The filter is a quoted SQL literal, so a quote inside the name is doubled: it's becomes 'it''s'.
// An empty result stands for no filter.
TEST(SessionOptions, DatabaseFilter)
{
    TMyConnection session;
    TConnectionProfile p;
    p.Database = "it's";
    EXPECT_EQ(TSessionConnector::DatabaseFilterFor(p, session), "'it''s'");
    // The database name is still set here, so this shows that ShowAllDatabases takes precedence
    // over it.
    p.ShowAllDatabases = true;
    EXPECT_EQ(TSessionConnector::DatabaseFilterFor(p, session), "");
    p.ShowAllDatabases = false;
    p.Database.clear();
    EXPECT_EQ(TSessionConnector::DatabaseFilterFor(p, session), "");  // never "like ''"
}

// The key gone, damaged or replaced: the stored secrets read as unreadable (never as empty), say
// why, are asked for, survive a save of the profile's other fields, and come back with the key.
TEST(ProfileStore, SecretsThatCannotBeReadAreKeptReportedAndAskedFor)
{
    TempSettings settings;
    TConnectionProfile p;
    p.Login = "ann";
    p.Password = "db pw";
    p.UseSSH = true;
    p.SSHServer = "gate";
    p.SSHPassword = "ssh pw";
    ASSERT_TRUE(SaveProfile("Prod", p));
    // The good key is kept in memory, because the cases below delete or overwrite the file and the
    // last part of the test puts it back.
    const QByteArray goodKey = readFile(settings.KeyFile());
    ASSERT_FALSE(goodKey.isEmpty());
    // The raw protected texts are the yardstick for the whole test: every save without a readable
    // key has to leave them unchanged.
    const QString storedPassword = ReadUserString("Password", QString(), key("Prod"));
    const QString storedSsh = ReadUserString("SSH Password", QString(), key("Prod"));
    // A well-formed key file with a different key: 32 equal bytes in base64. It passes as a key,
    // so the failure comes only when a stored secret is opened with it, which gives the third
    // message and not the one for a damaged file.
    const QByteArray otherKey = QByteArray(32, 'k').toBase64() + "\n";

    const struct {
        const char* what;
        std::function<void()> change;
        const char* why;
    } cases[] = {
        {"key file deleted", [&] { QFile::remove(settings.KeyFile()); }, "password.key is missing"},
        {"key file damaged", [&] { writeFile(settings.KeyFile(), "not a key\n"); }, "password.key is damaged"},
        {"another key", [&] { writeFile(settings.KeyFile(), otherKey); }, "does not open with the key from the key file"},
    };
    // The cases share one store and run in order. Each one finds the profile as the one before
    // saved it, so a secret lost in one case would also fail the following ones.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        k.change();
        // Taken after the change, so it describes the missing, damaged or foreign key of this
        // case. For the deleted file it is empty, and the later comparison then proves that no
        // file was created.
        const QByteArray keyBefore = readFile(settings.KeyFile());
        // The file was changed from outside, so the cipher has to start afresh before the profile
        // is read. Otherwise a key loaded earlier could still open the secrets.
        PasswordCipher::resetUserKey();
        TConnectionProfile back = ReadProfile("Prod");
        // The password is empty here, just as in a profile that never had one. The entry in
        // UnreadSecrets, which carries the raw stored text, is what tells the two apart.
        EXPECT_EQ(back.Password, QString());
        EXPECT_EQ(back.UnreadSecrets.value("Password"), storedPassword);
        EXPECT_EQ(back.UnreadSecrets.value("SSH Password"), storedSsh);
        EXPECT_TRUE(back.SecretError.contains(QLatin1String(k.why))) << back.SecretError.toStdString();
        const QString message = profile::UnreadSecretsMessage("Prod", back);
        EXPECT_TRUE(message.startsWith("The stored password and SSH password of profile \"Prod\" could not be read: "))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(k.why))) << message.toStdString();
        // Each pair holds the name of the stored value and the wording shown to the user. The
        // database password comes first and the SSH password second.
        const QList<QPair<QString, QString>> ask = profile::SecretsToAsk(back);
        ASSERT_EQ(ask.size(), 2);
        EXPECT_EQ(ask[0].first, "Password");
        EXPECT_EQ(ask[1].second, "SSH password");

        // Saving the other fields writes the stored secrets back as they were.
        back.Login = "bob";
        QString error;
        EXPECT_TRUE(SaveProfile("Prod", back, &error)) << error.toStdString();
        EXPECT_EQ(ReadUserString("Password", QString(), key("Prod")), storedPassword);
        EXPECT_EQ(ReadUserString("SSH Password", QString(), key("Prod")), storedSsh);
        EXPECT_EQ(readFile(settings.KeyFile()), keyBefore) << "reading and keeping never make or change a key";
        if (QByteArray(k.what) == "key file damaged") {
            // A new password cannot be protected under a damaged key: the save fails, says
            // why, and writes nothing.
            back.Password = "new pw";
            back.Login = "carl";
            EXPECT_FALSE(SaveProfile("Prod", back, &error));
            EXPECT_TRUE(error.startsWith("The profile \"Prod\" was not saved: the password could not be protected: "))
                << error.toStdString();
            EXPECT_TRUE(error.contains("password.key is damaged")) << error.toStdString();
            // The login still has the value of the save before, so the refused save did not write
            // the harmless fields either.
            EXPECT_EQ(ReadUserString("Login", QString(), key("Prod")), "bob");
            EXPECT_EQ(ReadUserString("Password", QString(), key("Prod")), storedPassword);
            EXPECT_EQ(readFile(settings.KeyFile()), keyBefore);
        }
    }
    // The key back: everything reads as before.
    writeFile(settings.KeyFile(), goodKey);
    // File first, then reset: in the other order, a read in between could load the wrong key
    // again.
    PasswordCipher::resetUserKey();
    const TConnectionProfile restored = ReadProfile("Prod");
    EXPECT_EQ(restored.Password, "db pw");
    EXPECT_EQ(restored.SSHPassword, "ssh pw");
    // The login saved while the key was unusable is kept, next to secrets that are readable again.
    EXPECT_EQ(restored.Login, "bob");
    EXPECT_TRUE(restored.UnreadSecrets.isEmpty());
    EXPECT_TRUE(profile::UnreadSecretsMessage("Prod", restored).isEmpty());
}

// The key gone while another profile holds a password under it: a new password makes no new key
// unless the user agreed, and the refusal names the profile whose password would be lost.
TEST(ProfileStore, NoNewKeyOverStoredPasswordsWithoutAgreement)
{
    TempSettings settings;
    TConnectionProfile prod;
    prod.Login = "ann";
    prod.Password = "db pw";
    ASSERT_TRUE(SaveProfile("Prod", prod));
    QFile::remove(settings.KeyFile());
    PasswordCipher::resetUserKey();

    TConnectionProfile test;
    test.Login = "bob";
    test.Password = "other pw";
    // The decision is asked for without saving anything. "Test" has a password to protect and
    // there is no key file, but Prod still holds a password under the old key, so the user must be
    // asked.
    const TPasswordKeyDecision asked = profile::NewKeyDecision("Test", test);
    EXPECT_EQ(asked.verdict, TPasswordKeyDecision::Verdict::AskUser);
    EXPECT_EQ(asked.lostOwners, QStringList{"profile \"Prod\""});
    QString error;
    // Without the fourth argument the save counts as not agreed to, and it refuses with the same
    // owner in its message.
    EXPECT_FALSE(SaveProfile("Test", test, &error));
    EXPECT_TRUE(error.contains("profile \"Prod\"")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(settings.KeyFile())) << "no key made without the user's word";
    // No trace of the refused profile is left, not even its login.
    EXPECT_EQ(ReadUserString("Login", QString(), key("Test")), QString());
    // Prod saved again with its password typed anew loses nothing: no question.
    EXPECT_EQ(profile::NewKeyDecision("prod", prod).verdict, TPasswordKeyDecision::Verdict::MakeKey);

    // Agreed: a new key; the new password reads back, Prod's says it cannot be read.
    EXPECT_TRUE(SaveProfile("Test", test, &error, true)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(settings.KeyFile()));
    EXPECT_EQ(ReadProfile("Test").Password, "other pw");
    EXPECT_FALSE(ReadProfile("Prod").SecretError.isEmpty());
}
