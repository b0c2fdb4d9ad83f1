#pragma once

#include <QVariantList>

#include <optional>

class IMChooseViewController;

// What a choose list asks of its opener. Every operation is optional: the defaults answer
// "not handled".
class IMChooseViewDelegate
{
public:
    virtual ~IMChooseViewDelegate() = default;
    // The objects to offer; nothing when the delegate does not load them.
    virtual std::optional<QVariantList> viewControllerLoadDataSource(IMChooseViewController *) { return {}; }
    // The picked objects; true lets the list close itself, false keeps it open. Nothing
    // when the delegate does not take them.
    virtual std::optional<bool> viewControllerDidFinishSelectedSources(IMChooseViewController *,
                                                                       const QVariantList &)
    {
        return {};
    }
};
