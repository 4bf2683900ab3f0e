/*
 * Cuts bytes into records whose data are views into the caller's buffer, so edits land there
 * directly.
 */
#include "mixer/storage/state/state_record.h"

#include "mixer/base/bytes.h"

namespace mixer {

StateRecordChain WalkStateRecords(std::span<std::uint8_t> bytes)
{
    StateRecordChain chain;
    while (!bytes.empty()) {
        ByteReader reader(bytes);
        const auto header = reader.Read<StateRecordHeader>();
        if (!reader.Ok() || header.size > reader.Remaining()) {
            return chain;
        }
        chain.records.push_back({header.cd, header.co, bytes.subspan(sizeof header, header.size)});
        bytes = bytes.subspan(sizeof header + header.size);
    }
    // Empty input gets here too: an intact chain of no records.
    chain.intact = true;
    return chain;
}

}  // namespace mixer
