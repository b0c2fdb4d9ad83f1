// The eliding label: whole lines, at most its line count, the last ending in "…".
#include <QHBoxLayout>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>

#include <memory>

#include "platform/widgets/ElidedLabel.h"

#include <gtest/gtest.h>

namespace {
const QChar kEllipsis(0x2026);

// Wrapping may drop blanks and line breaks between lines, so texts are compared with all white
// space taken out.
QString withoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// A label of `lines` lines at `width`, as tall as those lines.
std::unique_ptr<ElidedLabel> label(const QString &text, int lines, int width)
{
    auto l = std::make_unique<ElidedLabel>();
    // The label and the metrics below use the same font at a fixed pixel size, so the computed
    // height fits the label's own lines.
    QFont font;
    font.setPixelSize(16);
    l->setFont(font);
    l->setLineCount(lines);
    l->setText(text);
    const QFontMetrics metrics(font);
    // Three lines need two spacings plus one font height. For one line the max still gives one
    // spacing plus a height, which is room for two, so there the line count and not the height
    // must hold the text to one line.
    l->resize(width, std::max(1, lines - 1) * metrics.lineSpacing() + metrics.height());
    return l;
}
} // namespace

TEST(ElidedLabel, LongTextsShowWholeLinesUpToTheCountAndEndInAnEllipsis)
{
    struct Case
    {
        const char *name;
        QString text;
        // This is the most the label may show, while shown is what it must show: the short text
        // may take 2 lines and fills 1.
        int lines;
        int shown;
        bool ellipsis;
    };
    const QList<Case> cases{
        {"Chinese", QStringLiteral("今年春季展会的布展时间安排、进馆车辆登记、特装展位图纸审核以及撤展押金退还等事项的说明汇总"), 2, 2, true},
        {"Latin words", QStringLiteral("Booth builders arrive at Hall 5 on Monday morning with unloading permits and pallets"), 2, 2, true},
        {"a word longer than a line", QStringLiteral("Pneumonoultramicroscopicsilicovolcanoconiosis-and-more-of-it tail"), 2, 2, true},
        {"mixed", QStringLiteral("国家会展中心 National Exhibition and Convention Center 上海虹桥 5.1 号馆"), 2, 2, true},
        {"line breaks", QStringLiteral("一\n二\n三"), 2, 2, true},
        {"one line", QStringLiteral("广州琶洲中国进出口商品交易会展馆 (广州)"), 1, 1, true},
        {"short", QStringLiteral("展会资讯"), 2, 1, false},
    };
    for (const Case &c : cases) {
        auto l = label(c.text, c.lines, 180);
        const QStringList shown = l->shownLines();
        // An ASSERT, because the calls to last() below need at least one line.
        ASSERT_EQ(shown.size(), c.shown) << c.name << ": " << qPrintable(shown.join(QLatin1Char('|')));
        EXPECT_EQ(shown.last().endsWith(kEllipsis), c.ellipsis) << c.name << ": " << qPrintable(shown.last());
        for (const QString &line : shown)
            EXPECT_LE(l->fontMetrics().horizontalAdvance(line), 180) << c.name << ": " << qPrintable(line);
        // The shown lines, joined and without the ellipsis, must be a start of the full text. If
        // the lines of the line break case are 一 and 二…, the join gives 一二, which begins 一二三. A
        // character dropped or repeated at a wrap would fail.
        QString joined = withoutSpaces(shown.join(QString()));
        if (c.ellipsis)
            joined.chop(1);
        EXPECT_TRUE(withoutSpaces(c.text).startsWith(joined)) << c.name << ": nothing lost between lines";
    }

    // Latin text breaks between words: a shown line before the last ends where a word ends.
    const QString words = cases.at(1).text;
    // Takes the Latin case of the table by its position, so that entry has to stay second. A first
    // line such as "Booth builders arrive" is followed by a blank in the text and passes; one cut
    // inside a word would not.
    const QString first = label(words, 2, 180)->shownLines().first();
    EXPECT_TRUE(words.startsWith(first + QLatin1Char(' '))) << qPrintable(first);
}

TEST(ElidedLabel, FollowsItsSizeAndSizesToItsWholeLines)
{
    const QString text = QStringLiteral("采购商最关心的五个问题：价格、交期、质量、售后和付款方式，以及样品和认证");
    auto l = label(text, 3, 140);
    ASSERT_EQ(l->shownLines().size(), 3);
    EXPECT_TRUE(l->shownLines().last().endsWith(kEllipsis));
    const QFontMetrics metrics = l->fontMetrics();
    // The hint asks for the three lines allowed: two spacings and one font height.
    EXPECT_EQ(l->sizeHint().height(), 2 * metrics.lineSpacing() + metrics.height());

    // A height for two lines shows two, the second ending the text.
    l->resize(140, metrics.lineSpacing() + metrics.height());
    // The line count is still 3, so here the height is the tighter limit, and the ellipsis has to
    // move up to the second line.
    ASSERT_EQ(l->shownLines().size(), 2);
    EXPECT_TRUE(l->shownLines().last().endsWith(kEllipsis));

    // Wide enough for all of it: the whole text, no "…", and a hint of that many lines.
    l->resize(2000, 3 * metrics.lineSpacing());
    // The height would hold more than one line, but the text needs just one at this width, and the
    // hint below shrinks with it.
    EXPECT_EQ(l->shownLines(), QStringList{text});
    EXPECT_EQ(l->sizeHint().height(), metrics.height());

    // Any number of lines: as many as the height holds.
    l->setLineCount(0);
    l->resize(100, 2 * metrics.lineSpacing() + metrics.height());
    EXPECT_EQ(l->shownLines().size(), 3);
    // At this width the text needs more than the three lines that fit, and the answer must count
    // those that are hidden too.
    EXPECT_GT(l->heightForWidth(100), l->height()) << "the hint asks for every line";
}

TEST(ElidedLabel, ShowsMarkupAsWritten)
{
    auto l = label(QStringLiteral("<b>粗体</b>"), 2, 200);
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    // Were the text read as rich text, the tags would vanish from the shown line.
    EXPECT_EQ(l->shownLines(), QStringList{QStringLiteral("<b>粗体</b>")});
}

TEST(ElidedLabel, DrawsWrappedLinesInTheStyleSheetColour)
{
    auto l = label(QStringLiteral("今年春季展会的布展时间安排、进馆车辆登记、特装展位图纸审核以及撤展押金退还等事项的说明汇总"), 2, 180);
    // The colour comes from the style sheet and not from the palette set by the test, so drawing
    // code that ignores style sheets would paint no red.
    l->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: white;"));
    const QImage shot = l->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // Adds 1 for a pixel that is clearly red. The margins let in the slightly paler pixels
            // at the smoothed edges of the glyphs but not the white background.
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 50) << "the lines are drawn, in the label's colour";
}

// A label placed wider than the row holding it, or squeezed by a layout, shows the start of
// its text within what shows of it and ends in "…"; a neighbour in the layout stays whole.
TEST(ElidedLabel, KeepsToWhatItsRowShowsAndGivesWayInALayout)
{
    const QString name = QStringLiteral("国际会展服务与进出口贸易集团股份有限公司");
    QWidget row;
    row.resize(200, 40);
    struct Case
    {
        const char *name;
        QRect frame;
        Qt::Alignment alignment;
        QString text;
    };
    const QList<Case> cases{
        {"past the right edge", QRect(10, 0, 300, 40), Qt::AlignLeft, name},
        {"right-aligned past the left edge", QRect(-150, 0, 300, 40), Qt::AlignRight, name},
        {"below the row", QRect(0, 20, 200, 40), Qt::AlignLeft, name},
        {"line breaks, one line high", QRect(0, 0, 200, 20), Qt::AlignLeft, QStringLiteral("第一行\n第二行")},
    };
    for (const Case &c : cases) {
        // Made anew for each case and destroyed at the end of the round, when it also leaves the
        // row it belongs to.
        ElidedLabel label(&row);
        QFont font;
        font.setPixelSize(16);
        label.setFont(font);
        // Top alignment keeps the first line in the upper part of the label, the part that shows
        // when the label hangs below the row.
        label.setAlignment(c.alignment | Qt::AlignTop);
        label.setGeometry(c.frame);
        label.setText(c.text);
        // Moves the row's area into the label's coordinates and cuts it with the label. A frame at
        // x 10 and 300 wide shows 190 of its pixels in the row of 200; one at x -150 shows 150.
        // The frame at y 20 shows its full width but only 20 of its 40 pixels in height.
        const QRect shown = QRect(QPoint(0, 0), row.size()).translated(-c.frame.topLeft()) & label.rect();
        const QStringList lines = label.shownLines();
        ASSERT_EQ(lines.size(), 1) << c.name << ": " << qPrintable(lines.join(QLatin1Char('|')));
        // Measured against the visible width and not the label's own 300 pixels, so a label that
        // elides at its own edge would fail.
        EXPECT_LE(label.fontMetrics().horizontalAdvance(lines.first()), shown.width()) << c.name << ": " << qPrintable(lines.first());
        EXPECT_TRUE(lines.first().endsWith(kEllipsis)) << c.name << ": " << qPrintable(lines.first());
        // Without its ellipsis the line must be the start of the text, also when right alignment
        // hides the left part of the label.
        EXPECT_TRUE(c.text.startsWith(lines.first().chopped(1))) << c.name << ": " << qPrintable(lines.first());
    }

    QWidget bar;
    auto *layout = new QHBoxLayout(&bar);
    auto *label = new ElidedLabel;
    label->setText(name);
    auto *button = new QPushButton(QStringLiteral("接受"));
    // The layout belongs to the bar, so adding the widgets makes the bar their parent, and it
    // deletes them.
    layout->addWidget(label);
    layout->addWidget(button);
    bar.resize(160, 40);
    bar.show();
    // Applies the layout at once, so the geometries below are final without waiting for events.
    layout->activate();
    // At 160 pixels the name and the button do not both fit, and the label has to be the one that
    // gives way.
    EXPECT_GE(button->width(), button->sizeHint().width()) << "the label pushed its neighbour out";
    EXPECT_LE(label->geometry().right(), button->geometry().left());
    EXPECT_TRUE(label->shownText().endsWith(kEllipsis)) << qPrintable(label->shownText());
}
