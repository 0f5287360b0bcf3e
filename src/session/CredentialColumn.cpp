/*
 * Builds the page from top to bottom, since each addWidget call places its widget below the ones
 * before. root is created without a parent and the other objects belong to it, so whoever places
 * or deletes root does so for the whole tree.
 */
#include "session/CredentialColumn.h"

#include "platform/ui/StackView.h"
#include "platform/ui/Style.h"

#include <QPushButton>
#include <QVBoxLayout>

CredentialColumn::CredentialColumn(const QString &pageName, const QString &buttonName)
    : root(new QWidget), column(new QVBoxLayout(root)),
      stackView(new platform::StackView(platform::StackView::Axis::Vertical, root)), button(nullptr)
{
    root->setObjectName(pageName);
    column->setContentsMargins(platform::Style::screenMargin, 16, platform::Style::screenMargin, 8);
    // This gap separates the stack from the button; the fields inside the stack keep their own,
    // smaller one.
    column->setSpacing(16);
    stackView->setObjectName(QStringLiteral("stackView"));
    stackView->setSpacing(12);
    column->addWidget(stackView);
    button = new QPushButton(root);
    button->setObjectName(buttonName);
    platform::Style::setRole(button, platform::Style::Role::Primary);
    column->addWidget(button);
}
