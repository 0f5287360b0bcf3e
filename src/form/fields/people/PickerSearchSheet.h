#pragma once

#include "form/fields/people/UserPickerSearch.h"
#include "site/SentRequest.h"
#include "site/UserPickerDataHolder.h"
#include "ui/OptionListSheet.h"

#include <QList>
#include <QString>

#include <optional>

class HttpErrorHandler;
class QLabel;
class SearchFailureLine;

namespace platform {
class ActivityIndicator;
class TableViewCell;
} // namespace platform

// A pick list of people or asset objects found on the site: a search field, and under it the
// site's answer to the text typed, half a second after the last key (the empty text as the
// list opens). Each text cancels the search still running, so only the newest answer fills
// the list; a failed search shows a line saying so instead of rows. A row shows its avatar
// and name; a row without an id cannot be chosen. A kind says how rows are chosen.
class CommonErrors;

class PickerSearchSheet : public OptionListSheet {
    Q_OBJECT
public:
    using Records = QList<UserPickerDataHolder>;

    static constexpr int avatarSide = 30;

    ~PickerSearchSheet() override;

    // The rows of the answer shown now.
    const Records &rows() const { return userPickerArrayValues_; }
    const UserPickerSearch &search() const { return search_; }
    // The text searched for last; none for the empty one.
    const std::optional<QString> &searchItemString() const { return searchItemString_; }
    // Whether a search is running.
    bool isSearching() const;
    // The failure line shown instead of rows (empty while none shows).
    QString failureText() const;

    // Searches the site for the current text.
    void loadResults();
    // The rows of an answer of this list's search, shown in place of those before; cells
    // (and their avatars) are made only for the rows on screen.
    void showResults(const platform::Json &answer);

    int numberOfRows(platform::TableView *table, int section) override;

signals:
    // The newest search's answer (or its failure) is shown.
    void resultsShown();

protected:
    // fieldData: the search's parameters (see UserPickerSearch).
    PickerSearchSheet(const QString &name, Choice choice, const platform::Json &fieldData, QObject *parent);

    void viewDidLoad() override;
    void searched(const std::optional<QString> &text) override;
    bool choosable(const platform::IndexPath &indexPath) const override;
    // What a kind does with the rows of a new answer before they are shown.
    virtual void rowsArrived() {}
    // The row's name and avatar in cell.
    void showRecord(platform::TableViewCell *cell, const UserPickerDataHolder &row) const;
    const UserPickerDataHolder &row(int index) const { return userPickerArrayValues_.at(index); }

private:
    void showAnswer(quint64 search, const platform::Json &answer);
    void showFailure(quint64 search, const HttpErrorHandler &error);
    void endSearch();

    UserPickerSearch search_;
    std::optional<QString> searchItemString_;
    Records userPickerArrayValues_;
    SentRequest sent_;
    quint64 pending_ = 0;
    platform::ActivityIndicator *activityIndicatorView_ = nullptr;
    SearchFailureLine *failureLine_ = nullptr;
    CommonErrors *errorsInCommon_ = nullptr;
};
