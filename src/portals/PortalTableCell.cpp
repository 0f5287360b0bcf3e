/*
 * Draws one row of a portal list as a coloured card with a picture, a name and a small accessory
 * image. The constructor builds the widgets once; showRow then fills them for each row, and
 * prepareForReuse empties the name and picture in between. rowKind picks one of five looks from
 * the row's type and link, and showRow turns that look into images and a card colour. Both colour
 * setters record the colour and rewrite the matching style sheet.
 */
#include "portals/PortalTableCell.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "site/PortalDataHolder.h"
#include "ui/CustomImageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
constexpr int imageSize = 36;
constexpr int accessorySize = 16;

enum class RowKind { Link, Heading, Category, Web, Portal };

// The look of a row; a tap decides by the link first (see the screens' openRow).
RowKind rowKind(const PortalDataHolder &row)
{
    // A missing type or link counts as empty, so a row with neither ends up as a Heading.
    const QString type = row.type.value_or(QString());
    const QString link = row.link.value_or(QString());
    // The order of these tests decides the look. Type "LINK" wins even when the address contains
    // the category path, and a "JSD" row whose link is "/plugins/servlet/desk/category/7" is a
    // Category, not a Portal.
    if (type == u"LINK")
        return RowKind::Link;
    if (link.contains(PortalTableCell::categoryPath()))
        return RowKind::Category;
    if (!link.isEmpty())
        return RowKind::Web;
    // Only rows without a link get here, so "JSD" makes a Portal just when there is no address.
    return type == u"JSD" ? RowKind::Portal : RowKind::Heading;
}

QPixmap rowImage(const QString &name, int size) { return platform::Images::pixmap(name, QSize(size, size)); }
} // namespace

const QString &PortalTableCell::categoryPath()
{
    static const QString path = QStringLiteral("/plugins/servlet/desk/category/");
    return path;
}

PortalTableCell::PortalTableCell(QWidget *parent) : platform::TableViewCell(Style::Default, identifier(), parent)
{
    setSelectionStyle(SelectionStyle::None);
    auto *outer = new QVBoxLayout(contentView());
    outer->setContentsMargins(0, 6, 0, 6);

    mainBackView = new QWidget(contentView());
    // The style sheets select by this object name, which keeps the card's border and background
    // off its child widgets.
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
    // Without this the label would guess the format, and a name containing tags could be rendered
    // as rich text.
    portalName->setTextFormat(Qt::PlainText);
    portalName->setWordWrap(true);
    portalName->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Bold"), 15));
    portalName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(portalName, 1, Qt::AlignVCenter);

    accessoryImage = new QLabel(content);
    accessoryImage->setObjectName(QStringLiteral("accessoryImage"));
    // The fixed size holds the column open when a heading clears the image, so names wrap at the
    // same width in every kind of row.
    accessoryImage->setFixedSize(accessorySize, accessorySize);
    platform::Accessibility::setDecorative(accessoryImage);
    row->addWidget(accessoryImage, 0, Qt::AlignVCenter);

    topLayerView = new QWidget(mainBackView);
    topLayerView->setObjectName(QStringLiteral("topLayerView"));
    // The layer covers the whole card, so mouse events must pass through it to the content below.
    topLayerView->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    topLayerView->setAttribute(Qt::WA_StyledBackground, true);
    // The first widget added becomes the layout's current one, and StackAll keeps that one in
    // front. Adding the content first would put the tint behind it.
    stack->addWidget(topLayerView);
    stack->addWidget(content);
    // Needs portalName and mainBackView to exist already, since setCardColor styles both.
    setCardColor(platform::NamedColors::color(QStringLiteral("MainColor")));
    setTopLayerColor(Qt::transparent);
}

void PortalTableCell::showRow(const PortalDataHolder &row)
{
    portalName->setText(row.projectName.value_or(QString()));
    switch (rowKind(row)) {
    case RowKind::Link:
    case RowKind::Web:
        portalImage->setImage(rowImage(QStringLiteral("linkIcon"), imageSize).toImage());
        setCardColor(platform::NamedColors::color(QStringLiteral("ResolvedTextInActivityColor")));
        accessoryImage->setPixmap(rowImage(QStringLiteral("linkArrowRight"), accessorySize));
        break;
    case RowKind::Heading:
        portalImage->setImage(rowImage(QStringLiteral("headset"), imageSize).toImage());
        setCardColor(platform::NamedColors::color(QStringLiteral("SecondaryColor")));
        // prepareForReuse leaves the accessory alone, so a heading must remove an arrow left by an
        // earlier row.
        accessoryImage->clear();
        break;
    case RowKind::Category:
        portalImage->setImage(rowImage(QStringLiteral("headset"), imageSize).toImage());
        setCardColor(platform::NamedColors::color(QStringLiteral("SecondaryColor")));
        accessoryImage->setPixmap(rowImage(QStringLiteral("rightArrow"), accessorySize));
        break;
    case RowKind::Portal:
        // No picture is set here: a portal relies on prepareForReuse having emptied the view.
        setCardColor(platform::NamedColors::color(QStringLiteral("MainColor")));
        accessoryImage->setPixmap(rowImage(QStringLiteral("rightArrow"), accessorySize));
        break;
    }
    // The picture above (none for a portal) stays until the logo arrives; a logo that cannot
    // be had shows the view's own placeholder.
    if (row.logoUrl)
        portalImage->loadImage(*row.logoUrl);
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
    // HexArgb keeps the alpha: transparent becomes "#00000000", while the plain name "#000000"
    // would cover the card in black. Neither showRow nor prepareForReuse resets this colour, so it
    // lasts until the next call.
    topLayerView->setStyleSheet(QStringLiteral("#topLayerView { background-color: %1; border-radius: 8px; }")
                                    .arg(color.name(QColor::HexArgb)));
}

void PortalTableCell::prepareForReuse()
{
    platform::TableViewCell::prepareForReuse();
    portalName->clear();
    // Back to a fresh cell's empty picture, so a portal without a logo neither keeps the logo
    // of the row shown before nor takes that logo when its answer comes late.
    portalImage->setImage(QImage());
}
