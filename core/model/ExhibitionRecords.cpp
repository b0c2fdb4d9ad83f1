/*
 * Names the fields of the exhibition, pavilion, booth and billboard records for the description
 * macros. Nested types come before their users: Pavilion and Billboard before ExhibitionDetail,
 * Exhibition4List before PavilionDetail. The two kinds of exhibition row draw on one shared field
 * list, so a field added there reaches both.
 */
#include "core/model/ExhibitionRecords.h"

#include "core/model/RecordDescribe.h"

// A list row; the rows with an exhibitor entry add two fields.
#define EXHIBITION_LIST_FIELDS                                                             \
    ID_FIELD, FIELD(name), FIELD(pavilion), FIELD(pic), FIELD(city), FIELD(startdate),      \
        FIELD(enddate), FIELD(status), FIELD(del)
// The shared list already begins with ID_FIELD and ends without a comma, so it can stand alone
// here and be followed by more fields in Exhibition4ListWithEe. That struct inherits the shared
// members, which is why the same names resolve in both.
EXH_DESCRIBE(Exhibition4List, EXHIBITION_LIST_FIELDS)
EXH_DESCRIBE_PAGE(ExhibitionPage)
EXH_DESCRIBE(Exhibition4ListWithEe, EXHIBITION_LIST_FIELDS, FIELD(ee_type), FIELD(ee_id))
EXH_DESCRIBE_PAGE(ExhibitionWithEePage)
EXH_DESCRIBE(Pavilion, ID_FIELD, FIELD(name), FIELD(pic), FIELD(carousel), FIELD(brief),
             FIELD(province), FIELD(city), FIELD(area), FIELD(longitude), FIELD(latitude),
             FIELD(address), FIELD(status), FIELD(order), FIELD(creator_id), FIELD(createtime))
EXH_DESCRIBE(Billboard, ID_FIELD, FIELD(page_id), FIELD(pic), FIELD(title), FIELD(o))
EXH_DESCRIBE(ExhibitionDetail, ID_FIELD, FIELD(name), FIELD(ee_id), FIELD(favor),
             FIELD(pavilions), FIELD(btns), FIELD(bbList), FIELD(organizer), FIELD(contractor),
             FIELD(type), FIELD(carousel), FIELD(guide), FIELD(forum), FIELD(brief),
             FIELD(invest_info), FIELD(startdate), FIELD(enddate))
EXH_DESCRIBE(Pavilion4List, ID_FIELD, FIELD(name), FIELD(pic), FIELD(province), FIELD(city),
             FIELD(latitude), FIELD(longitude), FIELD(address))
EXH_DESCRIBE_PAGE(PavilionPage)
EXH_DESCRIBE(PavilionDetail, ID_FIELD, FIELD(name), FIELD(carousel), FIELD(brief),
             FIELD(province), FIELD(city), FIELD(area), FIELD(longitude), FIELD(latitude),
             FIELD(address), FIELD(exhList))
EXH_DESCRIBE(Booth4List, ID_FIELD, FIELD(booth_no), FIELD(ee_id), FIELD(exhibitor), FIELD(logo))
EXH_DESCRIBE_PAGE(BoothPage)
EXH_DESCRIBE(ExhibitionLayout4List, ID_FIELD, FIELD(name), FIELD(pic))
EXH_DESCRIBE(ExhibitionType4List, ID_FIELD, FIELD(name))
