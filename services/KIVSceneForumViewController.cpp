/*
 * Fetches the events of one exhibition and shows them in a grouped table, one section with a
 * single row for each event. viewDidLoad builds the table and sends the request; a successful
 * reply replaces m_dataArray and reloads the table, which then asks cellForRow for its rows. The
 * section number is therefore the index into m_dataArray, for drawing as well as for taps. The
 * exhibition id is read when the request is sent, so it has to be set before the view loads.
 */
#include "services/KIVSceneForumViewController.h"

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "core/net/KIVAccountUtilBsn.h"
#include "core/net/ReplyEnvelope.h"
#include "exhibitions/ExhibitionStyle.h"
#include "platform/widgets/PhoneScreen.h"
#include "services/DetailPages.h"

#include <QDebug>
#include <QPointer>

namespace {
const QString kCellId = QStringLiteral("sliderCell");
}

KIVSceneForumViewController::KIVSceneForumViewController(QWidget *parent)
    : ViewController(parent)
{
}

KIVSceneForumViewController::~KIVSceneForumViewController() = default;

void KIVSceneForumViewController::viewDidLoad()
{
    const int W = PhoneScreen::width();
    const int H = PhoneScreen::height();
    setTitle(QStringLiteral("同期活动"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::gray);
    setPalette(palette);
    // Emptied before the table gets its data source, because numberOfSections answers from this
    // list.
    m_dataArray.clear();

    m_tableView = new TableView(TableView::Style::Grouped, this);
    m_tableView->setGeometry(0, 0, W, H - 64);
    m_tableView->setBackgroundColor(ExhibitionStyle::kPageBackground);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->show();
    netRequestGetListExhibitionForum(0);
}

void KIVSceneForumViewController::netRequestGetListExhibitionForum(int)
{
    // The reply can come after the page has been deleted. The guarded pointer is null by then, and
    // the callback returns before it touches a member.
    QPointer<KIVSceneForumViewController> self(this);
    HttpUtil::sharedManager().getListExhibitionForum(
        {{QStringLiteral("p.id"), QString::number(m_exhibitionId)}},
        [self](HttpOperation *, const QJsonObject &reply) {
            if (!self)
                return;
            const int code = replyCode(reply);
            if (code != kReplyCodeSuccess) {
                // A refused list leaves the rows as they were.
                KIVAccountUtilBsn::sharedAccountUtilBsn().showAlertWhenGotWrongResultWithCode(code, replyDesc(reply));
                return;
            }
            // The new list replaces the old one instead of being appended, so asking again does
            // not double the events. The reload must follow at once, as the table's sections
            // mirror this list.
            self->m_dataArray = UtilBsn::sharedUtilBsn().getListExhibitionForumWithResponseObject(reply);
            self->m_tableView->reloadData();
        },
        [](HttpOperation *, const HttpError &error) { qDebug() << "Error:" << error.message; });
}

TableViewCell *KIVSceneForumViewController::cellForRow(TableView *table, const IndexPath &indexPath)
{
    TableViewCell *cell = table->dequeueReusableCell(kCellId);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, kCellId);
    // A section outside the list gets the cell back without filling it, which keeps at() within
    // its bounds.
    if (indexPath.section < 0 || indexPath.section >= m_dataArray.size())
        return cell;
    const ExhibitionForum4List &event = m_dataArray.at(indexPath.section);
    const int W = PhoneScreen::width();
    // The title takes the first 40 pixels and the time the next 20, together the 60 that
    // heightForRow returns. A change to one needs the other.
    DetailPages::fillRow(cell,
                         {QRect(12, 0, W - 24, 40), ExhibitionStyle::systemFont(16), ExhibitionStyle::kMainText, event.title, true},
                         {QRect(12, 40, W - 22, 20), ExhibitionStyle::systemFont(12), ExhibitionStyle::kSecondaryText,
                          DetailPages::eventTimeText(event.starttime, event.endtime, m_timeZone)});
    return cell;
}

void KIVSceneForumViewController::didSelectRow(TableView *table, const IndexPath &indexPath)
{
    // The same bound as in cellForRow: the row number plays no part, since a section has one row.
    if (indexPath.section < 0 || indexPath.section >= m_dataArray.size())
        return;
    DetailPages::open(this, DetailPages::appPageUrl(QStringLiteral("getExhibitionForum"), m_dataArray.at(indexPath.section).lId));
    table->deselectRow(indexPath, true);
}
