#pragma once

#include "form/engine/FieldViewMakers.h"
#include "form/fields/datafeed/NFeedFieldRecord.h"
#include "platform/ui/AttributedString.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace platform {
class NavigationController;
class ViewController;
} // namespace platform

// A data-feed field the user never chooses: the add-on computes its value from the form's
// other data-feed values, and the field shows it and reports it. A plain value shows as
// text; an HTML value behind the "view" accessory, which opens it as a page over the whole
// screen. The accessory's "view" is grey when there is nothing to show.
//
// The field takes no taps until its first load has ended. A tap while nothing has arrived
// asks the add-on once more and then shows the value, or says "noData". A failed load
// clears what the field showed and reports nothing, so the form never sends a value the
// user no longer sees.
class ReadOnlyNFeedField : public NFeedFieldRecord {
    Q_OBJECT
public:
    enum class Accessory { Blank, ViewNothing, ViewPage };

    explicit ReadOnlyNFeedField(const FieldViewMakers::Request &request);

    // The last answer's text, HTML or plain; empty for none.
    QString htmlString;

    Accessory accessory() const { return accessory_; }
    bool takesTaps() const { return touchable_ && !isLoading(); }
    // A plain value as the field shows it ("Palatino-Roman" 16, "#42526E"); empty otherwise.
    const platform::AttributedString &attributedValue() const { return attributedValue_; }
    bool hasShownText() const { return !attributedValue_.isEmpty(); }
    // The page opened by the last tap, while it is shown.
    platform::NavigationController *page() const;

    // A tap on the field (or its accessory) asks the engine to open it.
    void containerViewPressed();

    void resetView() override;
    void askForSiteValue() override;
    void resetNFeedValues() override;
    void requiredField(bool required) override;
    QWidget *makeWidget() override;

    // Whether a display text is HTML: the whole text is "<", a lower-case letter, anything, ">".
    static bool isHtml(const QString &text);

protected:
    Request requestOptions(const std::optional<platform::Json> &values) override;
    void presentOptions() override;
    void applyFailure() override;

    bool isCloud() const;
    // Whether the field reads a cloud site's items (the single field does; the list does not).
    virtual bool readsCloud() const = 0;
    // Whether anything arrived to show or report.
    virtual bool hasValue() const = 0;
    // Forgets the value (not reported).
    virtual void clearValue() = 0;
    // Reports the value to the form.
    virtual void report() = 0;

    // Shows a new answer's text: HTML behind "view", plain text in the field, nothing as a
    // grey "view". The field takes taps from then on.
    void showText(const QString &text, bool plainShownInField);
    // Shows and reports nothing: a failed load, or an answer for a field a rule hid while
    // it was on its way (a hidden field sends nothing).
    void showNothing();
    void setAccessory(Accessory accessory);

private:
    void clearShown();
    void showLoadedValueOrNoData();
    platform::ViewController *presenter() const;

    QPointer<platform::NavigationController> page_;
    platform::AttributedString attributedValue_;
    Accessory accessory_ = Accessory::Blank;
    bool touchable_ = false;
};
