#include "mixer/video/bank/me_timing.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/video/bank/control/me_ctrl.h"
#include "mixer/video/buses/crosspoint_changed.h"
#include "mixer/video/sources/input_definition.h"
#include "platform/io/console.h"

#include <bit>
#include <string>

namespace mixer {
namespace {

constexpr int kDigitBits = 4;
constexpr std::uint16_t kDigitMask = 0xF;

// The banks in the order of processing, one hexadecimal digit each: 1 to 3 for M/E1 to M/E3, 4 for PP.
constexpr std::array<std::uint16_t, 24> kOrders{
    0x1234, 0x1243, 0x1324, 0x1423, 0x1342, 0x1432, 0x2134, 0x2143, 0x3124, 0x4123, 0x3142, 0x4132,
    0x2314, 0x2413, 0x3214, 0x4213, 0x3412, 0x4312, 0x2341, 0x2431, 0x3241, 0x4231, 0x3421, 0x4321};

// The two orders that a frame with two banks uses.
constexpr int kMe1ThenPp = 12;
constexpr int kPpThenMe1 = 18;

constexpr std::uint32_t kTraceLevel = 1;

// The hardware skips two codes before every eight orders.
constexpr std::uint8_t hwTab(int position)
{
    return static_cast<std::uint8_t>(position + 2 * (1 + position / 8));
}

constexpr bool ComesBefore(std::uint16_t order, int first, int second)
{
    const auto placeOf = [order](int bank) {
        const int digit = bank == Cd::PP ? kBankCount : bank;
        int fromEnd = 0;
        while ((order >> (kDigitBits * fromEnd) & kDigitMask) != digit) {
            ++fromEnd;
        }
        return kBankCount - fromEnd;
    };
    return placeOf(first) <= placeOf(second);
}

constexpr std::uint32_t OrdersWithFeed(int bank, int sourceBank)
{
    std::uint32_t orders = 0;
    for (std::size_t position = 0; position < kOrders.size(); ++position) {
        if (ComesBefore(kOrders[position], sourceBank, bank)) {
            orders |= 1U << position;
        }
    }
    return orders;
}
static_assert(OrdersWithFeed(Cd::PP, Cd::ME1) == 0x0055FF && OrdersWithFeed(Cd::PP, Cd::ME2) == 0x1C71C7);
static_assert(OrdersWithFeed(Cd::ME1, Cd::ME2) == 0xFCF0C0 && OrdersWithFeed(Cd::ME2, Cd::ME3) == 0xD34D34);
static_assert(OrdersWithFeed(Cd::ME3, Cd::PP) == 0xAAAAAA && OrdersWithFeed(Cd::ME3, Cd::ME1) == 0x00AAFF);

_TVideoInputNumber RealSourceOf(_TVideoInputNumber source)
{
    const auto* input = FindObject<CVirtualInputIfc>({Cd::Input, source.input});
    return input != nullptr && input->IsVirtualInput() ? _TVideoInputNumber{input->GetRealInput()} : source;
}

void PrintDashes(std::size_t count)
{
    os::puts(std::string(count, '-').c_str());
}

}  // namespace

CMeTiming::CMeTiming()
{
    SetDebug(kDefaultDebugMask);
    m_frameType = CSysConfig::GetInstance()->GetMainframeType();
    ChooseReferenceTable();
    m_position = m_defaultPosition;
    m_driver.SetMePosition(hwTab(m_position));
    Listen<&CMeTiming::MeTimingChanged>(SystemEvent::BankCrosspointChanged, this);
}

CMeTiming::~CMeTiming()
{
    StopListening<&CMeTiming::MeTimingChanged>(SystemEvent::BankCrosspointChanged, this);
}

void CMeTiming::ChooseReferenceTable()
{
    const bool equipped =
        ASSERT_TEXT(m_frameType == kMainframeOneBank || m_frameType == kMainframeTwoBanks, "FALSE");
    for (int bank = 0; bank < kBankCount; ++bank) {
        for (int sourceBank = 0; sourceBank < kBankCount; ++sourceBank) {
            m_timingRefTab[bank][sourceBank] = equipped ? kAnyOrder : OrdersWithFeed(bank, sourceBank);
        }
    }
    if (m_frameType == kMainframeTwoBanks) {
        m_timingRefTab[Cd::PP][Cd::ME1] = 1U << kMe1ThenPp;
        m_timingRefTab[Cd::ME1][Cd::PP] = 1U << kPpThenMe1;
    }
    m_defaultPosition = m_frameType == kMainframeOneBank ? 0 : kMe1ThenPp;
}

void CMeTiming::MeTimingChanged(int me, int bus, _TVideoInputNumber source)
{
    if (!DetermineMeTiming(me, bus, source, false) && Traces(kTraceLevel)) {
        os::printf("CMeTiming::MeTimingChanged: drive timing ignored!\n");
    }
}

bool CMeTiming::DetermineMeTiming(int me, int bus, _TVideoInputNumber source, bool check)
{
    if (Traces(kTraceLevel)) {
        os::printf("CMeTiming :: %s\n", __func__);
        os::printf("  me=%x  bus=%x  source=%x  check = %i\n", me, bus, source.Packed(), check);
    }
    if (!ASSERT_TEXT(me >= 0 && me < kBankCount, "me < MAX_ME") ||
        !ASSERT_TEXT(bus >= 0 && bus < BankBus::Count, "bus < NUMBER_OF_ME_TIMING_BUSSES")) {
        return false;
    }
    source = RealSourceOf(source);
    const int sourceMe = CInputDefinition::GetInstance()->GetMeOfInput(source.input);
    if (!ASSERT_TEXT(sourceMe <= Cd::ME3, "sourceMe <= CD_ME3")) {
        return false;
    }
    if (!check) {
        return Record(me, bus, source, sourceMe, check);
    }
    if (sourceMe < 0) {
        return true;
    }
    if (sourceMe == me) {
        return false;
    }
    SaveTimingToBuffer();
    const bool possible = Record(me, bus, source, sourceMe, check);
    RestoreTimingFromBuffer();
    return possible;
}

bool CMeTiming::Record(int me, int bus, _TVideoInputNumber source, int sourceMe, bool check)
{
    Entry& entry = m_timingTab.entries[me][bus];
    entry.source = source;
    if (sourceMe < 0 && entry.orders == kAnyOrder) {
        return true;
    }
    entry.orders = sourceMe < 0 ? kAnyOrder : m_timingRefTab[me][sourceMe];
    return CalculateTiming(me, check);
}

bool CMeTiming::CalculateTiming(int me, bool check)
{
    if (Traces(kTraceLevel)) {
        os::printf("CMeTiming :: %s\n   me=%x\n", __func__, me);
    }
    // The second special bus never restricts the order.
    m_timingTab.bankOrders[me] = kAnyOrder;
    for (int bus = 0; bus < BankBus::Special2; ++bus) {
        if (const Entry& entry = m_timingTab.entries[me][bus]; entry.takesPart) {
            m_timingTab.bankOrders[me] &= entry.orders;
        }
    }
    FreeMissingBanks();

    const OrderMask orders = CommonOrders();
    if (orders != 0) {
        m_timingTab.orders = orders;
    } else if (Traces(kTraceLevel)) {
        os::printf("CMeTiming::%s: drive timing ignored!\n", __func__);
    }
    if (!check) {
        if (orders != 0) {
            DriveOrder();
        }
        CMeCtrl::SetTrsBitOn(orders == 0);
        CMeCtrl::DriveCommon();
    }
    return orders != 0;
}

void CMeTiming::FreeMissingBanks()
{
    ASSERT_TEXT(m_frameType != kMainframeFourBanks && m_frameType != kMainframeThreeBanks, "FALSE");
    if (m_frameType < kMainframeOneBank || m_frameType > kMainframeThreeBanks) {
        return;
    }
    for (int bank = m_frameType - kMainframeFourBanks; bank < kBankCount; ++bank) {
        m_timingTab.bankOrders[bank] = kAnyOrder;
    }
}

CMeTiming::OrderMask CMeTiming::CommonOrders() const
{
    OrderMask orders = kAnyOrder;
    for (const OrderMask ofBank : m_timingTab.bankOrders) {
        orders &= ofBank;
    }
    return orders;
}

void CMeTiming::DriveOrder()
{
    const OrderMask orders = m_timingTab.orders;
    const int position = orders == kAnyOrder ? m_defaultPosition : std::countr_zero(orders);
    if (Traces(kTraceLevel)) {
        os::printf("   DRIVE tableEntryNr=%i  Value=%x\n", position + 1, hwTab(position));
    }
    m_driver.SetMePosition(hwTab(position));
    if (position != m_position) {
        CCrosspointChanged::GetInstance()->MeTimingChanged();
    }
    m_position = position;
}

void CMeTiming::ShowBuses() const
{
    constexpr std::array<const char*, BankBus::Count> kLabels{"PGM ", "PST ", " K1 ", " F1 ", "K2  ", "F2  ",
                                                              " K3 ", " F3 ", "K4  ", "F4  ", "SPEC", ""};
    for (int bus = 0; bus < BankBus::Count; ++bus) {
        os::print(kLabels[bus]);
        for (const int bank : {Cd::ME1, Cd::ME2, Cd::ME3, Cd::PP}) {
            const Entry& entry = m_timingTab.entries[bank][bus];
            os::printf("%02x %08x%s", entry.source.input, entry.orders, entry.takesPart ? "+   " : "-   ");
        }
        os::printf("\n");
    }
}

bool CMeTiming::OnShowState()
{
    constexpr std::size_t kTableWidth = 61;
    constexpr std::size_t kFullWidth = 67;
    os::printf("\n---- CMeTiming :: OnShowState ------------(this=%p)----\n", static_cast<void*>(this));
    os::printf("    M/E1           M/E2           M/E3           PP\n");
    PrintDashes(kTableWidth);
    ShowBuses();
    PrintDashes(kTableWidth);

    const auto& orders = m_timingTab.bankOrders;
    os::printf("       %08x       %08x       %08x       %08x    \n", orders[Cd::ME1], orders[Cd::ME2],
               orders[Cd::ME3], orders[Cd::PP]);
    for (const int bank : {Cd::ME2, Cd::ME3, Cd::PP}) {
        os::printf("       %08x    \n", orders[bank]);
    }
    os::printf("       ---------\n");
    os::printf("       %08x    %s\n", CommonOrders(),
               CommonOrders() == 0 ? "  !!! actual timing invalid !!!" : "");
    os::printf("       %08x      hwTiming=0x%02x  value=0x%02x (%04x)\n", m_timingTab.orders, m_position + 1,
               hwTab(m_position), kOrders[m_position]);
    PrintDashes(kFullWidth);
    return true;
}

}  // namespace mixer
