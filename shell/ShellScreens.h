#pragma once

#include <QString>

#include <functional>

#include "im/ImTypes.h"

class ViewController;

// What the shell asks of the screens other parts of the app build. A tab or screen
// implements the interfaces of the calls it answers; the shell finds them by cast.

// A tab with a logged-in and a logged-out face.
class LoginDependentScreen
{
public:
    virtual ~LoginDependentScreen() = default;
    virtual void checkAndSetupSubviews() = 0;
};

// The conversation list tab.
class ChatListScreen
{
public:
    virtual ~ChatListScreen() = default;
    virtual void refreshDataSource() = 0;
    virtual void networkChanged(ImConnectionState state) = 0;
    virtual void isConnect(bool connected) = 0;
};

// The contacts tab.
class ContactsScreen
{
public:
    virtual ~ContactsScreen() = default;
    virtual void reloadDataSource() = 0;
    virtual void reloadApplyView() = 0;
    virtual void reloadGroupView() = 0;
};

// The exhibition home tab's two bar actions, for a home tab other than the built one.
class ExhibitionHomeScreen
{
public:
    virtual ~ExhibitionHomeScreen() = default;
    virtual void searchExhibition() = 0;
    virtual void qrScanAction() = 0;
};

// A chat screen on the navigation stack.
class ChatScreen
{
public:
    virtual ~ChatScreen() = default;
    virtual QString chatter() const = 0;
    virtual void setIsInvisible(bool invisible) = 0;
    // Closes an open image picker; the root calls it before it shows the conversations.
    virtual void hideImagePicker() = 0;
};

// The screen as one of the interfaces above, or null.
template <class Interface>
Interface *screenAs(ViewController *controller)
{
    return dynamic_cast<Interface *>(controller);
}

// The screens the shell opens come from the screen registry. The shell registers its own
// (login, registration, the "me" tab and the account screens) and falls back to placeholders
// for the tabs and the call screen that other areas build.
namespace ShellScreens {
// Registers the shell's, the account area's and the "me" area's screens.
void registerScreens();
// The four tabs, in order; a tab no area registered is a login-dependent placeholder.
ViewController *exhibitionHome();
ViewController *chatList();
ViewController *contacts();
ViewController *profile();
// The login screen, returning to `previous` (a tab controller as a rule).
ViewController *login(ViewController *previous);
ViewController *phoneVerification(int operationFlag);
// The call screen; it posts "callControllerClose" when it closes.
ViewController *callScreen(const ImCallSession &session, bool isIncoming);
// The home tab's bar actions, on whichever home tab is installed.
void searchExhibition(ViewController *home);
void qrScanAction(ViewController *home);
// Whether video can be used (camera present and allowed); settable for tests.
bool canVideo();
void setCanVideo(std::function<bool()> check);
} // namespace ShellScreens
