/*
 * Lets the user pick the interface language, tells the site, then switches the app's texts and
 * rebuilds the interface. Rows come from loadLanguages(), at once from the app's own codes or
 * later from the add-on's answer. A tapped row goes to setLanguage(), whose settle step handles
 * success and failure alike and leads to languageSaved(), which asks first when the app has no
 * texts for the language. With a session, the running call belongs to a session write and can
 * outlast the screen. The "currentLanguage" default, stored in upper case, decides which row is
 * marked.
 */
#include "profile/LanguagesSuggestionViewController.h"

#include "platform/core/Json.h"
#include "platform/core/Services.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/IconGlyphs.h"
#include "platform/ui/Images.h"
#include "platform/ui/NamedColors.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "profile/LanguageRestApi.h"
#include "profile/SupportMail.h"
#include "site/Branded.h"
#include "session/RequestWrite.h"
#include "session/RequestWrites.h"
#include "site/Bundle.h"
#include "site/Common.h"
#include "site/CoreDataStack.h"
#include "site/ShellRoutes.h"
#include "site/UserDetails.h"
#include "site/UserInfo.h"
#include "ui/TableViewCells.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QVBoxLayout>

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

QString languagesSuggestionViewControllerText(const char *key) { return Bundle::localized(QString::fromLatin1(key)); }

// May be null; the callers in this file check before using it.
platform::UserDefaults *languagesSuggestionViewControllerDefaults() { return platform::Services::current().defaults; }

// Makes a new label without a parent on each call; markSelected() hands it to the cell as its
// accessory view.
QLabel *mark(bool selected)
{
    auto *label = new QLabel;
    label->setFixedSize(30, 30);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setObjectName(selected ? QStringLiteral("selectedMark") : QStringLiteral("unselectedMark"));
    label->setPixmap(platform::IconGlyphs::pixmap(
        selected ? QStringLiteral("radio-on") : QStringLiteral("radio-off"), QSize(30, 30),
        platform::NamedColors::color(selected ? QStringLiteral("SecondaryColor") : QStringLiteral("unselectedChackBox"))));
    return label;
}

} // namespace

LanguagesSuggestionViewController::LanguagesSuggestionViewController(QObject *parent)
    : platform::ViewController(parent), languageApi(new LanguageRestApi(this))
{
    // The store is only a local, but the entities are shared pointers held by the screen:
    // setLanguage() later reads the site address from one and the agent flag and account id from
    // the other.
    CoreDataStack store;
    entityInfo = store.fetchOrCreate<UserInfo>();
    entityDetails = store.fetchOrCreate<UserDetails>();
}

LanguagesSuggestionViewController::~LanguagesSuggestionViewController() = default;

// A code without "_" is its own first part, so normalising a result again changes nothing: "nl-NL"
// stays "nl-NL".
QString LanguagesSuggestionViewController::normalizedCode(const QString &code)
{
    const QString language = code.section(u'_', 0, 0);
    if (Branded::supportedLanguageCodes().contains(language))
        return language;
    return QString(code).replace(u'_', u'-');
}

QString LanguagesSuggestionViewController::displayName(const QString &code, const QString &displayLanguage)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU expects a language tag with hyphens, so "pt_BR" is passed as "pt-BR". A code it cannot
    // parse is shown in the row as it stands.
    const icu::Locale locale = icu::Locale::forLanguageTag(QString(code).replace(u'_', u'-').toStdString(), status);
    if (U_FAILURE(status))
        return code;
    status = U_ZERO_ERROR;
    // The name is written in the current interface language, or in English when none is stored or
    // its tag cannot be parsed.
    const icu::Locale in = icu::Locale::forLanguageTag(
        (displayLanguage.isEmpty() ? QStringLiteral("en") : QString(displayLanguage).replace(u'_', u'-')).toStdString(), status);
    icu::UnicodeString name;
    locale.getDisplayName(U_SUCCESS(status) ? in : icu::Locale::getEnglish(), name);
    // Both sides hold UTF-16 units, so the buffer can be read as QChar. The length is passed
    // because ICU's buffer need not be null-terminated, and QString copies the text before name
    // goes out of scope.
    QString out = QString(reinterpret_cast<const QChar *>(name.getBuffer()), name.length());
    if (out.isEmpty())
        return code;
    // Several languages write their own names in lower case; a list row starts with a capital.
    const QLocale qlocale(QString(displayLanguage).replace(u'-', u'_'));
    // Capitalised by the rules of the display language, as these can differ: Turkish turns "i"
    // into a dotted capital. In French, "français" becomes "Français".
    return qlocale.toUpper(out.left(1)) + out.mid(1);
}

QString LanguagesSuggestionViewController::localeIdentifier(const QString &normalizedCode)
{
    // The two Branded lists are matched by position, so the identifier for the third code must be
    // the third identifier. A code that is not shipped is converted instead: "nl-NL" gives
    // "nl_NL".
    const qsizetype at = Branded::supportedLanguageCodes().indexOf(normalizedCode);
    QString identifier = at >= 0 ? Branded::supportedLocaleIdentifiers().value(at) : QString(normalizedCode).replace(u'-', u'_');
    // Ukrainian's region is Ukraine: "uk_UK" names no locale the site knows.
    if (identifier == u"uk_UK")
        identifier = QStringLiteral("uk_UA");
    return identifier;
}

QString LanguagesSuggestionViewController::agentLocale(const QString &normalizedCode)
{
    // Only plain "en" gets a region; other codes, such as "nl-NL", pass through unchanged.
    return normalizedCode == u"en" ? QStringLiteral("en-US") : normalizedCode;
}

QWidget *LanguagesSuggestionViewController::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QStringLiteral("languages"));
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    tableView = new platform::TableView(root);
    tableView->setObjectName(QStringLiteral("languagesTable"));
    tableView->setAccessibleName(languagesSuggestionViewControllerText("changeLanguage"));
    column->addWidget(tableView);
    return root;
}

void LanguagesSuggestionViewController::viewDidLoad()
{
    setupNavigationBar();
    setupBackButton();
    // The indicator, data source and delegate must be in place before loadLanguages(), which may
    // reload the table at once or start the indicator and wait for the site.
    activityIndicatorView = new platform::ActivityIndicator(view());
    activityIndicatorView->setFixedSize(60, 60);
    activityIndicatorView->setColor(platform::NamedColors::color(QStringLiteral("HeaderTextColor")));
    activityIndicatorView->setCentred(true);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    loadLanguages();
}

void LanguagesSuggestionViewController::viewWillAppear(bool animated)
{
    Q_UNUSED(animated)
    if (platform::NavigationController *navigation = navigationController()) {
        // The bar belongs to the navigation controller rather than to this screen, so its colours
        // are set on each appearance.
        platform::NavigationBar *bar = navigation->navigationBar();
        bar->setTransparent(false);
        bar->setBarTintColor(platform::NamedColors::color(QStringLiteral("MainColor")));
        bar->setTintColor(Qt::white);
        bar->setTitleTextColor(Qt::white);
    }
}

void LanguagesSuggestionViewController::viewWillLayoutSubviews()
{
    // Keeps the indicator above the table, its sibling in the same view, which could otherwise
    // cover it.
    if (activityIndicatorView)
        activityIndicatorView->raise();
}

void LanguagesSuggestionViewController::setupNavigationBar()
{
    setTitle(languagesSuggestionViewControllerText("changeLanguage"));
    navigationItem()->setTitle(languagesSuggestionViewControllerText("changeLanguage"));
}

void LanguagesSuggestionViewController::setupBackButton()
{
    auto *back = new platform::BarButtonItem(platform::Images::icon(QStringLiteral("arrowForBackButton")),
                                             [this] { goBack(); }, this);
    back->setTitle(u' ' + languagesSuggestionViewControllerText("back"));
    back->setAccessibleName(languagesSuggestionViewControllerText("back"));
    navigationItem()->setLeftBarButtonItem(back);
}

void LanguagesSuggestionViewController::goBack()
{
    // Inside a navigation controller the dismissal is asked of that controller; otherwise the
    // screen dismisses itself.
    if (platform::NavigationController *navigation = navigationController())
        navigation->dismiss(true);
    else
        dismiss(true);
}

bool LanguagesSuggestionViewController::translationAddonExists() const
{
    // Without defaults the add-on counts as absent, so the list falls back to the codes the app
    // ships.
    const platform::UserDefaults *d = languagesSuggestionViewControllerDefaults();
    return d && d->boolValue(QStringLiteral("translationForeJiraExists"));
}

QString LanguagesSuggestionViewController::currentLanguage() const
{
    const platform::UserDefaults *d = languagesSuggestionViewControllerDefaults();
    return d ? d->stringValue(QStringLiteral("currentLanguage")) : QString();
}

void LanguagesSuggestionViewController::loadLanguages()
{
    // Without the add-on there is nothing to wait for: the list is filled and shown at once, and
    // the indicator never starts.
    if (!translationAddonExists()) {
        languages = Branded::supportedLanguageCodes();
        if (tableView)
            tableView->reloadData();
        return;
    }
    if (activityIndicatorView)
        activityIndicatorView->startAnimating();
    languageApi->languages()
        .done(this, [this](const platform::Json &answer) { languagesLoaded(answer); })
        .catchError(this, [this](const HttpErrorHandler &) {
            // Logged by the call; the list stays empty and the user can go back.
            if (activityIndicatorView)
                activityIndicatorView->stopAnimating();
        });
}

void LanguagesSuggestionViewController::languagesLoaded(const platform::Json &answer)
{
    // An answer without a "languageSwitcherLanguages" object adds no rows. The object's keys are
    // the codes; empty ones and those already listed are skipped, so a code has one row.
    const platform::Json offered = answer["languageSwitcherLanguages"];
    if (offered.isObject()) {
        for (const QString &code : offered.keys())
            if (!code.isEmpty() && !languages.contains(code))
                languages.append(code);
    }
    tableView->reloadData();
    if (activityIndicatorView)
        activityIndicatorView->stopAnimating();
}

int LanguagesSuggestionViewController::numberOfRows(platform::TableView *table, int section)
{
    Q_UNUSED(table)
    Q_UNUSED(section)
    return int(languages.size());
}

void LanguagesSuggestionViewController::markSelected(platform::TableViewCell *cell, bool selected)
{
    if (!cell)
        return;
    // The mark is a picture beside the row: the row itself tells a screen reader it is the one chosen.
    cell->setAccessoryView(mark(selected));
    platform::Accessibility::setChecked(cell, selected);
}

QWidget *LanguagesSuggestionViewController::cellForRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    // A reused cell may have shown another language, so its text, accessible name and mark are all
    // set again below.
    auto *cell = qobject_cast<TableViewCells *>(table->dequeueReusableCell(TableViewCells::cellIdentifier()));
    if (!cell)
        cell = new TableViewCells;
    const QString code = languages.value(indexPath.row);
    cell->imageView()->setPixmap(platform::Images::findPixmap(QStringLiteral("languageIcon"), QSize(24, 24)));
    const QString current = currentLanguage();
    cell->textLabel()->setText(displayName(code, current));
    cell->setAccessibleName(cell->textLabel()->text());
    // The stored language is upper case while codes are not, hence the comparison without case.
    // With "EN" stored, the row "en_US" normalises to "en" and is marked; with nothing stored, no
    // row is.
    markSelected(cell, !current.isEmpty() && current.compare(normalizedCode(code), Qt::CaseInsensitive) == 0);
    return cell;
}

void LanguagesSuggestionViewController::didSelectRow(platform::TableView *table, const platform::IndexPath &indexPath)
{
    // The cell may come out null, which the later steps allow for. A row outside the list gives an
    // empty code, and setLanguage() ignores it.
    auto *cell = qobject_cast<platform::TableViewCell *>(table->cellForRow(indexPath));
    setLanguage(cell, indexPath.row, languages.value(indexPath.row));
}

void LanguagesSuggestionViewController::setLanguage(platform::TableViewCell *cell, int row, const QString &code)
{
    Q_UNUSED(row)
    if (code.isEmpty())
        return;
    // The normalised form is what the app stores and applies; the listed code is kept beside it
    // because the add-on is sent its own spelling.
    const QString normalized = normalizedCode(code);
    const QString site = entityInfo && entityInfo->url ? *entityInfo->url : QString();
    // The order of the cases matters: an agent on a cloud site is served by the identity service
    // even when the add-on exists, and the add-on only decides between the other two. For the row
    // "en_US", the agent call sends "en-US", the customer call sends the identifier paired with
    // "en", and the add-on gets "en_US" itself.
    const std::optional<RestPromise> call = [&]() -> std::optional<RestPromise> {
        if (Common::isCloudSite(site) && entityDetails && entityDetails->agentForPortal) {
            if (!entityDetails->accountId || entityDetails->accountId->isEmpty())
                return std::nullopt;
            // The chosen row's own language, whichever list the row came from.
            return languageApi->setAgentLocale(*entityDetails->accountId, agentLocale(normalized));
        }
        if (!translationAddonExists())
            return languageApi->setCustomerLanguage(localeIdentifier(normalized));
        return languageApi->setTranslationLanguage(code);
    }();
    // An agent without an account id has no call to make. The method ends here, before the
    // indicator starts, and the language stays as it was.
    if (!call)
        return;
    if (activityIndicatorView)
        activityIndicatorView->startAnimating();
    // The cell can be deleted while the call runs, so it is held weakly and checked again before
    // it is marked.
    QPointer<platform::TableViewCell> guard(cell);
    // The choice is the session's: Back before the answer leaves it to end without the screen,
    // and the app takes the language all the same.
    QPointer<RequestWrites> writes = RequestWrites::session();
    const QPointer<RequestWrite> write = writes ? writes->begin(QString(), RequestWrites::Kind::Language, this) : nullptr;
    // As a child of the write, the API object is no longer deleted with the screen, so the running
    // call keeps the object it was made from.
    if (write)
        languageApi->setParent(write);
    // The callbacks are bound to the write when there is one, so they too can outlive the screen.
    // Without a session they are bound to the screen itself.
    QObject *context = write ? static_cast<QObject *>(write) : this;
    QPointer<LanguagesSuggestionViewController> self(this);
    // Runs for both results, with a null error meaning success. It captures weak pointers and a
    // copy of the code, because the screen, the cell, the session or the write may be gone by
    // then.
    const auto settle = [self, guard, normalized, writes, write](const HttpErrorHandler *error) {
        // The app's language shows how it ended, with this screen or without it: a refusal in
        // the site's words, an answer that never came whole as no answer, for the site may
        // have taken it.
        std::optional<Unheard> unheard;
        // The outcome and the site's words are copied out now, as the alert that uses them may
        // open after the error object is gone.
        if (error)
            unheard = Unheard{RequestWrites::outcomeOf(*error), RequestWrites::siteWordsOf(*error)};
        // The write is closed before the language is applied, because applying it replaces the
        // interface. This is skipped if the session's writes or this write no longer exist.
        if (writes && write) {
            write->markSaid();
            if (error)
                writes->endWithError(write, *error);
            else
                writes->end(write, RequestWrites::Outcome::Done);
        }
        // With the screen alive, the indicator is stopped and an unsupported language is asked
        // about first. Without it there is nowhere to ask, so the language is applied directly.
        if (self)
            self->languageSaved(unheard, guard, normalized);
        else
            applyLanguageForSession(normalized, unheard);
    };
    call->done(context, [settle](const platform::Json &) { settle(nullptr); })
        .catchError(context, [settle](const HttpErrorHandler &error) { settle(&error); });
    if (write) {
        // The next choice asks through an API of its own; this one ends with its write.
        languageApi = new LanguageRestApi(this);
    }
}

void LanguagesSuggestionViewController::languageSaved(const std::optional<Unheard> &unheard, platform::TableViewCell *cell,
                                                     const QString &code)
{
    if (activityIndicatorView)
        activityIndicatorView->stopAnimating();
    // A shipped language is applied straight away, even when the site refused it; unheard carries
    // that result along so it can be told afterwards.
    if (Branded::supportedLanguageCodes().contains(code))
        applyLanguage(cell, code, unheard);
    else
        showLanguageNotSupported(cell, code, unheard);
}

void LanguagesSuggestionViewController::showLanguageNotSupported(platform::TableViewCell *cell, const QString &code,
                                                                 const std::optional<Unheard> &unheard)
{
    // The site has already been asked by this point, so the alert only decides what the app does.
    // "ok" applies the language anyway; "contactSupport" opens a mail and leaves the app's
    // language as it is.
    auto *alert = new platform::AlertController(QString(), languagesSuggestionViewControllerText("languageNotSupported"));
    QPointer<LanguagesSuggestionViewController> self(this);
    // The alert can stay open for a while, so the screen and the cell are checked again when a
    // button is pressed.
    QPointer<platform::TableViewCell> guard(cell);
    alert->addAction(languagesSuggestionViewControllerText("ok"), platform::AlertAction::Style::Default, [self, guard, code, unheard](platform::AlertAction *) {
        if (self)
            self->applyLanguage(guard, code, unheard);
    });
    alert->addAction(languagesSuggestionViewControllerText("contactSupport"), platform::AlertAction::Style::Default, [self](platform::AlertAction *) {
        if (self)
            SupportMail::send(self, QStringLiteral("Language"));
    });
    present(alert, true);
}

void LanguagesSuggestionViewController::applyLanguage(platform::TableViewCell *cell, const QString &code,
                                                     const std::optional<Unheard> &unheard)
{
    // Only the chosen cell is marked. The previous one is not cleared here, since the interface is
    // about to be rebuilt.
    if (cell) {
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
        markSelected(cell, true);
    }
    applyLanguageForSession(code, unheard);
}

void LanguagesSuggestionViewController::applyLanguageForSession(const QString &code, const std::optional<Unheard> &unheard)
{
    // The code is stored twice: as given under "languageSelected", and in upper case under
    // "currentLanguage", which this screen reads to mark its row. Without defaults the texts still
    // switch, but nothing is remembered. Either way the bundle must have the new language before
    // the interface is rebuilt, or the new screens would take their texts in the old one.
    if (platform::UserDefaults *d = languagesSuggestionViewControllerDefaults()) {
        d->setString(QStringLiteral("languageSelected"), code);
        Bundle::setLanguage(code);
        d->sync();
        d->setString(QStringLiteral("currentLanguage"), code.toUpper());
    } else {
        Bundle::setLanguage(code);
    }
    // This screen and the profile go with the old interface.
    ShellRoutes::switchRootViewController();
    if (!unheard)
        return;
    // The app speaks the new language now, but the site's own messages (its mails, its
    // texts in the answers) stay in the old one: the user should know.
    platform::Application *app = platform::Application::instance();
    // Looked up only after the switch, so the alert goes to the new root controller and not to the
    // one just replaced. If there is no window or root, the message is dropped and the language
    // change stands.
    platform::Window *window = app ? app->window() : nullptr;
    platform::ViewController *root = window ? window->rootViewController() : nullptr;
    if (!root)
        return;
    // Said in the new language, over the new window.
    const QString told = unheard->outcome == RequestWrites::Outcome::NoAnswer ? Bundle::localized(QStringLiteral("writeNoAnswer"))
                                                                              : unheard->siteWords;
    auto *alert = new platform::AlertController(told, Bundle::localized(QStringLiteral("languageKeptBySite")));
    alert->addAction(Bundle::localized(QStringLiteral("ok")), platform::AlertAction::Style::Default);
    root->present(alert, true);
}
