#pragma once

#include <QString>
#include <QVariantList>

class QObject;

namespace NSStringValid {
// One or more characters of U+4E00..U+9FA5 and nothing else.
bool isChinese(const QString &text);
} // namespace NSStringValid

namespace NSStringFile {
QString documentFolder();
QString cachesFolder();
// "<folder>/<name>", made (with missing parents) unless it exists; a failure is ignored.
QString createSubFolder(const QString &folder, const QString &name);
} // namespace NSStringFile

namespace NSArrayExtend {
// The elements' texts joined with ","; empty for an empty list.
QString string(const QVariantList &list);
// Same distinct elements, whatever their order and repetitions.
bool compareIgnoreObjectOrderWithArray(const QVariantList &list, const QVariantList &other);
// This list's elements (in order, repeats kept) that the other holds.
QVariantList arrayForIntersectionWithOtherArray(const QVariantList &list, const QVariantList &other);
// This list without every occurrence of the other's elements.
QVariantList arrayForMinusWithOtherArray(const QVariantList &list, const QVariantList &other);
} // namespace NSArrayExtend

namespace NSObjectExtend {
// The object's "address" property when it has one, else its memory address ("%p").
QString address(const QObject *object);
// Only asks whether the object has the named method or slot; calls nothing.
bool callSelectorWithSelString(const QObject *object, const QString &selector);
} // namespace NSObjectExtend
