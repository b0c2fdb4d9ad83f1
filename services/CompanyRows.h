#pragma once

#include <QString>

class QColor;
class QLabel;
class QRect;
class TableView;
class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;
class QWidget;
class ViewController;

// Pieces of the company pages (organisation, company introduction, product pages): their
// rows are plain cells filled anew each time, with back-end text shown as plain text.
namespace CompanyRows {
// The page's title on white, and a grouped table on the page background from the top down
// to `bottomSpace` above the screen's bottom.
TableView *setUpTablePage(ViewController *page, const QString &title, TableViewDataSource *dataSource,
                          TableViewDelegate *delegate, int bottomSpace);
// The light toolbar 114 points above the screen's bottom, 50 high, with its top line.
QWidget *addToolbar(QWidget *page);
// An "Arial" label of the given pixel size; wrapped text starts at the top.
QLabel *label(QWidget *parent, const QRect &frame, const QString &text, int pixelSize, const QColor &colour, bool wrap);
// Empties a reused cell's content view, with no highlight and no accessory.
QWidget *clearedContent(TableViewCell *cell);
// Shows every direct child of the content view once it is filled.
void showChildren(QWidget *content);
// The orange mark and the grey title at the top of a text section.
void addSectionTitle(QWidget *content, const QString &title);
// The logo, name and address of a company's first row.
void addCompanyHeader(QWidget *content, const QString &logo, const QString &name, const QString &address);
// "拨打电话" with "呼叫 <tel>": the system gets the number's digits, or nothing.
void presentPhoneSheet(const QString &tel);
// "网页跳转" with "用Safari打开网址": the system gets the checked web address, or nothing.
void presentWebSheet(const QString &web);
} // namespace CompanyRows
