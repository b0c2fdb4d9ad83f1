/*
 * Builds JSON reply bodies in memory from nothing but a row count, so every run and both sides of
 * a comparison read identical bytes. A benchmark calls one of the builders once before its loop
 * and passes the bytes either to the app's readers or to the parse-only loop, whose time serves as
 * the baseline. The functions share no state and are inline, so several benchmark programs can
 * include them.
 */
#pragma once

// The replies the mapping benchmarks read, as the back end sends them, and the raw side they
// are measured against: QJsonDocument parsing the same bytes and nothing else.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace BenchReplies {

// A page of "/searchExhibition" with `rows` exhibitions.
inline QByteArray exhibitionReply(int rows)
{
    QJsonArray list;
    for (int i = 0; i < rows; ++i) {
        // Numbers and some texts vary with the row: row 2 has id 1002 and pic "upload/exh/2.jpg".
        list.append(QJsonObject{
            {QStringLiteral("id"), 1000 + i},
            {QStringLiteral("name"), QStringLiteral("第%1届国际工业博览会").arg(i)},
            {QStringLiteral("pavilion"), QStringLiteral("国家会展中心")},
            {QStringLiteral("pic"), QStringLiteral("upload/exh/%1.jpg").arg(i)},
            {QStringLiteral("city"), QStringLiteral("上海")},
            {QStringLiteral("startdate"), qint64(1766016000000) + i},
            {QStringLiteral("enddate"), QString::number(qint64(1766275200000) + i)}, // text for a number
            {QStringLiteral("status"), 4},
            {QStringLiteral("del"), 0},
        });
    }
    // The total equals the rows sent, so the page stands for the whole result.
    const QJsonObject data{{QStringLiteral("total"), rows}, {QStringLiteral("ts"), qint64(1765843200000)},
                           {QStringLiteral("list"), list}};
    const QJsonObject reply{{QStringLiteral("code"), 0}, {QStringLiteral("desc"), QString()},
                            {QStringLiteral("data"), data}, {QStringLiteral("ts"), qint64(1765843200000)}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// "/getContactsEx" with `rows` changed contacts, each with its card.
inline QByteArray contactsReply(int rows)
{
    QJsonArray dlist;
    for (int i = 0; i < rows; ++i) {
        const QJsonObject card{{QStringLiteral("id"), 5000 + i}, {QStringLiteral("name"), QStringLiteral("王小明")},
                               {QStringLiteral("org"), QStringLiteral("华东精密机械有限公司")},
                               {QStringLiteral("mobile"), QStringLiteral("13800000001")},
                               {QStringLiteral("latitude"), 31.19}};
        // Row 3 has id 3, user_id "2003" as text and a card with id 5003. The group_ids value is a
        // string that holds "[2]", not a JSON array, so the outer parse leaves it as text.
        dlist.append(QJsonObject{{QStringLiteral("id"), i}, {QStringLiteral("user_id"), QString::number(2000 + i)},
                                 {QStringLiteral("memo"), QStringLiteral("展会认识")}, {QStringLiteral("usercard"), card},
                                 {QStringLiteral("del"), 0}, {QStringLiteral("group_ids"), QStringLiteral("[2]")}});
    }
    const QJsonObject reply{{QStringLiteral("code"), 0},
                            {QStringLiteral("data"), QJsonObject{{QStringLiteral("dlist"), dlist}}}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

inline void parseOnly(benchmark::State &state, const QByteArray &bytes)
{
    for (auto _ : state) {
        // The document is created and destroyed inside the loop, so freeing the tree is timed
        // along with the parse.
        QJsonDocument doc = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(doc);
    }
    // Set after the loop, when the iteration count is final: 100 iterations over 200,000 bytes
    // count as 20,000,000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

} // namespace BenchReplies
