#pragma once

#include <QString>

// Addresses made from a base address and a relative path sent by the back end or by other
// users. Only a plain relative path is appended: anything that could leave the base (a
// scheme, a leading "/" or "//", a "\" or a "..") gives no address at all.
namespace RelativeUrl {
bool isPlainRelativePath(const QString &path);
// base + path, or empty for an empty or unsafe path.
QString resolve(const QString &base, const QString &path);
} // namespace RelativeUrl
