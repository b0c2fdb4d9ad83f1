#include "core/util/RealtimeSearchUtil.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QStringMatcher>
#include <QThread>
#include <QThreadPool>
#include <QVariantMap>

#include <numeric>

namespace {

// The row's text, or a null QString when it has none to match.
QString rowText(const QVariant &row, const QString &selector)
{
    if (selector.isEmpty())
        return row.typeId() == QMetaType::QString ? row.toString() : QString();
    if (row.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = row.toMap();
        const auto it = map.constFind(selector);
        return it == map.constEnd() ? QString() : it->toString();
    }
    if (row.typeId() == QMetaType::QVariantHash) {
        const QVariantHash hash = row.toHash();
        const auto it = hash.constFind(selector);
        return it == hash.constEnd() ? QString() : it->toString();
    }
    const QByteArray name = selector.toUtf8();
    if (row.metaType().flags() & QMetaType::PointerToQObject) {
        const QObject *object = row.value<QObject *>();
        if (!object)
            return QString();
        const QVariant value = object->property(name.constData());
        return value.isValid() ? value.toString() : QString();
    }
    if (const QMetaObject *meta = row.metaType().metaObject()) {
        const int index = meta->indexOfProperty(name.constData());
        if (index < 0)
            return QString();
        return meta->property(index).readOnGadget(row.constData()).toString();
    }
    return QString();
}

constexpr int kCancelCheckRows = 1024;

} // namespace

RealtimeSearchUtil::RealtimeSearchUtil()
    : m_searchQueue(std::make_unique<QThreadPool>())
    , m_receiver(std::make_unique<QObject>())
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
{
    m_searchQueue->setMaxThreadCount(1);
    m_searchQueue->setObjectName(QStringLiteral("cn.realtimeSearch.queue"));
}

RealtimeSearchUtil::~RealtimeSearchUtil()
{
    ++*m_latest;
    m_searchQueue->waitForDone();
}

RealtimeSearchUtil &RealtimeSearchUtil::currentUtil()
{
    // Kept for the whole run, as every search bar shares it.
    static auto *util = new RealtimeSearchUtil;
    return *util;
}

void RealtimeSearchUtil::realtimeSearchWithSource(const QVariantList &source, const QString &searchText,
                                                  const QString &collationStringSelector,
                                                  const ResultBlock &resultBlock)
{
    if (!resultBlock)
        return;
    if (searchText.isNull()) {
        resultBlock(source);
        return;
    }
    const quint64 generation = ++*m_latest;
    m_generation = generation;
    m_source = source;
    m_resultBlock = resultBlock;
    if (searchText.isEmpty()) {
        QList<int> all(source.size());
        std::iota(all.begin(), all.end(), 0);
        // Still queued, so it arrives after any earlier request's result would have.
        QMetaObject::invokeMethod(m_receiver.get(), [this, generation, all] { deliver(generation, all); },
                                  Qt::QueuedConnection);
        return;
    }

    // Texts are read here, on the caller's thread; the worker sees only its own copies and
    // never a row or the block. A list screen hands the same rows for every keystroke: their
    // texts are read once and kept while the list is the same one (a changed list is a copy,
    // since lists share their data until written).
    // Rows that are objects may change their texts in place, so theirs are read every time.
    if (!m_textsReusable || !source.isSharedWith(m_textsSource) || collationStringSelector != m_textsSelector
        || m_textsSource.isEmpty()) {
        QStringList texts;
        texts.reserve(source.size());
        bool reusable = true;
        for (const QVariant &row : source) {
            // Kept case-folded, so each keystroke's match is a plain search for the folded key.
            const QString text = rowText(row, collationStringSelector);
            texts.append(text.isNull() ? QString() : text.toCaseFolded());
            reusable = reusable && !(row.metaType().flags() & QMetaType::PointerToQObject);
        }
        m_texts = std::move(texts);
        m_textsSource = source;
        m_textsSelector = collationStringSelector;
        m_textsReusable = reusable;
    }
    QStringList texts = m_texts;

    const auto latest = m_latest;
    QObject *receiver = m_receiver.get();
    m_searchQueue->start([this, latest, receiver, generation, texts = std::move(texts), needle = searchText] {
        if (latest->load() != generation)
            return; // superseded before it started
        QList<int> matches;
        const QStringMatcher matcher(needle.toCaseFolded(), Qt::CaseSensitive);
        for (int i = 0; i < texts.size(); ++i) {
            if (i % kCancelCheckRows == 0 && latest->load() != generation)
                return;
            const QString &text = texts.at(i);
            if (!text.isNull() && matcher.indexIn(text) >= 0)
                matches.append(i);
        }
        QMetaObject::invokeMethod(receiver, [this, generation, matches] { deliver(generation, matches); },
                                  Qt::QueuedConnection);
    });
}

void RealtimeSearchUtil::deliver(quint64 generation, const QList<int> &matches)
{
    if (m_latest->load() != generation || m_generation != generation)
        return;
    // The block may start a new search; keep what this result needs.
    const ResultBlock block = m_resultBlock;
    if (matches.size() == m_source.size()) {
        block(m_source);
        return;
    }
    QVariantList rows;
    rows.reserve(matches.size());
    for (int i : matches)
        rows.append(m_source.at(i));
    block(rows);
}

void RealtimeSearchUtil::realtimeSearchStop()
{
    ++*m_latest;
}

bool RealtimeSearchUtil::realtimeSearchString(const QString &searchText, const QString &text)
{
    if (searchText.isEmpty())
        return true;
    if (text.isEmpty())
        return false;
    return text.contains(searchText, Qt::CaseInsensitive);
}

void RealtimeSearchUtil::waitForDone()
{
    m_searchQueue->waitForDone();
    QCoreApplication::sendPostedEvents(m_receiver.get());
}
