#pragma once

#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <utility>
#include <vector>

#include "platform/widgets/ViewController.h"
#include "shell/ShellScreens.h"

class QVBoxLayout;

// Stands in for a screen that is not built yet: shows its title and the properties it
// was given, answers the shell's calls and notes them. A login-dependent one shows the
// logged-out face ("登录", "注册") while nobody is logged in.
class PlaceholderScreen : public ViewController,
                                  public LoginDependentScreen,
                                  public ChatListScreen,
                                  public ContactsScreen,
                                  public ExhibitionHomeScreen,
                                  public ChatScreen
{
public:
    explicit PlaceholderScreen(const QString &title, const QVariantMap &properties = {},
                                       bool loginDependent = false, QWidget *parent = nullptr);

    QVariantMap properties() const { return m_properties; }
    QVariant property(const QString &name) const { return m_properties.value(name); }
    bool isLoginDependent() const { return m_loginDependent; }
    // Which face the last rebuild chose.
    bool showsLoggedInFace() const { return m_loggedInFace; }
    // The shell calls received, by name, oldest first.
    QStringList calls() const { return m_calls; }
    // A button under the properties.
    void addAction(const QString &title, std::function<void()> action);

    void checkAndSetupSubviews() override;
    void refreshDataSource() override { note(QStringLiteral("refreshDataSource")); }
    void networkChanged(ImConnectionState state) override;
    void isConnect(bool connected) override;
    void reloadDataSource() override { note(QStringLiteral("reloadDataSource")); }
    void reloadApplyView() override { note(QStringLiteral("reloadApplyView")); }
    void reloadGroupView() override { note(QStringLiteral("reloadGroupView")); }
    void searchExhibition() override { note(QStringLiteral("searchExhibition")); }
    void qrScanAction() override { note(QStringLiteral("qrScanAction")); }
    QString chatter() const override { return m_properties.value(QStringLiteral("chatter")).toString(); }
    void setIsInvisible(bool invisible) override;
    void hideImagePicker() override { note(QStringLiteral("hideImagePicker")); }

protected:
    void viewDidLoad() override;

private:
    void note(const QString &call) { m_calls << call; }
    void rebuild();
    void openLogin();
    void openRegistration();

    QVariantMap m_properties;
    bool m_loginDependent = false;
    bool m_loggedInFace = true;
    QStringList m_calls;
    std::vector<std::pair<QString, std::function<void()>>> m_actions;
    QWidget *m_face = nullptr;
};
