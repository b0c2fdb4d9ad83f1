/*
 * Shows a screen name and the properties passed with it as one centred label, a line for each.
 */
#include "exhibitions/PlaceholderViewController.h"

#include <QLabel>

#include "exhibitions/ExhibitionStyle.h"

PlaceholderViewController::PlaceholderViewController(const QString &screenName, const QVariantMap &properties, QWidget *parent)
    : ViewController(parent)
    , m_screenName(screenName)
    , m_properties(properties)
{
}

void PlaceholderViewController::viewDidLoad()
{
    QStringList lines{m_screenName};
    // The map iterates in key order, so the lines are sorted by key, whatever order they were
    // inserted in. A value with no text form, such as a nested map, leaves nothing after the
    // equals sign.
    for (auto it = m_properties.cbegin(); it != m_properties.cend(); ++it)
        lines << QStringLiteral("%1 = %2").arg(it.key(), it.value().toString());
    m_label = new QLabel(lines.join(QLatin1Char('\n')), this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setFont(ExhibitionStyle::systemFont(15));
    m_label->setStyleSheet(QStringLiteral("color: %1;").arg(ExhibitionStyle::kSecondaryText.name()));
    m_label->setGeometry(rect().adjusted(20, 0, -20, 0));
    m_label->show();
}

void PlaceholderViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // A resize can come before viewDidLoad has made the label.
    if (m_label)
        m_label->setGeometry(rect().adjusted(20, 0, -20, 0));
}
