// Reaching boards, register images, the backplane and I2C devices by address.
#include "mixer/hardware/frame/mainframe_hardware_base.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/hardware/boards/video_board_base.h"
#include "mixer/hardware/i2c/i2c_driver.h"
#include "platform/board/bus.h"
#include "platform/io/console.h"

#include <algorithm>

namespace mixer {

namespace {

constexpr std::uint32_t kRegisterMask = 0xFFFF;
constexpr std::size_t kPipelineDepth = 8;
constexpr std::size_t kWordSize = 4;
constexpr int kTraceReads = 4;

std::uint32_t InWindow(std::uint32_t window, std::uint32_t address)
{
    return window | (address & kWindowOffsetMask);
}

std::size_t UnitsIn(int length, os::BusWidth width)
{
    return static_cast<std::size_t>(std::max(length, 0)) / static_cast<std::size_t>(width);
}

void WriteWindow(std::uint32_t window, std::uint32_t address, const void* data, int length,
                 os::BusWidth width)
{
    os::busWriteBlock(InWindow(window, address), data, UnitsIn(length, width), width);
}

// Writes the low bytes of the value and returns the offset behind them.
std::uint32_t PutItem(CVideoBoardBase& board, std::uint32_t offset, std::uint32_t value, int width,
                      EMapIdx idx)
{
    for (; width > 0; --width, value >>= 8) {
        const auto byte = static_cast<std::uint8_t>(value);
        board.PutData(offset++, &byte, 1, idx);
    }
    return offset;
}

void PrintUnit(std::uint32_t value, int width)
{
    if (width == 1 || width == 2 || width == 4) {
        os::printf(" %.*X", 2 * width, value);
    }
}

}  // namespace

bool CMainframeHardwareBase::IsBackplaneAddr(std::uint32_t address)
{
    return address >= kBackplaneStart && address <= kBackplaneEnd;
}

bool CMainframeHardwareBase::IsControllerAddr(std::uint32_t address)
{
    return address >= kControllerStart && address <= kControllerEnd;
}

CVideoBoardBase* CMainframeHardwareBase::GetBoardFromBackplaneAddr(std::uint32_t address) const
{
    const int index = GetBoardIndexFromBackplaneAddr(address);
    return index < GetNumVideoBoards() ? m_boards[index].get() : nullptr;
}

CVideoBoardBase* CMainframeHardwareBase::GetParallelBoard(std::uint32_t address) const
{
    return IsBackplaneAddrParallel(address) ? GetBoardFromBackplaneAddr(address) : nullptr;
}

CVideoBoardBase* CMainframeHardwareBase::GetBoardFromBoardType(int type, int n) const
{
    for (const auto& board : m_boards) {
        if (board->GetBoardType() == type && n-- == 0) {
            return board.get();
        }
    }
    return nullptr;
}

int CMainframeHardwareBase::GetBoardType(std::uint32_t address) const
{
    const CVideoBoardBase* board = GetBoardFromBackplaneAddr(address);
    return board != nullptr ? board->GetBoardType() : CVideoBoardBase::kUnknown;
}

bool CMainframeHardwareBase::IsBoardPresent(std::uint32_t address, std::uint8_t position) const
{
    const CVideoBoardBase* board = GetBoardFromBackplaneAddr(address);
    return IsControllerAddr(address) || (board != nullptr && board->IsBoardPresent(position));
}

std::uint32_t CMainframeHardwareBase::AddPostWriteCallback(std::uint32_t address, const Listener& listener)
{
    CVideoBoardBase* board = GetBoardFromBackplaneAddr(address);
    return board != nullptr ? board->AddPostWriteCallback(listener) : 0;
}

std::uint32_t CMainframeHardwareBase::AddStartVideoCallback(std::uint32_t address, const Listener& listener)
{
    CVideoBoardBase* board = GetBoardFromBackplaneAddr(address);
    return board != nullptr ? board->AddStartVideoCallback(listener) : 0;
}

std::uint8_t* CMainframeHardwareBase::GetMapFromBoardType(int type, int n, EMapIdx idx) const
{
    const CVideoBoardBase* board = GetBoardFromBoardType(type, n);
    return board != nullptr ? board->GetMap(idx) : nullptr;
}

bool CMainframeHardwareBase::IsValidMapPtr(const void* location, int length) const
{
    for (const auto& board : m_boards) {
        for (const EMapIdx idx : {eInmap0, eInmap1, eOutmap0, eOutmap1}) {
            if (board->MapContains(idx, location, length)) {
                return true;
            }
        }
    }
    return false;
}

int CMainframeHardwareBase::MakeOffsetFromAddr(std::uint32_t address, const CVideoBoardBase& board,
                                               EMapIdx idx)
{
    return static_cast<int>(address & kRegisterMask) -
           static_cast<int>(board.GetMapAddr(idx) & kRegisterMask);
}

bool CMainframeHardwareBase::HasMap(std::uint32_t address, EMapIdx idx) const
{
    const CVideoBoardBase* board = GetParallelBoard(address);
    return board != nullptr && board->GetMap(idx) != nullptr;
}

bool CMainframeHardwareBase::GetData(std::uint32_t address, void* buffer, int length, EMapIdx idx) const
{
    if (Traces(kTraceReads)) {
        DebugPrint("GetData : addr=0x%-8.8x numBytes=%d\n", address, length);
    }
    const CVideoBoardBase* board = GetParallelBoard(address);
    if (board != nullptr) {
        board->GetData(MakeOffsetFromAddr(address, *board, idx), buffer, length, idx);
    }
    return board != nullptr;
}

bool CMainframeHardwareBase::PutData(std::uint32_t address, const void* data, int length, EMapIdx idx)
{
    if (Traces()) {
        DebugPrint("PutData : addr=0x%-8.8x numBytes=%d\n", address, length);
    }
    CVideoBoardBase* board = GetParallelBoard(address);
    if (board != nullptr) {
        board->PutData(MakeOffsetFromAddr(address, *board, idx), data, length, idx);
    }
    return board != nullptr;
}

bool CMainframeHardwareBase::FillData(std::uint32_t address, std::uint32_t value, int count, int width,
                                      EMapIdx idx)
{
    CVideoBoardBase* board = GetParallelBoard(address);
    if (board == nullptr) {
        return false;
    }
    for (std::uint32_t offset = MakeOffsetFromAddr(address, *board, idx); count > 0; --count) {
        offset = PutItem(*board, offset, value, width, idx);
    }
    return true;
}

bool CMainframeHardwareBase::PutDataFromFile(std::uint32_t address, std::FILE* file, int count, int width,
                                             EMapIdx idx)
{
    CVideoBoardBase* board = GetParallelBoard(address);
    if (board == nullptr || file == nullptr) {
        return false;
    }
    for (std::uint32_t offset = MakeOffsetFromAddr(address, *board, idx); count > 0; --count) {
        unsigned value = 0;
        if (std::fscanf(file, "%x", &value) == EOF) {
            return false;
        }
        offset = PutItem(*board, offset, value, width, idx);
    }
    return true;
}

bool CMainframeHardwareBase::PrintData(std::uint32_t address, int count, int width, int perLine,
                                       EMapIdx idx) const
{
    const CVideoBoardBase* board = GetParallelBoard(address);
    if (board == nullptr || perLine <= 0) {
        return false;
    }
    std::uint32_t offset = MakeOffsetFromAddr(address, *board, idx);
    for (int unit = 0; unit < count; ++unit, offset += width) {
        std::uint32_t value = 0;
        board->GetData(offset, &value, std::min<int>(width, sizeof value), idx);
        PrintUnit(value, width);
        if ((unit + 1) % perLine == 0) {
            os::printf("\n");
        }
    }
    os::printf("\n");
    return true;
}

void CMainframeHardwareBase::ReadInmap()
{
    for (const auto& board : m_boards) {
        for (int map = 0; board->IsDoingInOutMap() && map < NumActiveMaps(); ++map) {
            os::printf("\nREAD INMAP\n");
            board->ReadInmap(map != 0);
        }
    }
}

void CMainframeHardwareBase::BackplaneRead(std::uint32_t address, void* buffer, int length) const
{
    (m_hwPipelinedMode ? BackplaneReadPipelined : BackplaneReadTransparent)(address, buffer, length);
}

void CMainframeHardwareBase::BackplaneWrite(std::uint32_t address, const void* data, int length) const
{
    (m_hwPipelinedMode ? BackplaneWritePipelined : BackplaneWriteTransparent)(address, data, length);
}

void CMainframeHardwareBase::BackplaneReadTransparent(std::uint32_t address, void* buffer, int length)
{
    os::busReadBlock(InWindow(kTransparentWindow, address), buffer, UnitsIn(length, os::BusWidth::Long),
                     os::BusWidth::Long);
}

// Fills the pipeline, keeps it full while more is to be fetched, and always leaves it empty.
void CMainframeHardwareBase::BackplaneReadPipelined(std::uint32_t address, void* buffer, int length)
{
    const std::uint32_t source = InWindow(kPipelinedWindow, address);
    const std::size_t words = UnitsIn(length, os::BusWidth::Long);
    const std::size_t drained = std::min(words, kPipelineDepth);
    const std::size_t streamed = words - drained;
    std::array<std::uint32_t, kPipelineDepth> scratch{};

    os::busReadBlock(source, scratch.data(), kPipelineDepth, os::BusWidth::Long);
    os::busReadBlock(source + kPipelineDepth * kWordSize, buffer, streamed, os::BusWidth::Long);
    os::busReadBlock(kDrainWindow, static_cast<std::uint8_t*>(buffer) + streamed * kWordSize, drained,
                     os::BusWidth::Long);
    os::busReadBlock(kDrainWindow, scratch.data(), kPipelineDepth - drained, os::BusWidth::Long);
}

void CMainframeHardwareBase::BackplaneWriteTransparent(std::uint32_t address, const void* data, int length)
{
    WriteWindow(kTransparentWindow, address, data, length, os::BusWidth::Long);
}

void CMainframeHardwareBase::BackplaneWritePipelined(std::uint32_t address, const void* data, int length)
{
    WriteWindow(kPipelinedWindow, address, data, length, os::BusWidth::Long);
}

void CMainframeHardwareBase::BackplaneWritePipelined16(std::uint32_t address, const void* data, int length)
{
    WriteWindow(kPipelinedWindow, address, data, length, os::BusWidth::Word);
}

CI2CDriver* CMainframeHardwareBase::GetI2CDriver(std::uint32_t address, std::uint8_t bus) const
{
    if (IsControllerAddr(address)) {
        return m_controllerI2C.get();
    }
    const CVideoBoardBase* board = GetBoardFromBackplaneAddr(address);
    return board != nullptr ? board->GetI2CDriver(bus) : nullptr;
}

bool CMainframeHardwareBase::I2CRead(std::uint32_t address, std::uint8_t bus, std::uint8_t device,
                                     std::uint8_t reg, void* buffer, int length) const
{
    CI2CDriver* driver = GetI2CDriver(address, bus);
    return driver != nullptr && buffer != nullptr && driver->Read(device, reg, buffer, I2CLength(length));
}

bool CMainframeHardwareBase::I2CWrite(std::uint32_t address, std::uint8_t bus, std::uint8_t device,
                                      std::uint8_t reg, const void* data, int length) const
{
    CI2CDriver* driver = GetI2CDriver(address, bus);
    return driver != nullptr && data != nullptr && driver->Write(device, reg, data, I2CLength(length));
}

bool CMainframeHardwareBase::I2CFill(std::uint32_t address, std::uint8_t bus, std::uint8_t device,
                                     std::uint8_t reg, std::uint8_t value, int length) const
{
    CI2CDriver* driver = GetI2CDriver(address, bus);
    return driver != nullptr && driver->Fill(device, reg, value, I2CLength(length));
}

bool CMainframeHardwareBase::I2CResetChecksum(std::uint32_t address, std::uint8_t bus,
                                              std::uint8_t device) const
{
    CI2CDriver* driver = GetI2CDriver(address, bus);
    return driver != nullptr && driver->ResetChecksum(device);
}

bool CMainframeHardwareBase::I2CShow(std::uint32_t address, std::uint8_t bus, std::uint8_t device) const
{
    CI2CDriver* driver = GetI2CDriver(address, bus);
    return driver != nullptr && driver->Show(device);
}

bool CMainframeHardwareBase::I2CSetCheckFunc(std::uint32_t address, std::uint8_t /*bus*/, std::uint8_t device,
                                             I2CCheckFunction check) const
{
    return IsControllerAddr(address) && m_controllerI2C != nullptr &&
           m_controllerI2C->SetPlausibilityCheckFunc(device, check);
}

}  // namespace mixer
