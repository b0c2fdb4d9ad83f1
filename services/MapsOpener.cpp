/*
 * Keeps one process-wide maps opener: install() replaces it, and current() returns it, or a
 * desktop fallback built on first use.
 */
#include "services/MapsOpener.h"

#include "services/DesktopMapsOpener.h"

namespace {
std::shared_ptr<MapsOpener> &installed()
{
    static std::shared_ptr<MapsOpener> opener;
    return opener;
}
} // namespace

MapsOpener &MapsOpener::current()
{
    static DesktopMapsOpener fallback;
    return installed() ? *installed() : fallback;
}

void MapsOpener::install(std::shared_ptr<MapsOpener> opener)
{
    installed() = std::move(opener);
}
