// Reply JSON to records against parsing the same bytes alone. The converters are given the
// reply body, as the network layer receives it, and take whichever path they take.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include "BenchGoals.h"
#include "BenchReplies.h"

#include "core/model/UtilBsn.h"

namespace {

using BenchReplies::contactsReply;
using BenchReplies::exhibitionReply;
using BenchReplies::parseOnly;

// Which path the converter takes on these bytes: 1 when the stream reader reads them, 0 when
// they are parsed first (shown as the benchmark's "stream" counter). Out of line, so that an
// instruction profile of a benchmark tells its cost apart.
[[gnu::noinline]] double streamed(const char *converter, const QByteArray &bytes)
{
    for (const UtilBsn::Converter &c : UtilBsn::converters()) {
        if (qstrcmp(c.name, converter) == 0)
            return c.streamToJson(bytes) ? 1 : 0;
    }
    return 0;
}

void BM_ExhibitionPage_ParseOnly(benchmark::State &state)
{
    parseOnly(state, exhibitionReply(int(state.range(0))));
}

void BM_ExhibitionPage_ParseAndConvert(benchmark::State &state)
{
    const QByteArray bytes = exhibitionReply(int(state.range(0)));
    for (auto _ : state) {
        auto page = UtilBsn::sharedUtilBsn().searchExhibitionWithResponseBody(bytes);
        benchmark::DoNotOptimize(page);
    }
    state.counters["stream"] = streamed("searchExhibitionWithResponseObject", bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// The floor of any mapping through Qt's JSON values: parse, then read every value of every
// row once as the text or number it is (no key looked at, nothing stored). What a converter
// costs above this is its own.
void readEveryValue(const QJsonValue &value, qint64 *sink)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(), end = object.constEnd(); it != end; ++it) {
            if (it->isString())
                *sink += it->toString().size();
            else if (it->isObject() || it->isArray())
                readEveryValue(it.value(), sink);
            else
                *sink += it->toInteger();
        }
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            readEveryValue(element, sink);
    }
}

void parseAndReadEveryValue(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        qint64 sink = 0;
        readEveryValue(doc.object(), &sink);
        benchmark::DoNotOptimize(sink);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_ExhibitionPage_ParseAndReadEveryValue(benchmark::State &state)
{
    parseAndReadEveryValue(state, exhibitionReply(int(state.range(0))));
}

void BM_ContactsEx_ParseAndReadEveryValue(benchmark::State &state)
{
    parseAndReadEveryValue(state, contactsReply(int(state.range(0))));
}

void BM_ContactsEx_ParseOnly(benchmark::State &state)
{
    parseOnly(state, contactsReply(int(state.range(0))));
}

void BM_ContactsEx_ParseAndConvert(benchmark::State &state)
{
    const QByteArray bytes = contactsReply(int(state.range(0)));
    for (auto _ : state) {
        auto changes = UtilBsn::sharedUtilBsn().getContactsExWithResponseBody(bytes);
        benchmark::DoNotOptimize(changes);
    }
    state.counters["stream"] = streamed("getContactsExWithResponseObject", bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// The parsed-tree path alone (what a converter falls back to): parse, then map the object.
void BM_ExhibitionPage_TreeConvert(benchmark::State &state)
{
    const QByteArray bytes = exhibitionReply(int(state.range(0)));
    for (auto _ : state) {
        const QJsonObject reply = QJsonDocument::fromJson(bytes).object();
        auto page = UtilBsn::sharedUtilBsn().searchExhibitionWithResponseObject(reply);
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_ContactsEx_TreeConvert(benchmark::State &state)
{
    const QByteArray bytes = contactsReply(int(state.range(0)));
    for (auto _ : state) {
        const QJsonObject reply = QJsonDocument::fromJson(bytes).object();
        auto changes = UtilBsn::sharedUtilBsn().getContactsExWithResponseObject(reply);
        benchmark::DoNotOptimize(changes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(BM_ExhibitionPage_ParseOnly)->Arg(1000);
BENCHMARK(BM_ExhibitionPage_ParseAndConvert)->Arg(1000);
BENCHMARK(BM_ExhibitionPage_ParseAndReadEveryValue)->Arg(1000);
BENCHMARK(BM_ContactsEx_ParseOnly)->Arg(1000);
BENCHMARK(BM_ContactsEx_ParseAndConvert)->Arg(1000);
BENCHMARK(BM_ContactsEx_ParseAndReadEveryValue)->Arg(1000);
BENCHMARK(BM_ExhibitionPage_TreeConvert)->Arg(1000);
BENCHMARK(BM_ContactsEx_TreeConvert)->Arg(1000);

namespace {
const bool kMapperGoals =
    BenchGoals::add({"reply JSON to records, exhibition page of 1,000", BenchGoals::Kind::ThroughputAtLeast,
                     "BM_ExhibitionPage_ParseAndConvert/1000", "BM_ExhibitionPage_ParseOnly/1000", 0.8,
                     BenchGoals::Clock::Cpu})
    && BenchGoals::add({"reply JSON to records, 1,000 contact changes", BenchGoals::Kind::ThroughputAtLeast,
                        "BM_ContactsEx_ParseAndConvert/1000", "BM_ContactsEx_ParseOnly/1000", 0.8,
                        BenchGoals::Clock::Cpu})
    // What bounds the parsed-tree path (taken on bodies the stream reader leaves to it):
    // reading each value once through Qt's JSON API, no mapping; and that path itself.
    && BenchGoals::add({"parse and read every value once, exhibition page of 1,000",
                        BenchGoals::Kind::ThroughputBound, "BM_ExhibitionPage_ParseAndReadEveryValue/1000",
                        "BM_ExhibitionPage_ParseOnly/1000", 0.8, BenchGoals::Clock::Cpu})
    && BenchGoals::add({"parse and read every value once, 1,000 contact changes",
                        BenchGoals::Kind::ThroughputBound, "BM_ContactsEx_ParseAndReadEveryValue/1000",
                        "BM_ContactsEx_ParseOnly/1000", 0.8, BenchGoals::Clock::Cpu})
    && BenchGoals::add({"records through the parsed tree (the fallback), exhibition page of 1,000",
                        BenchGoals::Kind::ThroughputBound, "BM_ExhibitionPage_TreeConvert/1000",
                        "BM_ExhibitionPage_ParseOnly/1000", 0.8, BenchGoals::Clock::Cpu})
    && BenchGoals::add({"records through the parsed tree (the fallback), 1,000 contact changes",
                        BenchGoals::Kind::ThroughputBound, "BM_ContactsEx_TreeConvert/1000",
                        "BM_ContactsEx_ParseOnly/1000", 0.8, BenchGoals::Clock::Cpu});
} // namespace
