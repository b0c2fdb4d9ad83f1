#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>

#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class IMChooseViewDelegate;

// A list of objects in index-letter sections ("A" to "Z", then "#", letters by pinyin)
// from which the user ticks several; the picks go to a delegate that decides whether the
// list closes.
class IMChooseViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    explicit IMChooseViewController(QWidget *parent = nullptr);
    ~IMChooseViewController() override;

    void setDelegate(IMChooseViewDelegate *delegate, QObject *lifetime);
    IMChooseViewDelegate *delegate() const;

    bool defaultEditing = false;
    bool showAllIndex = false;
    std::function<QString(const QVariant &)> objectComparisonStringBlock;
    std::function<bool(const QVariant &, const QVariant &)> comparisonObjectSelector; // less than

    TableView *tableView() const { return m_tableView; }
    const QList<QVariantList> &dataSource() const { return m_dataSource; }
    const QStringList &sectionTitles() const { return m_sectionTitles; }
    const QList<IndexPath> &selectedIndexPaths() const { return m_selectedIndexPaths; }
    bool isPicked(const IndexPath &indexPath) const { return m_selectedIndexPaths.contains(indexPath); }

    // The objects filed under the collation's titles.
    QList<QVariantList> sortRecords(const QVariantList &objects);
    // -1 for an empty text, else the section of its upper-cased text.
    int sectionForString(const QString &text) const;

    virtual void loadDataSource();
    virtual void doneAction();

    int numberOfSections(TableView *) override { return int(m_dataSource.size()); }
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    QStringList sectionIndexTitles(TableView *) override;
    int sectionForSectionIndexTitle(TableView *, const QString &title, int) override;
    double heightForRow(TableView *, const IndexPath &) override { return 50; }
    double heightForHeader(TableView *, int section) override;
    QWidget *viewForHeader(TableView *, int section) override;
    // A tap ticks an unticked row and unticks a ticked one.
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;
    virtual void pick(const IndexPath &indexPath);
    virtual void unpick(const IndexPath &indexPath);
    // Ticks without telling anyone (rows picked before the user did anything).
    void markPicked(const IndexPath &indexPath);
    void markUnpicked(const IndexPath &indexPath);
    QList<QVariantList> &mutableDataSource() { return m_dataSource; }
    // The table lies between these margins of the view.
    void setTableMargins(int top, int bottom);
    void popSelf(bool animated);

private:
    TableView *m_tableView = nullptr;
    QList<QVariantList> m_dataSource;
    QStringList m_sectionTitles;
    QList<IndexPath> m_selectedIndexPaths;
    IMChooseViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateLifetime;
    int m_tableTop = 0;
    int m_tableBottom = 0;
};
