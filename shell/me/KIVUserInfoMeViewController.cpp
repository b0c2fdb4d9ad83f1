/*
 * Shows the user's card as a table of twelve rows, lets the user edit it and sends it back.
 * fillFields copies meUserInfo into m_values, the cells are built from m_values, and the editors
 * write typing back there, so a reload can rebuild the rows without losing text. m_editFlag
 * decides whether editors are enabled and the button bars appear. Saving sends m_values and the
 * chosen sex in one form, then tells the delegate and pops the screen. A picked avatar is uploaded
 * at once, while a photographed card only fills m_values and still has to be saved.
 */
#include "shell/me/KIVUserInfoMeViewController.h"

#include "core/util/ImageExtend.h"

#include <algorithm>
#include <iterator>

#include <QDebug>
#include <QFontMetrics>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/net/SessionKeys.h"
#include "core/util/AppConfig.h"
#include "platform/Alerts.h"
#include "platform/UserDefaults.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/NavigationController.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "shell/me/KIVMyQRCodeViewController.h"
#include "shell/me/MeDelegates.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/ScreenRegistry.h"
#include "core/util/QrPayload.h"
#include "platform/widgets/PlainLabel.h"

namespace {
using Field = KIVUserInfoMeViewController::Field;
// These two texts are also the state: m_sexShown and m_selectedSex hold one of them, and the icon,
// the picker and the saved form compare against kFemale. A changed text must stay the same in all
// these places, which is why they share the constants.
const QString kFemale = QStringLiteral("女");
const QString kMale = QStringLiteral("男");

struct Row
{
    QString caption;
    // Empty for a row that has no text editor; cellForRow draws such a row in a case of its own.
    std::optional<Field> field;
};

// The twelve rows in order; rows 0, 3 and 4 (avatar, QR code, sex) have no text field.
const std::array<Row, 12> &rows()
{
    // The position in this array is the table's row number, and other methods use those numbers
    // directly: heightForRow 1 and 10, regrowRow 1 and 10, cellForRow and didSelectRow 0, 3 and 4.
    // Moving or inserting a row means changing them all.
    static const std::array<Row, 12> r{{
        {QStringLiteral("头像"), {}},
        {QStringLiteral("企业"), Field::Company},
        {QStringLiteral("姓名"), Field::Name},
        {QStringLiteral("我的二维码"), {}},
        {QStringLiteral("性别"), {}},
        {QStringLiteral("职务"), Field::Duty},
        {QStringLiteral("手机"), Field::Phone},
        {QStringLiteral("座机"), Field::Tel},
        {QStringLiteral("传真"), Field::Fax},
        {QStringLiteral("邮箱"), Field::Email},
        {QStringLiteral("地址"), Field::Address},
        {QStringLiteral("网址"), Field::Web},
    }};
    return r;
}

QString sexText(int sex)
{
    // Zero is female and any other number male, so a record with sex 2 shows as 男.
    // netRequestUpdateMyInfo maps the text back to 0 or 1, so that record would be saved as 1.
    return sex == 0 ? kFemale : kMale;
}

// Puts the entries one after another with no separator, so "ab" and "cd" give "abcd". A missing
// list gives an empty string.
QString joined(const std::optional<QJsonArray> &list)
{
    QString out;
    if (list)
        for (const QJsonValue &v : *list)
            out += v.isString() ? v.toString() : QString::number(v.toDouble());
    return out;
}

// Sizes are in pixels because the cells are laid out with fixed pixel geometry. textHeight and the
// multi-line editors must both use size 15, or the measured height no longer fits the text shown.
QFont arial(int pixelSize)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    return font;
}

void showAlert(const QString &message)
{
    AlertRequest request;
    request.title = QStringLiteral("提示");
    request.message = message;
    request.buttons = {QStringLiteral("好的")};
    Alerts::presenter().present(std::move(request));
}
} // namespace

KIVUserInfoMeViewController::KIVUserInfoMeViewController(QWidget *parent)
    : ViewController(parent)
{
}

KIVUserInfoMeViewController::~KIVUserInfoMeViewController() = default;

bool KIVUserInfoMeViewController::companyFieldsLocked()
{
    // This looks for the digit 2 anywhere in the stored type, not for an exact match: "2" and
    // "1,2" both lock the company fields, "1" and an empty value do not.
    return UserDefaults::standard().stringForKey(SessionKeys::kLoginUserEEType).contains(QLatin1Char('2'));
}

void KIVUserInfoMeViewController::viewDidLoad()
{
    m_hud.style = ProgressHud::Style::Light;
    MeHud::fillBackground(this, Qt::white);

    BarButtonItem edit;
    edit.title = QStringLiteral("编辑");
    edit.action = [this] { rightBBIClicked(); };

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, PhoneScreen::width(), PhoneScreen::height() - 64);
    m_tableView->setBackgroundColor(QColor(247, 247, 247));
    // Only this branch adds the edit button and fills the values, so with another operationFlag
    // the table starts without the user's data and offers no way into edit mode.
    if (operationFlag == 1) {
        setTitle(QStringLiteral("名片信息"));
        m_editFlag = 0;
        setRightBarButtonItem(edit);
        fillFields();
    } else {
        setTitle(QStringLiteral("名片信息"));
    }
    // Set after fillFields, so that the rows are first asked for when the values are there.
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // Built after the table, because a later sibling widget is stacked above an earlier one and
    // the picker has to cover the lower rows.
    buildPickerView();
}

void KIVUserInfoMeViewController::fillFields()
{
    // With no user record the default one is used, which overwrites the earlier values instead of
    // leaving them on screen.
    const UserDetail me = meUserInfo.value_or(UserDetail());
    m_values[Field::Name] = me.realname;
    m_values[Field::Duty] = me.title;
    m_values[Field::Company] = me.org;
    m_values[Field::Phone] = me.mobile;
    m_values[Field::Email] = me.email;
    m_values[Field::Address] = me.address;
    m_values[Field::Tel] = me.tel;
    m_values[Field::Fax] = me.fax;
    m_values[Field::Web] = me.web;
    m_sexShown = sexText(me.sex);
    m_avatarUrlSeg = me.avatar;
}

QString KIVUserInfoMeViewController::fieldText(Field field) const
{
    return m_values.value(field);
}

void KIVUserInfoMeViewController::setFieldText(Field field, const QString &text)
{
    m_values[field] = text;
    // The editors hold a copy of the text, so a value set from code shows only after a reload.
    // Before viewDidLoad there is no table yet and the value simply waits in m_values.
    if (m_tableView)
        m_tableView->reloadData();
}

bool KIVUserInfoMeViewController::isFieldEditable(Field field) const
{
    if (!m_editFlag)
        return false;
    // The lock is checked only for these three fields and only in edit mode; outside it every
    // field is read-only whatever the user type.
    if (field == Field::Company || field == Field::Address || field == Field::Web)
        return !companyFieldsLocked();
    return true;
}

int KIVUserInfoMeViewController::textHeight(const QString &text) const
{
    const QFontMetrics metrics(arial(15));
    // The width must equal that of the multi-line editor in fieldEditor, also screen width minus
    // 95. On a screen 375 wide, both wrap at 280.
    return metrics.boundingRect(QRect(0, 0, PhoneScreen::width() - 95, 2000), Qt::TextWrapAnywhere, text).height();
}

double KIVUserInfoMeViewController::heightForRow(TableView *, const IndexPath &indexPath)
{
    switch (indexPath.row) {
    case 0:
        return 100;
    case 1:
        // The 30 is room around the text, of which cellForRow takes 10 off again for the editor. A
        // text height of 36 gives a row of 66 and an editor of 56; a text height of 17 gives only
        // 47, so the row is raised to 50.
        return std::max(50, textHeight(m_values.value(Field::Company)) + 30);
    case 10:
        return std::max(50, textHeight(m_values.value(Field::Address)) + 30);
    default:
        return 50;
    }
}

QWidget *KIVUserInfoMeViewController::fieldEditor(Field field, QWidget *parent, int y, int height)
{
    const int w = PhoneScreen::width();
    const bool editable = isFieldEditable(field);
    // Company and address can run over several lines, so they get a plain text editor whose row
    // grows with the text. The other fields get a single-line editor in a row of fixed height 50.
    if (field == Field::Company || field == Field::Address) {
        auto *view = plainTextView(parent, m_values.value(field));
        view->setObjectName(editorName(field));
        view->setGeometry(70, y, w - 95, height);
        view->setFont(arial(15));
        view->setReadOnly(!editable);
        view->setEnabled(editable);
        view->setFrameShape(QFrame::NoFrame);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->document()->setDefaultTextOption(QTextOption(Qt::AlignRight));
        QObject::connect(view, &QPlainTextEdit::textChanged, view, [this, view, field] {
            // The old height has to be taken before the new text is stored, since both
            // measurements read the same entry of m_values.
            const int before = textHeight(m_values.value(field));
            m_values[field] = view->toPlainText();
            // A reload replaces this editor, so it waits for the event loop instead of running
            // inside the editor's own signal. The cursor position is taken now because the new
            // editor starts without it. Typing that does not change the height causes no reload.
            if (textHeight(m_values.value(field)) != before)
                QTimer::singleShot(0, this, [this, field, cursor = view->textCursor().position()] { regrowRow(field, cursor); });
        });
        return view;
    }
    auto *edit = new QLineEdit(m_values.value(field), parent);
    edit->setObjectName(editorName(field));
    edit->setGeometry(70, 0, w - 100, 50);
    edit->setFont(arial(18));
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFrame(false);
    edit->setEnabled(editable);
    edit->setStyleSheet(QStringLiteral("color: #555555; background: transparent;"));
    // Storing each edit at once matters because a reload, such as one after the sex is chosen or a
    // row grows, builds the editor anew from m_values.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [this, field](const QString &text) { m_values[field] = text; });
    QObject::connect(edit, &QLineEdit::returnPressed, edit, [this, field] { focusAfter(field); });
    return edit;
}

TableViewCell *KIVUserInfoMeViewController::cellForRow(TableView *, const IndexPath &indexPath)
{
    const int w = PhoneScreen::width();
    // The clamp keeps at() from throwing on a row outside 0 to 11. The switch below still uses the
    // unclamped row.
    const Row &row = rows().at(size_t(std::clamp(indexPath.row, 0, 11)));
    auto *cell = new TableViewCell;
    QWidget *content = cell->contentView();
    auto *caption = plainLabel(content, row.caption);
    caption->setFont(arial(18));
    caption->setWordWrap(true);
    caption->setGeometry(15, 0, 50, 50);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);

    switch (indexPath.row) {
    case 0: {
        caption->setGeometry(15, 35, 50, 30);
        auto *avatar = new ImageView(content);
        avatar->setObjectName(QStringLiteral("avatarIV"));
        avatar->setGeometry(w - 110, 10, 80, 80);
        const QImage placeholder = Resources::image(QStringLiteral("icon_user_default"));
        avatar->setImage(placeholder);
        // The avatar is stored as a path, which is appended to the base URL. Without one the
        // placeholder set above stays.
        if (!m_avatarUrlSeg.isEmpty())
            avatar->setImageWithUrl(AppConfig::baseUrl() + m_avatarUrlSeg, placeholder);
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
        break;
    }
    case 3: {
        caption->setGeometry(15, 0, 150, 50);
        caption->setWordWrap(false);
        auto *mark = new ImageView(content);
        mark->setGeometry(w - 50, 15, 20, 20);
        mark->setImage(Resources::image(QStringLiteral("icon_qrcode_orange")));
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
        cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
        break;
    }
    case 4: {
        auto *value = plainLabel(content, m_sexShown);
        value->setObjectName(QStringLiteral("sexValueLabel"));
        value->setFont(arial(18));
        value->setGeometry(w - 50, 0, 30, 50);
        auto *icon = new ImageView(content);
        icon->setGeometry(w - 80, 15, 20, 20);
        icon->setImage(Resources::image(m_sexShown == kFemale ? QStringLiteral("icon_sex_female") : QStringLiteral("icon_sex_male")));
        // The arrow and the grey selection appear only when a tap would open the picker;
        // didSelectRow tests the same flag.
        if (m_editFlag) {
            cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
            cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
        }
        break;
    }
    default:
        if (row.field) {
            const int height = int(heightForRow(nullptr, indexPath));
            fieldEditor(*row.field, content, 5, height - 10);
        }
        break;
    }
    return cell;
}

QString KIVUserInfoMeViewController::editorName(Field field)
{
    // Ties fieldEditor, which names the widget, to editorOf, which searches by that name. A field
    // with the number 3 gives "field3".
    return QStringLiteral("field%1").arg(int(field));
}

void KIVUserInfoMeViewController::focusAfter(Field field)
{
    // The order of the return key; the web address is the last field and keeps the focus.
    static const Field order[] = {Field::Name, Field::Duty, Field::Phone, Field::Tel, Field::Fax, Field::Email, Field::Address};
    // Company and Web are not in the list, so the search ends at the end and nothing moves;
    // Address is found but has no successor. After Name comes Duty, which means scrolling from row
    // 2 to row 5, past the QR code and sex rows.
    const auto it = std::find(std::begin(order), std::end(order), field);
    if (it == std::end(order) || it + 1 == std::end(order))
        return;
    const Field next = *(it + 1);
    for (int row = 0; row < int(rows().size()); ++row)
        if (rows().at(size_t(row)).field == next)
            m_tableView->scrollToRow({0, row});
    // No editor is found when the next field is locked: return in Email then scrolls to the
    // address row but leaves the focus where it was.
    if (QWidget *editor = editorOf(next))
        editor->setFocus(Qt::TabFocusReason);
}

void KIVUserInfoMeViewController::regrowRow(Field field, int cursorPosition)
{
    // The table lays rows out again only on a reload; the typing goes on in the new editor.
    m_tableView->reloadData();
    // Only the two multi-line fields get here, so anything that is not Company is the address in
    // row 10.
    m_tableView->scrollToRow({0, field == Field::Company ? 1 : 10});
    if (auto *view = qobject_cast<QPlainTextEdit *>(editorOf(field))) {
        view->setFocus(Qt::OtherFocusReason);
        QTextCursor cursor = view->textCursor();
        // QTextCursor does not accept a position beyond the text, so the old position is limited
        // to the new editor's length.
        cursor.setPosition(std::min(cursorPosition, int(view->toPlainText().size())));
        view->setTextCursor(cursor);
    }
}

QWidget *KIVUserInfoMeViewController::editorOf(Field field) const
{
    if (!m_tableView)
        return nullptr;
    // Cells of an earlier reload may still wait for deletion; only a shown one counts.
    for (QWidget *editor : m_tableView->findChildren<QWidget *>(editorName(field)))
        if (editor->isVisibleTo(m_tableView) && editor->isEnabled())
            return editor;
    return nullptr;
}

QWidget *KIVUserInfoMeViewController::editButtonBar(const QString &title, void (KIVUserInfoMeViewController::*action)())
{
    // Outside edit mode there is no bar at all, so a change of m_editFlag needs a reload to add or
    // remove the buttons.
    if (!m_editFlag)
        return nullptr;
    auto *bar = new QWidget;
    bar->resize(PhoneScreen::width(), 70);
    auto *button = new QPushButton(title, bar);
    button->setGeometry(10, 15, PhoneScreen::width() - 20, 40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: rgb(255, 88, 44); color: white; border-radius: 6px; }"));
    // The header and the footer share this builder and differ only in the title and the member
    // function called here.
    QObject::connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    return bar;
}

QWidget *KIVUserInfoMeViewController::viewForHeader(TableView *, int)
{
    return editButtonBar(QStringLiteral("拍名片自动完善信息"), &KIVUserInfoMeViewController::cardAction);
}

QWidget *KIVUserInfoMeViewController::viewForFooter(TableView *, int)
{
    return editButtonBar(QStringLiteral("保 存"), &KIVUserInfoMeViewController::finishBtnClicked);
}

void KIVUserInfoMeViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // The avatar can be changed without edit mode, since it has its own upload and does not go
    // through the save button.
    if (indexPath.row == 0) {
        m_imageOperationFlag = 0;
        // The picker may answer after this screen is gone; the QPointer is then null and the
        // picture is dropped.
        QPointer<KIVUserInfoMeViewController> self(this);
        ImagePicker::pick(this, ImagePicker::Source::PhotoLibrary, [self](const QImage &image) {
            if (self)
                self->uploadHeadIconWithImage(normalizedImage(image));
        });
    } else if (indexPath.row == 3) {
        auto *screen = new KIVMyQRCodeViewController;
        const UserDetail me = meUserInfo.value_or(UserDetail());
        // Two different ids: lId takes the id of the user's card, userId that of the user record.
        screen->lId = me.usercard_id;
        screen->userId = me.lId;
        screen->actionId = QrPayload::PersonCard;
        screen->myTitle = QStringLiteral("我的二维码");
        screen->tipTitle = QStringLiteral("扫描二维码，互相交换名片");
        if (NavigationController *nav = navigationController())
            nav->pushViewController(screen, true);
        else
            screen->deleteLater();
    } else if (indexPath.row == 4 && m_editFlag) {
        m_myPickerView->show();
        m_myPickerView->raise();
    }
    table->reloadData();
}

void KIVUserInfoMeViewController::rightBBIClicked()
{
    BarButtonItem item;
    if (m_editFlag == 0) {
        m_editFlag = 1;
        item.title = QStringLiteral("取消");
        fillFields();
        // The form sends m_selectedSex, not m_sexShown. Without this line, saving without opening
        // the picker would send an earlier choice instead of the sex shown.
        m_selectedSex = m_sexShown;
    } else {
        m_editFlag = 0;
        item.title = QStringLiteral("编辑");
        // Hidden directly and not through hideMyPickerView, which would take over the choice on
        // cancelling.
        if (m_myPickerView)
            m_myPickerView->hide();
    }
    item.action = [this] { rightBBIClicked(); };
    setRightBarButtonItem(item);
    m_tableView->reloadData();
}

void KIVUserInfoMeViewController::buildPickerView()
{
    const int w = PhoneScreen::width();
    const int h = PhoneScreen::height();
    m_myPickerView = new QWidget(this);
    m_myPickerView->setObjectName(QStringLiteral("myPickerView"));
    m_myPickerView->setAttribute(Qt::WA_StyledBackground);
    // The selector names the widget, so the white background does not spread to the buttons inside
    // it.
    m_myPickerView->setStyleSheet(QStringLiteral("#myPickerView { background: white; }"));
    // Covers the lower two fifths of the screen. With a height of 800 it starts at 480 and is 320
    // high; the two choices are 80 high each, at 30 and 110, below the 完成 button.
    m_myPickerView->setGeometry(0, int(0.6 * h), w, int(0.4 * h));
    int y = 30;
    for (const QString &choice : {kMale, kFemale}) {
        auto *option = new QPushButton(choice, m_myPickerView);
        option->setGeometry(0, y, w, h / 10);
        option->setFlat(true);
        QObject::connect(option, &QPushButton::clicked, this, [this, choice] { chooseSex(choice); });
        y += h / 10;
    }
    auto *done = new QPushButton(QStringLiteral("完成"), m_myPickerView);
    done->setGeometry(w - 65, 0, 55, 30);
    done->setStyleSheet(QStringLiteral("QPushButton { color: blue; background: white; border: none; }"));
    QObject::connect(done, &QPushButton::clicked, this, [this] { hideMyPickerView(); });
    m_myPickerView->hide();
}

bool KIVUserInfoMeViewController::isPickerShown() const
{
    // isHidden tells whether the picker itself was hidden, so the answer does not depend on the
    // window being on screen.
    return m_myPickerView && !m_myPickerView->isHidden();
}

void KIVUserInfoMeViewController::chooseSex(const QString &sex)
{
    // Only remembers the choice; the row changes when 完成 calls hideMyPickerView. Any other text is
    // ignored.
    if (sex == kMale || sex == kFemale)
        m_selectedSex = sex;
}

void KIVUserInfoMeViewController::hideMyPickerView()
{
    m_myPickerView->hide();
    m_sexShown = m_selectedSex;
    m_tableView->reloadData();
}

bool KIVUserInfoMeViewController::validateTextValues()
{
    QString message;
    // Both checks run before the alert, so a form lacking phone and name gets one message with two
    // lines.
    if (m_values.value(Field::Phone).isEmpty())
        message += QStringLiteral("手机号码不能为空\n");
    if (m_values.value(Field::Name).isEmpty())
        message += QStringLiteral("姓名不能为空\n");
    if (message.isEmpty())
        return true;
    showAlert(message);
    return false;
}

void KIVUserInfoMeViewController::finishBtnClicked()
{
    if (operationFlag != 0 && validateTextValues())
        netRequestUpdateMyInfo();
}

void KIVUserInfoMeViewController::netRequestUpdateMyInfo()
{
    // All fields are sent, changed or not, and the id is 0 when there is no user record.
    const HttpParams form{
        {QStringLiteral("p.myinfo.id"), QString::number(meUserInfo ? meUserInfo->lId : 0)},
        {QStringLiteral("p.myinfo.realname"), m_values.value(Field::Name)},
        {QStringLiteral("p.myinfo.title"), m_values.value(Field::Duty)},
        {QStringLiteral("p.myinfo.org"), m_values.value(Field::Company)},
        {QStringLiteral("p.myinfo.mobile"), m_values.value(Field::Phone)},
        {QStringLiteral("p.myinfo.email"), m_values.value(Field::Email)},
        {QStringLiteral("p.myinfo.address"), m_values.value(Field::Address)},
        {QStringLiteral("p.myinfo.fax"), m_values.value(Field::Fax)},
        {QStringLiteral("p.myinfo.tel"), m_values.value(Field::Tel)},
        {QStringLiteral("p.myinfo.web"), m_values.value(Field::Web)},
        {QStringLiteral("p.myinfo.sex"), m_selectedSex == kFemale ? 0 : 1},
    };
    QPointer<KIVUserInfoMeViewController> self(this);
    HttpUtil::sharedManager().updateMyInfo(form, [self](HttpOperation *, const QJsonObject &reply) {
        qDebug() << "updateMyInfo response code" << replyCode(reply);
        if (!self)
            return;
        if (replyCode(reply) != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(replyCode(reply), replyDesc(reply));
            return;
        }
        // The delegate is told before the pop, while this screen is still in place. meUserInfo is
        // not updated here; the profile screen loads the data again when told.
        if (self->delegate)
            self->delegate->updateUserInfoMeSuccess();
        if (NavigationController *nav = self->navigationController())
            nav->popViewController(true);
    });
}

QImage KIVUserInfoMeViewController::normalizedImage(const QImage &image)
{
    // The picker reads files with their orientation applied, so what arrives is upright.
    return image;
}

void KIVUserInfoMeViewController::uploadHeadIconWithImage(const QImage &image)
{
    const QByteArray png = UIImageExt::encoded(image, "PNG");

    QPointer<ProgressHud> hud = MeHud::prototypeHUD(this, m_hud, QStringLiteral("正在上传头像..."));
    hud->setMode(ProgressHud::Mode::Determinate);
    QPointer<KIVUserInfoMeViewController> self(this);
    // The result mark is shown on the HUD's parent, kept separately because the HUD may be gone by
    // the time the reply comes.
    QPointer<QWidget> host = hud->parentWidget();
    HttpOperation *operation = HttpUtil::sharedManager().updateHeadIcon(
        {}, [png](MultipartFormData &form) { form.appendPicture(png); },
        [self, hud, host](HttpOperation *, const QJsonObject &reply) {
            if (hud)
                hud->hide(true, MeHud::kReplyDismissMs);
            const int code = replyCode(reply);
            if (code != kReplyCodeSuccess) {
                // Comes before the test of self, so the user learns of a failed upload even after
                // leaving the screen.
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                return;
            }
            const QString path = reply.value(QStringLiteral("data")).toString();
            if (path.isEmpty())
                return;
            qDebug().noquote() << "上传完成 ===" << path;
            if (host) {
                ProgressHud *done = ProgressHud::showHudAddedTo(host, true);
                done->setMode(ProgressHud::Mode::SuccessMark);
                done->setSquare(true);
                done->setLabelText(QStringLiteral("上传完成!"));
                done->hide(true, MeHud::kMarkDismissMs);
            }
            if (!self)
                return;
            self->m_avatarUrlSeg = path;
            // The record is updated as well, because fillFields copies the avatar from it and
            // would bring back the old picture at the next edit.
            if (self->meUserInfo)
                self->meUserInfo->avatar = path;
            if (self->delegate)
                self->delegate->updateHeadIconSuccess(path);
            self->m_tableView->reloadData();
        },
        [hud, host](HttpOperation *, const HttpError &error) {
            qDebug().noquote() << "上传失败->" << error.message;
            if (hud)
                hud->hide(true, MeHud::kReplyDismissMs);
            if (host) {
                ProgressHud *failed = ProgressHud::showHudAddedTo(host, true);
                failed->setMode(ProgressHud::Mode::ErrorMark);
                failed->setSquare(true);
                failed->setLabelText(QStringLiteral("上传失败!"));
                failed->hide(true, MeHud::kMarkDismissMs);
            }
        });
    if (operation)
        operation->setUploadProgressHandler([hud](qint64, qint64 written, qint64 expected) {
            // An unknown or zero total would make the division meaningless. With 50 of 200 bytes
            // written the bar stands at 0.25.
            if (hud && expected > 0)
                hud->setProgress(double(written) / double(expected));
        });
}

void KIVUserInfoMeViewController::cardAction()
{
    m_imageOperationFlag = 1;
    QPointer<KIVUserInfoMeViewController> self(this);
    ImagePicker::pick(this, ImagePicker::Source::Camera, [self](const QImage &image) {
        if (!self)
            return;
        self->netRequestAddContactsCard(UIImageExt::encoded(image, "JPEG", 50));
    });
}

void KIVUserInfoMeViewController::netRequestAddContactsCard(const QByteArray &jpeg)
{
    m_ringHUD = MeHud::prototypeHUD(this, m_hud, QStringLiteral("上传中..."));
    m_ringHUD->setMode(ProgressHud::Mode::Determinate);
    m_ringHUD->setDetailsLabelText(QStringLiteral("0% 完成"));
    QPointer<KIVUserInfoMeViewController> self(this);
    // The callbacks keep their own pointer to this HUD, so a later upload that replaces m_ringHUD
    // does not get this one's result.
    QPointer<ProgressHud> ring = m_ringHUD;
    const auto finish = [ring](const QString &text, ProgressHud::Mode mode) {
        if (!ring)
            return;
        ring->setLabelText(text);
        ring->setDetailsLabelText(QString());
        ring->setMode(mode);
        ring->hide(true, MeHud::kReplyDismissMs);
    };
    HttpOperation *operation = HttpUtil::sharedManager().addContactsCard(
        {{QStringLiteral("p.int1"), QStringLiteral("3")}}, [jpeg](MultipartFormData &form) { form.appendPicture(jpeg); },
        [self, ring, finish](HttpOperation *, const QJsonObject &reply) {
            const int code = replyCode(reply);
            if (code != kReplyCodeSuccess) {
                // Hidden without a closing text, since the alert that follows tells the user what
                // went wrong.
                if (ring)
                    ring->hide(false);
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                return;
            }
            if (!reply.contains(QStringLiteral("data")) || reply.value(QStringLiteral("data")).isNull()) {
                if (ring)
                    ring->hide(false);
                return;
            }
            qDebug().noquote() << "上传完成 === code" << replyCode(reply);
            finish(QStringLiteral("上传成功"), ProgressHud::Mode::SuccessMark);
            if (!self)
                return;
            const std::optional<ContactsCardDetail> card = UtilBsn::sharedUtilBsn().getContactsCardInfoWithResponseObject(reply);
            // The card replaces all nine text fields and leaves the sex alone. A list the card
            // lacks empties its field: without tel_cell the phone becomes empty, and
            // validateTextValues refuses to save until it is filled in.
            if (card && card->profile) {
                const ContactsProfile &p = *card->profile;
                self->m_values[Field::Name] = p.name;
                self->m_values[Field::Duty] = p.title;
                self->m_values[Field::Email] = p.email;
                self->m_values[Field::Address] = p.address;
                self->m_values[Field::Company] = joined(p.org);
                self->m_values[Field::Phone] = joined(p.tel_cell);
                self->m_values[Field::Tel] = joined(p.tel_work);
                self->m_values[Field::Fax] = joined(p.tel_fax);
                self->m_values[Field::Web] = joined(p.url_work);
            }
            self->m_tableView->reloadData();
        },
        [finish](HttpOperation *, const HttpError &error) {
            qDebug().noquote() << "上传失败->" << error.message;
            finish(QStringLiteral("上传失败"), ProgressHud::Mode::ErrorMark);
        });
    if (operation)
        operation->setUploadProgressHandler([ring](qint64, qint64 written, qint64 expected) {
            if (!ring || expected <= 0)
                return;
            const double progress = double(written) / double(expected);
            ring->setProgress(progress);
            // The doubled percent sign prints one: 50 of 200 bytes gives "25.0% 完成".
            ring->setDetailsLabelText(QString::asprintf("%.1f%% 完成", progress * 100));
        });
}
