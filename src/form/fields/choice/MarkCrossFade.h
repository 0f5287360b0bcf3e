#pragma once

#include <QPixmap>

class QLabel;

// A row mark that changes by fading from the old image into the new one (0.4 s), or at
// once while animations are off. A new change stops a fade still running.
class MarkCrossFade {
public:
    static constexpr int durationMs = 400;

    MarkCrossFade() = delete;

    static void show(QLabel *mark, const QPixmap &image, bool animated);
};
