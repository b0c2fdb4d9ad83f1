#pragma once

#include <QWidget>

#include <functional>

class ImageView;
class QLabel;
class QPushButton;

// A product's exhibitor on the product pages: logo, name and phone, with an empty button at
// the right. Laid out once from the size it is made with; its owner fills it and taps it.
class KIVExhibitorCellBtn : public QWidget
{
public:
    explicit KIVExhibitorCellBtn(const QRect &frame, QWidget *parent = nullptr);

    ImageView *logoImageView() const { return m_logoImageView; }
    QLabel *exhibitorNameLabel() const { return m_exhibitorNameLabel; }
    QLabel *exhibitorPhoneLabel() const { return m_exhibitorPhoneLabel; }
    QPushButton *favBtn() const { return m_favBtn; }

    // Called on a tap anywhere on the strip.
    std::function<void()> tapped;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ImageView *m_logoImageView = nullptr;
    QLabel *m_exhibitorNameLabel = nullptr;
    QLabel *m_exhibitorPhoneLabel = nullptr;
    QPushButton *m_favBtn = nullptr;
};
