// The chat's emoji, their text codes and the emoji panel's grid.
#include <QAbstractButton>
#include <QPushButton>

#include "chat/ConvertToCommonEmoticonsHelper.h"
#include "chat/Emoji.h"
#include "chat/EmojiEmoticons.h"
#include "chat/FacialView.h"
#include "chat/IMFaceView.h"

#include <gtest/gtest.h>

namespace {
// Checks that emoji turn into bracketed text codes and back, that the set's 35 emoji have distinct
// codes, and that the emoji panel lays out and reports its keys correctly. The conversion tests
// call the helper functions directly on strings. The panel test clicks real buttons, whose signals
// travel from the grid through the panel to a recording delegate.
QString emoji(int code)
{
    return Emoji::emojiWithCode(code);
}
} // namespace

TEST(EmojiCodesTest, ConvertsBothWaysOnlyExactCodesOfTheSet)
{
    using namespace ConvertToCommonEmoticonsHelper;
    struct Case
    {
        QString shown;
        QString wire;
    };
    // The third case puts plain brackets around an emoji, so the way back has to find the code
    // [:D] inside [[:D]] and leave the outer pair alone.
    const Case cases[] = {
        {emoji(0x1F60A) + emoji(0x1F60A), "[):][):]"},
        {emoji(0x1F44D), "[(D)]"},
        {"[" + emoji(0x1F603) + "]", "[[:D]]"},
        {"你好" + emoji(0x1F44D), "你好[(D)]"},
        {emoji(0x1F600), emoji(0x1F600)}, // outside the set: unchanged both ways
    };
    for (const Case &c : cases) {
        EXPECT_EQ(convertToCommonEmoticons(c.shown), c.wire) << c.wire.toStdString();
        EXPECT_EQ(convertToSystemEmoticons(c.wire), c.shown) << c.wire.toStdString();
    }
    // Codes are matched with their case: the small h is no code and stays as text.
    EXPECT_EQ(convertToSystemEmoticons(QStringLiteral("[(h)]")), QStringLiteral("[(h)]"));
    EXPECT_EQ(convertToSystemEmoticons(QStringLiteral("[(H)]")), emoji(0x1F60E));
    EXPECT_EQ(convertToSystemEmoticons(QString()), QString());
    // A number is not turned into the text "42": a value that is not a string gives an empty
    // string.
    EXPECT_EQ(convertToSystemEmoticons(QVariant(42)), QString());
    EXPECT_EQ(convertToSystemEmoticons(QVariant()), QString());
}

TEST(EmojiCodesTest, EveryEmojiOfTheSetRoundTripsThroughItsOwnCode)
{
    const QStringList all = Emoji::allEmoji();
    ASSERT_EQ(all.size(), 35);
    EXPECT_EQ(EmojiEmoticons::allEmoticons(), all);
    // 128077 is 0x1F44D, whose UTF-8 form is the four bytes given here.
    EXPECT_EQ(Emoji::emojiWithCode(128077), QString::fromUtf8("\xF0\x9F\x91\x8D"));
    QSet<QString> codes;
    for (int i = 0; i < all.size(); ++i) {
        // These characters lie above U+FFFF and take two UTF-16 units each.
        EXPECT_EQ(all.at(i).size(), 2) << i;
        const QString code = ConvertToCommonEmoticonsHelper::convertToCommonEmoticons(all.at(i));
        EXPECT_TRUE(code.startsWith('[') && code.endsWith(']')) << code.toStdString();
        codes.insert(code);
        EXPECT_EQ(ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(code), all.at(i));
    }
    // Two emoji sharing a code would leave fewer than 35 entries in the set.
    EXPECT_EQ(codes.size(), 35);
    // The named characters of the Emoticons block skip U+1F641 to U+1F644.
    EXPECT_EQ(EmojiEmoticons::grinningFace(), emoji(0x1F600));
    EXPECT_EQ(EmojiEmoticons::faceWithMedicalMask(), emoji(0x1F637));
    EXPECT_EQ(EmojiEmoticons::faceWithNoGoodGesture(), emoji(0x1F645));
    EXPECT_EQ(EmojiEmoticons::personWithFoldedHands(), emoji(0x1F64F));
}

namespace {
// Puts faces, deletes and sends into one list, so the order between the different calls is checked
// too.
class RecordingFaceDelegate : public IMFaceDelegate
{
public:
    QStringList events;
    void selectedFacialView(const QString &face, bool isDelete) override
    {
        events << (isDelete ? QStringLiteral("delete") : face);
    }
    void sendFace() override { events << QStringLiteral("send"); }
};
} // namespace

TEST(EmojiCodesTest, PanelGridHasDeleteAndSendKeysAtTheEndOfTheLastRow)
{
    IMFaceView panel;
    RecordingFaceDelegate delegate;
    panel.setDelegate(&delegate);
    panel.resize(320, 200); // the toolbar's panel: the grid is 310 by 190
    panel.show();
    FacialView *grid = panel.facialView();
    EXPECT_EQ(grid->geometry(), QRect(5, 5, 310, 190));
    // Eight columns and five rows give cells of 38.75 by 38. The width is not whole, so the
    // expected rectangles are computed in doubles and rounded at the end.
    const double w = 310 / 8.0, h = 190 / 5.0;

    QAbstractButton *remove = grid->buttonWithTag(FacialView::kDeleteTag);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->geometry(), QRectF(7 * w, 4 * h, w, h).toRect());
    QAbstractButton *send = grid->sendButton();
    ASSERT_NE(send, nullptr);
    // The send key sits in column 6, reaches 10 further left than its cell and is 5 shorter at the
    // top and at the bottom.
    EXPECT_EQ(send->geometry(), QRectF(6 * w - 10, 4 * h + 5, w + 10, h - 10).toRect());
    EXPECT_TRUE(send->styleSheet().contains(QStringLiteral("rgb(10, 82, 104)")));
    // The last emoji (the 35th) is third in row 4.
    QAbstractButton *last = grid->buttonWithTag(34);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->geometry().topLeft(), QRectF(2 * w, 4 * h, w, h).toRect().topLeft());
    EXPECT_EQ(grid->buttonWithTag(35), nullptr);

    grid->buttonWithTag(0)->click();
    remove->click();
    send->click();
    EXPECT_EQ(delegate.events, (QStringList{emoji(0x1F60A), "delete", "send"}));

    for (const QString &face : Emoji::allEmoji())
        EXPECT_TRUE(panel.stringIsFace(face));
    // Just one emoji of the set counts as a face: one from outside, a letter, an empty string and
    // two faces together do not.
    for (const QString &other : {emoji(0x1F600), QStringLiteral("a"), QString(), emoji(0x1F60A) + emoji(0x1F60A)})
        EXPECT_FALSE(panel.stringIsFace(other)) << other.toStdString();
}
