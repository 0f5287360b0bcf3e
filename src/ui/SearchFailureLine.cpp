/*
 * Shows a failure text with an optional retry button and stays hidden until say() is called;
 * clear() hides it again and drops the stored retry.
 */
#include "ui/SearchFailureLine.h"

#include "site/Bundle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SearchFailureLine::SearchFailureLine(QWidget *parent) : QWidget(parent), line_(new QLabel(this)), retry_(new QPushButton(this))
{
    setObjectName(QStringLiteral("searchFailureLine"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(0);
    line_->setWordWrap(true);
    line_->setAlignment(Qt::AlignCenter);
    line_->setContentsMargins(16, 16, 16, 16);
    column->addWidget(line_);
    retry_->setObjectName(QStringLiteral("searchFailureRetry"));
    retry_->setText(Bundle::localized(QStringLiteral("tapAgain")));
    retry_->setFlat(true);
    retry_->hide();
    column->addWidget(retry_, 0, Qt::AlignHCenter);
    connect(retry_, &QPushButton::clicked, this, [this] {
        // The line stands for the failure until the search it asks for answers.
        if (std::function<void()> again = std::exchange(again_, {})) {
            // again_ is already empty and the button hidden before the call, so again() may itself
            // call say() and the new retry stays in place.
            retry_->hide();
            again();
        }
    });
    hide();
}

void SearchFailureLine::say(const QString &text, std::function<void()> retry)
{
    line_->setText(text);
    again_ = std::move(retry);
    // An empty function shows the text without a button.
    retry_->setVisible(bool(again_));
    show();
}

void SearchFailureLine::clear()
{
    again_ = {};
    retry_->hide();
    hide();
}
