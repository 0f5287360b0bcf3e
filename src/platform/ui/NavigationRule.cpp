#include "platform/ui/NavigationRule.h"

namespace platform {

namespace {

// A page's own ground: its origin, its identity hosts, and pages that fetch nothing.
bool navigationRuleOnItsGround(NavigationRule::Target target)
{
    return target == NavigationRule::Target::Own || target == NavigationRule::Target::Identity
        || target == NavigationRule::Target::Inert;
}

} // namespace

NavigationRule::NavigationRule(Page page, const Origin &site, const Origin &home) : page_(page), site_(site), home_(home)
{
}

NavigationRule::Target NavigationRule::target(const QUrl &url) const
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto" || scheme == u"tel")
        return Target::Contact;
    if (scheme == u"about")
        return Target::Inert;
    const Origin origin(url);
    if (!origin.isWeb() || !origin.isValid())
        return Target::AnotherScheme;
    if (origin == site_ || origin == home_)
        return Target::Own;
    if (page_ == Page::SignOn && (origin == identityService_ || providers_.contains(origin)))
        return Target::Identity;
    if (origin.sameHost(site_))
        return Target::OwnHostElsewhere;
    return Target::AnotherHost;
}

NavigationRule::Answer NavigationRule::answer(Page page, Cause cause, Target target)
{
    switch (cause) {
    case Cause::App:
        return Answer::Here;
    case Cause::Click:
        switch (target) {
        case Target::Own:
        case Target::Identity:
        case Target::Inert:
            return Answer::Here;
        // The browser shows it without the session.
        case Target::OwnHostElsewhere:
        case Target::AnotherHost:
        case Target::Contact:
            return Answer::Desktop;
        case Target::AnotherScheme:
            return Answer::Nowhere;
        }
        break;
    case Cause::Redirect:
        return navigationRuleOnItsGround(target) ? Answer::Here : Answer::Nowhere;
    case Cause::PageMade:
        // A field's value moves nothing by itself; a page of the site may move about the site.
        if (page == Page::Fragment)
            return Answer::Nowhere;
        return navigationRuleOnItsGround(target) ? Answer::Here : Answer::Nowhere;
    case Cause::FrameLoad:
        // A field's value loads no page into itself.
        if (page == Page::Fragment)
            return target == Target::Inert ? Answer::Here : Answer::Nowhere;
        switch (target) {
        case Target::Own:
        case Target::Identity:
        case Target::Inert:
            return Answer::Here;
        // An embedded video of another host is a page's own; the sign-on page keeps to its
        // hosts.
        case Target::AnotherHost:
            return page == Page::SignOn ? Answer::Nowhere : Answer::Here;
        case Target::OwnHostElsewhere:
        case Target::Contact:
        case Target::AnotherScheme:
            return Answer::Nowhere;
        }
        break;
    case Cause::Download:
        if (page == Page::SignOn)
            return Answer::Nowhere;
        switch (target) {
        case Target::Own:
            return Answer::Here;
        case Target::OwnHostElsewhere:
        case Target::AnotherHost:
            return Answer::Desktop;
        default:
            return Answer::Nowhere;
        }
    }
    return Answer::Nowhere;
}

NavigationRule::Answer NavigationRule::decide(Cause cause, const QUrl &url, bool mainFrame)
{
    // A frame's navigations other than the user's click are its own loads.
    if (!mainFrame && cause != Cause::Click && cause != Cause::Download)
        cause = Cause::FrameLoad;
    const Target where = target(url);
    Answer answer = NavigationRule::answer(page_, cause, where);
    // The identity provider is whichever https host the site or the identity service sends
    // the sign-on page on to, by a redirect or a page of their own; from then on it is one
    // of the page's hosts. A link does not make one.
    if (answer == Answer::Nowhere && page_ == Page::SignOn && mainFrame
        && (cause == Cause::Redirect || cause == Cause::PageMade)
        && (where == Target::AnotherHost || where == Target::OwnHostElsewhere) && Origin(url).isSecure()) {
        const Origin from(lastMainFrame_);
        if (from.isValid() && (from == site_ || from == identityService_)) {
            providers_.append(Origin(url));
            answer = Answer::Here;
        }
    }
    if (mainFrame && answer == Answer::Here && cause != Cause::Download && where != Target::Inert)
        lastMainFrame_ = url;
    return answer;
}

const char *NavigationRule::name(Page page)
{
    switch (page) {
    case Page::Fragment: return "fragment";
    case Page::SitePage: return "site page";
    case Page::Article: return "article";
    case Page::WebPage: return "web page";
    case Page::SignOn: return "sign-on page";
    }
    return "?";
}

const char *NavigationRule::name(Cause cause)
{
    switch (cause) {
    case Cause::App: return "the app's load";
    case Cause::Click: return "a click";
    case Cause::Redirect: return "a redirect";
    case Cause::PageMade: return "the page's own";
    case Cause::FrameLoad: return "a frame's load";
    case Cause::Download: return "a download";
    }
    return "?";
}

const char *NavigationRule::name(Target target)
{
    switch (target) {
    case Target::Own: return "its own origin";
    case Target::OwnHostElsewhere: return "its host over another scheme or port";
    case Target::Identity: return "the identity service or provider";
    case Target::AnotherHost: return "another host";
    case Target::Contact: return "mail or telephone";
    case Target::Inert: return "a blank page";
    case Target::AnotherScheme: return "another scheme";
    }
    return "?";
}

const char *NavigationRule::name(Answer answer)
{
    switch (answer) {
    case Answer::Here: return "here";
    case Answer::Desktop: return "to the desktop";
    case Answer::Nowhere: return "nowhere";
    }
    return "?";
}

} // namespace platform
