/*
 * Shows a recording overlay with a level picture and a hint about cancelling. A press starts a
 * timer that reads the level and swaps the picture, drags change only the hint, and either kind of
 * release stops the timer. It neither records nor shows or hides itself; the owner does that.
 */
#include "chat/IMRecordView.h"

#include <QLabel>

#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/TimerSource.h"
#include "platform/widgets/PlainLabel.h"

namespace {
constexpr int kLevelIntervalMs = 50;
}

IMRecordView::IMRecordView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
    , m_timer(std::make_unique<ScopedTimer>())
{
    setGeometry(frame);
    auto *backing = new QWidget(this);
    backing->setGeometry(rect());
    backing->setStyleSheet(QStringLiteral("background: rgba(128,128,128,153); border-radius: 5px;"));
    m_recordAnimationView = new ImageView(this);
    m_recordAnimationView->setGeometry(10, 0, width() - 20, height() - 10);
    m_recordAnimationView->setContentMode(ImageView::ContentMode::ScaleAspectFit);
    m_textLabel = plainLabel(this);
    m_textLabel->setGeometry(5, height() - 30, width() - 10, 25);
    m_textLabel->setAlignment(Qt::AlignCenter);
    QFont font = m_textLabel->font();
    font.setPixelSize(13);
    m_textLabel->setFont(font);
    showHint(QStringLiteral("message.toolBar.record.upCancel"), false);
    m_imageName = QStringLiteral("VoiceSearchFeedback001");
    m_recordAnimationView->setImage(Resources::image(m_imageName));
}

IMRecordView::~IMRecordView() = default;

int IMRecordView::imageNumberForLevel(double level)
{
    if (level <= 0)
        return 1;
    for (int k = 1; k <= 18; ++k) {
        // Compared in hundredths so that 0.05 k is exact.
        if (level * 100 <= 5.0 * k + 1e-9)
            return k + 1;
    }
    return 20;
}

QString IMRecordView::imageNameForLevel(double level)
{
    // Pads the number to three digits, so picture 4 is VoiceSearchFeedback004.
    return QStringLiteral("VoiceSearchFeedback%1").arg(imageNumberForLevel(level), 3, 10, QLatin1Char('0'));
}

void IMRecordView::showHint(const QString &key, bool warning)
{
    m_textLabel->setText(StringTable::text(key));
    m_textLabel->setStyleSheet(warning ? QStringLiteral("color: white; background: red; border-radius: 5px;")
                                       : QStringLiteral("color: white; background: transparent;"));
    m_textLabel->setProperty("warning", warning);
}

void IMRecordView::recordButtonTouchDown()
{
    // Clears a warning left from a previous press that ended outside the button.
    showHint(QStringLiteral("message.toolBar.record.upCancel"), false);
    m_timer->start(kLevelIntervalMs, true, [this] { setVoiceImage(); });
}

void IMRecordView::recordButtonTouchUpInside()
{
    m_timer->stop();
}

void IMRecordView::recordButtonTouchUpOutside()
{
    m_timer->stop();
}

void IMRecordView::recordButtonDragInside()
{
    showHint(QStringLiteral("message.toolBar.record.upCancel"), false);
}

void IMRecordView::recordButtonDragOutside()
{
    showHint(QStringLiteral("message.toolBar.record.loosenCancel"), true);
}

void IMRecordView::setVoiceImage()
{
    // Without a meter the level counts as 0, which keeps picture 1.
    const double level = m_meter ? m_meter() : 0.0;
    const QString name = imageNameForLevel(level);
    // The timer fires often and the picture seldom changes, so an unchanged name skips loading the
    // image again.
    if (name == m_imageName)
        return;
    m_imageName = name;
    m_recordAnimationView->setImage(Resources::image(name));
}

bool IMRecordView::isTiming() const
{
    return m_timer->isActive();
}
