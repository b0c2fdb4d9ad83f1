// The region and industry options of the exhibition filter.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {
// The whole lists at every stamp: the first request (stamp 0) gets them as first
// published, any later one the current lists, in which one region was renamed since.
BackendReply getExhQueryOption(SampleBackend &backend, const BackendRequest &request)
{
    const QJsonObject options = backend.fixture(QStringLiteral("filter_options")).toObject();
    const bool later = request.intField(QStringLiteral("p.q.ts"), 0) != 0;
    QJsonArray cities = options.value(QStringLiteral("cities")).toArray();
    if (later) {
        const QJsonObject renamed = options.value(QStringLiteral("renamedLater")).toObject();
        for (qsizetype i = 0; i < cities.size(); ++i) {
            QJsonObject city = cities.at(i).toObject();
            if (city.value(QStringLiteral("id")) == renamed.value(QStringLiteral("id"))) {
                city.insert(QStringLiteral("name"), renamed.value(QStringLiteral("name")));
                cities.replace(i, city);
            }
        }
    }
    const qint64 ts = options.value(later ? QStringLiteral("laterTs") : QStringLiteral("ts")).toInteger();
    BackendReply reply = BackendReply::ok(QJsonObject{{QStringLiteral("cityList"), cities},
                                                      {QStringLiteral("typeList"), options.value(QStringLiteral("types"))}});
    reply.ts = ts;
    return reply;
}
} // namespace

void registerFilterActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/getExhQueryOption"), false, getExhQueryOption);
}
