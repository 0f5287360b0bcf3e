#pragma once

#include <QString>
#include <QWidget>

namespace platform {

class ModuleLoader;

// A video or a recording played from its first moment. The playing is the player module's,
// loaded with the first file played: a start that plays none never maps Qt Multimedia.
class MediaPlayerView : public QWidget {
    Q_OBJECT
public:
    enum class Outcome { Playing, ModuleMissing };

    explicit MediaPlayerView(QWidget *parent = nullptr);

    // Starts playing the file, with its pictures when showsPicture. Called once.
    Outcome open(const QString &path, bool showsPicture);
    // The module's player; null unless a file is played.
    QWidget *playerView() const { return player_; }
    // How far the file has played in milliseconds; -1 without a player.
    qint64 position() const;
    // Why the file cannot be played; empty while it can.
    QString error() const;

    // The module's loader: tests and packagers point it elsewhere.
    static ModuleLoader &loader();

private:
    QWidget *player_ = nullptr;
};

} // namespace platform
