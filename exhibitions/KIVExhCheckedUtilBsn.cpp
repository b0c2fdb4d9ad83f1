#include "exhibitions/KIVExhCheckedUtilBsn.h"

KIVExhCheckedUtilBsn &KIVExhCheckedUtilBsn::sharedExhCheckedUtilBsn()
{
    // Never destroyed, so no one sees it go away at exit.
    static auto *instance = new KIVExhCheckedUtilBsn;
    return *instance;
}
