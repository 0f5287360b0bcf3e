/*
 * Lets a second start pass JSON messages to the first over a local socket. The running side calls
 * listen(), which probes the path before it takes it over; accept() then ties each connection to
 * readFrom(), which collects bytes until takeMessages() can cut whole lines out of them. The
 * sending side uses only sendToRunning(), which blocks and needs no event loop. The unfinished
 * line and the overflow mark of a connection live on its socket as dynamic properties, so
 * connections do not mix.
 */
#include "platform/core/SingleInstance.h"

#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include "platform/core/AppPaths.h"
#include "platform/core/MessagingLog.h"

namespace platform {

namespace {
const char *kBufferProperty = "kelvaronBuffer";
const char *kOverflowProperty = "kelvaronOverflow";
} // namespace

SingleInstance::SingleInstance(QString socketPath, QObject *parent) : QObject(parent), path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() { close(); }

QString SingleInstance::defaultSocketPath(const AppPaths &paths)
{
    return paths.runtimeDir() + QStringLiteral("/instance.socket");
}

bool SingleInstance::sendToRunning(const QList<Json> &messages, int timeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(path_);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray data;
    for (const Json &message : messages) {
        data += message.dump();
        data += '\n';
    }
    // With no messages to send, the connection alone makes the result true.
    if (!data.isEmpty()) {
        socket.write(data);
        // write() only queues the bytes; with no event loop running, these waits are what pushes
        // them out.
        while (socket.bytesToWrite() > 0) {
            if (!socket.waitForBytesWritten(timeoutMs))
                return false;
        }
    }
    socket.disconnectFromServer();
    // With nothing left to send, the socket may be unconnected already and there is nothing to
    // wait for.
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

bool SingleInstance::listen()
{
    // A repeated call keeps the present server and reports success.
    if (isListening())
        return true;
    if (path_.isEmpty())
        return false;
    AppPaths::ensurePrivateDir(QFileInfo(path_).absolutePath());
    // Someone answering on the path is the running instance. Otherwise any file there is a
    // crashed one's leftover: listening with access options replaces it.
    {
        QLocalSocket probe;
        probe.connectToServer(path_);
        // The probe sends nothing, so the instance that answers sees an empty connection and emits
        // no message for it.
        if (probe.waitForConnected(500)) {
            probe.abort();
            return false;
        }
    }
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path_)) {
        // One more try after removing whatever still occupies the path; a second failure is final.
        QLocalServer::removeServer(path_);
        if (!server->listen(path_)) {
            qCWarning(lcPlatformMessaging) << "cannot listen on the local socket:" << server->errorString();
            delete server;
            return false;
        }
    }
    server_ = server;
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

bool SingleInstance::isListening() const { return server_ && server_->isListening(); }

void SingleInstance::close()
{
    if (!server_)
        return;
    server_->close();
    // The accepted sockets are children of the server and are deleted with it.
    delete server_;
    server_ = nullptr;
}

void SingleInstance::accept()
{
    // One newConnection may stand for several waiting sockets, so the queue is drained. server_ is
    // tested on each turn because close() sets it to null.
    while (QLocalSocket *socket = server_ ? server_->nextPendingConnection() : nullptr) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket, false); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readFrom(socket, true);
            socket->deleteLater();
        });
        // Data that came with the connection itself.
        if (socket->bytesAvailable() > 0)
            readFrom(socket, false);
        // A sender that has already left emitted disconnected before the connect above, so that
        // handler will not run; its last line is read and the socket released here.
        if (socket->state() == QLocalSocket::UnconnectedState) {
            readFrom(socket, true);
            socket->deleteLater();
        }
    }
}

void SingleInstance::readFrom(QLocalSocket *socket, bool final)
{
    // After an overflow further bytes are read only to be thrown away.
    if (socket->property(kOverflowProperty).toBool()) {
        if (socket->isOpen())
            socket->readAll();
        return;
    }
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    // The limit of 262144 bytes covers the kept remainder plus what was just read; lines already
    // handed on no longer count.
    if (buffer.size() > maxConnectionBytes) {
        qCWarning(lcPlatformMessaging) << "a local message was too long and was dropped";
        // Marked before abort(), which can emit disconnected at once and so enter readFrom()
        // again.
        socket->setProperty(kOverflowProperty, true);
        socket->setProperty(kBufferProperty, QByteArray());
        socket->abort();
        return;
    }
    const QList<Json> messages = takeMessages(buffer, final);
    // Stored before the signals go out, so a slot that runs an event loop does not get the same
    // lines parsed twice.
    socket->setProperty(kBufferProperty, buffer);
    for (const Json &message : messages)
        emit messageReceived(message);
}

QList<Json> SingleInstance::takeMessages(QByteArray &buffer, bool final)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype nl = buffer.indexOf('\n'); nl >= 0; nl = buffer.indexOf('\n', start)) {
        lines.append(buffer.mid(start, nl - start));
        start = nl + 1;
    }
    // For {"a":1} followed by a newline and {"b" the newline is at 7, start becomes 8 and {"b"
    // stays for the next read.
    buffer = buffer.mid(start);
    if (final && !buffer.trimmed().isEmpty()) {
        lines.append(buffer);
        buffer.clear();
    }
    QList<Json> messages;
    for (const QByteArray &line : std::as_const(lines)) {
        if (line.trimmed().isEmpty())
            continue;
        bool ok = false;
        Json message = Json::parse(line, &ok);
        if (!ok || !message.isObject()) {
            qCWarning(lcPlatformMessaging) << "a local message that is not a JSON object was dropped";
            continue;
        }
        messages.append(std::move(message));
    }
    return messages;
}

} // namespace platform
