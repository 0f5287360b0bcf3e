#pragma once

class ExpandableLabel;

// What an ExpandableLabel tells its holder: each expansion and collapse, before and after
// the change, and every tap that is not on an active link.
class ExpandableLabelDelegate {
public:
    virtual ~ExpandableLabelDelegate() = default;
    virtual void willExpandLabel(ExpandableLabel *label) = 0;
    virtual void didExpandLabel(ExpandableLabel *label) = 0;
    virtual void willCollapseLabel(ExpandableLabel *label) = 0;
    virtual void didCollapseLabel(ExpandableLabel *label) = 0;
    virtual void didSelectCellAtIndexPath(ExpandableLabel *label) = 0;
};
