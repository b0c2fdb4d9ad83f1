// Speed of the utilities the list screens and code pages lean on.
#include "core/util/ChineseToPinyin.h"
#include "core/util/KIVCreateQRCodeUtilBsn.h"
#include "core/util/RealtimeSearchUtil.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <benchmark/benchmark.h>

#include "BenchGoals.h"

namespace {

// 10,000 names of a surname and one or two given characters, some with Latin letters.
QStringList names()
{
    static const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈");
    static const QString given = QStringLiteral("伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华建国红梅玉兰志鹏晓东");
    QStringList out;
    out.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        QString name = surnames.at(i % surnames.size());
        name += given.at((i * 7) % given.size());
        if (i % 3)
            name += given.at((i * 13) % given.size());
        if (i % 10 == 0)
            name += QStringLiteral(" Tom%1").arg(i);
        out.append(name);
    }
    return out;
}

void BM_PinyinOfTenThousandNames(benchmark::State &state)
{
    const QStringList list = names();
    for (auto _ : state)
        for (const QString &name : list)
            benchmark::DoNotOptimize(ChineseToPinyin::pinyinFromChineseString(name));
    state.SetItemsProcessed(state.iterations() * list.size());
}
BENCHMARK(BM_PinyinOfTenThousandNames)->Unit(benchmark::kMillisecond);

// Search rows as a list screen hands them over: maps with the name and its pinyin, N rows.
QVariantList searchRows(int count)
{
    const QStringList base = names();
    QVariantList rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QString &name = base.at(i % base.size());
        rows.append(QVariantMap{{QStringLiteral("name"), name + ChineseToPinyin::pinyinFromChineseString(name)}});
    }
    return rows;
}

// The work the main thread does per keystroke: hand the request over (the match runs on the
// search queue, waited for outside the timing).
void BM_RealtimeSearch_MainThread(benchmark::State &state)
{
    const QVariantList rows = searchRows(int(state.range(0)));
    RealtimeSearchUtil util;
    qsizetype found = 0;
    const QStringList keys{QStringLiteral("z"), QStringLiteral("zh"), QStringLiteral("zha"), QStringLiteral("zhan")};
    int k = 0;
    for (auto _ : state) {
        util.realtimeSearchWithSource(rows, keys.at(k++ % keys.size()), QStringLiteral("name"),
                                      [&found](const QVariantList &result) { found = result.size(); });
        state.PauseTiming();
        util.waitForDone();
        state.ResumeTiming();
    }
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_RealtimeSearch_MainThread)->Arg(10000)->Unit(benchmark::kMillisecond);

// From the request on the main thread to the result back on it.
void BM_RealtimeSearch_RequestToResult(benchmark::State &state)
{
    const QVariantList rows = searchRows(int(state.range(0)));
    RealtimeSearchUtil util;
    qsizetype found = 0;
    const QStringList keys{QStringLiteral("z"), QStringLiteral("zh"), QStringLiteral("zha"), QStringLiteral("zhan")};
    int k = 0;
    for (auto _ : state) {
        util.realtimeSearchWithSource(rows, keys.at(k++ % keys.size()), QStringLiteral("name"),
                                      [&found](const QVariantList &result) { found = result.size(); });
        util.waitForDone();
    }
    state.counters["matches"] = double(found);
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_RealtimeSearch_RequestToResult)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The raw side: one case-insensitive scan of the same texts on one thread.
void BM_RawContainsScan(benchmark::State &state)
{
    QStringList texts;
    for (const QVariant &row : searchRows(int(state.range(0))))
        texts.append(row.toMap().value(QStringLiteral("name")).toString());
    const QStringList keys{QStringLiteral("z"), QStringLiteral("zh"), QStringLiteral("zha"), QStringLiteral("zhan")};
    int k = 0;
    for (auto _ : state) {
        const QString &key = keys.at(k++ % keys.size());
        QList<int> matches;
        for (int i = 0; i < texts.size(); ++i)
            if (texts.at(i).contains(key, Qt::CaseInsensitive))
                matches.append(i);
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_RawContainsScan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

const bool kSearchGoals =
    BenchGoals::add({"real-time search, main thread per keystroke, 10,000 rows",
                     BenchGoals::Kind::MillisecondsAtMost, "BM_RealtimeSearch_MainThread/10000", "BM_RawContainsScan/10000", 1.0})
    && BenchGoals::add({"real-time search, request to result, 100,000 rows", BenchGoals::Kind::MillisecondsAtMost,
                        "BM_RealtimeSearch_RequestToResult/100000", "BM_RawContainsScan/100000", 10.0});

const QString kPersonCode = QStringLiteral("exh://qr?act=1&id=10086&p=U2FsdGVkX1+q8Yc3vL0n2k5Zl8Jw0b3xQ==");

void BM_QrEncodePersonCode(benchmark::State &state)
{
    const auto &qr = KIVCreateQRCodeUtilBsn::sharedCreateQRCodeUtilBsn();
    for (auto _ : state)
        benchmark::DoNotOptimize(qr.createQRForString(kPersonCode));
}
BENCHMARK(BM_QrEncodePersonCode)->Unit(benchmark::kMicrosecond);

// The three steps of the code page: encode, scale to 280 pixels, recolour.
void BM_QrPersonCodeImage(benchmark::State &state)
{
    const auto &qr = KIVCreateQRCodeUtilBsn::sharedCreateQRCodeUtilBsn();
    for (auto _ : state)
        benchmark::DoNotOptimize(qr.colouredCode(kPersonCode, 280, 60, 74, 89));
}
BENCHMARK(BM_QrPersonCodeImage)->Unit(benchmark::kMicrosecond);

} // namespace
