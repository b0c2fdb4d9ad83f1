#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/model/Records.h"

// Contacts by index letter: what the card holder and a group's member list show.
struct ContactSection
{
    QString title; // "A".."Z" or "#"
    QList<ContactsDetail> contacts;
};

namespace ContactSections {

// The name a contact is listed under: the user's card name, or the paper card's.
QString displayName(const ContactsDetail &contact);
// Every index letter in order: "A" to "Z", then "#".
const QStringList &collationTitles();
// The letter of a name: the first letter of its pinyin, "#" when that is no letter.
QString letterFor(const QString &name);
// The non-empty letter sections in collation order, each sorted by pinyin without regard
// to case. The input is taken in reverse order first; contacts without a name are left out.
QList<ContactSection> sortDataArray(const QList<ContactsDetail> &contacts);
QStringList titles(const QList<ContactSection> &sections);

} // namespace ContactSections
