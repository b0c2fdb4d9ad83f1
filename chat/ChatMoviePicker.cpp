/*
 * Lets the user choose a picture or movie from disk, plays a movie in a screen of its own, and
 * recognises MPEG-4 files by their first bytes. Picking and playing go through two replaceable
 * function objects that last for the whole run, so a replacement serves later calls until reset()
 * restores the defaults. With the default picker a choice reaches the caller through the callback,
 * and a cancelled dialog leaves the callback uncalled.
 */
#include "chat/ChatMoviePicker.h"

#include <QFile>
#include <QFileDialog>
#include <QVBoxLayout>

#include "platform/widgets/Media.h"
#include "platform/widgets/MovieView.h"
#include "platform/widgets/ViewController.h"

namespace {

void defaultPick(ViewController *presenter, std::function<void(const ChatMoviePicker::Picked &)> picked)
{
    const QString path = QFileDialog::getOpenFileName(presenter, QString(), QString(),
                                                      QStringLiteral("Pictures and movies (*.png *.jpg *.jpeg *.bmp "
                                                                     "*.gif *.mp4 *.m4v *.mov *.avi *.mkv *.webm)"));
    if (path.isEmpty())
        return;
    // Loading decides the kind, not the suffix: a file QImage can read is passed on as a picture,
    // and one it cannot read as a movie path.
    const QImage image(path);
    picked(image.isNull() ? ChatMoviePicker::Picked{{}, path} : ChatMoviePicker::Picked{image, {}});
}

// A plain player screen presented over the chat.
class MoviePlayerScreen : public ViewController
{
public:
    explicit MoviePlayerScreen(const QString &path)
    {
        setTitle(QString());
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // Without media support the screen stays empty and can be closed.
        m_movie = Media::makeMovieView(path, this);
        if (m_movie)
            layout->addWidget(m_movie);
        else
            layout->addStretch();
        setRightBarButtonItem(BarButtonItem{QStringLiteral("关闭"), {}, [this] { dismissViewController(true); }, {}});
    }

protected:
    void viewDidAppear(bool) override
    {
        if (m_movie)
            m_movie->play();
    }
    void viewWillDisappear(bool) override
    {
        if (m_movie)
            m_movie->stop();
    }

private:
    MovieView *m_movie = nullptr;
};

void defaultPlay(ViewController *presenter, const QString &path)
{
    presenter->presentViewController(new MoviePlayerScreen(path), true);
}

} // namespace

ChatMoviePicker::Picker &ChatMoviePicker::picker()
{
    // Built on first use and returned by reference, so assigning to the result replaces the picker
    // for later calls.
    static Picker instance = defaultPick;
    return instance;
}

ChatMoviePicker::Player &ChatMoviePicker::player()
{
    static Player instance = defaultPlay;
    return instance;
}

void ChatMoviePicker::pick(ViewController *presenter, std::function<void(const Picked &)> picked)
{
    if (picker())
        picker()(presenter, std::move(picked));
}

void ChatMoviePicker::play(ViewController *presenter, const QString &path)
{
    if (player())
        player()(presenter, path);
}

bool ChatMoviePicker::isMpeg4(const QString &path)
{
    // An ISO media file: a box whose type is "ftyp" first, with an MPEG-4 brand.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    // The first four bytes hold the box size, so the type sits at bytes 4 to 7 and the brand at 8
    // to 11. A file starting with "ftypmp42" after its size passes through the "mp4" prefix.
    if (head.size() < 12 || head.mid(4, 4) != "ftyp")
        return false;
    const QByteArray brand = head.mid(8, 4);
    return brand.startsWith("mp4") || brand == "isom" || brand == "iso2" || brand == "M4V " || brand == "avc1";
}

QString ChatMoviePicker::convert2Mp4(const QString &path)
{
    return isMpeg4(path) ? path : QString();
}

void ChatMoviePicker::reset()
{
    picker() = defaultPick;
    player() = defaultPlay;
}
