/*
 * Adapts Media::readFirstFrame to a callback that takes just the image, and tolerates an empty
 * done.
 */
#include "forum/VideoFirstFrame.h"

#include "platform/widgets/Media.h"

void VideoFirstFrame::grab(const QString &path, Done done, int timeoutMs, QObject *context)
{
    Media::readFirstFrame(path, timeoutMs, false, [done = std::move(done)](const MediaBackend::FirstFrame &result) {
        if (done)
            done(result.frame);
    }, context);
}
