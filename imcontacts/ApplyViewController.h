#pragma once

#include "imcontacts/ApplyFriendCell.h"
#include "imcontacts/ImTableScreen.h"
#include "shell/PendingApplyList.h"

// The applications waiting for the user's answer: the IM applications the shell handed
// over (friend requests, applications to join the user's groups) and the pending card
// exchanges of the local table. Accept and reject answer each through its own channel and
// take the entry out.
class ApplyViewController : public ImTableScreen, public ApplyFriendCellDelegate
{
    Q_OBJECT
public:
    explicit ApplyViewController(QWidget *parent = nullptr);
    ~ApplyViewController() override;

    // The entries as shown, top first.
    QList<PendingApplyList::Entry> dataSource() const { return PendingApplyList::shared().dataSource(); }
    // Puts every pending card exchange of the local table below the IM applications.
    void loadLocalData();
    // The display name of an entry: a card applicant's name, else the IM applicant's name
    // from the user cache, else the IM user name.
    static QString entryName(const PendingApplyList::Entry &entry);

    // ApplyFriendCellDelegate
    void applyCellAddFriendAtIndexPath(const IndexPath &indexPath) override;
    void applyCellRefuseFriendAtIndexPath(const IndexPath &indexPath) override;

    int numberOfRows(TableView *, int) override { return PendingApplyList::shared().count(); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override { table->deselectRow(indexPath, true); }

protected:
    void viewDidLoad() override;

private:
    void netRequestAddContact(const PendingApplyList::Entry &entry);
    void answerApplication(const PendingApplyList::Entry &entry, bool accept);
    void reload();
};
