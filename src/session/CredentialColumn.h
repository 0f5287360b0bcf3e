#pragma once

#include <QString>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace platform {
class StackView;
}

// The page of the sign-in and the sign-up, the two children of their container: the
// credential fields stacked over the primary button, in the screen's margins. The screen
// adds what follows the button to column, then the stretch.
class CredentialColumn {
public:
    CredentialColumn(const QString &pageName, const QString &buttonName);

    QWidget *root;
    QVBoxLayout *column;
    platform::StackView *stackView;
    QPushButton *button;
};
