#pragma once

#include <QString>
#include <QVariantMap>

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
};

// The screen as one of the interfaces above, or null.
template <class Interface>
Interface *screenAs(ViewController *controller)
{
    return dynamic_cast<Interface *>(controller);
}

// Makers of the screens the shell opens. Each starts as a placeholder; the part that
// builds the real screen installs its maker.
struct ShellScreenFactory
{
    std::function<ViewController *()> exhibitionHome;
    std::function<ViewController *()> chatList;
    std::function<ViewController *()> contacts;
    std::function<ViewController *()> profile;
    std::function<ViewController *(ViewController *previousVC)> login;
    std::function<ViewController *(int operationFlag)> phoneVerification;
    std::function<ViewController *()> contactsAction;
    std::function<ViewController *(int exhibitionId)> companyNews;
    std::function<ViewController *()> forumTypeList;
    // The call screen posts "callControllerClose" when it closes.
    std::function<ViewController *(const ImCallSession &session, bool isIncoming)> callScreen;
};

namespace ShellScreens {
ShellScreenFactory &factory();
// Back to all placeholders (tests).
void resetFactory();
// The home tab's bar actions, on whichever home tab is installed.
void searchExhibition(ViewController *home);
void qrScanAction(ViewController *home);
// Whether video can be used (camera present and allowed); settable for tests.
bool canVideo();
void setCanVideo(std::function<bool()> check);
} // namespace ShellScreens
