#pragma once

#include "services/web/WebScreenBase.h"

class ApplyToolbarView;

// The twin of the toolbar page for a web address: the apply toolbar always, with
// "我要参观", and "在线沟通" in the navigation bar.
class KIVActionWebViewController : public WebScreenBase
{
    Q_OBJECT
public:
    explicit KIVActionWebViewController(QWidget *parent = nullptr);

    int exhibitionId() const { return m_exhibitionId; }
    void setExhibitionId(int id) { m_exhibitionId = id; }
    ApplyToolbarView *toolBarView() const { return m_toolBarView; }

protected:
    void viewDidLoad() override;
    void webViewDidFinishLoad(bool ok) override;

private:
    int m_exhibitionId = 0;
    ApplyToolbarView *m_toolBarView = nullptr;
};
