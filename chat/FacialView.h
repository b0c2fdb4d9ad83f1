#pragma once

#include <QSize>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

// Listener of the emoji grid; every call is optional.
class FacialViewDelegate
{
public:
    virtual ~FacialViewDelegate() = default;
    virtual void selectedFacialView(const QString &face) {}
    virtual void deleteSelected(const QString &none) {}
    virtual void sendFace() {}
};

// The emoji grid: 8 columns by 5 rows, the delete key at column 7 of row 4 and the send
// key beside it.
class FacialView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDeleteTag = 10000;

    explicit FacialView(QWidget *parent = nullptr);

    QStringList faces() const { return m_faces; }
    void setDelegate(FacialViewDelegate *delegate) { m_delegate = delegate; }
    FacialViewDelegate *delegate() const { return m_delegate; }
    // Lays the grid out over the whole view; the page and size are not read.
    void loadFacialView(int page, const QSize &size);
    // The grid's buttons by tag (emoji position, or kDeleteTag); the send key is sendButton().
    QAbstractButton *buttonWithTag(int tag) const;
    QAbstractButton *sendButton() const { return m_send; }

private:
    void selected(int tag);
    void sendAction();

    QStringList m_faces;
    FacialViewDelegate *m_delegate = nullptr;
    QAbstractButton *m_send = nullptr;
};
