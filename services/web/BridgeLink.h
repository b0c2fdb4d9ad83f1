#pragma once

#include <QString>

#include <optional>

// The web link bridge: pages the back end serves to the app ask for a native action by
// navigating to "protocol://gotoPage:action=1&p.id1=25&p.opt=2", and report their content
// height with "protocol://wvheight:1280". These read the link's full text.
namespace BridgeLink {

// Any "protocol:" link: never loaded, whatever it says.
bool isBridgeScheme(const QString &text);

struct Action
{
    int action = 0;
    std::optional<int> id1; // "p.id1"
    std::optional<int> opt; // "p.opt"
};

// The parameters of an action link: the text after the link's last ":", cut into pairs at
// "&", each pair cut at "=" (key the first piece, value the last; a pair without "=" is
// both). A later pair replaces an earlier one. Numbers are the value's leading digits
// after an optional sign, 0 without digits. None for a text that is no action link, or
// when one of the numbers does not fit 32 bits (such a link does nothing).
std::optional<Action> parseAction(const QString &text);

// The height of a height report (the text after the last ":"); none for other links.
std::optional<double> parseHeight(const QString &text);

} // namespace BridgeLink
