#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "platform/widgets/Resources.h"

class TabBarItem;
class XXTabBarView;

// A badge that sizes itself to its text over the stretchable "main_badge" image.
class XXBadgeButton : public QAbstractButton
{
public:
    explicit XXBadgeButton(QWidget *parent = nullptr);
    // No value hides the badge; an empty text shows an empty one.
    void setBadgeValue(std::optional<QString> value);
    std::optional<QString> badgeValue() const { return m_value; }
    static QFont badgeFont();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_value;
    StretchableImage m_background;
};

// One tab: image in the upper 70 %, title below, badge at the top right. Mirrors its item.
class XXTabBarButton : public QAbstractButton
{
public:
    explicit XXTabBarButton(QWidget *parent = nullptr);
    void setItem(TabBarItem *item);
    TabBarItem *item() const { return m_item; }
    XXBadgeButton *badgeButton() const { return m_badge; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QRectF imageRect() const;
    QRectF titleRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyItem();
    void placeBadge();

    QPointer<TabBarItem> m_item;
    XXBadgeButton *m_badge = nullptr;
    bool m_selected = false;
    int m_tag = 0;
    int m_badgeRightGap = 3;
};

// Both operations are optional.
class XXTabBarViewDelegate
{
public:
    virtual ~XXTabBarViewDelegate() = default;
    virtual void tabBarViewDidSelectedButtonFrom(XXTabBarView *, int from, int to) {}
    virtual void tabBarViewSendStatus(XXTabBarView *) {}
};

// The custom tab bar: tab buttons in the outer slots and the centre add button between them.
class XXTabBarView : public QWidget
{
public:
    explicit XXTabBarView(QWidget *parent = nullptr);

    void setDelegate(XXTabBarViewDelegate *delegate) { m_delegate = delegate; }
    void addTabBarButtonWithItem(TabBarItem *item);
    void buttonClick(XXTabBarButton *button);
    void sendStatus();

    QAbstractButton *addButton() const { return m_addButton; }
    XXTabBarButton *selectedButton() const { return m_selected; }
    QList<XXTabBarButton *> tabBarButtons() const { return m_buttons; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutButtons();

    XXTabBarViewDelegate *m_delegate = nullptr;
    QAbstractButton *m_addButton = nullptr;
    XXTabBarButton *m_selected = nullptr;
    QList<XXTabBarButton *> m_buttons;
};
