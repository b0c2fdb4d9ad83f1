#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

// Colours, fonts and stock pictures the exhibition screens share.
namespace ExhibitionStyle {
inline const QColor kMainText{54, 54, 54};
inline const QColor kSecondaryText{134, 134, 134};
inline const QColor kPageBackground{247, 247, 247};
inline const QColor kAccent{254, 88, 43};
inline const QColor kSegmentTitle{147, 147, 147};
inline const QColor kLinkText{55, 145, 237};

QFont systemFont(int points);
QFont arialFont(int points);

// A named picture of the app's resources, or a drawn stand-in when the file is missing
// ("icon_image_default", "icon_banner_default", "icon_top", "icon_top_hl").
QImage image(const QString &name);
} // namespace ExhibitionStyle

// Exhibition status codes the back end gives every exhibition.
namespace ExhibitionStatus {
inline constexpr int kEnded = 2;
inline constexpr int kComing = 3;
inline constexpr int kRunning = 4;
// "展后", "展前", "展中"; empty for other codes.
QString tabTitle(int status);
// Only these three open an exhibition.
bool isKnown(int status);
} // namespace ExhibitionStatus
