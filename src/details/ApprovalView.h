#pragma once

#include "platform/ui/AttributedString.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class CustomImageView;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

namespace Ui {
class ApprovalView;
}

// One entry of the activity stream: the event's title and date beside the author's avatar
// (or a named picture), with the entry's further lines stacked below the title.
class ApprovalView : public QWidget {
    Q_OBJECT
public:
    // An entry without a picture starts its title this far from the view's leading edge,
    // its lines that far.
    static constexpr int titleInsetWithoutPicture = 8;
    static constexpr int stackInsetWithoutPicture = 16;

    ApprovalView(const platform::AttributedString &title, const std::optional<QString> &date,
                 const std::optional<QString> &avatarUrl, const std::optional<QString> &imageName,
                 QWidget *parent = nullptr);
    ~ApprovalView() override;

    QWidget *containerView() const;
    QLabel *labelTitle() const;
    QLabel *labelDate() const;
    CustomImageView *imageView() const;
    // Where callers append the entry's lines.
    QWidget *stackView() const;
    void addArrangedSubview(QWidget *line);

    // The leading distances of the title and of the stacked lines.
    int contraintFromTitleToView() const;
    int constraintFromStackViewToView() const;

private:
    std::unique_ptr<Ui::ApprovalView> ui_;
    QWidget *container_ = nullptr;
};
