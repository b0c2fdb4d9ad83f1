// The app's own path from a reply body to records: the bytes handed to the network layer's
// completion (the envelope checks, the reply hook, the success handler) up to the records in
// the list's hands, against QJsonDocument parsing the same bytes alone.
#include <QJsonObject>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include "BenchGoals.h"
#include "BenchReplies.h"

#include "core/net/HttpRecords.h"
#include "core/net/HttpUtil.h"
#include "ui/PagedListLoader.h"

namespace {

using BenchReplies::contactsReply;
using BenchReplies::exhibitionReply;
using BenchReplies::parseOnly;

// The layer logs each reply's code; the line is formatted as in the app, then dropped here.
void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

const QString kAction = QStringLiteral("app/searchExhibition");

// Hands one body to the completion as the network layer does when a reply finished.
void complete(const QByteArray &bytes, const HttpBodySuccess &success)
{
    HttpOperation operation(kAction);
    HttpUtil::completeWithBody(&operation, kAction, bytes, false, success, HttpFailure());
}

void BM_ExhibitionPage_ParseOnly(benchmark::State &state)
{
    parseOnly(state, exhibitionReply(int(state.range(0))));
}

// An exhibition list's page as the lists take it: the paged-list loader's request handler
// reads the body into the page, then the list keeps its rows.
void BM_ExhibitionPage_AppPath(benchmark::State &state)
{
    qInstallMessageHandler(dropMessages);
    const QByteArray bytes = exhibitionReply(int(state.range(0)));
    QList<Exhibition4List> rows;
    HttpBodySuccess handler;
    PagedListLoader loader(
        [&handler](PagedListLoader::Mode, int, HttpBodySuccess success, HttpFailure) { handler = std::move(success); },
        PagedListLoader::reading(
            [](const QByteArray &body) { return UtilBsn::sharedUtilBsn().searchExhibitionFromReplyBody(body); },
            [&rows](PagedListLoader::Mode, std::optional<ExhibitionPage> &page) {
                rows = page && page->list ? std::move(*page->list) : QList<Exhibition4List>();
                return PagedListLoader::Loaded{rows.size(), page ? page->total : 0};
            }));
    for (auto _ : state) {
        loader.refresh();
        complete(bytes, handler);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    qInstallMessageHandler(nullptr);
}

// The same through the parsed tree (what every list paid before it read the body): the
// layer's handler parses the reply, the success handler converts the object.
template <class Convert>
void appTreePath(benchmark::State &state, const QByteArray &bytes, Convert convert)
{
    qInstallMessageHandler(dropMessages);
    decltype(convert(QJsonObject())) records;
    const HttpBodySuccess handler = HttpUtil::treeReply(
        [&records, convert](HttpOperation *, const QJsonObject &reply) { records = convert(reply); });
    for (auto _ : state) {
        complete(bytes, handler);
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    qInstallMessageHandler(nullptr);
}

void BM_ExhibitionPage_AppTreePath(benchmark::State &state)
{
    appTreePath(state, exhibitionReply(int(state.range(0))), [](const QJsonObject &reply) {
        return UtilBsn::sharedUtilBsn().searchExhibitionWithResponseObject(reply);
    });
}

void BM_ContactsEx_ParseOnly(benchmark::State &state)
{
    parseOnly(state, contactsReply(int(state.range(0))));
}

// The contacts download's handler up to the changes it folds into the tables.
void BM_ContactsEx_AppPath(benchmark::State &state)
{
    qInstallMessageHandler(dropMessages);
    const QByteArray bytes = contactsReply(int(state.range(0)));
    std::optional<ContactsEx> changes;
    const HttpBodySuccess handler = readingRecords<std::optional<ContactsEx>>(
        &UtilBsn::getContactsExFromReplyBody,
        [&changes](HttpOperation *, const QJsonObject &, std::optional<ContactsEx> &read) { changes = std::move(read); });
    for (auto _ : state) {
        complete(bytes, handler);
        benchmark::DoNotOptimize(changes);
    }
    state.counters["rows"] = changes && changes->dlist ? double(changes->dlist->size()) : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    qInstallMessageHandler(nullptr);
}

void BM_ContactsEx_AppTreePath(benchmark::State &state)
{
    appTreePath(state, contactsReply(int(state.range(0))), [](const QJsonObject &reply) {
        return UtilBsn::sharedUtilBsn().getContactsExWithResponseObject(reply);
    });
}

} // namespace

BENCHMARK(BM_ExhibitionPage_ParseOnly)->Arg(1000);
BENCHMARK(BM_ExhibitionPage_AppPath)->Arg(1000);
BENCHMARK(BM_ExhibitionPage_AppTreePath)->Arg(1000);
BENCHMARK(BM_ContactsEx_ParseOnly)->Arg(1000);
BENCHMARK(BM_ContactsEx_AppPath)->Arg(1000);
BENCHMARK(BM_ContactsEx_AppTreePath)->Arg(1000);

namespace {
const bool kReplyPathGoals =
    BenchGoals::add({"reply JSON to records in the app (network layer to the list), exhibition page of 1,000",
                     BenchGoals::Kind::ThroughputAtLeast, "BM_ExhibitionPage_AppPath/1000",
                     "BM_ExhibitionPage_ParseOnly/1000", 0.8, BenchGoals::Clock::Cpu})
    && BenchGoals::add({"reply JSON to records in the app (network layer to the download), 1,000 contact changes",
                        BenchGoals::Kind::ThroughputAtLeast, "BM_ContactsEx_AppPath/1000",
                        "BM_ContactsEx_ParseOnly/1000", 0.8, BenchGoals::Clock::Cpu})
    && BenchGoals::add({"the app's path through the parsed tree, exhibition page of 1,000",
                        BenchGoals::Kind::ThroughputBound, "BM_ExhibitionPage_AppTreePath/1000",
                        "BM_ExhibitionPage_ParseOnly/1000", 0.8, BenchGoals::Clock::Cpu})
    && BenchGoals::add({"the app's path through the parsed tree, 1,000 contact changes",
                        BenchGoals::Kind::ThroughputBound, "BM_ContactsEx_AppTreePath/1000",
                        "BM_ContactsEx_ParseOnly/1000", 0.8, BenchGoals::Clock::Cpu});
} // namespace
