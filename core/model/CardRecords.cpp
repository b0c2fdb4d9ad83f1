/*
 * Lists the fields of the two paper-card records for the description macros, the nested profile
 * first.
 */
#include "core/model/CardRecords.h"

#include "core/model/RecordDescribe.h"

EXH_DESCRIBE(ContactsProfile, FIELD(name), FIELD(title), FIELD(org), FIELD(tel_cell),
             FIELD(tel_work), FIELD(tel_fax), FIELD(url_work), FIELD(email), FIELD(address))
EXH_DESCRIBE(ContactsCardDetail, ID_FIELD, FIELD(pic), FIELD(profile))
