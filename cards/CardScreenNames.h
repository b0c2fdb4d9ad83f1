#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include "core/model/RecordMapper.h"

// The names the card screens are registered and opened under, and how a record travels
// in a screen's properties (a JSON object under the reply's own keys, as a QVariantMap).
namespace CardScreenNames {

inline const QString kHub = QStringLiteral("KIVContactsActionViewController");
inline const QString kHubAlias = QStringLiteral("contactsAction");
inline const QString kCardRoom = QStringLiteral("KIVGroupExchangeCardsViewController");
inline const QString kCardForm = QStringLiteral("KIVCardDetailViewController");
inline const QString kCardHolder = QStringLiteral("KIVContactsCardListViewController");
// Other areas' screens, opened by name only.
inline const QString kScanner = QStringLiteral("KIVAVQRCodeScanViewController");
inline const QString kUserSearch = QStringLiteral("AddFriendViewController");
inline const QString kPendingApplications = QStringLiteral("ApplyViewController");
inline const QString kContactCard = QStringLiteral("KIVContactsCardDetailViewController");
inline const QString kGroupMembers = QStringLiteral("KIVGroupDetailListViewController");
inline const QString kGroupManagement = QStringLiteral("KIVGroupManagementViewController");
inline const QString kGroupAssignment = QStringLiteral("KIVUserDetailGroupManagementViewController");
inline const QString kUserCard = QStringLiteral("KIVUserCardDetailViewController");
inline const QString kPersonDetail = QStringLiteral("KIVUserDetailWithEntireActionViewController");
inline const QString kChat = QStringLiteral("ChatViewController");
inline const QString kExhibitor = QStringLiteral("KIVExhibitorDetailViewController");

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
