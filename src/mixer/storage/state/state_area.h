// A block of battery-backed memory that the video objects divide among themselves at start-up and then work
// in, in place. Every start reserves the same records in the same order, so each object finds its state where
// it left it. The area takes no lock: its records belong to the objects and are under semMVideoObject.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "mixer/base/le.h"
#include "mixer/core/objects/cmd_dest_obj.h"
#include "mixer/core/objects/object.h"

namespace mixer {

struct StateRecord;

class CStateArea : public CObject
{
public:
    CStateArea(int size, bool useHeap) : CStateArea(size, 0, useHeap) {}

    // Settles for `reducedSize` when the battery-backed memory cannot give `size`.
    CStateArea(int size, int reducedSize, bool useHeap);
    ~CStateArea() override;

    CStateArea(const CStateArea&) = delete;
    CStateArea& operator=(const CStateArea&) = delete;

    // Appends a record and gives its data, which is not cleared. Null when the area is too small.
    void* Allocate(_TCmdDestObj cdco, int size);

    template <Record R>
    R* Allocate(_TCmdDestObj cdco)
    {
        return static_cast<R*>(Allocate(cdco, static_cast<int>(sizeof(R))));
    }

    // The data of the latest record reserved for that object, or null and size 0.
    void* GetDataPointer(unsigned cd, unsigned co, unsigned* size = nullptr);
    void* GetDataPointer(const _TCmdDestObj& cdco, unsigned* size = nullptr);

    void CreateLookupTable();
    void FreeLookupTable();

    // The number of records in the chain, or -1 when it does not end where the occupied bytes do.
    int CheckStateFrame();

    int GetSize() const { return m_used; }
    int GetCapacity() const { return m_capacity; }
    int GetFreeBytes() const { return m_capacity - m_used; }
    int GetObjectCount() const { return m_count; }
    std::uint8_t* GetBeginAddr() const { return m_begin; }
    std::span<std::uint8_t> Occupied() const { return {m_begin, static_cast<std::size_t>(m_used)}; }

    // One record as hexadecimal words on the console, and back. cd and co both 0 mean the whole area.
    virtual int PrintContents(std::uint8_t cd, std::uint8_t co);
    virtual bool ScanContents(std::uint8_t cd, std::uint8_t co);

    void Show();

    int GetStatus() override;
    const char* GetName() const override { return "STATAREA"; }
    bool OnShowState() override;

private:
    struct TLookupTable
    {
        std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
    };

    static constexpr std::size_t kDestinations = 256;

    void TakeNonVolatileMemory(int size, int reducedSize);
    bool SelectWords(std::uint8_t cd, std::uint8_t co, std::span<Le<std::uint16_t>>& words);
    bool ShowLookupResult(const StateRecord& record) const;

    std::uint8_t* m_begin = nullptr;
    int m_used = 0;
    int m_count = 0;
    int m_capacity = 0;
    std::vector<std::uint8_t> m_heapMemory;
    std::array<std::vector<TLookupTable>, kDestinations> m_lookupTable;  // by cd, then by co
    bool m_lookupTableValid = false;
};

// Reserves an object's record. When there is no room it says so in the error log, naming the object's kind,
// and gives null: the object's Init then fails.
void* AllocateState(CStateArea* area, _TCmdDestObj cdco, int size, const char* kind);

template <Record R>
R* AllocateState(CStateArea* area, _TCmdDestObj cdco, const char* kind)
{
    return static_cast<R*>(AllocateState(area, cdco, static_cast<int>(sizeof(R)), kind));
}

// The same for an object that has a stand-in: without room, `record` stays as it is and the result is false.
template <Record R>
bool BindState(R*& record, CStateArea* area, _TCmdDestObj cdco, const char* kind)
{
    R* stored = AllocateState<R>(area, cdco, kind);
    if (stored != nullptr) {
        record = stored;
    }
    return stored != nullptr;
}

}  // namespace mixer
