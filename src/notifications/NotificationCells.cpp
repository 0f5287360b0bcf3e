#include "notifications/NotificationCells.h"

#include "platform/ui/Color.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/SRCopyableLabel.h"
#include "ui/CustomImageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

namespace {
constexpr int kLineInset = 16;
constexpr int kAvatar = 40;

void notificationCellsColour(QWidget *w, const QString &name)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, platform::NamedColors::color(name));
    w->setPalette(p);
}
} // namespace

NotificationCells::NotificationCells(QWidget *parent)
    : platform::TableViewCell(Style::Default, reuseIdentifier(), parent)
{
    setSelectionStyle(SelectionStyle::None);
    QWidget *content = contentView();
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 12, 0, 12);
    row->setSpacing(12);

    imageViewNotification = new CustomImageView(content);
    imageViewNotification->setObjectName(QStringLiteral("imageViewNotification"));
    imageViewNotification->setFixedSize(kAvatar, kAvatar);
    row->addWidget(imageViewNotification, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    labelNotificationName = new platform::SRCopyableLabel(content);
    labelNotificationName->setObjectName(QStringLiteral("labelNotificationName"));
    labelNotificationName->setFont(platform::Fonts::named(QStringLiteral("Montserrat-SemiBold"), 15));
    notificationCellsColour(labelNotificationName, QStringLiteral("TitleTextColor"));
    labelNotificationStatus = new platform::SRCopyableLabel(content);
    labelNotificationStatus->setObjectName(QStringLiteral("labelNotificationStatus"));
    labelNotificationStatus->setFont(platform::Fonts::systemFont(14));
    notificationCellsColour(labelNotificationStatus, QStringLiteral("CommentTextColor"));
    labelNotificationCreatedDate = new QLabel(content);
    labelNotificationCreatedDate->setObjectName(QStringLiteral("labelNotificationCreatedDate"));
    labelNotificationCreatedDate->setFont(platform::Fonts::systemFont(12));
    notificationCellsColour(labelNotificationCreatedDate, QStringLiteral("DescriptionTextColor"));
    for (QLabel *label : {static_cast<QLabel *>(labelNotificationName), static_cast<QLabel *>(labelNotificationStatus),
                          labelNotificationCreatedDate}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);

    bottomLine_ = new QWidget(this);
    bottomLine_->setAutoFillBackground(true);
    QPalette line = bottomLine_->palette();
    line.setColor(QPalette::Window, platform::Color::fromHexString(QStringLiteral("#cacaca"), 1));
    bottomLine_->setPalette(line);
    setTinted(false);
}

void NotificationCells::showTexts(const QString &title, const QString &message, const QString &createdDate)
{
    const std::pair<QLabel *, QString> shown[] = {{labelNotificationName, title},
                                                  {labelNotificationStatus, message},
                                                  {labelNotificationCreatedDate, createdDate}};
    for (const auto &[label, text] : shown) {
        label->setText(text);
        label->setHidden(text.isEmpty());
    }
}

void NotificationCells::setTinted(bool tinted)
{
    tinted_ = tinted;
    // The whole row takes the tint, not only the inset content.
    setBackgroundColor(tinted ? platform::NamedColors::color(QStringLiteral("TableCellsSelectionColor"))
                              : QColor(Qt::white));
}

int NotificationCells::heightForWidth(int width) const
{
    const int textWidth = qMax(40, width - 2 * kLineInset - kAvatar - 12);
    int height = 0;
    for (const QLabel *label : {static_cast<const QLabel *>(labelNotificationName),
                                static_cast<const QLabel *>(labelNotificationStatus), static_cast<const QLabel *>(labelNotificationCreatedDate)}) {
        if (label->text().isEmpty())
            continue;
        height += label->heightForWidth(textWidth) + 4;
    }
    return qMax(kAvatar, height) + 24 + 1;
}

void NotificationCells::resizeEvent(QResizeEvent *e)
{
    platform::TableViewCell::resizeEvent(e);
    bottomLine_->setGeometry(kLineInset, height() - 1, qMax(0, width() - 2 * kLineInset), 1);
    bottomLine_->raise();
}
