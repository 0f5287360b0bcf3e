#pragma once

#include "form/engine/FieldViewMakers.h"
#include "form/fields/ChromeFieldRecord.h"
#include "form/fields/datafeed/NFeedOptionPage.h"
#include "form/fields/datafeed/NFeedOptionQuery.h"
#include "form/fields/datafeed/NFeedRestApi.h"
#include "platform/core/Json.h"

#include <QPointer>

#include <optional>

namespace platform {
class ViewController;
}

// The record every data-feed field builds on: one load of its options at a time in view,
// and its open action. A load asks the site (or the add-on's cloud service) with the
// record as the call's context, reads the reply on a worker and applies it on the main
// thread. While a load runs the record is loading (its widget shows a spinner on the
// accessory, dims and ignores taps). Loads may overlap when a parent changes twice: only
// the newest one applies, an older one ends with false and changes nothing, so options
// for a parent's old value never stand.
class NFeedFieldRecord : public ChromeFieldRecord {
    Q_OBJECT
public:
    NFeedFieldRecord(const QString &id, const platform::Json &definition, const QString &kind,
                     const std::optional<QString> &titleLabel = {});
    // What every data-feed field of a form says of itself: the id the form gave it (whatever the JSON says), its
    // title, the add-on's configuration, the project and request type (the form's when the field names none), its
    // description and whether it is required.
    explicit NFeedFieldRecord(const FieldViewMakers::Request &request);

    bool isLoading() const { return loading_; }

    // Starts a load for the form's data-feed values; the completion hears true once the
    // newest load applied, false for a failure or a load overtaken by a newer one.
    void nFeedOptionApiWithNFeedStringFieldsValues(const std::optional<platform::Json> &values,
                                                   Completion completionHandler) override;
    // The open action (the engine's open handler sets allFieldsValue to the form's values
    // first): the choice list opens, except while a load runs. Nothing is asked for here;
    // the list asks only when it is handed no options.
    void openOptions(const platform::Json &values);
    void presentOptionsPopUp() final;

    NFeedRestApi nFeedApi;
    platform::Json nFeedData = platform::Json::object();
    std::optional<QString> projectId;
    std::optional<QString> requestTypeId;
    std::optional<QString> fieldDescription;

    std::optional<QString> descriptionHtml() const override { return fieldDescription; }
    bool valueComesWithLoad() const override { return true; }

signals:
    void loadingChanged(bool loading);

protected:
    QPointer<platform::ViewController> mainController_;
    bool requiredByField_ = false;
    // The user emptied the field before the form was built again: its first options load
    // takes none of the site's marks or defaults, as a kept choice stands through it.
    bool emptiedByUser_ = false;
    // A reset emptied the field and asked for its options again: their answer brings no
    // mark or default back, and a field that stays empty has nothing new to tell.
    bool reloadAfterReset_ = false;

    using Reader = NFeedOptionPage (*)(const platform::Json &reply);
    struct Request {
        RestPromise reply;
        // Reads the reply on a worker: it must touch nothing but the reply.
        Reader read;
    };
    // The request of one load for the form's values.
    virtual Request requestOptions(const std::optional<platform::Json> &values) = 0;
    // Keeps the form's values in nFeedData, where the choice list asks with them; none
    // forgets the ones kept before.
    void keepFormValues(const std::optional<platform::Json> &values);
    // What every server query of the record names: the field, its project and request type,
    // the form's values and the field's parents.
    NFeedOptionQuery::Input queryInput(const std::optional<platform::Json> &values) const;
    // The add-on's cloud service asked for the field's items, with the first value of each
    // parent it depends on.
    RestPromise cloudOptions(const std::optional<platform::Json> &values);
    // The newest load's reply, on the main thread.
    virtual void applyOptions(const NFeedOptionPage &page) = 0;
    // The newest load failed; the record keeps what it shows unless it says otherwise.
    virtual void applyFailure() {}
    // Pushes the kind's choice list for allFieldsValue.
    virtual void presentOptions() = 0;

private:
    void setLoading(bool loading);
    void settle(quint64 load, const std::optional<NFeedOptionPage> &page, const Completion &completion);

    quint64 newestLoad_ = 0;
    bool loading_ = false;
};
