// The media plug-in's one entry point, looked up by name by platform/widgets/Media.cpp:
// installs the backend on Qt Multimedia.
#include "platform/media/QtMediaBackend.h"
#include "platform/widgets/Media.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void exh_media_register()
{
    Media::install(std::make_shared<QtMediaBackend>());
}
