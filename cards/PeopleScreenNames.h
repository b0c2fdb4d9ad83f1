/*
 * Keeps the text keys for opening screens in one place, so that registration and opening use the
 * same spelling.
 */
#pragma once

#include <QString>

// The names the people screens are registered and opened under.
namespace PeopleScreenNames {

// These are strings, not types: renaming a class does not change them, and a mismatch shows up
// only at run time.
inline const QString kPersonDetail = QStringLiteral("KIVUserDetailWithEntireActionViewController");
inline const QString kFollowList = QStringLiteral("KIVPersonFollowedListViewController");
// Registered as an alias of kFollowList, so both names lead to the same screen.
inline const QString kFollowListAlias = QStringLiteral("personFollowedList");
inline const QString kOwnCards = QStringLiteral("KIVCardListViewController");
inline const QString kOwnCardEditor = QStringLiteral("KIVMyCardCreateNewViewController");
inline const QString kStrangerCard = QStringLiteral("KIVStrangerCardDetailViewController");
// Other areas' screens, opened by name only.
inline const QString kChat = QStringLiteral("ChatViewController");
inline const QString kOrgDetail = QStringLiteral("orgDetail");
inline const QString kUserPosts = QStringLiteral("KIVMyBBSListViewController");
inline const QString kMyQRCode = QStringLiteral("KIVMyQRCodeViewController");
inline const QString kExhibitor = QStringLiteral("KIVExhibitorDetailViewController");

} // namespace PeopleScreenNames
