#pragma once

#include <optional>

#include "core/model/Records.h"

// The exhibition the user has chosen, held for the whole run. A plain holder: it does
// nothing with what it holds.
class KIVChosenExhibition
{
public:
    // Made on first use (safe from any thread) and never released.
    static KIVChosenExhibition &sharedChosenExhibition();

    int exhibitionId = 0;
    std::optional<ExhibitionDetail> exhibitionDetail;

private:
    KIVChosenExhibition() = default;
};
