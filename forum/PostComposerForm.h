#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "core/net/HttpTypes.h"

class QImage;

// What the post composer checks and sends, without widgets.
namespace PostComposerForm {
inline constexpr int kMaxAttachments = 9;

// One attachment to upload: JPEG bytes of a picture or a movie file unchanged; an "old"
// entry is a picture the edited post already has (named in "p.forum.pics", not re-sent).
struct MediaEntry
{
    QByteArray data;
    bool video = false;
    bool old = false;
};

// The alert text of an incomplete form, one line per missing item; empty when complete.
// A title or content of blanks only counts as filled.
QString checkMessage(const QString &title, const QString &content, int typeId);

HttpParams addForm(const QString &title, const QString &content, int typeId, bool anonymous);
// The edit also carries the category, which the check requires.
HttpParams updateForm(int forumId, const QString &title, const QString &content, int typeId,
                      const QStringList &remainingPics);
// The old paths that stay, in the post's order.
QStringList remainingPics(const QStringList &oldPaths, const QStringList &removed);
// A compact JSON array of the paths ("[]" when none).
QString picsJson(const QStringList &paths);
// The file parts: every entry counts in the index; an edit skips the old ones.
void appendFiles(MultipartFormData &formData, const QList<MediaEntry> &entries, bool edit);

// "%lu MB", "%lu KB" or "%lu B", rounding down.
QString sizeText(qint64 bytes);
// Top-left corner of tile k on the form list.
QPoint tileOrigin(int index);
// Wall height after an addition (room for one more row) and after a removal.
int wallHeightAfterAdd(int count);
int wallHeightAfterRemoval(int count);
// JPEG at quality 0.5 from the pixels alone, so no metadata of the original leaves the device.
QByteArray jpegFromPixels(const QImage &image);
} // namespace PostComposerForm
