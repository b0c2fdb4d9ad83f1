#pragma once

// Every record class.
#include "core/model/CardRecords.h"
#include "core/model/EnterpriseRecords.h"
#include "core/model/ExhibitionRecords.h"
#include "core/model/ForumRecords.h"
#include "core/model/TableRecords.h"
#include "core/model/UserRecords.h"
