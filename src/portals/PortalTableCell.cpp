#include "portals/PortalTableCell.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "ui/CustomImageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
constexpr int imageSize = 36;
constexpr int accessorySize = 16;
}

PortalTableCell::PortalTableCell(QWidget *parent) : platform::TableViewCell(Style::Default, identifier(), parent)
{
    setSelectionStyle(SelectionStyle::None);
    auto *outer = new QVBoxLayout(contentView());
    outer->setContentsMargins(0, 6, 0, 6);

    mainBackView = new QWidget(contentView());
    mainBackView->setObjectName(QStringLiteral("mainBackView"));
    mainBackView->setAttribute(Qt::WA_StyledBackground, true);
    outer->addWidget(mainBackView);

    auto *stack = new QStackedLayout(mainBackView);
    stack->setStackingMode(QStackedLayout::StackAll);
    auto *content = new QWidget(mainBackView);
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);

    portalImage = new CustomImageView(content);
    portalImage->setObjectName(QStringLiteral("portalImage"));
    portalImage->setFixedSize(imageSize, imageSize);
    row->addWidget(portalImage, 0, Qt::AlignVCenter);

    portalName = new QLabel(content);
    portalName->setObjectName(QStringLiteral("portalName"));
    portalName->setTextFormat(Qt::PlainText);
    portalName->setWordWrap(true);
    portalName->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 15));
    portalName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(portalName, 1, Qt::AlignVCenter);

    accessoryImage = new QLabel(content);
    accessoryImage->setObjectName(QStringLiteral("accessoryImage"));
    accessoryImage->setFixedSize(accessorySize, accessorySize);
    row->addWidget(accessoryImage, 0, Qt::AlignVCenter);

    topLayerView = new QWidget(mainBackView);
    topLayerView->setObjectName(QStringLiteral("topLayerView"));
    topLayerView->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    topLayerView->setAttribute(Qt::WA_StyledBackground, true);
    stack->addWidget(topLayerView);
    stack->addWidget(content);
    setCardColor(platform::NamedColors::color(QStringLiteral("MainColor")));
    setTopLayerColor(Qt::transparent);
}

void PortalTableCell::setCardColor(const QColor &color)
{
    card_ = color;
    // The border takes the card's colour, so a card reads as one shape on any background.
    mainBackView->setStyleSheet(QStringLiteral("#mainBackView { background-color: %1; border: 1px solid %1; "
                                               "border-radius: 8px; }")
                                    .arg(color.name(QColor::HexArgb)));
    const QColor text = Qt::white;
    portalName->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(text.name()));
}

void PortalTableCell::setTopLayerColor(const QColor &color)
{
    topLayer_ = color;
    topLayerView->setStyleSheet(QStringLiteral("#topLayerView { background-color: %1; border-radius: 8px; }")
                                    .arg(color.name(QColor::HexArgb)));
}

void PortalTableCell::prepareForReuse()
{
    platform::TableViewCell::prepareForReuse();
    // The picture stays: a portal row without a logo keeps what the cell showed before.
    portalName->clear();
}
