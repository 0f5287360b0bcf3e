#include "platform/core/OneShotBody.h"

#include <QFile>

#include <cstring>

namespace platform {

OneShotBody::OneShotBody(QObject *parent) : QIODevice(parent) {}

OneShotBody::~OneShotBody() = default;

void OneShotBody::appendBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    Piece piece;
    piece.bytes = bytes;
    piece.size = bytes.size();
    size_ += piece.size;
    pieces_.push_back(std::move(piece));
}

bool OneShotBody::appendFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return false;
    Piece piece;
    piece.size = file->size();
    piece.file = std::move(file);
    size_ += piece.size;
    pieces_.push_back(std::move(piece));
    return true;
}

bool OneShotBody::open(OpenMode mode)
{
    if ((mode & QIODevice::WriteOnly) != 0)
        return false;
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

void OneShotBody::close()
{
    for (Piece &piece : pieces_)
        if (piece.file)
            piece.file->close();
    QIODevice::close();
}

bool OneShotBody::seek(qint64 pos)
{
    if (pos != read_)
        return false;
    return QIODevice::seek(pos);
}

bool OneShotBody::reset()
{
    // Nothing has gone yet: standing at the start is no going back.
    return read_ == 0 && QIODevice::reset();
}

bool OneShotBody::atEnd() const { return read_ >= size_; }

qint64 OneShotBody::readData(char *data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize && current_ < pieces_.size()) {
        Piece &piece = pieces_[current_];
        const qint64 left = piece.size - offsetInCurrent_;
        if (left <= 0) {
            ++current_;
            offsetInCurrent_ = 0;
            continue;
        }
        const qint64 want = qMin(left, maxSize - done);
        qint64 got = 0;
        if (piece.file) {
            got = piece.file->read(data + done, want);
            if (got < 0)
                return done > 0 ? done : -1;
            if (got == 0) {
                // The file shrank under us: what is promised cannot be sent.
                return done > 0 ? done : -1;
            }
        } else {
            memcpy(data + done, piece.bytes.constData() + offsetInCurrent_, size_t(want));
            got = want;
        }
        offsetInCurrent_ += got;
        done += got;
    }
    read_ += done;
    return done;
}

} // namespace platform
