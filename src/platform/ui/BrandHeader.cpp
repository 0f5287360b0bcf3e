#include "platform/ui/BrandHeader.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NamedColorsNotifier.h"
#include "platform/ui/Style.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace platform {

BrandHeader::BrandHeader(QWidget *parent) : QWidget(parent), logo_(new QLabel(this)), name_(new QLabel(this))
{
    setObjectName(QStringLiteral("brandHeader"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 36, 24, sheetRadius + 12);
    column->setSpacing(12);
    column->addStretch(1);
    logo_->setObjectName(QStringLiteral("brandLogo"));
    logo_->setAlignment(Qt::AlignCenter);
    // The one picture of the screen: named for a screen reader by the mark it shows.
    logo_->setAccessibleName(QStringLiteral("Kelvaron"));
    name_->setObjectName(QStringLiteral("brandName"));
    name_->setAlignment(Qt::AlignCenter);
    // The product's name is a mark, the same in every language.
    name_->setText(QStringLiteral("Kelvaron"));
    name_->setFont(Fonts::named(QStringLiteral("Montserrat-Bold"), Style::titleFontSize));
    QPalette p = name_->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    name_->setPalette(p);
    column->addWidget(logo_);
    column->addWidget(name_);
    column->addStretch(1);
    refresh();
    connect(NamedColors::notifier(), &NamedColorsNotifier::changed, this, &BrandHeader::refresh);
}

void BrandHeader::refresh()
{
    logo_->setPixmap(logoTile(84));
    update();
}

QPixmap BrandHeader::logoTile(int side)
{
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap tile(QSize(side, side) * dpr);
    tile.setDevicePixelRatio(dpr);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, side, side), side * 0.26, side * 0.26);
    p.fillPath(square, Qt::white);
    const int mark = qRound(side * 0.72);
    const QPixmap logo = Images::findPixmap(QStringLiteral("kelvaronLogo"), QSize(mark, mark));
    p.drawPixmap(QRect((side - mark) / 2, (side - mark) / 2 + 1, mark, mark), logo);
    return tile;
}

void BrandHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF band = rect();
    QLinearGradient ground(band.topLeft(), band.bottomRight());
    ground.setColorAt(0, NamedColors::color(QStringLiteral("MainColor")));
    ground.setColorAt(1, NamedColors::color(QStringLiteral("HeaderTextColor")));
    p.fillRect(band, ground);

    // Two quiet rings, the echo of the mark's speech bubble.
    p.setPen(QPen(QColor(255, 255, 255, 22), 18));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(band.right() - 30, band.top() + 40), 110, 110);
    p.setPen(QPen(QColor(255, 255, 255, 14), 12));
    p.drawEllipse(QPointF(band.left() + 20, band.bottom() - 10), 80, 80);

    // The sheet below begins inside the band, with rounded shoulders.
    QPainterPath sheet;
    sheet.addRoundedRect(QRectF(0, band.bottom() - sheetRadius + 1, band.width(), sheetRadius * 2), sheetRadius,
                         sheetRadius);
    p.fillPath(sheet, NamedColors::color(QStringLiteral("SurfaceColor")));
}

} // namespace platform
