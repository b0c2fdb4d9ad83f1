/*
 * Stacks a picture, a prompt and two flat buttons on one new child of the parent, each at a fixed
 * offset from the anchor. The parent must not be null: it owns the face and gives its size, which
 * is read once.
 */
#include "ui/LoggedOutFace.h"

#include <QLabel>
#include <QPushButton>

#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/PlainLabel.h"

namespace {
QPushButton *faceButton(const QString &title, QWidget *parent, std::function<void()> action)
{
    auto *button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("color: rgb(255, 89, 44); background: transparent; border: none;"));
    // An empty action is allowed, and the click then does nothing.
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}
} // namespace

QWidget *LoggedOutFace::make(QWidget *parent, const QString &imageName, const QString &prompt,
                             std::function<void()> onLogin, std::function<void()> onRegister, int anchor)
{
    const int w = PhoneScreen::width();
    // The default anchor lies on the height the tab's content has, between the bars.
    if (anchor < 0)
        anchor = int((parent->height() > 0 ? parent->height() : PhoneScreen::height()) * 0.57);
    auto *face = new QWidget(parent);
    face->setGeometry(parent->rect());
    auto *image = new ImageView(face);
    // On a 320 px screen with anchor 313, the picture spans 85 to 235 across and 213 to 333 down.
    image->setGeometry(w / 2 - 75, anchor - 100, 150, 120);
    image->setImage(Resources::image(imageName));
    auto *label = plainLabel(face, prompt);
    label->setGeometry(30, anchor + 50, w - 60, 50);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: darkgray;"));
    faceButton(QStringLiteral("注册"), face, std::move(onRegister))->setGeometry(w / 2 - 100, anchor + 110, 100, 50);
    faceButton(QStringLiteral("登录"), face, std::move(onLogin))->setGeometry(w / 2, anchor + 110, 100, 50);
    // A child added to a parent already on screen stays hidden until it is shown.
    face->show();
    return face;
}
