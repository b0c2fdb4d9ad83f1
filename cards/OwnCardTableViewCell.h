#pragma once

#include "platform/widgets/TableViewCell.h"

class QLabel;

// A row of the own card list: the card's name over its job title and organisation.
class OwnCardTableViewCell : public TableViewCell
{
public:
    explicit OwnCardTableViewCell(const QString &reuseIdentifier = {}, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *subtitleLabel() const { return m_subtitleLabel; }
    QLabel *subtitleLabel01() const { return m_subtitleLabel01; }

private:
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    QLabel *m_subtitleLabel01 = nullptr;
};
