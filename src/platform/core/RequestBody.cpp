#include "platform/core/RequestBody.h"

#include <QFile>

#include <cstring>

namespace platform {

RequestBody::RequestBody(QObject *parent) : QIODevice(parent) {}

RequestBody::~RequestBody() = default;

void RequestBody::appendBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    Piece piece;
    piece.bytes = bytes;
    piece.size = bytes.size();
    size_ += piece.size;
    pieces_.push_back(std::move(piece));
}

bool RequestBody::appendFile(const QString &path)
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

bool RequestBody::open(OpenMode mode)
{
    if ((mode & QIODevice::WriteOnly) != 0)
        return false;
    return QIODevice::open(mode | QIODevice::Unbuffered);
}

void RequestBody::close()
{
    for (Piece &piece : pieces_)
        if (piece.file)
            piece.file->close();
    QIODevice::close();
}

bool RequestBody::seek(qint64 pos)
{
    if (pos < 0 || pos > size_)
        return false;
    // Standing where it stands with bytes still to go, or moving before anything went, is no
    // going back; standing at the end is, since only sending again asks it there (a body with
    // no bytes, the one every write without a body has, is at its end from the start).
    const bool goingBack = pos == read_ ? read_ == size_ : read_ > 0;
    if (goingBack) {
        if (!rule_ || !rule_())
            return false;
        ++rewinds_;
    }
    return moveTo(pos) && QIODevice::seek(pos);
}

bool RequestBody::moveTo(qint64 pos)
{
    current_ = 0;
    offsetInCurrent_ = 0;
    qint64 left = pos;
    while (current_ < pieces_.size() && left >= pieces_[current_].size) {
        left -= pieces_[current_].size;
        ++current_;
    }
    if (current_ < pieces_.size()) {
        offsetInCurrent_ = left;
        if (pieces_[current_].file && !pieces_[current_].file->seek(left))
            return false;
    }
    for (std::size_t i = current_ + 1; i < pieces_.size(); ++i)
        if (pieces_[i].file && !pieces_[i].file->seek(0))
            return false;
    read_ = pos;
    return true;
}

bool RequestBody::atEnd() const { return read_ >= size_; }

qint64 RequestBody::readData(char *data, qint64 maxSize)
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
            // A file that shrank under us cannot give what the length promised.
            if (got <= 0)
                return done > 0 ? done : -1;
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
