/*
 * Gives tests a live form row to tap and a trace of what comes out of it. A reply is scripted
 * first, then the record is built and added to the list; once it has settled, the helpers open
 * columns and tap entries through the real widgets. The entries a column offered, the queries the
 * site received and the values the record reported can then be read back. The helpers look only at
 * the topmost alert, so an open list has to be closed before the next one is opened. Rows are
 * found by record id, so fields sharing an id should not be in the list together.
 */
#pragma once

#include "session/RestSiteTest.h"
#include "support/FormListWindow.h"
#include "support/JsonText.h"
#include "support/UiDriver.h"

#include "form/engine/FieldRecordList.h"
#include "form/engine/FieldViewMakers.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/FieldWidget.h"
#include "form/fields/choice/MultiSelectPopUp.h"
#include "form/fields/choice/SingleSelectPopUp.h"
#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectView.h"
#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectWidget.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animations.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "site/Bundle.h"
#include "ui/TableViewCells.h"
#include "ui/TableViewWithDescription.h"

#include <QLabel>
#include <QTest>

#include <memory>
#include <string>

// A several-column data-feed field as a row of a phone-wide form, loading from the fake
// site over loopback; its columns are opened and chosen in as a user does it, and what the
// field reported to the form is written down.
class NFeedMultiColumnsFixture : public RestSiteTest, protected FormListWindow {
protected:
    static constexpr const char *kOptionsPath = "/rest/nfeed/3.0/nFeed/field/input/options";

    // Animations go off before a window is shown, so lists open and close without a transition to
    // wait for. The language is fixed because tests trigger alert buttons by their localized
    // titles, and the site's address has to be stored before a field asks for its options.
    void SetUp() override
    {
        RestSiteTest::SetUp();
        platform::Animations::setEnabled(false);
        Bundle::setLanguage(QStringLiteral("en"));
        storeSite(serverUrl());
        showFormList();
    }

    void TearDown() override
    {
        closeFormList();
        RestSiteTest::TearDown();
    }

    // The field as the engine builds it (its first load already asked), with the reply
    // given for that load; "nFeedData" is read from feed.
    std::shared_ptr<NFeedMultiColumnsSingleSelectView> field(const std::string &feed, const char *reply,
                                                             const std::string &extra = "")
    {
        // The reply is scripted before the record is built, since building it already starts the
        // first load. It is good for one query, so a later load needs a reply of its own. With a
        // null reply the caller has scripted the answers beforehand.
        if (reply)
            site.script("POST", kOptionsPath, testsite::Reply::json(reply), 1);
        FieldViewMakers::Request request;
        request.view = QStringLiteral("nFeedMultiColumnsSingleSelectView");
        request.kind = QStringLiteral("nFeedColumnsSingleSelect");
        request.fieldId = QStringLiteral("customfield_1");
        // extra is pasted in as raw JSON members ahead of "nFeedData", so when it isn't empty it
        // must end with a comma, as in "required":true, for the text to parse.
        request.field = parsed(R"({"fieldId":"customfield_1","label":"Site","projectId":"10000","requestTypeId":"7",)"
                               + extra + R"("nFeedData":)" + feed + "}");
        auto record = std::make_shared<NFeedMultiColumnsSingleSelectView>(request);
        // Every report is kept, empty ones too, so a test can tell a field that was cleared from
        // one that said nothing.
        record->installSelection([this](const platform::Json &value) { reports.append(idsOf(value)); });
        records.append(record);
        return record;
    }

    // columns and parents are pasted unquoted, which lets a test pass a fraction or a quoted
    // number as the column count. For example, feed("2") gives "nbColumns":2, no parents and
    // "isMultiple":false. A null multiple leaves that key out altogether, which is a different
    // case from false.
    static std::string feed(const std::string &columns, const char *multiple = "false", const char *parents = "[]")
    {
        std::string text = R"({"customFieldId":"customfield_1","widgetConfiguration":{"widgetType":"SELECT","nbColumns":)"
                           + columns + R"(},"directParentIds":)" + parents;
        if (multiple)
            text += std::string(R"(,"isMultiple":)") + multiple;
        return text + "}";
    }

    // True means only that loading has ended within ten seconds. A failed load settles as well, so
    // tests that care ask loadFailed().
    static bool settled(const NFeedMultiColumnsSingleSelectView &record)
    {
        return QTest::qWaitFor([&] { return !record.isLoading(); }, 10000);
    }

    // An empty array becomes an empty list, the form in which tests see a cleared field.
    static QStringList idsOf(const platform::Json &value)
    {
        QStringList ids;
        for (const platform::Json &id : value.elements())
            ids.append(id.stringValue());
        return ids;
    }

    NFeedMultiColumnsSingleSelectWidget *row(const NFeedMultiColumnsSingleSelectView &record)
    {
        return UiDriver::findByName<NFeedMultiColumnsSingleSelectWidget>(table->viewport(), record.id());
    }

    // Gives null when the row is not found or has too few columns, so callers can test the result
    // instead of indexing past the end.
    FieldWidget *columnRow(const NFeedMultiColumnsSingleSelectView &record, int column)
    {
        NFeedMultiColumnsSingleSelectWidget *field = row(record);
        if (!field || column >= field->columnRows().size())
            return nullptr;
        return qobject_cast<FieldWidget *>(field->columnRows().at(column));
    }

    // Taps the column and waits for its list.
    platform::AlertController *openColumn(const NFeedMultiColumnsSingleSelectView &record, int column)
    {
        FieldWidget *widget = columnRow(record, column);
        if (!widget || !UiDriver::click(widget->chrome()->labelTitle()))
            return nullptr;
        // The alert can be on top before its content is visible, and taps need visible cells,
        // hence two waits. Their results are dropped because a missing alert shows as the null
        // returned to the caller.
        platform::AlertController *alert = nullptr;
        (void)QTest::qWaitFor([&] { return (alert = platform::AlertController::topAlert(window.get())) != nullptr; },
                              3000);
        if (alert)
            (void)QTest::qWaitFor([&] { return alert->contentViewController()->view()->isVisible(); }, 3000);
        return alert;
    }

    bool closed()
    {
        return QTest::qWaitFor([&] { return platform::AlertController::topAlert(window.get()) == nullptr; }, 3000);
    }

    // The texts the list of the open column shows, in order.
    static QStringList shownLabels(platform::AlertController *alert)
    {
        // Labels are read from the cells, so they are what a user would see. The two pop-ups use
        // different cell classes, and a cell of another class is skipped. choose takes a label's
        // position here as its row number, which holds while no row is skipped.
        QStringList labels;
        if (auto *single = qobject_cast<SingleSelectPopUp *>(alert->contentViewController())) {
            for (int r = 0; r < single->tableView()->numberOfRows(0); ++r)
                if (auto *cell = qobject_cast<TableViewWithDescription *>(single->tableView()->cellForRow({0, r})))
                    labels.append(cell->textLabel()->text());
        } else if (auto *multi = qobject_cast<MultiSelectPopUp *>(alert->contentViewController())) {
            for (int r = 0; r < multi->tableView()->numberOfRows(0); ++r)
                if (auto *cell = qobject_cast<TableViewCells *>(multi->tableView()->cellForRow({0, r})))
                    labels.append(cell->textLabel()->text());
        }
        return labels;
    }

    // Opens the column, taps the rows showing texts (a several-choice list then "select").
    bool choose(const NFeedMultiColumnsSingleSelectView &record, int column, const QStringList &texts)
    {
        platform::AlertController *alert = openColumn(record, column);
        if (!alert)
            return false;
        const QStringList shown = shownLabels(alert);
        platform::TableView *list = nullptr;
        if (auto *single = qobject_cast<SingleSelectPopUp *>(alert->contentViewController()))
            list = single->tableView();
        else if (auto *multi = qobject_cast<MultiSelectPopUp *>(alert->contentViewController()))
            list = multi->tableView();
        for (const QString &text : texts) {
            const int at = int(shown.indexOf(text));
            // A missing text fails with the rows that were there, and returns with the list still
            // open.
            if (!list || at < 0 || !UiDriver::click(list->cellForRow({0, at}))) {
                ADD_FAILURE() << "no row " << text.toStdString() << " in " << shown.join(u'|').toStdString();
                return false;
            }
        }
        // A single-choice list closes by the tap on its row. A several-choice list stays open
        // while rows are ticked and hands them over on "select", so only that kind gets the extra
        // action.
        if (qobject_cast<MultiSelectPopUp *>(alert->contentViewController()))
            alert->triggerAction(Bundle::localized(QStringLiteral("select")));
        return closed();
    }

    // The labels and ids the column offered when it was last opened, as "label=id,id".
    static QStringList offered(const NFeedMultiColumnsSingleSelectView &record, int column)
    {
        // Reads the record's entries rather than the pop-up's rows, so the ids behind a text can
        // be checked too. An entry without a label is written as "-", so it differs from one whose
        // label is an empty text.
        QStringList entries;
        for (const NFeedColumnEntries::Entry &entry : record.offered(column))
            entries.append(entry.label.value_or(QStringLiteral("-")) + u'=' + entry.ids.join(u','));
        return entries;
    }

    // index counts from zero in the order the queries reached the site. Past the end it gives a
    // null Json, so a comparison fails instead of reading outside the list.
    platform::Json sentQuery(size_t index) const
    {
        const auto sent = site.requestsTo(kOptionsPath);
        return index < sent.size() ? parsed(sent[index].body) : platform::Json();
    }

    // Oldest report first. A test that builds a second field and counts its reports clears this in
    // between.
    QList<QStringList> reports;
};
