/*
 * Shows the announcements handed to it as a scrolling column of banners. The constructor reads the
 * user's site and the ids closed there, loadView makes an empty stack, and viewDidLoad fills it
 * with a banner for each record that is not left out. A record's type decides its path: without
 * one it becomes a general announcement, and with one it can be filtered out or closed.
 */
#include "portals/AnnouncementViewController.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/StackView.h"
#include "portals/AnnouncementView.h"
#include "portals/ClosedAnnouncements.h"
#include "site/Bundle.h"
#include "site/CoreDataStack.h"

#include <QScrollArea>
#include <QVBoxLayout>

AnnouncementViewController::AnnouncementViewController(QObject *parent) : platform::ViewController(parent)
{
    entityInfo = CoreDataStack().fetchOrCreate<UserInfo>();
    // site() reads entityInfo, so the record has to be fetched first; the other way round the ids
    // would be looked up for an empty site.
    announcementRemovedViewsID = ClosedAnnouncements::ids(site());
    setTitle(Bundle::localizedString(QStringLiteral("announcement")));
}

QString AnnouncementViewController::site() const
{
    // Empty when there is no user record or the record has no URL.
    return entityInfo && entityInfo->url ? *entityInfo->url : QString();
}

QWidget *AnnouncementViewController::loadView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("announcementViewController"));
    view->setAttribute(Qt::WA_StyledBackground, true);
    view->setStyleSheet(QStringLiteral("#announcementViewController { background: %1; }")
                            .arg(platform::NamedColors::color(QStringLiteral("SurfaceColor")).name()));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);

    auto *scroll = new QScrollArea(view);
    scroll->setObjectName(QStringLiteral("announcementScroll"));
    // The banners' links and close buttons take the focus; the page scrolls to each in turn.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, and with the horizontal bar off the column scrolls
    // only up and down.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(scroll);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("announcementContent"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(QStringLiteral("#announcementContent { background: %1; }")
                               .arg(platform::NamedColors::color(QStringLiteral("SurfaceColor")).name()));
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(16, 16, 16, 16);
    stackView = new platform::StackView(platform::StackView::Axis::Vertical, content);
    stackView->setObjectName(QStringLiteral("stackView"));
    stackView->setSpacing(12);
    contentColumn->addWidget(stackView);
    // Takes the spare height, so a few banners stay together at the top.
    contentColumn->addStretch(1);
    // The scroll area takes ownership of content, which was made without a parent.
    scroll->setWidget(content);
    return view;
}

void AnnouncementViewController::viewDidLoad()
{
    const QString onSite = site();
    for (const AnnouncementObject &record : std::as_const(announcementArray)) {
        if (!record.type) {
            auto *banner = new AnnouncementView;
            banner->site = onSite;
            banner->setBorderColor(QStringLiteral("MainColor"));
            banner->setIcon(QStringLiteral("infoAlert"));
            platform::AttributedString text;
            if (record.title) {
                // The heading reads as one: bold over whatever the site's HTML set.
                platform::AttributedString heading = *record.title;
                // Only the weight is set here, so the title's other formatting, such as its
                // italics, survives the merge.
                QTextCharFormat bold;
                bold.setFontWeight(QFont::Bold);
                heading.mergeFormat(0, heading.length(), bold);
                text.append(heading);
                // The blank line comes with the title, so a description on its own does not start
                // with empty lines.
                text.append(QStringLiteral("\n\n"));
            }
            if (record.description)
                text.append(*record.description);
            banner->setText(text, nullptr);
            stackView->addArrangedSubview(banner);
            continue;
        }
        // A missing id becomes 0, which setClosable treats as not closable, so such a banner shows
        // without a remove button.
        const qint64 id = record.id.value_or(0);
        if (announcementRemovedViewsID.contains(id))
            continue;
        auto *banner = new AnnouncementView;
        banner->site = onSite;
        banner->setIcon(QStringLiteral("announcement"));
        const QString &type = *record.type;
        // A type outside these three still gets a banner, but with the generic icon and no remove
        // button, even if the record says it is closeable.
        const bool known = type == u"alert" || type == u"warning" || type == u"info";
        if (type == u"alert")
            banner->setIcon(QStringLiteral("dangerAlert"));
        else if (type == u"warning") {
            banner->setIcon(QStringLiteral("warningAlert"));
            banner->setBorderColor(QStringLiteral("AlertBackColor"));
        } else if (type == u"info")
            banner->setIcon(QStringLiteral("infoAlert"));
        if (known && record.closeable.value_or(false))
            banner->setClosable(id);
        const QFont font = platform::Fonts::named(QStringLiteral("Montserrat-Medium"), 14);
        // Typed banners pass a font that overrides the one in the site's HTML; general ones pass
        // none and keep theirs.
        banner->setText(record.description.value_or(platform::AttributedString()), &font);
        stackView->addArrangedSubview(banner);
        banner->stackView = stackView;
    }
}
