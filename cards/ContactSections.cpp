/*
 * Groups contacts for an indexed list. sortDataArray takes each contact's displayName, lets
 * letterFor pick the bucket, sorts every bucket by pinyin and emits the filled ones in the order
 * of collationTitles.
 */
#include "cards/ContactSections.h"

#include <algorithm>

#include "core/util/ChineseToPinyin.h"

namespace ContactSections {

QString displayName(const ContactsDetail &contact)
{
    // A positive user_id decides alone: without a usercard the name is empty, even if a paper card
    // is present, and sortDataArray drops the contact.
    if (contact.user_id > 0)
        return contact.usercard ? contact.usercard->name : QString();
    if (contact.card && contact.card->profile)
        return contact.card->profile->name;
    return {};
}

const QStringList &collationTitles()
{
    static const QStringList titles = [] {
        QStringList out;
        for (char c = 'A'; c <= 'Z'; ++c)
            out << QString(QLatin1Char(c));
        out << QStringLiteral("#");
        return out;
    }();
    return titles;
}

QString letterFor(const QString &name)
{
    const QString pinyin = ChineseToPinyin::pinyinFromChineseString(name);
    if (pinyin.isEmpty())
        return QStringLiteral("#");
    const QChar first = pinyin.at(0).toUpper();
    return first >= QLatin1Char('A') && first <= QLatin1Char('Z') ? QString(first) : QStringLiteral("#");
}

QList<ContactSection> sortDataArray(const QList<ContactsDetail> &contacts)
{
    struct Keyed
    {
        QString pinyin;
        ContactsDetail contact;
    };
    const QStringList &letters = collationTitles();
    QList<QList<Keyed>> buckets(letters.size());
    // Walking backwards before a stable sort means that, of two contacts with equal pinyin, the
    // later one in the input is listed first.
    for (auto it = contacts.crbegin(); it != contacts.crend(); ++it) {
        const QString name = displayName(*it);
        if (name.isEmpty())
            continue;
        // letterFor yields just "A" to "Z" or "#", all of which are in letters, so indexOf cannot
        // return -1 here.
        buckets[letters.indexOf(letterFor(name))].append({ChineseToPinyin::pinyinFromChineseString(name), *it});
    }
    QList<ContactSection> out;
    for (qsizetype i = 0; i < letters.size(); ++i) {
        if (buckets[i].isEmpty())
            continue;
        std::stable_sort(buckets[i].begin(), buckets[i].end(), [](const Keyed &a, const Keyed &b) {
            return a.pinyin.compare(b.pinyin, Qt::CaseInsensitive) < 0;
        });
        ContactSection section{letters[i], {}};
        for (const Keyed &k : buckets[i])
            section.contacts << k.contact;
        out << section;
    }
    return out;
}

QStringList titles(const QList<ContactSection> &sections)
{
    QStringList out;
    for (const ContactSection &s : sections)
        out << s.title;
    return out;
}

} // namespace ContactSections
