#include "platform/widgets/WidgetAlertPresenter.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/widgets/KeyModal.h"
#include "platform/widgets/PhoneWindow.h"
#include "platform/widgets/PlainLabel.h"

namespace {

// Alerts and sheets share this name, so openAlerts() finds both.
const char *kOverlayName = "exhAlertOverlay";

// Dims the window and holds the box; swallows touches to what lies below.
class Overlay : public QWidget
{
public:
    explicit Overlay(QWidget *window)
        : QWidget(window)
    {
        setObjectName(QLatin1String(kOverlayName));
        setGeometry(window->rect());
        // The overlay is no part of a layout, so it watches the window to follow its size.
        window->installEventFilter(this);
    }
    // In the order of the titles, so a position here is the index given to onButton.
    QList<QPushButton *> buttons;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // An alpha of 102 out of 255 is 40 percent black.
        p.fillRect(rect(), QColor(0, 0, 0, 102));
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget() && event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        // The event is only observed; returning true would keep the resize from the window itself.
        return false;
    }
};

QWidget *hostWindow()
{
    if (PhoneWindow *w = PhoneWindow::keyWindow())
        return w;
    return QApplication::activeWindow();
}

QPushButton *makeButton(const QString &title, bool bold, const QColor &colour)
{
    // Made without a parent; the layout it is added to hands it to the box or sheet.
    auto *b = new QPushButton(title);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    // Both placeholders are filled in one call: QColor(0, 122, 255) gives #007aff for the first,
    // and the second stays empty for a plain button.
    b->setStyleSheet(QStringLiteral("QPushButton { border: none; border-top: 1px solid #dcdce0; background: white; color: %1; font-size: 17px; %2 }"
                                    "QPushButton:pressed { background: #e8e8e8; }")
                         .arg(colour.name(), bold ? QStringLiteral("font-weight: bold;") : QString()));
    return b;
}

void finish(Overlay *overlay)
{
    // Hidden at once, deleted later: this runs inside the click of a button that is a child of the
    // overlay, and deleting that button during its own signal would crash.
    overlay->hide();
    overlay->deleteLater();
}

} // namespace

void WidgetAlertPresenter::present(AlertRequest request)
{
    QWidget *window = hostWindow();
    if (!window) {
        // No window yet: nothing to show the alert in.
        return;
    }
    auto *overlay = new Overlay(window);
    auto *box = new QWidget(overlay);
    box->setObjectName(QStringLiteral("alertBox"));
    box->setStyleSheet(QStringLiteral("#alertBox { background: white; border-radius: 8px; }"));
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->setSpacing(8);
    if (!request.title.isEmpty()) {
        auto *title = plainLabel(nullptr, request.title);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: bold; padding: 0 12px;"));
        layout->addWidget(title);
    }
    if (!request.message.isEmpty()) {
        auto *message = plainLabel(nullptr, request.message);
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        message->setStyleSheet(QStringLiteral("font-size: 14px; padding: 0 12px;"));
        layout->addWidget(message);
    }
    QList<QLineEdit *> fields;
    for (const QString &placeholder : request.textFieldPlaceholders) {
        auto *field = new QLineEdit;
        field->setPlaceholderText(placeholder);
        if (request.secureTextEntry)
            field->setEchoMode(QLineEdit::Password);
        field->setStyleSheet(QStringLiteral("margin: 0 12px; padding: 4px; border: 1px solid #ccc;"));
        layout->addWidget(field);
        fields << field;
    }
    layout->addSpacing(8);
    // Two buttons stand side by side in a row of their own; any other number stack.
    const bool sideBySide = request.buttons.size() == 2;
    QHBoxLayout *row = nullptr;
    if (sideBySide) {
        row = new QHBoxLayout;
        row->setSpacing(0);
    }
    // One shared copy of the callback serves all the buttons and lives as long as their
    // connections.
    const auto callback = std::make_shared<std::function<void(int, const QStringList &)>>(request.onButton);
    for (int i = 0; i < request.buttons.size(); ++i) {
        // With two or more buttons the first is the cancel button and is set in bold; a lone
        // button stays plain.
        const bool cancel = i == 0 && request.buttons.size() >= 2;
        QPushButton *b = makeButton(request.buttons.at(i), cancel, QColor(0, 122, 255));
        overlay->buttons << b;
        // The texts are read while the fields are sure to exist. The overlay closes before the
        // callback, so a new alert opened from there does not lie under this one.
        QObject::connect(b, &QPushButton::clicked, overlay, [overlay, fields, callback, i] {
            QStringList texts;
            for (QLineEdit *f : fields)
                texts << f->text();
            finish(overlay);
            if (*callback)
                (*callback)(i, texts);
        });
        if (sideBySide)
            row->addWidget(b);
        else
            layout->addWidget(b);
    }
    // The row gets its place only now, below the title, message and fields; its buttons become
    // children of the box at this point.
    if (sideBySide)
        layout->addLayout(row);
    // Leaves at least 20 points on each side: a window 320 wide gives a box of 270, one 300 wide a
    // box of 260.
    const int w = qMin(270, window->width() - 40);
    box->setFixedWidth(w);
    // The width has to be fixed first, since the height of the wrapped labels depends on it, and
    // the height is needed to centre the box.
    box->adjustSize();
    box->move((window->width() - w) / 2, (window->height() - box->height()) / 2);
    // Escape is the cancel button, the first; Return the last. A lone button is both.
    KeyModal::Actions keys;
    if (!overlay->buttons.isEmpty()) {
        QPushButton *cancel = overlay->buttons.first();
        QPushButton *accept = overlay->buttons.last();
        // The keys click the real buttons, so they collect the field texts and close the overlay
        // just as a tap does.
        keys.cancel = [cancel] { cancel->click(); };
        keys.accept = [accept] { accept->click(); };
    }
    KeyModal::hold(overlay, std::move(keys));
    overlay->show();
    overlay->raise();
    if (!fields.isEmpty())
        fields.first()->setFocus();
}

QList<QWidget *> WidgetAlertPresenter::openAlerts(QWidget *window)
{
    QList<QWidget *> out;
    if (!window)
        return out;
    // An answered overlay stays a child until it is deleted, so the hidden ones are skipped.
    for (QWidget *w : window->findChildren<QWidget *>(QLatin1String(kOverlayName), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            out << w;
    return out;
}

bool WidgetAlertPresenter::tapButton(QWidget *overlay, int buttonIndex)
{
    auto *o = dynamic_cast<Overlay *>(overlay);
    // Refuses a widget that is not an Overlay, null included, and an index outside its buttons.
    if (!o || buttonIndex < 0 || buttonIndex >= o->buttons.size())
        return false;
    o->buttons.at(buttonIndex)->click();
    return true;
}

QStringList ActionSheetRequest::buttonTitles() const
{
    QStringList out;
    // Empty titles take no index. With "Delete", then "Copy" and "Move", then "Cancel", the
    // indexes are 0 to 3; without "Delete", "Copy" is 0.
    if (!destructiveTitle.isEmpty())
        out << destructiveTitle;
    out << otherTitles;
    if (!cancelTitle.isEmpty())
        out << cancelTitle;
    return out;
}

int ActionSheetRequest::cancelIndex() const
{
    // Cancel is the last title when there is one; -1 says there is none and matches no button in
    // the loop of present().
    return cancelTitle.isEmpty() ? -1 : int(buttonTitles().size()) - 1;
}

bool RecordingActionSheetPresenter::answer(int buttonIndex)
{
    if (m_shown.empty())
        return false;
    // Taken out and removed before the callback runs, because the callback may present another
    // sheet and so change the list.
    auto request = m_shown.back();
    m_shown.pop_back();
    if (request.onButton)
        request.onButton(buttonIndex);
    return true;
}

void WidgetActionSheetPresenter::present(ActionSheetRequest request)
{
    QWidget *window = hostWindow();
    // Without a window the request is dropped and onButton is not called.
    if (!window)
        return;
    auto *overlay = new Overlay(window);
    auto *sheet = new QWidget(overlay);
    sheet->setObjectName(QStringLiteral("sheet"));
    sheet->setStyleSheet(QStringLiteral("#sheet { background: #e6e6ea; }"));
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (!request.title.isEmpty()) {
        auto *title = plainLabel(nullptr, request.title);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("background: white; color: #888; font-size: 13px; padding: 12px;"));
        layout->addWidget(title);
    }
    const QStringList titles = request.buttonTitles();
    const int cancel = request.cancelIndex();
    const auto callback = std::make_shared<std::function<void(int)>>(request.onButton);
    for (int i = 0; i < titles.size(); ++i) {
        // The first title is the destructive one only if such a title was given; otherwise index 0
        // is an ordinary entry.
        const bool destructive = i == 0 && !request.destructiveTitle.isEmpty();
        if (i == cancel)
            layout->addSpacing(6);
        QPushButton *b = makeButton(titles.at(i), i == cancel, destructive ? QColor(255, 59, 48) : QColor(0, 122, 255));
        overlay->buttons << b;
        QObject::connect(b, &QPushButton::clicked, overlay, [overlay, callback, i] {
            finish(overlay);
            if (*callback)
                (*callback)(i);
        });
        layout->addWidget(b);
    }
    sheet->setFixedWidth(window->width());
    sheet->adjustSize();
    // Sits on the window's lower edge: a sheet 150 high in a window of 568 starts at y 418. The
    // height is valid only after adjustSize().
    sheet->move(0, window->height() - sheet->height());
    // Escape is the cancel entry; no entry is the default one.
    KeyModal::Actions keys;
    if (cancel >= 0) {
        QPushButton *cancelButton = overlay->buttons.at(cancel);
        keys.cancel = [cancelButton] { cancelButton->click(); };
    }
    KeyModal::hold(overlay, std::move(keys));
    overlay->show();
    overlay->raise();
}

namespace {
std::shared_ptr<ActionSheetPresenter> &sheetSlot()
{
    // Until install() is called, sheets are only recorded, not shown.
    static std::shared_ptr<ActionSheetPresenter> presenter = std::make_shared<RecordingActionSheetPresenter>();
    return presenter;
}
} // namespace

ActionSheetPresenter &ActionSheets::presenter()
{
    return *sheetSlot();
}

void ActionSheets::install(std::shared_ptr<ActionSheetPresenter> presenter)
{
    // The slot must not be given null, as presenter() dereferences it. The former presenter may be
    // destroyed here, so references from presenter() should not be kept across this call.
    sheetSlot() = std::move(presenter);
}
