// Both ways of reading a reply body on the same bytes: the stream reader, where it reads the
// body at all, must give every converter's result exactly as the parsed tree gives it. The
// first byte picks the converter, the rest is the body.
#include "core/model/UtilBsn.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/model/ConvertBothWays.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const auto &table = UtilBsn::converters();
    const UtilBsn::Converter &converter = table[data[0] % table.size()];
    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const ConvertedBothWays both = convertBothWays(converter, body);
    require(!both.stream || both.streamEqualsTree);
    return 0;
}
