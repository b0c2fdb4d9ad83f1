/*
 * Sends addresses through one replaceable function, created on first use; open returns false when
 * the installed function is empty.
 */
#include "platform/ExternalUrl.h"

#include <QDesktopServices>

namespace {
ExternalUrl::Opener desktopOpener()
{
    return [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}
} // namespace

ExternalUrl::Opener &ExternalUrl::opener()
{
    static Opener instance = desktopOpener();
    return instance;
}

bool ExternalUrl::open(const QUrl &url)
{
    return opener() ? opener()(url) : false;
}

void ExternalUrl::reset()
{
    opener() = desktopOpener();
}
