#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// A system alert whose button taps go to a block. The cancel title, when given, is button 0.
class IMAlertView : public std::enable_shared_from_this<IMAlertView>
{
public:
    using Block = std::function<void(int buttonIndex, IMAlertView *alert)>;

    IMAlertView(const QString &title, const QString &message, Block block, const QString &cancelButtonTitle,
                const QStringList &otherButtonTitles);

    // Shows nothing and returns nullptr when there is no button at all.
    static std::shared_ptr<IMAlertView> showAlertWithTitle(const QString &title, const QString &message, Block block,
                                                           const QString &cancelButtonTitle,
                                                           const QStringList &otherButtonTitles);
    void show();
    void clickedButtonAtIndex(int index);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QStringList buttonTitles() const { return m_buttons; }
    int cancelButtonIndex() const { return m_cancelIndex; }

private:
    QString m_title;
    QString m_message;
    QStringList m_buttons;
    int m_cancelIndex = -1;
    Block m_block;
};
