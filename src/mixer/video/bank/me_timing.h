// The order in which the hardware processes the banks. A bank that takes another's output must come after it,
// so every re-entry narrows the 24 possible orders. The owner of a bank's bus asks here before it switches,
// and the crosspoint event then has the order chosen and driven. Used under the video-object lock.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/video/bank/me_timing_driver.h"

#include <array>

namespace mixer {

class CMeTiming : public CObject, public Singleton<CMeTiming>
{
public:
    CMeTiming();
    ~CMeTiming() override;

    const char* GetName() const override { return "METIMING"; }
    bool OnShowState() override;

    // Records the source of a bus (BankBus) and drives the order that follows. With `check` it only tells
    // whether the source is possible. False when no order allows it.
    bool DetermineMeTiming(int me, int bus, _TVideoInputNumber source, bool check);

    // Layering and key returns have no bearing on the order in this frame.
    void DetermineAndDriveLayeredOnChanged(int, int, int, int) {}
    void DetermineAndDriveMeCalculationMode(int) {}
    void SetKey4ToDveReturn(int, int) {}

private:
    // Bit n: order n is allowed.
    using OrderMask = std::uint32_t;
    // By bank, then by the bank that feeds it.
    using ReferenceTable = std::array<std::array<OrderMask, kBankCount>, kBankCount>;

    static constexpr OrderMask kAnyOrder = 0xFFFFFF;

    struct Entry
    {
        _TVideoInputNumber source;
        OrderMask orders = kAnyOrder;
        bool takesPart = true;
    };

    struct Timing
    {
        std::array<std::array<Entry, BankBus::Count>, kBankCount> entries{};
        std::array<OrderMask, kBankCount> bankOrders{kAnyOrder, kAnyOrder, kAnyOrder, kAnyOrder};
        OrderMask orders = kAnyOrder;  // the last intersection that was not empty
    };

    void ChooseReferenceTable();
    void MeTimingChanged(int me, int bus, _TVideoInputNumber source);
    bool Record(int me, int bus, _TVideoInputNumber source, int sourceMe, bool check);
    bool CalculateTiming(int me, bool check);
    void FreeMissingBanks();
    OrderMask CommonOrders() const;
    void DriveOrder();
    void SaveTimingToBuffer() { m_timingTabBuffer = m_timingTab; }
    void RestoreTimingFromBuffer() { m_timingTab = m_timingTabBuffer; }
    void ShowBuses() const;

    ReferenceTable m_timingRefTab{};
    Timing m_timingTab;
    Timing m_timingTabBuffer;
    int m_position = 0;
    int m_defaultPosition = 0;
    int m_frameType = 0;
    CMeTimingDriver m_driver;
};

}  // namespace mixer
