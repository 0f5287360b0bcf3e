#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;

// The search field heading the searchable pick lists, optionally followed by an add
// button. It reports the typed text to its owner once the user has stopped typing for
// half a second, and reports none (no filter) for an empty text or a cancel.
class SearchView : public QWidget {
    Q_OBJECT
public:
    using Selection = std::function<void(const std::optional<QString> &text)>;

    static constexpr int debounceMs = 500;
    // The room the add button takes at the trailing edge.
    static constexpr int addButtonSpace = 47;
    // The key of the field's placeholder text in the string tables.
    static QString placeholderKey() { return QStringLiteral("search"); }

    // placeholder: the localised text of placeholderKey(), which the owner looks up.
    SearchView(bool showAddButton, Selection selection, const QString &placeholder, QWidget *parent = nullptr);
    ~SearchView() override;

    QLineEdit *searchBar() const { return searchBar_; }
    // Starts disabled when shown; the owner enables it when it has something to add.
    QPushButton *buttonAdd() const { return buttonAdd_; }
    QToolButton *cancelButton() const { return cancelButton_; }
    void setShowsCancelButton(bool on);
    // The space between the search field and the trailing edge.
    int constraintFromSearchToView() const { return constraintFromSearchToView_; }
    // Whether a report is waiting for the typing to pause.
    bool hasPendingReport() const { return timer_ != 0; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void loadFromNib();
    void searchBarTextDidBeginEditing();
    void searchBarTextDidChange(const QString &text);
    void searchBarCancelButtonClicked();
    void output(const QString &text);
    void stopPendingReport();
    void report(const std::optional<QString> &text);

    quint64 timer_ = 0;
    QWidget *contentView_ = nullptr;
    QHBoxLayout *row_ = nullptr;
    int constraintFromSearchToView_ = 0;
    QPushButton *buttonAdd_ = nullptr;
    QLineEdit *searchBar_ = nullptr;
    QToolButton *cancelButton_ = nullptr;
    Selection selection_;
};
