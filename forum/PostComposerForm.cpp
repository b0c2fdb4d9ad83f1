/*
 * Turns a post's fields and attachments into request data, and works out the texts, positions and
 * JPEG bytes that go with them. The functions share no state. For an edit, remainingPics gives the
 * paths that updateForm encodes through picsJson, while appendFiles skips the entries marked old,
 * so the two have to agree on which pictures the post keeps.
 */
#include "forum/PostComposerForm.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

QString PostComposerForm::checkMessage(const QString &title, const QString &content, int typeId)
{
    QString message;
    if (title.isEmpty())
        message += QStringLiteral("主题不能为空\n");
    if (content.isEmpty())
        message += QStringLiteral("内容不能为空\n");
    // Only 0 means that no category is chosen; a negative id passes.
    if (typeId == 0)
        message += QStringLiteral("文章分类不能为空\n");
    return message;
}

HttpParams PostComposerForm::addForm(const QString &title, const QString &content, int typeId, bool anonymous)
{
    return {{QStringLiteral("p.opt"), QStringLiteral("1")},
            {QStringLiteral("p.forum.title"), title},
            {QStringLiteral("p.forum.cont"), content},
            {QStringLiteral("p.forum.type"), QString::number(typeId)},
            {QStringLiteral("p.forum.is_hide"), anonymous ? QStringLiteral("1") : QStringLiteral("0")}};
}

// Unlike addForm this sends no p.forum.is_hide, so an edit says nothing about anonymity.
HttpParams PostComposerForm::updateForm(int forumId, const QString &title, const QString &content, int typeId,
                                        const QStringList &remainingPics)
{
    return {{QStringLiteral("p.opt"), QStringLiteral("1")},
            {QStringLiteral("p.forum.id"), QString::number(forumId)},
            {QStringLiteral("p.forum.title"), title},
            {QStringLiteral("p.forum.cont"), content},
            {QStringLiteral("p.forum.type"), QString::number(typeId)},
            {QStringLiteral("p.forum.pics"), picsJson(remainingPics)}};
}

QStringList PostComposerForm::remainingPics(const QStringList &oldPaths, const QStringList &removed)
{
    QStringList kept;
    // Compares whole strings, so a removed path drops its duplicates as well.
    for (const QString &path : oldPaths)
        if (!removed.contains(path))
            kept << path;
    return kept;
}

QString PostComposerForm::picsJson(const QStringList &paths)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
}

void PostComposerForm::appendFiles(MultipartFormData &formData, const QList<MediaEntry> &entries, bool edit)
{
    for (int i = 0; i < entries.size(); ++i) {
        const MediaEntry &entry = entries.at(i);
        // The index still moves past a skipped entry: with one old picture followed by a new one,
        // an edit sends the new one at index 1.
        if (edit && entry.old)
            continue;
        formData.appendAttachment(entry.data, i, entry.video);
    }
}

// Integer division drops the fraction: 1572864 bytes give "1 MB" and 2047 give "1 KB".
QString PostComposerForm::sizeText(qint64 bytes)
{
    if (bytes >= 1048576)
        return QStringLiteral("%1 MB").arg(bytes / 1048576);
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 B").arg(bytes);
}

// Three columns 100 apart and rows 90 apart, starting at (12, 200): index 4 is column 1 of row 1,
// at (112, 290).
QPoint PostComposerForm::tileOrigin(int index)
{
    return {(index % 3) * 100 + 12, (index / 3) * 90 + 200};
}

// A full last row already adds the next one: 3 gives 200, where wallHeightAfterRemoval gives 100.
int PostComposerForm::wallHeightAfterAdd(int count)
{
    return (count / 3 + 1) * 100;
}

// Rounds up to whole rows of 100: 4 gives 200, and 0 gives 0.
int PostComposerForm::wallHeightAfterRemoval(int count)
{
    return (count / 3) * 100 + (count % 3 != 0 ? 100 : 0);
}

QByteArray PostComposerForm::jpegFromPixels(const QImage &image)
{
    // A fresh image holds the pixels only; text keys and colour profile stay behind.
    QImage pixels(image.size(), QImage::Format_RGB32);
    // A new QImage is uninitialised and JPEG has no alpha, so transparent areas need this white
    // beneath them.
    pixels.fill(Qt::white);
    {
        // The inner block ends the painter before the image is encoded.
        QPainter painter(&pixels);
        painter.drawImage(0, 0, image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixels.save(&buffer, "JPEG", 50);
    return bytes;
}
