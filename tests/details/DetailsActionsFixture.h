#pragma once

#include "session/SessionScreenTest.h"

#include "details/Details.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "ui/AttachmentPopUp.h"

#include <QAbstractButton>
#include <QDir>

#include <nlohmann/json.hpp>

#include <string>

// The request screen of DESK-1 shown in a phone's window, signed in, with its actions sheet
// worked by taps.
class DetailsActionsTest : public SessionScreenTest {
public:
    static constexpr const char *kModels = "/rest/servicedesk/1/customer/models";


protected:
    void SetUp() override
    {
        SessionScreenTest::SetUp();
        signInWithSession(site, serverUrl());
        window->resize(390, 844);
    }

    // Over the window's root, or over another screen (a second screen of one request).
    Details *load(const QString &key, const QString &portal, platform::ViewController *over = nullptr)
    {
        auto *details = new Details;
        details->issueKey = key;
        details->issueId = key;
        details->portalId = portal;
        auto *navigation = new platform::NavigationController(details);
        bool shown = false;
        (over ? over : window->rootViewController())->present(navigation, false, [&] { shown = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }));
        EXPECT_TRUE(waitLoaded(details));
        return details;
    }

    // The load has read the request's actions, ended its indicator, and the permission to
    // edit (which the server site gives) has joined the actions a round later.
    static bool waitLoaded(Details *details)
    {
        return QTest::qWaitFor([details] { return details->modelArray.size() > 2
                                                  && details->modelArray.first().key == QStringLiteral("edit")
                                                  && !details->activityIndicatorView->isAnimating(); },
                               10000);
    }

    // The bar's button a screen reader reads by name.
    QAbstractButton *barButton(const QString &name) const
    {
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
            if (button->isVisible() && button->accessibleName() == name)
                return button;
        return nullptr;
    }

    AttachmentPopUp *sheet() const
    {
        return alert() ? qobject_cast<AttachmentPopUp *>(alert()->contentViewController()) : nullptr;
    }

    AttachmentPopUp *openSheet()
    {
        // The button is named for what it opens, not by the sheet's own title.
        QAbstractButton *actions = barButton(text("requestActions"));
        EXPECT_TRUE(actions);
        if (!actions || !UiDriver::click(actions) || !QTest::qWaitFor([this] { return sheet() != nullptr; }, 5000))
            return nullptr;
        return sheet();
    }

    static QStringList titles(AttachmentPopUp *list)
    {
        QStringList shown;
        for (int r = 0; r < list->tableView()->numberOfRows(0); ++r)
            if (auto *cell = qobject_cast<platform::TableViewCell *>(list->tableView()->cellForRow({0, r})))
                shown << cell->textLabel()->text();
        return shown;
    }

    // Opens the sheet and taps the row titled so; the sheet has gone when this returns.
    bool choose(const QString &title)
    {
        AttachmentPopUp *list = openSheet();
        if (!list)
            return false;
        const int row = int(titles(list).indexOf(title));
        if (row < 0 || !UiDriver::click(list->tableView()->cellForRow({0, row})))
            return false;
        return QTest::qWaitFor([this] { return sheet() == nullptr; }, 5000);
    }

    // The request's details as the site has them, with these items as its actions.
    std::string detailsWithActions(const nlohmann::ordered_json &items) const
    {
        auto details = nlohmann::ordered_json::parse(site.data("models/reqDetails-DESK-1"));
        details["actionSections"] = nlohmann::ordered_json::array(
            {{{"key", "com.atlassian.servicedesk:customer-request-actions"}, {"items", items}}});
        nlohmann::ordered_json answer = {{"reqDetails", details},
                                         {"portal", nlohmann::ordered_json::parse(site.data("models/portal-1"))}};
        return answer.dump();
    }

    std::size_t detailLoads() const
    {
        std::size_t loads = 0;
        for (const auto &request : site.requestsTo(kModels))
            if (request.body.find("\"reqDetails\":{\"key\":\"DESK-1\"}") != std::string::npos)
                ++loads;
        return loads;
    }

    void grab(const QString &name)
    {
        const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens/details");
        QDir().mkpath(dir);
        UiDriver::grab(window.get(), dir + u'/' + name + QStringLiteral(".png"));
    }
};

