// Images read ahead at launch: each is taken once, exactly as a read of its file gives it;
// everything else reads the file as before.
#include "platform/widgets/ImageWarmUp.h"
#include "platform/widgets/Resources.h"

#include <QColor>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ImageWarmUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_oldRoot = Resources::root();
        Resources::setRoot(m_dir.path());
        write(QStringLiteral("plain.png"), 10, Qt::red);
        write(QStringLiteral("icon@2x.png"), 20, Qt::blue);
    }
    void TearDown() override
    {
        ImageWarmUp::clear();
        Resources::setRoot(m_oldRoot);
    }

    void write(const QString &file, int side, const QColor &colour) const
    {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(m_dir.filePath(file), "PNG"));
    }

    QTemporaryDir m_dir;
    QString m_oldRoot;
};

TEST_F(ImageWarmUpTest, EachNameIsTakenOnceAsReadThenFromItsFileAgain)
{
    const struct
    {
        const char *name;
        int pixels;
        double ratio;
        QColor colour;
    } cases[] = {{"plain", 10, 1.0, Qt::red}, {"plain.png", 10, 1.0, Qt::red}, {"icon", 20, 2.0, Qt::blue}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        const QString file = QString::fromLatin1(c.ratio > 1 ? "icon@2x.png" : "plain.png");
        write(file, c.pixels, c.colour);
        // The file changes after the launch asked for it: the first request gets what was read
        // ahead (waiting for the worker if need be), the next one reads the file.
        ImageWarmUp::start({name, QStringLiteral("missing")});
        const QImage first = Resources::image(name);
        write(file, c.pixels, Qt::green);
        const QImage second = Resources::image(name);

        ASSERT_EQ(first.width(), c.pixels);
        EXPECT_EQ(first.devicePixelRatio(), c.ratio);
        EXPECT_EQ(first.pixelColor(0, 0), c.colour);
        EXPECT_EQ(second.devicePixelRatio(), c.ratio);
        EXPECT_EQ(second.pixelColor(0, 0), QColor(Qt::green));
        EXPECT_TRUE(Resources::image(QStringLiteral("missing")).isNull());

        // What was read ahead and never taken is dropped, not handed out later.
        write(file, c.pixels, c.colour);
        ImageWarmUp::start({name});
        ImageWarmUp::clear();
        write(file, c.pixels, Qt::green);
        EXPECT_EQ(Resources::image(name).pixelColor(0, 0), QColor(Qt::green));
    }
}

} // namespace
