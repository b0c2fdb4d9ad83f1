#include "core/util/RealtimeSearchUtil.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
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

struct RealtimeSearchUtil::Request
{
    quint64 generation = 0;
    QVariantList source;
    ResultBlock resultBlock;
};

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
    auto request = std::make_shared<Request>();
    request->generation = ++*m_latest;
    request->source = source;
    request->resultBlock = resultBlock;
    if (searchText.isEmpty()) {
        QList<int> all(source.size());
        std::iota(all.begin(), all.end(), 0);
        // Still queued, so it arrives after any earlier request's result would have.
        QMetaObject::invokeMethod(m_receiver.get(), [this, request, all] { deliver(request, all); },
                                  Qt::QueuedConnection);
        return;
    }

    // Texts are read here, on the caller's thread; the worker sees only its own copies.
    QStringList texts;
    texts.reserve(source.size());
    for (const QVariant &row : source)
        texts.append(rowText(row, collationStringSelector));

    const auto latest = m_latest;
    QObject *receiver = m_receiver.get();
    m_searchQueue->start([this, latest, receiver, request, texts = std::move(texts), needle = searchText] {
        if (latest->load() != request->generation)
            return; // superseded before it started
        QList<int> matches;
        for (int i = 0; i < texts.size(); ++i) {
            if (i % kCancelCheckRows == 0 && latest->load() != request->generation)
                return;
            const QString &text = texts.at(i);
            if (!text.isNull() && text.contains(needle, Qt::CaseInsensitive))
                matches.append(i);
        }
        QMetaObject::invokeMethod(receiver, [this, request, matches] { deliver(request, matches); },
                                  Qt::QueuedConnection);
    });
}

void RealtimeSearchUtil::deliver(const std::shared_ptr<Request> &request, const QList<int> &matches)
{
    if (m_latest->load() != request->generation)
        return;
    if (matches.size() == request->source.size()) {
        request->resultBlock(request->source);
        return;
    }
    QVariantList rows;
    rows.reserve(matches.size());
    for (int i : matches)
        rows.append(request->source.at(i));
    request->resultBlock(rows);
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
