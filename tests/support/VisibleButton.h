#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

// The button with this text that a person could see under `root`, or none.
inline QPushButton *visibleButton(QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->text() == text && button->isVisibleTo(root))
            return button;
    return nullptr;
}
