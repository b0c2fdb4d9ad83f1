#include "cards/CardStyle.h"

#include <QLabel>

#include "core/util/AppConfig.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/TableView.h"

namespace CardStyle {

QFont arial(int pointSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pointSize);
    return font;
}

void fillBackground(QWidget *view, const QColor &colour)
{
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, colour);
    view->setPalette(palette);
}

QLabel *plainLabel(QWidget *parent, const QFont &font, const QColor &colour, Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAlignment(alignment);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QString imageUrl(const QString &path)
{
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
    table->reloadData();
    return table;
}

void styleOrangeButton(QWidget *button)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: rgb(255, 88, 44); color: white; border: none;"
                                         " border-radius: 6px; font-size: 16px; }"));
}

} // namespace CardStyle
