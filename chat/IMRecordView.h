#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class ImageView;
class QLabel;
class ScopedTimer;

// The square shown while the hold-to-talk button is held: the voice level as one of 20
// pictures, refreshed every 0.05 s, and a hint that turns red while the finger is off the
// button.
class IMRecordView : public QWidget
{
public:
    explicit IMRecordView(const QRect &frame, QWidget *parent = nullptr);
    ~IMRecordView() override;

    // The level source (linear peak from 0 to 1); the device manager's meter by default.
    void setMeter(std::function<double()> meter) { m_meter = std::move(meter); }
    // 1 to 20: the picture for a level.
    static int imageNumberForLevel(double level);
    static QString imageNameForLevel(double level);

    void recordButtonTouchDown();
    void recordButtonTouchUpInside();
    void recordButtonTouchUpOutside();
    void recordButtonDragInside();
    void recordButtonDragOutside();
    void setVoiceImage();

    QString currentImageName() const { return m_imageName; }
    QLabel *textLabel() const { return m_textLabel; }
    bool isTiming() const;

private:
    void showHint(const QString &key, bool warning);

    ImageView *m_recordAnimationView = nullptr;
    QLabel *m_textLabel = nullptr;
    QString m_imageName;
    std::function<double()> m_meter;
    std::unique_ptr<ScopedTimer> m_timer;
};
