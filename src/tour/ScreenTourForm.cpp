// The create form: its kinds of field, bundles, choices and the add-on form.
#include "ScreenTour.h"
#include "ScreenTourSupport.h"

#include "AddonServiceRoutes.h"
#include "FakeSite.h"
#include "Reply.h"
#include "TourFieldsScreen.h"
#include "form/engine/BundleFieldView.h"
#include "form/engine/CreateFunc.h"
#include "form/fields/choice/CascadingPicker.h"
#include "form/fields/choice/CascadingPopUp.h"
#include "form/fields/choice/CheckBox.h"
#include "form/fields/choice/MultiSelect.h"
#include "form/fields/choice/MultiSelectPopUp.h"
#include "form/fields/choice/RadioBox.h"
#include "form/fields/choice/SingleSelect.h"
#include "form/fields/choice/SingleSelectPopUp.h"
#include "form/fields/text/DatePicker.h"
#include "form/fields/text/NumberTextField.h"
#include "form/fields/text/TextFieldMakers.h"
#include "form/fields/text/TextFieldView.h"
#include "form/fields/text/TextViewView.h"
#include "form/screen/CreateFields.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/ViewController.h"
#include "portals/RequestList.h"
#include "portals/RequestTypesNavigationController.h"
#include "site/Common.h"
#include "ui/SearchView.h"

#include <QScrollBar>

#include <array>

using namespace tour;

// Drives the create form through its states. createForm and cloudAddonForm open the real form and
// let it load from the site, while the field walks build rows by hand on a plain fields screen and
// call their methods directly, so that empty, failing and filled states come in a fixed order. The
// cloud walks hold an AsCloudSite for the whole method, and settings changed for a walk are put
// back at its end. Each pop-up is answered before the next step and each screen dismissed before
// the next walk, since they all share one window.
void ScreenTour::createForm(platform::ViewController *presenter)
{
    const std::string models = "/rest/servicedesk/1/customer/models";
    struct Stop {
        const char *state;
        bool empty;
    };
    // The first stop shows the site's own form and then its refusal; the second scripts a form
    // with an empty list of fields before the screen is shown.
    for (const Stop stop : {Stop{"form from the site", false}, Stop{"failure: a request type without fields", true}}) {
        if (stop.empty)
            site_->script("POST", models, testsite::Reply::json(R"({"reqCreate":{"projectId":10000,"fields":[]}})"), 1);
        auto *screen = qobject_cast<CreateFields *>(session_->app().screens().instantiate(QStringLiteral("createFields")));
        if (!screen)
            return;
        // The ids are set before present(), so that the screen has them when it loads. The
        // scripted path portal/2/create/5 below is made of the same portal and request type, so
        // they have to change together.
        screen->portalId = QStringLiteral("2");
        screen->serviceDeskId = QStringLiteral("2");
        screen->requestTypeId = QStringLiteral("5");
        screen->setTitle(QStringLiteral("Get IT help"));
        auto *navigation = new platform::NavigationController(screen);
        presenter->present(navigation, false);
        if (!stop.empty)
            shoot(QStringLiteral("Create form"), QStringLiteral("loading"));
        waitFor([screen] { return !screen->isLoading(); });
        settle(400);
        shoot(QStringLiteral("Create form"), QString::fromLatin1(stop.state));
        if (!stop.empty) {
            // Sent without its summary: the site's form refuses it and so does its REST interface.
            site_->script("POST", "/servicedesk/customer/portal/2/create/5", testsite::Reply::html("<html></html>"), 1);
            // The status 400 makes this a refusal, and errorMessage gives its reason.
            site_->script("POST", "/rest/servicedeskapi/request",
                          testsite::Reply::json(R"({"errorMessage":"Summary is required."})", 400), 1);
            screen->createDataWithSender();
            if (waitFor([this] { return platform::AlertController::topAlert(window()) != nullptr; }, 5000))
                shoot(QStringLiteral("Create form"), QStringLiteral("alert: the site refused the request"));
            // Called whether or not the alert came in time, so that the form is not dismissed
            // beneath one.
            answerTopAlert();
        }
        navigation->dismiss(false);
        settle();
    }
}

// Shows add-on fields on a cloud site in two ways: first on a create form opened directly, then on
// one reached by choosing a request type from the portal's list, as a customer would.
void ScreenTour::cloudAddonForm(platform::ViewController *presenter)
{
    // The cloud site's create page of portal 3 carries both add-ons' panels; their services
    // are the cloud site's own.
    const AsCloudSite cloud(cloudUrl_);
    // Both addresses are read before they are overwritten, because the session keeps its settings
    // after this method. There is no early return below, so the lines that put them back are
    // reached on every path.
    const QString dataFeed = session_->settings().value(QStringLiteral("nFeedCloudServiceURL"));
    const QString forms = session_->settings().value(QStringLiteral("formsCloudServiceURL"));
    session_->settings().set(QStringLiteral("nFeedCloudServiceURL"),
                           cloudUrl_ + QString::fromLatin1(testsite::AddonServiceRoutes::kDataFeedServicePath));
    session_->settings().set(QStringLiteral("formsCloudServiceURL"),
                           cloudUrl_ + QString::fromLatin1(testsite::AddonServiceRoutes::kFormsServicePath));

    auto *screen = qobject_cast<CreateFields *>(session_->app().screens().instantiate(QStringLiteral("createFields")));
    // Tested with a block and not with a return, so that the second half and the restoring of the
    // settings still run when the form cannot be made.
    if (screen) {
        screen->portalId = QStringLiteral("3");
        screen->serviceDeskId = QStringLiteral("2");
        screen->requestTypeId = QStringLiteral("5");
        screen->setTitle(QStringLiteral("Get IT help"));
        auto *navigation = new platform::NavigationController(screen);
        presenter->present(navigation, false);
        waitFor([screen] { return !screen->isLoading(); });
        settle(400);
        shoot(QStringLiteral("Create form"), QStringLiteral("cloud form with add-on fields"));
        // The first shot shows the top of the form; scrolling to the maximum brings its last
        // fields, the extender field and the bundle row, into the second.
        if (QScrollBar *bar = screen->scrollView->verticalScrollBar())
            bar->setValue(bar->maximum());
        settle(300);
        shoot(QStringLiteral("Create form"), QStringLiteral("cloud form: extender field and bundle row"));
        screen->navigationController()->dismiss(false);
        settle();
    }

    // The data-feed items as a customer reaches them on a cloud site: portal 3 lists "Access
    // badge", whose create page carries the data-feed panel.
    auto *types = session_->app().screens().instantiateAs<RequestTypesNavigationController>(
        QStringLiteral("requestTypesNavigationController"));
    // Covers two cases at once: no navigation from the registry, and a navigation without a list.
    if (RequestList *list = types ? types->requestList() : nullptr) {
        list->portalId = QStringLiteral("3");
        list->setTitle(QStringLiteral("FACILITIES AND WORKPLACE SERVICES"));
        presenter->present(types, false);
        // The indicator is also at rest before the list has started to load, so at least one shown
        // generation is required as well.
        waitFor([list] { return list->shownGeneration() > 0 && !list->activityIndicatorView->isAnimating(); });
        platform::IndexPath badge{-1, -1};
        // Access badge is found by its id, 31, so the walk does not depend on the group or the
        // place the site lists it in.
        for (int section = 0; section < list->requestListArrayDataHolder.size(); ++section)
            for (int row = 0; row < list->requestListArrayDataHolder[section].size(); ++row)
                if (list->requestListArrayDataHolder[section][row].id == QStringLiteral("31"))
                    badge = {section, row};
        list->didSelectRow(list->tableView, badge);
        if (waitFor([types] { return qobject_cast<CreateFields *>(types->topViewController()) != nullptr; })) {
            auto *badgeForm = qobject_cast<CreateFields *>(types->topViewController());
            // A form that has stopped loading may still lack its data-feed items. The lookup must
            // therefore give a field whose own id is the one asked for before the shot is taken.
            waitFor([badgeForm] {
                return !badgeForm->isLoading() && badgeForm->commonCreateFunc->fieldView(QStringLiteral("item-badge-building"))->id()
                                                      == QStringLiteral("item-badge-building");
            });
            settle(600);
            if (QScrollBar *bar = badgeForm->scrollView->verticalScrollBar())
                bar->setValue(bar->maximum());
            settle(300);
            shoot(QStringLiteral("Create form"), QStringLiteral("cloud: data-feed items of a listed request type"));
        }
        types->dismiss(false);
        settle();
    }
    // Put back while the cloud site is still in force, since that object lasts until the method
    // ends.
    session_->settings().set(QStringLiteral("nFeedCloudServiceURL"), dataFeed);
    session_->settings().set(QStringLiteral("formsCloudServiceURL"), forms);
}

// Takes text, number and date rows through empty, filled and failing states and then opens their
// pop-ups. The rows are made by hand with rules chosen so that the values entered later break
// them.
void ScreenTour::formFields(platform::ViewController *presenter)
{
    using platform::Json;
    const AsCloudSite cloud(cloudUrl_);
    // A fixed UTC zone keeps the dates in the shots the same on every machine. It is set for all
    // date pickers, so it is reset at the end of the walk.
    DatePicker::setDeviceCalendar(std::nullopt, QTimeZone::utc());

    // Details are left out when none are given: rule("required") becomes {"name":"required"},
    // while rule("maxNumber", Json("50")) gets "details":"50" too. Limits are passed as text,
    // numbers and dates alike.
    auto rule = [](const char *name, const Json &details = Json()) {
        Json r = Json::object().set("name", Json(name));
        if (!details.isNull())
            r.set("details", details);
        return r;
    };
    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    FieldRecordList &rows = screen->records();
    auto summary = std::make_shared<TextFieldView>(
        QStringLiteral("summary"), QStringLiteral("A <b>short</b> line that names the problem."), true, true,
        QStringLiteral("Summary"), std::nullopt, std::nullopt, std::nullopt,
        QList<Json>{rule("required"), rule("minLength", Json("10")), rule("contains", Json("printer"))}, false,
        std::nullopt);
    auto description = std::make_shared<TextViewView>(QStringLiteral("description"), std::nullopt, false, true,
                                                      QStringLiteral("Description"), std::nullopt, std::nullopt,
                                                      std::nullopt, std::nullopt, std::nullopt);
    auto seats = std::make_shared<NumberTextField>(QStringLiteral("customfield_10020"), std::nullopt, false, true,
                                                   QStringLiteral("Number of seats"), std::nullopt, std::nullopt,
                                                   std::nullopt, std::nullopt, std::nullopt,
                                                   QList<Json>{rule("integer"), rule("maxNumber", Json("50"))});
    auto due = std::make_shared<DatePicker>(
        Json::object().set("fieldId", Json("duedate")).set("label", Json("Due date")).set("fieldType", Json("date"))
            .set("validations", Json::array().append(rule("isAfterForDate", Json("2026-01-01")))),
        QStringLiteral("10000"), std::nullopt, std::nullopt, nullptr, false);
    auto meeting = std::make_shared<DatePicker>(
        Json::object().set("fieldId", Json("customfield_10030")).set("label", Json("Meeting"))
            .set("fieldType", Json("datetime")).set("descriptionHtml", Json("When the desk may call you.")),
        QStringLiteral("10000"), std::nullopt, std::nullopt, nullptr, false);
    // The rows have different types but one common record type, so a single list can append them
    // in screen order and later run the checks on each.
    const QList<FieldRecordList::Record> all{summary, description, seats, due, meeting};
    rows.append(all);
    for (const auto &row : all)
        row->installSelection([](const Json &) {});
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("empty"));

    // Meets only one of its three rules: the text is not empty, but its 6 characters are below the
    // 10 required and it does not contain "printer".
    summary->editingEnded(QStringLiteral("Jammed"));
    description->editingEnded(QStringLiteral("The printer on floor 3 stops after one page.\nThe panel shows E-42.\nIt started on Monday."));
    // The letters are there to break the integer rule; the number in front, 12, would be within
    // the limit of 50.
    seats->editingEnded(QStringLiteral("12abc"));
    // Eight days before 2026-01-01, the date this field's rule wants it to be after.
    due->applyPickedDate(QDateTime(QDate(2025, 12, 24), QTime(0, 0), QTimeZone::utc()));
    meeting->applyPickedDate(QDateTime(QDate(2026, 3, 5), QTime(14, 30), QTimeZone::utc()));
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("filled"));

    // The checks are run only after the filled shot, so that the errors show up in a shot of their
    // own.
    for (const auto &row : all)
        row->checkIfDynamicFieldsValid();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("failure: rules under their fields"));

    // The summary is used because it has several rules, some met and some broken, so the list has
    // both kinds of result to show.
    summary->showValidationList();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("list of all results"));
    answerTopAlert();

    meeting->showDescription();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("description pop-up"));
    answerTopAlert();

    // Meeting has the field type datetime and so offers a time as well; the due date is of type
    // date.
    meeting->presentDatePopUp();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("date and time chooser"));
    answerTopAlert();

    screen->navigationController()->dismiss(false);
    settle();
    // Undoes the UTC setting made at the top, so that later walks get the pickers' default again.
    DatePicker::setDeviceCalendar(std::nullopt, std::nullopt);
}

// Lets a form engine build two bundles from JSON on a plain fields screen, then adds a row to the
// first and presses remove on the second.
void ScreenTour::bundleRows(platform::ViewController *presenter)
{
    using platform::Json;
    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    // The engine keeps only a pointer to the makers. Being declared first, they are destroyed
    // after the engine, so the pointer holds for the engine's whole life.
    FieldViewMakers makers;
    TextFieldMakers::install(makers);
    CreateFunc engine;
    engine.viewMakers = &makers;
    // The screen's own record list lets go of the table before the engine's list takes it over, so
    // that two lists do not drive one table.
    screen->records().setTableView(nullptr);
    engine.stackView->setTableView(screen->table());
    bool ok = false;
    // Bundle 7 has at least 2 and at most 3 rows, so a single added row fills it. Bundle 8 names
    // no limits and shows the case without rows. The layout refers to the subfields by their keys.
    const Json description = Json::parse(R"({"fields":[
        {"fieldId":"customfield_10100","bundledFields":{"id":7,"name":"Devices to set up","minRows":2,"maxRows":3,
          "subfields":{"model":{"type":"input","label":{"visible":true,"value":"Model"},"required":true},
                       "serial":{"type":"input","label":{"visible":true,"value":"Serial number"}}},
          "layout":[{"i":"model"},{"i":"serial"}]}},
        {"fieldId":"customfield_10101","bundledFields":{"id":8,"name":"Other people to notify",
          "subfields":{"email":{"type":"input","label":{"visible":true,"value":"Email"}}},"layout":[{"i":"email"}]}}],
        "fieldsCreatemeta":{}})", &ok);
    engine.buildFieldsFromCreatemeta(screen, description, Json::array(), QStringLiteral("10000"),
                                     QStringLiteral("1"), QStringLiteral("3"));
    settle(300);
    shoot(QStringLiteral("Bundle rows"), QStringLiteral("least rows, and a bundle without rows"));

    // The rows are in the order of the JSON, so index 0 is bundle 7 and index 1 is bundle 8. A row
    // of another kind makes the cast null and the step is skipped.
    if (auto *first = qobject_cast<BundleFieldView *>(engine.stackView->at(0).get())) {
        first->bundleStackView->at(0)->setValue(Json("ThinkPad T14"));
        // Goes from the least number of rows, 2, to the most, 3, which is the state the next shot
        // is about.
        first->pressAdd();
    }
    settle(300);
    shoot(QStringLiteral("Bundle rows"), QStringLiteral("full: no add, remove shown"));

    if (auto *second = qobject_cast<BundleFieldView *>(engine.stackView->at(1).get()))
        second->pressDelete();
    settle(300);
    shoot(QStringLiteral("Bundle rows"), QStringLiteral("remove asks first"));
    answerTopAlert();

    // The engine's list is a local while the table belongs to the screen, so the two are parted
    // before either goes away.
    engine.stackView->setTableView(nullptr);
    screen->navigationController()->dismiss(false);
    settle();
}

// Takes four single-choice rows through empty, in error and filled, then opens two of their option
// lists. They differ on purpose: a plain one, one with a description and a rule, one without a
// title, and one for organisations.
void ScreenTour::choiceFields(platform::ViewController *presenter)
{
    using platform::Json;
    const AsCloudSite cloud(cloudUrl_);

    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    FieldRecordList &rows = screen->records();
    // A short name for the static helper that turns the JSON text into a field description.
    const auto field = &TourFieldsScreen::field;
    auto priority = std::make_shared<SingleSelect>(
        field(R"({"fieldId":"priority","name":"Priority","values":[{"id":"1","value":"Highest"},
            {"id":"2","value":"High"},{"id":"3","value":"Medium"},{"id":"4","value":"Low"},{"id":"5","value":"Lowest"}]})"),
        false, std::nullopt, std::nullopt, nullptr, false);
    auto impact = std::make_shared<SingleSelect>(
        field(R"({"fieldId":"customfield_10040","name":"Impact","descriptionHtml":"How many people <b>cannot work</b>.",
            "values":[{"id":"10100","value":"One person"},{"id":"10101","value":"A team"},{"id":"10102","value":"Everyone"}],
            "validations":[{"name":"required"}]})"),
        false, std::nullopt, std::nullopt, nullptr, false);
    auto untitled = std::make_shared<SingleSelect>(
        field(R"({"fieldId":"customfield_10041","values":[{"id":"1","value":"Floor 1"},{"id":"2","value":"Floor 2"}]})"),
        false, std::nullopt, std::nullopt, nullptr, false);
    // Organisations come under userOrganisations with a name, where the other rows have values
    // with a value.
    auto organisation = std::make_shared<SingleSelect>(
        field(R"({"fieldId":"organizations","userOrganisations":[{"id":4,"name":"Acme Facilities"},
            {"id":9,"name":"Acme Finance"}]})"),
        true, std::nullopt, std::nullopt, nullptr, false);
    const QList<std::shared_ptr<SingleSelect>> all{priority, impact, untitled, organisation};
    for (const auto &row : all) {
        rows.append(row);
        row->installSelection([](const Json &) {});
        // The action is stored in the row itself, so it captures a plain pointer. Capturing the
        // shared pointer would make the row own itself and it would never be freed.
        SingleSelect *raw = row.get();
        row->action = [raw](bool) { raw->presentOptionsPopUp(); };
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("choice fields: empty, one required"));

    // Only Impact carries a rule, so it is the one row that can turn to its error state while the
    // other three pass unanswered.
    for (const auto &row : all)
        row->checkIfDynamicFieldsValid();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("choice fields: required one in error"));

    priority->optionChosen(priority->arrayValues.at(1));
    impact->optionChosen(impact->arrayValues.at(1));
    // Impact was in error after the check above, so its rules are run again now that it has a
    // choice.
    impact->refreshDynamicValidation();
    untitled->optionChosen(untitled->arrayValues.at(0));
    organisation->optionChosen(organisation->arrayValues.at(0));
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("choice fields: filled, organisation shared"));

    priority->presentOptionsPopUp();
    // The pop-up may not be there right after the call, so the walk waits for it; the test before
    // the search covers a wait that ran out.
    waitFor([&] { return priority->popUp() != nullptr; }, 3000);
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("option list"));
    if (SingleSelectPopUp *list = priority->popUp()) {
        // The text is set for the shot and search() is called directly, which spares the pause
        // that typing needs. LOW in capitals matches Low and Lowest only if case is ignored.
        list->searchView()->searchBar()->setText(QStringLiteral("LOW"));
        list->search(QStringLiteral("LOW"));
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("option list searched"));
    answerTopAlert();

    organisation->presentOptionsPopUp();
    waitFor([&] { return organisation->popUp() != nullptr; }, 3000);
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("organisation list"));
    answerTopAlert();

    screen->navigationController()->dismiss(false);
    settle();
}

// Takes two multi-choice rows through empty, in error and filled with chips, then opens the list
// of one with some options ticked.
void ScreenTour::multiSelectFields(platform::ViewController *presenter)
{
    using platform::Json;
    const AsCloudSite cloud(cloudUrl_);

    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    FieldRecordList &rows = screen->records();
    const auto field = &TourFieldsScreen::field;
    // This row gets its options as allowedValues with names, the next one as values. The very long
    // last name tests how a chip wraps.
    auto components = std::make_shared<MultiSelect>(
        field(R"({"fieldId":"components","label":"Components","allowedValues":[{"id":"10001","name":"Backend"},
            {"id":"10002","name":"Billing"},{"id":"10003","name":"Mobile app"},{"id":"10004","name":"Website"},
            {"id":"10005","name":"Printers on the second floor of the east wing and their toner supply"}]})"),
        std::nullopt, std::nullopt, nullptr, false);
    // Has two rules, an answer at all and at least 2 items, so one pick alone would still leave it
    // in error.
    auto devices = std::make_shared<MultiSelect>(
        field(R"({"fieldId":"customfield_10050","label":"Affected devices","descriptionHtml":"Every device that shows the fault.",
            "values":[{"id":"1","value":"Laptop"},{"id":"2","value":"Phone"},{"id":"3","value":"Tablet"}],
            "validations":[{"name":"required"},{"name":"minItemsCount","details":"2"}]})"),
        std::nullopt, std::nullopt, nullptr, false);
    const QList<std::shared_ptr<MultiSelect>> all{components, devices};
    for (const auto &row : all) {
        rows.append(row);
        row->installSelection([](const Json &) {});
        // A plain pointer, as in choiceFields, because the row holds this action and must not own
        // itself.
        MultiSelect *raw = row.get();
        row->action = [raw](bool) { raw->presentOptionsPopUp(); };
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("multi-select fields: empty"));

    for (const auto &row : all)
        row->checkIfDynamicFieldsValid();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("multi-select fields: in error"));

    // Picks every component, so that the chips, the long one among them, run over several lines.
    components->applyPickedList(components->arrayValues);
    // Two picks meet the minimum of 2 exactly, and the check that follows lets the row show it.
    devices->applyPickedList(MultiSelect::Options{devices->arrayValues.at(0), devices->arrayValues.at(2)});
    devices->refreshDynamicValidation();
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("multi-select fields: wrapped chips"));

    // Cut down from all options to two, so that the list shows ticked and unticked rows side by
    // side.
    components->applyPickedList(MultiSelect::Options{components->arrayValues.at(1), components->arrayValues.at(3)});
    components->presentOptionsPopUp();
    waitFor([&] { return components->popUp() != nullptr; }, 3000);
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("multi-select list with ticks"));
    if (MultiSelectPopUp *list = components->popUp()) {
        // Backend and Billing begin with the letter, Mobile app and Website only contain it in
        // lower case, and the printers option does not have it at all.
        list->searchView()->searchBar()->setText(QStringLiteral("B"));
        list->search(QStringLiteral("B"));
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("multi-select list searched"));
    answerTopAlert();

    screen->navigationController()->dismiss(false);
    settle();
}

// Takes the rows that show their choices in the form itself, radio buttons and check boxes, and a
// cascading picker from preselected through error to filled, and ends with the cascading list
// open.
void ScreenTour::inlineChoiceFields(platform::ViewController *presenter)
{
    using platform::Json;
    const AsCloudSite cloud(cloudUrl_);

    TourFieldsScreen *screen = TourFieldsScreen::presentOver(presenter, text("create"));
    FieldRecordList &rows = screen->records();
    const auto field = &TourFieldsScreen::field;
    // The second value is marked as selected, so the row starts on "This week"; the long third one
    // makes its label wrap.
    auto urgency = std::make_shared<RadioBox>(
        field(R"({"fieldId":"customfield_10060","label":"Urgency","descriptionHtml":"How soon the team must act.",
            "values":[{"id":"1","value":"Today"},{"id":"2","value":"This week","selected":true},
            {"id":"3","value":"Whenever there is time, there is no deadline for this request"}]})"),
        std::nullopt, std::nullopt);
    // Starts with one value ticked although at least 2 are required, so the first check fails
    // without any tap.
    auto extras = std::make_shared<CheckBox>(
        field(R"({"fieldId":"customfield_10061","label":"Extras","required":true,
            "values":[{"id":"1","value":"Monitor","selected":true},{"id":"2","value":"Docking station"},
            {"id":"3","value":"Headset"}],"validations":[{"name":"minItemsCount","details":"2"}]})"),
        std::nullopt, std::nullopt);
    // Hardware and Software have children, Other has none, so both kinds of parent are in the
    // list.
    auto device = std::make_shared<CascadingPicker>(
        field(R"({"fieldId":"customfield_10062","label":"Device","values":[
            {"id":"10","value":"Hardware","children":[{"id":"11","value":"Laptop"},{"id":"12","value":"Printer"}]},
            {"id":"20","value":"Software","children":[{"id":"21","value":"Email"},{"id":"22","value":"Calendar"}]},
            {"id":"30","value":"Other"}]})"),
        std::nullopt, std::nullopt);
    // The three kinds share ChoiceField as their base, which is enough for appending and checking
    // them in one loop.
    const QList<std::shared_ptr<ChoiceField>> all{urgency, extras, device};
    for (const auto &row : all) {
        rows.append(row);
        row->installSelection([](const Json &) {});
    }
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("radio, check boxes, cascading: preselected"));

    for (const auto &row : all)
        row->checkIfDynamicFieldsValid();
    // The three values take rows 0 to 2, so row 3 is the one after them, which stands for no
    // choice.
    urgency->rowTapped(3);
    // This walk waits 600 ms after a tap, twice as long as after the first layout, before it takes
    // the shot.
    settle(600);
    shoot(QStringLiteral("Form fields"), QStringLiteral("radio on none, check boxes in error"));

    // One tick more beside the preselected Monitor gives two, which meets the minimum, and the
    // check after it clears the error.
    extras->rowTapped(2);
    extras->refreshDynamicValidation();
    // The parent's children are dereferenced here, so the parent picked has to have some.
    device->applyPicked(device->arrayHolder.value(1), device->arrayHolder.value(1).children->at(2));
    settle(600);
    shoot(QStringLiteral("Form fields"), QStringLiteral("radio, check boxes, cascading: filled"));

    device->presentOptionsPopUp();
    // The pop-up is tested before its column, since it is null until the list is up; the parent
    // column must exist before a row can be selected in it.
    waitFor([&] { return device->popUp() != nullptr && device->popUp()->parentColumn() != nullptr; }, 3000);
    if (CascadingPopUp *columns = device->popUp())
        columns->select(2, 1);
    settle(300);
    shoot(QStringLiteral("Form fields"), QStringLiteral("cascading list"));
    answerTopAlert();

    screen->navigationController()->dismiss(false);
    settle();
}
