#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "core/net/HttpTypes.h"
#include "exhibitions/ExhFilterChoice.h"

class TableStore;

// What the region or industry picker lists and does, without widgets: the options kept in
// "CityBeanTable" / "ExhibitionTypeTable", their sync with the back end under
// "listExhQueryOptionTimeStamp", the letter sections of the regions, the search over the
// names and the choice a tap stores.
class ExhFilterOptionList
{
public:
    using Kind = ExhFilterChoice::Kind;

    // One region or industry as the picker shows it.
    struct Option
    {
        int lId = 0;
        QString name;
        QString code; // regions only
        int isChecked = 0;
    };

    ExhFilterOptionList(Kind kind, TableStore &store);

    Kind kind() const { return m_kind; }

    // The "全部" row: id -1, checked when the stored choice is all.
    const Option &allOption() const { return m_all; }
    // The stored options in table order: what the search looks through.
    const QList<Option> &dataSource() const { return m_dataSource; }
    // What the list shows below the "全部" row: for regions one section per index letter
    // ("A".."Z", "#", then one always empty), for industries one section of all options.
    const QList<QList<Option>> &sections() const { return m_sections; }
    // The letters of the region sections (none for industries).
    const QStringList &sectionTitles() const { return m_sectionTitles; }

    // Reads the table again and rebuilds the sections; a table that cannot be read keeps
    // what is listed.
    void loadLocalData();

    // The option sync: the form to send, remembering the stamp it carries.
    HttpParams syncParams();
    // Folds a reply into the tables. Code 0: the first sync (stamp 0) merges into what is
    // stored, every later one replaces each list the reply carries; the reply's "ts" is kept
    // only when that worked. Any other code shows its "desc" and keeps tables and stamp.
    // Either way the list is read again. True when the tables took the reply.
    bool takeSyncReply(const QJsonObject &reply);

    // Whether a row below "全部" shows the check: its id is the stored choice's.
    bool isChosen(const Option &option) const;

    // Taps. The list stores a region with its code when it has one; the search results
    // store [id, name] only.
    void chooseAll();
    void chooseInList(int section, int row);
    void chooseInSearch(const Option &option);

    // The search source: one entry per named option ({"name", "lId"}); the results of the
    // real-time search over it map back to the options, each listed once.
    QVariantList searchSource() const;
    QList<Option> searchResults(const QVariantList &matches) const;

    // The region sections of a flat list, sorted within each section by pinyin; fills the
    // section titles.
    static QList<QList<Option>> sortDataArray(const QList<Option> &options, QStringList *titles);

private:
    void markChecked(int lId);

    Kind m_kind;
    TableStore &m_store;
    Option m_all;
    QList<Option> m_dataSource;
    QList<QList<Option>> m_sections;
    QStringList m_sectionTitles;
    qint64 m_sentStamp = 0;
};
