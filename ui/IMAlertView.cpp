/*
 * Turns a title, a message and a list of button titles into a request for the shared alert
 * presenter, and passes the tapped button's index back to a stored block. The static helper builds
 * the object and shows it at once. The index the block receives counts along the list assembled in
 * the constructor.
 */
#include "ui/IMAlertView.h"

#include "platform/Alerts.h"

IMAlertView::IMAlertView(const QString &title, const QString &message, Block block, const QString &cancelButtonTitle,
                         const QStringList &otherButtonTitles)
    : m_title(title)
    , m_message(message)
    , m_block(std::move(block))
{
    // "No" as cancel with "Yes" and "Later" gives indices 0, 1 and 2; with an empty cancel title,
    // "Yes" becomes 0 and the cancel index stays -1.
    if (!cancelButtonTitle.isEmpty()) {
        m_buttons << cancelButtonTitle;
        m_cancelIndex = 0;
    }
    m_buttons << otherButtonTitles;
}

std::shared_ptr<IMAlertView> IMAlertView::showAlertWithTitle(const QString &title, const QString &message, Block block,
                                                             const QString &cancelButtonTitle,
                                                             const QStringList &otherButtonTitles)
{
    if (cancelButtonTitle.isEmpty() && otherButtonTitles.isEmpty())
        return nullptr;
    auto alert = std::make_shared<IMAlertView>(title, message, std::move(block), cancelButtonTitle, otherButtonTitles);
    alert->show();
    return alert;
}

// The object must already be owned by a shared_ptr, since shared_from_this throws otherwise.
void IMAlertView::show()
{
    AlertRequest request;
    request.title = m_title;
    request.message = m_message;
    request.buttons = m_buttons;
    // The alert lives while it is shown: the request holds it until a button is tapped.
    auto self = shared_from_this();
    request.onButton = [self](int index, const QStringList &) { self->clickedButtonAtIndex(index); };
    Alerts::presenter().present(std::move(request));
}

void IMAlertView::clickedButtonAtIndex(int index)
{
    if (m_block)
        m_block(index, this);
}
