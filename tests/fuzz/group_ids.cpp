// A contact's "group_ids" text as the back end stores it: the first two bytes are a group id
// (0 to 65535), the rest is the text.
#include "cards/GroupIds.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstdint>

namespace {
// Qt 6.4's QList<int>::operator== hands memcmp a null pointer for two empty lists.
bool same(const QList<int> &a, const QList<int> &b)
{
    return std::ranges::equal(a, b);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A stored text holds a few tokens (512 bytes is over a hundred of them); longer
    // inputs only make each run quadratic and the run count small.
    if (size < 2 || size > 512)
        return 0;
    const int group = data[0] | (data[1] << 8);
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const QList<int> ids = GroupIds::ids(text);

    // The scanner finds exactly the tokens the pattern of a stored token finds.
    static const QRegularExpression tokenPattern(QStringLiteral("\\[(0|[1-9][0-9]{0,8})\\]"));
    QList<int> expected;
    for (const QRegularExpressionMatch &m : tokenPattern.globalMatch(text))
        expected << m.captured(1).toInt();
    require(same(ids, expected));

    require(same(GroupIds::ids(GroupIds::token(group)), {group}));
    for (int id : ids)
        require(id >= 0);
    // A group the text counts can be taken out, and one added is counted.
    require(!GroupIds::contains(GroupIds::removed(text, group), group));
    require(GroupIds::contains(GroupIds::appended(text, group), group));
    require(GroupIds::isFrequent(GroupIds::appended(text, group)) == (GroupIds::isFrequent(text) || group == GroupIds::kFrequent));
    // Each group once: a text repeating a token made this loop quadratic (40 ms a run).
    QList<int> distinct = ids;
    std::ranges::sort(distinct);
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (int id : distinct)
        require(!GroupIds::contains(GroupIds::removed(text, id), id));
    // On a text of tokens only, the frequent toggle adds a mark or takes the first one out and
    // leaves the card groups (in other texts taking "[2]" out may join pieces into a token).
    const QString toggled = GroupIds::toggledFrequent(text);
    QString tokensOnly;
    for (int id : ids)
        tokensOnly += GroupIds::token(id);
    if (tokensOnly == text) {
        const auto marks = [](const QString &t) { return GroupIds::ids(t).count(GroupIds::kFrequent); };
        require(marks(toggled) == (GroupIds::isFrequent(text) ? marks(text) - 1 : 1));
        require(same(GroupIds::cardGroups(toggled), GroupIds::cardGroups(text)));
    }
    // An assignment keeps the ticked groups first, and the frequent mark.
    const QList<int> ticked{group, GroupIds::kCompanyGroup};
    const QString assigned = GroupIds::assigned(ticked, ticked, text);
    for (int id : ticked)
        require(id == GroupIds::kDefaultGroup || id == GroupIds::kFrequent || GroupIds::contains(assigned, id));
    require(GroupIds::isFrequent(assigned) == (GroupIds::isFrequent(text) || group == GroupIds::kFrequent));
    return 0;
}
