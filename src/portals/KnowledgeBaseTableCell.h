#pragma once

#include "platform/ui/TableViewCell.h"
#include "site/KnowledgeBaseObject.h"

#include <functional>

class QLabel;
class ReadMoreTextView;

// One knowledge-base article in the help-centre search results: its title, the portal it
// belongs to and an excerpt. The title's text starts exactly at the edge of the portal name
// below it.
class KnowledgeBaseTableCell : public platform::TableViewCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("cell"); }

    explicit KnowledgeBaseTableCell(QWidget *parent = nullptr);

    ReadMoreTextView *kbLinkLabel = nullptr;
    QLabel *kbPortalName = nullptr;
    // The excerpt, styled as the site sent it.
    ReadMoreTextView *kbDescriptionLabel = nullptr;

    // Fills the three views from one search result; absent fields leave their view empty.
    void configure(const KnowledgeBaseObject &article);
    // changed runs on each change of the excerpt's height (its cut is made once the row has
    // its width) while context lives.
    void followDescription(QObject *context, std::function<void()> changed);
};
