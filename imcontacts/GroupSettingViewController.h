#pragma once

#include "im/ImTypes.h"
#include "imcontacts/ImTableScreen.h"

class SwitchView;

// How the user receives a group's messages: with a prompt, without, or (not for the
// owner) not at all. The owner's push switch applies at once; others save.
class GroupSettingViewController : public ImTableScreen
{
    Q_OBJECT
public:
    explicit GroupSettingViewController(const ImGroup &group, QWidget *parent = nullptr);

    bool isOwner() const { return m_isOwner; }
    SwitchView *pushSwitch() const { return m_pushSwitch; }
    SwitchView *blockSwitch() const { return m_blockSwitch; }
    // Operations of the last save still under way.
    int pendingSaves() const { return m_pending; }

    void pushSwitchChanged();
    void blockSwitchChanged();
    void saveAction();

    int numberOfRows(TableView *, int) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override { table->deselectRow(indexPath, true); }

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void isIgnoreGroup(bool ignore);
    void beginSave();
    void endSave(const ImError &error);

    ImGroup m_group;
    bool m_isOwner = false;
    SwitchView *m_pushSwitch = nullptr;
    SwitchView *m_blockSwitch = nullptr;
    int m_pending = 0;
    bool m_failed = false;
};
