// The screens a user reaches, with names, companies, titles and type names at realistic lengths
// (the sample back end's long-text fixtures): every label on them draws whole glyphs inside
// what a person sees of it, ending in "…" where text is left out.
#include <QAbstractScrollArea>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

#include "app/FeatureScreens.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/store/TableStore.h"
#include "im/local/LocalImClient.h"
#include "im/local/LocalImService.h"
#include "platform/Alerts.h"
#include "platform/SecureStore.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ElidedButton.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "samplebackend/SampleBackend.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "shell/account/LoginViewController.h"
#include "support/Finger.h"
#include "support/RequestWaits.h"
#include "support/TestUtil.h"
#include "support/TypedLogin.h"
#include "support/VisibleButton.h"
#include "ui/XXTabBarView.h"

namespace {

const QChar kSweepEllipsis(0x2026);

QString sweepWithoutSpaces(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// What a person sees of a widget, in its own coordinates: its rectangle as its ancestors clip
// it, up to the viewport of the list or page it scrolls in (scrolling shows the rest).
QRect sweepShownPart(const QWidget *widget)
{
    QRect shown = widget->rect();
    QPoint offset;
    for (const QWidget *child = widget; child->parentWidget() && !child->isWindow(); child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        offset += child->pos();
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget()); area && area->viewport() == parent)
            break;
        shown &= parent->rect().translated(-offset);
    }
    return shown;
}

// The lines a label draws: an eliding label says; a plain one draws its text, wrapped as
// QLabel wraps it.
QStringList sweepDrawnLines(const QLabel *label, int width)
{
    if (auto *elided = dynamic_cast<const ElidedLabel *>(label))
        return elided->shownLines();
    if (!label->wordWrap())
        return label->text().split(QLatin1Char('\n'));
    QString flowed = label->text();
    flowed.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(flowed, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << flowed.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Why a label cuts glyphs, or an empty text when all it draws is whole and inside.
QString sweepCut(const QLabel *label)
{
    const int m = label->margin();
    const QRect content = label->contentsRect().adjusted(m, m, -m, -m);
    const QRect shown = content & sweepShownPart(label);
    if (shown.isEmpty())
        return {};
    const QFontMetrics metrics(label->font());
    const QStringList lines = sweepDrawnLines(label, content.width());
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int block = int(lines.size() - 1) * metrics.lineSpacing() + metrics.height();
    // A plain label places its text in its whole rectangle, an eliding one in what shows of it.
    const QRect area = dynamic_cast<const ElidedLabel *>(label) ? shown : content;
    int left = area.left();
    if (label->alignment() & Qt::AlignRight)
        left = area.right() + 1 - widest;
    else if (label->alignment() & Qt::AlignHCenter)
        left = area.left() + (area.width() - widest) / 2;
    if (left < shown.left() || left + widest > shown.right() + 1)
        return QStringLiteral("%1 px of text in %2 px shown (from x %3)").arg(widest).arg(shown.width()).arg(left - shown.left());
    if (block > shown.height())
        return QStringLiteral("%1 lines %2 px high in %3 px shown").arg(lines.size()).arg(block).arg(shown.height());
    QString drawn = sweepWithoutSpaces(lines.join(QString()));
    const QString whole = sweepWithoutSpaces(label->text());
    if (drawn == whole)
        return {};
    if (!drawn.endsWith(kSweepEllipsis))
        return QStringLiteral("text left out without \"…\"");
    drawn.chop(1);
    if (!whole.startsWith(drawn))
        return QStringLiteral("shows other than the text's start");
    return {};
}

// Every label and read-only field a person sees on the screen that cuts its text.
QStringList sweepCutTexts(QWidget *screen)
{
    QStringList cut;
    for (const QLabel *label : screen->findChildren<QLabel *>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(screen) || label->size().isEmpty())
            continue;
        if (const QString why = sweepCut(label); !why.isEmpty())
            cut << QStringLiteral("\"%1\": %2").arg(label->text(), why);
    }
    // Names to tap are buttons of text.
    for (const QPushButton *button : screen->findChildren<QPushButton *>()) {
        if (button->text().isEmpty() || !button->icon().isNull() || !button->isVisibleTo(screen))
            continue;
        QStyleOptionButton option;
        option.initFrom(button);
        option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        option.text = button->text();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                               & sweepShownPart(button);
        auto *elided = dynamic_cast<const ElidedButton *>(button);
        QString drawn = elided ? elided->shownText() : button->text();
        drawn.replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (QFontMetrics(button->font()).horizontalAdvance(drawn) > contents.width())
            cut << QStringLiteral("button \"%1\": wider than its %2 px").arg(button->text()).arg(contents.width());
    }
    for (const QLineEdit *field : screen->findChildren<QLineEdit *>()) {
        if (!field->isReadOnly() || field->text().isEmpty() || !field->isVisibleTo(screen))
            continue;
        // QLineEdit keeps 2 px on each side of its text.
        const int room = field->contentsRect().width() - 4;
        if (QFontMetrics(field->font()).horizontalAdvance(field->text()) > room)
            cut << QStringLiteral("field \"%1\": wider than its %2 px").arg(field->text()).arg(room);
    }
    return cut;
}

// The label or button a person reads this text on.
QWidget *sweepVisibleText(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->text() == text && label->isVisibleTo(root) && !sweepShownPart(label).isEmpty())
            return label;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->text() == text && button->isVisibleTo(root) && !sweepShownPart(button).isEmpty())
            return button;
    return nullptr;
}

// The texts a person sees, to tell what came in place of a screen.
QString sweepShownTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (!label->text().isEmpty() && label->isVisibleTo(root))
            texts << label->text();
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (!button->text().isEmpty() && button->isVisibleTo(root))
            texts << button->text();
    for (QLineEdit *field : root->findChildren<QLineEdit *>())
        if (!field->text().isEmpty() && field->isVisibleTo(root))
            texts << field->text();
    return texts.join(QStringLiteral(" | "));
}

} // namespace

class GlyphSweepTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Alerts::install(alerts);
        ActionSheets::install(std::make_shared<WidgetActionSheetPresenter>());
        SecureStore::install(std::make_unique<MemorySecureStore>());
        UserDefaults::standard().clear();
        KIVAccountUtilBsn::sharedAccountUtilBsn().setIsLoginFlag(0);
        TableStore::useDirectory(dir.filePath(QStringLiteral("db")));
        ASSERT_GT(backend.start(), 0);
        qputenv("EXH_BASE_URL", backend.baseUrl().toUtf8());
        service = std::make_unique<LocalImService>(dir.filePath(QStringLiteral("im")));
        service->setBackEndOwnsPasswords(true);
        service->registerUser(QStringLiteral("1024"), QStringLiteral("set-by-the-back-end"));
        ImClient::setShared(std::make_unique<LocalImClient>(*service, dir.filePath(QStringLiteral("client"))));
        FeatureScreens::registerAll();
    }
    void TearDown() override
    {
        ImClient::setShared(nullptr);
        ActionSheets::install(nullptr);
        qunsetenv("EXH_BASE_URL");
    }

    NavigationController *navigation() const { return delegate->navigationController(); }
    ViewController *top() const { return navigation()->topViewController(); }

    // Taps the text where a person reads it on the top screen (or what is shown over it).
    // Taps again while what the tap opens has not come (a menu still moving in takes none).
    void tapText(const QString &text, const std::function<bool()> &opened = {})
    {
        QWidget *target = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (target = sweepVisibleText(delegate->window(), text)) != nullptr; }, 10000))
            << "no \"" << text.toStdString() << "\" to tap in: " << sweepShownTexts(delegate->window()).toStdString();
        Finger(delegate->window()).tap(target);
        waitForReplies();
        if (!opened)
            return;
        ASSERT_TRUE(waitUntil([&] {
            if (opened())
                return true;
            if ((target = sweepVisibleText(delegate->window(), text)))
                Finger(delegate->window()).tap(target);
            return opened();
        }, 10000)) << "\"" << text.toStdString() << "\" opened nothing";
    }

    // Waits for the screen that has this title to be on top with its replies handled, then
    // sweeps it.
    void sweep(const char *name, const std::function<bool()> &ready)
    {
        ASSERT_TRUE(waitUntil(ready, 10000)) << name << ": the screen did not come; shown: "
                                             << sweepShownTexts(delegate->window()).toStdString();
        waitForReplies();
        QCoreApplication::processEvents();
        const QStringList cut = sweepCutTexts(delegate->window());
        EXPECT_TRUE(cut.isEmpty()) << name << " cuts:\n" << cut.join(QStringLiteral("\n")).toStdString();
        ++swept;
    }

    bool topTitled(const QString &title) const { return top() && top()->title() == title; }

    void back()
    {
        navigation()->popViewController(false);
        QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    std::shared_ptr<RecordingAlertPresenter> alerts = std::make_shared<RecordingAlertPresenter>();
    SampleBackend backend{SampleBackend::defaultFixturesDir(), SampleBackend::longTextFixturesDir()};
    std::unique_ptr<LocalImService> service;
    std::unique_ptr<AppDelegate> delegate;
    int swept = 0;
};

TEST_F(GlyphSweepTest, EveryLabelOnTheWayShowsWholeGlyphsOrEndsInAnEllipsis)
{
    delegate = std::make_unique<AppDelegate>();
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions());
    MainViewController *main = delegate->mainController();
    ASSERT_TRUE(waitUntil([&] { return !main->hasPendingFaces(); }));
    waitForReplies();
    if (ViewController *reward = navigation()->presentedViewController()) {
        QPushButton *close = reward->findChild<QPushButton *>();
        ASSERT_NE(close, nullptr);
        Finger(delegate->window()).tap(close);
        ASSERT_TRUE(waitUntil([&] { return !navigation()->presentedViewController(); }));
    }
    Finger finger(delegate->window());

    // 我 → 登录: the tab's header with the long name and company.
    finger.tap(main->tabBarView()->tabBarButtons().at(3));
    tapText(QStringLiteral("登录"));
    ASSERT_TRUE(waitUntil([&] { return dynamic_cast<LoginViewController *>(top()) != nullptr; }));
    typeLoginAndTap(static_cast<LoginViewController *>(top()));
    sweep("我", [&] {
        auto *name = main->profileVC()->findChild<QLabel *>(QStringLiteral("nameLabel"));
        return top() == main && name && name->isVisibleTo(main) && !name->text().isEmpty();
    });

    // 关注和动态 → 关注的人, 关注我的.
    tapText(QStringLiteral("关注和动态"));
    const QList<std::pair<QString, QString>> follows{{QStringLiteral("关注的人"), QStringLiteral("阿卜杜热合曼·买买提依明")},
                                                     {QStringLiteral("关注我的"), QStringLiteral("Maximilian Hohenzollern")}};
    for (const auto &[row, person] : follows) {
        tapText(row);
        sweep(qPrintable(row), [&] { return sweepShownTexts(top()).contains(person); });
        back();
    }
    back();

    // + → 企业论坛: the forum home's types, a type's posts, the newest post with its replies.
    finger.tap(main->tabBarView()->addButton());
    tapText(QStringLiteral("企业论坛"), [&] { return top() != main; });
    sweep("forum home", [&] { return sweepShownTexts(top()).contains(QStringLiteral("展会资讯与行业动态及政策法规解读专区")); });
    tapText(QStringLiteral("展会资讯与行业动态及政策法规解读专区"));
    sweep("post list", [&] { return top()->title() == QStringLiteral("展会资讯与行业动态及政策法规解读专区") && !top()->findChildren<ElidedLabel *>().isEmpty(); });
    tapText(QStringLiteral("今年春季展会的布展时间安排、进馆车辆登记、特装展位图纸审核以及撤展押金退还等事项的说明汇总"));
    sweep("post page", [&] { return sweepShownTexts(top()).contains(QStringLiteral("阿卜杜热合曼·买买提依明·艾力江")); });
    navigation()->popToRootViewController(false);

    // 通讯录: the tab, its card holder and, from its first row, the received applications.
    finger.tap(main->tabBarView()->tabBarButtons().at(2));
    sweep("contacts tab", [&] { return top() == main && sweepShownTexts(main->contactsVC()).contains(QStringLiteral("Christopher Vanderbilt-Ashford")); });
    tapText(StringTable::text(QStringLiteral("title.enterprise.cards")));
    sweep("card holder", [&] { return topTitled(QStringLiteral("名片夹")) && sweepShownTexts(top()).contains(QStringLiteral("Christopher Vanderbilt-Ashford")); });
    ViewController *holder = top();
    tapText(QStringLiteral("接收的申请"), [&] { return top() != holder; });
    sweep("pending applications", [&] { return sweepShownTexts(top()).contains(QStringLiteral("Maximilian Hohenzollern")); });
    back();
    back();

    // 找 → the first running exhibition's hub: 同期活动, and an exhibitor's staff with one's card.
    finger.tap(main->tabBarView()->tabBarButtons().at(0));
    tapText(QStringLiteral("2026第十二届中国国际工业博览会"), [&] { return top() != main; });
    tapText(QStringLiteral("同期活动"));
    sweep("同期活动", [&] { return topTitled(QStringLiteral("同期活动")) && sweepShownTexts(top()).contains(QStringLiteral("开幕式暨高端装备制造产业发展论坛"))
                                  && top()->findChildren<ElidedLabel *>().size() >= 6; });
    back();
    ScreenRegistry::push(top(), QStringLiteral("KIVEeUserListViewController"), {{QStringLiteral("ee_Id"), 5001}}, false);
    sweep("staff list", [&] { return top()->findChildren<QLabel *>().size() > 2 && sweepShownTexts(top()).contains(QStringLiteral("Bartholomew Featherstonehaugh")); });
    tapText(QStringLiteral("Bartholomew Featherstonehaugh"));
    tapText(QStringLiteral("查看名片"));
    sweep("user card", [&] { return topTitled(QStringLiteral("名片详情"))
                                    && sweepShownTexts(top()).contains(QStringLiteral("Bartholomew Featherstonehaugh")); });
    for (const QLabel *label : top()->findChildren<QLabel *>()) {
        if (label->isVisibleTo(top())) {
            EXPECT_GE(label->font().pixelSize(), 10) << label->text().toStdString();
        }
    }

    EXPECT_EQ(swept, 12);
}
