/*
 * Shows the alert, action sheet and empty-state page in one demo screen. viewDidLoad builds two
 * buttons above a table that never has rows, so the table's attached page is what appears. Each
 * tap on that page's button raises taps_, which feeds the page's text and, inside a tab bar, the
 * badge.
 */
#include "GalleryKitScreen.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/EmptyStatePage.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

#include <QPushButton>
#include <QVBoxLayout>

GalleryKitScreen::GalleryKitScreen(QObject *parent) : ViewController(parent)
{
    setTitle(QStringLiteral("Kits"));
}

void GalleryKitScreen::viewDidLoad()
{
    auto *layout = new QVBoxLayout(view());
    auto *alert = new QPushButton(QStringLiteral("Show an alert"), view());
    alert->setObjectName(QStringLiteral("showAlert"));
    auto *sheet = new QPushButton(QStringLiteral("Show an action sheet"), view());
    sheet->setObjectName(QStringLiteral("showActionSheet"));
    layout->addWidget(alert);
    layout->addWidget(sheet);
    QObject::connect(alert, &QPushButton::clicked, this, [this] { showAlert(); });
    QObject::connect(sheet, &QPushButton::clicked, this, [this, sheet] { showActionSheet(sheet); });

    emptyList_ = new platform::TableView(view());
    emptyList_->setDataSource(this);
    // The stretch factor of 1 gives the table the height left over by the two buttons.
    layout->addWidget(emptyList_, 1);
    // The text is chosen from taps_ when this callback runs: the explanation at 0, "Retried 2
    // times." at 2.
    auto *page = platform::EmptyStatePage::attach(emptyList_, this, [this](platform::EmptyStatePage *p) {
        p->setTitle(QStringLiteral("Nothing here yet"));
        p->setDetail(taps_ == 0 ? QStringLiteral("An empty list shows this page instead of blank space.")
                                : QStringLiteral("Retried %1 times.").arg(taps_));
        p->setButtonTitle(QStringLiteral("Try again"), platform::StatefulButton::State::Normal);
    });
    page->onButtonTap(this, [this] {
        // Counted before the reload, so anything that reads taps_ during it sees the new number.
        ++taps_;
        emptyList_->reloadData();
        // The screen can also be shown outside a tab bar, where there is no badge to set.
        if (tabBarController())
            tabBarItem()->setBadgeValue(QString::number(taps_));
    });
    emptyList_->reloadData();
}

// Zero rows in every section keeps the list empty, which is also why cellForRow can return null.
int GalleryKitScreen::numberOfRows(platform::TableView *, int) { return 0; }
QWidget *GalleryKitScreen::cellForRow(platform::TableView *, const platform::IndexPath &) { return nullptr; }

void GalleryKitScreen::showAlert()
{
    auto *alert = new platform::AlertController(QStringLiteral("An alert"),
                                                QStringLiteral("Messages are plain text: <b>not bold</b>."));
    // The actions carry a title and at most a style, with no handler, so choosing one does nothing
    // further in this screen.
    alert->addAction(QStringLiteral("Cancel"), platform::AlertAction::Style::Cancel);
    alert->addAction(QStringLiteral("Delete"), platform::AlertAction::Style::Destructive);
    alert->addAction(QStringLiteral("OK"));
    present(alert, true);
}

void GalleryKitScreen::showActionSheet(QWidget *anchor)
{
    auto *sheet = new platform::AlertController(QString(), QStringLiteral("Choose one"),
                                                platform::AlertController::Style::ActionSheet);
    for (const QString &title : {QStringLiteral("First"), QStringLiteral("Second"), QStringLiteral("Third")})
        sheet->addAction(title);
    sheet->addAction(QStringLiteral("Cancel"), platform::AlertAction::Style::Cancel);
    // Ties the sheet to the button that opened it; the rectangle is in the button's own
    // coordinates.
    sheet->setPopoverSource(anchor, anchor->rect());
    present(sheet, true);
}
