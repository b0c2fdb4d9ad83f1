#pragma once

#include <QGeoCoordinate>
#include <QPointer>

#include <memory>
#include <optional>

#include "cards/CardRoomKeypad.h"
#include "cards/CardRoomMembers.h"
#include "platform/widgets/HudPrototype.h"
#include "platform/widgets/ViewController.h"

class QGeoPositionInfoSource;
class QLabel;
class QPushButton;
class QScrollArea;
class ScopedTimer;

// "面对面交换名片": open a card room and show its four-digit key (operationFlag 0), or type
// a room's key on the keypad to join it (1); then the room's members, polled every 5 s
// while the screen is shown, and "查看名片" to the card holder.
class KIVGroupExchangeCardsViewController : public ViewController
{
public:
    static constexpr int kPollIntervalMs = 5000;

    explicit KIVGroupExchangeCardsViewController(QWidget *parent = nullptr);
    ~KIVGroupExchangeCardsViewController() override;

    int operationFlag = 0;
    QString remarks;

    QString roomKey() const { return m_roomKey; }
    QString keyText() const { return m_keypad.text(); }
    const CardRoomMembers &members() const { return m_members; }
    bool isPolling() const;
    // The member tiles' frames: four to a row, t = (W − 50) / 4 wide and t + 20 high.
    static QRect tileFrame(int index, int screenWidth);

    // A keypad key by its tag: 1–9 and 11 digits, 10 the empty key, 12 "<=".
    void manage(int tag);
    QPushButton *keyButton(int tag) const;
    QPushButton *createButton() const { return m_createBtn; }
    QList<QWidget *> memberTiles() const;

    // The location step: one position fix, then the coordinates go with the room requests.
    // Nothing starts it: without it the coordinates are sent empty.
    void locAction();

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void buildKeyboardView();
    void netRequestOpenCardRoom();
    void netRequestJoinCardRoom();
    void netRequestGetListCardRoomer();
    void buildAfterInputView();
    void startPolling();
    void buildListCardRoomerView();
    void createBtnClicked();
    void cleanUpAction();
    void positionFixed(const QGeoCoordinate &coordinate);
    QVariantMap coordinates() const;
    // A non-zero code shows its "desc"; true for code 0.
    static bool replyIsGood(const char *action, const QJsonObject &reply);

    CardRoomKeypad m_keypad;
    CardRoomMembers m_members;
    QString m_roomKey;
    bool m_roomShown = false;
    bool m_stopped = false;
    std::optional<QGeoCoordinate> m_location;
    QGeoPositionInfoSource *m_locationManager = nullptr;
    HudSettings m_hudSettings;
    QPointer<ProgressHud> m_hud;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_numbersTF = nullptr;
    QWidget *m_keyboardView = nullptr;
    QScrollArea *m_scrollView = nullptr;
    QWidget *m_grid = nullptr;
    int m_gridHeight = 0;
    QPushButton *m_createBtn = nullptr;
    std::unique_ptr<ScopedTimer> m_showTimer;
};
