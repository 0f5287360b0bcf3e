#pragma once

#include "details/CommentDetailView.h"
#include "platform/ui/ViewController.h"

#include <QString>

#include <memory>
#include <optional>

class QVBoxLayout;

// Comments of an activity stream, one card each (author, then the comment's body), as the
// request screen stacks them; for the tour, until the request screen shows its activity.
class TourCommentsScreen : public platform::ViewController {
    Q_OBJECT
public:
    explicit TourCommentsScreen(const QString &title, QObject *parent = nullptr);

    CommentDetailView *addComment(const QString &author, const QString &html, const CommentDetailView::Media &media = {},
                                  std::shared_ptr<UserInfo> site = nullptr);

protected:
    QWidget *loadView() override;

private:
    QVBoxLayout *column_ = nullptr;
};
