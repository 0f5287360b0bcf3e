/*
 * Checks a registry that maps identifiers to factories for screens and plain views. Each test
 * fills a registry of its own, so no registration outlives its test. The recording screens get a
 * null log and therefore record nothing, and the objects the registry hands out go into a
 * unique_ptr, because the caller owns them.
 */
#include "ScreenRecorder.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"

using namespace platform;

TEST(ScreenRegistryTest, BuildsAFreshScreenPerIdentifier)
{
    ScreenRegistry main;
    main.registerScreen(u"loginScreen"_qs, [] { return new RecordingScreen(u"site"_qs, nullptr); });
    main.registerScreen(u"detailsNavigationController"_qs,
                        [] { return new NavigationController(new RecordingScreen(u"details"_qs, nullptr)); });
    main.setInitialIdentifier(u"loginScreen"_qs);

    // One call names the identifier and the other goes through the initial setting, yet both must
    // end in a new object.
    std::unique_ptr<ViewController> a(main.instantiate(u"loginScreen"_qs));
    std::unique_ptr<ViewController> b(main.instantiateInitial());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->parent(), nullptr) << "the caller owns what it instantiates";
    std::unique_ptr<NavigationController> nav(main.instantiateAs<NavigationController>(u"detailsNavigationController"_qs));
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->topViewController()->objectName(), u"details"_qs);
}

TEST(ScreenRegistryTest, UnknownOrMistypedScreensGiveNothing)
{
    ScreenRegistry main;
    main.registerScreen(u"loginScreen"_qs, [] { return new RecordingScreen(u"site"_qs, nullptr); });
    // A registered name can still give null, when its factory does.
    main.registerScreen(u"broken"_qs, [] { return nullptr; });
    EXPECT_EQ(main.instantiate(u"noSuchScreen"_qs), nullptr);
    EXPECT_EQ(main.instantiate(u"broken"_qs), nullptr);
    EXPECT_EQ(main.instantiateAs<NavigationController>(u"loginScreen"_qs), nullptr) << "a screen of another class";
    EXPECT_EQ(main.instantiateView(u"requestListCell"_qs), nullptr);
    EXPECT_EQ(main.instantiateInitial(), nullptr) << "no initial screen set";
}

TEST(ScreenRegistryTest, BuildsNamedViews)
{
    ScreenRegistry main;
    main.registerView(u"textFieldsDesign"_qs, [] { return new QWidget; });
    std::unique_ptr<QWidget> view(main.instantiateView(u"textFieldsDesign"_qs));
    ASSERT_TRUE(view);
    // The factory sets no object name, so this one came from the identifier.
    EXPECT_EQ(view->objectName(), u"textFieldsDesign"_qs);
}
