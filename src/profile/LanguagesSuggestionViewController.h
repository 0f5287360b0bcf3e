#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "session/RequestWrites.h"

#include <QStringList>

#include <memory>
#include <optional>

class LanguageRestApi;
class UserDetails;
class UserInfo;

namespace platform {
class ActivityIndicator;
class Json;
class TableView;
class TableViewCell;
} // namespace platform

// The choice of the interface language. It lists the languages the site offers (the
// translation add-on's, when the site has it, else the ones the app ships texts for) and
// marks the current one. A choice is told to the site, then the texts switch and the
// signed-in interface is built again in the new language. A language the app has no
// texts for can still be chosen, or asked for by mail.
class LanguagesSuggestionViewController : public platform::ViewController,
                                          public platform::TableViewDataSource,
                                          public platform::TableViewDelegate {
    Q_OBJECT
public:
    explicit LanguagesSuggestionViewController(QObject *parent = nullptr);
    ~LanguagesSuggestionViewController() override;

    platform::TableView *tableView = nullptr;
    std::shared_ptr<UserInfo> entityInfo;
    QStringList languages;
    std::shared_ptr<UserDetails> entityDetails;
    platform::ActivityIndicator *activityIndicatorView = nullptr;
    LanguageRestApi *languageApi = nullptr;

    // The app's code of a listed code: the part before "_" when the app ships it ("en_US"
    // is "en"), else the whole code with "-" for "_" ("nl_NL" is "nl-NL", "pt_BR" "pt-BR").
    static QString normalizedCode(const QString &code);
    // The code's language as the platform names it in the language of displayLanguage.
    static QString displayName(const QString &code, const QString &displayLanguage);
    // The locale identifier the site's customer setting takes for a shipped code.
    static QString localeIdentifier(const QString &normalizedCode);
    // The locale an agent's cloud profile takes ("en-US" for "en").
    static QString agentLocale(const QString &normalizedCode);

    void loadLanguages();
    void setLanguage(platform::TableViewCell *cell, int row, const QString &code);
    // How the site answered a choice it did not take: refused (in its own words), or no
    // answer; nothing when it took it.
    struct Unheard {
        RequestWrites::Outcome outcome = RequestWrites::Outcome::Refused;
        QString siteWords;
    };
    void showLanguageNotSupported(platform::TableViewCell *cell, const QString &code, const std::optional<Unheard> &unheard);
    void goBack();

    int numberOfRows(platform::TableView *table, int section) override;
    QWidget *cellForRow(platform::TableView *table, const platform::IndexPath &indexPath) override;
    void didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath) override;

protected:
    QWidget *loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

private:
    void setupNavigationBar();
    void setupBackButton();
    void languagesLoaded(const platform::Json &answer);
    void languageSaved(const std::optional<Unheard> &unheard, platform::TableViewCell *cell, const QString &code);
    void applyLanguage(platform::TableViewCell *cell, const QString &code, const std::optional<Unheard> &unheard);
    // The app takes the language and its window is rebuilt in it; a site that refused it, in
    // its own words, or did not answer is said on the new window. The same whether the screen
    // that chose it is still there.
    static void applyLanguageForSession(const QString &code, const std::optional<Unheard> &unheard);
    static void markSelected(platform::TableViewCell *cell, bool selected);
    bool translationAddonExists() const;
    QString currentLanguage() const;
};
