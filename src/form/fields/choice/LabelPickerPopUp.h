#pragma once

#include "site/HttpErrorHandler.h"
#include "site/LabelPickerDataHolder.h"
#include "site/SentRequest.h"
#include "ui/OptionListSheet.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class SearchFailureLine;

namespace platform {
class ActivityIndicator;
class Json;
}

// The list a labels field takes its labels from: the site's suggestions for the typed text
// under a search field with an add button, a tick mark per row. It asks the site once when
// it opens (an empty query) and again for every text the search field reports; only the
// newest question fills the rows (the one before is cancelled), a spinner turns until it is
// answered, and a failure says so in place of the rows. Ticks and unticks build the checked
// list, reported after each; the add button adds the typed text, trimmed, and hands the
// checked list over at once.
class CommonErrors;

class LabelPickerPopUp : public OptionListSheet {
    Q_OBJECT
public:
    using Labels = QList<LabelPickerDataHolder>;
    using Selection = std::function<void(const std::optional<Labels> &checked)>;

    static constexpr int headerHeight = 40;

    LabelPickerPopUp(const QString &fieldId, const Labels &selected, const QString &portalWebId,
                     const QString &requestTypeId, Selection addTextValue, Selection selection,
                     QObject *parent = nullptr);
    ~LabelPickerPopUp() override;

    Selection addTextValue;
    Selection selection;
    // The field's chips when opened, then as ticked, unticked, added and renamed by suggestions.
    Labels checkedValues;
    // The rows: the newest suggestions received.
    Labels labelPickerArrayValues;
    QString fieldId;
    QString portalWebId;
    QString requestTypeId;
    // The text the search field reported last; none for an empty one.
    std::optional<QString> searchItemString;

    bool isChecked(const LabelPickerDataHolder &row) const;
    bool isLoading() const;
    // The line shown in place of the rows when the newest question failed (hidden otherwise).
    QLabel *failureLine() const;
    SearchFailureLine *failureFooter() const { return failureLine_; }
    platform::ActivityIndicator *activityIndicator() const { return activityIndicatorView_; }
    QLabel *markOfRow(int row) const;

    // The reply's "suggestions" become the rows; checked labels known by their text alone
    // take the label a suggestion gives that text, and the checked list is reported again.
    void showSuggestions(const platform::Json &reply);
    // The add button: the typed text joins the checked list, which goes to addTextValue.
    void buttonAddAction();

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void searched(const std::optional<QString> &text) override;
    bool choosable(const platform::IndexPath &indexPath) const override;
    bool isChosen(const platform::IndexPath &indexPath) const override;
    void choose(const platform::IndexPath &indexPath) override;
    void unchoose(const platform::IndexPath &indexPath) override;

private:
    void loadSuggestions();
    void showFailure(const HttpErrorHandler &failure);
    void settle();

    platform::ActivityIndicator *activityIndicatorView_ = nullptr;
    SearchFailureLine *failureLine_ = nullptr;
    CommonErrors *errorsInCommon_ = nullptr;
    SentRequest inFlight_;
    // Counts the questions asked, so an answer to an older one is dropped.
};
