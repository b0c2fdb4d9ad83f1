/*
 * Passes the address to the installed opener as plain text; only without one is it parsed,
 * tolerantly, as a QUrl for the desktop.
 */
#include "platform/SystemUrl.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
SystemUrl::Opener &current()
{
    static SystemUrl::Opener opener;
    return opener;
}
} // namespace

namespace SystemUrl {

void install(Opener opener)
{
    current() = std::move(opener);
}

void open(const QString &address)
{
    if (current())
        current()(address);
    else
        QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

} // namespace SystemUrl
