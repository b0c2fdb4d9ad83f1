#pragma once

#include "platform/widgets/TableViewCell.h"

class ImageView;
class QLabel;

// A ticket row: the ticket picture with the exhibition's name, the validity and a note.
class KIVTicketTableViewCell : public TableViewCell
{
public:
    explicit KIVTicketTableViewCell(const QString &reuseIdentifier);

    // The look of a tab's tickets: valid ones dark on "icon_ticket_able", expired ones light
    // grey on "icon_ticket_disable".
    void setExpiredLook(bool expired);

    ImageView *bgIV() const { return m_bgIV; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *subtitleLabel() const { return m_subtitleLabel; }
    QLabel *subtitleLabel01() const { return m_subtitleLabel01; }

private:
    ImageView *m_bgIV = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    QLabel *m_subtitleLabel01 = nullptr;
};
