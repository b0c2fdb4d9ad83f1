/*
 * Builds a bar 50 high with two buttons side by side and turns a click on either into opening one
 * form screen. Both clicks meet in openForm, which finds the view controller the bar sits in and
 * pushes the form with a flag, 0 or 1, for the button and the exhibition's id. Sizes are worked
 * out once, from the parent's width, so the parent needs its final width before the bar is built.
 */
#include "ui/ApplyToolbarView.h"

#include "platform/widgets/ImageView.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/ViewController.h"

#include <QDebug>
#include <QPushButton>

ApplyToolbarView::ApplyToolbarView(const QString &visitTitle, int exhibitionId, QWidget *parent)
    : QWidget(parent)
    , m_exhibitionId(exhibitionId)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.97, 0.97, 0.97));
    setPalette(palette);

    const int W = parent ? parent->width() : 320;
    resize(W, 50);
    const QString buttonStyle = QStringLiteral("QPushButton { border: none; background: transparent; color: rgb(255, 88, 44); }");
    m_toolBarBtn02 = new QPushButton(QStringLiteral("我要参展"), this);
    m_toolBarBtn02->setGeometry(0, 0, W / 2, 50);
    m_toolBarBtn03 = new QPushButton(visitTitle, this);
    m_toolBarBtn03->setGeometry(W / 2, 0, W / 2, 50);
    for (QPushButton *button : {m_toolBarBtn02, m_toolBarBtn03})
        button->setStyleSheet(buttonStyle);
    connect(m_toolBarBtn02, &QPushButton::clicked, this, [this] {
        qDebug() << "toolBarBtn02Clicked";
        openForm(0);
    });
    connect(m_toolBarBtn03, &QPushButton::clicked, this, [this] {
        qDebug() << "toolBarBtn03Clicked";
        openForm(1);
    });

    // Created after the buttons, so that this line and the divider stack above them.
    auto *topLine = new QWidget(this);
    topLine->setGeometry(0, 0, W, 1);
    topLine->setStyleSheet(QStringLiteral("background: lightgray;"));
    auto *divider = new ImageView(this);
    divider->setGeometry(W / 2, 0, 1, 50);
    divider->setImage(Resources::image(QStringLiteral("icon_toolbar_line")));
}

void ApplyToolbarView::openForm(int operationFlag)
{
    // The screen that shows this bar.
    QWidget *w = parentWidget();
    // Ends with null when no ancestor is a ViewController, and push then receives that null.
    while (w && !qobject_cast<ViewController *>(w))
        w = w->parentWidget();
    ScreenRegistry::push(qobject_cast<ViewController *>(w), QStringLiteral("KIVApplicationCreateNewViewController"),
                         {{QStringLiteral("operationFlag"), operationFlag},
                          {QStringLiteral("exhibitionId"), m_exhibitionId}});
}
