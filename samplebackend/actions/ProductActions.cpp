// An exhibitor's products one by one, the company introduction and the staff list.
#include "samplebackend/SampleBackend.h"
#include "samplebackend/actions/ActionModules.h"
#include "samplebackend/actions/ContactsSampleState.h"
#include "samplebackend/actions/ExhibitorSample.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {
// Grows the short product rows of two fixtures into full product details and lists the people who
// work for a company. The single lookup and the paged search share one builder, so a product looks
// the same in both replies. That builder adds extra texts and pictures from a third fixture and
// attaches the company. The staff list first settles which company is meant and then filters the
// known users by it. Nothing is stored between requests.
constexpr int kNoSuchProduct = 109002;

// Holds only the additions, "details" by product id and "defaultBrief"; the product rows come from
// the fixtures searched in findProduct.
QJsonObject productsFixture(SampleBackend &backend)
{
    return backend.fixture(QStringLiteral("products")).toObject();
}

// A product of the exhibitor fixture, else of the exhibition-wide list.
QJsonObject findProduct(SampleBackend &backend, qint64 id)
{
    // The order sets the priority: if both fixtures hold the same id, the exhibitor's row is used.
    for (const char *area : {"exhibitor", "services"})
        for (const QJsonValue &v : backend.fixture(QLatin1String(area)).toObject().value(QStringLiteral("products")).toArray())
            if (v.toObject().value(QStringLiteral("id")).toInteger() == id)
                return v.toObject();
    return {};
}

// The company of an exhibitor: the full record when the exhibitor fixture has it.
QJsonObject enterpriseOf(SampleBackend &backend, qint64 eeId)
{
    const QJsonObject e = findExhibitor(backend, eeId, 0);
    if (!e.isEmpty())
        return e;
    // Reached only when the fuller source has no such exhibitor, so a reply may carry a record
    // with fewer fields.
    for (const QJsonValue &v : backend.fixture(QStringLiteral("services")).toObject().value(QStringLiteral("exhibitors")).toArray())
        if (v.toObject().value(QStringLiteral("id")).toInteger() == eeId)
            return v.toObject();
    return {};
}

// A product row grown into its detail: type, pictures, description and company.
QJsonObject detailOf(SampleBackend &backend, const QJsonObject &product)
{
    const QJsonObject fixture = productsFixture(backend);
    const QString id = QString::number(product.value(QStringLiteral("id")).toInteger());
    // Products without an entry get an empty object here, which leads to an empty type and to the
    // fallbacks below.
    const QJsonObject extra = fixture.value(QStringLiteral("details")).toObject().value(id).toObject();
    const QString pic = product.value(QStringLiteral("pic")).toString();
    const QString name = product.value(QStringLiteral("name")).toString();
    const qint64 eeId = product.value(QStringLiteral("exhibitor_id")).toInteger();
    // The fallbacks depend on whether the key exists, so an empty text in the fixture is kept as
    // it is. The carousel is JSON text: a picture a.png becomes the string ["a.png"]. The default
    // brief is filled with the escaped name because it is HTML, while "name" itself stays plain.
    QJsonObject detail{
        {QStringLiteral("id"), product.value(QStringLiteral("id"))},
        {QStringLiteral("ee_id"), eeId},
        {QStringLiteral("name"), name},
        {QStringLiteral("type"), extra.value(QStringLiteral("type")).toString()},
        {QStringLiteral("carousel"), extra.contains(QStringLiteral("carousel"))
                                         ? extra.value(QStringLiteral("carousel")).toString()
                                         : QStringLiteral("[\"%1\"]").arg(pic)},
        {QStringLiteral("brief"), extra.contains(QStringLiteral("brief"))
                                      ? extra.value(QStringLiteral("brief")).toString()
                                      : fixture.value(QStringLiteral("defaultBrief")).toString().arg(name.toHtmlEscaped())},
        {QStringLiteral("click"), product.value(QStringLiteral("click"))},
        {QStringLiteral("favored"), 0},
    };
    const QJsonObject enterprise = enterpriseOf(backend, eeId);
    // Without a known company the key is left out instead of being sent as an empty object.
    if (!enterprise.isEmpty())
        detail.insert(QStringLiteral("enterprise"), enterprise);
    return detail;
}

// "p.id": one product with its company.
BackendReply getProduct(SampleBackend &backend, const BackendRequest &request)
{
    const QJsonObject product = findProduct(backend, request.intField(QStringLiteral("p.id")));
    if (product.isEmpty())
        return BackendReply::error(kNoSuchProduct, QStringLiteral("展品不存在"));
    return BackendReply::ok(detailOf(backend, product));
}

// An exhibitor's products ("p.id1", or the company "p.id2" when it is 0) as pages of
// details; the pager asks one product per page.
BackendReply searchProductDetail(SampleBackend &backend, const BackendRequest &request)
{
    const QJsonArray found = exhibitorProducts(backend, request.intField(QStringLiteral("p.id1")), request.intField(QStringLiteral("p.id2")));
    // With the default size of 1 the page number is the product's position: page 3 shows index 2.
    // The size is held between 1 and 100.
    const qint64 no = std::max<qint64>(1, request.intField(QStringLiteral("p.q.no"), 1));
    const qint64 size = std::clamp<qint64>(request.intField(QStringLiteral("p.q.size"), 1), 1, 100);
    QJsonArray list;
    // Details are built just for the products on this page, while the total counts all that were
    // found.
    for (qint64 i = (no - 1) * size; i < found.size() && i < no * size; ++i)
        list.append(detailOf(backend, found.at(i).toObject()));
    return BackendReply::ok(QJsonObject{{QStringLiteral("total"), found.size()}, {QStringLiteral("ts"), 0}, {QStringLiteral("list"), list}});
}

// "p.id1" the exhibitor, or 0 with "p.id2" the referring user for that user's company: the
// people of the company, each as the one list of people has them.
BackendReply listEeu(SampleBackend &backend, const BackendRequest &request)
{
    const qint64 eeId = request.intField(QStringLiteral("p.id1"));
    // An unknown exhibitor gives an empty record, whose "enterprise_id" reads as 0 and is handled
    // by the next check.
    const qint64 enterprise = eeId != 0
                                  ? findExhibitor(backend, eeId, 0).value(QStringLiteral("enterprise_id")).toInteger()
                                  : sampleEnterpriseOf(backend, request.intField(QStringLiteral("p.id2")));
    QJsonArray staff;
    // No company means an empty list, not an error. Without this check, a company of 0 would match
    // users whose own company also comes out as 0.
    if (enterprise <= 0)
        return BackendReply::ok(staff);
    for (const qint64 id : sampleUserIds(backend)) {
        if (sampleEnterpriseOf(backend, id) != enterprise)
            continue;
        const QJsonObject card = sampleUserCard(backend, id);
        const SampleBackend::Account *account = backend.findAccount(id);
        // The card supplies the other personal fields, but "sex" comes from the underlying record:
        // the profile for an account, the people fixture for someone without one.
        const QJsonObject record = account ? account->profile() : samplePerson(backend, id);
        staff.append(QJsonObject{{QStringLiteral("user_id"), id},
                                 {QStringLiteral("name"), card.value(QStringLiteral("name"))},
                                 {QStringLiteral("duty"), card.value(QStringLiteral("title"))},
                                 {QStringLiteral("avatar"), card.value(QStringLiteral("avatar"))},
                                 {QStringLiteral("sex"), record.value(QStringLiteral("sex")).toInt()},
                                 {QStringLiteral("mobile"), card.value(QStringLiteral("mobile"))}});
    }
    return BackendReply::ok(staff);
}
} // namespace

// None of these handlers reads request.userId, which fits the false passed for each.
void registerProductActions(SampleBackend &backend)
{
    backend.registerAction(QStringLiteral("/app/searchProductDetail"), false, searchProductDetail);
    backend.registerAction(QStringLiteral("/app/getProduct"), false, getProduct);
    backend.registerAction(QStringLiteral("/app/listEeu"), false, listEeu);
}
