// Search conditions and orders built from hostile field names, operators and values (what
// a screen may pass on from a reply or a search box), run against a stored table: no SQL
// text is made of them, so the stored rows stay as they were.
#include "core/model/TableRecords.h"
#include "core/store/TableStore.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>

namespace {
TableStore &store()
{
    static QTemporaryDir dir;
    static TableStore s(dir.path());
    static const bool seeded = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("exh.store.warning=false"));
        QList<ContactsDetail> rows;
        for (int i = 1; i <= 5; ++i) {
            ContactsDetail c;
            c.lId = i;
            c.user_id = 100 + i;
            c.memo = QStringLiteral("memo %1").arg(i);
            rows << c;
        }
        return s.merge(rows);
    }();
    if (!seeded)
        __builtin_trap();
    return s;
}

// Pieces separated by a zero byte: field, operator, value, field, operator, value ..., and
// a last piece naming the order field.
QList<QByteArray> pieces(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\0');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TableStore &s = store();
    const QList<QByteArray> parts = pieces(data, size);
    TableCondition condition;
    for (qsizetype i = 0; i + 2 < parts.size(); i += 3) {
        const QString value = QString::fromUtf8(parts[i + 2]);
        // Some values as numbers, some as texts, some null.
        QVariant bound = value;
        if (value.startsWith(QLatin1Char('#')))
            bound = value.mid(1).toLongLong();
        else if (value == QLatin1String("null"))
            bound = QVariant();
        condition.andWhere(QString::fromUtf8(parts[i]), bound, QString::fromUtf8(parts[i + 1]));
    }
    std::optional<TableOrder> order;
    if (parts.size() % 3 != 0)
        order = TableOrder{QString::fromUtf8(parts.last()), parts.size() % 2 == 0};

    const QList<ContactsDetail> found = s.search<ContactsDetail>(condition, order, int(size % 4), int(size % 7) - 1);
    const qint64 counted = s.count<ContactsDetail>(condition);
    if (found.size() > 5 || counted > 5)
        __builtin_trap();
    if (s.count<ContactsDetail>() != 5)
        __builtin_trap();
    return 0;
}
