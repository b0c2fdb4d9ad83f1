#pragma once

#include "chat/IMChatBaseBubbleView.h"

class QLabel;

// A location message: the map preview with the address at its foot.
class IMChatLocationBubbleView : public IMChatBaseBubbleView
{
public:
    explicit IMChatLocationBubbleView(QWidget *parent = nullptr);

    void setModel(const MessageModel &model) override;
    QSizeF sizeThatFits() const override;
    static double heightForBubbleWithObject(const MessageModel &) { return 111; }
    void bubbleViewPressed(const QPointF &point) override;
    // The address's width within 130 by 25 in the label's font.
    static double addressWidth(const QString &address);
    // How the address is laid out: wrapped at any character, as it is measured.
    static int addressTextFlags();

    QLabel *addressLabel() const { return m_addressLabel; }

protected:
    void layoutContent() override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_addressLabel = nullptr;
};
