#pragma once

#include "platform/ui/TableViewCell.h"

#include <QColor>

class CustomImageView;
class QLabel;
struct PortalDataHolder;

// One row of the home tab: a rounded coloured card with the portal's picture, its name and
// an accessory mark. The screen decides the card's colours and images per row.
class PortalTableCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("portalTableCell"); }

    explicit PortalTableCell(QWidget *parent = nullptr);

    // The portal's logo, loaded with the session, or the row kind's picture.
    CustomImageView *portalImage = nullptr;
    QLabel *portalName = nullptr;
    QWidget *mainBackView = nullptr;
    // A layer over the card, coloured while the row is the marked one on a tablet.
    QWidget *topLayerView = nullptr;
    QLabel *accessoryImage = nullptr;

    // The address part that makes a row's link a category of the help centre.
    static const QString &categoryPath();

    // Name, card colour, pictures and logo of a row of the home tab or a category screen.
    void showRow(const PortalDataHolder &row);

    void setCardColor(const QColor &color);
    QColor cardColor() const { return card_; }
    void setTopLayerColor(const QColor &color);
    QColor topLayerColor() const { return topLayer_; }

    void prepareForReuse() override;

private:
    QColor card_;
    QColor topLayer_ = Qt::transparent;
};
