#pragma once

#include "form/engine/FieldRecord.h"

#include <QString>

#include <optional>

class FieldChrome;

namespace platform {
class ViewController;
}

// The state every field drawn in a FieldChrome shares with its widget: the title, whether
// the required mark and the error area show, and the alerts behind the description and
// rules buttons. A kind keeps its own value and rules; it sets the two flags and says
// presentationChanged whenever something the widget shows changed.
class ChromeFieldRecord : public FieldRecord {
    Q_OBJECT
public:
    ChromeFieldRecord(const QString &id, const platform::Json &definition, const QString &kind,
                      const std::optional<QString> &titleLabel = {});

    std::optional<QString> titleLabel;

    bool requiredMarkShown() const { return requiredMark_; }
    // Whether the error area shows the stored results.
    bool errorShown() const { return errorShown_; }
    // The field's description as HTML; none or empty hides the description button.
    virtual std::optional<QString> descriptionHtml() const = 0;
    bool hasDescription() const;

    // The alerts of the row's buttons, presented from presenter, else from the record's own
    // screen (an edit form's), else from the window's root. An edit form that has lost its
    // screen shows nothing.
    void showDescription(platform::ViewController *presenter = nullptr) const;
    void showValidationList(platform::ViewController *presenter = nullptr) const;
    // The chrome's description and rules buttons open the field's alerts while both live.
    void followChromeButtons(FieldChrome *chrome);

signals:
    // Something the widget shows changed (title, mark, value, look, error area).
    void presentationChanged();

protected:
    // The screen the field's alerts and lists are presented from; none for the window's root.
    virtual platform::ViewController *popUpPresenter() const { return nullptr; }
    // Whether anything can be presented at all.
    virtual bool canPresentPopUps() const { return true; }

    // The field requires a value by its own definition or rules: the form's rules may mark it
    // required, but never make it optional.
    void requireOfItsOwn();
    // The required state a rule gives: optional again where the field itself does not require.
    void applyRequiredMark(bool required);

    bool requiredMark_ = false;
    bool errorShown_ = false;

private:
    bool requiredByField_ = false;
};
