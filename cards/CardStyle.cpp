/*
 * Supplies the fonts, colours, labels, headers and table set-up the card screens share. The larger
 * pieces are built from the smaller ones: both header builders use the plain label, and the letter
 * header is a section header with fixed measures. Views made without a parent belong to the caller
 * until they are placed in one.
 */
#include "cards/CardStyle.h"

#include <QLabel>
#include <QPushButton>

#include "core/util/AppConfig.h"
#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/PlainLabel.h"

namespace CardStyle {

QFont arial(int pointSize)
{
    QFont font(QStringLiteral("Arial"));
    // The size is set in pixels despite the parameter's name, so it does not scale with the
    // screen's DPI.
    font.setPixelSize(pointSize);
    return font;
}

void fillBackground(QWidget *view, const QColor &colour)
{
    // A child widget does not paint its palette's window colour unless auto-fill is on.
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, colour);
    view->setPalette(palette);
}

QLabel *plainLabel(QWidget *parent, const QFont &font, const QColor &colour, Qt::Alignment alignment)
{
    auto *label = new ElidedLabel(parent);
    label->setFont(font);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QString imageUrl(const QString &path)
{
    // "img/a.png" is appended to the base address, while "/img/a.png" and "../a.png" give an empty
    // string. Backslashes are refused as well.
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || path.contains(QLatin1String("://"))
        || path.contains(QLatin1String("..")) || path.contains(QLatin1Char('\\')))
        return {};
    return AppConfig::baseUrl() + path;
}

TableView *makeTable(QWidget *screen, bool grouped, TableViewDataSource *dataSource, TableViewDelegate *delegate)
{
    auto *table = new TableView(grouped ? TableView::Style::Grouped : TableView::Style::Plain, screen);
    table->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - 64);
    table->setBackgroundColor(kPageGrey);
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    // The data source and delegate are set before this, so the reload has both to work with.
    table->reloadData();
    return table;
}

QWidget *addRowHeader(const QString &text, int iconX, std::function<void()> action)
{
    const int width = PhoneScreen::width();
    auto *button = new QPushButton;
    button->resize(width, 44);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *icon = new ImageView(button);
    icon->setGeometry(iconX, 12, 20, 20);
    icon->setImage(Resources::image(QStringLiteral("icon_add_orange")));
    // The icon and the label lie on top of the button; letting mouse events through keeps a tap on
    // them a tap on the button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont bold;
    bold.setPixelSize(16);
    bold.setBold(true);
    auto *label = plainLabel(button, bold, kTitleText);
    // Starting at 40, the label ends 22 short of the right edge: on a width of 320 it is 258 wide
    // and ends at 298.
    label->setGeometry(40, 2, width - 62, 40);
    label->setText(text);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The action must not be empty, as calling an empty std::function throws. The connection holds
    // it and goes with the button.
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

QWidget *sectionHeader(const QString &text, int x, int width, int height, int fontSize)
{
    auto *holder = new QWidget;
    holder->resize(PhoneScreen::width(), height);
    fillBackground(holder, kPageGrey);
    QFont font;
    font.setPixelSize(fontSize);
    auto *label = plainLabel(holder, font, kTitleText);
    label->setGeometry(x, 0, width, height);
    label->setText(text);
    return holder;
}

QWidget *letterHeader(const QString &letter)
{
    return sectionHeader(letter, 10, 100, 22, 14);
}

void styleOrangeButton(QWidget *button)
{
    // The selector matches push buttons only, and the colour repeats kOrange's numbers, so both
    // have to change together.
    button->setStyleSheet(QStringLiteral("QPushButton { background: rgb(255, 88, 44); color: white; border: none;"
                                         " border-radius: 6px; font-size: 16px; }"));
}

} // namespace CardStyle
