#pragma once

#include "platform/widgets/TableViewCell.h"

class QLabel;
class ImageView;

// The exhibition row cells. They only build and lay out their views, from the screen
// width at creation; the lists fill the texts and load the pictures. Reuse clears nothing.
class ExhibitionCellBase : public TableViewCell
{
public:
    // Hides the plain cell's own image view: these cells place theirs themselves.
    ImageView *imageView() const { return m_imageView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *subtitleLabel() const { return m_subtitleLabel; }
    int flag() const { return m_flag; }
    void setFlag(int flag) { m_flag = flag; }

protected:
    ExhibitionCellBase(const QString &reuseIdentifier, int rowHeight);
    static QLabel *makeLabel(QWidget *parent, const QRect &frame, const QColor &colour, const QFont &font, int lines = 1);

    ImageView *m_imageView = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    int m_flag = 0;
};

// The standard row (90 points): square picture, two-line title, two detail lines, status.
class KIVExhibitionTableViewCell : public ExhibitionCellBase
{
public:
    explicit KIVExhibitionTableViewCell(const QString &reuseIdentifier = {});
    QLabel *subtitleLabel01() const { return m_subtitleLabel01; }
    QLabel *statusLabel() const { return m_statusLabel; }

private:
    QLabel *m_subtitleLabel01 = nullptr;
    QLabel *m_statusLabel = nullptr;
};

// The compact row (70 points): smaller picture, title, one detail line.
class KIVExhibitionTableViewCell01 : public ExhibitionCellBase
{
public:
    explicit KIVExhibitionTableViewCell01(const QString &reuseIdentifier = {});
};

// A card with a wide picture above its texts.
class KIVExhTableViewCell : public ExhibitionCellBase
{
public:
    explicit KIVExhTableViewCell(const QString &reuseIdentifier = {});
    QLabel *subtitleLabel01() const { return m_subtitleLabel01; }
    QLabel *statusLabel() const { return m_statusLabel; }

private:
    QLabel *m_subtitleLabel01 = nullptr;
    QLabel *m_statusLabel = nullptr;
};
