#include "portals/QrScanner.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *areaRow(QVBoxLayout *column, QWidget *parent, const QString &imageName, const QString &objectName)
{
    auto *area = new QWidget(parent);
    area->setObjectName(objectName + QStringLiteral("Area"));
    area->setAttribute(Qt::WA_StyledBackground, true);
    area->setStyleSheet(QStringLiteral("#%1Area { background: white; border: 1px solid %2; border-radius: 8px; }")
                            .arg(objectName, platform::NamedColors::color(QStringLiteral("MainColor")).name()));
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *image = new QLabel(area);
    image->setPixmap(platform::Images::pixmap(imageName, QSize(28, 28)));
    image->setFixedSize(28, 28);
    row->addWidget(image, 0, Qt::AlignVCenter);
    auto *label = new QLabel(area);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 15));
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(platform::NamedColors::color(QStringLiteral("TitleTextColor")).name()));
    row->addWidget(label, 1);
    column->addWidget(area);
    return label;
}

} // namespace

QrScanner::QrScanner(QObject *parent) : platform::ViewController(parent)
{
    CoreDataStack store;
    entityInfo = store.fetchOrCreate<UserInfo>();
    entityDetails = store.fetchOrCreate<UserDetails>();
    setTitle(Bundle::localizedString(QStringLiteral("requestLink")));
}

QWidget *QrScanner::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("qrScanner"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    labelServiceDesk = areaRow(column, view, QStringLiteral("headset"), QStringLiteral("labelServiceDesk"));
    labelRequestList = areaRow(column, view, QStringLiteral("linkIcon"), QStringLiteral("labelRequestList"));
    column->addStretch();
    return view;
}

void QrScanner::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    const QString none = QStringLiteral("–");
    labelServiceDesk->setText(Bundle::localizedString(QStringLiteral("portal")) + QStringLiteral(": ")
                              + (portalId.isEmpty() ? none : portalId));
    labelRequestList->setText(Bundle::localizedString(QStringLiteral("requestType")) + QStringLiteral(": ")
                              + (requestTypeId.isEmpty() ? none : requestTypeId));
}
