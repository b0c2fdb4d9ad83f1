#pragma once

#include <QSizeF>
#include <QVariantMap>
#include <QWidget>

#include "chat/MessageModel.h"

// The body of a message row: a speech-bubble background on the avatar's side and the
// message's content, reporting taps as router events. Each kind derives from it.
class IMChatBaseBubbleView : public QWidget
{
public:
    explicit IMChatBaseBubbleView(QWidget *parent = nullptr);

    virtual void setModel(const MessageModel &model);
    const MessageModel &model() const { return m_model; }
    // The bubble's size for its model.
    virtual QSizeF sizeThatFits() const { return QSizeF(width(), height()); }
    // Resizes to sizeThatFits(), whole points up.
    void sizeToFit();
    // A row's bubble height without a view.
    static double heightForBubbleWithObject(const MessageModel &) { return 30; }
    // A tap at a point of the bubble.
    virtual void bubbleViewPressed(const QPointF &point);
    QRectF contentFrame() const;

protected:
    // Sends an event with the model under "message" and the extra information.
    void routeEvent(const QString &name, QVariantMap userInfo = {});
    virtual void layoutContent() {}
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    MessageModel m_model;

private:
    bool m_pressed = false;
};
