/*
 * Hands out records from one block of memory, laid end to end, each a header with cd, co and size
 * and then its data. Allocate only moves the end of the occupied bytes; no single record can be
 * given back. Lookups go through a table by cd and co, which Allocate drops and the next
 * GetDataPointer builds again from the headers. CheckStateFrame walks the same headers.
 */
#include "mixer/storage/state/state_area.h"

#include <cstring>

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/storage/state/state_record.h"
#include "platform/board/memory.h"
#include "platform/board/status.h"
#include "platform/kernel/task.h"

namespace mixer {
namespace {

constexpr int kHeaderSize = sizeof(StateRecordHeader);
constexpr int kStatusFull = 2;

// Lets the operator read a line of the start-up trace before the next one comes.
constexpr int kTracePauseTicks = 30;

bool Tracing()
{
    return os::sysDebugLevel > 1;
}

std::uint8_t* AllocateNonVolatile(int size)
{
    return static_cast<std::uint8_t*>(os::memPartAlloc(os::sysNVMemPartID(), static_cast<std::size_t>(size)));
}

}  // namespace

CStateArea::CStateArea(int size, int reducedSize, bool useHeap)
{
    SetDebug(kDefaultDebugMask);
    if (useHeap) {
        m_heapMemory.resize(static_cast<std::size_t>(size));
        m_begin = m_heapMemory.data();
        m_capacity = size;
    } else {
        TakeNonVolatileMemory(size, reducedSize);
    }

    if (m_begin == nullptr) {
        SYSTEM_ERROR("StateArea allocation failed!");
    } else if (m_capacity < size) {
        SYSTEM_ERROR("StateArea allocation reduced!");
    }
    if (m_begin != nullptr && Tracing()) {
        DebugPrint("StateArea allocated: pos=%p size =0x%x!\n", m_begin, m_capacity);
        os::taskDelay(kTracePauseTicks);
    }
}

// The bytes stay as they are, and the next start of the application is given the same ones.
CStateArea::~CStateArea()
{
    // An empty vector tells that the block came from the partition; heap memory goes with the
    // vector itself.
    if (m_begin != nullptr && m_heapMemory.empty()) {
        os::memPartFree(os::sysNVMemPartID(), m_begin);
    }
}

// The memory is not cleared: its bytes are the state of the previous run.
void CStateArea::TakeNonVolatileMemory(int size, int reducedSize)
{
    m_begin = AllocateNonVolatile(size);
    // A reducedSize of 0, as the shorter constructor passes, rules out a second try. The
    // application state asks for 260000 bytes and then for 80000.
    if (m_begin == nullptr && reducedSize > 0 && reducedSize < size) {
        size = reducedSize;
        m_begin = AllocateNonVolatile(size);
    }
    // Without memory the capacity is 0, so Allocate refuses every size, 0 included, and does not
    // touch the null m_begin.
    m_capacity = m_begin != nullptr ? size : 0;
}

void* CStateArea::Allocate(_TCmdDestObj cdco, int size)
{
    // The header is taken off the free bytes rather than added to size, which could overflow for a
    // size near the top of int. A size of 0 passes when exactly a header fits.
    if (size < 0 || size > GetFreeBytes() - kHeaderSize) {
        SYSTEM_ERROR("StateArea too small!");
        return nullptr;
    }
    FreeLookupTable();

    std::uint8_t* const record = m_begin + m_used;
    const StateRecordHeader header{cdco.cd, cdco.co, static_cast<std::uint32_t>(size)};
    // Sizes are not rounded up, so a header may start at an odd address; memcpy needs no
    // alignment.
    std::memcpy(record, &header, sizeof header);
    m_used += kHeaderSize + size;
    ++m_count;

    if (Tracing()) {
        DebugPrint("Range alloc! no=%x, idx=%u, Size=%u, CD=0x%x CO=0x%x rest=0x%x\n\r", m_count, m_used,
                   size, header.cd, header.co, GetFreeBytes());
        os::taskDelay(kTracePauseTicks);
    }
    return record + kHeaderSize;
}

void* CStateArea::GetDataPointer(unsigned cd, unsigned co, unsigned* size)
{
    if (!m_lookupTableValid) {
        CreateLookupTable();
    }
    const bool inTable = cd < kDestinations && co < m_lookupTable[cd].size();
    // A co inside the table that has no record gives null and size 0 as well, but without the
    // trace line.
    const TLookupTable entry = inTable ? m_lookupTable[cd][co] : TLookupTable{};
    if (size != nullptr) {
        *size = entry.size;
    }
    if (!inTable && Tracing()) {
        DebugPrint("CStateArea::GetDataPointer failed : cd=0x%-2.2x co=0x%-2.2x\n", cd, co);
        os::taskDelay(kTracePauseTicks);
    }
    return entry.data;
}

void* CStateArea::GetDataPointer(const _TCmdDestObj& cdco, unsigned* size)
{
    return GetDataPointer(cdco.cd, cdco.co, size);
}

void CStateArea::CreateLookupTable()
{
    FreeLookupTable();
    for (const StateRecord& record : WalkStateRecords(Occupied()).records) {
        std::vector<TLookupTable>& objects = m_lookupTable[record.cd];
        // A first record with co 5 makes six entries, of which 0 to 4 stay null. A later record
        // with the same cd and co overwrites the entry.
        if (record.co >= objects.size()) {
            objects.resize(record.co + 1U);
        }
        objects[record.co] = {record.data.data(), static_cast<std::uint32_t>(record.data.size())};
    }
    m_lookupTableValid = true;
}

void CStateArea::FreeLookupTable()
{
    if (m_lookupTableValid) {
        m_lookupTable = {};
        m_lookupTableValid = false;
    }
}

int CStateArea::CheckStateFrame()
{
    const StateRecordChain chain = WalkStateRecords(Occupied());
    if (!chain.intact) {
        SYSTEM_ERROR("CStateArea::CheckStateFrame failure!");
        return -1;
    }
    return static_cast<int>(chain.records.size());
}

int CStateArea::GetStatus()
{
    return m_used < m_capacity ? 0 : kStatusFull;
}

void* AllocateState(CStateArea* area, _TCmdDestObj cdco, int size, const char* kind)
{
    void* const record = area != nullptr ? area->Allocate(cdco, size) : nullptr;
    if (record == nullptr) {
        ERROR_LOG("State allocation error for module CD=0x%x CO=0x%x %s", cdco.cd, cdco.co, kind);
    }
    return record;
}

}  // namespace mixer
