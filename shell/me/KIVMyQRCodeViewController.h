#pragma once

#include <QImage>

#include "platform/widgets/ViewController.h"

class ImageView;
class QLabel;

// Shows the QR code of a person's business card or of an exhibitor on a white card.
class KIVMyQRCodeViewController : public ViewController
{
public:
    explicit KIVMyQRCodeViewController(QWidget *parent = nullptr);

    int actionId = 0;
    int userId = 0; // 0 leaves "userid" out of the payload
    int lId = 0;
    QString myTitle;
    QString tipTitle;
    int operationFlag = 0;

    // What the shown code says and the drawn code (after the view loaded).
    QString codeText() const { return m_codeText; }
    QImage codeImage() const { return m_codeImage; }
    QWidget *cardView() const { return m_card; }
    ImageView *codeView() const { return m_codeView; }
    QLabel *tipLabel() const { return m_tip; }

protected:
    void viewDidLoad() override;

private:
    QString m_codeText;
    QImage m_codeImage;
    QWidget *m_card = nullptr;
    ImageView *m_codeView = nullptr;
    QLabel *m_tip = nullptr;
};
