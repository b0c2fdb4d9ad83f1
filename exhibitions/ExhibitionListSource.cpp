#include "exhibitions/ExhibitionListSource.h"

#include <QDebug>

#include "core/model/UtilBsn.h"
#include "core/net/HttpUtil.h"
#include "exhibitions/KIVExhibitionTableViewCell.h"
#include "platform/widgets/TableView.h"

ExhibitionListSource::ExhibitionListSource(PageParams pageParams)
    : m_loader(
          [pageParams = std::move(pageParams)](int page, PagedListLoader::Done done) {
              HttpUtil::sharedManager().searchExhibition(
                  pageParams(page), [done](HttpOperation *, const QJsonObject &reply) { done(reply); },
                  [done](HttpOperation *, const HttpError &error) {
                      qDebug() << "Error:" << error.message;
                      done(std::nullopt);
                  });
          },
          [this](const QJsonObject &reply, PagedListLoader::Mode mode) {
              m_lastPage = UtilBsn::sharedUtilBsn().searchExhibitionWithResponseObject(reply);
              const QList<Exhibition4List> rows = m_lastPage && m_lastPage->list ? *m_lastPage->list : QList<Exhibition4List>();
              if (mode == PagedListLoader::Refresh)
                  m_rows = rows;
              else
                  m_rows += rows;
              return PagedListLoader::Listed{m_rows.size(), m_lastPage ? m_lastPage->total : 0};
          })
{
}

const Exhibition4List *ExhibitionListSource::rowAt(int section) const
{
    return section >= 0 && section < m_rows.size() ? &m_rows[section] : nullptr;
}

TableViewCell *ExhibitionListSource::cell(TableView *table, const IndexPath &indexPath, const QString &reuseIdentifier,
                                          const QTimeZone &zone, ExhibitionRows::PavilionLine pavilion) const
{
    auto *cell = static_cast<KIVExhibitionTableViewCell *>(table->dequeueReusableCell(reuseIdentifier));
    if (!cell)
        cell = new KIVExhibitionTableViewCell(reuseIdentifier);
    if (const Exhibition4List *row = rowAt(indexPath.section))
        ExhibitionRows::fillSearchedCell(cell, *row, zone, pavilion);
    return cell;
}
