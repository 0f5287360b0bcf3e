#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

// What a pick list that searches the site shows under its rows when a search failed: the
// reason in a line, and where the list can ask again on its own (a sign-in that did not
// come back, a keyring that did not open), a button that does. Hidden while nothing failed.
class SearchFailureLine : public QWidget {
    Q_OBJECT
public:
    explicit SearchFailureLine(QWidget *parent = nullptr);

    QLabel *line() const { return line_; }
    QPushButton *retryButton() const { return retry_; }

    // text shown; the button shows only with a retry, and asks it once per tap.
    void say(const QString &text, std::function<void()> retry = {});
    void clear();

private:
    QLabel *line_ = nullptr;
    QPushButton *retry_ = nullptr;
    std::function<void()> again_;
};
