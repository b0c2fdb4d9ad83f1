#pragma once

#include "exhibitions/PictureGridViewController.h"

// "展会路线": an exhibition's route guide (a JSON array text of picture paths) as a row of
// thumbnails. Sends no request.
class KIVRoadMapViewController : public PictureGridViewController
{
public:
    explicit KIVRoadMapViewController(QWidget *parent = nullptr);

    QString guideJsonStr() const { return m_guideJsonStr; }
    void setGuideJsonStr(const QString &guide) { m_guideJsonStr = guide; }

protected:
    void viewDidLoad() override;

private:
    QString m_guideJsonStr;
};
