#pragma once

#include "platform/ui/AttributedString.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class CustomImageView;
class QLabel;

namespace platform {
class SRCopyableLabel;
}

namespace Ui {
class DetailSingleItem;
}

// One field of the request: its title (the user can copy it) above its value, read only,
// with an optional avatar left of the title and a thin line below. A title that is the
// localised "status" shows its value in bold.
class DetailSingleItem : public QWidget {
    Q_OBJECT
public:
    // The avatar sits this far in front of the title when there is one.
    static constexpr int avatarSpacing = 33;

    // attributedContent wins over content. Without keepsAttributes the attributed value is
    // shown in the body's own font and colour, trimmed of surrounding blanks. imageString:
    // none hides the avatar, an empty text shows the default picture, any other text is the
    // avatar's address.
    DetailSingleItem(const std::optional<QString> &content,
                     const std::optional<platform::AttributedString> &attributedContent,
                     const std::optional<QString> &title, const std::optional<QString> &imageString,
                     bool keepsAttributes, QWidget *parent = nullptr);
    ~DetailSingleItem() override;

    QWidget *contentView() const;
    platform::SRCopyableLabel *labelFieldTitle() const;
    CustomImageView *imageView() const;
    QLabel *labelFieldContent() const;
    // The space between the title and the row's leading edge.
    int constraintFromLabelToView() const;
    // The value as shown, with its attributes.
    const platform::AttributedString &shownContent() const { return shown_; }
    // The avatar address as finally used.
    std::optional<QString> imageString;

    // The avatar address the row loads: an address that names no size asks for the large PNG.
    static QString avatarAddress(const QString &address);

    // A tap anywhere on the row reports contentTapped(); the value stops being selectable.
    void setTappable(bool tappable);
    bool isTappable() const { return tappable_; }

signals:
    void contentTapped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showContent(const platform::AttributedString &text, bool rich);
    void setConstraintFromLabelToView(int space);

    std::unique_ptr<Ui::DetailSingleItem> ui_;
    QWidget *content_ = nullptr;
    platform::AttributedString shown_;
    bool tappable_ = false;
    bool pressed_ = false;
};
