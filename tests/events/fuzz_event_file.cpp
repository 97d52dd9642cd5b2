// libFuzzer target for the event-file loader: any bytes must either be
// refused or decode to records that survive a second round through the
// encoder unchanged. Run it with tools/fuzz.sh.

#include "events/EvFileCodec.h"
#include "events/EvTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<EvRecord> records;
    if (!EvFileCodec::decode(QByteArrayView(data, qsizetype(size)), records))
        return 0;

    std::vector<const EvRecord*> rows;
    for (const EvRecord& record : records)
        rows.push_back(&record);
    std::vector<EvRecord> again;
    if (!EvFileCodec::decode(EvFileCodec::encode(rows), again) || again != records)
        __builtin_trap();

    // What loads must also sort: every index over the loaded records.
    EvTable table;
    table.replaceRecords(std::move(records));
    for (int i = 0; i < EvIndexOrder::kCount; ++i)
        table.setActiveIndex(static_cast<EvIndex>(i));
    return 0;
}
