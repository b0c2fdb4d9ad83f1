#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include "core/model/CardRecords.h"

// The fields recognised on a photographed card as the paper-card form lists them: one
// section per field that holds something, in a fixed order, one row per text. Edits change
// the record in place; the record goes whole to "/allInOne".
class PaperCardForm
{
public:
    enum class Field { Name, Org, Title, TelCell, TelWork, TelFax, Email, Address, UrlWork };
    enum class Tap { None, CallOrMessage, Call };
    struct Section
    {
        Field field;
        QString header;
        int rows;
    };

    explicit PaperCardForm(ContactsCardDetail card);

    // Fixed when the form is made: a section stays even when its text is edited away.
    const QList<Section> &sections() const { return m_sections; }
    QString value(int section, int row) const;
    void setValue(int section, int row, const QString &text);
    static Tap tapOf(Field field);
    // Org and address rows grow with their text; the others are one line.
    static bool growsWithText(Field field);
    // Mobile rows leave room for the disclosure indicator.
    static int textInset(Field field) { return field == Field::TelCell ? 50 : 20; }

    const ContactsCardDetail &card() const { return m_card; }
    // "p.id", "p.str1" (the profile as indented JSON), "p.int1", "p.int2".
    QVariantMap allInOneForm(int sendMyCardFlag, int isStrangerCard) const;

private:
    ContactsProfile &profile();
    const ContactsProfile &profile() const;

    ContactsCardDetail m_card;
    QList<Section> m_sections;
};
