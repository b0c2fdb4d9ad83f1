#pragma once

#include <QString>

#include <functional>

class QWidget;

// The logged-out face of a tab: a picture above a grey prompt and the "注册" and "登录"
// buttons, laid out around a vertical anchor: by default 0.57 × the parent's height (made
// again when that changes); a tab that anchors elsewhere passes its own.
namespace LoggedOutFace {
QWidget *make(QWidget *parent, const QString &imageName, const QString &prompt, std::function<void()> onLogin,
              std::function<void()> onRegister, int anchor = -1);
} // namespace LoggedOutFace
