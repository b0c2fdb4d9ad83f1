#pragma once

#include <QImage>
#include <QString>

#include "platform/widgets/ViewController.h"

class ImageView;
class QPushButton;
class QScrollArea;

// "门票详情": one ticket as an e-ticket, built from what the ticket list sets. A valid
// ticket (operationFlag 1) carries the code the shell's scanner turns into a ticket check;
// an expired one (2) has none; any other flag builds nothing but the title.
class KIVTicketDetailViewController : public ViewController
{
public:
    static inline const QString kScreenName = QStringLiteral("KIVTicketDetailViewController");

    explicit KIVTicketDetailViewController(QWidget *parent = nullptr);

    int lId = 0;
    int actionId = 0;
    int operationFlag = 0;
    QString myTitle;
    QString dateTitle;
    int exhibitionId = 0;
    QString tipTitle;

    QScrollArea *scrollView() const { return m_scrollView; }
    ImageView *ticketView() const { return m_ticketView; }
    QWidget *rulesPanel() const { return m_rulesPanel; }
    ImageView *codeView() const { return m_codeView; }
    QPushButton *detailButton() const { return m_detailButton; }
    // The code's text and the image drawn from it (empty for an expired ticket).
    QString codeText() const { return m_codeText; }
    QImage codeImage() const { return m_codeImage; }

    void detailBtnClicked();

protected:
    void viewDidLoad() override;

private:
    void buildView(bool able);

    QScrollArea *m_scrollView = nullptr;
    ImageView *m_ticketView = nullptr;
    QWidget *m_rulesPanel = nullptr;
    ImageView *m_codeView = nullptr;
    QPushButton *m_detailButton = nullptr;
    QString m_codeText;
    QImage m_codeImage;
};
