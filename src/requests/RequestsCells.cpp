/*
 * Builds one row of the requests list and paints its card, its marking layer and its status
 * lozenge by hand. The constructor makes and lays out the widgets once; show() then refills them
 * for a record, so a reused cell runs show() again and builds nothing. The colour setters only
 * store a value or change a palette and ask for a repaint, and eventFilter() reads that state when
 * the paint event comes. The same filter sorts presses on the lozenge into taps and drags.
 */
#include "requests/RequestsCells.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Color.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/SRCopyableLabel.h"
#include "requests/RequestRecords.h"
#include "site/Bundle.h"
#include "ui/CustomImageView.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kCardMargin = 6;
constexpr int kIcon = 40;

// Changes one role in a copy of the widget's palette and sets it back, so its other colours stay.
// QLabel draws its text in WindowText.
void textColour(QWidget *w, const QString &name)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, platform::NamedColors::color(name));
    w->setPalette(p);
}

// Square on the left, rounded on the right: the card reads as hanging off the list's edge.
QPainterPath cardShape(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - radius, r.top());
    // Qt counts arc angles anticlockwise from three o'clock, so 90 with a sweep of -90 runs
    // clockwise from the top to the right-hand side. With a width of 390 and a radius of 8, the
    // line before stops at 382 and the arc's box spans 374 to 390.
    path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(r.right(), r.bottom() - radius);
    path.arcTo(QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    return path;
}
} // namespace

RequestsCells::RequestsCells(QWidget *parent)
    : SwipeableTableViewCell(Style::Default, reuseIdentifier(), parent)
{
    awakeFromNib();
}

void RequestsCells::awakeFromNib()
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(platform::NamedColors::color(QStringLiteral("ScreenBackgroundColor")));
    setFixedHeight(rowHeight);

    QWidget *content = contentView();
    auto *outer = new QVBoxLayout(content);
    // In a content view as tall as the row, 125, the two margins of 6 leave the card 113, the
    // height the header gives for the swipe actions.
    outer->setContentsMargins(0, kCardMargin, 0, kCardMargin);
    backView = new QWidget(content);
    backView->setObjectName(QStringLiteral("backView"));
    // The filter paints the card, which spares a QWidget subclass with its own paintEvent().
    backView->installEventFilter(this);
    outer->addWidget(backView);

    auto *row = new QHBoxLayout(backView);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(10);
    imageViewRequests = new CustomImageView(backView);
    imageViewRequests->setObjectName(QStringLiteral("imageViewRequests"));
    imageViewRequests->setFixedSize(kIcon, kIcon);
    imageViewRequests->setRound(true);
    row->addWidget(imageViewRequests, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    labelTitleRequests = new platform::SRCopyableLabel(backView);
    labelTitleRequests->setObjectName(QStringLiteral("labelTitleRequests"));
    labelTitleRequests->setFont(platform::Fonts::named(QStringLiteral("Montserrat-SemiBold"), 14));
    labelTitleRequests->setWordWrap(true);
    labelTitleRequests->setTextFormat(Qt::PlainText);
    // With a width hint that is ignored, a long summary wraps inside the card instead of widening
    // the row.
    labelTitleRequests->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Two lines are reserved whatever the summary's length, so the key and status lines stand at
    // the same height in each row. The font must be set before this, since the height is measured
    // from it.
    labelTitleRequests->setFixedHeight(QFontMetrics(labelTitleRequests->font()).lineSpacing() * 2);
    labelTitleRequests->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    textColour(labelTitleRequests, QStringLiteral("TitleTextColor"));
    texts->addWidget(labelTitleRequests);

    auto *keyLine = new QHBoxLayout;
    keyLine->setSpacing(6);
    issueKey = new platform::SRCopyableLabel(backView);
    issueKey->setObjectName(QStringLiteral("issueKey"));
    issueKey->setFont(platform::Fonts::boldSystemFont(12));
    issueKey->setTextFormat(Qt::PlainText);
    textColour(issueKey, QStringLiteral("DescriptionTextColor"));
    keyLine->addWidget(issueKey);
    reporterImage = new QLabel(backView);
    reporterImage->setObjectName(QStringLiteral("reporterImage"));
    reporterImage->setFixedSize(14, 14);
    // The reporter's name stands beside the picture.
    platform::Accessibility::setDecorative(reporterImage);
    keyLine->addWidget(reporterImage);
    reporterName = new QLabel(backView);
    reporterName->setObjectName(QStringLiteral("reporterName"));
    reporterName->setFont(platform::Fonts::systemFont(12));
    reporterName->setTextFormat(Qt::PlainText);
    // Ignored together with the stretch of 1 below gives this label just the width that the key
    // and the picture leave, so a long text cannot push them aside.
    reporterName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    textColour(reporterName, QStringLiteral("DescriptionTextColor"));
    keyLine->addWidget(reporterName, 1);
    texts->addLayout(keyLine);

    auto *statusLine = new QHBoxLayout;
    statusLine->setSpacing(6);
    transitionView = new QWidget(backView);
    transitionView->setObjectName(QStringLiteral("transitionView"));
    transitionView->setCursor(Qt::PointingHandCursor);
    transitionView->installEventFilter(this);
    // The handover needs the widget, so it is made here and not with the member. eventFilter()
    // dereferences it unchecked on mouse events; keep this in the building step.
    statusHandover_.emplace(transitionView);
    // Maximum holds the lozenge to the width of its text and margins; the stretch after it takes
    // the rest of the line and keeps the comment button at the right.
    transitionView->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *lozenge = new QHBoxLayout(transitionView);
    lozenge->setContentsMargins(4, 3, 4, 3);
    transitionType = new QLabel(transitionView);
    transitionType->setObjectName(QStringLiteral("transitionType"));
    transitionType->setFont(platform::Fonts::boldSystemFont(11));
    transitionType->setTextFormat(Qt::PlainText);
    lozenge->addWidget(transitionType);
    statusLine->addWidget(transitionView, 0, Qt::AlignVCenter);
    statusLine->addStretch(1);
    addCommentButton = new QPushButton(backView);
    addCommentButton->setObjectName(QStringLiteral("addCommentButton"));
    addCommentButton->setAccessibleName(Bundle::localizedString(QStringLiteral("addComment")));
    addCommentButton->setFlat(true);
    addCommentButton->setFixedSize(32, 28);
    addCommentButton->setCursor(Qt::PointingHandCursor);
    addCommentButton->setIcon(platform::Images::icon(QStringLiteral("addCommentIcon")));
    addCommentButton->setIconSize(QSize(20, 20));
    addCommentButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(addCommentButton, &QPushButton::clicked, this, [this] {
        // Looked up at the click, so the list can change the callback for each row without
        // connecting again. Calling an empty std::function would throw.
        if (onCommentTapped)
            onCommentTapped();
    });
    statusLine->addWidget(addCommentButton, 0, Qt::AlignVCenter);
    texts->addLayout(statusLine);
    row->addLayout(texts, 1);

    arrowImage = new QLabel(backView);
    arrowImage->setObjectName(QStringLiteral("arrowImage"));
    arrowImage->setPixmap(platform::Images::pixmap(QStringLiteral("rightArrow"), QSize(16, 16)));
    arrowImage->setFixedSize(16, 16);
    platform::Accessibility::setDecorative(arrowImage);
    // A resolved row hides its arrow without moving its comment button.
    QSizePolicy arrowPolicy = arrowImage->sizePolicy();
    arrowPolicy.setRetainSizeWhenHidden(true);
    arrowImage->setSizePolicy(arrowPolicy);
    row->addWidget(arrowImage, 0, Qt::AlignVCenter);

    // In no layout, because it has to cover the whole card beneath the texts; the Resize branch of
    // eventFilter() gives it its geometry. It ignores the mouse, so taps on a marked row still
    // reach what lies under it.
    topLayerView = new QWidget(backView);
    topLayerView->setObjectName(QStringLiteral("topLayerView"));
    topLayerView->setAttribute(Qt::WA_TransparentForMouseEvents);
    topLayerView->installEventFilter(this);
}

void RequestsCells::show(const RequestDataHolder &record, bool cloudSite)
{
    // The record's own icon address comes first, then its request type icon, then the default
    // picture. The last branch also replaces the picture a reused cell still holds, just as the
    // empty strings below replace old texts.
    if (record.iconUrl)
        imageViewRequests->loadImage(*record.iconUrl);
    else if (record.requestTypeIcon)
        imageViewRequests->loadRequestTypeIcon(*record.requestTypeIcon);
    else
        imageViewRequests->loadImage(QString(), QStringLiteral("defaultProject"));
    reporterName->setText(record.createdDate.value_or(QString()));
    transitionType->setText(RequestRecords::statusText(record));
    const bool resolved = RequestRecords::isResolved(record, cloudSite);
    arrowImage->setVisible(!resolved);
    // Both pictures are loaded together, so one null check answers for the two.
    if (resolvedAvatar_.isNull()) {
        // Drawn once per cell: a reused cell only swaps them.
        openAvatar_ = platform::Images::pixmap(QStringLiteral("avatar"), QSize(14, 14));
        resolvedAvatar_ = platform::Images::pixmap(QStringLiteral("resolvedAvatar"), QSize(14, 14));
    }
    reporterImage->setPixmap(resolved ? resolvedAvatar_ : openAvatar_);
    // The site's own lozenge colours for open and resolved requests.
    setStatusColors(platform::Color::fromHexString(resolved ? QStringLiteral("#006644") : QStringLiteral("#076bc5")),
                    platform::Color::fromHexString(resolved ? QStringLiteral("#e3fcef") : QStringLiteral("#caebff")));
    labelTitleRequests->setText(record.requestFieldValuesSummary.value_or(QString()));
    // issueKey is a QPointer and turns null if the label is destroyed, hence the check.
    if (issueKey)
        issueKey->setText(record.issueKey.value_or(QString()));
}

void RequestsCells::setStatusColors(const QColor &text, const QColor &ground)
{
    QPalette p = transitionType->palette();
    // Without a colour group this sets the active, inactive and disabled colours alike, so the
    // text keeps its colour while the lozenge waits and only the ground fades.
    p.setColor(QPalette::WindowText, text);
    transitionType->setPalette(p);
    statusGround_ = ground;
    transitionView->update();
}

void RequestsCells::setStatusWaits(bool waits)
{
    // Disabling alone does not stop taps, because an event filter still sees the mouse events of a
    // disabled widget. The release branch of eventFilter() therefore checks isEnabled() too.
    transitionView->setEnabled(!waits);
    transitionView->update();
}

void RequestsCells::setTopLayerColor(const QColor &color)
{
    topLayer_ = color;
    topLayerView->update();
}

QSize RequestsCells::sizeHint() const { return {390, rowHeight}; }

bool RequestsCells::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == backView && e->type() == QEvent::Paint) {
        QPainter painter(backView);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(cardShape(QRectF(backView->rect()), cornerRadius),
                         platform::NamedColors::color(QStringLiteral("SurfaceColor")));
        // Claiming the event skips backView's own painting; its children receive paint events of
        // their own and are drawn on top.
        return true;
    }
    if (watched == backView && e->type() == QEvent::Resize) {
        // Over the card's ground, under its texts: the marked row stays readable.
        topLayerView->setGeometry(backView->rect());
        topLayerView->lower();
    }
    if (watched == topLayerView && e->type() == QEvent::Paint) {
        // The default transparent colour has alpha 0, so an unmarked row draws nothing here.
        if (topLayer_.alpha() > 0) {
            QPainter painter(topLayerView);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(cardShape(QRectF(topLayerView->rect()), cornerRadius), topLayer_);
        }
        return true;
    }
    if (watched == transitionView) {
        if (e->type() == QEvent::Paint) {
            QPainter painter(transitionView);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            QColor ground = statusGround_;
            if (!transitionView->isEnabled())
                ground.setAlphaF(ground.alphaF() * 0.5);
            painter.setBrush(ground);
            painter.drawRoundedRect(QRectF(transitionView->rect()), 3, 3);
            return true;
        }
        // The lozenge takes its own taps instead of selecting the row; a press that moves
        // goes on to the row, which swipes. An event left unclaimed here goes up to it.
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            statusHandover_->pressed(static_cast<QMouseEvent *>(e));
            e->accept();
            return true;
        }
        if (e->type() == QEvent::MouseMove) {
            if (!statusHandover_->moved(static_cast<QMouseEvent *>(e)))
                return false;
            // Returning true keeps the move from the lozenge's own handler, while ignoring it
            // makes Qt offer it to the parent widget.
            e->ignore();
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(e);
            // Asked before the tap test, so a release that the handover claims never runs
            // onTransitionTapped.
            if (statusHandover_->released(mouse)) {
                e->ignore();
                return true;
            }
            // A tap is a left-button release inside an enabled lozenge. On one 60 wide, letting go
            // at x = 30 counts, while sliding off to x = 70 cancels it. The release is claimed in
            // both cases, so the row does not take it as its own tap.
            if (mouse->button() == Qt::LeftButton && transitionView->isEnabled()
                && transitionView->rect().contains(mouse->position().toPoint()) && onTransitionTapped)
                onTransitionTapped();
            return true;
        }
    }
    return SwipeableTableViewCell::eventFilter(watched, e);
}
