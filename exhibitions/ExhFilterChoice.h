#pragma once

#include <QString>
#include <QStringList>

// The region and industry filter of the exhibition lists: what the user chose, kept only in
// the user defaults "checkedCities" and "checkedTypes" as [id as decimal text, name] (a
// region chosen in its list also keeps its code as a third element). Id -1 means all.
namespace ExhFilterChoice {
enum class Kind { Regions = 0, Industries = 1 };

inline const QString kCheckedCities = QStringLiteral("checkedCities");
inline const QString kCheckedTypes = QStringLiteral("checkedTypes");
QString key(Kind kind);

// The stored choice; empty when missing or not an array.
QStringList stored(Kind kind);
// The chosen id; -1 (all) when nothing usable is stored.
int storedId(Kind kind);
// The name shown for the choice (its second element); empty when there is none.
QString storedName(Kind kind);
// Stores and synchronizes.
void store(Kind kind, const QStringList &choice);
// The defaults of the quick filter: ["-1", "全国"] and ["-1", "全部"], each only when its key
// is missing or empty.
void storeDefaults();
} // namespace ExhFilterChoice
