/*
 * Simulates the main board's status registers, sensors and recorder. The recorder is reached
 * through two windows: a word port onto the port area, and a DMA port onto the byte memory.
 * ReadPort and WritePort handle the data registers of both, stepping the address after each
 * access, and leave the remaining accesses to VideoBoard. The setters turn faults and signals into
 * register bits, while the recorder runs when its command block has been written.
 */
#include "platform/sim/main_board.h"

#include "platform/board/i2c.h"

#include <cstring>

namespace os::sim {

namespace {

constexpr std::uint32_t kBoardStatus = 0x240;

constexpr std::uint32_t kPortAddress = 0x8480;
constexpr std::uint32_t kPortData = 0x8490;
constexpr std::uint32_t kDmaAddress = 0x84C0;
constexpr std::uint32_t kDmaCommand = 0x84C8;
constexpr std::uint32_t kDmaData = 0x84D0;
constexpr std::uint32_t kDmaCommandWrite = 1;
constexpr std::uint32_t kDmaCommandRead = 3;
constexpr std::uint32_t kMemoryAddressMask = 0x0FFFFFFF;

constexpr std::uint32_t kStatusRegisters = 0x8800;
constexpr std::uint32_t kStatusRegistersSize = 0x60;
constexpr std::uint32_t kGenlockDiagnostics = 0x8800;
constexpr std::uint32_t kStandardDetect = 0x8802;
constexpr std::uint32_t kAux1TimingH = 0x883C;
constexpr std::uint32_t kAux1TimingFV = 0x883E;
constexpr std::uint16_t kReferenceAtBothInputs = 0x0003;
constexpr std::uint16_t kDetected625 = 0x0001;

// Indexed by aux number less one, and not in address order: aux 1 is at 0x8830, aux 2 at 0x8850,
// aux 10 at 0x8840.
constexpr std::array<std::uint32_t, 10> kAuxStatus{0x8830, 0x8850, 0x882C, 0x8828, 0x8824,
                                                   0x8820, 0x884C, 0x8848, 0x8844, 0x8840};
constexpr std::uint16_t kAuxNoInput = 0x0001;
constexpr std::uint16_t kAuxAsynchronous = 0x0002;

constexpr std::uint8_t kFirstSensorAddress = 0x90;
constexpr std::uint16_t kNormalTemperature = 35;

constexpr int kMetadataCheckedSize = 0x500;

}  // namespace

MainBoard::MainBoard() : VideoBoard(kNumFpgas)
{
    // The range ends with the last byte of the DMA data register: 0x84D4 - 0x8480 = 0x54 bytes.
    AddPorts({kPortAddress, kDmaData + 4 - kPortAddress});
    AddStatusRegisters({kStatusRegisters, kStatusRegistersSize});
    SetReference(Reference::Lines625);
    for (int index = 0; index < kNumSensors; ++index) {
        SetTemperature(index, kNormalTemperature);
    }
    StoreEmptyMetadata();
}

void MainBoard::SetReference(Reference reference)
{
    SetBits16(kGenlockDiagnostics, kReferenceAtBothInputs, reference != Reference::None);
    SetBits16(kStandardDetect, kDetected625, reference == Reference::Lines625);
}

void MainBoard::SetAuxSignal(int aux, Signal signal)
{
    // Numbers outside 1 to 10 make at() throw, including 0, which turns into a huge index.
    const std::uint32_t address = kAuxStatus.at(static_cast<std::size_t>(aux - 1));
    SetBits16(address, kAuxNoInput, signal == Signal::Missing);
    SetBits16(address, kAuxAsynchronous, signal == Signal::Asynchronous);
}

void MainBoard::SetAux1Timing(std::uint16_t pixel, std::uint16_t line)
{
    Set16(kAux1TimingH, pixel);
    Set16(kAux1TimingFV, line);
}

void MainBoard::FailFan(int fan, bool failed)
{
    // Fans count from 1, so fan 3 is bit 0x0004.
    SetBits16(kBoardStatus, static_cast<std::uint16_t>(1 << (fan - 1)), failed);
}

I2cDevice& MainBoard::Sensor(int index)
{
    // Addresses go up in twos because bit 0 is the read bit: sensor 0 is at 0x90, sensor 1 at
    // 0x92.
    return I2c().Device(static_cast<std::uint8_t>(kFirstSensorAddress + 2 * index));
}

// Takes a byte address, ignores its lowest two bits and wraps at the end of the port area.
std::uint32_t& MainBoard::RecorderWord(std::uint32_t portAddress)
{
    return m_portArea[portAddress / sizeof(std::uint32_t) % kPortWords];
}

std::vector<std::uint8_t> MainBoard::ReadRecorderMemory(std::uint32_t address, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) {
        byte = MemoryByte(address++);
    }
    return bytes;
}

void MainBoard::WriteRecorderMemory(std::uint32_t address, std::span<const std::uint8_t> data)
{
    for (const std::uint8_t byte : data) {
        MemoryByte(address++) = byte;
    }
}

std::uint32_t MainBoard::ReadPort(std::uint32_t address, BusWidth width)
{
    if (address == kPortData) {
        return NextRecorderWord();
    }
    // The data register reads memory only while the read command is set; otherwise it behaves like
    // an ordinary port.
    if (address != kDmaData || Read32(kDmaCommand) != kDmaCommandRead) {
        return VideoBoard::ReadPort(address, width);
    }
    std::uint32_t value = 0;
    for (int byte = 0; byte < static_cast<int>(width); ++byte) {
        // The width is the number of bytes, lowest first: 0x11 followed by 0x22 reads as 0x2211 at
        // width 2.
        value |= std::uint32_t{MemoryByte(m_dmaAddress++)} << (8 * byte);
    }
    return value;
}

void MainBoard::WritePort(std::uint32_t address, std::uint32_t value, BusWidth width)
{
    if (address == kPortData) {
        NextRecorderWord() = value;
        // The port address has already moved on, so equality means that the last word of the
        // command block was just written. Software must therefore write that word last, after the
        // others are in place.
        if (m_portAddress == kCommandBlock + RamRecorderController::kCommandWords * sizeof(std::uint32_t)) {
            m_recorder.Run();
        }
        return;
    }
    if (address == kDmaData && Read32(kDmaCommand) == kDmaCommandWrite) {
        for (int byte = 0; byte < static_cast<int>(width); ++byte) {
            MemoryByte(m_dmaAddress++) = static_cast<std::uint8_t>(value >> (8 * byte));
        }
        return;
    }
    if (address == kPortAddress) {
        m_portAddress = value;
    } else if (address == kDmaAddress) {
        // The register counts in address units, while the member holds a byte address that
        // advances with each transfer.
        m_dmaAddress = value * kAddressUnit;
    }
    VideoBoard::WritePort(address, value, width);
}

std::uint32_t& MainBoard::NextRecorderWord()
{
    std::uint32_t& word = RecorderWord(m_portAddress);
    m_portAddress += sizeof word;
    return word;
}

// The memory is large and mostly unused, so pages appear when they are first touched.
std::uint8_t& MainBoard::MemoryByte(std::uint32_t address)
{
    const auto page = static_cast<std::uint32_t>((address & kMemoryAddressMask) / kPageSize);
    // Remembering the last page saves a lookup for each byte of a sequential transfer. It requires
    // that pages are neither moved nor removed.
    if (m_lastPage == nullptr || page != m_lastPageNumber) {
        m_lastPage = m_memoryPages[page].data();
        m_lastPageNumber = page;
    }
    // The offset comes from the unmasked address, so the page size must divide 0x10000000.
    return m_lastPage[address % kPageSize];
}

// Puts 0x500 zero bytes and their checksum into recorder memory, then records the location in
// address units, so the metadata address must be a multiple of that unit.
void MainBoard::StoreEmptyMetadata()
{
    std::array<std::uint8_t, kMetadataCheckedSize + sizeof(std::uint32_t)> metadata{};
    const std::uint32_t checksum = sysComputeChecksum32(metadata.data(), kMetadataCheckedSize);
    std::memcpy(&metadata[kMetadataCheckedSize], &checksum, sizeof checksum);
    WriteRecorderMemory(kMetadataAddress, metadata);
    RecorderWord(kMetadataAddressWord) = kMetadataAddress / kAddressUnit;
}

}  // namespace os::sim
