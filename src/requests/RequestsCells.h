#pragma once

#include "platform/ui/DragHandover.h"
#include "site/RequestDataHolder.h"
#include "ui/SwipeableTableViewCell.h"

#include <QPixmap>
#include <QPointer>

#include <functional>
#include <optional>

class CustomImageView;
class QLabel;
class QPushButton;

namespace platform {
class SRCopyableLabel;
}

// One row of the requests list: the request type's icon, the summary, the key, the
// reporter and the status lozenge on a card with rounded right-hand corners, a comment
// button and a disclosure arrow; swiped left it uncovers the row's actions.
//
// The cell keeps no record: the list fills every outlet and both callbacks anew each
// time it hands the cell out for a row.
class RequestsCells : public SwipeableTableViewCell {
    Q_OBJECT
public:
    static QString reuseIdentifier() { return QStringLiteral("cell"); }
    // The row's fixed height: the swipe actions' 113 and a gap below the card.
    static constexpr int rowHeight = 125;
    static constexpr int cornerRadius = 8;

    explicit RequestsCells(QWidget *parent = nullptr);

    QWidget *transitionView = nullptr;
    QLabel *reporterImage = nullptr;
    platform::SRCopyableLabel *labelTitleRequests = nullptr;
    CustomImageView *imageViewRequests = nullptr;
    QLabel *reporterName = nullptr;
    QLabel *transitionType = nullptr;
    QPointer<platform::SRCopyableLabel> issueKey;
    QWidget *backView = nullptr;
    QLabel *arrowImage = nullptr;
    QWidget *topLayerView = nullptr;
    QPushButton *addCommentButton = nullptr;

    // A tap on the status lozenge, and on the comment button.
    std::function<void()> onTransitionTapped;
    std::function<void()> onCommentTapped;

    // Shows a request: icon, texts and the open or resolved look (of a cloud site or a
    // server site). Callbacks, actions and the top layer are the list's.
    void show(const RequestDataHolder &record, bool cloudSite);

    // The lozenge's colours: text and ground.
    void setStatusColors(const QColor &text, const QColor &ground);
    QColor statusBackground() const { return statusGround_; }
    // While a transition of the row's request is on its way the lozenge waits: it takes no
    // taps and shows dimmed, as the request screen's status row does.
    void setStatusWaits(bool waits);
    // The layer over the card that marks the row whose request the detail column shows.
    void setTopLayerColor(const QColor &color);
    QColor topLayerColor() const { return topLayer_; }

    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void awakeFromNib();

    QColor statusGround_;
    QPixmap openAvatar_;
    QPixmap resolvedAvatar_;
    QColor topLayer_ = Qt::transparent;
    // The lozenge takes its own taps; a press on it that moves swipes the row.
    std::optional<platform::DragHandover> statusHandover_;
};
