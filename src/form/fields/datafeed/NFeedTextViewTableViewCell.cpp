#include "form/fields/datafeed/NFeedTextViewTableViewCell.h"

#include "form/fields/datafeed/NFeedOptionLabel.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/AttributedHtml.h"
#include "platform/ui/DesktopHandoff.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/NamedColors.h"
#include "ui/WebviewController.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>

using platform::AttributedString;

QString NFeedTextViewTableViewCell::markGlyph(bool checked, bool isMultiple)
{
    if (isMultiple)
        return checked ? QStringLiteral("chosen-multiple") : QStringLiteral("not-chosen-multiple");
    return checked ? QStringLiteral("chosen-single") : QStringLiteral("not-chosen-single");
}

NFeedTextViewTableViewCell::NFeedTextViewTableViewCell(QWidget *parent)
    : platform::TableViewCell(Style::Default, cellIdentifier(), parent), textView_(new QLabel),
      checkBoxImage_(new QLabel)
{
    textView_->setObjectName(QStringLiteral("textView"));
    textView_->setWordWrap(true);
    textView_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Followed here rather than by the label, which would hand any scheme to the desktop.
    textView_->setOpenExternalLinks(false);
    connect(textView_, &QLabel::linkActivated, this, [](const QString &link) { openLink(link); });
    // The row is the Tab stop and what a screen reader reads; the text takes no focus.
    textView_->setFocusPolicy(Qt::NoFocus);
    textView_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    textView_->installEventFilter(this);
    connect(textView_, &QLabel::linkHovered, this, [this](const QString &link) { hoveredLink_ = link; });

    checkBoxImage_->setObjectName(QStringLiteral("checkBoxImage"));
    checkBoxImage_->setFixedSize(markSide, markSide);
    checkBoxImage_->setAttribute(Qt::WA_TranslucentBackground);
    // The mark tells the eye only: the row tells a screen reader whether it is checked.
    platform::Accessibility::setDecorative(checkBoxImage_);

    // The mark says which rows are chosen; the row keeps its own background.
    setSelectionStyle(SelectionStyle::None);
    auto *row = new QHBoxLayout(contentView());
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(textView_, 1);
    row->addWidget(checkBoxImage_, 0, Qt::AlignVCenter);
    setChecked(false, true);
}

bool NFeedTextViewTableViewCell::openLink(const QString &link)
{
    // Web, mail and telephone addresses only, and only what their programs need: the door's.
    return platform::DesktopHandoff::openOnDesktop(QUrl(link, QUrl::StrictMode));
}

void NFeedTextViewTableViewCell::setOptionText(const AttributedString &text)
{
    AttributedString shown = text;
    NFeedOptionLabel::restyle(shown);
    textView_->setTextFormat(Qt::RichText);
    textView_->setText(shown.isEmpty() ? QString() : platform::AttributedHtml::of(shown));
}

void NFeedTextViewTableViewCell::setPlainText(const QString &text)
{
    textView_->setTextFormat(Qt::PlainText);
    textView_->setText(text);
}

void NFeedTextViewTableViewCell::setChecked(bool checked, bool isMultiple)
{
    checked_ = checked;
    setSelected(checked, false);
    checkBoxImage_->setPixmap(platform::IconGlyphs::pixmap(
        markGlyph(checked, isMultiple), QSize(markSide, markSide),
        platform::NamedColors::color(QStringLiteral("SecondaryColor"))));
    checkBoxImage_->setProperty("checked", checked);
    platform::Accessibility::setChecked(this, checked);
}

void NFeedTextViewTableViewCell::prepareForReuse()
{
    platform::TableViewCell::prepareForReuse();
    textClicked = nullptr;
    hoveredLink_.clear();
}

bool NFeedTextViewTableViewCell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != textView_)
        return platform::TableViewCell::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    // A link is the label's to follow.
    if (!hoveredLink_.isEmpty())
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton
        && textView_->rect().contains(mouse->position().toPoint()) && textClicked) {
        // The list may fill this cell anew while it answers, callback included.
        const std::function<void(bool)> clicked = textClicked;
        clicked(true);
    }
    return true;
}
