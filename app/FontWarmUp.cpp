/*
 * Fills Qt's font database on a worker thread that starts in the constructor and is joined in the
 * destructor.
 */
#include "app/FontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

#include "platform/StartTrace.h"

FontWarmUp::FontWarmUp()
    : m_thread([] {
        // The list is dropped; the call matters only because it makes Qt load the database.
        QFontDatabase::families();
        StartTrace::mark("fonts-read");
    })
{
}

FontWarmUp::~FontWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}
