/*
 * Builds and lays out the table row for one waiting application and passes taps on its two buttons
 * to a delegate. The constructor makes the child widgets once, and layoutSubviews places them from
 * the content view's current size. A tap goes nowhere until both setDelegate and setIndexPath have
 * been called, so whoever fills a cell must also give it its row. The height calculation is
 * static, so a table can size a row without having a cell for it.
 */
#include "imcontacts/ApplyFriendCell.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "platform/widgets/ElidedLabel.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/StringTable.h"
#include "platform/widgets/PlainLabel.h"

namespace {

QFont systemFont(int pixels, bool bold = false)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QPushButton *cellButton(const QString &key, const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(StringTable::text(key), parent);
    button->setFont(systemFont(14));
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; }").arg(colour.name()));
    return button;
}

} // namespace

ApplyFriendCell::ApplyFriendCell(QWidget *parent)
    : TableViewCell(Style::Default, QLatin1String(kReuseIdentifier), parent)
{
    setSelectionStyle(SelectionStyle::None);
    m_header = new ImageView(contentView());
    m_header->setCornerRadius(5);
    m_title = plainLabel(contentView());
    m_title->setFont(systemFont(15, true));
    auto *content = new ElidedLabel(contentView());
    content->setLineCount(0);
    m_content = content;
    m_content->setFont(systemFont(14));
    m_content->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_content->setStyleSheet(QStringLiteral("color: gray;"));
    m_add = cellButton(QStringLiteral("accept"), QColor(10, 82, 104), contentView());
    m_refuse = cellButton(QStringLiteral("reject"), QColor(87, 186, 205), contentView());
    QObject::connect(m_add, &QPushButton::clicked, m_add, [this] { addFriend(); });
    QObject::connect(m_refuse, &QPushButton::clicked, m_refuse, [this] { refuseFriend(); });
    m_bottomLine = new QWidget(contentView());
    m_bottomLine->setAutoFillBackground(true);
    QPalette palette = m_bottomLine->palette();
    palette.setColor(QPalette::Window, QColor(207, 210, 213, int(0.7 * 255)));
    m_bottomLine->setPalette(palette);
}

// Measures with the same 14 pixel font the message label uses, so the two must change together.
// The box is 100000 high, so in practice only the width of 140 makes the text wrap. A box 51 high
// gives 51 + 40 = 91, while one 17 high stays at 60. The 40 is what layoutSubviews takes off the
// row height again for the message.
double ApplyFriendCell::heightWithContent(const QString &message)
{
    if (message.isEmpty())
        return 60;
    const QRect box = QFontMetrics(systemFont(14)).boundingRect(QRect(0, 0, 140, 100000),
                                                                Qt::TextWrapAnywhere | Qt::AlignLeft, message);
    return box.height() > 20 ? box.height() + 40 : 60;
}

void ApplyFriendCell::setTitle(const QString &title)
{
    m_title->setText(title);
}

void ApplyFriendCell::setMessage(const QString &message)
{
    m_content->setText(message);
    // The title's height and the message's box depend on whether there is text, so a reused cell
    // needs a new layout even when its size stays the same.
    layoutSubviews();
}

void ApplyFriendCell::addFriend()
{
    if (m_delegate && m_indexPath)
        m_delegate->applyCellAddFriendAtIndexPath(*m_indexPath);
}

void ApplyFriendCell::refuseFriend()
{
    if (m_delegate && m_indexPath)
        m_delegate->applyCellRefuseFriendAtIndexPath(*m_indexPath);
}

void ApplyFriendCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // The line is the last widget the constructor makes, so once it is set the others exist too. A
    // layout that runs during construction ends here.
    if (!m_bottomLine)
        return;
    const int w = contentView()->width();
    const int h = contentView()->height();
    m_header->setGeometry(10, 10, 40, 40);
    const bool hasMessage = !m_content->text().isEmpty();
    // The 180 is 60 on the left for the avatar and 120 on the right for the buttons. A 320 wide
    // row leaves 140, the width heightWithContent measures with. Without a message the title takes
    // the row's height less 20.
    m_title->setGeometry(60, 10, qMax(0, w - 180), hasMessage ? 20 : qMax(0, h - 20));
    if (hasMessage)
        m_content->setGeometry(60, 30, qMax(0, w - 180), qMax(0, h - 40));
    else
        m_content->setGeometry(60, 30, 0, 0);
    m_add->setGeometry(w - 60, (h - 30) / 2, 50, 30);
    m_refuse->setGeometry(w - 120, (h - 30) / 2, 50, 30);
    m_bottomLine->setGeometry(0, h - 1, w, 1);
}
