#pragma once

#include <functional>

#include "imcontacts/IMRemarkImageView.h"

class QPushButton;

// A member tile with a delete badge at its upper right corner, shown while editing.
class ContactView : public IMRemarkImageView
{
public:
    explicit ContactView(const QRect &frame, QWidget *parent = nullptr);

    QPushButton *deleteButton() const { return m_deleteButton; }
    void setEditing(bool editing) override;
    // Called with the tile's index when the badge is tapped.
    std::function<void(qint64 index)> deleteContact;
    void deleteAction();

private:
    QPushButton *m_deleteButton = nullptr;
};
