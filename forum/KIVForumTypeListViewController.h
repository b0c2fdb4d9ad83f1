#pragma once

#include <QList>

#include <functional>

#include "core/model/TableRecords.h"
#include "platform/widgets/ViewController.h"

class QVBoxLayout;

// "类别选择": the forum types stored by the forum home, the chosen one checked. A tap reports
// the type and returns to the composer.
class KIVForumTypeListViewController : public ViewController
{
public:
    using Selected = std::function<void(const ForumTypeDigest &type)>;
    explicit KIVForumTypeListViewController(QWidget *parent = nullptr);

    void setSelectedHandler(Selected handler) { m_selected = std::move(handler); }
    int chosenTypeId() const { return m_chosenTypeId; }
    void setChosenTypeId(int id) { m_chosenTypeId = id; }
    const QList<ForumTypeDigest> &dataArray() const { return m_dataArray; }
    // The row's name and whether it shows the check mark.
    bool isChecked(int row) const;
    void selectRow(int row);

protected:
    void viewDidLoad() override;

private:
    void reloadData();

    Selected m_selected;
    int m_chosenTypeId = 0;
    QList<ForumTypeDigest> m_dataArray;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_layout = nullptr;
};
