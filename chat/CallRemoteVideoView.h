#pragma once

#include <QWidget>

class QLabel;

// Where the partner's video would show: the embedded IM service carries no picture, so a dark
// panel with the partner's name (plain text) stands for it.
class CallRemoteVideoView : public QWidget
{
    Q_OBJECT
public:
    explicit CallRemoteVideoView(const QString &partnerName, QWidget *parent = nullptr);
    QLabel *nameLabel() const { return m_nameLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_nameLabel = nullptr;
};
