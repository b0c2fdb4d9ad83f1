/*
 * Checks the helper functions behind the product and contact pages directly, with no back end or
 * navigation stack. They decide where a swipe leads, bound a reported row height, turn free text
 * into phone, web and message addresses, and measure or show HTML. Most checks are tables of input
 * and expected result, in which an empty string stands for no hint or no address.
 */
#include <QUrl>
#include <QTextEdit>
#include <QWidget>

#include <cmath>
#include <limits>

#include "services/ContactLinks.h"
#include "services/HtmlText.h"
#include "services/ProductPaging.h"

#include <gtest/gtest.h>

using ProductPaging::Swipe;

TEST(ProductPagingTest, SwipesMoveBetweenNeighboursAndHintAtTheEnds)
{
    struct Case
    {
        int index;
        int total;
        Swipe swipe;
        std::optional<int> to;
        const char *hint;
    };
    // The two directions treat an unknown total differently. Next at 0 of 0 stays silent, as
    // nobody can tell yet whether more follow; Previous at index 0 gives its hint without needing
    // the total.
    const Case cases[] = {
        {0, 0, Swipe::Next, std::nullopt, ""},                  // total not known yet: nothing
        {2, 8, Swipe::Next, 3, ""},
        {7, 8, Swipe::Next, std::nullopt, "已经是最后一个了"},
        {9, 8, Swipe::Next, std::nullopt, "已经是最后一个了"}, // past a list that shrank
        {0, 8, Swipe::Previous, std::nullopt, "已经是第一个了"},
        {0, 0, Swipe::Previous, std::nullopt, "已经是第一个了"},
        {3, 8, Swipe::Previous, 2, ""},
    };
    for (const Case &c : cases) {
        const ProductPaging::Move move = ProductPaging::move(c.index, c.total, c.swipe);
        // Compares optionals, so a move to index 0 and no move at all are told apart.
        EXPECT_EQ(move.index, c.to) << c.index << "/" << c.total;
        EXPECT_EQ(move.hint, QString::fromUtf8(c.hint)) << c.index << "/" << c.total;
    }
}

TEST(ProductPagingTest, ReportedHeightsAreSanitised)
{
    EXPECT_EQ(ProductPaging::rowHeight(350), 350);
    EXPECT_EQ(ProductPaging::rowHeight(0), 0);
    EXPECT_EQ(ProductPaging::rowHeight(-20), 0);
    // NaN is neither below nor above zero, so a plain test for negative heights would let it
    // through.
    EXPECT_EQ(ProductPaging::rowHeight(std::nan("")), 0);
    EXPECT_EQ(ProductPaging::rowHeight(std::numeric_limits<double>::infinity()), 0);
    // Far beyond the range of an int, so it has to be capped at Qt's largest widget size before it
    // can be used as one.
    EXPECT_EQ(ProductPaging::rowHeight(1e12), QWIDGETSIZE_MAX);
}

TEST(ContactLinksTest, OnlyCheckedAddressesLeaveTheApp)
{
    struct Case
    {
        const char *text;
        const char *phone;
        const char *web;
    };
    const Case cases[] = {
        {"021-5555 0101", "tel://02155550101", ""},
        {"+86 138 0000 0000", "tel://+8613800000000", ""},
        {"+", "", ""},
        {"", "", ""},
        {"１２３", "", ""}, // full-width digits are not the number's
        {"www.jinggong.example", "", "http://www.jinggong.example"},
        {"https://secure.example/a?b=1", "tel://1", "https://secure.example/a?b=1"},
        {"HTTP://www.example.com", "", "http://www.example.com"},
        {"javascript:alert(1)", "tel://1", ""},
        {"file:///etc/passwd", "", ""},
        {"   ", "", ""},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ContactLinks::phoneUrl(text), c.phone[0] ? QUrl(QString::fromUtf8(c.phone)) : QUrl()) << c.text;
        EXPECT_EQ(ContactLinks::webUrl(text), c.web[0] ? QUrl(QString::fromUtf8(c.web)) : QUrl()) << c.text;
    }
    // Letters and the semicolon go the same way as the dashes, so only digits reach the address.
    EXPECT_EQ(ContactLinks::smsUrl(QStringLiteral("138-0000-0000;rm")), QUrl(QStringLiteral("sms://13800000000")));
    EXPECT_TRUE(ContactLinks::smsUrl(QStringLiteral("无")).isEmpty());
}

TEST(HtmlTextTest, MarkupIsMeasuredAsTextAndScriptsAreNotShown)
{
    EXPECT_EQ(HtmlText::height(QString(), 300), 0);
    const int one = HtmlText::height(QStringLiteral("<p>一行</p>"), 300);
    const int three = HtmlText::height(QStringLiteral("<p>一行</p><p>两行</p><p>三行</p>"), 300);
    EXPECT_GT(one, 0);
    // Above twice the height of one, so each paragraph takes a line of its own.
    EXPECT_GT(three, 2 * one);
    // A narrower box wraps the same text into more lines.
    const QString longText = QStringLiteral("<p>%1</p>").arg(QString(60, QChar(0x5b57)));
    EXPECT_GT(HtmlText::height(longText, 100), HtmlText::height(longText, 300));

    QWidget host;
    auto *view = HtmlText::addView(&host, QRect(0, 0, 300, 100),
                                   QStringLiteral("<p><b>粗体</b>文字</p><script>document.title='x'</script><img src='http://127.0.0.1:1/a.png'>"));
    // The bold part and the plain part join without a gap once the tags are gone.
    EXPECT_EQ(view->toPlainText().trimmed().left(4), QStringLiteral("粗体文字"));
    EXPECT_FALSE(view->toPlainText().contains(QStringLiteral("document.title")));
    EXPECT_FALSE(view->toPlainText().contains(QStringLiteral("<b>")));
}
