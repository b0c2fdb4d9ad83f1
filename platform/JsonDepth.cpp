/*
 * Scans the text once, counting brackets open outside strings, and fails at the first beyond the
 * limit: with limit 2, [[1]] passes and [[[1]]] fails.
 */
#include "platform/JsonDepth.h"

bool jsonWithinDepth(const QByteArray &text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            // An escaped quote must not end the string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}
