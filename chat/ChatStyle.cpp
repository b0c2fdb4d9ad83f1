/*
 * Makes the fonts of the chat views and fetches their pictures by name.
 */
#include "chat/ChatStyle.h"

#include "platform/widgets/Resources.h"

QFont ChatStyle::systemFont(double points)
{
    QFont font;
    // Pixel sizes must be above zero: 0.3 becomes 1, 14.5 becomes 15.
    font.setPixelSize(qMax(1, qRound(points)));
    return font;
}

QFont ChatStyle::boldSystemFont(double points)
{
    QFont font = systemFont(points);
    font.setBold(true);
    return font;
}

QImage ChatStyle::image(const QString &name)
{
    return Resources::image(name);
}
