#pragma once

#include <QObject>
#include <QString>

#include "platform/core/Json.h"

class QLocalServer;
class QLocalSocket;

namespace platform {

class AppPaths;

// One running app per user. The first start listens on a local socket in the user's
// runtime folder (owner-only folder, owner-only socket); a later start hands what it was
// started with (a link, a push payload) to the running one and ends.
//
// Messages are JSON objects, one per line. A sender may pass several in one connection;
// each one arrives as messageReceived() on the main thread. Lines that are not JSON
// objects, and connections that send more than maxConnectionBytes, are dropped.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maxConnectionBytes = 256 * 1024;

    explicit SingleInstance(QString socketPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // "<runtime folder>/instance.socket"
    static QString defaultSocketPath(const AppPaths &paths);
    QString socketPath() const { return path_; }

    // Hands the messages to the instance that listens on the path; true when one took
    // them. Blocks for at most timeoutMs: meant for a second start, before its event loop.
    bool sendToRunning(const QList<Json> &messages, int timeoutMs = 2000) const;

    // Becomes the running instance. False when another instance answers on the path or the
    // socket cannot be made; a socket file left behind by a crashed instance is replaced.
    bool listen();
    bool isListening() const;
    void close();

    // The whole lines of buffer that are JSON objects, in order; buffer keeps the unfinished
    // last line, unless final (the sender is done), when that line is read too.
    static QList<Json> takeMessages(QByteArray &buffer, bool final);

signals:
    void messageReceived(const platform::Json &message);

private:
    void accept();
    void readFrom(QLocalSocket *socket, bool final);

    QString path_;
    QLocalServer *server_ = nullptr;
};

} // namespace platform
