#pragma once

#include <functional>
#include <memory>

// Runs a chain of asynchronous steps one after another: `step` runs once now, and again each
// time it calls the `again` it was given (typically from a server's answer), until a run ends
// without calling it. Only the `again` handed out holds the chain, so a chain whose answer
// never comes (the client stopped, the request was dropped) is freed with that answer's
// callback; a step function that held itself would never be freed.
namespace XmppSteps {

using Again = std::function<void()>;
using Step = std::function<void(const Again &again)>;

inline void run(Step step)
{
    struct Chain
    {
        static void next(std::shared_ptr<const Step> step)
        {
            (*step)([step] { next(step); });
        }
    };
    Chain::next(std::make_shared<const Step>(std::move(step)));
}

} // namespace XmppSteps
