#pragma once

#include "platform/widgets/ViewController.h"

class QPushButton;
class ImageView;

class KIVRewardRelationViewControllerDelegate
{
public:
    virtual ~KIVRewardRelationViewControllerDelegate() = default;
    virtual void pushToRewardView() = 0;
};

// The lottery pop-up over the home: the lottery's picture and a close button.
class KIVRewardRelationViewController : public ViewController
{
public:
    explicit KIVRewardRelationViewController(QWidget *parent = nullptr);

    // The picture's path relative to the back end's base address.
    QString picUrlSeg() const { return m_picUrlSeg; }
    void setPicUrlSeg(const QString &path) { m_picUrlSeg = path; }
    // Not owned.
    void setDelegate(KIVRewardRelationViewControllerDelegate *delegate) { m_delegate = delegate; }

    ImageView *pictureButton() const { return m_picture; }
    QPushButton *closeButton() const { return m_close; }
    void closeBtnClicked();
    void rewardBtnClicked();

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_picUrlSeg;
    KIVRewardRelationViewControllerDelegate *m_delegate = nullptr;
    ImageView *m_picture = nullptr;
    QPushButton *m_close = nullptr;
};
