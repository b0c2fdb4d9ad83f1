#pragma once

#include <QWidget>

class QPushButton;

// The bar under an exhibition's texts that leads to its application forms: "我要参展"
// (apply to exhibit) and a second button that applies to visit.
class ApplyToolbarView : public QWidget
{
    Q_OBJECT
public:
    // `visitTitle` is "领取门票" or "我要参观"; `exhibitionId` goes to the form.
    ApplyToolbarView(const QString &visitTitle, int exhibitionId, QWidget *parent);

    QPushButton *exhibitButton() const { return m_toolBarBtn02; }
    QPushButton *visitButton() const { return m_toolBarBtn03; }

private:
    void openForm(int operationFlag);

    int m_exhibitionId = 0;
    QPushButton *m_toolBarBtn02 = nullptr;
    QPushButton *m_toolBarBtn03 = nullptr;
};
