#pragma once

#include <QJsonObject>
#include <QLatin1String>
#include <QVariant>

#include "core/model/RecordMapper.h"

// The names the card screens are registered and opened under, and how a record travels
// in a screen's properties (a JSON object under the reply's own keys, as a QVariantMap).
namespace CardScreenNames {

inline constexpr QLatin1String kHub{"KIVContactsActionViewController"};
inline constexpr QLatin1String kHubAlias{"contactsAction"};
inline constexpr QLatin1String kCardRoom{"KIVGroupExchangeCardsViewController"};
inline constexpr QLatin1String kCardForm{"KIVCardDetailViewController"};
inline constexpr QLatin1String kCardHolder{"KIVContactsCardListViewController"};
// Other areas' screens, opened by name only.
inline constexpr QLatin1String kScanner{"KIVAVQRCodeScanViewController"};
inline constexpr QLatin1String kUserSearch{"AddFriendViewController"};
inline constexpr QLatin1String kPendingApplications{"ApplyViewController"};
inline constexpr QLatin1String kContactCard{"KIVContactsCardDetailViewController"};
inline constexpr QLatin1String kGroupMembers{"KIVGroupDetailListViewController"};
inline constexpr QLatin1String kGroupManagement{"KIVGroupManagementViewController"};

template <class T>
QVariant recordProperty(const T &record)
{
    return RecordMapper::toJson(record, KeyStyle::ReplyKeys).toVariantMap();
}

template <class T>
T recordFromProperty(const QVariant &value)
{
    return RecordMapper::fromJson<T>(QJsonObject::fromVariantMap(value.toMap()));
}

} // namespace CardScreenNames
