#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>

#include "platform/widgets/ViewController.h"

class QLabel;
class QPushButton;

// The bar over a navigation stack: status strip, back button, title, bar items.
class NavigationBar : public QWidget
{
public:
    struct Appearance
    {
        QColor background = QColor(254, 88, 43);
        QImage backgroundImage;
        QColor titleColor = QColor(245, 245, 245);
        QFont titleFont;
        QColor tint = Qt::white;
    };
    // Shared by every bar; set once at start-up.
    static Appearance &appearance();

    explicit NavigationBar(QWidget *parent = nullptr);
    void setItems(const NavigationItem &item, const QString &fallbackTitle, const QString &backTitle, bool showBack);
    QPushButton *backButton() const { return m_back; }
    // The whole title; the label shows it cut short when the bar has no room for it.
    QString titleText() const;
    QList<QPushButton *> leftButtons() const { return m_leftButtons; }
    QList<QPushButton *> rightButtons() const { return m_rightButtons; }
    std::function<void()> onBack;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutItems();
    void layoutTitle(int side, int left, int right);
    QPushButton *makeButton(const BarButtonItem &item);

    QPushButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QString m_fullTitle;
    QPointer<QWidget> m_titleView;
    QList<QPushButton *> m_leftButtons;
    QList<QPushButton *> m_rightButtons;
    QList<QPointer<QWidget>> m_customLeft;
    QList<QPointer<QWidget>> m_customRight;
};

// A stack of screens under one navigation bar. Screens that leave the stack are deleted.
class NavigationController : public ViewController
{
public:
    explicit NavigationController(ViewController *root = nullptr, QWidget *parent = nullptr);

    void pushViewController(ViewController *controller, bool animated = true);
    // Returns the popped screen, which is deleted once control returns to the event loop.
    ViewController *popViewController(bool animated = true);
    void popToRootViewController(bool animated = true);
    void popToViewController(ViewController *controller, bool animated = true);
    void setViewControllers(const QList<ViewController *> &controllers, bool animated = false);
    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;

    void setNavigationBarHidden(bool hidden);
    bool isNavigationBarHidden() const { return m_barHidden; }
    NavigationBar *navigationBar() const { return m_bar; }
    // The area screens are laid out in.
    QRect contentRect() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    QList<ViewController *> appearingChildren() const override;

private:
    void transition(ViewController *from, ViewController *to, const QList<ViewController *> &removed, bool animated);
    void adopt(ViewController *controller);
    void updateBar();

    QList<QPointer<ViewController>> m_stack;
    NavigationBar *m_bar = nullptr;
    bool m_barHidden = false;
    QMetaObject::Connection m_topConnection;
};
