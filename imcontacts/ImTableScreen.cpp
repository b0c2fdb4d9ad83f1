/*
 * Ties one filling table to the life of its screen.
 */
#include "imcontacts/ImTableScreen.h"

#include "imcontacts/ImScreenStyle.h"

ImTableScreen::ImTableScreen(QWidget *parent)
    : ViewController(parent)
{
}

ImTableScreen::~ImTableScreen()
{
    // The table is a child widget and outlives this destructor, so it must drop its pointers to
    // the screen first. It is null when makeTable never ran.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

TableView *ImTableScreen::makeTable()
{
    m_tableView = ImScreenStyle::addFillingTable(this);
    return m_tableView;
}
