#pragma once

#include <QAbstractButton>

// The phone's on/off switch: a checkable button drawn as a pill with a knob, 51 x 31.
// Its value-changed event is QAbstractButton::toggled.
class SwitchView : public QAbstractButton
{
public:
    explicit SwitchView(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {51, 31}; }
    // Sets the value without telling the listeners (as a program, not the user, does).
    void setOnSilently(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
};
