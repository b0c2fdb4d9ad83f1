/*
 * Keeps the region or industry options of a filter picker: rows come from the local tables,
 * regions are grouped by pinyin letter, and the user's pick goes to ExhFilterChoice. A sync needs
 * syncParams first and then takeSyncReply, which relies on the stamp remembered from the request
 * and loads the lists again. m_dataSource is the flat list in table order, while m_sections holds
 * copies of its options as grouped. A search takes its rows from searchSource and hands its
 * matches to searchResults, which finds the options by id.
 */
#include "exhibitions/ExhFilterOptionList.h"

#include <QDebug>
#include <QVariantMap>

#include <algorithm>
#include <numeric>

#include "core/model/UtilBsn.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/store/SyncTimeStamps.h"
#include "core/store/TableStore.h"
#include "core/util/ChineseToPinyin.h"

namespace {
using Option = ExhFilterOptionList::Option;

Option optionOf(const CityBean &city)
{
    return Option{city.lId, city.name, city.code, city.isChecked};
}

Option optionOf(const ExhibitionTypeBean &type)
{
    return Option{type.lId, type.name, QString(), type.isChecked};
}

template <class Bean>
QList<Option> optionsOf(const QList<Bean> &rows)
{
    QList<Option> options;
    options.reserve(rows.size());
    for (const Bean &row : rows)
        options.append(optionOf(row));
    return options;
}

// Replaces (or, on the first sync, merges into) one table with a list of the reply. A list
// the reply does not carry leaves its table alone.
template <class Bean>
bool foldList(TableStore &store, const std::optional<QList<Bean>> &rows, bool replace)
{
    if (!rows)
        return true;
    if (replace && !store.clear<Bean>())
        return false;
    return store.merge(*rows);
}

// "A".."Z" then "#": the index letters of name lists.
QStringList indexLetters()
{
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c)
        letters << QString(QLatin1Char(c));
    letters << QStringLiteral("#");
    return letters;
}
} // namespace

ExhFilterOptionList::ExhFilterOptionList(Kind kind, TableStore &store)
    : m_kind(kind)
    , m_store(store)
{
    // The "all" entry is kept apart from m_dataSource, so it is neither sorted into a section nor
    // offered to a search.
    m_all.lId = -1;
    m_all.name = QStringLiteral("全部");
    m_all.isChecked = ExhFilterChoice::storedId(kind) == -1 ? 1 : 0;
}

void ExhFilterOptionList::loadLocalData()
{
    // Every row: the picker lists what the back end offers, however many.
    QList<Option> rows = m_kind == Kind::Regions ? optionsOf(m_store.search<CityBean>())
                                                 : optionsOf(m_store.search<ExhibitionTypeBean>());
    m_dataSource = rows;
    if (m_kind == Kind::Regions) {
        // The sort is stable, so regions with equal pinyin end up in the reverse of table order.
        QList<Option> reversed(rows.crbegin(), rows.crend());
        m_sections = sortDataArray(reversed, &m_sectionTitles);
    } else {
        m_sections = {rows};
    }
}

QList<QList<Option>> ExhFilterOptionList::sortDataArray(const QList<Option> &options, QStringList *titles)
{
    const QStringList letters = indexLetters();
    if (titles)
        *titles = letters;
    // One more section than there are letters; it stays empty.
    QList<QList<Option>> sections(letters.size() + 1);
    // keys[s][i] is the pinyin of sections[s][i], so both lists must be appended to together.
    QList<QList<QString>> keys(letters.size() + 1);
    for (const Option &option : options) {
        // A null name is left out of the sections, though the option stays in m_dataSource.
        if (option.name.isNull())
            continue;
        const QString pinyin = ChineseToPinyin::pinyinFromChineseString(option.name);
        // A name without pinyin (empty, or no letters at all) goes under "#".
        qsizetype section = pinyin.isEmpty() ? -1 : letters.indexOf(QString(pinyin.at(0).toUpper()));
        // A first character not among the letters also gives -1. There are 27 letters, so "#" is
        // index 26.
        if (section < 0)
            section = letters.size() - 1;
        sections[section].append(option);
        keys[section].append(pinyin);
    }
    for (qsizetype s = 0; s < sections.size(); ++s) {
        // Positions are sorted instead of options, so each pinyin is worked out once. Keys
        // "shanghai" and "shaanxi" turn the order [0, 1] into [1, 0].
        QList<qsizetype> order(sections[s].size());
        std::iota(order.begin(), order.end(), 0);
        const QList<QString> &sectionKeys = keys[s];
        std::stable_sort(order.begin(), order.end(), [&sectionKeys](qsizetype a, qsizetype b) {
            return sectionKeys[a].compare(sectionKeys[b], Qt::CaseInsensitive) < 0;
        });
        QList<Option> sorted;
        sorted.reserve(order.size());
        for (qsizetype i : order)
            sorted.append(sections[s][i]);
        sections[s] = sorted;
    }
    return sections;
}

HttpParams ExhFilterOptionList::syncParams()
{
    // Remembered when the request is made, because takeSyncReply decides by it whether to replace
    // the tables or merge into them.
    m_sentStamp = SyncTimeStamps::value(SyncTimeStamps::listExhQueryOption);
    return HttpParams{{QStringLiteral("p.q.ts"), SyncTimeStamps::requestValue(SyncTimeStamps::listExhQueryOption)}};
}

bool ExhFilterOptionList::takeSyncReply(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    bool merged = false;
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
    } else if (const auto options = UtilBsn::sharedUtilBsn().getExhQueryOptionWithResponseObject(reply)) {
        // After the first sync every reply carries the whole lists.
        const bool replace = m_sentStamp != 0;
        // Both lists share one transaction, and the lambda reports success only when neither list
        // failed.
        merged = m_store.transaction([&] {
            return foldList(m_store, options->cityList, replace) && foldList(m_store, options->typeList, replace);
        });
        if (!merged)
            qWarning() << "the filter options could not be stored; the old ones stay";
    }
    // Reached on every outcome; merged is still false after a refusal or an unreadable reply.
    SyncTimeStamps::storeAfterMerge(SyncTimeStamps::listExhQueryOption, reply, merged);
    loadLocalData();
    return merged;
}

bool ExhFilterOptionList::isChosen(const Option &option) const
{
    const QStringList choice = ExhFilterChoice::stored(m_kind);
    // storedId gives -1 when nothing is stored as well, so without the empty test "all" would seem
    // chosen before any choice was made.
    return !choice.isEmpty() && option.lId == ExhFilterChoice::storedId(m_kind);
}

// m_all, m_dataSource and m_sections hold separate copies, so each is marked. Only memory changes
// here; loadLocalData takes the marks from the table rows again.
void ExhFilterOptionList::markChecked(int lId)
{
    m_all.isChecked = lId == m_all.lId ? 1 : 0;
    for (Option &option : m_dataSource)
        option.isChecked = option.lId == lId ? 1 : 0;
    for (QList<Option> &section : m_sections)
        for (Option &option : section)
            option.isChecked = option.lId == lId ? 1 : 0;
}

void ExhFilterOptionList::chooseAll()
{
    markChecked(m_all.lId);
    ExhFilterChoice::store(m_kind, {QStringLiteral("-1"), QStringLiteral("全部")});
}

void ExhFilterOptionList::chooseInList(int section, int row)
{
    if (section < 0 || section >= m_sections.size() || row < 0 || row >= m_sections[section].size())
        return;
    const Option option = m_sections[section][row];
    markChecked(option.lId);
    QStringList choice{QString::number(option.lId), option.name};
    // A region with id 12, name "A" and code "c" is stored as ["12", "A", "c"].
    if (m_kind == Kind::Regions && !option.code.isEmpty())
        choice << option.code;
    ExhFilterChoice::store(m_kind, choice);
}

void ExhFilterOptionList::chooseInSearch(const Option &option)
{
    markChecked(option.lId);
    ExhFilterChoice::store(m_kind, {QString::number(option.lId), option.name});
}

QVariantList ExhFilterOptionList::searchSource() const
{
    QVariantList source;
    source.reserve(m_dataSource.size());
    // Each row carries the name to match and the id that searchResults needs; options without a
    // name are left out.
    for (const Option &option : m_dataSource)
        if (!option.name.isEmpty())
            source.append(QVariantMap{{QStringLiteral("name"), option.name}, {QStringLiteral("lId"), option.lId}});
    return source;
}

QList<Option> ExhFilterOptionList::searchResults(const QVariantList &matches) const
{
    // By id, so a list read again while the search ran still gives the right options.
    QList<Option> results;
    for (const QVariant &match : matches) {
        bool ok = false;
        const int lId = match.toMap().value(QStringLiteral("lId")).toInt(&ok);
        const auto found = std::find_if(m_dataSource.cbegin(), m_dataSource.cend(),
                                        [lId](const Option &option) { return option.lId == lId; });
        // toInt gives 0 for a missing or unreadable id, so ok keeps such a match from picking an
        // option whose id is 0. Ids no longer in the list are dropped.
        if (ok && found != m_dataSource.cend())
            results.append(*found);
    }
    return results;
}
