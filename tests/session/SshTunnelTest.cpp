// The SSH tunnel against the test sshd: password and key login, the host-key question and the
// known-hosts check, forwarding refused, connections from other processes refused, silent
// reconnection through the tunnel, and the key store's keys as OpenSSH sees them.
#include "SessionTestSupport.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/SshKeyStore.h"
#include "session/ErrorReport.h"
#include "session/SessionConnector.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QProcess>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// Runs a tool to its end, waiting at most 60 seconds, and gives back its standard output with the
// outer whitespace trimmed. What the tool writes to standard error is not part of the result, and
// the exit code is handed over only when the caller passes a pointer.
QString run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

/// The fingerprint field of `ssh-keygen -l` (hash "sha256" or "md5").
QString keygenFingerprint(const QString& publicKeyFile, const QString& hash)
{
    // ssh-keygen prints "bits fingerprint comment (type)", so field 1 between blanks is the
    // fingerprint together with its hash prefix, such as "SHA256:" or "MD5:". The values compared
    // with it must carry the same prefix.
    return run("ssh-keygen", {"-l", "-E", hash, "-f", publicKeyFile}).section(' ', 1, 1);
}

// One round trip to the server: the text "1" shows that the whole path works, which an open flag
// alone would not. After a lost connection this query is also what makes the driver notice the
// loss and reconnect.
QString selectOne(TMyConnection& c)
{
    TMyQuery q(&c);
    q.SetSQL("SELECT 1");
    q.Open();
    return q.Fields().Field(0).AsString();
}

// googletest builds a new fixture for each test, so the session, the connector, the captured
// errors and the recorded questions start fresh every time. Tests steer the connector through the
// callbacks set in SetUp and read the outcome from errors and asked.
class SshTunnel : public ::testing::Test {
protected:
    void SetUp() override
    {
        TESSALY_REQUIRE_MARIADB();
        TESSALY_REQUIRE_SSHD();
        ssh = sshServer();
        // A callback into this test's own settings folder. Tests that write keys/known_hosts or
        // open a TSshKeyStore on "keys" work on the same files as the connector, which is how they
        // prepare its state.
        connector.KeyFolder = [this] { return settings.dir.filePath("keys"); };
        // The answer is read from trust when the question comes, so a test can change its mind
        // between two connects without a new callback. Each key is recorded first, so the size of
        // asked tells whether and how often the question was put, whatever the answer.
        connector.AskHostKey = [this](const TSshHostKey& key) {
            asked << key;
            return trust;
        };
    }
    // The working base for all tests: password login, with the database part from
    // mariaDbProfile(). Every call gives a new copy, so a test may spoil or replace fields without
    // touching the next attempt. The port is turned into text because the profile keeps it that
    // way.
    TConnectionProfile sshProfile() const
    {
        TConnectionProfile p = mariaDbProfile();
        p.UseSSH = true;
        p.SSHServer = ssh.host;
        p.SSHPort = QString::number(ssh.port);
        p.SSHLogin = ssh.user;
        p.SSHPassword = ssh.password;
        return p;
    }
    TempSettings settings;
    SshServer ssh;
    TMyConnection session;
    // Holds the address of session, so it must be declared after it: members are destroyed in
    // reverse order, and the connector then goes while the session still exists.
    TSessionConnector connector{&session};
    ErrorReportCapture errors;
    QList<TSshHostKey> asked;
    bool trust = true;
};

} // namespace

TEST_F(SshTunnel, HostKeyIsAskedOnceWithItsFingerprintsThenKept)
{
    // The refusal comes first, so that the second connect can show that a declined key was not
    // stored.
    trust = false;
    EXPECT_FALSE(connector.Connect(sshProfile()));
    ASSERT_EQ(asked.size(), 1);
    // The expected value comes from ssh-keygen reading the server's own host key file, so it is
    // independent of the code that received the key over the network.
    EXPECT_EQ(asked.first().Sha256, keygenFingerprint(ssh.hostKey, "sha256"));
    EXPECT_EQ(asked.first().Md5, keygenFingerprint(ssh.hostKey, "md5"));
    EXPECT_FALSE(connector.SshOpen());
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(errors.texts().first().contains("not trusted"));

    trust = true;
    // Emptied so that the counts below belong to the second attempt alone: exactly one new
    // question means that the refusal left nothing behind in the known hosts.
    asked.clear();
    errors.clear();
    ASSERT_TRUE(connector.Connect(sshProfile())) << errors.texts().join("\n").toStdString();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(selectOne(session), "1");
    // The driver talks to the local end of the tunnel: its endpoint is the loopback address with a
    // port other than the SSH server's.
    EXPECT_EQ(session.LocalEndpointHost(), "127.0.0.1");
    EXPECT_NE(session.LocalEndpointPort(), ssh.port);

    // The on-demand reader connections use the tunnel too.
    std::unique_ptr<TMyConnection> reader = session.CreateCopy();
    // The copy has to be opened on its own, and while the tunnel is still up. It is closed again
    // before the tunnels are.
    reader->Open();
    EXPECT_EQ(selectOne(*reader), "1");
    reader->Close();

    // The session goes first because it runs through the tunnel. Closing the tunnels as well makes
    // the next Connect open SSH anew and check the host key again; with a tunnel left open, the
    // empty list below would prove nothing.
    session.Close();
    connector.CloseTunnels();
    asked.clear();
    ASSERT_TRUE(connector.Connect(sshProfile()));
    EXPECT_TRUE(asked.isEmpty());  // the stored key is trusted without a question
    EXPECT_TRUE(errors.texts().isEmpty());
}

TEST_F(SshTunnel, ChangedHostKeyIsRefusedAndNotReplaced)
{
    // Another key stored for this server: the real one now counts as changed.
    const QString known = settings.dir.filePath("keys/known_hosts");
    // QFile does not create missing folders, so the key folder must exist before known_hosts can
    // be opened for writing.
    QDir().mkpath(settings.dir.filePath("keys"));
    // The empty -N and the -q let ssh-keygen run without a prompt. It writes "other" and
    // "other.pub"; the public half is what the test needs.
    run("ssh-keygen", {"-q", "-t", "ed25519", "-N", "", "-f", settings.dir.filePath("other")});
    QFile other(settings.dir.filePath("other.pub"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    // Builds an OpenSSH known-hosts entry for a given port. The .pub file reads "type key
    // comment", and mid(0, 2) drops the comment, so port 2222 gives "[host]:2222 ssh-ed25519 KEY"
    // and a line end.
    const QByteArray line = QStringLiteral("[%1]:%2 ").arg(ssh.host).arg(ssh.port).toUtf8()
                            + other.readAll().split(' ').mid(0, 2).join(' ') + "\n";
    QFile out(known);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(line);
    // Closing flushes the entry to disk; the connector reads the file in the next step.
    out.close();

    EXPECT_FALSE(connector.Connect(sshProfile()));
    // trust is still true here, so a question would have been answered with yes. The empty list
    // shows that a changed key is refused outright, without offering the choice.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(connector.SshOpen());
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(errors.texts().first().contains("has changed")) << errors.texts().first().toStdString();
    QFile check(known);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    // Compared byte for byte with what was written: the stored key must be neither replaced nor
    // joined by the server's real one.
    EXPECT_EQ(check.readAll(), line);
}

TEST_F(SshTunnel, FailuresNameTheStepAndLeaveNoTunnel)
{
    // Each case spoils one field of a profile that otherwise works, so the expected text can be
    // tied to the step that this field belongs to.
    struct Case {
        const char* what;
        std::function<void(TConnectionProfile&)> change;
        const char* expected;
    };
    // The two port cases fail at different depths. SSHPort 1 stops the connection to the SSH
    // server itself, while Port 1 is the database port, so the SSH login succeeds and the
    // forwarding is what fails. The wrong database password gets furthest: the tunnel works and
    // the database server turns the login down.
    const Case cases[] = {
        {"wrong SSH password", [](TConnectionProfile& p) { p.SSHPassword += "-wrong"; }, "SSH authentication"},
        {"no SSH server", [](TConnectionProfile& p) { p.SSHPort = "1"; }, "Connecting to the SSH server"},
        {"forwarding refused", [](TConnectionProfile& p) { p.Port = "1"; }, "refused to forward"},
        {"missing client key", [](TConnectionProfile& p) { p.SSHClientKey = "nokey"; }, "Private key can not be empty"},
        {"wrong database password", [](TConnectionProfile& p) { p.Password += "-wrong"; }, "through the SSH tunnel"},
    };
    for (const Case& c : cases) {
        errors.clear();
        TConnectionProfile p = sshProfile();
        c.change(p);
        EXPECT_FALSE(connector.Connect(p)) << c.what;
        // Matters most for the last cases, where SSH was already up when the attempt failed: the
        // tunnel has to be taken down again, not left for the next profile.
        EXPECT_FALSE(connector.SshOpen()) << c.what;
        // An empty host shows that the session no longer points at the local port of a tunnel that
        // is gone.
        EXPECT_TRUE(session.LocalEndpointHost().isEmpty()) << c.what;
        // One report per failure, neither silence nor a chain of messages. It is an ASSERT because
        // first() below needs an element.
        ASSERT_EQ(errors.texts().size(), 1) << c.what;
        EXPECT_TRUE(errors.texts().first().contains(c.expected)) << c.what << ": " << errors.texts().first().toStdString();
    }
}

TEST_F(SshTunnel, OnlyThisProcessMayUseTheForwardingPortAndReconnectsGoThroughIt)
{
    TConnectionProfile p = sshProfile();
    // Switched on to show that the option still reaches the server when the connection runs
    // through the tunnel.
    p.Compression = true;
    ASSERT_TRUE(connector.Connect(p));
    const int port = session.LocalEndpointPort();
    {
        TMyQuery q(&session);
        q.SetSQL("SHOW SESSION STATUS LIKE 'Compression'");
        q.Open();
        // SHOW STATUS returns the variable's name in field 0 and its value in field 1.
        EXPECT_EQ(q.Fields().Field(1).AsString(), "ON");
    }

    // The mariadb client is another process: the tunnel drops its connection.
    const testenv::MariaDb m = testenv::mariaDb();
    int code = 0;
    // The login data are valid and --no-defaults keeps option files out of it, so the failure
    // cannot come from a wrong account or setting. The numeric host matters too: with "localhost"
    // the client would use the Unix socket and never touch the tunnel's port.
    run("mariadb", {"--no-defaults", "-h127.0.0.1", QStringLiteral("-P%1").arg(port), "-u" + m.user,
                    "-p" + m.password, "--connect-timeout=5", "-e", "SELECT 1"},
        &code);
    EXPECT_NE(code, 0);

    // A connection lost on the server side is re-established through the tunnel.
    session.OnConnectionLost = [](TMyConnection&, TConnLostCause, TRetryMode& mode) { mode = rmReconnectExecute; };
    // A second connection straight to the server, outside the tunnel, because the session is to be
    // killed from elsewhere.
    TMyConnection admin;
    admin.SetServer(m.host);
    admin.SetPort(m.port);
    admin.SetUsername(m.user);
    admin.SetPassword(m.password);
    admin.Open();
    // The server's id for this connection, which KILL takes. A new connection gets another id, so
    // the comparison after the query proves a real reconnection and not a session that survived.
    const quint64 before = session.ThreadId();
    admin.ExecSQL(QStringLiteral("KILL %1").arg(before));
    EXPECT_EQ(selectOne(session), "1");
    EXPECT_NE(session.ThreadId(), before);
    // Neither the refused foreign client nor the reconnection may show an error to the user.
    EXPECT_TRUE(errors.texts().isEmpty()) << errors.texts().join("\n").toStdString();
}

TEST_F(SshTunnel, GeneratedKeysLogInAndMatchSshKeygen)
{
    ASSERT_FALSE(ssh.authorizedKeys.isEmpty());
    QFile authorized(ssh.authorizedKeys);
    ASSERT_TRUE(authorized.open(QIODevice::ReadOnly));
    // Kept for two uses: every round writes this content plus its own key, and the end of the test
    // puts it back.
    const QByteArray original = authorized.readAll();
    authorized.close();

    TSshKeyStore store(settings.dir.filePath("keys"));
    // The bit count matters for RSA alone; the other two algorithms have a fixed size and pass 0.
    const struct { const char* algorithm; int bits; } algorithms[] = {
        {"ssh-ed25519", 0}, {"ecdsa-sha2-nistp256", 0}, {"ssh-rsa", 3072}};
    for (const auto& a : algorithms) {
        // Takes the part before the first dash: "ecdsa-sha2-nistp256" gives "k_ecdsa", while
        // "ssh-ed25519" and "ssh-rsa" both give "k_ssh". The last round therefore generates under
        // a name the store already holds.
        const QString name = QStringLiteral("k_%1").arg(QString::fromLatin1(a.algorithm).section('-', 0, 0));
        QString error;
        ASSERT_TRUE(store.Generate(name, a.algorithm, a.bits, "test", &error)) << error.toStdString();
        // In Qt's permission flags the two low hex digits are group and other, so the mask 0x0077
        // catches read, write and execute for both and ignores the owner's bits.
        EXPECT_EQ(QFile::permissions(store.KeyFile(name)) & 0x0077, 0) << "group/other may not read the key";
        TSshKeyInfo info;
        ASSERT_TRUE(store.Info(name, &info, &error));
        const QString pub = store.KeyFile(name) + ".pub";
        EXPECT_EQ(info.Sha256, keygenFingerprint(pub, "sha256")) << a.algorithm;
        EXPECT_EQ(info.Md5, keygenFingerprint(pub, "md5")) << a.algorithm;
        // Field 0 of the ssh-keygen line is the key's size in bits.
        EXPECT_EQ(QString::number(info.BitCount), run("ssh-keygen", {"-l", "-f", pub}).section(' ', 0, 0)) << a.algorithm;

        QFile add(ssh.authorizedKeys);
        // Truncating drops the key of the round before, so a successful login shows that the
        // server accepted the key made in this round.
        ASSERT_TRUE(add.open(QIODevice::WriteOnly | QIODevice::Truncate));
        add.write(original);
        add.write(info.PublicLine.toUtf8() + "\n");
        // The line must be on disk before Connect, since sshd reads the file during the login.
        add.close();
        TConnectionProfile p = sshProfile();
        p.SSHLogin = ssh.keyUser;
        // Without a password the client key is the only credential, so a login cannot succeed by
        // the other method.
        p.SSHPassword.clear();
        p.SSHClientKey = name;
        errors.clear();
        // An EXPECT, not an ASSERT: after a failed login the loop still has to close the session,
        // and the test still has to reach the restoring of the authorized keys.
        EXPECT_TRUE(connector.Connect(p)) << a.algorithm << ": " << errors.texts().join("\n").toStdString();
        if (session.Connected()) {
            EXPECT_EQ(selectOne(session), "1");
        }
        session.Close();
        connector.CloseTunnels();
    }
    // The test sshd is shared with other tests, which need its authorized keys as they were.
    QFile restore(ssh.authorizedKeys);
    ASSERT_TRUE(restore.open(QIODevice::WriteOnly | QIODevice::Truncate));
    restore.write(original);
}

TEST_F(SshTunnel, EncryptedKeysImportWithTheirPassPhraseAndExportProtected)
{
    const QString file = settings.dir.filePath("protected_key");
    // Writes the protected private key to file and its public half, which is readable without the
    // pass phrase, to file + ".pub".
    run("ssh-keygen", {"-q", "-t", "ed25519", "-N", "pass phrase", "-f", file});
    TSshKeyInfo info;
    bool need = false;
    QString error;
    // A missing and a wrong pass phrase both fail with need set, which lets a caller ask for the
    // phrase instead of reporting an unusable file.
    EXPECT_FALSE(TSshKeyStore::Inspect(file, QString(), &info, &need, &error));
    EXPECT_TRUE(need);
    EXPECT_FALSE(TSshKeyStore::Inspect(file, "wrong", &info, &need, &error));
    EXPECT_TRUE(need);
    ASSERT_TRUE(TSshKeyStore::Inspect(file, "pass phrase", &info, &need, &error)) << error.toStdString();
    // The fingerprint is computed from the public key, so protecting the private half does not
    // change it.
    EXPECT_EQ(info.Sha256, keygenFingerprint(file + ".pub", "sha256"));

    TSshKeyStore store(settings.dir.filePath("keys"));
    ASSERT_TRUE(store.Import("imported", file, "pass phrase", &error)) << error.toStdString();
    ASSERT_TRUE(store.Import("imported", file, "pass phrase", &error));  // replaces, one entry
    EXPECT_EQ(store.GetKeyNames(), QStringList{"imported"});
    EXPECT_EQ(QFile::permissions(store.Path()) & 0x0077, 0);

    // The stored key keeps its pass phrase; its description needs none.
    int code = 0;
    // With -y ssh-keygen derives the public key from the private one, for which it must decrypt
    // the file. The exit code thus tells whether the given phrase opens it: the empty phrase has
    // to fail and the original one has to work.
    run("ssh-keygen", {"-y", "-P", "", "-f", store.KeyFile("imported")}, &code);
    EXPECT_NE(code, 0) << "the stored key lost its pass phrase";
    run("ssh-keygen", {"-y", "-P", "pass phrase", "-f", store.KeyFile("imported")}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(store.IsEncrypted("imported"));
    TSshKeyInfo stored;
    // No pass phrase is passed here, yet the description carries the same fingerprint as the
    // opened key did.
    ASSERT_TRUE(store.Info("imported", &stored, &error)) << error.toStdString();
    EXPECT_EQ(stored.Sha256, info.Sha256);

    // Exporting opens the stored key with its pass phrase first.
    const QString exported = settings.dir.filePath("exported");
    for (const QString& wrong : {QString(), QStringLiteral("wrong")}) {
        // Two phrases are in play: "new phrase" will protect the exported file, while wrong is the
        // one meant to open the stored key. An empty one and a false one must both fail.
        EXPECT_FALSE(store.ExportPrivate("imported", exported, "new phrase", &error, wrong, &need));
        EXPECT_TRUE(need) << wrong.toStdString();
        // A failed export leaves no file behind, not even an empty one.
        EXPECT_FALSE(QFile::exists(exported));
    }
    ASSERT_TRUE(store.ExportPrivate("imported", exported, "new phrase", &error, "pass phrase", &need))
        << error.toStdString();
    run("ssh-keygen", {"-y", "-P", "", "-f", exported}, &code);
    EXPECT_NE(code, 0);  // protected
    // The new phrase must open the exported file, and the output begins with the key type, which
    // shows that a whole Ed25519 key came out.
    const QString publicLine = run("ssh-keygen", {"-y", "-P", "new phrase", "-f", exported}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(publicLine.startsWith("ssh-ed25519 "));
    EXPECT_TRUE(store.Remove("imported"));
    EXPECT_TRUE(store.GetKeyNames().isEmpty());
}

TEST_F(SshTunnel, ClientKeyFilesOthersMayAccessAreRefusedBeforeConnecting)
{
    const QString key = settings.dir.filePath("direct_key");
    // A copy, because the permissions are about to be changed and the original is shared with
    // other tests.
    ASSERT_TRUE(QFile::copy(ssh.keyFile, key));
    TConnectionProfile p = sshProfile();
    p.SSHLogin = ssh.keyUser;
    p.SSHPassword.clear();
    p.SSHClientKey = key;  // a key file named directly, outside the store
    // Qt's flags in hex: 0x6000 is read and write for the owner, 0x0040 read for the group, 0x0004
    // read for others. The three values open the file to both, to the group alone and to others
    // alone, so either bit by itself must lead to a refusal.
    for (const QFile::Permissions open : {QFile::Permissions(0x6044), QFile::Permissions(0x6040),
                                          QFile::Permissions(0x6004)}) {
        ASSERT_TRUE(QFile::setPermissions(key, open));
        errors.clear();
        EXPECT_FALSE(connector.Connect(p));
        ASSERT_EQ(errors.texts().size(), 1);
        EXPECT_TRUE(errors.texts().first().contains("are too open")) << errors.texts().first().toStdString();
        EXPECT_TRUE(errors.texts().first().contains(key));
        // This test's known hosts start without the server, so any SSH connection would have
        // brought up the host-key question. An empty list means the key file was checked before
        // connecting.
        EXPECT_TRUE(asked.isEmpty()) << "no connection may be made with a refused key";
        EXPECT_FALSE(connector.SshOpen());
    }
    // Same file and same profile with the permissions narrowed: success now shows that they were
    // the only reason for the refusals.
    ASSERT_TRUE(QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner));
    errors.clear();
    EXPECT_TRUE(connector.Connect(p)) << errors.texts().join("\n").toStdString();
}

TEST_F(SshTunnel, EncryptedClientKeysAskTheirPassPhraseOnTheGuiThread)
{
    // The authorized test key, protected by a pass phrase: once named directly, once stored.
    const QString key = settings.dir.filePath("protected_key");
    ASSERT_TRUE(QFile::copy(ssh.keyFile, key));
    // ssh-keygen refuses private keys that others can read, so the copy must be narrowed before
    // its pass phrase can be changed.
    ASSERT_TRUE(QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner));
    int code = 0;
    // Changes the phrase in place, from none (-P) to "right phrase" (-N). The key pair stays the
    // same, so the server still accepts it.
    run("ssh-keygen", {"-q", "-p", "-P", "", "-N", "right phrase", "-f", key}, &code);
    ASSERT_EQ(code, 0);
    TSshKeyStore store(settings.dir.filePath("keys"));
    QString error;
    ASSERT_TRUE(store.Import("stored_protected", key, "right phrase", &error)) << error.toStdString();

    // One answer is used up per question. retries lists the retry flag expected with each
    // question, so its length is also the expected number of questions; message is null where the
    // connect succeeds.
    struct Case {
        const char* name;
        QStringList answers;  // "<cancel>" cancels
        bool connects;
        QList<bool> retries;
        const char* message;
    };
    // The first question has retry false and each later one true. "wrong three times" expects
    // {false, true, true}: after the third wrong phrase the connector gives up instead of asking a
    // fourth time.
    const Case cases[] = {
        {"right", {"right phrase"}, true, {false}, nullptr},
        {"wrong then right", {"wrong", "right phrase"}, true, {false, true}, nullptr},
        {"wrong three times", {"wrong", "wrong", "wrong"}, false, {false, true, true}, "pass phrase for the client key"},
        {"cancel", {"<cancel>"}, false, {false}, "cancelled"},
    };
    for (const QString& keyName : {key, QStringLiteral("stored_protected")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " / " + keyName.toStdString());
            // A working copy, because the callback takes answers off the list and the same cases
            // run again for the second key name.
            QStringList answers = c.answers;
            QList<bool> retries;
            bool onGuiThread = true;
            QString askedFile;
            connector.AskPassphrase = [&](const QString& file, bool retry, QString* passphrase) {
                // Accumulated over all questions, so a single one asked from another thread fails
                // the check. The application object lives on the GUI thread, which is why its
                // thread is the reference.
                onGuiThread = onGuiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
                askedFile = file;
                retries << retry;
                // A question beyond the planned ones is answered by cancelling, so the attempt
                // ends, and the surplus shows up as an extra entry in retries.
                const QString answer = answers.isEmpty() ? QStringLiteral("<cancel>") : answers.takeFirst();
                if (answer == "<cancel>")
                    return false;
                *passphrase = answer;
                return true;
            };
            TConnectionProfile p = sshProfile();
            p.SSHLogin = ssh.keyUser;
            p.SSHPassword.clear();
            p.SSHClientKey = keyName;
            errors.clear();
            EXPECT_EQ(connector.Connect(p), c.connects) << errors.texts().join("\n").toStdString();
            EXPECT_EQ(retries, c.retries);
            EXPECT_TRUE(onGuiThread);
            // The question must name the file the profile resolves to, for a stored name as well
            // as for a direct path, so the user can see which key is meant.
            EXPECT_EQ(askedFile, connector.ClientKeyFile(p));
            if (c.connects) {
                EXPECT_EQ(selectOne(session), "1");
            } else {
                ASSERT_EQ(errors.texts().size(), 1);
                EXPECT_TRUE(errors.texts().first().contains(c.message)) << errors.texts().first().toStdString();
                EXPECT_FALSE(errors.texts().first().contains("right phrase"));
                EXPECT_FALSE(connector.SshOpen());
            }
            // Both are closed after every case; with a tunnel still open, the next one might need
            // no key and ask nothing.
            session.Close();
            connector.CloseTunnels();
        }
    }
}

TEST_F(SshTunnel, ADroppedSshConnectionIsReopenedBySilentReconnection)
{
    ASSERT_TRUE(connector.Connect(sshProfile()));
    // Chooses to reconnect and run the statement again, so the caller of the query sees its result
    // and no error.
    session.OnConnectionLost = [](TMyConnection&, TConnLostCause, TRetryMode& mode) { mode = rmReconnectExecute; };
    EXPECT_EQ(selectOne(session), "1");

    // The sshd process serving this program's SSH connection ends: the SSH session is gone.
    const QString ours = run("ss", {"-tnpH", "state", "established",
                                    QStringLiteral("( dport = :%1 )").arg(ssh.port)});
    QStringList localPorts;
    // With a state filter ss leaves out the state column, so after simplified() field 2 is the
    // local address, and the text after its last colon is the port, which also holds for IPv6. The
    // comma after the pid keeps process 12 from matching 123.
    for (const QString& line : ours.split('\n', Qt::SkipEmptyParts))
        if (line.contains(QStringLiteral("pid=%1,").arg(QCoreApplication::applicationPid())))
            localPorts << line.simplified().section(' ', 2, 2).section(':', -1);
    // Exactly one SSH connection must be found; with none or several it would be unclear which
    // server process to end.
    ASSERT_EQ(localPorts.size(), 1) << ours.toStdString();
    // The same connection from the server's side, where source and destination ports are swapped.
    // That singles out the process serving this program, so the main sshd and other sessions keep
    // running.
    const QString server = run("ss", {"-tnpH", "state", "established",
                                      QStringLiteral("( sport = :%1 and dport = :%2 )").arg(ssh.port).arg(localPorts.first())});
    // Cuts the number from the process column: "pid=123,fd=4" gives "123".
    const QString pid = server.section("pid=", 1, 1).section(',', 0, 0);
    ASSERT_FALSE(pid.isEmpty()) << server.toStdString();
    run("kill", {pid});
    // Gives the server process time to end and the closed connection time to reach this program
    // before the next query.
    QThread::msleep(300);

    EXPECT_EQ(selectOne(session), "1");  // the driver reconnects; the tunnel opens SSH again
    // The query could only succeed over a tunnel, and this confirms that the connector itself
    // regards the reopened one as open.
    EXPECT_TRUE(connector.SshOpen());
}
