#pragma once

#include "CreateScreenFixture.h"

#include "portals/Portals.h"
#include "portals/RequestList.h"
#include "portals/RequestTypesNavigationController.h"
#include "session/CommonRestApi.h"

#include <functional>

// The demo site's forms as a customer meets them: every portal the portals tab lists, every
// request type its list shows, each form opened as a tap on its row opens it.
class DemoFormWalkFixture : public CreateScreenFixture {
protected:
    // A form that loaded, named by its portal and request type; it is left once this returns.
    using Visit = std::function<void(CreateFields *screen, const QString &form)>;

    // The ids of the portals the portals tab lists, from the models it asks the site for.
    QStringList listedPortals(bool cloud)
    {
        CommonRestApi api;
        std::optional<platform::Json> models;
        api.postModels(&context, std::nullopt, QStringLiteral("census"), Portals::modelsBody(cloud))
            .done(&context, [&models](const platform::Json &answer) { models = answer; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return models.has_value(); }, 10000)) << "the portals' models";
        const platform::Json portals = cloud ? (*models)["featuredAndSortedPortals"]["portals"] : (*models)["portals"];
        QStringList ids;
        for (const platform::Json &portal : portals.elements())
            ids.append(portal["id"].stringValue());
        return ids;
    }

    // Opens each listed request type of the portal from its list; a form that loads is
    // visited, one that does not is named in unloaded with what it showed instead.
    void walkPortal(const QString &portalId, const Visit &visit, QStringList &unloaded, int &forms)
    {
        auto *stack = new RequestTypesNavigationController;
        RequestList *list = stack->requestList();
        list->portalId = portalId;
        int loads = 0;
        QObject::connect(list, &RequestList::loadFinished, &context, [&loads] { ++loads; });
        window->setRootViewController(stack);
        window->makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitFor([&] { return loads > 0; }, 10000)) << "the request types of portal " << portalId.toStdString();
        const auto sections = list->requestListArrayDataHolder;
        for (int section = 0; section < sections.size(); ++section) {
            for (int row = 0; row < sections[section].size(); ++row) {
                const RequestListDataHolder &type = sections[section][row];
                const QString form = QStringLiteral("portal %1, request type %2 \"%3\"")
                                         .arg(portalId, type.id.value_or(QString()), type.name.value_or(QString()));
                list->didSelectRow(list->tableView, {section, row});
                ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<CreateFields *>(stack->topViewController()); }))
                    << form.toStdString();
                auto *screen = qobject_cast<CreateFields *>(stack->topViewController());
                bool built = false;
                QObject::connect(screen, &CreateFields::formBuilt, &context, [&built] { built = true; });
                const bool settled = QTest::qWaitFor(
                    [&] {
                        return (built || !screen->statusMessage().isEmpty()) && !screen->isLoading()
                               && !screen->activityIndicatorView->isAnimating();
                    },
                    10000);
                ++forms;
                if (!settled || !built || !screen->statusMessage().isEmpty() || screen->commonCreateFunc->records().isEmpty())
                    unloaded.append(form + QStringLiteral(": ")
                                    + (screen->statusMessage().isEmpty() ? QStringLiteral("no form")
                                                                         : screen->statusMessage()));
                else
                    visit(screen, form);
                stack->popViewController(false);
                ASSERT_TRUE(QTest::qWaitFor([&] { return stack->topViewController() == list; }));
            }
        }
        window->setRootViewController(new platform::ViewController);
    }
};
