#include "exhibitions/ExhFilterChoice.h"

#include <QVariant>

#include "exhibitions/ExhibitionRows.h"
#include "platform/UserDefaults.h"

QString ExhFilterChoice::key(Kind kind)
{
    return kind == Kind::Regions ? kCheckedCities : kCheckedTypes;
}

QStringList ExhFilterChoice::stored(Kind kind)
{
    const QVariant value = UserDefaults::standard().value(key(kind));
    // Only a stored array counts; a text would otherwise read as a list of its characters.
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return {};
    return value.toStringList();
}

int ExhFilterChoice::storedId(Kind kind)
{
    return ExhibitionRows::savedChoice(key(kind));
}

QString ExhFilterChoice::storedName(Kind kind)
{
    const QStringList choice = stored(kind);
    return choice.size() > 1 ? choice.at(1) : QString();
}

void ExhFilterChoice::store(Kind kind, const QStringList &choice)
{
    // As a list of variants: it reads back as the same array whatever its texts hold.
    UserDefaults::standard().setValue(key(kind), QVariant(choice).toList());
    UserDefaults::standard().synchronize();
}

void ExhFilterChoice::storeDefaults()
{
    if (stored(Kind::Regions).isEmpty())
        store(Kind::Regions, {QStringLiteral("-1"), QStringLiteral("全国")});
    if (stored(Kind::Industries).isEmpty())
        store(Kind::Industries, {QStringLiteral("-1"), QStringLiteral("全部")});
}
