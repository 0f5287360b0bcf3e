#pragma once

#include "platform/core/Json.h"
#include "site/MultiSingleSelectDataHolder.h"
#include "ui/OptionListSheet.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The sheet a choice field's options are picked in: the field's options under a search
// field that filters them once the typing pauses, by label or value whatever the case. It
// loads nothing: the search filters the options it was given. Single and multiple choice
// are its two modes.
class FieldOptionSheet : public OptionListSheet {
    Q_OBJECT
public:
    using Options = QList<MultiSingleSelectDataHolder>;

    static constexpr int headerHeight = 40;

    Options tableValue;
    Options searchResultContent;
    std::optional<QString> searchItemString;
    platform::Json data;
    QString fieldId;

    // The options of tableValue, in order, whose label holds text whatever the case, or
    // failing that whose value does. The texts are folded once, so each keystroke over a
    // long list costs a plain scan.
    Options filtered(const QString &text);
    // The same match over any option list, folding as it goes (lists searched once).
    static Options matching(const Options &options, const QString &text);

    // What the search field reports (none for an empty text): the list shows the matches.
    void search(const std::optional<QString> &text);
    // The options the list shows now.
    const Options &shown() const { return searchActive ? searchResultContent : tableValue; }
    // The option of a row of the list as shown now.
    const MultiSingleSelectDataHolder &item(int row) const { return shown().at(row); }

    int numberOfRows(platform::TableView *table, int section) override;

protected:
    // json: the field's identifiers ("fieldId", "projectId", "portalId", "requestTypeId").
    FieldOptionSheet(const QString &name, Choice choice, const Options &options, const platform::Json &json,
                     QObject *parent);

    void searched(const std::optional<QString> &text) override { search(text); }
    // An option without a value stands for no choice.
    bool choosable(const platform::IndexPath &indexPath) const override;

private:
    void foldTexts();

    // The case-folded label and value of each option of tableValue, in order.
    QList<QPair<QString, QString>> folded_;
};
