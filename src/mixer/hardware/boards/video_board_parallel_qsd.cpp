/*
 * Moves a board's registers across the backplane in declared blocks, and tracks whether the board
 * is plugged in and what its EEPROM says it is. BackplaneBlockReadWriteInit first turns a block
 * list into transfers that pair an image pointer with a board address. ReadInmap and WriteOutmap
 * copy these with the processor unless DMA block transfer is enabled, and DMASetDescriptor hands
 * the same transfers to a DMA cycle. The shell counter printMapcopy is shared by both copy
 * directions and diverts writes through WriteTraced.
 */
#include "mixer/hardware/boards/video_board_parallel_qsd.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/dma/dma_cycle.h"
#include "mixer/hardware/frame/frame_addresses.h"
#include "mixer/hardware/i2c/i2c_driver_kernel.h"
#include "platform/board/i2c.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {

namespace {

// Each traced copy takes one off; at zero or below, copies run without a trace.
int printMapcopy = 0;
SHELL_VARIABLE(printMapcopy, "number of programmed block copies still to trace");

constexpr std::uint32_t kWindowOffset = 0x8000;
// Strips the window's base from a register address: 0xB800 & 0x7FFF gives 0x3800, the offset in
// the image.
constexpr std::uint32_t kWindowMask = 0x7FFF;

constexpr std::uint32_t kRegI2CData = kSlotControlSpace | 0x200;
constexpr std::uint32_t kRegI2CClock = kSlotControlSpace | 0x210;
constexpr std::uint16_t kI2CLineMask = 1;

// Each position has two bits, in two byte registers.
constexpr unsigned kPresentCode = 0b10;
constexpr std::uint32_t kPresenceHighOffset = 2;

constexpr std::uint16_t kEepromBoardType = 12;
constexpr std::uint16_t kEepromHardwareIndex = 14;
constexpr std::uint16_t kEepromFirmwareIndex = 22;

// While copies are traced, this block of the first bank board is sent a test pattern.
constexpr std::uint32_t kTestPatternTarget = 0xA081B800;
constexpr std::size_t kTestPatternSize = 512;

// The second maps start 0x8000 above the slot's base, the first maps kSlotControlSpace above that.
// An in-map and the out-map of the same number share one board address.
TMapLayouts MakeLayouts(std::uint32_t backplaneAddr, const TMapSizes& sizes)
{
    const std::uint32_t second = backplaneAddr + kWindowOffset;
    const std::uint32_t first = second + kSlotControlSpace;
    TMapLayouts maps;
    maps[eOutmap0] = {nullptr, sizes.outmap0, first, kWindowOffset, kWindowMask};
    maps[eOutmap1] = {nullptr, sizes.outmap1, second, 0, kWindowMask};
    maps[eInmap0] = {nullptr, sizes.inmap0, first, kWindowOffset, kWindowMask};
    maps[eInmap1] = {nullptr, sizes.inmap1, second, 0, kWindowMask};
    return maps;
}

// The widest access that a length allows.
os::BusWidth WidthFor(std::uint32_t length)
{
    return length % 4 == 0 ? os::BusWidth::Long : length % 2 == 0 ? os::BusWidth::Word : os::BusWidth::Byte;
}

// Dividing by the enumerator relies on BusWidth's values being the bytes per access. 0x60 bytes
// make 24 longs, 0x16 bytes make 11 words, and a length of zero gives a count of 0.
std::uint32_t CountFor(std::uint32_t length)
{
    return length / static_cast<std::uint32_t>(WidthFor(length));
}

const void* AsPointer(std::uint32_t boardAddr)
{
    return reinterpret_cast<const void*>(std::uintptr_t{boardAddr});
}

// Prints the number of accesses, not bytes, in hex for longs and in decimal otherwise: 0x60 bytes
// show as 18, 0x16 bytes as 11. It also uses up one of printMapcopy, so callers test the counter
// first.
void TraceCopy(const char* map, const void* source, const void* destination, std::uint32_t length)
{
    --printMapcopy;
    const os::BusWidth width = WidthFor(length);
    if (width == os::BusWidth::Long) {
        os::printf("\ncopy %-6s LONG SRC=%10p, DST=%10p, len =%x", map, source, destination,
                   CountFor(length));
    } else {
        os::printf("\ncopy %-6s %s SRC=%10p, DST=%10p, len =%i", map,
                   width == os::BusWidth::Word ? "WORD" : "BYTE", source, destination, CountFor(length));
    }
}

// shownAddress only labels the lines, since the bytes may be a local copy of what the board holds.
void DumpPattern(const char* heading, const std::uint8_t* bytes, const void* shownAddress)
{
    constexpr std::size_t kBytesPerLine = 16;
    os::print(heading);
    for (std::size_t position = 0; position < kTestPatternSize; ++position) {
        if (position % kBytesPerLine == 0) {
            os::printf("\n%#zx ", reinterpret_cast<std::size_t>(shownAddress) + position);
        }
        os::printf(" %02x", bytes[position]);
    }
}

}  // namespace

CVideoBoardParallelQSD::CVideoBoardParallelQSD(const TBoardSlot& slot, const TMapSizes& sizes,
                                               const char* i2cIfcName)
    : CVideoBoardParallel(slot, MakeLayouts(slot.backplaneAddr, sizes))
{
    // The driver must exist first: CheckBoardPresent reads the EEPROM through m_i2cDrivers[0] as
    // soon as it finds the board.
    CreateI2CDriver(i2cIfcName);
    CheckBoardPresent();
}

void CVideoBoardParallelQSD::CreateI2CDriver(const char* ifcName)
{
    std::unique_ptr<CI2CDriver>& driver = m_i2cDrivers[0];
    if (ifcName == nullptr) {
        driver = std::make_unique<CI2CDriverKernel>((std::string(GetName()) + "_I2C0_Dummy").c_str());
        return;
    }
    driver = std::make_unique<CI2CDriverKernel>(ifcName, ifcName);
    // If the named interface does not come up, its driver is replaced by one that works the clock
    // and data lines through bit 0 of two registers on the board itself.
    if (!driver->IsInitialized()) {
        driver =
            std::make_unique<CI2CDriverKernel>(ifcName, ifcName, GetBackplaneAddr() | kRegI2CClock,
                                               GetBackplaneAddr() | kRegI2CData, kI2CLineMask, kI2CLineMask);
        driver->EnableCache(os::kI2cEepromDevice, nullptr, true);
    }
}

bool CVideoBoardParallelQSD::CheckBoardPresent()
{
    // Taken before m_present is overwritten, to tell a board just plugged in from one that was
    // there already.
    const bool wasPresent = IsBoardPresent();
    // The shift binds tighter than the or, so the second register supplies bits 8 to 15, for
    // positions from 4 up. A value of 0x0008 holds 10 in bits 3 and 2, which marks position 1
    // alone as present.
    const unsigned codes = os::busRead8(m_regPresence) | os::busRead8(m_regPresence + kPresenceHighOffset)
                                                             << 8;
    for (unsigned position = 0; position < kNumPositions; ++position) {
        m_present[position] = (codes >> 2 * position & 0b11) == kPresentCode;
    }
    if (!IsBoardPresent()) {
        m_firmwareIndex = m_hardwareIndex = m_boardType = kUnknown;
    } else if (!wasPresent) {
        // The cache may still hold what was read before the board appeared, so it is reloaded
        // ahead of the three words.
        m_i2cDrivers[0]->ReloadCache(os::kI2cEepromDevice);
        m_firmwareIndex = ReadEepromWord(kEepromFirmwareIndex);
        m_hardwareIndex = ReadEepromWord(kEepromHardwareIndex);
        m_boardType = ReadEepromWord(kEepromBoardType);
    }
    return IsBoardPresent();
}

void CVideoBoardParallelQSD::ReadInmap(bool second)
{
    if (!DMABlockTransferEnabled()) {
        BackplaneBlockRead(InmapIdx(second && !m_blocks[eInmap1].empty()));
    }
}

void CVideoBoardParallelQSD::WriteOutmap(bool second)
{
    if (!DMABlockTransferEnabled()) {
        BackplaneBlockWrite(OutmapIdx(second && !m_blocks[eOutmap1].empty()));
    }
}

// Takes the requested map as it is, without falling back to the first: a map with no blocks adds
// nothing and still returns true.
bool CVideoBoardParallelQSD::DMASetDescriptor(bool read, bool second, CDmaCycle* cycle)
{
    if (cycle == nullptr) {
        return false;
    }
    bool allAdded = true;
    for (const Transfer& transfer : m_blocks[read ? InmapIdx(second) : OutmapIdx(second)]) {
        // A refused descriptor does not end the loop; the rest are still offered and the result
        // turns false.
        allAdded &= cycle->AddDescriptor(transfer.image, transfer.boardAddr,
                                         static_cast<int>(transfer.length), read ? os::ddIn : os::ddOut);
    }
    return allAdded;
}

// Replaces the map's whole list, so a second call does not add to the first. The transfers keep
// raw pointers into the image, which must stay where it is from then on.
void CVideoBoardParallelQSD::BackplaneBlockReadWriteInit(EMapIdx idx,
                                                         std::span<const TBlockDescriptor> blocks)
{
    if (!ASSERT_TEXT(idx < kNumMaps, "FALSE")) {
        return;
    }
    m_blocks[idx].clear();
    for (const TBlockDescriptor& block : blocks) {
        const std::uint32_t position = block.regAddr & GetMapOffsetMask(idx);
        // A block that reaches past the map is reported and dropped, while the others are kept.
        // Register 0x8800 with length 0x60 lands at offset 0x800 and needs a map of at least 0x860
        // bytes.
        if (ASSERT(position + block.length <= GetMapSize(idx))) {
            m_blocks[idx].push_back({GetMap(idx) + position, GetMapAddr(idx) + position, block.length});
        }
    }
}

void CVideoBoardParallelQSD::BackplaneBlockRead(EMapIdx idx)
{
    if (!ASSERT_TEXT(idx == eInmap0 || idx == eInmap1, "FALSE")) {
        return;
    }
    for (const auto& [image, boardAddr, length] : m_blocks[idx]) {
        if (printMapcopy > 0) {
            TraceCopy("inmap", AsPointer(boardAddr), image, length);
        }
        os::busReadBlock(boardAddr, image, CountFor(length), WidthFor(length));
    }
}

void CVideoBoardParallelQSD::BackplaneBlockWrite(EMapIdx idx)
{
    if (!ASSERT_TEXT(idx == eOutmap0 || idx == eOutmap1, "FALSE")) {
        return;
    }
    for (const Transfer& transfer : m_blocks[idx]) {
        if (printMapcopy > 0) {
            WriteTraced(transfer);
        } else {
            os::busWriteBlock(transfer.boardAddr, transfer.image, CountFor(transfer.length),
                              WidthFor(transfer.length));
        }
    }
}

void CVideoBoardParallelQSD::WriteTraced(const Transfer& transfer)
{
    const auto& [image, boardAddr, length] = transfer;
    TraceCopy("outmap", image, AsPointer(boardAddr), length);
    // TraceCopy has already lowered the counter, so the last traced copy sends real data: with
    // printMapcopy at 1, no pattern goes out.
    const bool sendsPattern = boardAddr == kTestPatternTarget && printMapcopy > 0;
    if (sendsPattern) {
        for (std::size_t position = 0; position < kTestPatternSize; ++position) {
            // Even positions hold their own low byte, odd ones their position modulo 8: 258 gives
            // 02 and 13 gives 05. This goes into the image itself, so the register values there
            // are gone until something sets them again.
            image[position] = static_cast<std::uint8_t>(position % 2 == 0 ? position : position & 7);
        }
        image[0] = 2;
    }
    os::busWriteBlock(boardAddr, image, CountFor(length), WidthFor(length));
    if (sendsPattern) {
        std::array<std::uint8_t, kTestPatternSize> onBoard{};
        os::busReadBlock(boardAddr, onBoard.data(), onBoard.size(), os::BusWidth::Byte);
        DumpPattern("\n\nBuffered map", image, image);
        DumpPattern("\nHW map", onBoard.data(), AsPointer(boardAddr));
    }
}

std::uint8_t* CVideoBoardParallelQSD::ImageOf(std::uint32_t regAddr) const
{
    return GetOutmap() + (regAddr & kWindowMask);
}

void CVideoBoardParallelQSD::ListenToStandardChange(const Listener& listener)
{
    CEventManager* pEvntMgr = CEventManager::GetInstance();
    // A missing event manager is reported by the assertion alone; the system error is for a
    // registration that did not succeed.
    if (ASSERT_TEXT(pEvntMgr != nullptr, "pEvntMgr != NULL") &&
        pEvntMgr->CallByEvent(static_cast<int>(SystemEvent::VideoStandardChanged), listener) !=
            CEventManager::Done) {
        SYSTEM_ERROR("event registration error");
    }
}

}  // namespace mixer
