#pragma once

#include "exhibitions/KIVExhibitionTableViewCell.h"

// The followed exhibitor's row (60 points): a small logo and a title of up to two lines.
class KIVExhibitionTableViewCell02 : public ExhibitionCellBase
{
public:
    explicit KIVExhibitionTableViewCell02(const QString &reuseIdentifier = {});
};
