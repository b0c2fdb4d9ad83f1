#pragma once

#include "chat/BaseTableViewCell.h"

class QLabel;

// A found user in the user search: the list cell with an "add" sign at the right; the
// whole row reacts to a tap.
class AddFriendCell : public BaseTableViewCell
{
public:
    static constexpr const char *kReuseIdentifier = "AddFriendCell";

    explicit AddFriendCell(QWidget *parent = nullptr);

    QLabel *addLabel() const { return m_addLabel; }

protected:
    void layoutSubviews() override;

private:
    QLabel *m_addLabel = nullptr;
};
