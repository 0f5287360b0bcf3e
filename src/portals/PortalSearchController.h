#pragma once

#include <QObject>
#include <QPointer>

class PortalSearchResults;
class QBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platform {
class ViewController;
} // namespace platform

// The help-centre search of a portal screen (the home tab, a category, a portal's request
// types): a field above the screen's list that stays put while the list scrolls. While it
// holds text the help centre's results take the list's place; cancel, Escape or an emptied
// field bring the list back. The results screen does the searching itself: the field hands
// it every change, so its own pause before asking the site applies, and what it opens goes
// onto the owning screen's navigation stack.
class PortalSearchController : public QObject {
    Q_OBJECT
public:
    // Instantiates the results screen for `owner` and places the field above `content`, the
    // part of `column` the results stand in for.
    PortalSearchController(platform::ViewController *owner, QBoxLayout *column, QWidget *content);

    QWidget *searchHeader() const { return header_; }
    QLineEdit *searchBar() const { return field_; }
    QPushButton *cancelButton() const { return cancel_; }
    PortalSearchResults *searchResultsController() const;
    // Whether the results are shown in the list's place.
    bool isActive() const { return active_; }
    // Drops the search and its answers still out and shows the list again.
    void end();

signals:
    void activeChanged(bool active);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textChanged(const QString &text);
    void setActive(bool active);

    QPointer<PortalSearchResults> results_;
    QPointer<QWidget> content_;
    QWidget *header_ = nullptr;
    QLineEdit *field_ = nullptr;
    QPushButton *cancel_ = nullptr;
    bool active_ = false;
};
