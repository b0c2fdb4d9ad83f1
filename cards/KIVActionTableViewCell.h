#pragma once

#include "platform/widgets/TableViewCell.h"

class ImageView;
class QLabel;

// A row of the card-exchange hub: icon, title and subtitle, disclosure indicator.
class KIVActionTableViewCell : public TableViewCell
{
public:
    explicit KIVActionTableViewCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    ImageView *iconView() const { return m_icon; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

private:
    ImageView *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
};
