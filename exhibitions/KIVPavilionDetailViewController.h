/*
 * Declares the page of one pavilion. The owner sets the id and the time zone before the view
 * loads, since loading sends the request with the id at once. The reply fills m_pavilionDetail and
 * m_carouselPicsArray, and the table methods draw from the record.
 */
#pragma once

#include <QStringList>
#include <QTimeZone>

#include <optional>

#include "core/model/Records.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ViewController.h"

class PictureCarousel;

// One pavilion: its pictures, name, address and introduction, and the exhibitions running
// in it; an exhibition opens its detail ("招商").
class KIVPavilionDetailViewController : public ViewController, private TableViewDataSource, private TableViewDelegate
{
public:
    static constexpr int kCarouselIntervalMs = 5000;

    explicit KIVPavilionDetailViewController(QWidget *parent = nullptr);

    int pavilionId() const { return m_pavilionId; }
    void setPavilionId(int pavilionId) { m_pavilionId = pavilionId; }
    // Used when the exhibition cells are filled, so a later change shows only once the table
    // reloads.
    void setTimeZone(const QTimeZone &zone) { m_timeZone = zone; }

    // Empty until a reply has been accepted; a refused one leaves it unchanged.
    const std::optional<PavilionDetail> &pavilionDetail() const { return m_pavilionDetail; }
    const QStringList &carouselPicsArray() const { return m_carouselPicsArray; }
    TableView *tableView() const { return m_tableView; }
    PictureCarousel *scrollView() const { return m_scrollView; }

    // Sends the request for the current id. The view must have loaded, because the reply is
    // written into the table and the carousel.
    void netRequestGetPavilion();
    // Height of the introduction row for a text.
    static int briefRowHeight(const QString &brief);

protected:
    void viewDidLoad() override;

private:
    // Fixed at two: the exhibition section and its heading stay even when the list is empty.
    int numberOfSections(TableView *) override { return 2; }
    int numberOfRows(TableView *, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &indexPath) override;
    double heightForRow(TableView *, const IndexPath &indexPath) override;
    double heightForHeader(TableView *, int section) override;
    double heightForFooter(TableView *, int) override { return 0.01; }
    QWidget *viewForHeader(TableView *, int section) override;
    void didSelectRow(TableView *table, const IndexPath &indexPath) override;

    void handleReply(const QJsonObject &reply);
    QList<Exhibition4List> exhibitions() const;

    int m_pavilionId = 0;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    std::optional<PavilionDetail> m_pavilionDetail;
    QStringList m_carouselPicsArray;
    TableView *m_tableView = nullptr;
    // Null until the view loads; becomes the header of the table with the first pictures.
    PictureCarousel *m_scrollView = nullptr;
};
