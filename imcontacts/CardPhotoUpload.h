#pragma once

#include <QByteArray>

#include <functional>

#include "core/model/Records.h"

class QImage;

// The upload of a photographed paper card to "/addContactsCard" and what its answer leads
// to: the fraction sent, a failure, or the recognised card (code 0 with "data" only).
class CardPhotoUpload
{
public:
    struct Handlers
    {
        std::function<void(double fraction)> progress; // 0.1 at the start, then the fraction sent
        std::function<void()> failed;                  // the upload did not complete
        std::function<void()> answered;                // any reply
        std::function<void(const ContactsCardDetail &card)> recognised;
    };

    explicit CardPhotoUpload(Handlers handlers);

    // The photo as JPEG at quality 0.5; what the upload sends (under a ".png" name).
    static QByteArray jpegData(const QImage &photo);
    // Sends "p.int1" "3" and the picture as "p.file1.file"; no picture, no file part.
    void netRequestAddContactsCard(const QByteArray &jpeg);

private:
    Handlers m_handlers;
};
