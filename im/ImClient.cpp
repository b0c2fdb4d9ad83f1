#include "im/ImClient.h"

#include "im/local/LocalImClient.h"

namespace {

// Never destroyed: the client outlives every screen and must not close its database
// after the application object has gone.
ImClient *&sharedSlot()
{
    static ImClient *client = nullptr;
    return client;
}

ImClient::Factory &factorySlot()
{
    static ImClient::Factory factory;
    return factory;
}

} // namespace

ImClient::~ImClient() = default;

ImClient &ImClient::shared()
{
    ImClient *&slot = sharedSlot();
    if (!slot)
        slot = (factorySlot() ? factorySlot()() : LocalImClient::createDefault()).release();
    return *slot;
}

void ImClient::setShared(std::unique_ptr<ImClient> client)
{
    delete sharedSlot();
    sharedSlot() = client.release();
}

void ImClient::setDefaultFactory(Factory factory)
{
    factorySlot() = std::move(factory);
}
