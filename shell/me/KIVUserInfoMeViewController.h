#pragma once

#include <QImage>
#include <QMap>
#include <QPointer>

#include <optional>

#include "core/model/UserRecords.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "shell/me/MeHud.h"

class KIVUserInfoMeViewControllerDelegate;
class ImageView;
class QLabel;

// The signed-in user's own card data ("名片信息"): shown read-only, edited after "编辑" and
// saved with "updateMyInfo"; the avatar row uploads a new avatar at once; in edit mode a
// photographed paper card can fill the fields.
class KIVUserInfoMeViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVUserInfoMeViewController(QWidget *parent = nullptr);
    ~KIVUserInfoMeViewController() override;

    int operationFlag = 0;
    std::optional<UserDetail> meUserInfo;
    KIVUserInfoMeViewControllerDelegate *delegate = nullptr;

    int editFlag() const { return m_editFlag; }
    QString avatarUrlSeg() const { return m_avatarUrlSeg; }
    QString selectedSex() const { return m_selectedSex; }
    QString shownSex() const { return m_sexShown; }
    TableView *tableView() const { return m_tableView; }
    ProgressHud *ringHUD() const { return m_ringHUD; }

    enum class Field { Name, Duty, Phone, Tel, Fax, Email, Web, Company, Address };
    QString fieldText(Field field) const;
    void setFieldText(Field field, const QString &text);
    bool isFieldEditable(Field field) const;
    // The editor of a field in the row on screen, or nullptr.
    QWidget *editorOf(Field field) const;
    // Whether company, address and web stay locked (the enterprise hosts exhibitions).
    static bool companyFieldsLocked();

    void rightBBIClicked();
    void cardAction();
    void finishBtnClicked();
    void chooseSex(const QString &sex);
    void hideMyPickerView();
    bool isPickerShown() const;
    bool validateTextValues();
    void netRequestUpdateMyInfo();
    void uploadHeadIconWithImage(const QImage &image);
    void netRequestAddContactsCard(const QByteArray &jpeg);
    static QImage normalizedImage(const QImage &image);

    // Table.
    int numberOfRows(TableView *, int) override { return 12; }
    TableViewCell *cellForRow(TableView *, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    double heightForHeader(TableView *, int) override { return m_editFlag ? 70 : 10; }
    double heightForFooter(TableView *, int) override { return m_editFlag ? 70 : 10; }
    QWidget *viewForHeader(TableView *, int) override;
    QWidget *viewForFooter(TableView *, int) override;
    void didSelectRow(TableView *, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void fillFields();
    QWidget *fieldEditor(Field field, QWidget *parent, int y, int height);
    QWidget *editButtonBar(const QString &title, void (KIVUserInfoMeViewController::*action)());
    int textHeight(const QString &text) const;
    static QString editorName(Field field);
    // Return moves the focus on: name, job title, mobile, landline, fax, e-mail, address.
    void focusAfter(Field field);
    // A company or address text that needs another height redraws its row.
    void regrowRow(Field field, int cursorPosition);
    void buildPickerView();

    // The field texts; each drawn row makes its editor over them, so a reloaded table
    // never loses what was typed.
    QMap<Field, QString> m_values;
    QString m_sexShown = QStringLiteral("男");
    QWidget *m_myPickerView = nullptr;
    QPointer<TableView> m_tableView;
    QPointer<ProgressHud> m_ringHUD;
    HudSettings m_hud;
    int m_editFlag = 0;
    int m_imageOperationFlag = 0;
    QString m_avatarUrlSeg;
    QString m_selectedSex = QStringLiteral("男");
};
