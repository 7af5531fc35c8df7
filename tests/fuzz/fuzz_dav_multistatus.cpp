// Arbitrary bytes as a calendar server's answer to PROPFIND or REPORT: the reader
// never crashes and says whether it read a multistatus.
#include "sync/DavXml.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const DavMultiStatus ms = ParseMultiStatus(body);
    if (!ms.ok && ms.error.empty())
        std::abort();
    (void)DavErrorNames(body, "valid-sync-token");
    return 0;
}
