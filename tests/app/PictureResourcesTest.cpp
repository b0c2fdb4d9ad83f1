// Every picture name the app's code asks the resources for has its file; a name nobody drew
// shows as a blank button. The voice-level pictures of the recording overlay differ and grow.
#include "chat/IMRecordView.h"
#include "exhibitions/ExhibitionStyle.h"
#include "platform/widgets/Resources.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include "SourceFiles.h"

namespace {

// Pictures the exhibition style draws itself when no file has them.
const QSet<QString> kDrawnInCode{
    QStringLiteral("icon_banner_default"),
    QStringLiteral("icon_top"),
    QStringLiteral("icon_top_hl"),
};

// The text of a call's arguments, from just after its opening parenthesis to the matching one.
QString callArguments(const QString &text, qsizetype open)
{
    int depth = 1;
    bool quoted = false;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            return text.mid(open + 1, i - open - 1);
        }
    }
    return {};
}

// The names the sources ask for: every literal inside a call to a picture loader (the
// resources' own and the screens' style wrappers), and every literal named the way pictures
// are named ("icon_...", a bundle's file) wherever it stands, in tables and constants too.
QMap<QString, QString> requestedPictures()
{
    static const QRegularExpression loaderCall(
        QStringLiteral(R"re(\b(?:Resources|[A-Za-z]+Style)::(?:image|path)\s*\(|\bresizeWithImageName\s*\(|\bdeviceImageNamed\s*\()re"));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    static const QRegularExpression pictureShaped(QStringLiteral(R"re(^(?:icon_[A-Za-z0-9_]+|(?:images|PB|music)\.bundle/\S+)$)re"));
    static const QRegularExpression fragmentAfter(QStringLiteral(R"re(^\)?\s*(?:\+|\.arg\())re"));
    static const QRegularExpression fragmentBefore(QStringLiteral(R"re(\+\s*(?:QStringLiteral|QLatin1String|QString)?\(?\s*$)re"));
    static const QRegularExpression charLiteral(QStringLiteral(R"re('(?:\\.|[^'\\\n])')re"));
    QMap<QString, QString> names; // name -> first file asking
    auto note = [&](const QString &name, const QString &path) {
        if (!name.isEmpty() && !names.contains(name))
            names.insert(name, path);
    };
    forEachAppSource([&](const QString &path, const QString &source) {
        // Character literals ('"', '(') would throw the pairing of quotes and brackets off.
        const QString text = QString(source).replace(charLiteral, QStringLiteral("' '"));
        auto calls = loaderCall.globalMatch(text);
        while (calls.hasNext()) {
            const QRegularExpressionMatch call = calls.next();
            const QString arguments = callArguments(text, call.capturedEnd() - 1);
            auto literals = literal.globalMatch(arguments);
            while (literals.hasNext()) {
                const QRegularExpressionMatch m = literals.next();
                // A piece of a name made at run time (name + "Selected", "frame%1".arg(i)) is no name.
                if (!fragmentAfter.match(arguments.mid(m.capturedEnd())).hasMatch()
                    && !fragmentBefore.match(arguments.left(m.capturedStart())).hasMatch())
                    note(m.captured(1), path);
            }
        }
        auto literals = literal.globalMatch(text);
        while (literals.hasNext()) {
            const QString name = literals.next().captured(1);
            if (pictureShaped.match(name).hasMatch())
                note(name, path);
        }
    });
    return names;
}

int drawnPixels(const QImage &picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            count += qAlpha(line[x]) > 0 ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(PictureResourcesTest, EveryRequestedPictureHasItsFile)
{
    const QMap<QString, QString> names = requestedPictures();
    // The scan itself works: a name in a plain call, one behind a ternary inside a style's
    // loader, one in a table row and a bundle's file are all found.
    for (const char *known : {"icon_cemera_photos_pick", "chat_receiver_bg", "icon_scene_road", "PB.bundle/preview_save_icon"})
        ASSERT_TRUE(names.contains(QLatin1String(known))) << known;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (kDrawnInCode.contains(it.key())) {
            EXPECT_FALSE(ExhibitionStyle::image(it.key()).isNull()) << it.key().toStdString();
            continue;
        }
        EXPECT_FALSE(Resources::path(it.key()).isEmpty())
            << it.key().toStdString() << " (asked for in " << it.value().toStdString() << ") has no file in resources/";
    }
}

TEST(PictureResourcesTest, VoiceLevelPicturesDifferAndGrowWithTheLevel)
{
    // The names the overlay shows from silence to full voice, in order.
    QStringList shown;
    for (int step = 0; step <= 100; ++step) {
        const QString name = IMRecordView::imageNameForLevel(step / 100.0);
        if (shown.isEmpty() || shown.last() != name)
            shown << name;
    }
    ASSERT_EQ(shown.size(), 20);
    int previous = -1;
    QSet<QByteArray> distinct;
    for (const QString &name : shown) {
        const QImage picture = Resources::image(name);
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        const int pixels = drawnPixels(picture);
        EXPECT_GT(pixels, previous) << name.toStdString() << " shows no more than the level below it";
        previous = pixels;
        QFile file(Resources::path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        distinct.insert(file.readAll());
    }
    EXPECT_EQ(distinct.size(), 20);
}
