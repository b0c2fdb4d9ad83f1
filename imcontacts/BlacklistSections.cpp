/*
 * Sorts user names into 27 fixed sections by the first letter of their pinyin and answers lookups
 * on the result. The position in titles is also the position in sections, so both lists must keep
 * the same length and order. Removing a name can leave a section empty but does not delete it.
 */
#include "imcontacts/BlacklistSections.h"

#include <algorithm>

#include "core/util/ChineseToPinyin.h"

BlacklistSections BlacklistSections::sort(const QStringList &names)
{
    BlacklistSections result;
    for (char c = 'A'; c <= 'Z'; ++c)
        result.titles << QString(QLatin1Char(c));
    result.titles << QStringLiteral("#");
    for (qsizetype i = 0; i < result.titles.size(); ++i)
        result.sections << QStringList();
    for (const QString &name : names) {
        const QString letter = QString(ChineseToPinyin::sortSectionTitle(name)).toUpper();
        qsizetype section = result.titles.indexOf(letter);
        // A title outside A to Z goes to '#', the last section, at index 26.
        if (section < 0)
            section = result.titles.size() - 1;
        result.sections[section] << name;
    }
    for (QStringList &section : result.sections) {
        // Names compare by full pinyin without regard to case. Those with equal pinyin keep the
        // order they came in, so the list does not shuffle between loads.
        std::stable_sort(section.begin(), section.end(), [](const QString &a, const QString &b) {
            return ChineseToPinyin::pinyinFromChineseString(a).compare(ChineseToPinyin::pinyinFromChineseString(b),
                                                                       Qt::CaseInsensitive)
                   < 0;
        });
    }
    return result;
}

QStringList BlacklistSections::indexTitles() const
{
    QStringList shown;
    for (qsizetype i = 0; i < sections.size(); ++i)
        if (!sections[i].isEmpty())
            shown << titles.value(i);
    return shown;
}

int BlacklistSections::sectionOfTitle(const QString &title) const
{
    return int(titles.indexOf(title));
}

bool BlacklistSections::remove(const QString &name)
{
    // Stops at the first match, so a name listed twice loses one entry per call.
    for (QStringList &section : sections)
        if (section.removeOne(name))
            return true;
    return false;
}

bool BlacklistSections::isEmpty() const
{
    return std::all_of(sections.begin(), sections.end(), [](const QStringList &s) { return s.isEmpty(); });
}
