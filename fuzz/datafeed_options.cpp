// The data-feed add-on's option replies, as a server and as a cloud site answer them and as a
// cloud read-only field reads them, and each option's label HTML made into the text its list
// row and its field show; a several-column field's reply cut into its columns, each narrowed
// by the choice of the one before, as a user choosing column after column narrows them.
// Input: the reply's JSON.
#include "FuzzSupport.h"

#include "form/fields/datafeed/NFeedColumnEntries.h"
#include "form/fields/datafeed/NFeedMultiColumnsSingleSelectView.h"
#include "form/fields/datafeed/NFeedOptionLabel.h"
#include "form/fields/datafeed/NFeedOptionReply.h"
#include "platform/core/Json.h"
#include "site/CommonLinks.h"
#include "site/UserInfo.h"

using platform::Json;

namespace {

void showLabels(NFeedOptionPage page, const CommonLinks &links)
{
    // A list shows its first rows only; a few are enough to reach every label path.
    for (NFeedSelectDataHolder &option : page.options.mid(0, 16)) {
        platform::AttributedString shown = NFeedOptionLabel::shown(option, links);
        NFeedOptionLabel::restyle(shown);
        if (option.labelHtml && !option.attributedString)
            fuzz::broken("an option's label was not kept once rendered", option.labelHtml->toUtf8());
    }
    for (const NFeedSelectDataHolder &chosen : page.selected.mid(0, 16))
        if (chosen.labelHtml)
            (void)NFeedOptionLabel::linked(*chosen.labelHtml, links);
}

void chooseColumns(const Json &reply)
{
    const NFeedOptionPage page = NFeedMultiColumnsSingleSelectView::readColumns(reply);
    QStringList narrowing;
    for (int column = 0; column < 4; ++column) {
        const QList<NFeedColumnEntries::Entry> entries = NFeedColumnEntries::build(page.options, narrowing, column);
        qsizetype ids = 0;
        for (const NFeedColumnEntries::Entry &entry : entries)
            ids += entry.ids.size();
        // Every option that is left shows in exactly one entry of the column.
        if (narrowing.isEmpty() && ids != page.options.size())
            fuzz::broken("a column did not offer every option once", reply.dump());
        if (entries.isEmpty())
            return;
        narrowing = entries.first().ids;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool ok = false;
    const Json reply = Json::parse(fuzz::bytes(data, size), &ok);
    if (!ok)
        return 0;
    auto site = std::make_shared<UserInfo>();
    site->url = QStringLiteral("https://desk.example.com/jira");
    const CommonLinks links(site);

    const NFeedOptionPage server = NFeedOptionReply::readServer(reply);
    // Every option read keeps a label to show: the first of its column texts.
    for (const NFeedSelectDataHolder &option : server.options)
        if (!option.label || option.label->isEmpty() || option.labelHtml != option.label->first())
            fuzz::broken("a server option was read without its label", reply.dump());
    for (const NFeedSelectDataHolder &chosen : server.selected)
        if (!chosen.id)
            fuzz::broken("a chosen option was read without its id", reply.dump());
    showLabels(server, links);
    showLabels(NFeedOptionReply::readCloud(reply), links);
    // A read-only field shows the first option whatever it is.
    const NFeedOptionPage first = NFeedOptionReply::readCloudFirst(reply);
    if (first.options.size() > 1 || first.selected.size() > first.options.size())
        fuzz::broken("a read-only reply was read as more than its first option", reply.dump());
    showLabels(first, links);
    chooseColumns(reply);
    return 0;
}
