#pragma once

#include <QLabel>
#include <QWidget>

#include "platform/widgets/TableViewCell.h"

class ActivityIndicator;
class ImageView;

// A row with a check mark at the right end of the screen.
class KIVCheckTableViewCell : public TableViewCell
{
public:
    explicit KIVCheckTableViewCell(Style style = Style::Default, const QString &reuseIdentifier = {}, QWidget *parent = nullptr);
    void setChecked(bool checked);
    bool isChecked() const { return m_isChecked; }
    // Sets the flag only; the mark stays as it was.
    void setIsChecked(bool checked) { m_isChecked = checked; }
    ImageView *checkImageView() const { return m_checkImageView; }

private:
    void creat();

    ImageView *m_checkImageView = nullptr;
    bool m_checked = false;
    bool m_isChecked = false;
};

// A list footer: a spinner while more rows load, or one line of text.
class GettingMoreFooterView : public QWidget
{
public:
    enum State { GettingMoreFooterViewStateInitial = 0, GettingMoreFooterViewStateIdle = 1,
                 GettingMoreFooterViewStateLoading = 2, GettingMoreFooterViewStateNoMore = 3,
                 GettingMoreFooterViewStateFailed = 4 };

    explicit GettingMoreFooterView(QWidget *parent = nullptr);
    void setState(int state);
    int state() const { return m_state; }
    ActivityIndicator *activity() const { return m_activity; }
    QLabel *label() const { return m_label; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_state = GettingMoreFooterViewStateInitial;
    ActivityIndicator *m_activity = nullptr;
    QLabel *m_label = nullptr;
};

// A small icon followed by a grey text on one line.
class KIVImageAndTitleView : public QWidget
{
public:
    explicit KIVImageAndTitleView(const QRect &frame, QWidget *parent = nullptr);
    ImageView *opImageView() const { return m_image; }
    QLabel *titleLabel() const { return m_title; }

private:
    ImageView *m_image = nullptr;
    QLabel *m_title = nullptr;
};

// A square tile with an icon in its middle third and a bold title below.
class KIVGridBtn : public QWidget
{
public:
    explicit KIVGridBtn(const QRect &frame, QWidget *parent = nullptr);
    ImageView *opImageView() const { return m_image; }
    QLabel *titleLabel() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ImageView *m_image = nullptr;
    QLabel *m_title = nullptr;
};

// A tile with an image above a title.
class KIVImageTitledBtn : public QWidget
{
public:
    explicit KIVImageTitledBtn(const QRect &frame, QWidget *parent = nullptr);
    ImageView *opImageView() const { return m_image; }
    QLabel *titleLabel() const { return m_title; }

private:
    ImageView *m_image = nullptr;
    QLabel *m_title = nullptr;
};
