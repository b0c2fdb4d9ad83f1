#pragma once

#include "services/ProductPageBase.h"

// One product given by its id (the billboards open it): pictures, name, view count and the
// description as formatted text, without paging.
class KIVProductDetailWithoutActionViewController : public ProductPageBase
{
public:
    explicit KIVProductDetailWithoutActionViewController(QWidget *parent = nullptr);

    void netRequestGetProduct();

protected:
    void loadFirst() override { netRequestGetProduct(); }
    double descriptionHeight() override;
    void fillDescription(QWidget *content) override;
};
