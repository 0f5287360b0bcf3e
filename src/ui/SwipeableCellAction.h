#pragma once

#include "platform/ui/AttributedString.h"

#include <QColor>
#include <QPixmap>

#include <functional>
#include <optional>

// One button a swipeable cell uncovers: an optional icon over an optional title on a
// coloured card, running its callback when tapped.
struct SwipeableCellAction {
    std::optional<platform::AttributedString> title;
    QPixmap image;
    QColor backgroundColor;
    std::function<void()> action;
    qreal width = 70;
    qreal height = 113;
    qreal verticalSpace = 6;

    SwipeableCellAction() = default;
    SwipeableCellAction(std::optional<platform::AttributedString> title, QPixmap image, QColor backgroundColor,
                        std::function<void()> action)
        : title(std::move(title)), image(std::move(image)), backgroundColor(std::move(backgroundColor)),
          action(std::move(action))
    {
    }
};
