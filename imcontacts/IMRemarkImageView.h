#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class ImageView;
class QLabel;

// One person as a square tile: the avatar, rounded, with the caption over its bottom
// third. The owner decides what it shows; the tile keeps the owner's index and user name.
class IMRemarkImageView : public QWidget
{
public:
    explicit IMRemarkImageView(const QRect &frame, QWidget *parent = nullptr);

    ImageView *imageView() const { return m_imageView; }
    QLabel *remarkLabel() const { return m_remarkLabel; }

    qint64 index() const { return m_index; }
    void setIndex(qint64 index) { m_index = index; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString remark() const { return m_remark; }
    // Shows the cached chat nickname of the text when there is a non-empty one, else the text.
    void setRemark(const QString &remark);
    // Shows the text as it is; an empty caption hides its strip rather than leave it grey.
    void setCaption(const QString &text);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    bool isEditing() const { return m_editing; }
    virtual void setEditing(bool editing) { m_editing = editing; }

protected:
    bool m_editing = false;

private:
    ImageView *m_imageView = nullptr;
    QLabel *m_remarkLabel = nullptr;
    qint64 m_index = 0;
    QString m_name;
    QString m_remark;
    QImage m_image;
};
