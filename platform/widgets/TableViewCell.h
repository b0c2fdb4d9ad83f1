#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class ImageView;

// One row of a table: optional image, text and detail labels, an accessory, and a
// content view for cells that lay out their own subviews.
class TableViewCell : public QWidget
{
public:
    enum class Style { Default, Value1, Subtitle };
    enum class Accessory { None, DisclosureIndicator, Checkmark };
    enum class SelectionStyle { None, Gray };

    explicit TableViewCell(Style style = Style::Default, const QString &reuseIdentifier = {}, QWidget *parent = nullptr);
    ~TableViewCell() override;

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    Style style() const { return m_style; }
    QWidget *contentView() const { return m_content; }
    QLabel *textLabel();
    QLabel *detailTextLabel();
    ImageView *imageView();
    bool hasTextLabel() const { return m_text != nullptr; }

    void setAccessoryType(Accessory accessory);
    Accessory accessoryType() const { return m_accessory; }
    void setAccessoryView(QWidget *view);
    void setSelectionStyle(SelectionStyle style) { m_selectionStyle = style; }
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setBackgroundColor(const QColor &colour);
    void setSeparatorInset(int left);
    void setSeparatorHidden(bool hidden);

    virtual void setSelected(bool selected, bool animated = false);
    bool isSelected() const { return m_selected; }
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    // Called before a reused cell is handed out again.
    virtual void prepareForReuse() {}
    // Shifts the content right for the editing control (table use).
    void setEditingIndent(int indent);
    // Keeps the content and accessory this far from the right edge (the table's section index).
    void setTrailingInset(int inset);
    // Where the standard accessory (tick or disclosure mark) is drawn; empty without one.
    QRect accessoryRect() const;

protected:
    // Lays the standard subviews out; subclasses may add to it.
    virtual void layoutSubviews();
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Style m_style;
    QString m_reuseIdentifier;
    QWidget *m_content = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_detail = nullptr;
    ImageView *m_image = nullptr;
    QWidget *m_accessoryView = nullptr;
    Accessory m_accessory = Accessory::None;
    SelectionStyle m_selectionStyle = SelectionStyle::Gray;
    QColor m_background = Qt::white;
    int m_separatorInset = 15;
    bool m_separatorHidden = false;
    bool m_selected = false;
    bool m_highlighted = false;
    int m_editingIndent = 0;
    int m_trailingInset = 0;
};
