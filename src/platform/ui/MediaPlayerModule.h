#pragma once

#include <QString>
#include <QtPlugin>

class QWidget;

namespace platform {

// The entry of the player module, which plays videos and recordings with Qt Multimedia.
// Only this header is shared by the app and the module, so it holds no Qt Multimedia type.
class MediaPlayerModule {
public:
    virtual ~MediaPlayerModule() = default;

    // A child of parent that starts playing the file at path at once and stops when it goes;
    // it shows the pictures when showsPicture, else only the controls of a sound.
    virtual QWidget *createPlayer(const QString &path, bool showsPicture, QWidget *parent) = 0;
    // How far a player made by createPlayer has played, in milliseconds; -1 for another widget.
    virtual qint64 position(const QWidget *player) = 0;
    // Why a player made by createPlayer cannot play; empty while it can.
    virtual QString error(const QWidget *player) = 0;
};

} // namespace platform

#define KelvaronMediaPlayerModule_iid "org.kelvaron.platform.MediaPlayerModule/1"
Q_DECLARE_INTERFACE(platform::MediaPlayerModule, KelvaronMediaPlayerModule_iid)
