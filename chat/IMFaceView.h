#pragma once

#include <QWidget>

#include "chat/FacialView.h"

// The input toolbar's side of the emoji panel.
class IMFaceDelegate : public FacialViewDelegate
{
public:
    // An emoji (isDelete false) or the delete key (face empty, isDelete true).
    virtual void selectedFacialView(const QString &face, bool isDelete) = 0;
    void sendFace() override = 0;
    using FacialViewDelegate::selectedFacialView;
};

// The emoji panel under the input toolbar: the grid, 5 points inside on every side.
class IMFaceView : public QWidget, public FacialViewDelegate
{
public:
    explicit IMFaceView(QWidget *parent = nullptr);

    void setDelegate(IMFaceDelegate *delegate) { m_delegate = delegate; }
    FacialView *facialView() const { return m_facialView; }
    // Whether the text is one of the panel's emoji.
    bool stringIsFace(const QString &text) const;

    // FacialViewDelegate
    void selectedFacialView(const QString &face) override;
    void deleteSelected(const QString &) override;
    void sendFace() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    FacialView *m_facialView = nullptr;
    IMFaceDelegate *m_delegate = nullptr;
};
