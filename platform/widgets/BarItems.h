#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// A button of a navigation bar: a title or an image with an action, or a custom view.
struct BarButtonItem
{
    QString title;
    QImage image;
    std::function<void()> action;
    QPointer<QWidget> customView;
};

// What a screen shows in the navigation bar while it is on top.
struct NavigationItem
{
    QString title; // falls back to the screen's title
    QPointer<QWidget> titleView;
    std::vector<BarButtonItem> leftItems;
    std::vector<BarButtonItem> rightItems;
    QString backTitle; // the back button's text on the screen pushed above this one
    bool hidesBackButton = false;
};

// A screen's entry in a tab bar. Tab bars watch changed() to follow it.
class TabBarItem : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QString title() const { return m_title; }
    QImage image() const { return m_image; }
    QImage selectedImage() const { return m_selectedImage; }
    // No value hides the badge; an empty text shows an empty badge.
    std::optional<QString> badgeValue() const { return m_badge; }

    void setTitle(const QString &title);
    void setImage(const QImage &image);
    void setSelectedImage(const QImage &image);
    void setBadgeValue(std::optional<QString> badge);

signals:
    void changed();

private:
    QString m_title;
    QImage m_image;
    QImage m_selectedImage;
    std::optional<QString> m_badge;
};
