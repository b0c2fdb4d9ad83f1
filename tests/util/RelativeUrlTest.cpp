// Addresses from a base address and relative paths that others send.
#include "core/util/RelativeUrl.h"

#include <gtest/gtest.h>

TEST(RelativeUrlTest, OnlyPlainRelativePathsAreAppended)
{
    const QString base = QStringLiteral("https://exh.example/");
    // The path is appended as it stands: the space in "upload/a b.png" is not encoded and a query
    // is kept.
    const char *plain[] = {"upload/avatar/1025.png", "a.png", "upload/a b.png", "x?v=1"};
    for (const char *path : plain)
        EXPECT_EQ(RelativeUrl::resolve(base, path), base + path) << path;
    // An empty result means refusal. A scheme counts in either case, ".." also when written as
    // %2e%2e, and a space is refused at the front though accepted inside.
    const char *escaping[] = {"",           " ",          "http://evil/x.png", "HTTPS://evil/x", "file:///etc/passwd",
                              "data:image/png;base64,AA", "/etc/passwd", "//evil/x.png", "a\\b.png", "../x.png",
                              "a/../../x.png", "a/%2e%2e/x.png", "%2Fetc/passwd", " a.png", "a\n.png"};
    for (const char *path : escaping)
        EXPECT_TRUE(RelativeUrl::resolve(base, path).isEmpty()) << path;
}
