#pragma once

#include <functional>

// A screen whose first screenful waits for replies (the home tab's lists). It says when that
// content has been painted, or has settled without rows (a failed or empty reply), so that
// work nobody sees yet can wait until then instead of holding up the replies.
class FirstContentScreen
{
public:
    virtual ~FirstContentScreen() = default;
    // Runs done once, on the main thread: after the paint that follows the last of the first
    // replies, or at once when that has happened already.
    virtual void whenFirstContentShown(std::function<void()> done) = 0;
};
