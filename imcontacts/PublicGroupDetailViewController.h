/*
 * Declares a two-row table screen built around one group id given at construction. The group
 * itself is held as an optional beside that id, so a caller of group() must test it before reading
 * a field. Selecting a row only clears its highlight.
 */
#pragma once

#include <optional>

#include "im/ImTypes.h"
#include "imcontacts/ImTableScreen.h"

class QLabel;
class QPushButton;

// One public group: its name, owner and description, and a button that joins it (style
// 3) or applies to join it (style 2).
class PublicGroupDetailViewController : public ImTableScreen
{
    Q_OBJECT
public:
    explicit PublicGroupDetailViewController(const QString &groupId, QWidget *parent = nullptr);

    const std::optional<ImGroup> &group() const { return m_group; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QPushButton *footerButton() const { return m_footerButton; }

    void fetchGroupInfo();
    bool isJoined(const std::optional<ImGroup> &group) const;
    void joinAction();
    void applyJoinGroup(const QString &groupId, const QString &groupName, const QString &message);

    int numberOfRows(TableView *, int) override { return 2; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override { table->deselectRow(indexPath, true); }

protected:
    void viewDidLoad() override;

private:
    void reloadSubviewsInfo();
    void joinGroup(const QString &groupId);
    void showMessageAlertView();

    QString m_groupId;
    std::optional<ImGroup> m_group;
    // Both widget pointers start null, so nameLabel() and footerButton() can return null and their
    // callers must allow for it.
    QLabel *m_nameLabel = nullptr;
    QPushButton *m_footerButton = nullptr;
};
