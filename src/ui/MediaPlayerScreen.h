#pragma once

#include "ui/FilePreviewScreen.h"

class QUrl;

namespace platform {
class MediaPlayerView;
}

// A video or a recording on this machine played inside the app from its first moment,
// titled with the file's name and closed by "back", which stops it. Without the app's player
// module the screen says the file cannot be played here.
class MediaPlayerScreen : public FilePreviewScreen {
    Q_OBJECT
public:
    MediaPlayerScreen(const QString &filePath, bool showsPicture, QObject *parent = nullptr);

    // Presents the player for file from presenter, behind a "back" bar; nothing without a
    // presenter or a local file. Answers whether it was presented.
    static bool present(const QUrl &file, bool showsPicture, platform::ViewController *presenter);

    // The playing; null until the screen is shown.
    platform::MediaPlayerView *player() const { return player_; }

protected:
    Content makeContent(QWidget *root) override;

private:
    bool showsPicture_;
    platform::MediaPlayerView *player_ = nullptr;
};
