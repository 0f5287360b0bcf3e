#include "details/CommentCreateView.h"

#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/ViewController.h"
#include "site/Bundle.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

CommentCreateView::CommentCreateView(platform::ViewController *currentVC, const QString &issueId,
                                     const QString &portalId, platform::ActivityIndicator *activityIndicatorView,
                                     QWidget *parent)
    : QWidget(parent), currentVC(currentVC), issueId(issueId), portalId(portalId),
      activityIndicatorView(activityIndicatorView)
{
    setObjectName(QStringLiteral("commentCreateView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("commentTextView"));
    text_->setAccessibleName(Bundle::localized(QStringLiteral("addComment")));
    text_->setFont(platform::Fonts::named(QStringLiteral("Montserrat-Regular"), 15));
    text_->setMinimumHeight(140);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::Text, platform::NamedColors::color(QStringLiteral("CommentTextColor")));
    text_->setPalette(palette);
    column->addWidget(text_);
}
