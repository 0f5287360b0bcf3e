#pragma once

#include "platform/ui/ViewController.h"

#include <QString>

namespace platform {
class MediaPlayerView;
}

// A video or a recording on this machine played inside the app from its first moment,
// titled with the file's name and closed by "back", which stops it. Without the app's player
// module the screen says the file cannot be played here.
class MediaPlayerScreen : public platform::ViewController {
    Q_OBJECT
public:
    MediaPlayerScreen(const QString &filePath, bool showsPicture, QObject *parent = nullptr);

    // Presents the player for file from presenter, behind a "back" bar; nothing without a
    // presenter or a local file. Answers whether it was presented.
    static bool present(const QUrl &file, bool showsPicture, platform::ViewController *presenter);

    QString filePath() const { return filePath_; }
    // The playing; null until the screen is shown.
    platform::MediaPlayerView *player() const { return player_; }

protected:
    QWidget *loadView() override;

private:
    QString filePath_;
    bool showsPicture_;
    platform::MediaPlayerView *player_ = nullptr;
};
