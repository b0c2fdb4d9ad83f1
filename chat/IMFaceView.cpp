/*
 * Hosts the emoji grid and passes its events to a delegate, folding picks and deletes into one
 * call with a flag; without a delegate they are dropped.
 */
#include "chat/IMFaceView.h"

IMFaceView::IMFaceView(QWidget *parent)
    : QWidget(parent)
    , m_facialView(new FacialView(this))
{
    m_facialView->setDelegate(this);
}

void IMFaceView::resizeEvent(QResizeEvent *)
{
    m_facialView->setGeometry(5, 5, width() - 10, height() - 10);
    // The grid is loaded for a given size, so each resize loads it again.
    m_facialView->loadFacialView(1, m_facialView->size());
}

bool IMFaceView::stringIsFace(const QString &text) const
{
    return m_facialView->faces().contains(text);
}

void IMFaceView::selectedFacialView(const QString &face)
{
    if (m_delegate)
        m_delegate->selectedFacialView(face, false);
}

void IMFaceView::deleteSelected(const QString &)
{
    if (m_delegate)
        m_delegate->selectedFacialView(QString(), true);
}

void IMFaceView::sendFace()
{
    if (m_delegate)
        m_delegate->sendFace();
}
