/*
 * Builds a white page that lists a screen's name and the properties it was opened with as centred
 * lines of text. The constructor keeps copies of both and picks the title, and viewDidLoad later
 * makes the labels from those copies, so nothing is added to the page before it loads.
 */
#include "platform/widgets/PlaceholderViewController.h"

#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/widgets/PlainLabel.h"

namespace {
// Maps and lists become compact JSON, because toString() would give an empty text for them. A
// value with no text form, such as a callback, shows its type name instead.
QString describe(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::QVariantMap || type == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    if (value.canConvert<QString>())
        return value.toString();
    return QString::fromLatin1(value.typeName());
}
} // namespace

PlaceholderViewController::PlaceholderViewController(const QString &screenName, const QVariantMap &properties,
                                                     QWidget *parent)
    : ViewController(parent)
    , m_screenName(screenName)
    , m_properties(properties)
{
    // A page opened with a title of its own shows it, as the real screen would.
    setTitle(properties.value(QStringLiteral("webTitle"), properties.value(QStringLiteral("title"), screenName)).toString());
    setObjectName(QStringLiteral("placeholder:") + screenName);
}

void PlaceholderViewController::viewDidLoad()
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *heading = plainLabel(this, m_screenName);
    heading->setObjectName(QStringLiteral("placeholderName"));
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    font.setPixelSize(17);
    font.setBold(true);
    heading->setFont(font);
    // This stretch and the one after the loop share the spare height, which keeps the lines in the
    // middle of the page.
    layout->addStretch();
    layout->addWidget(heading);
    // QVariantMap runs in key order, so the lines are sorted by property name.
    for (auto it = m_properties.cbegin(); it != m_properties.cend(); ++it) {
        // Property values can be texts from the back end.
        auto *line = plainLabel(this, it.key() + QStringLiteral(" = ") + describe(it.value()));
        line->setWordWrap(true);
        line->setAlignment(Qt::AlignCenter);
        layout->addWidget(line);
    }
    layout->addStretch();
}
