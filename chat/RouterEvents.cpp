/*
 * Offers an event to the starting widget and then its parents, skipping those that are no
 * RouterResponder, until one accepts it.
 */
#include "chat/RouterEvents.h"

#include <QPointer>
#include <QWidget>

void RouterEvents::send(QWidget *from, const QString &name, const QVariantMap &userInfo)
{
    for (QPointer<QWidget> widget = from; widget; widget = widget->parentWidget()) {
        if (auto *responder = dynamic_cast<RouterResponder *>(widget.data())) {
            if (responder->routerEventWithName(name, userInfo))
                return;
        }
    }
}
