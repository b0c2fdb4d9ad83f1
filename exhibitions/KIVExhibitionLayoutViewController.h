#pragma once

#include "exhibitions/PictureGridViewController.h"

class QJsonObject;

// "展会分布": the floor layout pictures of one exhibition as thumbnails; asks once, as its
// view loads.
class KIVExhibitionLayoutViewController : public PictureGridViewController
{
public:
    explicit KIVExhibitionLayoutViewController(QWidget *parent = nullptr);

    int exhibitionId() const { return m_exhibitionId; }
    void setExhibitionId(int exhibitionId) { m_exhibitionId = exhibitionId; }

    void netRequestGetListExhibitionLayout();

protected:
    void viewDidLoad() override;

private:
    void handleReply(const QJsonObject &reply);

    int m_exhibitionId = 0;
};
