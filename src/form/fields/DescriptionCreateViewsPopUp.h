#pragma once

#include "platform/ui/AttributedString.h"
#include "platform/ui/ViewController.h"

#include <optional>

class QTextEdit;

namespace platform {
class AlertController;
}

// A field's description inside an alert: read-only, selectable, centred text in the
// 16-pixel system face (the description's colours and links stay), as high as the text up
// to what the alert allows, scrolling beyond that.
class DescriptionCreateViewsPopUp : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr int maximumShownHeight = 420;

    explicit DescriptionCreateViewsPopUp(QObject *parent = nullptr);

    std::optional<platform::AttributedString> descriptionString;
    QTextEdit *textView() const { return textView_; }

    // Puts a pop-up showing description into alert as its content.
    static void setDescriptionContent(platform::AlertController *alert,
                                      const std::optional<platform::AttributedString> &description);

protected:
    QWidget *loadView() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitHeight();
    QTextEdit *textView_;
};
