#pragma once

#include "support/FieldViewsFixture.h"

#include "FakeSite.h"
#include "form/fields/FieldChrome.h"
#include "form/fields/people/UserPicker.h"
#include "form/fields/people/UserPickerPopUp.h"
#include "form/fields/people/UserPickerWidget.h"
#include "site/CookieStore.h"
#include "ui/ChipCollectionViewWithImage.h"
#include "ui/SearchView.h"
#include "ui/TableViewCells.h"

#include "platform/ui/SRCopyableLabel.h"

#include <QLineEdit>
#include <QNetworkCookie>
#include <QStringList>
#include <QUrl>

// People fields and their search list on the form rows' fixture, signed in to the fake
// server site over loopback, with what the field and the list reported written down.
class PeoplePickerFixture : public FieldViewsFixture {
protected:
    static constexpr const char *kUserSearch = "/rest/servicedesk/1/customer/user-search";

    void SetUp() override
    {
        FieldViewsFixture::SetUp();
        ASSERT_GT(site.start(0), 0);
        const QString url = QString::fromStdString(site.url("127.0.0.1"));
        signInTo(url);
        site.addUser("jane", "secret");
        QNetworkCookie cookie(testsite::FakeSite::kSessionCookie, QByteArray::fromStdString(site.createSession("jane")));
        cookie.setDomain(QUrl(url).host());
        cookie.setPath(QStringLiteral("/"));
        CookieStore().saveCookies({cookie});
    }

    void TearDown() override
    {
        FieldViewsFixture::TearDown();
        site.stop();
    }

    static platform::Json parse(const char *text) { return platform::Json::parse(QByteArray(text)); }

    // A field made from its JSON with a recording value handler and an open action that
    // opens its list, shown as the form's next row.
    std::shared_ptr<UserPicker> userPicker(const char *field,
                                           const std::optional<UserPicker::Records> &kept = std::nullopt,
                                           bool isEdit = false)
    {
        auto record = std::make_shared<UserPicker>(parse(field), std::nullopt, nullptr, kept, isEdit);
        UserPicker *raw = record.get();
        record->action = [raw](bool) { raw->presentOptionsPopUp(); };
        return place(record);
    }

    // The list of the alert on top, once it shows and its first search has settled; its
    // reports are written down beside the alert's own handling.
    UserPickerPopUp *listOfTopAlert()
    {
        platform::AlertController *alert = waitForAlert();
        auto *list = alert ? qobject_cast<UserPickerPopUp *>(alert->contentViewController()) : nullptr;
        if (!list)
            return nullptr;
        (void)QTest::qWaitFor([&] { return list->tableView() && list->tableView()->isVisible(); }, 3000);
        auto box = list->selection;
        list->selection = [this, box](const std::optional<UserPicker::Records> &checked) {
            listReports.append(checked.value_or(UserPicker::Records()));
            if (box)
                box(checked);
        };
        settle(list);
        return list;
    }

    // Taps the field as a user does and waits for its list.
    UserPickerPopUp *openList(UserPicker *field)
    {
        auto *row = rowOf<UserPickerWidget>(field);
        if (!row || !UiDriver::click(row->chrome()->labelTitle()))
            return nullptr;
        return listOfTopAlert();
    }

    static bool settle(UserPickerPopUp *list)
    {
        return QTest::qWaitFor([&] { return !list->isSearching(); }, 5000);
    }

    // Types text into the list's search field key by key, as a user does.
    void type(UserPickerPopUp *list, const QString &text)
    {
        ASSERT_TRUE(UiDriver::type(list->searchView()->searchBar(), text));
    }

    bool tap(UserPickerPopUp *list, int row)
    {
        QWidget *cell = list->tableView()->cellForRow({0, row});
        return cell && UiDriver::click(cell);
    }

    static bool ticked(UserPickerPopUp *list, int row)
    {
        auto *cell = qobject_cast<TableViewCells *>(list->tableView()->cellForRow({0, row}));
        auto *mark = cell ? qobject_cast<QLabel *>(cell->accessoryView()) : nullptr;
        return list->tableView()->isRowSelected({0, row}) && mark && mark->property("checked").toBool();
    }

    static QStringList shownNames(UserPickerPopUp *list)
    {
        QStringList names;
        for (int row = 0; row < list->tableView()->numberOfRows(0); ++row)
            if (auto *cell = qobject_cast<TableViewCells *>(list->tableView()->cellForRow({0, row})))
                names.append(cell->textLabel()->text());
        return names;
    }

    static QStringList chipTitles(UserPickerWidget *row)
    {
        QStringList titles;
        for (ChipCollectionViewWithImage *chip : row->chips())
            titles.append(chip->labelTitle()->text());
        return titles;
    }

    static QStringList idsOf(const UserPicker::Records &records)
    {
        QStringList ids;
        for (const UserPickerDataHolder &record : records)
            ids.append(record.Id.value_or(QStringLiteral("?")));
        return ids;
    }

    static QStringList texts(const platform::Json &list)
    {
        QStringList values;
        for (const platform::Json &value : list.elements())
            values.append(value.stringValue());
        return values;
    }

    // The ids of a reported list of user records.
    static QStringList reportedIds(const platform::Json &report)
    {
        QStringList ids;
        for (const platform::Json &user : report.elements())
            ids.append(user["Id"].string().value_or(QStringLiteral("?")));
        return ids;
    }

    platform::AlertAction *selectAction() const
    {
        platform::AlertController *alert = platform::AlertController::topAlert(window.get());
        return alert ? alert->action(text("select")) : nullptr;
    }

    bool waitForNoAlert()
    {
        return QTest::qWaitFor([&] { return platform::AlertController::topAlert(window.get()) == nullptr; }, 3000);
    }

    // The searches the site got for a path, oldest first.
    std::vector<testsite::RecordedRequest> searches(const char *path) const { return site.requestsTo(path); }

    testsite::FakeSite site;
    QList<UserPicker::Records> listReports;
};
