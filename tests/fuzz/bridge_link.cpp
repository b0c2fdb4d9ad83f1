// A link a web page navigates to: the first byte picks a prefix put in front (none, an action
// link, a height report, or either with odd letter case), the rest is the link's text.
#include "services/ProductPaging.h"
#include "services/web/BridgeLink.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QWidget>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const prefixes[] = {"", "protocol://gotoPage:", "protocol://wvheight:",
                                           "PROTOCOL://gotoPage:action=", "Protocol://wvheight: ", "protocol:"};
    const QString text = QString::fromLatin1(prefixes[data[0] % std::size(prefixes)])
                         + QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const std::optional<BridgeLink::Action> action = BridgeLink::parseAction(text);
    const std::optional<double> height = BridgeLink::parseHeight(text);
    // Only the bridge's own scheme does anything, and a link is one kind or none.
    require(!(action || height) || BridgeLink::isBridgeScheme(text));
    require(!(action && height));
    if (action) {
        // The numbers read are the numbers a page would write for them.
        QString again = QStringLiteral("protocol://gotoPage:action=%1").arg(action->action);
        if (action->id1)
            again += QStringLiteral("&p.id1=%1").arg(*action->id1);
        if (action->opt)
            again += QStringLiteral("&p.opt=%1").arg(*action->opt);
        const std::optional<BridgeLink::Action> reread = BridgeLink::parseAction(again);
        require(reread && reread->action == action->action && reread->id1 == action->id1 && reread->opt == action->opt);
    }
    if (height) {
        // Whatever a page reports, the row it sizes stays a height a widget can take.
        const double row = ProductPaging::rowHeight(*height);
        require(std::isfinite(row) && row >= 0 && row <= QWIDGETSIZE_MAX);
    }
    return 0;
}
