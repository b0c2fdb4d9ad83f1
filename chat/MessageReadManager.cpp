/*
 * Feeds pictures to the photo browser and keeps at most one voice message marked as playing. The
 * playing state lives in m_audioMessageModel: prepareMessageAudioModel sets or clears it on a tap,
 * and stopMessageAudioModel clears it on request. Starting the sound is left to the caller, who
 * acts on the returned value.
 */
#include "chat/MessageReadManager.h"

#include "chat/MessageExtKeys.h"
#include "im/ImChatManager.h"
#include "ui/PhotoBroswerVC.h"

MessageReadManager &MessageReadManager::defaultManager()
{
    static MessageReadManager manager;
    return manager;
}

PhotoBroswerVC *MessageReadManager::showBrowserWithImages(ViewController *presenter, const QList<QImage> &images,
                                                          int index)
{
    // Stored before the presenter is checked, so a call with a null presenter still changes what a
    // later empty call shows.
    if (!images.isEmpty())
        m_photos = images;
    if (m_photos.isEmpty() || !presenter)
        return nullptr;
    const QList<QImage> photos = m_photos;
    // With 3 pictures, an index of 5 becomes 2 and -1 becomes 0.
    const unsigned start = unsigned(qBound(0, index, int(photos.size()) - 1));
    return PhotoBroswerVC::show(presenter, PhotoBroswerVCTypeModal, start, [photos] {
        QList<PhotoModelPtr> models;
        quint64 id = 1;
        for (const QImage &image : photos) {
            auto model = std::make_shared<PhotoModel>();
            model->mid = id++;
            model->image = image;
            models << model;
        }
        return models;
    });
}

bool MessageReadManager::prepareMessageAudioModel(MessageModel &model, const UpdateView &updateViewCompletion,
                                                  ImChatManager &manager)
{
    if (model.type != qint64(ImBodyType::Voice))
        return false;
    std::optional<MessageModel> previous = m_audioMessageModel;
    bool play = false;
    // The caller's model may be a copy whose isPlaying is still false, so the held model is also
    // matched by message id.
    const bool samePlaying = previous && previous->messageId() == model.messageId() && previous->isPlaying;
    if (model.isPlaying || samePlaying) {
        model.isPlaying = false;
        m_audioMessageModel.reset();
        if (m_stopPlaying)
            m_stopPlaying();
    } else {
        model.isPlaying = true;
        if (previous)
            previous->isPlaying = false;
        if (!model.isPlayed) {
            model.isPlayed = true;
            QVariantMap ext = model.message.ext;
            if (!ext.value(MessageExtKeys::isPlayed()).toBool()) {
                ext.insert(MessageExtKeys::isPlayed(), true);
                model.message.ext = ext;
                manager.updateMessageExt(model.message);
            }
        }
        // Copied only now, so that the held model carries both the playing and the played flag.
        m_audioMessageModel = model;
        play = true;
    }
    if (updateViewCompletion)
        updateViewCompletion(previous, m_audioMessageModel);
    return play;
}

// Hands back a copy with isPlaying cleared. m_stopPlaying is not called here, unlike when the
// playing message is tapped.
std::optional<MessageModel> MessageReadManager::stopMessageAudioModel()
{
    if (!m_audioMessageModel || m_audioMessageModel->type != qint64(ImBodyType::Voice))
        return std::nullopt;
    std::optional<MessageModel> result;
    if (m_audioMessageModel->isPlaying)
        result = m_audioMessageModel;
    if (result)
        result->isPlaying = false;
    m_audioMessageModel.reset();
    return result;
}
