#pragma once

#include "platform/ui/ImageEditor.h"

namespace platform {

// A small editor drawn with QPainter, since Qt 6 has none: turn the picture a quarter,
// crop it to a dragged frame, draw on it with a pen, and undo step by step.
class PainterImageEditor : public ImageEditor {
public:
    void edit(QWidget *parent, const QImage &image, const Texts &texts, Edited done) override;
};

} // namespace platform
