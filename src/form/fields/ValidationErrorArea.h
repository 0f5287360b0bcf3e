#pragma once

#include "platform/core/Json.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;

// The row under a form field that tells what its add-on rules found: the message of the
// first failure and, when more rules fail, a link-styled button that counts the others and
// opens the list of all results. 25 high while a rule fails, folded away otherwise.
class ValidationErrorArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int shownHeight = 25;

    explicit ValidationErrorArea(QWidget *parent = nullptr);

    // Shows the outcome of results; answers whether a rule fails (the field's line then
    // takes the alert colour).
    bool display(const QList<platform::Json> &results);

    QLabel *validationFirstMessage() const { return message_; }
    QPushButton *validationButton() const { return button_; }

    // Titles the button "<moreCount> <moreErrors>", underlined in the link colour, and shows it.
    static void showMoreErrorsButton(QPushButton *button, int moreCount);

    // The first message as it reads before the button: "Enter at least 3 characters," not "characters.,".
    static QString followedByMore(const QString &message);

signals:
    // The more-errors button was pressed.
    void showValidationListAlert();

private:
    QLabel *message_;
    QPushButton *button_;
};
