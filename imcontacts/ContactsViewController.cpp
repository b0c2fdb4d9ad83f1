/*
 * Shows one of two faces: a login and register prompt, or a searchable contact list below two
 * fixed rows. checkAndSetupSubviews() picks the face from the login flag. The list is drawn from
 * m_model, which reads the local table; after a download or a successful delete, loadLocalData()
 * brings model and table back in step. Section 0 holds the fixed rows, so table section n is model
 * section n - 1. Search results live apart in m_searchResults. Replies can arrive after the screen
 * is gone, so the network callbacks hold a QPointer and test it.
 */
#include "imcontacts/ContactsViewController.h"

#include <QDebug>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QResizeEvent>

#include "cards/CardScreenNames.h"
#include "cards/KIVContactsCardTableViewCell.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/LoginUser.h"
#include "core/net/ReplyEnvelope.h"
#include "core/store/TableStore.h"
#include "core/util/RealtimeSearchUtil.h"
#include "im/ImChatManager.h"
#include "im/ImClient.h"
#include "imcontacts/CardPhotoUpload.h"
#include "platform/Alerts.h"
#include "platform/widgets/ImagePicker.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/Resources.h"
#include "platform/widgets/ScreenRegistry.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/TabBarController.h"
#include "platform/widgets/WidgetAlertPresenter.h"
#include "shell/PendingApplyList.h"
#include "ui/IMSearchBar.h"
#include "ui/IMSearchDisplayController.h"
#include "ui/LoggedOutFace.h"
#include "platform/widgets/PlainLabel.h"

namespace {

const QString kFixedCellId = QStringLiteral("ContactListCell");
const QString kMenuSearch = QStringLiteral("搜    索");
const QString kMenuScan = QStringLiteral("扫一扫");
const QString kMenuCamera = QStringLiteral("拍名片");
const QString kMenuOpenRoom = QStringLiteral("发起交换名片");
const QString kMenuJoinRoom = QStringLiteral("加入交换名片");

bool loggedIn()
{
    return KIVAccountUtilBsn::sharedAccountUtilBsn().isLoginFlag() == 1;
}

void showNotLoggedIn()
{
    KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(10000, QStringLiteral("用户未登录"));
}

// Serves both the contact list and the search results. A reused cell still carries its former
// contact, so it is filled again on each call. The cast relies on this reuse identifier being used
// for no other cell class.
KIVContactsCardTableViewCell *contactCell(TableView *table, const ContactsDetail &contact)
{
    auto *cell = static_cast<KIVContactsCardTableViewCell *>(
        table->dequeueReusableCell(QLatin1String(KIVContactsCardTableViewCell::kReuseIdentifier)));
    if (!cell)
        cell = new KIVContactsCardTableViewCell;
    cell->fillWithContact(contact);
    return cell;
}

} // namespace

ContactsViewController::ContactsViewController(QWidget *parent)
    : ViewController(parent)
    , m_model(TableStore::shared())
    , m_download(TableStore::shared())
{
    ImClient::shared().chatManager().addListener(this);
}

ContactsViewController::~ContactsViewController()
{
    // The search utility is shared and not owned here, so a search still running has to be stopped
    // by hand.
    RealtimeSearchUtil::currentUtil().realtimeSearchStop();
    if (m_tableView) {
        // The table is a child widget, deleted by the base class after this destructor body. It
        // lets go of this object first, so it cannot ask a half-destroyed screen for rows.
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    ImClient::shared().chatManager().removeListener(this);
}

// Null until the first logged-in set-up has made a bar.
QProgressBar *ContactsViewController::progressView() const
{
    return m_progressView.data();
}

void ContactsViewController::viewDidLoad()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    checkAndSetupSubviews();
}

// Rereads the rows on each appearance, since other screens may have changed the table. The login
// flag is not looked at here: changing the face takes checkAndSetupSubviews().
void ContactsViewController::viewWillAppear(bool)
{
    reloadApplyView();
    if (m_loggedInFace)
        loadLocalData();
}

void ContactsViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    layoutLoggedInViews();
    // The logged-out face is built anew for a new size, not stretched. The size test spares the
    // rebuild when nothing changed.
    if (m_loggedOutView && m_loggedOutView->size() != size())
        setupBeforeLoginSubview();
}

void ContactsViewController::checkAndSetupSubviews()
{
    if (loggedIn())
        setupAfterLoginSubview();
    else
        setupBeforeLoginSubview();
}

// The logged-in views are hidden, not deleted, so a later login finds them ready. The search is
// cancelled first, so a late result cannot open the results table over this face.
void ContactsViewController::setupBeforeLoginSubview()
{
    m_loggedInFace = false;
    cancelSearch();
    if (m_loggedInView)
        m_loggedInView->hide();
    delete m_loggedOutView;
    m_loggedOutView = LoggedOutFace::make(
        this, QStringLiteral("icon_message_default"), QStringLiteral("登录后你的联系人信息将会显示在这里。"),
        [this] {
            qDebug() << "loginBtnClicked";
            ScreenRegistry::push(this, QStringLiteral("LoginViewController"),
                                 {{QStringLiteral("previousVC"), ScreenRegistry::object(tabBarController())}});
        },
        [this] {
            qDebug() << "registerBtnClicked";
            ScreenRegistry::push(this, QStringLiteral("KIVVerifyPhoneNumberViewController"),
                                 {{QStringLiteral("operationFlag"), 1}});
        });
}

// Can run more than once. The list and search views are built the first time and then reused; the
// progress bar is replaced on each run.
void ContactsViewController::setupAfterLoginSubview()
{
    m_loggedInFace = true;
    delete m_loggedOutView;
    if (!m_loggedInView)
        buildLoggedInViews();
    // A new bar for each logged-in set-up, hidden until an upload runs.
    delete m_progressView;
    m_progressView = new QProgressBar(m_loggedInView);
    // A bar takes whole numbers, so upload fractions are scaled by 1000: 0.25 is shown as 250.
    m_progressView->setRange(0, 1000);
    m_progressView->setTextVisible(false);
    m_progressView->hide();
    m_loggedInView->show();
    // The bar was created just now and has no geometry yet; without this it would wait for the
    // next resize.
    layoutLoggedInViews();
    // The stored rows appear at once, and the refresh started next replaces them when the server
    // has answered.
    loadLocalData();
    m_tableView->beginRefreshingNow();
}

void ContactsViewController::buildLoggedInViews()
{
    m_loggedInView = new QWidget(this);
    m_searchBar = new IMSearchBar(m_loggedInView);
    m_searchBar->setPlaceholder(StringTable::text(QStringLiteral("search")));
    // The field takes focus from a click and not from the Tab key, so moving through the screen by
    // keyboard does not start a search.
    m_searchBar->textField()->setFocusPolicy(Qt::ClickFocus);
    m_searchBar->setAutoFillBackground(true);
    QPalette barPalette = m_searchBar->palette();
    barPalette.setColor(QPalette::Window, QColor::fromRgbF(0.747f, 0.756f, 0.751f));
    m_searchBar->setPalette(barPalette);

    m_tableView = new TableView(TableView::Style::Plain, m_loggedInView);
    m_tableView->setBackgroundColor(Qt::white);
    m_tableView->setSeparatorsHidden(true);
    m_tableView->setTableFooterView(new QWidget);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->addRefreshHeader([this] { loadNewData(); });

    // The results table gets its rows through these callbacks, not through this screen's own data
    // source methods, which stay with the main list.
    m_searchController = std::make_unique<IMSearchDisplayController>(m_searchBar, this);
    m_searchController->setCellForRowAtIndexPathCompletion([this](TableView *table, const IndexPath &indexPath) {
        // value() gives an empty contact for a row that is out of range, so a row asked for after
        // the results were cleared is drawn blank instead of reading past the end.
        return contactCell(table, m_searchResults.value(indexPath.row));
    });
    m_searchController->setHeightForRowAtIndexPathCompletion([](TableView *, const IndexPath &) { return 80.0; });
    m_searchController->setCanEditRowAtIndexPath([](TableView *, const IndexPath &) { return false; });
    m_searchController->setDidSelectRowAtIndexPathCompletion(
        [this](TableView *, const IndexPath &indexPath) { didSelectSearchResult(indexPath.row); });
    m_searchBar->onBeginEditing = [this] { m_searchBar->setShowsCancelButton(true); };
    m_searchBar->onTextChanged = [this](const QString &text) { searchTextDidChange(text); };
    m_searchBar->onSearchButtonClicked = [this] { m_searchBar->textField()->clearFocus(); };
    // Cancel also empties the text and the results, while the search button above just drops the
    // focus and leaves the results showing.
    m_searchBar->onCancelButtonClicked = [this] { cancelSearch(); };

    // The count of waiting applications; the tab's badge shows the same number.
    m_unapplyCountLabel = plainLabel(m_loggedInView);
    m_unapplyCountLabel->setAlignment(Qt::AlignCenter);
    m_unapplyCountLabel->setStyleSheet(
        QStringLiteral("color: white; background: red; border-radius: 10px; font-size: 11px;"));
    m_unapplyCountLabel->hide();
}

void ContactsViewController::layoutLoggedInViews()
{
    // A resize can come before the first login, when none of these views exist.
    if (!m_loggedInView)
        return;
    m_loggedInView->setGeometry(rect());
    m_searchBar->setGeometry(0, 0, width(), kSearchBarHeight);
    // The table takes what the search bar leaves. On a screen lower than the bar the difference is
    // negative, so it is held at 0.
    m_tableView->setGeometry(0, kSearchBarHeight, width(), qMax(0, height() - kSearchBarHeight));
    if (m_progressView) {
        m_progressView->setGeometry(0, 0, width(), 5);
        // The 5 pixel bar shares the top edge with the search bar and would be covered if it were
        // not raised.
        m_progressView->raise();
    }
}

void ContactsViewController::reloadDataSource()
{
    m_model.clear();
    loadLocalData();
}

void ContactsViewController::reloadApplyView()
{
    // The label is built with the logged-in views, so there is nothing to update before the first
    // login.
    if (!m_unapplyCountLabel)
        return;
    const int count = PendingApplyList::shared().count();
    const QString text = QString::number(count);
    m_unapplyCountLabel->setText(text);
    const int textWidth = QFontMetrics(m_unapplyCountLabel->font()).boundingRect(QRect(0, 0, 50, 20), 0, text).width();
    // The width never falls below the height of 20, so with the 10 pixel corner radius a single
    // digit sits in a circle; a text 26 wide gives a 26 by 20 pill.
    m_unapplyCountLabel->setGeometry(36, 5, qMax(textWidth, 20), 20);
    // The label has no place in the tab's rows; the badge on the tab shows the count.
    m_unapplyCountLabel->setVisible(false);
}

void ContactsViewController::reloadGroupView()
{
    reloadApplyView();
}

void ContactsViewController::addFriendAction()
{
    if (!loggedIn()) {
        showNotLoggedIn();
        return;
    }
    ScreenRegistry::push(this, CardScreenNames::kHub);
}

// Model and table are always refreshed together: the table asks for rows by section and row, and
// those positions shift when the model is read again. Before the first login there is no table,
// and just the model is filled.
void ContactsViewController::loadLocalData()
{
    m_model.loadLocalData();
    if (m_tableView)
        m_tableView->reloadData();
}

void ContactsViewController::loadNewData()
{
    netRequestGetContactsEx();
}

void ContactsViewController::netRequestGetContactsEx()
{
    QPointer<ContactsViewController> self(this);
    m_download.getContactsEx([self](const ContactsDownload::Outcome &outcome) {
        if (!self)
            return;
        // An outcome without this record leaves the one from an earlier download in place, so the
        // card holder can still be given it.
        if (outcome.contactsEx)
            self->m_contactsEx = outcome.contactsEx;
        self->loadLocalData();
        // Also after a business error or a failed connection: the header stops.
        if (self->m_tableView)
            self->m_tableView->endRefreshing();
    });
}

// value() returns an empty section for an index past the end, which counts as 0 rows. With three
// letter sections, table section 3 reads model section 2, and section 4 would give 0.
int ContactsViewController::numberOfRows(TableView *, int section)
{
    if (section == 0)
        return 2;
    return int(m_model.sections().value(section - 1).contacts.size());
}

TableViewCell *ContactsViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section > 0) {
        const ContactsDetail *contact = m_model.contactAt(indexPath.section - 1, indexPath.row);
        // The table needs a cell in any case, so a position the model no longer has gets an empty
        // one.
        return contactCell(table, contact ? *contact : ContactsDetail{});
    }
    auto *cell = static_cast<BaseTableViewCell *>(table->dequeueReusableCell(kFixedCellId));
    if (!cell)
        cell = new BaseTableViewCell(TableViewCell::Style::Default, kFixedCellId);
    // Everything is set on each call, because a reused cell may have last served the other fixed
    // row.
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    cell->setDelegate(this);
    cell->setIndexPath(indexPath);
    const bool cards = indexPath.row == 0;
    cell->imageView()->setImage(
        Resources::image(cards ? QStringLiteral("icon_enterprise_card") : QStringLiteral("icon_contacts_group")));
    cell->setUsername(StringTable::text(cards ? QStringLiteral("title.enterprise.cards") : QStringLiteral("title.group")));
    return cell;
}

// Has to agree with viewForHeader(): where that returns no view the height is 0, otherwise it is
// the 22 the view is built with.
double ContactsViewController::heightForHeader(TableView *, int section)
{
    if (section == 0)
        return 0;
    return m_model.sections().value(section - 1).contacts.isEmpty() ? 0 : 22;
}

QWidget *ContactsViewController::viewForHeader(TableView *, int section)
{
    if (section == 0 || m_model.sections().value(section - 1).contacts.isEmpty())
        return nullptr;
    auto *header = new QWidget;
    header->resize(PhoneScreen::width(), 22);
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, QColor(247, 247, 247));
    header->setPalette(palette);
    auto *label = plainLabel(header, m_model.sections().value(section - 1).title);
    label->setGeometry(10, 0, 100, 22);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    return header;
}

void ContactsViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // Cleared before any screen is pushed, so the row is not still highlighted when the user comes
    // back.
    table->deselectRow(indexPath, true);
    if (indexPath.section > 0) {
        if (const ContactsDetail *contact = m_model.contactAt(indexPath.section - 1, indexPath.row))
            openContact(*contact);
        return;
    }
    if (indexPath.row == 0) {
        qDebug() << "Cards";
        QVariantMap properties;
        // Until a download has delivered this record, the card holder is opened without the
        // property.
        if (m_contactsEx)
            properties.insert(QStringLiteral("contactsEx"), CardScreenNames::recordProperty(*m_contactsEx));
        ScreenRegistry::push(this, CardScreenNames::kCardHolder, properties);
    } else {
        ScreenRegistry::push(this, QStringLiteral("GroupListViewController"));
    }
}

void ContactsViewController::openContact(const ContactsDetail &contact)
{
    ScreenRegistry::push(this, CardScreenNames::kContactCard,
                         {{QStringLiteral("operationFlag"), 0},
                          {QStringLiteral("contactsDetail"), CardScreenNames::recordProperty(contact)}});
}

// The row is not removed here. It stays in the list until the server has confirmed the delete, so
// a refusal needs no undo. The two fixed rows cannot be deleted.
void ContactsViewController::commitEditingStyle(TableView *, CellEditingStyle style, const IndexPath &indexPath)
{
    if (style != CellEditingStyle::Delete || indexPath.section == 0)
        return;
    const ContactsDetail *contact = m_model.contactAt(indexPath.section - 1, indexPath.row);
    if (!contact)
        return;
    qDebug() << "_delIndexPath section =" << indexPath.section << "row =" << indexPath.row;
    netRequestDeleteUserCardById(contact->lId);
}

// Deletes on the server first and in the local table only on success, so a failed request leaves
// both sides as they were and shows the server's text.
void ContactsViewController::netRequestDeleteUserCardById(int lId)
{
    QPointer<ContactsViewController> self(this);
    HttpUtil::sharedManager().delContacts({{QStringLiteral("p.id"), QString::number(lId)}},
                                          [self, lId](HttpOperation *, const QJsonObject &reply) {
        const int code = replyCode(reply);
        qDebug() << "delContacts code" << code;
        if (code != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            return;
        }
        ContactsDetail stored;
        // A record that carries just its lId is enough to find and remove the stored row.
        stored.lId = lId;
        TableStore &store = TableStore::shared();
        if (store.exists(stored))
            store.remove(stored);
        // The stored row is removed even if the screen has closed meanwhile; only the redraw
        // depends on it.
        if (self)
            self->loadLocalData();
    });
}

void ContactsViewController::netRequestDeleteFriend(const ContactsDetail &contact)
{
    // The friend relation is the other user's: the user id, not the contact relation's lId.
    const int userId = contact.user_id;
    QPointer<ContactsViewController> self(this);
    HttpUtil::sharedManager().delFriend({{QStringLiteral("p.id"), QString::number(userId)}},
                                        [self, userId](HttpOperation *, const QJsonObject &reply) {
        const int code = replyCode(reply);
        if (code != kReplyCodeSuccess) {
            KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
            return;
        }
        qDebug() << "netRequestDeleteFriend";
        if (LoginUser::isLoginUser(userId)) {
            AlertRequest alert;
            alert.title = StringTable::text(QStringLiteral("prompt"));
            alert.message = StringTable::text(QStringLiteral("friend.notDeleteSelf"));
            alert.buttons = {StringTable::text(QStringLiteral("ok"))};
            Alerts::presenter().present(alert);
            return;
        }
        // Conversations are named by the user id in decimal, so user 42 has the conversation "42".
        ImClient::shared().chatManager().removeConversation(QString::number(userId), true, true);
        FriendDetail friendRow;
        // In the friend table lId holds the user id. For a contact with lId 7 and user_id 42, the
        // row to remove is 42; using 7 could hit another friend.
        friendRow.lId = userId;
        TableStore &store = TableStore::shared();
        if (store.exists(friendRow))
            store.remove(friendRow);
        if (self)
            self->loadLocalData();
    });
}

// The search runs over display names alone. The names found are turned back into contacts through
// the model, so a contact removed while the search was running drops out of the results.
void ContactsViewController::searchTextDidChange(const QString &text)
{
    QPointer<ContactsViewController> self(this);
    QVariantList names;
    for (const QString &name : m_model.searchNames())
        names << name;
    RealtimeSearchUtil::currentUtil().realtimeSearchWithSource(
        names, text.isNull() ? QStringLiteral("") : text, QString(), [self](const QVariantList &found) {
            if (!self)
                return;
            QStringList matched;
            for (const QVariant &v : found)
                matched << v.toString();
            self->m_searchResults = self->m_model.contactsNamed(matched);
            if (!self->m_searchController)
                return;
            QVariantList results;
            for (const ContactsDetail &c : self->m_searchResults)
                results << c.lId;
            // The controller gets just the ids, while the cells and taps read m_searchResults by
            // row. Both lists must therefore have the same length and order, and m_searchResults
            // is replaced before the table reloads.
            self->m_searchController->setResultsSource(results);
            self->m_searchController->setActive(true);
            if (TableView *table = self->m_searchController->searchResultsTableView())
                table->reloadData();
        });
}

void ContactsViewController::didSelectSearchResult(int row)
{
    if (row < 0 || row >= m_searchResults.size())
        return;
    // Has to be a copy: cancelSearch() clears m_searchResults, and a reference into it would
    // dangle by the time the card is opened.
    const ContactsDetail contact = m_searchResults.at(row);
    cancelSearch();
    openContact(contact);
}

void ContactsViewController::cancelSearch()
{
    // Clearing the text starts a search of its own; stopping after it drops that one too,
    // so its result cannot bring the results back over the list.
    if (m_searchBar)
        m_searchBar->setText(QString());
    RealtimeSearchUtil::currentUtil().realtimeSearchStop();
    m_searchResults.clear();
    // The logged-out set-up comes through here before any search bar exists; stopping the search
    // and clearing the results still apply then.
    if (!m_searchBar)
        return;
    m_searchBar->textField()->clearFocus();
    m_searchBar->setShowsCancelButton(false);
    if (m_searchController) {
        m_searchController->setResultsSource({});
        m_searchController->setActive(false);
    }
}

void ContactsViewController::showMenu()
{
    ActionSheetRequest sheet;
    sheet.cancelTitle = StringTable::text(QStringLiteral("cancel"));
    sheet.otherTitles = {kMenuSearch, kMenuScan, kMenuCamera, kMenuOpenRoom, kMenuJoinRoom};
    QPointer<ContactsViewController> self(this);
    // The titles are captured by value, since the sheet is a local that ends with this method. The
    // index is turned into a title, so the entries can be reordered without touching
    // pushMenuItem().
    sheet.onButton = [self, titles = sheet.buttonTitles()](int index) {
        if (self && index >= 0 && index < titles.size())
            self->pushMenuItem(titles.at(index));
    };
    ActionSheets::presenter().present(sheet);
}

void ContactsViewController::pushMenuItem(const QString &title)
{
    qDebug() << title;
    // One check covers all the entries, including the camera, so no photo is taken that could not
    // be uploaded.
    if (!loggedIn()) {
        showNotLoggedIn();
        return;
    }
    if (title == kMenuSearch)
        ScreenRegistry::push(this, CardScreenNames::kUserSearch);
    else if (title == kMenuScan)
        ScreenRegistry::push(this, CardScreenNames::kScanner);
    else if (title == kMenuCamera)
        takePhotoFromCamera();
    else if (title == kMenuOpenRoom)
        ScreenRegistry::push(this, CardScreenNames::kCardRoom, {{QStringLiteral("operationFlag"), 0}});
    else if (title == kMenuJoinRoom)
        ScreenRegistry::push(this, CardScreenNames::kCardRoom, {{QStringLiteral("operationFlag"), 1}});
}

void ContactsViewController::takePhotoFromCamera()
{
    QPointer<ContactsViewController> self(this);
    ImagePicker::pick(this, ImagePicker::Source::Camera, [self](const QImage &photo) {
        if (self)
            self->uploadCardPhoto(photo);
    });
}

// Sends a photo as JPEG and, if a card is recognised in it, opens the card form filled with the
// result. The handlers drive the progress bar meanwhile.
void ContactsViewController::uploadCardPhoto(const QImage &photo)
{
    QPointer<ContactsViewController> self(this);
    // The bar is held apart from the screen because a new logged-in set-up deletes it. An upload
    // begun before that then finds its pointer null and does not draw on the new bar.
    QPointer<QProgressBar> bar = m_progressView;
    CardPhotoUpload::Handlers handlers;
    handlers.progress = [bar](double fraction) {
        if (!bar)
            return;
        // Takes away the red left by an earlier failure.
        bar->setStyleSheet(QString());
        bar->setValue(int(fraction * 1000));
        // At 0.5 the bar stands at 500 and is visible; at 1.0 it hides, though the server's answer
        // may still be on its way.
        bar->setVisible(fraction < 1.0);
        bar->raise();
    };
    handlers.failed = [self, bar] {
        if (!self || !bar)
            return;
        // A failure fills the whole bar in red, however far the upload had come, and the timer
        // hides it again after a short while.
        bar->setValue(1000);
        bar->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: red; }"));
        bar->show();
        self->startScreenTimer(500, false, [bar] {
            if (bar)
                bar->hide();
        });
    };
    handlers.answered = [bar] {
        if (bar)
            bar->hide();
    };
    handlers.recognised = [self](const ContactsCardDetail &card) {
        if (self)
            ScreenRegistry::push(self, CardScreenNames::kCardForm,
                                 {{QStringLiteral("operationFlag"), 0},
                                  {QStringLiteral("contactsCardInfo"), CardScreenNames::recordProperty(card)}});
    };
    // The member keeps the upload alive after this method returns. A second photo replaces it,
    // which destroys the earlier upload object.
    m_upload = std::make_unique<CardPhotoUpload>(handlers);
    m_upload->netRequestAddContactsCard(CardPhotoUpload::jpegData(photo));
}
