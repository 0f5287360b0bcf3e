/*
 * Shows a field's title with an arrow and opens its HTML value when clicked. A left release inside
 * the row leads to containerViewPressed, which has the presenting controller show the page and
 * keeps a guarded pointer to it. The HTML is read at that moment, so a change to htmlString shows
 * at the next tap.
 */
#include "details/DetailSingleItemWebView.h"

#include "details/DetailBlockBorder.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SRCopyableLabel.h"
#include "ui/HtmlValuePage.h"

#include "ui_DetailSingleItemWebView.h"

#include <QMouseEvent>
#include <QVBoxLayout>

DetailSingleItemWebView::DetailSingleItemWebView(const QString &title, const QString &html,
                                                 platform::ViewController *presenter, QWidget *parent)
    : QWidget(parent), htmlString(html), viewController(presenter), ui_(std::make_unique<Ui::DetailSingleItemWebView>())
{
    setObjectName(QStringLiteral("detailSingleItemWebView"));
    container_ = new QWidget(this);
    ui_->setupUi(container_);
    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(container_);
    ui_->labelFieldTitle->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 14));
    QPalette p = ui_->labelFieldTitle->palette();
    p.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("TitleTextColor")));
    ui_->labelFieldTitle->setPalette(p);
    ui_->labelFieldTitle->setText(title);
    ui_->chevron->setPixmap(platform::Images::pixmap(QStringLiteral("rightArrow"), QSize(16, 16)));
    // The arrow only says the row opens; the row's title names it.
    platform::Accessibility::setDecorative(ui_->chevron);
    setCursor(Qt::PointingHandCursor);
    DetailBlockBorder::add(this);
}

// Defaulted here because deleting ui_ needs the full generated class, which the header only
// declares.
DetailSingleItemWebView::~DetailSingleItemWebView() = default;

QWidget *DetailSingleItemWebView::containerView() const { return container_; }
platform::SRCopyableLabel *DetailSingleItemWebView::labelFieldTitle() const { return ui_->labelFieldTitle; }

void DetailSingleItemWebView::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Dragging off the row before letting go opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        containerViewPressed();
}

void DetailSingleItemWebView::containerViewPressed()
{
    // The row doesn't own its presenter; once that is destroyed the pointer is null and a tap does
    // nothing.
    if (!viewController)
        return;
    // A new tap replaces the pointer to the earlier page.
    page_ = HtmlValuePage::present(viewController, ui_->labelFieldTitle->text(), htmlString);
}

void DetailSingleItemWebView::goBack()
{
    // The dismissal goes to the presenter, not to page_, so it doesn't depend on a page having
    // been recorded.
    if (viewController)
        viewController->dismiss(true);
}
