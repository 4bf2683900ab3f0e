// Copies and snapshots of the areas that hold settings, and the lines that name what differs between two.
#include "keyword_sweep.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/startup/catalogue.h"
#include "mixer/storage/state/state_record.h"
#include "mixer/transport/vtr_ctl_operational.h"
#include "mixer/transport/vtr_ifc.h"
#include "mixer/video/sources/video_input.h"
#include "mixer/video/transition/state/transi_state.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>

namespace mixer::keyword_sweep {

namespace {

// Records every command it is handed, reads too: that is its job.
constexpr _TCmdDestObj kCommandTrace{Cd::System, 0x10};

// A transition works out its look-ahead amounts whenever they are asked for.
bool IsLookAhead(const StateRecord& record, std::size_t offset)
{
    // The offset counts from the start of the record's data, so it names a member of _TTransi only
    // when the data are exactly that long. The range is half open: with first at 40 and a member
    // of 8 bytes, offsets 40 to 47 match and 48 does not.
    constexpr std::size_t first = offsetof(_TTransi, videoComponentPrev);
    constexpr std::size_t end = first + sizeof(_TTransi::videoComponentPrev);
    return record.co == BankCo::Transi && record.cd <= Cd::ME3 && record.data.size() == sizeof(_TTransi) &&
           offset >= first && offset < end;
}

// An input's uncalibrated flags say whether its corrections change the picture, and every answer about them
// works them out afresh before it is sent: a read may bring a flag up to date.
bool IsUncalibratedFlag(const StateRecord& record, std::size_t offset)
{
    // Each flag lies in a structure nested in _TVidInp, so its place is the sum of the outer and
    // the inner offset. The first is matched as a single byte, the second over its whole size.
    constexpr std::size_t procAmp = offsetof(_TVidInp, correction) + offsetof(_TColCorr, corrUncalibrate);
    constexpr std::size_t rgb = offsetof(_TVidInp, rgb) + offsetof(_TRgbCorr, uncalibrate);
    return record.cd == Cd::Input && record.data.size() == sizeof(_TVidInp) &&
           (offset == procAmp || (offset >= rgb && offset < rgb + sizeof(_TRgbCorr::uncalibrate)));
}

// Calls `action(key, record, live)` for each record of the copies, `live` being where its data lie in the
// frame.
template <typename Action>
void ForEachRecord(StateCopies& copies, const Action& action)
{
    for (StateCopy& copy : copies) {
        // Numbers the records that share an address within one area, so that none overwrites
        // another in a map by key: the keys of three such records end in "co 5", "co 5 #1" and "co
        // 5 #2". The count begins anew with each copy.
        std::map<std::uint16_t, int> seen;
        for (const StateRecord& record : WalkStateRecords(copy.bytes).records) {
            const _TCmdDestObj address{record.cd, record.co};
            if (address == kCommandTrace) {
                continue;
            }
            std::ostringstream key;
            // Both numbers are written in hexadecimal, and KeywordSweep::NameOf reads them back
            // that way; a change of this form must be made there too.
            key << copy.area << " cd " << std::hex << int{record.cd} << " co " << int{record.co};
            if (const int place = seen[address.Word()]++; place > 0) {
                key << " #" << std::dec << place;
            }
            // The record's data point into the copy, so their distance from its start is also
            // their distance from copy.live: data that begin at byte 24 of the copy give live +
            // 24. Callers only look this address up in a set of places; the values come from the
            // copy.
            action(key.str(), record, copy.live + (record.data.data() - copy.bytes.data()));
        }
    }
}

}  // namespace

// The result holds addresses in the running frame, not values, so it is of use only while the
// devices' states stay where they are. Addresses without an object, other kinds of object and
// devices without a state add nothing. Callers hold the lock.
std::set<const std::uint8_t*> SetSpeedBytes()
{
    std::set<const std::uint8_t*> bytes;
    const CDataBase* dataBase = CDataBase::GetInstance();
    for (const CatalogueEntry& entry : Catalogue()) {
        const PVideoObject object = dataBase->GetEntryVideoObject(entry.address);
        const auto* device = object ? dynamic_cast<const CVtrIfc*>(object.Get()) : nullptr;
        const TVtrCtlOperational* state = device != nullptr ? device->GetState() : nullptr;
        if (state != nullptr) {
            const auto* first = reinterpret_cast<const std::uint8_t*>(&state->setSpeed);
            for (std::size_t i = 0; i < sizeof(state->setSpeed); ++i) {
                bytes.insert(first + i);
            }
        }
    }
    return bytes;
}

// Each copy keeps the address that its bytes came from, by which ForEachRecord finds the live
// place of a byte and PutBack recognises the area. The copies stand in the order of ForEachArea,
// and PutBack counts on that.
StateCopies CopyAreas()
{
    StateCopies copies;
    ForEachArea([&copies](const char* area, CStateArea& state) {
        const std::span<const std::uint8_t> bytes = state.Occupied();
        copies.push_back({area, bytes.data(), Bytes(bytes.begin(), bytes.end())});
    });
    return copies;
}

// GetDataPointer gives the data, which lie just behind their header. The copy starts at the
// header, so that WalkStateRecords can read it like a small area of its own. An area without a
// record for the address adds no copy.
StateCopies RecordsOf(_TCmdDestObj address)
{
    StateCopies copies;
    ForEachArea([&copies, address](const char* area, CStateArea& state) {
        unsigned size = 0;
        const auto* data = static_cast<const std::uint8_t*>(state.GetDataPointer(address, &size));
        if (data != nullptr) {
            const std::uint8_t* record = data - sizeof(StateRecordHeader);
            copies.push_back({area, record, Bytes(record, data + size)});
        }
    });
    return copies;
}

// Bytes to be left out become 0 instead of being removed: two snapshots then agree on them, and
// the index of every other byte is still its true offset in the record.
Snapshot SnapshotOf(StateCopies copies, const std::set<const std::uint8_t*>& leftOut)
{
    Snapshot snapshot;
    ForEachRecord(copies, [&snapshot, &leftOut](const std::string& key, const StateRecord& record,
                                                const std::uint8_t* live) {
        Bytes bytes(record.data.begin(), record.data.end());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const bool recomputed =
                IsLookAhead(record, i) || IsUncalibratedFlag(record, i) || leftOut.contains(live + i);
            bytes[i] = recomputed ? 0 : bytes[i];
        }
        snapshot[key] = std::move(bytes);
    });
    return snapshot;
}

// Turns addresses into text of the form that Differences writes without values, such as "... cd 3
// co 5 byte 12". Names can be compared across a restart, where addresses could not.
std::set<std::string> PlaceNames(StateCopies& copies, const std::set<const std::uint8_t*>& places)
{
    std::set<std::string> names;
    ForEachRecord(copies, [&names, &places](const std::string& key, const StateRecord& record,
                                            const std::uint8_t* live) {
        for (std::size_t i = 0; i < record.data.size(); ++i) {
            if (places.contains(live + i)) {
                names.insert(key + " byte " + std::to_string(i));
            }
        }
    });
    return names;
}

Snapshot TakeSnapshot()
{
    Snapshot snapshot;
    FrameTest::Locked([&snapshot] { snapshot = SnapshotOf(CopyAreas(), SetSpeedBytes()); });
    return snapshot;
}

// Adds the other byte of each 16-bit word, since offset ^ 1 swaps the two: byte 6 brings in byte
// 7, and byte 7 brings in byte 6. The offset must be the last word of the line, so only lines
// without values fit.
std::set<std::string> WithWholeWords(const std::set<std::string>& moving)
{
    std::set<std::string> words = moving;
    for (const std::string& line : moving) {
        const std::size_t at = line.rfind(' ') + 1;
        const int offset = std::stoi(line.substr(at));
        words.insert(line.substr(0, at) + std::to_string(offset ^ 1));
    }
    return words;
}

// A record that is missing afterwards gives one line, not one for each byte. Offsets are decimal
// and values hexadecimal, as in "byte 12: 1f -> 20".
std::set<std::string> Differences(const Snapshot& before, const Snapshot& after, bool values)
{
    std::set<std::string> lines;
    for (const auto& [key, bytes] : before) {
        const auto found = after.find(key);
        if (found == after.end()) {
            lines.insert(key + ": gone");
            continue;
        }
        const Bytes& now = found->second;
        for (std::size_t i = 0; i < std::min(bytes.size(), now.size()); ++i) {
            if (bytes[i] != now[i]) {
                std::ostringstream line;
                line << key << " byte " << i;
                if (values) {
                    line << ": " << std::hex << int{bytes[i]} << " -> " << int{now[i]};
                }
                lines.insert(line.str());
            }
        }
    }
    return lines;
}

std::set<std::string> Differences(const StateCopies& before, const StateCopies& after,
                                  const std::set<const std::uint8_t*>& leftOut)
{
    // Equal copies are answered at once, without walking and masking the records of both.
    if (before == after) {
        return {};
    }
    return Differences(SnapshotOf(before, leftOut), SnapshotOf(after, leftOut), true);
}

}  // namespace mixer::keyword_sweep
