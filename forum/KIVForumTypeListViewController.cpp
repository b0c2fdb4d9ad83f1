/*
 * Lists the forum types from the local table as a column of buttons and marks the chosen one. The
 * types are read once when the view loads; after that, reloadData rebuilds all the buttons from
 * the list in memory. Picking a row stores its id, calls the handler, redraws the marks and then
 * pops the navigation stack. The chosen id should be set before the view loads, because its setter
 * does not redraw.
 */
#include "forum/KIVForumTypeListViewController.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/store/TableStore.h"
#include "forum/ForumStyle.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"

KIVForumTypeListViewController::KIVForumTypeListViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVForumTypeListViewController::viewDidLoad()
{
    ForumStyle::setUpScreen(this, QStringLiteral("类别选择"));
    const int W = PhoneScreen::width();
    QScrollArea *scroll = ForumStyle::makeScrollArea(this, {0, 0, W, PhoneScreen::height() - 64});
    // Lets the scroll area size the row container itself, so it grows as buttons are added to the
    // layout.
    scroll->setWidgetResizable(true);
    m_rows = new QWidget;
    ForumStyle::setBackground(m_rows, ForumStyle::kPageBackground);
    m_layout = new QVBoxLayout(m_rows);
    m_layout->setContentsMargins(0, 10, 0, 0);
    m_layout->setSpacing(10);
    // The stretch takes up the spare height and keeps a short list at the top. It stays the last
    // item, which reloadData relies on.
    m_layout->addStretch();
    scroll->setWidget(m_rows);
    scroll->show();
    // Every stored type: the forum home keeps them, and nothing else trims the list.
    m_dataArray = TableStore::shared().search<ForumTypeDigest>();
    reloadData();
}

bool KIVForumTypeListViewController::isChecked(int row) const
{
    // An id of 0 means nothing is chosen, so even a stored type with id 0 is never marked.
    return row >= 0 && row < m_dataArray.size() && m_chosenTypeId != 0 && m_dataArray.at(row).lId == m_chosenTypeId;
}

void KIVForumTypeListViewController::selectRow(int row)
{
    if (row < 0 || row >= m_dataArray.size())
        return;
    const ForumTypeDigest type = m_dataArray.at(row);
    m_chosenTypeId = type.lId;
    if (m_selected)
        m_selected(type);
    reloadData();
    // Goes back to the root of the stack, however many screens lie between; without a navigation
    // controller the screen stays.
    if (NavigationController *nav = navigationController())
        nav->popToRootViewController(true);
}

void KIVForumTypeListViewController::reloadData()
{
    // Stops at one item so that the trailing stretch survives.
    while (m_layout->count() > 1) {
        QLayoutItem *item = m_layout->takeAt(0);
        delete item->widget();
        delete item;
    }
    const int W = PhoneScreen::width();
    for (int row = 0; row < m_dataArray.size(); ++row) {
        auto *button = new QPushButton;
        button->setFixedSize(W, 50);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; }"
                                             "QPushButton:pressed { background: #d9d9d9; }"));
        ForumStyle::label(button, {15, 0, W / 2, 50}, ForumStyle::kMainText, ForumStyle::systemFont(16))
            ->setText(m_dataArray.at(row).name);
        if (isChecked(row)) {
            QLabel *check = ForumStyle::label(button, {W - 40, 0, 30, 50}, QColor(0, 122, 255), ForumStyle::systemFont(18));
            check->setText(QStringLiteral("✓"));
        }
        connect(button, &QPushButton::clicked, this, [this, row] { selectRow(row); });
        // Inserting at the row number places each button after the earlier ones and before the
        // stretch.
        m_layout->insertWidget(row, button);
    }
}
