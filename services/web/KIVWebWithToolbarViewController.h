#pragma once

#include "services/web/WebScreenBase.h"

class ApplyToolbarView;

// An exhibition's HTML text (its introduction or investment information), with the apply
// toolbar when `operationFlag` is 1. Links inside the text load in place.
class KIVWebWithToolbarViewController : public WebScreenBase
{
    Q_OBJECT
public:
    explicit KIVWebWithToolbarViewController(QWidget *parent = nullptr);

    int exhibitionId() const { return m_exhibitionId; }
    void setExhibitionId(int id) { m_exhibitionId = id; }
    int eeId() const { return m_eeId; }
    void setEeId(int id) { m_eeId = id; }

    // Built always; on screen only with `operationFlag` 1.
    ApplyToolbarView *toolBarView() const { return m_toolBarView; }

protected:
    void viewDidLoad() override;

private:
    int m_exhibitionId = 0;
    int m_eeId = 0;
    ApplyToolbarView *m_toolBarView = nullptr;
};
