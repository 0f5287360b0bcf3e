#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QFile;

namespace platform {

// A request body: bytes in memory and files streamed from disk, one after the other. The
// network layer reads it once from its first byte to its last; it goes back to the start
// only when its owner says so at that moment (a redirect the owner has judged and that must
// carry the body again). Any other going back, a connection dropped on the way that the
// network layer would quietly send again, is refused, and the request fails instead:
// sending it again is the user's choice.
class RequestBody : public QIODevice {
    Q_OBJECT
public:
    // Asked on each going back once reading has begun; true lets that one go back.
    using RewindRule = std::function<bool()>;

    explicit RequestBody(QObject *parent = nullptr);
    ~RequestBody() override;

    // Pieces in the order they go; before open().
    void appendBytes(const QByteArray &bytes);
    // False when the file cannot be read.
    bool appendFile(const QString &path);
    void setRewindRule(RewindRule rule) { rule_ = std::move(rule); }
    // How many times the body went back to its start after being read.
    int rewinds() const { return rewinds_; }

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return false; }
    qint64 size() const override { return size_; }
    bool seek(qint64 pos) override;
    bool reset() override { return seek(0); }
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
    bool moveTo(qint64 pos);

    std::vector<Piece> pieces_;
    std::size_t current_ = 0;
    qint64 offsetInCurrent_ = 0;
    qint64 size_ = 0;
    qint64 read_ = 0;
    RewindRule rule_;
    int rewinds_ = 0;
};

} // namespace platform
