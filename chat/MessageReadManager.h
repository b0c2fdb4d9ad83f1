#pragma once

#include <QImage>
#include <QList>

#include <functional>
#include <optional>

#include "chat/MessageModel.h"

class ImChatManager;
class PhotoBroswerVC;
class ViewController;

// The chat's opened messages: pictures in the photo browser, and which voice message plays,
// with its played mark kept in the message's extension.
class MessageReadManager
{
public:
    static MessageReadManager &defaultManager();

    // Shows the pictures from `index` on; an empty list shows those of the last call.
    PhotoBroswerVC *showBrowserWithImages(ViewController *presenter, const QList<QImage> &images, int index);
    const QList<QImage> &photos() const { return m_photos; }

    // The previously started model and the one playing now.
    using UpdateView = std::function<void(const std::optional<MessageModel> &previous,
                                          const std::optional<MessageModel> &current)>;
    // True when the model is to be played; tapping the playing one stops it.
    bool prepareMessageAudioModel(MessageModel &model, const UpdateView &updateViewCompletion,
                                  ImChatManager &manager);
    // The model that was playing, or none; nothing plays afterwards.
    std::optional<MessageModel> stopMessageAudioModel();
    const std::optional<MessageModel> &audioMessageModel() const { return m_audioMessageModel; }

    // How playback is stopped when the playing model is tapped again.
    void setStopPlaying(std::function<void()> stop) { m_stopPlaying = std::move(stop); }

private:
    QList<QImage> m_photos;
    std::optional<MessageModel> m_audioMessageModel;
    std::function<void()> m_stopPlaying;
};
