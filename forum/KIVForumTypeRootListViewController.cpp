/*
 * Shows the forum's types as a table under a search button and opens the post list of the type
 * that is tapped. When the view loads it builds the table first and then requests the types. A
 * successful answer fills the rows and also updates the local table, from which the type picker
 * reads its choices. The rows come from the answer itself, so a failed write to the local table
 * does not affect what is shown here. Other screens are opened by name through the screen
 * registry.
 */
#include "forum/KIVForumTypeRootListViewController.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "core/store/TableStore.h"
#include "forum/ForumStyle.h"
#include "forum/ForumText.h"
#include "forum/ForumTypeList.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"
#include "platform/widgets/ScreenRegistry.h"

namespace {
const QString kCellId = QStringLiteral("forumType");
}

KIVForumTypeRootListViewController::KIVForumTypeRootListViewController(QWidget *parent)
    : ViewController(parent)
{
}

void KIVForumTypeRootListViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    ForumStyle::setUpScreen(this, QStringLiteral("会展论坛"));
    m_dataArray.clear();

    // The bar item's action can outlive this screen, so it keeps a weak pointer and does nothing
    // once the screen is gone.
    QPointer<KIVForumTypeRootListViewController> self(this);
    BarButtonItem mine;
    mine.title = QStringLiteral("我的");
    mine.action = [self] {
        if (self)
            self->rightBBiClicked();
    };
    setRightBarButtonItem(mine);

    m_tableView = ForumStyle::makeTable(this, this, this);

    auto *header = new QWidget;
    // The header is given its size before it is handed to the table; its 30 point button sits at y
    // = 7, leaving 7 points above and below.
    header->resize(W, 44);
    ForumStyle::setBackground(header, ForumStyle::kPageBackground);
    auto *search = new QPushButton(QStringLiteral("搜索"), header);
    search->setGeometry(12, 7, W - 24, 30);
    search->setFont(ForumStyle::systemFont(15));
    search->setStyleSheet(QStringLiteral("QPushButton { background: white; border: none; border-radius: 4px; color: rgb(134,134,134); }"));
    connect(search, &QPushButton::clicked, this, [this] { searchBtnClicked(); });
    m_tableView->setTableHeaderView(header);
    m_tableView->show();

    // Comes last because the answer reloads the table, which must exist by then.
    netRequsetListForumType();
}

void KIVForumTypeRootListViewController::rightBBiClicked()
{
    ScreenRegistry::push(this, QStringLiteral("KIVMyForumsViewController"));
}

void KIVForumTypeRootListViewController::searchBtnClicked()
{
    ScreenRegistry::push(this, QStringLiteral("KIVSearchWithTypesViewController"));
}

void KIVForumTypeRootListViewController::netRequsetListForumType()
{
    QPointer<KIVForumTypeRootListViewController> self(this);
    HttpUtil::sharedManager().listForumType(
        {},
        [self](HttpOperation *, const QJsonObject &reply) {
            // The request is not tied to the screen's lifetime, so an answer that comes after the
            // screen has closed is dropped, and neither the rows nor the local table change.
            if (self)
                self->handleReply(reply);
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}

void KIVForumTypeRootListViewController::handleReply(const QJsonObject &reply)
{
    const int code = replyCode(reply);
    // On a refusal the server's message is shown and the method returns early, leaving the current
    // rows and the stored types as they were.
    if (code != kReplyCodeSuccess) {
        KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
        return;
    }
    const auto types = UtilBsn::sharedUtilBsn().getListForumTypeWithResponseObject(reply);
    // Called even when the answer held no list of types, so rows() has to cope with an empty
    // value. The store step below is skipped in that case, which leaves the saved types untouched.
    m_dataArray = ForumTypeList::rows(types);
    if (types && !ForumTypeList::store(TableStore::shared(), *types))
        qWarning("forum types: the local table was not updated");
    // The reload must follow the assignment above, since the table takes its sections and their
    // contents from that array.
    m_tableView->reloadData();
}

TableViewCell *KIVForumTypeRootListViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    TableViewCell *cell = table->dequeueReusableCell(kCellId);
    if (!cell) {
        cell = new TableViewCell(TableViewCell::Style::Default, kCellId);
        // Set only on creation: it is the same for every row and stays with the cell when it is
        // reused.
        cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    }
    // The row's views are created anew on each call, so this content view is requested before
    // anything is added. It also comes before the range check, so a cell for an unknown section
    // does not keep the contents of its last use.
    QWidget *content = ForumStyle::freshRowView(cell);
    if (indexPath.section < 0 || indexPath.section >= m_dataArray.size())
        return cell;
    const ForumTypeDigest &type = m_dataArray.at(indexPath.section);
    const int W = PhoneScreen::width();
    // The followed row is a special entry in the same list: it has its own icon, shows no counts
    // and opens the next screen in another mode.
    const bool followed = ForumTypeList::isFollowedRow(type);

    auto *logo = new ImageView(content);
    logo->setGeometry(12, 10, 50, 50);
    const QImage placeholder = ForumStyle::image(followed ? QStringLiteral("icon_my_follow") : QStringLiteral("icon_image_default"));
    // The placeholder is set first so that a type without a logo address still shows an icon; with
    // an address it also serves as the image to show in the meantime.
    logo->setImage(placeholder);
    const QString url = ForumText::pictureUrl(type.logo);
    if (!url.isEmpty())
        logo->setImageWithUrl(url, placeholder);
    logo->show();

    if (followed) {
        // A single label as tall as the logo, from y = 10 to 60, so the name lines up with it. The
        // text starts at 72, which is the logo's right edge at 62 plus 10.
        ForumStyle::label(content, {72, 10, W - 24, 50}, ForumStyle::kMainText, ForumStyle::systemFont(16))->setText(type.name);
        return cell;
    }
    // Name and counts are stacked instead: the name takes y = 0 to 40 and the counts 40 to 60,
    // ending level with the logo.
    ForumStyle::label(content, {72, 0, W - 24, 40}, ForumStyle::kMainText, ForumStyle::systemFont(16))->setText(type.name);
    ForumStyle::label(content, {72, 40, W - 24, 20}, ForumStyle::kSecondaryText, ForumStyle::systemFont(16))
        ->setText(ForumText::typeCounts(type.topic, type.reply));
    return cell;
}

void KIVForumTypeRootListViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    if (indexPath.section >= 0 && indexPath.section < m_dataArray.size()) {
        // Copied, so the values stay valid whatever opening the next screen does to the list.
        const ForumTypeDigest type = m_dataArray.at(indexPath.section);
        // The next screen is configured through named values. An ordinary type with id 5 gives
        // operationFlag 0 and filterId 5; the followed row gives operationFlag 1 along with its
        // own id and name.
        ScreenRegistry::push(this, QStringLiteral("KIVBBSRootViewController"),
                             {{QStringLiteral("operationFlag"), ForumTypeList::isFollowedRow(type) ? 1 : 0},
                              {QStringLiteral("filterId"), type.lId},
                              {QStringLiteral("forumTitle"), type.name}});
    }
    // Runs for a section outside the list too, so the highlight is cleared even when nothing was
    // opened.
    table->deselectRow(indexPath, true);
}
