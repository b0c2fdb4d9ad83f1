/*
 * Lays out and fills one reply row whose height follows its text. The constructor builds the fixed
 * parts and wires the taps to the public callbacks; fill then sets the content and moves the
 * subject line below the measured text. rowHeight and fill both measure through replyTextHeight,
 * which keeps the table's row and the cell's layout in step. Cells are reused, so fill has to
 * overwrite whatever the previous reply left behind.
 */
#include "forum/KIVMyForumReplyTableViewCell.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <memory>

#include "core/model/ForumRecords.h"
#include "core/util/KIVAddAttributeTextUtilBsn.h"
#include "forum/FormattedTextView.h"
#include "forum/ForumStyle.h"
#include "forum/ForumText.h"
#include "forum/ForumTextDocuments.h"
#include "forum/TappableTextView.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/PhoneScreen.h"

namespace {
constexpr int kMaxReplyHeight = 2000;

// Leaves 12 on each side. Measuring and layout share this width; with different widths the text
// would wrap differently from what was measured.
int replyWidth()
{
    return PhoneScreen::width() - 24;
}
} // namespace

KIVMyForumReplyTableViewCell::KIVMyForumReplyTableViewCell(const QString &reuseIdentifier)
    : TableViewCell(Style::Default, reuseIdentifier)
{
    const int W = PhoneScreen::width();
    setSelectionStyle(SelectionStyle::None);
    QWidget *content = contentView();
    m_imageView = new ImageView(content);
    m_imageView->setGeometry(12, 5, 40, 40);

    m_nameBtn = ForumStyle::textButton(content, QString(), font(), ForumStyle::kReplierName);
    // Starts 12 to the right of the avatar, which ends at 52, and stops at W - 52, where the
    // action button begins.
    m_nameBtn->setGeometry(64, 5, W - 116, 20);
    connect(m_nameBtn, &QPushButton::clicked, this, [this] {
        qDebug() << "nameBtnClickedBlock";
        // Calling an empty std::function throws, so each callback is tested at the click. It may
        // be set at any time after construction.
        if (nameBtnClickedBlock)
            nameBtnClickedBlock();
    });

    m_dateLabel = ForumStyle::label(content, {64, 25, W - 116, 20}, ForumStyle::kSecondaryText, ForumStyle::systemFont(14));

    m_actionBtn = ForumStyle::textButton(content, QString(), ForumStyle::systemFont(15), ForumStyle::kReplierName,
                                         Qt::AlignHCenter);
    m_actionBtn->setGeometry(W - 52, 5, 40, 30);
    connect(m_actionBtn, &QPushButton::clicked, this, [this] {
        qDebug() << "actionBtnClickedBlock";
        if (actionBtnClickedBlock)
            actionBtnClickedBlock();
    });

    m_replyLabel = new FormattedTextView(content);
    m_replyLabel->setGeometry(12, 55, W - 24, 20);

    m_subjectLabel = new TappableTextView(content);
    m_subjectLabel->setGeometry(12, 85, W - 24, 60);
    ForumStyle::setBackground(m_subjectLabel, ForumStyle::kPageBackground);
    m_subjectLabel->onTapElsewhere = [this] {
        if (subjectClickedBlock)
            subjectClickedBlock();
    };
}

int KIVMyForumReplyTableViewCell::replyTextHeight(const QString &cont)
{
    return std::min(kMaxReplyHeight, ForumTextDocuments::contentHeight(cont, ForumStyle::systemFont(15), replyWidth()));
}

// A text 100 high gives a row of 240: the text runs from 55 to 155 and the subject from 165 to
// 225, which leaves 15 below. A text 3000 high counts as 2000 and gives 2140. The 140 has to
// change along with the offsets in fill.
int KIVMyForumReplyTableViewCell::rowHeight(const QString &cont)
{
    return replyTextHeight(cont) + 140;
}

void KIVMyForumReplyTableViewCell::fill(const ForumReplyDetail &reply, const QString &name, const QString &avatar,
                                         const QString &actionTitle, const QTimeZone &zone)
{
    ForumStyle::setButtonTitle(m_nameBtn, name);
    const QImage placeholder = ForumStyle::image(QStringLiteral("icon_image_default"));
    // Set even when a picture will be loaded, since a reused cell would otherwise keep the last
    // replier's avatar if the new url is empty.
    m_imageView->setImage(placeholder);
    const QString url = ForumText::pictureUrl(avatar);
    if (!url.isEmpty())
        m_imageView->setImageWithUrl(url, placeholder);
    m_dateLabel->setText(ForumText::listDate(reply.createtime, zone));
    ForumStyle::setButtonTitle(m_actionBtn, actionTitle);

    const int textHeight = replyTextHeight(reply.cont);
    ForumTextDocuments::fillContent(m_replyLabel->document(), reply.cont, ForumStyle::systemFont(15), ForumStyle::kMainText);
    m_replyLabel->setGeometry(12, 55, replyWidth(), textHeight);
    m_replyLabel->update();

    // The returned length marks the tappable range, which starts at 0. Taps outside it arrive
    // through onTapElsewhere, set in the constructor.
    const int ownerLength = ForumTextDocuments::fillSubject(m_subjectLabel->document(), reply.owner, reply.title);
    auto highlight = std::make_shared<TextHighlight>();
    // The tap comes after fill has returned, when the reply reference may no longer be valid, so
    // the handler keeps its own copy of the name.
    const QString owner = reply.owner;
    highlight->tapAction = [this, owner] {
        qDebug() << "Tap1:" << owner;
        if (ownerClickedBlock)
            ownerClickedBlock();
    };
    KIVAddAttributeTextUtilBsn::sharedAddAttributeTextUtilBsn().addHilightClickedText(m_subjectLabel->document(), highlight,
                                                                                      0, ownerLength);
    m_subjectLabel->setGeometry(12, textHeight + 65, replyWidth(), 60);
    m_subjectLabel->update();
}
