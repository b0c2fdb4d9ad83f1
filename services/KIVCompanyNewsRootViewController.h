#pragma once

#include "core/model/Records.h"
#include "core/net/HttpTypes.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"
#include "ui/PagedListLoader.h"

#include <QList>

class PictureCarousel;
class QPushButton;
class QScrollArea;
class QWidget;

// "资讯": news sorted into news types, of one exhibition or (id 0) the industry news. A bar
// of type buttons on top; under it the selected type's news, headed by a carousel of its
// top news. Every item opens its back-end page in the in-app browser.
class KIVCompanyNewsRootViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    explicit KIVCompanyNewsRootViewController(QWidget *parent = nullptr);
    ~KIVCompanyNewsRootViewController() override;

    int exhibitionId() const { return m_exhibitionId; }
    void setExhibitionId(int id) { m_exhibitionId = id; }

    int categoryId() const { return m_categoryId; }
    const QList<ExhNewsType4List> &categoryMutableArray() const { return m_categoryMutableArray; }
    const QList<QPushButton *> &categoryBtnArray() const { return m_categoryBtnArray; }
    QWidget *categoryLineView() const { return m_categoryLineView; }
    QScrollArea *categoryScrollView() const { return m_categoryScrollView; }
    const QList<ExhNews4List> &dataArray() const { return m_dataArray; }
    const QList<ExhNews4List> &topDataArray() const { return m_topDataArray; }
    PictureCarousel *scrollView() const { return m_scrollView; }
    TableView *myTableView() const { return m_myTableView; }
    const PagedListLoader &loader() const { return m_loader; }

    // Selects the type of the button at the index, as a tap does.
    void btnClicked(int index);
    // Opens the top news item at the index, as a tap on the carousel does.
    void onClickImage(int index);

protected:
    void viewDidLoad() override;

private:
    void netRequestListExhNewsType();
    void netRequestGetPageExhNews(PagedListLoader::Mode mode, int page, HttpSuccess success, HttpFailure failure);
    PagedListLoader::Loaded applyNewsPage(PagedListLoader::Mode mode, const QJsonObject &reply);
    void buildCategoryUIWithCategoryArray(const QList<ExhNewsType4List> &types);
    void buildBillboardView();
    void openNews(const ExhNews4List &item);

    int numberOfRows(TableView *, int) override { return int(m_dataArray.size()); }
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &) override { return 70; }
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    int m_exhibitionId = 0;
    int m_categoryId = 0;
    QList<ExhNewsType4List> m_categoryMutableArray;
    QList<QPushButton *> m_categoryBtnArray;
    QList<ExhNews4List> m_dataArray;
    QList<ExhNews4List> m_topDataArray;
    QScrollArea *m_categoryScrollView = nullptr;
    QWidget *m_categoryBar = nullptr;
    QWidget *m_categoryLineView = nullptr;
    QWidget *m_billboardView = nullptr;
    PictureCarousel *m_scrollView = nullptr;
    TableView *m_myTableView = nullptr;
    PagedListLoader m_loader;
};
