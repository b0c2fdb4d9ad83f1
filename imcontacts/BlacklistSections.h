#pragma once

#include <QList>
#include <QStringList>

// IM user names grouped by the first letter of their pinyin: one section per index letter
// ('A' to 'Z', then '#'), empty sections kept so section numbers follow the letters.
struct BlacklistSections
{
    QStringList titles;
    QList<QStringList> sections;

    static BlacklistSections sort(const QStringList &names);

    // The titles of the sections that hold names (the side index).
    QStringList indexTitles() const;
    // The section of an index title; -1 when there is none.
    int sectionOfTitle(const QString &title) const;
    // Removes the name from its section; false when it is not listed.
    bool remove(const QString &name);
    bool isEmpty() const;
};
