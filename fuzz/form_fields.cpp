// The request form built from what a site says of a request type: its portal fields (each
// kind's record read from its definition), the data-feed and Insight configurations, the
// extender add-on's cloud form with its bundles and conditions; then every row's widget,
// what each row reports and the request bodies.
// Input: a request type's create model ({"fields": [...], "userOrganisations": [...]}) with,
// optionally, "requestTypeFields", "nFeedConfiguration", "insightConfiguration", "models",
// "extender" (the add-on's form, with "fields" and "fieldsCreatemeta") and "cloud" (true
// for a cloud site, whose rules differ).
#include "FuzzSupport.h"

#include "attachments/AttachmentFieldMakers.h"
#include "form/engine/CreateFunc.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/choice/ChoiceFieldMakers.h"
#include "form/fields/datafeed/NFeedFieldMakers.h"
#include "form/fields/people/PeopleFieldMakers.h"
#include "form/fields/text/TextFieldMakers.h"
#include "platform/core/Json.h"
#include "platform/ui/ViewController.h"

#include <QWidget>

using platform::Json;

namespace {

FieldViewMakers &makers()
{
    static FieldViewMakers *all = [] {
        auto *m = new FieldViewMakers;
        TextFieldMakers::install(*m);
        ChoiceFieldMakers::install(*m);
        PeopleFieldMakers::install(*m);
        NFeedFieldMakers::install(*m);
        AttachmentFieldMakers::install(*m);
        return m;
    }();
    return *all;
}

void readBodies(CreateFunc &engine)
{
    const std::optional<CreateFunc::Bodies> bodies = engine.validateAndCollectValues(false);
    if (!bodies)
        return;
    // What the form sends must be JSON the site can read.
    for (const Json &body : {bodies->rest, bodies->webForm}) {
        bool again = false;
        (void)Json::parse(body.dump(), &again);
        if (!again)
            fuzz::broken("a request body is no JSON", body.dump());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool ok = false;
    const Json model = Json::parse(fuzz::bytes(data, size), &ok);
    if (!ok || !model.isObject())
        return 0;

    fuzz::signInTo(model["cloud"].boolValue());
    platform::ViewController screen;
    CreateFunc engine;
    engine.viewMakers = &makers();
    const Json models = model["models"].isObject() ? model["models"] : Json::object().set("reqCreate", model);
    const std::optional<Json> nFeed =
        model["nFeedConfiguration"].isNull() ? std::nullopt : std::optional<Json>(model["nFeedConfiguration"]);
    engine.readExtenderPanels(models);
    engine.buildRequestTypeFieldViews(&screen, model["fields"], nFeed,
                                      Json::object().set("requestTypeFields", model["requestTypeFields"]), models,
                                      model["insightConfiguration"], QStringLiteral("1"), QStringLiteral("10000"),
                                      QStringLiteral("5"));
    const Json extender = model["extender"];
    if (extender.isObject()) {
        engine.buildFieldsFromCreatemeta(&screen, extender, model["fields"], QStringLiteral("10000"),
                                         QStringLiteral("1"), QStringLiteral("5"));
        engine.startExtenderConditions();
    }

    // The form's table makes widgets only for the rows on screen: a phone shows about eight.
    const QList<CreateFunc::Record> records = engine.records();
    for (int i = 0; i < records.size() && i < 8; ++i) {
        const CreateFunc::Record &record = records.at(i);
        delete record->makeWidget();
        (void)record->fieldValues();
        (void)record->shownText();
    }
    (void)engine.checkShownFields();
    readBodies(engine);
    return 0;
}
