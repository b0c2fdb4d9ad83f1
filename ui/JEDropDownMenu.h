/*
 * Lets a page fill a drop-down filter bar through one interface and hear of the choices through
 * another. Both sides name a choice by a JEIndexModel of tab, segment, left row and right row. The
 * menu holds the two as plain pointers, so they have to live as long as it may call them. It is
 * also the data source and delegate of its own tables, through private bases that keep this role
 * out of its public face.
 */
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "platform/widgets/TableView.h"

class QPushButton;
// Named ahead, because both interfaces take a pointer to the menu before its class is defined.
class JEDropDownMenu;

// The address of a choice in the menu.
struct JEIndexModel
{
    // All four start at 0, so a fresh model cannot be told from one that names index 0 throughout.
    int titleIndex = 0;
    int segmentedIndex = 0;
    int leftIndex = 0;
    int rightIndex = 0;
    // For example, tIndex(1, 0, 3, 2) is tab 1, segment 0, left row 3, right row 2.
    static JEIndexModel tIndex(int t, int seg, int left, int right) { return {t, seg, left, right}; }
};

// A source must answer the four pure calls. The defaults of the others describe tabs without
// segments, without right rows and without multiple choice.
class DropDownMenuDataSouce
{
public:
    virtual ~DropDownMenuDataSouce() = default;
    virtual int numberOfRowDropDownMenu(JEDropDownMenu *) = 0;
    virtual QString titleAtIndex(JEDropDownMenu *, int titleIndex) = 0;
    virtual int leftRowNumAtIndex(JEDropDownMenu *, const JEIndexModel &) = 0;
    virtual QString leftTitleAtIndex(JEDropDownMenu *, const JEIndexModel &) = 0;
    virtual int rightRowNumAtIndex(JEDropDownMenu *, const JEIndexModel &) { return 0; }
    // No value: the data source gives no right titles.
    virtual std::optional<QString> rightTitleAtIndex(JEDropDownMenu *, const JEIndexModel &) { return std::nullopt; }
    virtual int segmentedForTitleIndex(int) { return 0; }
    virtual QString segmentedTitleIndex(int, int) { return {}; }
    virtual bool leftRowIsSelectClick(const JEIndexModel &) { return false; }
    virtual bool multipleOptionsAtTitleIndex(int) { return false; }
};

// The callbacks have empty bodies, so a delegate overrides just those it needs.
class DropDownMenuDelegate
{
public:
    virtual ~DropDownMenuDelegate() = default;
    virtual void didSelecedTitleAtIndex(JEDropDownMenu *, int) {}
    virtual void didSelecedLeftRowAtIndex(JEDropDownMenu *, const JEIndexModel &) {}
    virtual void didSelecedRightRowAtIndex(JEDropDownMenu *, const JEIndexModel &) {}
};

// A filter bar of title tabs; a tab drops a panel with an optional segmented control and
// one or two lists. A final choice goes to the delegate and becomes the tab's title.
class JEDropDownMenu : public QWidget, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit JEDropDownMenu(QWidget *parent = nullptr);
    ~JEDropDownMenu() override;

    // Only stores the pointer; setting a source does not reload the tabs by itself.
    void setDataSouce(DropDownMenuDataSouce *dataSource) { m_dataSource = dataSource; }
    void setDelegate(DropDownMenuDelegate *delegate) { m_delegate = delegate; }
    void reloadData();
    void setTitle(const QString &title, int index);
    QString titleAt(int index) const;
    int leftIndexInTitleIndex(int titleIndex, int segmentedIndex);
    int segmentedIndexInTitleIndex(int titleIndex);
    void dismiss();

    // The user's actions, also for tests.
    void titleCilck(int titleIndex);
    void chooseLeftRow(int row);
    void chooseRightRow(int row);
    void segmentedClick(int segment);

    bool isOpen() const;
    // Starts at 0 and does not tell whether a panel is open; ask isOpen() for that.
    int openTitleIndex() const { return m_titleSelectIndex; }
    bool segmentedControlShown() const;
    int segmentCount() const { return int(m_segments.size()); }
    bool rightListShown() const;
    TableView *leftTableView() const { return m_left; }
    TableView *rightTableView() const { return m_right; }
    QWidget *panel() const { return m_panel; }

private:
    int numberOfRows(TableView *table, int) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &ip) override;
    // The table argument is ignored, so both lists share this height: five rows take 200 px.
    double heightForRow(TableView *, const IndexPath &) override { return 40; }
    void didSelectRow(TableView *table, const IndexPath &ip) override;

    JEIndexModel &selectModel(int titleIndex);
    JEIndexModel &segModel(int titleIndex, int segmentedIndex);
    void buildTabs();
    void ensurePanel();
    void openPanel();
    void applyRules();
    void restTab(int titleIndex);

    DropDownMenuDataSouce *m_dataSource = nullptr;
    DropDownMenuDelegate *m_delegate = nullptr;
    QList<QPushButton *> m_tabs;
    // Turns null by itself when the panel is deleted; the plain widget pointers below do not.
    QPointer<QWidget> m_panel;
    QWidget *m_sheet = nullptr;
    QWidget *m_segBar = nullptr;
    QList<QPushButton *> m_segments;
    TableView *m_left = nullptr;
    TableView *m_right = nullptr;
    int m_titleSelectIndex = 0;
    int m_leftSelectIndex = 0;
    int m_segmentedIndex = 0;
    QList<JEIndexModel> m_selectArray;
    QList<QList<JEIndexModel>> m_segIndexArray;
};
