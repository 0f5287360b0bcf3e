/*
 * Builds a scrolling page of comments. loadView makes the scroll area and the column inside it,
 * and addComment puts an author label and a comment body at the column's end. The column exists
 * only once the view has been loaded, so addComment asks for the view before it touches the
 * column.
 */
#include "TourCommentsScreen.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

TourCommentsScreen::TourCommentsScreen(const QString &title, QObject *parent) : platform::ViewController(parent)
{
    setTitle(title);
}

QWidget *TourCommentsScreen::loadView()
{
    auto *scroll = new QScrollArea;
    // As the details screen holds the comments: the page is read by its screen's title.
    platform::Accessibility::setRole(scroll, QAccessible::Document);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette ground = content->palette();
    ground.setColor(QPalette::Window, platform::NamedColors::color(QStringLiteral("SurfaceColor")));
    content->setPalette(ground);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(16, 16, 16, 16);
    column_->setSpacing(20);
    // Takes up the spare height, so a few comments stay at the top instead of spreading over the
    // page.
    column_->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

CommentDetailView *TourCommentsScreen::addComment(const QString &author, const QString &html,
                                                  const CommentDetailView::Media &media, std::shared_ptr<UserInfo> site)
{
    view();
    auto *name = new QLabel(author);
    name->setFont(platform::Fonts::named(QStringLiteral("Montserrat-SemiBold"), 14));
    QPalette text = name->palette();
    text.setColor(QPalette::WindowText, platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    name->setPalette(text);
    auto *body = new CommentDetailView(html, media, this, nullptr, std::move(site));
    // The last item is the stretch from loadView, and new widgets go in front of it. With one
    // comment in place the count is 3, so the name goes to 2, the body to 3 and the stretch moves
    // to 4.
    const int at = column_->count() - 1;
    column_->insertWidget(at, name);
    column_->insertWidget(at + 1, body);
    return body;
}
