#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QFile;

namespace platform {

// A request body read once, from its first byte to its last: bytes in memory and files
// streamed from disk, one after the other. It cannot go back, so the network layer cannot
// send it a second time on its own when a connection drops on the way; the request fails
// instead, and sending it again is the user's choice.
class OneShotBody : public QIODevice {
    Q_OBJECT
public:
    explicit OneShotBody(QObject *parent = nullptr);
    ~OneShotBody() override;

    // Pieces in the order they go; before open().
    void appendBytes(const QByteArray &bytes);
    // False when the file cannot be read.
    bool appendFile(const QString &path);

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    // Only where it already stands: a body that has begun to go out starts nowhere again.
    bool seek(qint64 pos) override;
    bool reset() override;
    bool atEnd() const override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct Piece {
        QByteArray bytes;
        std::unique_ptr<QFile> file;
        qint64 size = 0;
    };
    std::vector<Piece> pieces_;
    std::size_t current_ = 0;
    qint64 offsetInCurrent_ = 0;
    qint64 size_ = 0;
    qint64 read_ = 0;
};

} // namespace platform
