#include "im/ImClient.h"

#include "im/local/LocalImClient.h"

namespace {

std::unique_ptr<ImClient> &sharedSlot()
{
    static std::unique_ptr<ImClient> client;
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
    auto &slot = sharedSlot();
    if (!slot)
        slot = factorySlot() ? factorySlot()() : LocalImClient::createDefault();
    return *slot;
}

void ImClient::setShared(std::unique_ptr<ImClient> client)
{
    sharedSlot() = std::move(client);
}

void ImClient::setDefaultFactory(Factory factory)
{
    factorySlot() = std::move(factory);
}
