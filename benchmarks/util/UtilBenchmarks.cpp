// Speed of the utilities the list screens and code pages lean on.
#include "core/util/ChineseToPinyin.h"
#include "core/util/KIVCreateQRCodeUtilBsn.h"
#include "core/util/RealtimeSearchUtil.h"

#include <QCoreApplication>
#include <QVariantMap>

#include <benchmark/benchmark.h>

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

// From the request on the main thread to the result back on it.
void BM_RealtimeSearchTenThousandRows(benchmark::State &state)
{
    QVariantList rows;
    for (const QString &name : names())
        rows.append(QVariantMap{{QStringLiteral("name"), name + ChineseToPinyin::pinyinFromChineseString(name)}});
    RealtimeSearchUtil util;
    qsizetype found = 0;
    for (auto _ : state) {
        util.realtimeSearchWithSource(rows, QStringLiteral("zhang"), QStringLiteral("name"),
                                      [&found](const QVariantList &result) { found = result.size(); });
        util.waitForDone();
    }
    state.counters["matches"] = double(found);
    state.SetItemsProcessed(state.iterations() * rows.size());
}
BENCHMARK(BM_RealtimeSearchTenThousandRows)->Unit(benchmark::kMillisecond);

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

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
