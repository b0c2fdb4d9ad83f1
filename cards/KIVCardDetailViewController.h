#pragma once

#include <memory>

#include "cards/PaperCardForm.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class ImageView;

// "名片详情": the fields recognised on a photographed paper card, to correct and save with
// "下一步"; the saved card's person then gets a friend request. operationFlag 0 is the
// editable form, 1 the same fields read-only without the footer.
class KIVCardDetailViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
public:
    explicit KIVCardDetailViewController(QWidget *parent = nullptr);
    ~KIVCardDetailViewController() override;

    int operationFlag = 0;
    void setContactsCardInfo(const ContactsCardDetail &card);
    const PaperCardForm *form() const { return m_form.get(); }
    TableView *tableView() const { return m_tableView; }

    int sendMyCardFlag() const { return m_sendMyCardFlag; }
    int isStrangerCard() const { return m_isStrangerCard; }
    void sendMyCardOrNotAction();
    void finishBtnClicked();
    // Edits of a row's text view.
    void textChanged(int section, int row, const QString &text);

    int numberOfSections(TableView *) override;
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    QString titleForHeader(TableView *, int section) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    double heightForHeader(TableView *, int) override { return 30; }
    double heightForFooter(TableView *, int section) override;
    QWidget *viewForFooter(TableView *, int section) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;

private:
    bool shows() const { return operationFlag == 0 || operationFlag == 1; }
    int textHeight(const QString &text) const;
    void netRequestUserCardAllInOne();
    void allInOneAnswered(const QJsonObject &reply);
    void addFiendActionByUserId(int userId);

    std::unique_ptr<PaperCardForm> m_form;
    TableView *m_tableView = nullptr;
    QPointer<ImageView> m_checkIV; // in the footer on screen, if any
    int m_sendMyCardFlag = 1;
    int m_isStrangerCard = 0;
};
