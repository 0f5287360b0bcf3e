#pragma once

#include "form/fields/people/UserPickerSearch.h"
#include "site/SentRequest.h"
#include "site/UserPickerDataHolder.h"
#include "ui/OptionListSheet.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class HttpErrorHandler;
class QLabel;

namespace platform {
class ActivityIndicator;
class AlertController;
} // namespace platform

// The list in which the user ticks people or asset objects found on the site: a search
// field, and under it the site's answer to the text typed, half a second after the last key
// (the empty text as the list opens). Each text cancels the search still running, so only
// the newest answer fills the list; a failed search shows a line saying so instead of rows.
// Ticks are kept by id across searches (those handed in first, then new ones in the order
// tapped, never two with one id); a row without an id cannot be ticked. The whole ticked
// list is reported after every tick and untick; whether it reaches the field is the
// alert's "select".
class UserPickerPopUp : public OptionListSheet {
    Q_OBJECT
public:
    using Records = QList<UserPickerDataHolder>;
    using Selection = std::function<void(const std::optional<Records> &checked)>;

    static constexpr int avatarSide = 30;

    // fieldData: the search's parameters (see UserPickerSearch).
    UserPickerPopUp(const platform::Json &fieldData, const Records &checkedValues, Selection selection,
                    QObject *parent = nullptr);
    ~UserPickerPopUp() override;

    // Installs a list in alert with its "select" action, off until the first tick or
    // untick; "select" hands the ticked list to selection.
    static UserPickerPopUp *setUserPickerPopUp(platform::AlertController *alert, const platform::Json &fieldData,
                                               const Records &checkedValues, Selection selection);

    Selection selection;
    Records checkedValues;
    // The rows of the answer shown now.
    const Records &rows() const { return userPickerArrayValues_; }
    const UserPickerSearch &search() const { return search_; }
    // The text searched for last; none for the empty one.
    const std::optional<QString> &searchItemString() const { return searchItemString_; }
    // Whether a search is running.
    bool isSearching() const;
    // The failure line shown instead of rows (empty while none shows).
    QString failureText() const;
    bool isChecked(const UserPickerDataHolder &row) const;

    // Searches the site for the current text.
    void loadResults();

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

signals:
    // The newest search's answer (or its failure) is shown.
    void resultsShown();

protected:
    void viewDidLoad() override;
    void searched(const std::optional<QString> &text) override;
    bool choosable(const platform::IndexPath &indexPath) const override;
    bool isChosen(const platform::IndexPath &indexPath) const override;
    void choose(const platform::IndexPath &indexPath) override;
    void unchoose(const platform::IndexPath &indexPath) override;

private:
    void showAnswer(quint64 search, const platform::Json &answer);
    void showFailure(quint64 search, const HttpErrorHandler &error);
    void endSearch();
    void showMark(int row, bool checked);

    UserPickerSearch search_;
    std::optional<QString> searchItemString_;
    Records userPickerArrayValues_;
    SentRequest sent_;
    quint64 searches_ = 0;
    quint64 pending_ = 0;
    platform::ActivityIndicator *activityIndicatorView_ = nullptr;
    QLabel *failureLine_ = nullptr;
};
