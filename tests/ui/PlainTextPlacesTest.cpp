// Texts from the back end or from other users in the shared places that show them: every one
// shows the text as written, reads no markup and loads no picture from a path in it.
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <functional>

#include "UiTestSupport.h"
#include "platform/Alerts.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/ProgressHud.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "ui/IMAlertView.h"
#include "ui/PhotoBroswerVC.h"
#include "ui/SmallViews.h"
#include "support/OpenedFiles.h"

namespace {

// Painted pixels are compared with this exact colour, so the widgets under test must not use it
// themselves.
const QColor kPictureColour(255, 0, 255);

// The text a label puts on screen: its markup read as QLabel reads it.
QString shownText(const QLabel *label)
{
    // Qt::AutoText guesses from the content, so such a label counts as rich only if Qt would take
    // this text for markup. Rich text loses its tags here: "<b>x</b>" comes back as "x", which the
    // test then rejects.
    const bool rich = label->textFormat() == Qt::RichText
                   || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

// Matches the text stored in the label, not how it is rendered. A hidden label, or one whose text
// was shortened, gives null.
QLabel *labelShowing(QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisible() && label->text().trimmed() == text)
            return label;
    return nullptr;
}

// One table with a cell, a detail and a section header, all filled with one text.
class OneRowTable : public TableViewDataSource
{
public:
    explicit OneRowTable(const QString &text) : m_text(text) {}
    int numberOfRows(TableView *, int) override { return 1; }
    TableViewCell *cellForRow(TableView *, const IndexPath &) override
    {
        // The Subtitle style provides the second label that the detail text needs.
        auto *cell = new TableViewCell(TableViewCell::Style::Subtitle, QStringLiteral("cell"));
        cell->textLabel()->setText(m_text);
        cell->detailTextLabel()->setText(m_text);
        return cell;
    }
    QString titleForHeader(TableView *, int) override { return m_text; }

private:
    QString m_text;
};

class PlainTextPlacesTest : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The recorders only note messages. The widget presenters put real labels on the window,
        // which this test has to inspect. TearDown() installs recorders again for other tests.
        Alerts::install(std::make_shared<WidgetAlertPresenter>());
        ActionSheets::install(std::make_shared<WidgetActionSheetPresenter>());
    }
    void TearDown() override
    {
        Alerts::install(std::make_shared<RecordingAlertPresenter>());
        ActionSheets::install(std::make_shared<RecordingActionSheetPresenter>());
        WindowTest::TearDown();
    }

    // A fresh window with a navigation stack, for one place.
    ViewController *freshScreen()
    {
        // Assigning a new window destroys the previous one with its widgets, so pointers into an
        // old screen must not be kept.
        window = std::make_unique<PhoneWindow>();
        auto *screen = new ViewController;
        screen->setTitle(QStringLiteral("首页"));
        navigation = new NavigationController(screen);
        window->setRootViewController(navigation);
        window->show();
        return screen;
    }
    // The window's look once every label has been laid out and painted.
    QImage painted()
    {
        // Layout and deferred updates run before the grab, since a rich label may load its picture
        // only when it is laid out or painted.
        QCoreApplication::processEvents();
        return window->grab().toImage();
    }
    static int pictureColouredPixels(const QImage &image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == kPictureColour ? 1 : 0;
        return n;
    }

    NavigationController *navigation = nullptr;
};

TEST_F(PlainTextPlacesTest, OutsideTextShowsAsWrittenAndLoadsNoPicture)
{
    // Holds the pictures named in the texts and is the folder watched for reads. It is removed
    // with its contents when the test ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Place
    {
        const char *name;
        // Puts the text where the place shows it, as the app does; gives the text on screen.
        std::function<QString(ViewController *, const QString &)> show;
    };
    // The window is looked up at each call because every place gets a new one. If nothing is
    // found, the returned words fail the check for the leading "<b>", so a missing alert cannot
    // pass.
    const auto alertLabel = [this](const QString &text) {
        const auto open = WidgetAlertPresenter::openAlerts(window.get());
        const QLabel *label = open.isEmpty() ? nullptr : labelShowing(open.last(), text);
        return label ? shownText(label) : QStringLiteral("(not on screen)");
    };
    const Place places[] = {
        {"alert message", [&](ViewController *, const QString &text) {
             showAlertWithMessage(text);
             return alertLabel(text);
         }},
        {"network-style alert", [&](ViewController *, const QString &text) {
             showAlertWithMessageOnce(text);
             return alertLabel(text);
         }},
        {"alert title", [&](ViewController *, const QString &text) {
             IMAlertView::showAlertWithTitle(text, QStringLiteral("确定删除吗?"), {}, QStringLiteral("取消"),
                                             {QStringLiteral("确定")});
             return alertLabel(text);
         }},
        {"action sheet title", [this](ViewController *, const QString &text) {
             ActionSheetRequest sheet;
             sheet.title = text;
             sheet.otherTitles = {QStringLiteral("拨打电话")};
             sheet.cancelTitle = QStringLiteral("取消");
             ActionSheets::presenter().present(sheet);
             const auto open = WidgetAlertPresenter::openAlerts(window.get());
             const QLabel *label = open.isEmpty() ? nullptr : labelShowing(open.last(), text);
             return label ? shownText(label) : QStringLiteral("(not on screen)");
         }},
        {"navigation bar title", [this](ViewController *, const QString &text) {
             auto *members = new ViewController;
             members->setTitle(text);
             navigation->pushViewController(members, false);
             const auto *label = navigation->navigationBar()->findChild<QLabel *>(QStringLiteral("navigationTitle"));
             return label ? shownText(label) : QStringLiteral("(not on screen)");
         }},
        {"table cell, detail and section header", [](ViewController *screen, const QString &text) {
             auto *source = new OneRowTable(text);
             auto *table = new TableView(TableView::Style::Grouped, screen);
             // The source is no QObject and the table uses it while alive, so it is deleted only
             // once the table has gone.
             QObject::connect(table, &QObject::destroyed, [source] { delete source; });
             table->setGeometry(screen->rect());
             table->setDataSource(source);
             table->reloadData();
             table->show();
             QCoreApplication::processEvents();
             QStringList shown;
             // Searches for a fragment rather than the whole text, so that a label which shortened
             // it is still counted.
             for (QLabel *label : table->findChildren<QLabel *>())
                 if (label->isVisible() && label->text().contains(QStringLiteral("x</b>")))
                     shown << shownText(label).trimmed();
             // Cell, detail and header must each have one label. Any other number is returned as
             // words that fail the checks below.
             if (shown.size() != 3)
                 return QStringLiteral("%1 labels").arg(shown.size());
             // Three equal texts collapse into one. Differing ones are joined with a bar, which is
             // no longer a beginning of the original text and so fails.
             shown.removeDuplicates();
             return shown.join(QLatin1Char('|'));
         }},
        {"text hint", [this](ViewController *screen, const QString &text) {
             screen->showHint(text);
             const auto hints = ProgressHud::hudsIn(window.get());
             // This is the hint's stored text, so it would look right even if markup were read.
             // Here the file and pixel checks must reveal that.
             return hints.isEmpty() ? QStringLiteral("(not on screen)") : hints.last()->labelText();
         }},
        {"progress hint", [](ViewController *screen, const QString &text) {
             screen->showHudInView(screen, text);
             return screen->HUD() ? screen->HUD()->labelText() : QStringLiteral("(not on screen)");
         }},
        {"icon-and-title view", [](ViewController *screen, const QString &text) {
             auto *view = new KIVImageAndTitleView(QRect(10, 100, 300, 20), screen);
             view->titleLabel()->setText(text);
             view->show();
             return shownText(view->titleLabel());
         }},
        {"photo browser title and description", [this](ViewController *screen, const QString &text) {
             auto photo = std::make_shared<PhotoModel>();
             photo->mid = 1;
             photo->image = QImage(20, 20, QImage::Format_RGB32);
             photo->image.fill(Qt::darkCyan);
             photo->title = text;
             photo->desc = text;
             const QList<PhotoModelPtr> list{photo};
             // The modal type needs no source view, so a photo with only a mid and a picture is
             // accepted.
             if (!PhotoBroswerVC::show(screen, PhotoBroswerVCTypeModal, 0, [list] { return list; }))
                 return QStringLiteral("(not on screen)");
             advance(600);
             QStringList shown;
             // Finding no label leaves the list empty. The result is then an empty text, which
             // fails the check for the leading tag.
             for (QLabel *label : window->findChildren<QLabel *>())
                 if (label->text() == text)
                     shown << shownText(label);
             shown.removeDuplicates();
             return shown.size() == 1 ? shown.first() : shown.join(QLatin1Char('|'));
         }},
    };

    // The detector sees a label that guesses the format open the picture.
    {
        // If the watcher missed this read, an empty list of files would prove nothing for the
        // places below, so the test stops here.
        const QString picture = folder.filePath(QStringLiteral("control.png"));
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(kPictureColour);
        ASSERT_TRUE(image.save(picture));
        OpenedFiles opened(folder.path());
        ASSERT_TRUE(opened.watching());
        // A new QLabel uses Qt::AutoText, takes this text for markup and opens the picture when
        // grabbed.
        QLabel guessing(QStringLiteral("<b>x</b><img src=\"%1\">").arg(picture));
        guessing.grab();
        ASSERT_EQ(opened.take().join(QStringLiteral(", ")).toStdString(), "control.png");
    }

    int index = 0;
    for (const Place &place : places) {
        SCOPED_TRACE(place.name);
        // A picture of its own per place, so nothing cached from another place hides a read.
        const QString name = QStringLiteral("picture-%1.png").arg(index++);
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(kPictureColour);
        // The picture is written before the watcher starts, so saving it is not reported as a
        // read.
        ASSERT_TRUE(image.save(folder.filePath(name)));
        const QString text = QStringLiteral("<b>x</b><img src=\"%1\">").arg(folder.filePath(name));

        ViewController *screen = freshScreen();
        OpenedFiles opened(folder.path());
        const QString shown = place.show(screen, text);
        // Painting comes before the list of files is taken, because a picture might be opened only
        // at this point.
        const QImage look = painted();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("<b>x</b><img"))) << qPrintable(shown);
        // A narrow place may cut the text and end it with an ellipsis, U+2026. That one character
        // is removed, and what remains must be an exact beginning of the text.
        EXPECT_TRUE(text.startsWith(shown.chopped(shown.endsWith(QChar(0x2026)) ? 1 : 0))) << qPrintable(shown);
        EXPECT_EQ(opened.take().join(QStringLiteral(", ")).toStdString(), "") << "files read";
        // A second check, independent of the file watcher: even a single pixel of the picture's
        // colour counts as a failure.
        EXPECT_EQ(pictureColouredPixels(look), 0);
        // This place's widgets are destroyed before the next picture is written and watched, so
        // they cannot add reads to the next result.
        window.reset();
        flushDeletes();
    }
}

} // namespace
