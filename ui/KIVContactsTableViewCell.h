#pragma once

#include "platform/widgets/TableViewCell.h"

class ImageView;
class QLabel;

// A row for one person: the avatar at the left ("1-1.jpg" until its user sets another), the
// name and a second line beside it. Its users fill the texts, the picture and the row height.
class KIVContactsTableViewCell : public TableViewCell
{
public:
    explicit KIVContactsTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = {},
                                      QWidget *parent = nullptr);

    ImageView *imageView() const { return m_imageView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *subtitleLabel() const { return m_subtitleLabel; }

protected:
    void layoutSubviews() override;

private:
    ImageView *m_imageView = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
};
