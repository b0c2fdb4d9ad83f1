/*
 * Draws a page whose visible content is one child widget, thrown away and built again whenever its
 * face may have changed. viewDidLoad(), checkAndSetupSubviews() and an addAction() after loading
 * lead to rebuild(), which reads the login flag at that moment and picks the face. Calls from the
 * shell are appended to a log as strings, with an argument after a colon. The logged-out face's
 * buttons push login or phone verification onto the navigation stack.
 */
#include "shell/PlaceholderScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/net/KIVAccountUtilBsn.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/TabBarController.h"
#include "platform/widgets/PlainLabel.h"

namespace {
QString describe(const QVariant &value)
{
    // A type with no string form, such as a nested map, shows its type name instead of an empty
    // value.
    if (value.canConvert<QString>())
        return value.toString();
    return QString::fromLatin1(value.typeName());
}
} // namespace

PlaceholderScreen::PlaceholderScreen(const QString &title, const QVariantMap &properties,
                                                     bool loginDependent, QWidget *parent)
    : ViewController(parent)
    , m_properties(properties)
    , m_loginDependent(loginDependent)
{
    setTitle(title);
    setObjectName(QStringLiteral("placeholder:") + title);
    // A plain child widget does not fill its background by itself; without this the palette colour
    // below would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(247, 247, 247));
    setPalette(p);
    // rebuild() reaches this through layout(), so it has to exist before the first face is built.
    new QVBoxLayout(this);
}

void PlaceholderScreen::viewDidLoad()
{
    rebuild();
}

void PlaceholderScreen::addAction(const QString &title, std::function<void()> action)
{
    // Kept in a list because every rebuild makes the buttons anew. Before loading, storing is
    // enough: viewDidLoad() draws them.
    m_actions.emplace_back(title, std::move(action));
    if (isViewLoaded())
        rebuild();
}

void PlaceholderScreen::checkAndSetupSubviews()
{
    note(QStringLiteral("checkAndSetupSubviews"));
    rebuild();
}

void PlaceholderScreen::networkChanged(ImConnectionState state)
{
    note(QStringLiteral("networkChanged:%1").arg(int(state)));
}

void PlaceholderScreen::isConnect(bool connected)
{
    note(QStringLiteral("isConnect:%1").arg(connected ? 1 : 0));
}

void PlaceholderScreen::setIsInvisible(bool invisible)
{
    note(QStringLiteral("setIsInvisible:%1").arg(invisible ? 1 : 0));
}

// Rebuilt from nothing each time, as the login-dependent pages do.
void PlaceholderScreen::rebuild()
{
    // Deleting null is harmless on the first run. Later the old face takes its labels, buttons and
    // connections with it and leaves the outer layout.
    delete m_face;
    m_face = new QWidget(this);
    auto *column = new QVBoxLayout(m_face);
    column->setAlignment(Qt::AlignCenter);
    // A page that does not depend on login counts as logged in; otherwise only flag value 1 does.
    m_loggedInFace = !m_loginDependent || KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() == 1;

    auto *heading = plainLabel(m_face, title());
    heading->setObjectName(QStringLiteral("placeholderTitle"));
    heading->setAlignment(Qt::AlignCenter);
    QFont font = heading->font();
    font.setPointSize(16);
    heading->setFont(font);
    column->addWidget(heading);

    if (!m_loggedInFace) {
        auto *prompt = plainLabel(m_face, QStringLiteral("登录后即可使用%1").arg(title()));
        prompt->setAlignment(Qt::AlignCenter);
        column->addWidget(prompt);
        auto *login = new QPushButton(QStringLiteral("登录"), m_face);
        login->setObjectName(QStringLiteral("loginButton"));
        QObject::connect(login, &QPushButton::clicked, m_face, [this] { openLogin(); });
        auto *registration = new QPushButton(QStringLiteral("注册"), m_face);
        registration->setObjectName(QStringLiteral("registerButton"));
        QObject::connect(registration, &QPushButton::clicked, m_face, [this] { openRegistration(); });
        column->addWidget(login);
        column->addWidget(registration);
    } else {
        QStringList lines;
        // QVariantMap iterates in key order, so the lines are sorted by key, not by insertion.
        for (auto it = m_properties.cbegin(); it != m_properties.cend(); ++it)
            lines << it.key() + QStringLiteral(": ") + describe(it.value());
        auto *details = plainLabel(m_face, lines.isEmpty() ? QStringLiteral("(待完成)") : lines.join(QLatin1Char('\n')));
        details->setObjectName(QStringLiteral("placeholderProperties"));
        details->setAlignment(Qt::AlignCenter);
        details->setWordWrap(true);
        column->addWidget(details);
        for (const auto &[text, action] : m_actions) {
            auto *button = new QPushButton(text, m_face);
            // The button holds its own copy of the function, since a later addAction() may
            // reallocate m_actions.
            QObject::connect(button, &QPushButton::clicked, m_face, [fn = action] { fn(); });
            column->addWidget(button);
        }
    }
    layout()->addWidget(m_face);
}

void PlaceholderScreen::openLogin()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    // Login gets the tab controller to return to; a page outside a tab controller passes itself.
    ViewController *previous = tabBarController();
    navigation->pushViewController(ShellScreens::login(previous ? previous : this));
}

void PlaceholderScreen::openRegistration()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    navigation->pushViewController(ShellScreens::phoneVerification(1));
}
