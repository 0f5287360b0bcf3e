#pragma once

#include "session/EmptyStateApp.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <optional>

namespace platform {
class ViewController;
}

// The description of one page shown in place of a list, and how each of its parts is drawn:
// texts come from the string tables of the current language, images from the app's images.
struct ConfigurationEmptyState {
    // A text with the one font and colour it is drawn in, over the whole text.
    struct AttributedText {
        QString text;
        QFont font;
        QColor color;
    };
    enum class ControlState { Normal, Highlighted, Disabled, Selected };

    EmptyStateApp app = EmptyStateApp::noInternet;
    bool isLoading = false;
    // The page's image, and the stem of the button's "_normal" / "_highlight" backgrounds.
    std::optional<QString> imageStringName;
    // The screen that owns the page; not kept alive by it.
    QPointer<platform::ViewController> controller;
    // The detail of an otherIssue page, shown as it stands (not a string-table key).
    std::optional<QString> otherIssues;

    std::optional<AttributedText> titleLabelString() const;
    std::optional<AttributedText> detailLabelString() const;
    AttributedText buttonTitle() const;
    // The named background for the state, null when there is no name or no such image.
    // It is drawn stretched with buttonCapInsets() kept whole.
    QPixmap buttonBackgroundImage(ControlState state) const;
    // The name buttonBackgroundImage() loads for a state; none without imageStringName.
    std::optional<QString> buttonBackgroundImageName(ControlState state) const;
    static QMargins buttonCapInsets() { return QMargins(10, 10, 10, 10); }

    // The look of the three kinds of text.
    static QFont titleFont();
    static QColor titleColor();
    static QFont detailFont(bool bold);
    static QColor detailColor();
    static QFont buttonFont();
    static QColor buttonColor();
};
