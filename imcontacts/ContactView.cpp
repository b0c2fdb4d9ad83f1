/*
 * Builds the delete badge on top of the member tile it inherits. The badge starts hidden,
 * setEditing() shows or hides it, and a tap runs deleteAction(), which hands the tile's index to
 * the owner's callback if one is set.
 */
#include "imcontacts/ContactView.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>

#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"

ContactView::ContactView(const QRect &frame, QWidget *parent)
    : IMRemarkImageView(frame, parent)
{
    m_deleteButton = new QPushButton(this);
    // right() is the last pixel inside, so + 1 gives the edge: an image at x 5, 60 wide, puts the
    // badge at 45, 10 pixels over the edge.
    m_deleteButton->setGeometry(imageView()->geometry().right() + 1 - 20, 3, 30, 30);
    m_deleteButton->setFlat(true);
    m_deleteButton->setIcon(QIcon(QPixmap::fromImage(Resources::image(QStringLiteral("group_invitee_delete")))));
    m_deleteButton->setIconSize(QSize(30, 30));
    m_deleteButton->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    m_deleteButton->hide();
    QObject::connect(m_deleteButton, &QPushButton::clicked, this, [this] { deleteAction(); });
}

void ContactView::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    m_deleteButton->setVisible(editing);
}

void ContactView::deleteAction()
{
    if (deleteContact)
        deleteContact(index());
}
