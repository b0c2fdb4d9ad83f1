/*
 * Builds a grid of emoji buttons with a delete and a send key, and passes clicks to the delegate.
 * The constructor only fetches the emoji; buttons exist once loadFacialView() has run. An emoji
 * button's tag is its list position, which selected() turns back into the emoji text. Without a
 * delegate, clicks do nothing.
 */
#include "chat/FacialView.h"

#include <QFont>
#include <QPushButton>

#include "chat/Emoji.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/StringTable.h"

namespace {
constexpr int kColumns = 8;
constexpr int kRows = 5;
constexpr int kMaxFaces = kColumns * kRows;
} // namespace

FacialView::FacialView(QWidget *parent)
    : QWidget(parent)
    , m_faces(Emoji::allEmoji())
{
}

QAbstractButton *FacialView::buttonWithTag(int tag) const
{
    for (QAbstractButton *button : findChildren<QAbstractButton *>()) {
        // The send key has no tag property, which reads as 0, so without the second test it could
        // be taken for the first emoji.
        if (button->property("tag").toInt() == tag && button != m_send)
            return button;
    }
    return nullptr;
}

void FacialView::loadFacialView(int, const QSize &)
{
    // A repeated call starts from nothing: button pointers handed out earlier are invalid from
    // here on.
    qDeleteAll(findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly));
    const double w = width() / double(kColumns);
    const double h = height() / double(kRows);

    auto *remove = new QPushButton(this);
    remove->setGeometry(QRectF(7 * w, 4 * h, w, h).toRect());
    remove->setIcon(QIcon(QPixmap::fromImage(Resources::image(QStringLiteral("faceDelete")))));
    remove->setFlat(true);
    remove->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    remove->setProperty("tag", kDeleteTag);
    connect(remove, &QPushButton::clicked, this, [this] { selected(kDeleteTag); });

    auto *send = new QPushButton(StringTable::text(QStringLiteral("send")), this);
    // Starts 10 pixels early to end where the delete key begins: in a 320 by 200 view it spans x
    // 230 to 280, and delete starts at 280.
    send->setGeometry(QRectF(6 * w - 10, 4 * h + 5, w + 10, h - 10).toRect());
    send->setStyleSheet(QStringLiteral("background-color: rgb(10, 82, 104); color: white; border: none;"));
    connect(send, &QPushButton::clicked, this, [this] { sendAction(); });
    m_send = send;

    QFont font(QStringLiteral("AppleColorEmoji"));
    font.setPointSizeF(29);
    for (int index = 0; index < m_faces.size() && index < kMaxFaces; ++index) {
        // Fills row by row: index 10 goes to row 1, column 2. The last of 35, index 34, lands at
        // row 4, column 2, clear of the keys in columns 6 and 7.
        const int row = index / kColumns, column = index % kColumns;
        auto *button = new QPushButton(m_faces.at(index), this);
        button->setGeometry(QRectF(column * w, row * h, w, h).toRect());
        button->setFont(font);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
        button->setProperty("tag", index);
        connect(button, &QPushButton::clicked, this, [this, index] { selected(index); });
    }
}

void FacialView::selected(int tag)
{
    if (!m_delegate)
        return;
    // Tested first because kDeleteTag lies far outside the list positions.
    if (tag == kDeleteTag)
        m_delegate->deleteSelected(QString());
    else if (tag >= 0 && tag < m_faces.size())
        m_delegate->selectedFacialView(m_faces.at(tag));
}

void FacialView::sendAction()
{
    if (m_delegate)
        m_delegate->sendFace();
}
