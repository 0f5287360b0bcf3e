#include "CreateScreenFixture.h"

#include "AddonServiceRoutes.h"
#include "form/engine/BundleFieldView.h"
#include "portals/Portals.h"
#include "portals/RequestList.h"
#include "portals/RequestTypesNavigationController.h"
#include "session/CommonRestApi.h"

#include <QSet>

namespace {

using platform::Json;

// The demo site's forms as a customer meets them: every portal the portals tab lists, every
// request type its list shows, each form opened as a tap on its row opens it. Every kind of
// field the form engine makes must stand on one of those forms, on each kind of site, or a
// person trying the demo cannot meet it; the kinds come from the engine's own list.
class DemoFieldCensusUiTest : public CreateScreenFixture {
protected:
    struct Census {
        // Kind name -> the first form that offered it.
        QHash<QString, QString> kinds;
        // The listed forms that did not load, with what they showed instead.
        QStringList unloaded;
        int forms = 0;
    };

    // The ids of the portals the portals tab lists, from the models it asks the site for.
    QStringList listedPortals(bool cloud)
    {
        CommonRestApi api;
        std::optional<Json> models;
        api.postModels(&context, std::nullopt, QStringLiteral("census"), Portals::modelsBody(cloud))
            .done(&context, [&models](const Json &answer) { models = answer; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return models.has_value(); }, 10000)) << "the portals' models";
        const Json portals = cloud ? (*models)["featuredAndSortedPortals"]["portals"] : (*models)["portals"];
        QStringList ids;
        for (const Json &portal : portals.elements())
            ids.append(portal["id"].stringValue());
        return ids;
    }

    static void collect(const FieldRecordList &records, const QString &form, Census &census)
    {
        for (const auto &record : records.records()) {
            if (!record->fieldKind.isEmpty() && !census.kinds.contains(record->fieldKind))
                census.kinds.insert(record->fieldKind, form);
            if (auto *row = qobject_cast<BundleFieldView *>(record.get()))
                collect(*row->bundleStackView, form, census);
        }
    }

    // Opens each listed request type of the portal from its list and notes what its form holds.
    void walkPortal(const QString &portalId, Census &census)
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
                ++census.forms;
                if (!settled || !built || !screen->statusMessage().isEmpty() || screen->commonCreateFunc->records().isEmpty())
                    census.unloaded.append(form + QStringLiteral(": ")
                                           + (screen->statusMessage().isEmpty() ? QStringLiteral("no form")
                                                                                : screen->statusMessage()));
                else
                    collect(*screen->commonCreateFunc->stackView, form, census);
                stack->popViewController(false);
                ASSERT_TRUE(QTest::qWaitFor([&] { return stack->topViewController() == list; }));
            }
        }
        window->setRootViewController(new platform::ViewController);
    }

    Census walk(bool cloud)
    {
        Census census;
        for (const QString &portal : listedPortals(cloud))
            walkPortal(portal, census);
        return census;
    }

    static void expectEveryKind(const Census &census, bool cloud)
    {
        EXPECT_GT(census.forms, 0);
        EXPECT_TRUE(census.unloaded.isEmpty()) << "listed request types whose form does not load:\n"
                                               << census.unloaded.join(u'\n').toStdString();
        const char *site = cloud ? "cloud" : "server";
        for (const CreateFunc::FieldKind &kind : CreateFunc::fieldKinds()) {
            if (cloud && !kind.onCloud)
                continue;
            EXPECT_TRUE(census.kinds.contains(kind.name))
                << "no request type that a portal of the " << site << " demo site lists offers a field of the kind \""
                << kind.name.toStdString() << "\"";
        }
    }
};

TEST_F(DemoFieldCensusUiTest, EveryKindOfFieldStandsOnARequestTypeTheServerSitesPortalsList)
{
    expectEveryKind(walk(false), false);
}

TEST_F(DemoFieldCensusUiTest, EveryKindOfFieldACloudFormCanHoldStandsOnARequestTypeTheCloudSitesPortalsList)
{
    useCloudSite();
    expectEveryKind(walk(true), true);
}

} // namespace
