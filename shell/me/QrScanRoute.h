#pragma once

#include <QMap>
#include <QString>
#include <QVariantMap>

// What the scanner does with a scanned text, decided without widgets: which screen it
// would open, which check it would send, or that it rejects the code.
struct QrScanRoute
{
    enum Kind {
        Nothing,       // a payload whose action or mode asks for nothing
        Reject,        // unreadable: hint, then scan again
        ResumeScan,    // check-in mode without a person: keep scanning
        WebPage,       // `title`, `url`
        Exhibitor,     // `id` (the exhibitor's ee_id)
        PersonCard,    // `userId`: the stored contact's card, else the user's card
        VerifyCheckin, // `form`
        VerifyTicket,  // `form`
    };
    Kind kind = Nothing;
    QString title;
    QString url;
    int id = 0;
    int userId = 0;
    QVariantMap form;

    // A scanned text in scan mode `dActionOpt` (0: act on the action; 1: check in to `lId`).
    static QrScanRoute forText(const QString &scanned, int dActionOpt, int lId);
    // A deciphered payload's fields.
    static QrScanRoute forPayload(const QMap<QString, QString> &payload, int dActionOpt, int lId);
};
