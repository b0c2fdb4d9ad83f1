#pragma once

#include <QPointer>

#include "im/ImTypes.h"
#include "platform/widgets/ViewController.h"

class TileGridView;

// The owner's list of people banned from a group, as tiles. A long press shows the
// badges; a badge unbans; a tap elsewhere hides them.
class GroupBansViewController : public ViewController
{
    Q_OBJECT
public:
    explicit GroupBansViewController(const ImGroup &group, QWidget *parent = nullptr);

    const ImGroup &group() const { return m_group; }
    TileGridView *grid() const;
    bool isEditing() const { return m_isEditing; }
    bool isUpdate() const { return m_isUpdate; }

    void fetchGroupBans();
    void setScrollViewEditing(bool editing);
    void unban(qint64 index);
    // Closes the screen; after any unban attempt the group detail is told.
    void back();

protected:
    void viewDidLoad() override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refreshScrollView();

    ImGroup m_group;
    QPointer<TileGridView> m_grid;
    bool m_isEditing = false;
    bool m_isUpdate = false;
};
