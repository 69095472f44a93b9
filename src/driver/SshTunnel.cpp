/*
 * Lets this program reach a remote host through SSH: connections to a local loopback port are
 * carried over SSH channels to the target. TSshTunnel::Open runs the worker's Open on a helper
 * thread, which loads the key, connects, tests forwarding, listens and then starts the loop
 * thread. There Run polls the sockets, accepts connections and pumps bytes both ways until Stop.
 * The SSH session has no lock and is used by one thread at a time: the opening one, then the loop,
 * then the caller of Stop after the join. A lost session is reopened by the next local connection.
 */
#include "driver/SshTunnel.h"

#include "driver/SshKeyStore.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <libssh/libssh.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int ChunkSize = 64 * 1024;
// Limit per link on bytes waiting for a slow local socket. It is tested before each read, so a
// queue can pass it by up to one chunk.
constexpr qsizetype MaxPending = 4 * 1024 * 1024;

QString sshError(ssh_session s)
{
    const char* e = s ? ssh_get_error(s) : nullptr;
    return QString::fromUtf8(e && *e ? e : "unknown error");
}

void setNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

/// The inode of the TCP socket whose local end is 127.0.0.1:localPort and remote end
/// 127.0.0.1:remotePort, from /proc/net/tcp; 0 when none.
unsigned long socketInode(quint16 localPort, quint16 remotePort)
{
    QFile f(QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray local = QByteArray("0100007F:") + QByteArray::number(localPort, 16).toUpper().rightJustified(4, '0');
    const QByteArray remote = QByteArray("0100007F:") + QByteArray::number(remotePort, 16).toUpper().rightJustified(4, '0');
    f.readLine();  // header
    while (!f.atEnd()) {
        const QList<QByteArray> fields = f.readLine().simplified().split(' ');
        if (fields.size() > 9 && fields.at(1) == local && fields.at(2) == remote)
            return fields.at(9).toULong();
    }
    return 0;
}

/// True when the peer of an accepted loopback connection is a socket of this process.
bool peerIsThisProcess(int fd, quint16 listenPort)
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET
        || peer.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
        return false;
    // The row wanted is the peer's own, where its port is the local end and the listening port the
    // remote one; the accepted socket has a row with the two swapped.
    const unsigned long inode = socketInode(ntohs(peer.sin_port), listenPort);
    if (inode == 0)
        return false;
    // An open socket of the process shows up in /proc/self/fd as a link with the text
    // "socket:[inode]", so a match means that the peer's descriptor is held here. A lookup that
    // fails counts as no match.
    const QByteArray wanted = "socket:[" + QByteArray::number(qulonglong(inode)) + "]";
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        char target[64];
        const QByteArray path = QByteArray("/proc/self/fd/") + entry->d_name;
        const ssize_t n = readlink(path.constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, int(n)) == wanted) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

/// The SSH session and the forwarding loop. Open runs on the caller's thread; once it
/// succeeds, the session belongs to the loop's thread until Close.
class TSshTunnelWorker {
public:
    explicit TSshTunnelWorker(std::function<void(const QString&)> report) : Report(std::move(report)) {}
    // Stop comes first because the loop may be using ClientKey for a reconnection until it has
    // been joined.
    ~TSshTunnelWorker()
    {
        Stop();
        ssh_key_free(ClientKey);
    }

    bool Open(const TSshTunnelOptions& options, const TSshHostKeyQuestion& ask, QString* error);
    void Stop();
    // Tells that the loop was started and not yet joined, which says nothing about the SSH
    // session: that may be down until the next connection.
    bool Running() const { return Thread.joinable(); }
    int Port = 0;

private:
    // One local connection and its channel. Only the way to the socket has a queue, since
    // PumpSocket passes on what it reads before returning.
    struct Link {
        int fd = -1;
        ssh_channel channel = nullptr;
        QByteArray toSocket;
        bool channelEof = false;
    };

    /// Reads the client key once: reconnections use it without asking its pass phrase again.
    bool LoadClientKey(QString* error);
    /// Connects and authenticates a new session; with ask null an unknown host key fails.
    ssh_session Connect(const TSshHostKeyQuestion* ask, QString* error);
    ssh_channel OpenChannel(ssh_session s, QString* error);
    void Run();
    void Accept();
    void CloseLink(Link& link);
    void DropSession(const QString& why);
    bool PumpChannel(Link& link);
    bool PumpSocket(Link& link);

    TSshTunnelOptions Options;
    std::function<void(const QString&)> Report;
    ssh_session Session = nullptr;
    ssh_key ClientKey = nullptr;
    ssh_channel Spare = nullptr;  // opened by Open to prove forwarding works; used by the first link
    int ListenFd = -1;
    int Wake[2] = {-1, -1};
    std::thread Thread;
    std::atomic<bool> Stopping{false};
    std::vector<Link> Links;
};

// Returns a logged-in session that the caller owns, or null with error set; error must not be
// null. The host key is settled before authentication so that no password goes to a server that
// was not accepted.
ssh_session TSshTunnelWorker::Connect(const TSshHostKeyQuestion* ask, QString* error)
{
    const QString where = QStringLiteral("%1:%2").arg(Options.Host).arg(Options.Port);
    ssh_session s = ssh_new();
    if (!s) {
        *error = QStringLiteral("SSH: out of memory");
        return nullptr;
    }
    const QByteArray host = Options.Host.toUtf8(), user = Options.User.toUtf8();
    const QByteArray known = QFile::encodeName(Options.KnownHostsFile);
    unsigned int port = unsigned(Options.Port);
    long timeout = Options.TimeoutSec > 0 ? Options.TimeoutSec : 15;
    int no = 0;
    // Keeps the user's and the system's OpenSSH configuration files from altering the options;
    // with the global host list pointed at /dev/null, just KnownHostsFile decides which servers
    // are known.
    ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &no);
    ssh_options_set(s, SSH_OPTIONS_HOST, host.constData());
    ssh_options_set(s, SSH_OPTIONS_PORT, &port);
    ssh_options_set(s, SSH_OPTIONS_USER, user.constData());
    ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout);
    ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, known.constData());
    ssh_options_set(s, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, "/dev/null");
    // AES-GCM first: with the processor's AES instructions it costs the least per byte.
    static const char ciphers[] = "aes128-gcm@openssh.com,aes256-gcm@openssh.com,chacha20-poly1305@openssh.com,"
                                  "aes128-ctr,aes256-ctr";
    ssh_options_set(s, SSH_OPTIONS_CIPHERS_C_S, ciphers);
    ssh_options_set(s, SSH_OPTIONS_CIPHERS_S_C, ciphers);
    auto fail = [&](const QString& message) {
        *error = message;
        ssh_disconnect(s);
        ssh_free(s);
        return nullptr;
    };
    if (ssh_connect(s) != SSH_OK)
        return fail(QStringLiteral("Connecting to the SSH server %1 failed: %2").arg(where, sshError(s)));

    // The host key, against the keys accepted before.
    ssh_key serverKey = nullptr;
    if (ssh_get_server_publickey(s, &serverKey) != SSH_OK)
        return fail(QStringLiteral("The SSH server %1 sent no host key: %2").arg(where, sshError(s)));
    TSshHostKey shown;
    shown.Host = Options.Host;
    shown.Port = Options.Port;
    shown.Type = QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(serverKey)));
    shown.Sha256 = TSshKeyStore::Fingerprint(serverKey, false);
    shown.Md5 = TSshKeyStore::Fingerprint(serverKey, true);
    ssh_key_free(serverKey);
    switch (ssh_session_is_known_server(s)) {
    case SSH_KNOWN_HOSTS_OK:
        break;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        return fail(QStringLiteral("Host key check: the host key of the SSH server %1 has changed (it now sends %2 %3). "
                                   "Someone may be intercepting the connection. The stored key was kept and the "
                                   "connection refused; remove the old entry from %4 only if the change is expected.")
                        .arg(where, shown.Type, shown.Sha256, Options.KnownHostsFile));
    // No file yet, or no entry for this host: the only cases that may be put to the user. A
    // reconnection passes no question and is refused here.
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    case SSH_KNOWN_HOSTS_UNKNOWN: {
        if (!ask || !*ask || !(*ask)(shown))
            return fail(QStringLiteral("Host key check: the host key of the SSH server %1 (%2) is not trusted.")
                            .arg(where, shown.Sha256));
        QDir().mkpath(QFileInfo(Options.KnownHostsFile).absolutePath());
        ::chmod(QFile::encodeName(QFileInfo(Options.KnownHostsFile).absolutePath()).constData(), 0700);
        // A key that cannot be stored refuses the connection; a later reconnection has nobody to
        // ask and depends on the entry.
        if (ssh_session_update_known_hosts(s) != SSH_OK)
            return fail(QStringLiteral("Host key check: the host key could not be stored in %1: %2")
                            .arg(Options.KnownHostsFile, sshError(s)));
        ::chmod(known.constData(), 0600);
        break;
    }
    default:
        return fail(QStringLiteral("Host key check of the SSH server %1 failed: %2").arg(where, sshError(s)));
    }

    // Authentication.
    int rc = SSH_AUTH_ERROR;
    // A key file rules out the password: there is no second try with the other method. Any result
    // but full success fails, including a server that accepts the key and wants a further step.
    if (!Options.PrivateKeyFile.isEmpty()) {
        if (!ClientKey)
            return fail(QStringLiteral("SSH authentication: the client key %1 was not read").arg(Options.PrivateKeyFile));
        rc = ssh_userauth_publickey(s, nullptr, ClientKey);
    } else {
        const QByteArray password = Options.Password.toUtf8();
        rc = ssh_userauth_password(s, nullptr, password.constData());
    }
    if (rc != SSH_AUTH_SUCCESS)
        return fail(QStringLiteral("SSH authentication of %1 at %2 failed (%3): %4")
                        .arg(Options.User, where,
                             Options.PrivateKeyFile.isEmpty() ? QStringLiteral("password") : QStringLiteral("public key"),
                             rc == SSH_AUTH_DENIED ? QStringLiteral("access denied") : sshError(s)));
    return s;
}

ssh_channel TSshTunnelWorker::OpenChannel(ssh_session s, QString* error)
{
    ssh_channel ch = ssh_channel_new(s);
    const QByteArray target = Options.TargetHost.toUtf8();
    if (!ch || ssh_channel_open_forward(ch, target.constData(), Options.TargetPort, "127.0.0.1", 0) != SSH_OK) {
        *error = QStringLiteral("The SSH server %1:%2 refused to forward to %3:%4: %5")
                     .arg(Options.Host).arg(Options.Port).arg(Options.TargetHost).arg(Options.TargetPort)
                     .arg(sshError(s));
        if (ch)
            ssh_channel_free(ch);
        return nullptr;
    }
    return ch;
}

bool TSshTunnelWorker::LoadClientKey(QString* error)
{
    const QString& keyFile = Options.PrivateKeyFile;
    if (keyFile.isEmpty())
        return true;
    // Like OpenSSH: a private key that group or others may access is not used at all.
    const QByteArray file = QFile::encodeName(keyFile);
    struct stat st {};
    if (::stat(file.constData(), &st) != 0) {
        *error = QStringLiteral("SSH authentication: the client key %1 cannot be read: %2")
                     .arg(keyFile, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Any group or other bit counts: 0640 & 077 is 040 and is refused, 0600 gives 0. A file owned
    // by another user is not held to this.
    if (st.st_uid == getuid() && (st.st_mode & 077) != 0) {
        *error = QStringLiteral("SSH authentication: permissions %1 for the client key '%2' are too open. "
                                "A private key file must not be accessible by others (chmod 600); the key was not used.")
                     .arg(QString::asprintf("0%3.3o", unsigned(st.st_mode & 0777)), keyFile);
        return false;
    }
    if (ssh_pki_import_privkey_file(file.constData(), nullptr, nullptr, nullptr, &ClientKey) == SSH_OK)
        return true;
    ClientKey = nullptr;
    if (!TSshKeyStore::IsEncryptedFile(keyFile)) {
        *error = QStringLiteral("SSH authentication: the client key %1 holds no private key this program can read")
                     .arg(keyFile);
        return false;
    }
    // Up to three tries; the callback learns from its second argument whether an earlier one
    // failed (false, true, true). Declining ends the matter at once.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QString given;
        if (!Options.AskPassphrase || !Options.AskPassphrase(keyFile, attempt > 0, &given)) {
            *error = QStringLiteral("SSH authentication: no pass phrase was given for the client key %1; "
                                    "the connection was cancelled.")
                         .arg(keyFile);
            return false;
        }
        QByteArray pass = given.toUtf8();
        given.fill(QChar(0));
        const int rc = ssh_pki_import_privkey_file(file.constData(), pass.constData(), nullptr, nullptr, &ClientKey);
        pass.fill('\0');
        if (rc == SSH_OK)
            return true;
        ClientKey = nullptr;
    }
    *error = QStringLiteral("SSH authentication: the pass phrase for the client key %1 is wrong.").arg(keyFile);
    return false;
}

bool TSshTunnelWorker::Open(const TSshTunnelOptions& options, const TSshHostKeyQuestion& ask, QString* error)
{
    Options = options;
    const bool keyRead = LoadClientKey(error);
    // The callback refers to objects of the opening call, which the loop's thread outlives.
    Options.AskPassphrase = nullptr;  // only asked during Open
    if (!keyRead)
        return false;
    Session = Connect(&ask, error);
    if (!Session)
        return false;
    Spare = OpenChannel(Session, error);
    if (!Spare) {
        ssh_disconnect(Session);
        ssh_free(Session);
        Session = nullptr;
        return false;
    }
    ListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof addr;
    // Port 0 in addr lets the system choose a free port, which getsockname then reads back. The
    // chain stops at the first failure, so errno belongs to that call; the message is made before
    // Stop can change it.
    if (ListenFd < 0 || bind(ListenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
        || listen(ListenFd, 16) != 0 || getsockname(ListenFd, reinterpret_cast<sockaddr*>(&addr), &length) != 0
        || pipe2(Wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = QStringLiteral("SSH tunnel: the local forwarding port cannot be opened: %1")
                     .arg(QString::fromLocal8Bit(strerror(errno)));
        Stop();
        return false;
    }
    Port = ntohs(addr.sin_port);
    setNonBlocking(ListenFd);
    Stopping = false;
    Thread = std::thread([this] { Run(); });
    return true;
}

void TSshTunnelWorker::Stop()
{
    // The flag is set before the byte is written, so the woken loop sees it. Only after the join
    // may this thread touch the links and the session. A second call finds nothing left to do.
    Stopping = true;
    if (Thread.joinable()) {
        const char c = 0;
        [[maybe_unused]] const ssize_t n = write(Wake[1], &c, 1);
        Thread.join();
    }
    DropSession(QString());
    for (int* fd : {&ListenFd, &Wake[0], &Wake[1]})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    Port = 0;
}

void TSshTunnelWorker::CloseLink(Link& link)
{
    if (link.channel) {
        if (ssh_channel_is_open(link.channel)) {
            ssh_channel_send_eof(link.channel);
            ssh_channel_close(link.channel);
        }
        ssh_channel_free(link.channel);
        link.channel = nullptr;
    }
    if (link.fd >= 0) {
        close(link.fd);
        link.fd = -1;
    }
}

// Channels go before the session, because ssh_free also frees the channels still attached to it.
// The listening socket stays, so Accept can build a new session. An empty why means no report.
void TSshTunnelWorker::DropSession(const QString& why)
{
    for (Link& link : Links)
        CloseLink(link);
    Links.clear();
    if (Spare) {
        ssh_channel_close(Spare);
        ssh_channel_free(Spare);
        Spare = nullptr;
    }
    if (Session) {
        ssh_disconnect(Session);
        ssh_free(Session);
        Session = nullptr;
    }
    if (!why.isEmpty())
        Report(why);
}

void TSshTunnelWorker::Accept()
{
    const int fd = accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    if (!peerIsThisProcess(fd, quint16(Port))) {
        close(fd);  // the forwarding port serves this program's own connections only
        return;
    }
    QString error;
    // Dropping the old session also clears its links and its spare channel, so nothing of it mixes
    // with the new one.
    if (Session && (!ssh_is_connected(Session)))
        DropSession(QString());
    if (!Session) {
        // The SSH connection dropped: open it again (the host key must be the stored one).
        Session = Connect(nullptr, &error);
        if (!Session) {
            close(fd);
            Report(error);
            return;
        }
    }
    ssh_channel ch = Spare;
    Spare = nullptr;
    if (!ch)
        ch = OpenChannel(Session, &error);
    if (!ch) {
        close(fd);
        Report(error);
        if (!ssh_is_connected(Session))
            DropSession(QString());
        return;
    }
    setNonBlocking(fd);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, 1 /* TCP_NODELAY */, &one, sizeof one);
    Links.push_back(Link{fd, ch, {}, false});
}

// Returns false when the link is to be closed. Nothing is read while the queue is full; the data
// then waits in the channel.
bool TSshTunnelWorker::PumpChannel(Link& link)
{
    // Channel -> socket, as long as the socket keeps up.
    char buffer[ChunkSize];
    while (link.toSocket.size() < MaxPending) {
        const int n = ssh_channel_read_nonblocking(link.channel, buffer, sizeof buffer, 0);
        if (n == SSH_ERROR) {
            if (ssh_is_connected(Session))
                Report(QStringLiteral("SSH channel error: %1").arg(sshError(Session)));
            return false;
        }
        if (n <= 0)
            break;
        link.toSocket.append(buffer, n);
    }
    // End of file can be known while bytes are still buffered, so it counts only once the channel
    // has nothing left to read.
    if (ssh_channel_is_eof(link.channel) && ssh_channel_poll(link.channel, 0) <= 0)
        link.channelEof = true;
    while (!link.toSocket.isEmpty()) {
        const ssize_t n = send(link.fd, link.toSocket.constData(), size_t(link.toSocket.size()), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            return false;
        }
        link.toSocket.remove(0, qsizetype(n));
    }
    // After end of file the link lives on until its queue is empty: with 10 bytes waiting this is
    // still true, once they are sent it is false.
    return !(link.channelEof && link.toSocket.isEmpty());
}

bool TSshTunnelWorker::PumpSocket(Link& link)
{
    char buffer[ChunkSize];
    for (;;) {
        const ssize_t n = recv(link.fd, buffer, sizeof buffer, 0);
        if (n == 0)
            return false;  // the client closed its connection
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        qsizetype done = 0;
        while (done < n) {
            // Blocks while the remote window is full, so nothing needs queueing in this direction;
            // done moves on by what was taken.
            const int w = ssh_channel_write(link.channel, buffer + done, uint32_t(n - done));
            if (w == SSH_ERROR) {
                if (ssh_is_connected(Session))
                    Report(QStringLiteral("SSH channel error: %1").arg(sshError(Session)));
                return false;
            }
            done += w;
        }
        // A read that does not fill the buffer has most likely emptied the socket: 100 bytes
        // return at once, a full 65536 ask again.
        if (n < qsizetype(sizeof buffer))
            return true;
    }
}

void TSshTunnelWorker::Run()
{
    std::vector<pollfd> fds;
    while (!Stopping) {
        // libssh may have taken bytes for a channel off the SSH socket already, and poll would not
        // see those. They make the poll return at once, except for full queues, which would turn
        // that into a busy loop.
        bool buffered = false;
        for (const Link& link : Links)
            if (ssh_channel_poll(link.channel, 0) > 0 && link.toSocket.size() < MaxPending)
                buffered = true;
        fds.clear();
        fds.push_back({Wake[0], POLLIN, 0});
        fds.push_back({ListenFd, POLLIN, 0});
        const int sshFd = Session ? ssh_get_fd(Session) : -1;
        // poll skips a negative descriptor, so the slot stays when there is no session and link i
        // is at index 3 + i.
        fds.push_back({sshFd, short(sshFd >= 0 ? POLLIN : 0), 0});
        for (const Link& link : Links)
            fds.push_back({link.fd, short(POLLIN | (link.toSocket.isEmpty() ? 0 : POLLOUT)), 0});
        if (poll(fds.data(), nfds_t(fds.size()), buffered ? 0 : 1000) < 0 && errno != EINTR)
            break;
        if (Stopping)
            break;
        if (fds[1].revents & POLLIN)
            Accept();
        // Accept may have added a link that has no poll entry, or cleared the list: with two links
        // polled and one added, min(3, 5 - 3) is 2. After a reconnection an entry can stem from an
        // earlier link; the sockets do not block, so a needless read just finds nothing.
        const size_t count = std::min(Links.size(), fds.size() - 3);
        std::vector<bool> alive(Links.size(), true);
        for (size_t i = 0; i < count; ++i) {
            if (fds[3 + i].revents & (POLLIN | POLLHUP | POLLERR))
                alive[i] = PumpSocket(Links[i]);
        }
        // Links are pumped whatever poll said, since one SSH socket carries all channels and does
        // not tell whose data came.
        for (size_t i = 0; i < Links.size(); ++i)
            if (alive[i])
                alive[i] = PumpChannel(Links[i]);
        // Backwards, so that an erase shifts only links already dealt with and alive keeps
        // matching the rest.
        for (size_t i = Links.size(); i-- > 0;)
            if (!alive[i]) {
                CloseLink(Links[i]);
                Links.erase(Links.begin() + std::ptrdiff_t(i));
            }
        // The message is chosen before DropSession empties Links; a session lost while idle goes
        // unreported.
        if (Session && !ssh_is_connected(Session))
            DropSession(Links.empty() ? QString()
                                      : QStringLiteral("The SSH connection to %1:%2 was lost").arg(Options.Host).arg(Options.Port));
    }
}

// ------------------------------------------------------------------------------------------------

TSshTunnel::TSshTunnel(QObject* parent)
    : QObject(parent)
{
}

TSshTunnel::~TSshTunnel()
{
    Close();
}

bool TSshTunnel::Open(const TSshTunnelOptions& options, const TSshHostKeyQuestion& ask, QString* error)
{
    Close();
    QPointer<TSshTunnel> self(this);
    // Runs on the loop's thread: the queued call takes the message to this object's thread, and
    // self is tested again there because the tunnel may be gone by then.
    auto report = [self](const QString& message) {
        if (self)
            QMetaObject::invokeMethod(self.data(), [self, message] { if (self) emit self->ChannelError(message); },
                                      Qt::QueuedConnection);
    };
    auto worker = std::make_unique<TSshTunnelWorker>(report);
    // The handshake runs on a thread of its own while this thread keeps painting (user input
    // waits); the host-key and pass phrase questions are asked on this thread.
    QString message;
    bool opened = false;
    // The helper thread sleeps until the answer is there; the event loop below serves the
    // question, so that loop must be running on this object's thread.
    const TSshHostKeyQuestion askHere = [this, &ask](const TSshHostKey& key) {
        bool answer = false;
        QMetaObject::invokeMethod(this, [&] { answer = ask && ask(key); }, Qt::BlockingQueuedConnection);
        return answer;
    };
    TSshTunnelOptions here = options;
    if (options.AskPassphrase)
        here.AskPassphrase = [this, &options](const QString& keyFile, bool retry, QString* passphrase) {
            bool answer = false;
            QMetaObject::invokeMethod(this, [&] { answer = options.AskPassphrase(keyFile, retry, passphrase); },
                                      Qt::BlockingQueuedConnection);
            return answer;
        };
    QEventLoop wait;
    std::thread handshake([&] {
        opened = worker->Open(here, askHere, &message);
        // Queued, so a quit sent before exec has begun is not lost but waits in the event queue.
        QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    handshake.join();
    // A failed worker is destroyed on return, which stops it; Worker is set only on success, so
    // IsOpen stays false until then.
    if (!opened) {
        if (error)
            *error = message;
        return false;
    }
    Worker = std::move(worker);
    return true;
}

// Destroying the worker joins its loop, so this returns only after that thread has ended.
void TSshTunnel::Close()
{
    Worker.reset();
}

bool TSshTunnel::IsOpen() const
{
    return Worker && Worker->Running();
}

QString TSshTunnel::LocalHost() const
{
    return IsOpen() ? QStringLiteral("127.0.0.1") : QString();
}

int TSshTunnel::LocalPort() const
{
    return IsOpen() ? Worker->Port : 0;
}
