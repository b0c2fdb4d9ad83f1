#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "platform/widgets/TableView.h"

// The fixed row lists of the account screens (settings, relations hub, service page):
// sections of rows with a text, an optional image and a tap action, a disclosure
// indicator and the system font of 16 points.
class AccountRowsTable : public TableViewDataSource, public TableViewDelegate
{
public:
    struct Row
    {
        Row(QString text, std::function<void()> tap, QString image = {})
            : text(std::move(text))
            , tap(std::move(tap))
            , image(std::move(image))
        {
        }

        QString text;
        std::function<void()> tap;
        QString image;
        bool disclosure = true;
        // Builds extra content on the cell (the logout button of the settings screen).
        std::function<void(TableViewCell *cell)> decorate;
    };
    struct Section
    {
        QString header;
        std::vector<Row> rows;
    };
    struct Metrics
    {
        double rowHeight = 50;
        double headerHeight = 12;
        double footerHeight = 0.01;
    };

    AccountRowsTable(std::vector<Section> sections, Metrics metrics);

    // A grouped table on the parent at the rectangle, background RGB 247/247/247.
    TableView *makeTable(QWidget *parent, const QRect &frame);
    TableView *tableView() const { return m_table; }
    const std::vector<Section> &sections() const { return m_sections; }

    int numberOfSections(TableView *) override;
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *, const IndexPath &indexPath) override;
    QString titleForHeader(TableView *, int section) override;
    double heightForRow(TableView *, const IndexPath &) override;
    double heightForHeader(TableView *, int) override;
    double heightForFooter(TableView *, int) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

private:
    std::vector<Section> m_sections;
    Metrics m_metrics;
    TableView *m_table = nullptr;
};
