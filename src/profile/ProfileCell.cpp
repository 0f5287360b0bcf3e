#include "profile/ProfileCell.h"

#include "platform/ui/Accessibility.h"

#include <QHBoxLayout>

ProfileCell::ProfileCell(QWidget *parent)
    : platform::TableViewCell(Style::Default, reuseIdentifierName(), parent)
{
    auto *row = new QHBoxLayout(contentView());
    row->setContentsMargins(16, 0, 8, 0);
    row->setSpacing(16);
    notificationImageView = new QLabel(contentView());
    notificationImageView->setObjectName(QStringLiteral("notificationImageView"));
    notificationImageView->setFixedSize(24, 24);
    // The row's text says what the icon shows.
    platform::Accessibility::setDecorative(notificationImageView);
    notificationLabel = new QLabel(contentView());
    notificationLabel->setObjectName(QStringLiteral("notificationLabel"));
    // Long titles of some languages take a second line rather than being cut.
    notificationLabel->setWordWrap(true);
    labelTextDetail = new QLabel(contentView());
    labelTextDetail->setObjectName(QStringLiteral("labelTextDetail"));
    labelTextDetail->hide();
    row->addWidget(notificationImageView);
    row->addWidget(notificationLabel, 1);
    row->addWidget(labelTextDetail);
}
