#pragma once

#include <QList>
#include <QString>

// A contact's card-group membership text: one "[id]" token per group, no separator
// ("[3][13][2]"). Only whole tokens count: "[13]" is group 13, never 1 or 3; "[06]" is none.
namespace GroupIds {

constexpr int kDefaultGroup = 1;  // filed in no group; "" means the same
constexpr int kFrequent = 2;      // "常用联系人", kept after the group tokens
constexpr int kCompanyGroup = 4;  // "我的公司": shown on the device only, never stored

// The ids of the whole tokens, in order; anything between tokens is ignored.
QList<int> ids(const QString &text);
bool contains(const QString &text, int groupId);
// The card groups proper: every id but the default group and the frequent mark.
QList<int> cardGroups(const QString &text);
// Filed in no card group ("", "[1]", "[1][2]", "[2]").
bool isUngrouped(const QString &text);
bool isFrequent(const QString &text);
QString token(int groupId);

// The frequent mark flipped: the first "[2]" taken out, or "[2]" appended
// ("[3][5]" → "[3][5][2]", "[1][2]" → "[1]", "" → "[2]", "[2]" → "").
QString toggledFrequent(const QString &text);
// The text a contact's group assignment saves: the ticked groups' tokens in row order, then
// the tokens of groups the screen does not list (such as "[4]"), kept as they were; "[1]"
// when both are empty; then "[2]" when the current text holds it.
QString assigned(const QList<int> &ticked, const QList<int> &listed, const QString &current);
// The group's token appended (before a frequent mark), unless the text holds it already.
QString appended(const QString &text, int groupId);
// Every token of the group taken out.
QString removed(const QString &text, int groupId);

} // namespace GroupIds
