#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include "im/ImTypes.h"

// One message row of a chat: a snapshot of what cells and bubbles need from an IM message
// and its first body, plus the voice rows' view state. The delivery state and the id are
// read from the kept message, which the chat screen replaces when the message changes.
struct MessageModel
{
    qint64 type = 0; // body kind: 1 text, 2 image, 3 video, 4 location, 5 voice
    bool isSender = false;
    bool isRead = false;
    qint64 messageType = 0; // 0 single chat, 1 group, 2 chat room
    QUrl headImageURL;
    QString nickName;
    QString username;
    QString content;
    QSizeF size;
    QSizeF thumbnailSize;
    QUrl imageRemoteURL;
    QUrl thumbnailRemoteURL;
    QImage image;
    QImage thumbnailImage;
    QString localPath;
    QString remotePath;
    qint64 time = 0; // voice: whole seconds
    bool isPlaying = false;
    bool isPlayed = false;
    QString address;
    double latitude = 0;
    double longitude = 0;
    ImMessageBody messageBody;
    ImMessage message;

    qint64 status() const { return qint64(message.deliveryState); }
    QString messageId() const { return message.messageId; }
    bool isGroupRow() const { return messageType != 0; }
};

#include <QMetaType>
Q_DECLARE_METATYPE(MessageModel)
