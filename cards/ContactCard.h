#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "core/model/Records.h"

// What a contact's card detail shows: the header (name, job title, address, picture) and
// one section per kind of contact data the card holds, from the user's card when the
// contact has one, else from the fields recognised on its paper card.
struct ContactCard
{
    enum class Kind { Org, Mobile, Phone, Fax, Email, Web };
    struct Section
    {
        Kind kind = Kind::Org;
        QStringList values;
    };

    QString name;    // "未填写姓名" when missing
    QString title;   // empty when missing
    QString address; // empty when missing
    QString picture; // the avatar, or the paper card's photo (relative paths)
    QList<Section> sections;

    static ContactCard from(const ContactsDetail &contact);
    // "公  司:  " and the like.
    static QString label(Kind kind);
    // The header row and every data row.
    int rowCount() const;
    // The name, then " | " and the job title when there is one.
    QString headerText() const;
};
