// Rows whose labels have a line limit, fed a text too long for them, show whole lines ending
// in "…"; the text views show no desktop scroll bar once their text is taller than they are.
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QtEndian>
#include <QScrollBar>
#include <QTest>

#include <cstring>
#include <functional>
#include <optional>

#include "chat/ChatListCell.h"
#include "chat/IMMessageToolBar.h"
#include "chat/XHMessageTextView.h"
#include "core/model/ExhibitionRecords.h"
#include "core/model/ForumRecords.h"
#include "exhibitions/ExhibitionRows.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "forum/KIVBBSDetailViewController.h"
#include "forum/KIVCreateMyBBSViewController.h"
#include "forum/ForumStyle.h"
#include "forum/KIVForumTableViewCell.h"
#include "imcontacts/CreateGroupViewController.h"
#include "platform/widgets/ElidedLabel.h"
#include "tests/forum/ForumTestSupport.h"
#include "ui/PlaceholderTextViews.h"
#include "ui/SmallViews.h"

namespace {
// Fills real cells and pages with over-long text and measures what their labels report as shown.
// The first test walks a table of rows: a row's function fills a cell or opens a page and hands
// back the label, and expectWholeLinesEndingInEllipsis() checks it before the next row runs, since
// rows may refill the same cell. The post page comes last because it installs a taller default
// font that stays until the test ends. The second test types into text views until they overflow,
// then checks that their scroll bars stay hidden while the wheel still moves the text.
const QChar kEllipsis(0x2026);
// Holds no spaces, so a line can break between almost any two characters.
const QString kLongChinese = QStringLiteral("今年春季展会的布展时间安排、进馆车辆登记、特装展位图纸审核以及撤展押金退还等事项的说明汇总");
// Breaks at spaces, which then belong to neither line; the comparison with the full text has to
// allow for that.
const QString kLongLatin = QStringLiteral("Booth builders arrive at Hall 5 on Monday morning with unloading permits and pallets");

// Lets wrapped lines be compared with the source text whether or not the wrapping kept the space
// at a break.
QString withoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// At most `lines` whole lines, each within the label, the last ending in "…", with no text
// lost between them.
void expectWholeLinesEndingInEllipsis(QLabel *label, int lines, const char *row)
{
    // A fatal assertion leaves just this helper, so after a failure here the caller's loop still
    // goes on to its next row.
    auto *elided = dynamic_cast<ElidedLabel *>(label);
    ASSERT_NE(elided, nullptr) << row << ": a plain label cuts what does not fit through its glyphs";
    const QStringList shown = elided->shownLines();
    // The count must match exactly: fewer lines would mean room left unused. It also guarantees
    // that last() below has an element.
    ASSERT_EQ(shown.size(), lines) << row << ": " << qPrintable(shown.join(QLatin1Char('|')));
    EXPECT_TRUE(shown.last().endsWith(kEllipsis)) << row << ": " << qPrintable(shown.last());
    // Measured with the label's own font, since the rows use different sizes and weights.
    const QFontMetrics metrics(label->font());
    for (const QString &line : shown)
        EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width()) << row << ": " << qPrintable(line);
    // The last line needs its height but no spacing after it. With one line this is just height();
    // with two lines of height 19 and spacing 20 it is 20 + 19 = 39.
    EXPECT_LE((lines - 1) * metrics.lineSpacing() + metrics.height(), label->contentsRect().height())
        << row << ": the lines must fit the label's height whole";
    // With the final "…" chopped off, the lines run together must be the beginning of the text.
    // "ab cd ef" shown as "ab" and "cd…" gives "abcd", which starts "abcdef"; a word dropped at
    // the break would not match.
    QString joined = withoutSpaces(shown.join(QString()));
    joined.chop(1);
    EXPECT_TRUE(withoutSpaces(label->text()).startsWith(joined)) << row << ": " << qPrintable(joined);
}

// A default font whose lines are taller than DejaVu Sans's (1.45 em, as Noto Sans CJK's, the
// default of many Chinese desktops): DejaVu Sans Bold with its line metrics raised,
// under a name of its own. At 16 pixels two lines then need more than 40 points. Sets it as
// the application's font until destroyed.
class LineLimitsTallFont
{
public:
    // The current font is saved before anything changes. On an early return m_family stays empty
    // and m_id stays -1, so the application's font is untouched and the caller can tell from
    // family().
    LineLimitsTallFont()
        : m_previous(QGuiApplication::font())
    {
        QFile file(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        // The font is patched in place in this buffer. Every edit keeps its length, so the table
        // offsets in the file's directory stay valid.
        QByteArray data = file.readAll();
        auto *bytes = reinterpret_cast<uchar *>(data.data());
        // Integer division gives 2375 and 593, together 2968 of 2048 units, or about 1.45 em.
        const qint16 ascent = 2048 * 116 / 100, descent = 2048 * 29 / 100; // 2048 units per em
        // Font files store numbers big-endian; the table count follows the four-byte version tag.
        const int tables = qFromBigEndian<quint16>(bytes + 4);
        // The directory starts after a 12-byte header and has 16 bytes per table; the second
        // condition stops before a record that the data does not hold whole.
        for (int i = 0; i < tables && 12 + 16 * (i + 1) <= data.size(); ++i) {
            const uchar *record = bytes + 12 + 16 * i;
            const QByteArray tag(reinterpret_cast<const char *>(record), 4);
            // A record is tag, checksum, offset and length, four bytes each, and the offset counts
            // from the start of the file.
            const quint32 offset = qFromBigEndian<quint32>(record + 8), length = qFromBigEndian<quint32>(record + 12);
            if (offset + length > quint32(data.size()))
                continue;
            uchar *table = bytes + offset;
            // Ascent, descent and line gap are held in both "hhea" and "OS/2", and which of them a
            // font engine reads varies, so both get the same values.
            if (tag == "hhea") {
                qToBigEndian<qint16>(ascent, table + 4);
                // Descent is negative here and in the typographic fields of "OS/2", as it lies
                // below the baseline.
                qToBigEndian<qint16>(qint16(-descent), table + 6);
                qToBigEndian<qint16>(0, table + 8);
            } else if (tag == "OS/2") {
                qToBigEndian<qint16>(ascent, table + 68);
                qToBigEndian<qint16>(qint16(-descent), table + 70);
                qToBigEndian<qint16>(0, table + 72);
                // The Windows ascent and descent are unsigned, so the descent is written as a
                // positive number.
                qToBigEndian<quint16>(quint16(ascent), table + 74);
                qToBigEndian<quint16>(quint16(descent), table + 76);
            } else if (tag == "name") {
                // Works on a copy and writes back exactly `length` bytes. That holds because each
                // replacement is as long as what it replaces: 11 characters for the spaced name,
                // 10 for the unspaced one.
                QByteArray names(reinterpret_cast<const char *>(table), length);
                const QString from = QStringLiteral("DejaVu Sans"), to = QStringLiteral("DejaVu Tall");
                // Name records may be UTF-16 with the high byte first or one byte per character,
                // so the family name is replaced in both forms.
                auto utf16be = [](const QString &text) {
                    QByteArray out;
                    for (const QChar c : text)
                        out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
                    return out;
                };
                names.replace(utf16be(from), utf16be(to)).replace(from.toLatin1(), to.toLatin1());
                // The PostScript name is written without a space, so the replacements above do not
                // reach it.
                names.replace("DejaVuSans", "DejaVuTall");
                std::memcpy(table, names.constData(), length);
            }
        }
        const int id = QFontDatabase::addApplicationFontFromData(data);
        if (id < 0)
            return;
        // The name is read back from the font database rather than assumed, so a rename that did
        // not take shows in family().
        m_family = QFontDatabase::applicationFontFamilies(id).value(0);
        QGuiApplication::setFont(QFont(m_family));
        // Set last: a valid id tells the destructor that there is a font to remove.
        m_id = id;
    }
    ~LineLimitsTallFont()
    {
        // The old font goes back first, so the default does not name a family that has just been
        // removed.
        QGuiApplication::setFont(m_previous);
        if (m_id >= 0)
            QFontDatabase::removeApplicationFont(m_id);
    }
    // A copy would restore the font and remove the same id a second time.
    LineLimitsTallFont(const LineLimitsTallFont &) = delete;
    LineLimitsTallFont &operator=(const LineLimitsTallFont &) = delete;
    QString family() const { return m_family; }

private:
    QFont m_previous;
    QString m_family;
    int m_id = -1;
};

// Brings widgets with different parents into the same coordinates, so that their edges can be
// compared.
QRect inWindow(QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// A scroll range of 0 means the text still fits. The limit of 30 rounds keeps a view that grows
// with its text from looping forever; the caller then fails on the range.
void typeUntilTallerThan(QWidget *field, QAbstractScrollArea *area)
{
    field->setFocus();
    for (int line = 0; line < 30 && area->verticalScrollBar()->maximum() == 0; ++line) {
        // The text arrives as an input method commits it, which is how Chinese is entered; a key
        // click sends a single key.
        QInputMethodEvent commit;
        commit.setCommitString(kLongChinese);
        QCoreApplication::sendEvent(field, &commit);
        QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    }
}
} // namespace

class LineLimitsTest : public ForumTest
{
protected:
    // The post page's title: the label showing it in the post row.
    QLabel *postTitle(KIVBBSDetailViewController *detail)
    {
        // Finds the label by its full text, so it relies on text() staying whole while the lines
        // shown are shortened. The post must already be loaded, because forumDetail() is
        // dereferenced here.
        for (QLabel *label : detail->findChildren<QLabel *>())
            if (label->isVisible() && label->text() == detail->forumDetail()->title)
                return label;
        return nullptr;
    }
};

TEST_F(LineLimitsTest, LongTextsEndInAnEllipsisAfterTheirWholeLines)
{
    logIn();
    // A fixed offset of 28800 seconds east of UTC keeps the rows independent of the machine's time
    // zone.
    const QTimeZone zone(8 * 3600);
    // The cells live outside the row functions because the labels handed back belong to them and
    // are checked after the function returns.
    KIVForumTableViewCell forumCell;
    KIVExhibitionTableViewCell exhibitionCell(QStringLiteral("cell"));
    ChatListCell chatCell;
    std::optional<LineLimitsTallFont> tallFont; // from the post page's row on, the last
    struct Row
    {
        const char *name;
        // The exact number of lines expected, not an upper limit.
        int lines;
        std::function<QLabel *()> make;
    };
    const QList<Row> rows{
        {"forum list title", 2,
         [&] {
             Forum4List post;
             post.title = kLongChinese;
             forumCell.fillWithForum(post, zone);
             return forumCell.titleLabel();
         }},
        {"forum list title, Latin", 2,
         [&] {
             Forum4List post;
             post.title = kLongLatin;
             forumCell.fillWithForum(post, zone);
             return forumCell.titleLabel();
         }},
        {"exhibition row venue", 1,
         [&] {
             Exhibition4List record;
             record.name = QStringLiteral("2026中国国际医疗器械博览会");
             record.pavilion = QStringLiteral("广州琶洲中国进出口商品交易会展馆A区");
             record.city = QStringLiteral("广州");
             ExhibitionRows::fillCell(&exhibitionCell, record, zone);
             return exhibitionCell.subtitleLabel();
         }},
        {"exhibition row title", 2,
         [&] {
             Exhibition4List record;
             record.name = kLongChinese;
             ExhibitionRows::fillCell(&exhibitionCell, record, zone);
             return exhibitionCell.titleLabel();
         }},
        {"messages tab preview", 1,
         [&] {
             // The width decides where the preview is cut, so the cell gets a phone's width before
             // its text.
             chatCell.resize(PhoneScreen::width(), 60);
             chatCell.setDetailMsg(kLongChinese);
             return chatCell.detailLabel();
         }},
        {"post page title", 2,
         [&] {
             // Kept to the end of the test: the title's font follows the application's.
             tallFont.emplace();
             // Shows that the patched font is really in use; with the ordinary one the row could
             // pass without testing tall lines.
             EXPECT_EQ(tallFont->family(), QStringLiteral("DejaVu Tall"));
             // At 1.45 em a 16-pixel line is about 23 pixels high, so two need about 46.
             const QFontMetrics tall(ForumStyle::systemFont(16, true));
             EXPECT_GT(tall.lineSpacing() + tall.height(), 40) << "two title lines need more than 40 points";
             auto *detail = show<KIVBBSDetailViewController>(
                 QStringLiteral("KIVBBSDetailViewController"), {{QStringLiteral("forumId"), 1}, {QStringLiteral("operationFlag"), 0}});
             // The post arrives after the page is shown. The order inside the condition matters,
             // as postTitle() needs the detail to exist.
             EXPECT_TRUE(waitUntil([&] { return detail->forumDetail() && postTitle(detail); }));
             QLabel *title = postTitle(detail);
             // A null label is handed on so that the loop's assertion reports it under the row's
             // name.
             if (!title)
                 return title;
             // The date row (clock icon and date) starts below the title's last line.
             KIVImageAndTitleView *date = nullptr;
             // Searches the title's siblings and tells the date apart from other icon views by the
             // dot in its text.
             for (QWidget *child : title->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
                 if (auto *view = dynamic_cast<KIVImageAndTitleView *>(child);
                     view && view->isVisible() && view->titleLabel()->text().contains(QLatin1Char('.')))
                     date = view;
             EXPECT_NE(date, nullptr);
             if (date) {
                 // y + height is the first pixel row below the title, so the two may touch: a
                 // title at 10 with height 40 allows a date at 50 but not at 49.
                 const QRect titleRect = inWindow(title);
                 EXPECT_LE(titleRect.y() + titleRect.height(), inWindow(date).top()) << "the title runs over the date row";
             }
             return title;
         }},
    };
    for (const Row &row : rows) {
        QLabel *label = row.make();
        ASSERT_NE(label, nullptr) << row.name;
        EXPECT_EQ(label->text().isEmpty(), false) << row.name;
        expectWholeLinesEndingInEllipsis(label, row.lines, row.name);
    }
}

TEST_F(LineLimitsTest, TextViewsScrollWithoutAScrollBar)
{
    logIn();
    struct Row
    {
        const char *name;
        // Gives the widget that takes the typing and the scroll area whose bars are checked; in
        // these rows they are the same widget.
        std::function<std::pair<QWidget *, QAbstractScrollArea *>()> make;
    };
    // Owns the message bar through its parent link and must outlive the row function, since the
    // field is used after it returns.
    std::unique_ptr<QWidget> host;
    const QList<Row> rows{
        {"post composer",
         [&] {
             auto *composer = show<KIVCreateMyBBSViewController>(QStringLiteral("KIVCreateMyBBSViewController"),
                                                                 {{QStringLiteral("operationFlag"), 0}});
             return std::pair<QWidget *, QAbstractScrollArea *>{composer->contentView(), composer->contentView()};
         }},
        {"chat message field",
         [&] {
             host = std::make_unique<QWidget>();
             host->resize(PhoneScreen::width(), PhoneScreen::height());
             auto *bar = new IMMessageToolBar(QRect(0, PhoneScreen::height() - 30, PhoneScreen::width(), 30), host.get());
             host->show();
             return std::pair<QWidget *, QAbstractScrollArea *>{bar->inputTextView(), bar->inputTextView()};
         }},
        {"group description",
         [&] {
             auto *create = new CreateGroupViewController;
             window = std::make_unique<PhoneWindow>();
             nav = new NavigationController(create);
             window->setRootViewController(nav);
             window->show();
             // Lets the pending show and layout events run before the loop asks whether the field
             // is visible.
             QCoreApplication::processEvents();
             return std::pair<QWidget *, QAbstractScrollArea *>{create->textView(), create->textView()};
         }},
    };
    for (const Row &row : rows) {
        const auto [field, area] = row.make();
        ASSERT_TRUE(field && area->isVisible()) << row.name;
        typeUntilTallerThan(field, area);
        // Without this a hidden scroll bar would prove nothing, because text that fits needs none.
        ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << row.name << ": the text is taller than the view";
        EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << row.name;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << row.name;
        // Still scrolls: the wheel moves the text.
        area->verticalScrollBar()->setValue(0);
        // One wheel notch downwards, -120 in angle units, sent to the viewport, where a scroll
        // area takes its wheel events. Typing leaves the view at its end, so it starts from 0 to
        // have room to move.
        QWheelEvent wheel(QPointF(10, 10), area->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area->viewport(), &wheel);
        EXPECT_GT(area->verticalScrollBar()->value(), 0) << row.name << ": the wheel scrolls the text";
    }
}
