#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>

class QObject;
class QThreadPool;

// Filters a list screen's rows while the user types. Matching runs on one serial worker
// thread; the texts it matches are taken from the rows on the caller's thread, so no row is
// touched off that thread. The result arrives on the thread that made the request (the main
// thread), and only for the latest request: a newer request or a stop drops older results.
class RealtimeSearchUtil
{
public:
    using ResultBlock = std::function<void(const QVariantList &rows)>;

    RealtimeSearchUtil();
    ~RealtimeSearchUtil();

    static RealtimeSearchUtil &currentUtil();

    // Rows are texts (no selector), or QVariantMaps, QObject pointers or gadgets whose
    // property `collationStringSelector` is the text. A row lacking that property, or a row
    // that is not a text when there is no selector, never matches. An empty search text
    // gives back the whole source. A null search text hands the source to the block at once,
    // on the caller's thread. No block, no search.
    void realtimeSearchWithSource(const QVariantList &source, const QString &searchText,
                                  const QString &collationStringSelector, const ResultBlock &resultBlock);
    void realtimeSearchStop();

    // True when the search text is empty, or when the text contains it ignoring case.
    static bool realtimeSearchString(const QString &searchText, const QString &text);

    // Waits until no search is queued or running (tests, shutdown).
    void waitForDone();

private:
    void deliver(quint64 generation, const QList<int> &matches);

    // The latest request; only the caller's thread touches it.
    quint64 m_generation = 0;
    QVariantList m_source;
    ResultBlock m_resultBlock;
    // The texts of the rows last searched, kept while the same list comes again.
    QVariantList m_textsSource;
    QString m_textsSelector;
    QStringList m_texts;
    bool m_textsReusable = false;

    std::unique_ptr<QThreadPool> m_searchQueue;
    std::unique_ptr<QObject> m_receiver;
    std::shared_ptr<std::atomic<quint64>> m_latest;
};
