/*
 * Lets a starting process find a running one over a local socket and pass it a file path.
 * isRunning and handOff are the blocking client side and share findRunningCopy; listen,
 * onNewConnection and onReadyRead are the server side, which answers from the event loop. listen
 * first probes the name as a client, and only when nobody answers does it remove the socket and
 * bind the name. Unfinished input is kept on each socket between reads.
 */
#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

#include <unistd.h>

namespace {

const QByteArray kFind = QByteArrayLiteral("FIND\n");
const QByteArray kOpen = QByteArrayLiteral("OPEN");
const QByteArray kOk = QByteArrayLiteral("OK\n");
// 1048576 bytes; a longer announced length ends the connection instead of being buffered.
constexpr int kMaxPathBytes = 1 << 20;

QString resolvedName(const QString& serverName)
{
    return serverName.isEmpty() ? SingleInstance::defaultServerName() : serverName;
}

/// Reads exactly \a count bytes, waiting at most \a waitMs in all.
bool readExactly(QLocalSocket& socket, qint64 count, int waitMs, QByteArray* data)
{
    // One deadline covers all rounds of the loop, so data trickling in does not restart the wait.
    QDeadlineTimer deadline(waitMs);
    while (socket.bytesAvailable() < count) {
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState)
            return false;
        if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    *data = socket.read(count);
    return true;
}

/// Connects and checks the reply value; the socket stays connected on success.
bool findRunningCopy(QLocalSocket& socket, const QString& name, int waitMs)
{
    // waitMs applies separately to connecting, writing and reading, so with 5000 ms a failing call
    // can take about 15 seconds.
    socket.connectToServer(name);
    if (!socket.waitForConnected(waitMs))
        return false;
    socket.write(kFind);
    if (!socket.waitForBytesWritten(waitMs))
        return false;
    QByteArray reply;
    if (!readExactly(socket, 4, waitMs, &reply))
        return false;
    return qFromBigEndian<quint32>(reply.constData()) == SingleInstance::ReplyValue;
}

} // namespace

QString SingleInstance::defaultServerName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // The user id keeps the names apart when the fallback temporary folder is shared by several
    // users.
    return dir + QLatin1Char('/') + FindInstanceMessage + QLatin1Char(' ') + QString::number(::getuid());
}

SingleInstance::SingleInstance(const QString& serverName, QObject* parent)
    : QObject(parent), serverName_(resolvedName(serverName))
{
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

bool SingleInstance::isListening() const
{
    return server_ && server_->isListening();
}

bool SingleInstance::listen()
{
    if (isListening())
        return true;
    if (!server_) {
        server_ = new QLocalServer(this);
        // Limits access to the socket to the same user; it has to be set before listen() to take
        // effect.
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    }
    if (QFileInfo(serverName_).isAbsolute())
        QDir().mkpath(QFileInfo(serverName_).absolutePath());
    // Listening replaces a socket file silently: never take one over that a running copy answers
    // on; one nobody answers on was left behind by a copy that ended abnormally.
    errorString_.clear();
    if (isRunning(serverName_, WaitMs))
        return false;
    QLocalServer::removeServer(serverName_);
    if (server_->listen(serverName_))
        return true;
    errorString_ = server_->errorString();
    if (errorString_.isEmpty())
        errorString_ = QStringLiteral("the local socket \"%1\" cannot be opened").arg(serverName_);
    return false;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // With this as context, the handler is dropped if the SingleInstance is destroyed before
        // the socket.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    }
}

void SingleInstance::onReadyRead(QLocalSocket* socket)
{
    // A stream keeps no message borders: one read may bring half a message or several, so earlier
    // leftovers go in front and the loop takes off complete messages.
    QByteArray buffer = socket->property("tessalyBuffer").toByteArray() + socket->readAll();
    for (;;) {
        if (buffer.startsWith(kFind)) {
            buffer.remove(0, kFind.size());
            char reply[4];
            qToBigEndian<quint32>(ReplyValue, reply);
            socket->write(reply, 4);
            socket->flush();
            continue;
        }
        if (buffer.startsWith(kOpen)) {
            // The header is 8 bytes, the four letters of kOpen directly followed by the length; a
            // 10-byte path makes an 18-byte message.
            if (buffer.size() < 8)
                break;
            const quint32 length = qFromBigEndian<quint32>(buffer.constData() + 4);
            if (length > quint32(kMaxPathBytes)) {
                socket->abort();
                return;
            }
            if (buffer.size() < 8 + qsizetype(length))
                break;
            const QString path = QString::fromUtf8(buffer.mid(8, length));
            buffer.remove(0, 8 + length);
            // The acknowledgement goes out before fileReceived is emitted, so it tells the sender
            // that the path arrived, not that the file was opened.
            socket->write(kOk);
            socket->flush();
            // Opening the file may show dialogs: let it run from the event loop, after this
            // socket is done with.
            QMetaObject::invokeMethod(this, [this, path] { emit fileReceived(path); }, Qt::QueuedConnection);
            continue;
        }
        // Leftovers stay only while they can still grow into a command: "FI" or "OP" waits for
        // more bytes, "FX" ends the connection.
        if (!buffer.isEmpty() && !kFind.startsWith(buffer) && !kOpen.startsWith(buffer.left(kOpen.size()))) {
            socket->abort();
            return;
        }
        break;
    }
    socket->setProperty("tessalyBuffer", buffer);
}

bool SingleInstance::isRunning(const QString& serverName, int waitMs)
{
    QLocalSocket socket;
    const bool found = findRunningCopy(socket, resolvedName(serverName), waitMs);
    socket.abort();
    return found;
}

bool SingleInstance::handOff(const QString& path, const QString& serverName, int waitMs)
{
    QLocalSocket socket;
    if (!findRunningCopy(socket, resolvedName(serverName), waitMs))
        return false;
    const QByteArray data = QFileInfo(path).absoluteFilePath().toUtf8();
    QByteArray message = kOpen;
    char length[4];
    // The length counts UTF-8 bytes, not characters: "/tmp/é" has 6 characters but is sent as 7.
    qToBigEndian<quint32>(quint32(data.size()), length);
    message.append(length, 4);
    message.append(data);
    socket.write(message);
    if (!socket.waitForBytesWritten(waitMs))
        return false;
    QByteArray ack;
    const bool ok = readExactly(socket, kOk.size(), waitMs, &ack) && ack == kOk;
    socket.disconnectFromServer();
    return ok;
}
