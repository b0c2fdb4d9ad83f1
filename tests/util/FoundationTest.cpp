/*
 * Checks small helpers for texts, lists, folders and objects, and the clickable ranges laid over a
 * QTextDocument. Most tests pass a literal and compare the result at once. The folder test works
 * inside a temporary directory, and the highlight tests change a document in place and then ask
 * which highlight covers a given position. The validator and highlight helpers are reached through
 * shared instances.
 */
#include "core/util/FoundationExtend.h"
#include "core/util/KIVAddAttributeTextUtilBsn.h"
#include "core/util/KIVValidateStringUtilBsn.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

TEST(IsChinese, WholeTextOfHanCharacters)
{
    // The accepted range runs from U+4E00, "一", to U+9FA5. The two escaped texts are U+9FA5 and
    // U+9FA6, the last character inside and the first one outside. Every character must be in
    // range, so one digit or space refuses the text, and an empty text is refused too.
    const std::pair<const char *, bool> cases[] = {{"张三", true},  {"张3", false},  {"Zhang", false},
                                                   {"", false},     {"张 三", false}, {"\xE9\xBE\xA5", true},
                                                   {"\xE9\xBE\xA6", false}, {"一", true}};
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(NSStringValid::isChinese(QString::fromUtf8(text)), expected) << text;
}

TEST(ArrayExtend, JoinCompareIntersectMinus)
{
    EXPECT_EQ(NSArrayExtend::string({1, 2, 3}), "1,2,3");
    EXPECT_EQ(NSArrayExtend::string({}), "");
    // Order and repeats are both ignored, so this compares the lists as sets.
    EXPECT_TRUE(NSArrayExtend::compareIgnoreObjectOrderWithArray({"a", "a", "b"}, {"b", "a"}));
    // The two refusals put the extra element on either side, because a check in one direction only
    // would accept one of them.
    EXPECT_FALSE(NSArrayExtend::compareIgnoreObjectOrderWithArray({"a", "c"}, {"a"}));
    EXPECT_FALSE(NSArrayExtend::compareIgnoreObjectOrderWithArray({"a"}, {"a", "c"}));
    // The first list decides order and repeats: "a" stays twice although the second list names it
    // once.
    EXPECT_EQ(NSArrayExtend::arrayForIntersectionWithOtherArray({"a", "b", "a", "c"}, {"a", "c"}),
              (QVariantList{"a", "a", "c"}));
    EXPECT_TRUE(NSArrayExtend::arrayForIntersectionWithOtherArray({}, {"a"}).isEmpty());
    // One "a" in the second list removes both from the first, unlike a subtraction that counts.
    EXPECT_EQ(NSArrayExtend::arrayForMinusWithOtherArray({"a", "b", "a", "c"}, {"a"}), (QVariantList{"b", "c"}));
    EXPECT_EQ(NSArrayExtend::arrayForMinusWithOtherArray({"a", "b"}, {}), (QVariantList{"a", "b"}));
}

TEST(Validators, WholeTextMatches)
{
    const auto &v = KIVValidateStringUtilBsn::sharedValidateStringUtilBsn();
    EXPECT_TRUE(v.validateEmail("a.b-c@mail.example.cn"));
    EXPECT_FALSE(v.validateEmail("a@b.c"));
    // The text ends in something shaped like an address, but a match on a part is not enough.
    EXPECT_FALSE(v.validateEmail("x a@b.com"));
    EXPECT_TRUE(v.validateMobile("13812345678"));
    EXPECT_TRUE(v.validateMobile("1|812345678")); // the bracket admits "|"
    EXPECT_FALSE(v.validateMobile("12812345678"));
    // The first 11 digits alone would have the right length; the twelfth makes the whole text
    // fail.
    EXPECT_FALSE(v.validateMobile("138123456789"));
    EXPECT_TRUE(v.validateWebUrl("https://www.example.com/a/b?x=1&y=2"));
    EXPECT_FALSE(v.validateWebUrl("ftp://example.com"));
    EXPECT_TRUE(v.validatePassword("abc123"));
    // Five characters are one too few, as the six of "abc123" pass. The next text is long enough
    // but contains a space.
    EXPECT_FALSE(v.validatePassword("abc12"));
    EXPECT_FALSE(v.validatePassword("abc 123"));
    EXPECT_TRUE(v.validateTel("01012345678"));
    EXPECT_FALSE(v.validateTel("010-12345678"));
}

TEST(StringFile, CreateSubFolderMakesParents)
{
    QTemporaryDir dir;
    // "a" does not exist yet, so the missing parent has to be created on the way to "b".
    const QString path = NSStringFile::createSubFolder(dir.path(), QStringLiteral("a/b"));
    EXPECT_EQ(path, dir.path() + "/a/b");
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(NSStringFile::createSubFolder(dir.path(), QStringLiteral("a/b")), path); // already there
    EXPECT_FALSE(NSStringFile::documentFolder().isEmpty());
    EXPECT_FALSE(NSStringFile::cachesFolder().isEmpty());
}

TEST(ObjectExtend, AddressPrefersOwnProperty)
{
    QObject plain;
    // Without an "address" property the result is the object's pointer as text, so both sides are
    // formatted with the same %p.
    EXPECT_EQ(NSObjectExtend::address(&plain), QString::asprintf("%p", static_cast<void *>(&plain)));
    QObject place;
    place.setProperty("address", QStringLiteral("上海市浦东新区"));
    EXPECT_EQ(NSObjectExtend::address(&place), QStringLiteral("上海市浦东新区"));
    // The result tells whether the object has a method of that name, given without parentheses. An
    // unknown name gives false and does not raise an error.
    EXPECT_TRUE(NSObjectExtend::callSelectorWithSelString(&plain, QStringLiteral("deleteLater")));
    EXPECT_FALSE(NSObjectExtend::callSelectorWithSelString(&plain, QStringLiteral("noSuchThing")));
}

TEST(AttributeText, HighlightOnNameBeforeColon)
{
    QTextDocument line(QStringLiteral("张三: 你好"));
    auto highlight = std::make_shared<TextHighlight>();
    int taps = 0;
    highlight->foreground = QColor(60, 74, 89);
    highlight->tapAction = [&taps] { ++taps; };
    // The range covers characters 0 and 1, the two of the name. Position 2 is the colon and must
    // have no highlight.
    QTextDocument *same = KIVAddAttributeTextUtilBsn::sharedAddAttributeTextUtilBsn().addHilightClickedText(
        &line, highlight, 0, 2);
    EXPECT_EQ(same, &line);
    EXPECT_EQ(line.toPlainText(), QStringLiteral("张三: 你好"));
    // The very same shared object must come back, not an equal copy, so its tap action still
    // reaches the counter above.
    ASSERT_EQ(KIVAddAttributeTextUtilBsn::highlightAt(&line, 1), highlight);
    EXPECT_EQ(KIVAddAttributeTextUtilBsn::highlightAt(&line, 2), nullptr);
    KIVAddAttributeTextUtilBsn::highlightAt(&line, 0)->tapAction();
    EXPECT_EQ(taps, 1);
}

TEST(AttributeText, RangePastTheEndIsCut)
{
    QTextDocument line(QStringLiteral("ab"));
    auto highlight = std::make_shared<TextHighlight>();
    auto &util = KIVAddAttributeTextUtilBsn::sharedAddAttributeTextUtilBsn();
    // Only position 1 exists within the requested range, so the highlight is cut to that character
    // and no text is added.
    util.addHilightClickedText(&line, highlight, 1, 50);
    EXPECT_EQ(KIVAddAttributeTextUtilBsn::highlightAt(&line, 1), highlight);
    EXPECT_EQ(KIVAddAttributeTextUtilBsn::highlightAt(&line, 0), nullptr);
    EXPECT_EQ(line.toPlainText(), QStringLiteral("ab"));
    util.addHilightClickedText(&line, highlight, 10, 2); // wholly outside: nothing
    // A null document is handed back as null.
    EXPECT_EQ(util.addHilightClickedText(nullptr, highlight, 0, 1), nullptr);
}

} // namespace
