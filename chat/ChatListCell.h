/*
 * Declares the row widget that the conversation list and its search results both fill through the
 * setters, one value at a time. The name and the unread count are kept as plain values beside the
 * labels, so the getters return what was set and not the text on screen.
 */
#pragma once

#include <QImage>
#include <QString>

#include "platform/widgets/TableViewCell.h"

class QLabel;

// A row of the conversation list: avatar, name, digest of the latest message, its time and
// the unread badge over the avatar's corner. 60 points high.
class ChatListCell : public TableViewCell
{
public:
    explicit ChatListCell(const QString &reuseIdentifier = QStringLiteral("chatListCell"), QWidget *parent = nullptr);

    // Static, so a table can be told the row height before a cell exists; the list and the search
    // results both use it.
    static double tableViewHeightForRow() { return 60; }

    void setImageURL(const QString &url, const QImage &placeholderImage);
    void setName(const QString &name);
    QString name() const { return m_name; }
    void setDetailMsg(const QString &detailMsg);
    void setTime(const QString &time);
    void setUnreadCount(qint64 count);
    qint64 unreadCount() const { return m_unreadCount; }

    QLabel *detailLabel() const { return m_detailLabel; }
    QLabel *timeLabel() const { return m_timeLabel; }
    QLabel *unreadLabel() const { return m_unreadLabel; }
    QWidget *lineView() const { return m_lineView; }

    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted) override;

protected:
    void layoutSubviews() override;

private:
    void paintBadge();

    QString m_name;
    QString m_imageURL;
    qint64 m_unreadCount = 0;
    QLabel *m_timeLabel = nullptr;
    QLabel *m_unreadLabel = nullptr;
    QLabel *m_detailLabel = nullptr;
    QWidget *m_lineView = nullptr;
};
