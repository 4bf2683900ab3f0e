/*
 * Imitates the board's registers on top of VideoBoard and keeps what is written for later
 * inspection. Accesses to the matrix window go to a separate RAM, at the page held in the page
 * register; other writes go to the base class, after which overlay data and filter packets are
 * also recorded. Those side effects read companion registers, so page, overlay index, packet
 * address and packet data must be written before the access that uses them. SetSignal and
 * SetPickedColour work the other way and place results for the software under test to read.
 */
#include "platform/sim/bank_board.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace os::sim {

namespace {

constexpr int kNumKeyers = 4;
constexpr std::uint32_t kMixerBlock = 0x8800;
constexpr std::uint32_t kMixerBlockStep = 0x80;

// Colour-picker results, from the start of a keyer's mixer block.
constexpr std::uint32_t kPickerCbSum = 0x32;
constexpr std::uint32_t kPickerCrSum = 0x36;
constexpr std::uint32_t kPickerCbLimits = 0x3A;
constexpr std::uint32_t kPickerCrLimits = 0x3E;
constexpr std::uint32_t kPickerYSum = 0x42;
constexpr std::uint32_t kPickerSamples = 0x46;
// Reaches from the first sum to the end of the sample count: 0x32 + 0x16 = 0x48, just past the
// word at 0x46.
constexpr std::uint32_t kPickerSize = 0x16;
constexpr int kPickerLimitMask = 0x7FF;

constexpr std::uint32_t kOverlayData = 0x8860;
constexpr std::uint32_t kOverlayIndex = 0x8862;

constexpr std::uint32_t kMatrixPage = 0x8C00;
constexpr std::uint32_t kMatrixWindow = 0xA000;
constexpr std::uint32_t kMatrixPageSize = 2 * BankBoard::kMatrixPageWords;
constexpr std::uint32_t kMatrixPages = 256;

// Each auto timer watches up to four buses.
constexpr std::uint32_t kBackgroundTimer = 0x9900;
constexpr std::uint32_t kFillTimer = 0x9980;
constexpr std::uint32_t kCutTimer = 0x9A00;
constexpr std::uint32_t kTimerInputs = 0x02;
constexpr std::uint32_t kTimerInputsSize = 4;
constexpr std::uint32_t kTimerPixelTiming = 0x10;
constexpr std::uint32_t kTimerLineTiming = 0x18;
// Covers pixel and line timing together: four channels of two bytes from 0x10, then four more from
// 0x18.
constexpr std::uint32_t kTimerTimingSize = 0x10;
constexpr int kFirstInputBit = 8;
constexpr std::uint16_t kSomeLinesOff = 17;

constexpr std::array<std::uint32_t, 3> kTransformEngineStatus{0xB002, 0xB802, 0xC002};

// The filter devices' packet registers: a write of the control word hands the address and the data words to
// the devices whose select bits it sets, as many words as its high byte says.
constexpr std::uint32_t kFilterPacketControl = 0xB03C;
constexpr std::uint32_t kFilterPacketAddress = 0xB03E;
constexpr std::uint32_t kFilterPacketData = 0xB040;
constexpr int kFilterPacketMaxWords = 8;

struct TimerChannel
{
    std::uint32_t timer;
    std::uint32_t channel;
};

// By BankBus.
constexpr std::array<TimerChannel, 11> kBusChannels{{{kBackgroundTimer, 0},
                                                     {kBackgroundTimer, 1},
                                                     {kCutTimer, 0},
                                                     {kFillTimer, 0},
                                                     {kCutTimer, 1},
                                                     {kFillTimer, 1},
                                                     {kCutTimer, 2},
                                                     {kFillTimer, 2},
                                                     {kCutTimer, 3},
                                                     {kFillTimer, 3},
                                                     {kBackgroundTimer, 2}}};

bool InMatrixWindow(std::uint32_t address, BusWidth width)
{
    // The whole access must fit: two bytes at 0xA3FF would end past 0xA400 and are left to the
    // base class.
    return address >= kMatrixWindow &&
           address + static_cast<std::uint32_t>(width) <= kMatrixWindow + kMatrixPageSize;
}

std::size_t MatrixPosition(std::uint32_t page, std::uint32_t offset)
{
    // The remainder keeps any page number inside the RAM: page 257 means page 1, so its offset 4
    // lies at byte 1028.
    return page % kMatrixPages * kMatrixPageSize + offset;
}

}  // namespace

BankBoard::BankBoard() : VideoBoard(kNumFpgas), m_matrixRam(std::size_t{kMatrixPages} * kMatrixPageSize)
{
    AddPorts({kOverlayData, 2});
    AddPorts({kMatrixWindow, kMatrixPageSize});
    AddPorts({kFilterPacketControl, 2});
    for (std::uint32_t keyer = 0; keyer < kNumKeyers; ++keyer) {
        AddStatusRegisters({kMixerBlock + keyer * kMixerBlockStep + kPickerCbSum, kPickerSize});
    }
    for (const std::uint32_t timer : {kBackgroundTimer, kFillTimer, kCutTimer}) {
        AddStatusRegisters({timer + kTimerInputs, kTimerInputsSize});
        AddStatusRegisters({timer + kTimerPixelTiming, kTimerTimingSize});
    }
    for (const std::uint32_t status : kTransformEngineStatus) {
        AddStatusRegisters({status, 2});
    }
    for (std::size_t bus = 0; bus < kBusChannels.size(); ++bus) {
        // The cast relies on kBusChannels having one entry per BankBus value, in the same order.
        SetSignal(static_cast<BankBus>(bus), Signal::Synchronous);
    }
}

void BankBoard::SetSignal(BankBus bus, Signal signal)
{
    const auto [timer, channel] = kBusChannels.at(static_cast<std::size_t>(bus));
    // Key2 is bus 4, channel 1 of the cut timer: its presence is bit 9 at 0x9A02 and its line
    // timing is at 0x9A1A. A missing signal clears the bit; an asynchronous one keeps it and
    // differs in the line timing alone.
    SetBits16(timer + kTimerInputs, static_cast<std::uint16_t>(1 << (kFirstInputBit + channel)),
              signal != Signal::Missing);
    Set16(timer + kTimerLineTiming + 2 * channel, signal == Signal::Asynchronous ? kSomeLinesOff : 0);
}

void BankBoard::SetPickedColour(int keyer, Colour colour, std::uint16_t samples)
{
    const std::uint32_t block = kMixerBlock + static_cast<std::uint32_t>(keyer) * kMixerBlockStep;
    // Sums are the colour times the count, so dividing by `samples` gives the colour back: 500
    // over 100 samples is stored as 50000.
    SetPickerSum(block + kPickerYSum, colour.y * samples);
    SetPickerSum(block + kPickerCbSum, colour.cb * samples);
    SetPickerSum(block + kPickerCrSum, colour.cr * samples);
    for (const std::uint32_t minimumOrMaximum : {0U, 2U}) {
        // An even colour has equal minimum and maximum. The mask leaves eleven bits, so -100 is
        // stored as 0x79C.
        Set16(block + kPickerCbLimits + minimumOrMaximum,
              static_cast<std::uint16_t>(colour.cb & kPickerLimitMask));
        Set16(block + kPickerCrLimits + minimumOrMaximum,
              static_cast<std::uint16_t>(colour.cr & kPickerLimitMask));
    }
    Set16(block + kPickerSamples, samples);
}

// A sum has 24 bits, spread over two registers.
void BankBoard::SetPickerSum(std::uint32_t address, int sum)
{
    // The low 16 bits come first, then bits 16 to 23: 70000, or 0x11170, becomes 0x1170 and 0x01.
    Set16(address, static_cast<std::uint16_t>(sum));
    Set16(address + 2, static_cast<std::uint8_t>(sum >> 16));
}

std::uint16_t BankBoard::OverlayWord(std::uint16_t index) const
{
    const auto found = m_overlay.find(index);
    return found != m_overlay.end() ? found->second : 0;
}

std::uint16_t BankBoard::MatrixWord(std::uint32_t page, std::uint32_t index) const
{
    const std::size_t position = MatrixPosition(page, 2 * index);
    // The low byte comes first: 0x34 followed by 0x12 reads as 0x1234. at() throws when the
    // position is beyond the RAM.
    return static_cast<std::uint16_t>(m_matrixRam.at(position) | m_matrixRam.at(position + 1) << 8);
}

std::uint32_t BankBoard::ReadPort(std::uint32_t address, BusWidth width)
{
    if (!InMatrixWindow(address, width)) {
        return VideoBoard::ReadPort(address, width);
    }
    // Starts at zero because a narrow read fills only part of it. Copying the first bytes gives
    // the low ones on a little-endian host, which matches the byte order in MatrixWord.
    std::uint32_t value = 0;
    std::memcpy(&value, m_matrixRam.data() + MatrixPosition(Read16(kMatrixPage), address - kMatrixWindow),
                static_cast<std::size_t>(width));
    return value;
}

void BankBoard::WritePort(std::uint32_t address, std::uint32_t value, BusWidth width)
{
    if (InMatrixWindow(address, width)) {
        std::memcpy(m_matrixRam.data() + MatrixPosition(Read16(kMatrixPage), address - kMatrixWindow), &value,
                    static_cast<std::size_t>(width));
        return;
    }
    VideoBoard::WritePort(address, value, width);
    if (address == kFilterPacketControl && width == BusWidth::Word) {
        TakeFilterPacket(static_cast<std::uint16_t>(value));
    }
    if (address == kOverlayData) {
        // The index is read at the moment of the data write and is not advanced here; a second
        // write to the same index replaces the first.
        m_overlay[Read16(kOverlayIndex)] = static_cast<std::uint16_t>(value);
    }
}

const std::vector<FilterPacket>& BankBoard::FilterPackets(int device) const
{
    // This is the live record, so a later packet may move or drop the elements; do not hold on to
    // one while the board is in use.
    return m_filterPackets.at(static_cast<std::size_t>(device));
}

void BankBoard::TakeFilterPacket(std::uint16_t control)
{
    // Control 0x0305 asks for three words and selects devices 0 and 2. A count above eight is cut
    // to the data registers there are; a count of zero still records the address.
    const int count = std::min(control >> 8, kFilterPacketMaxWords);
    FilterPacket packet{Read16(kFilterPacketAddress), {}};
    for (int i = 0; i < count; ++i) {
        packet.words.push_back(Read16(kFilterPacketData + 2 * static_cast<std::uint32_t>(i)));
    }
    for (int device = 0; device < kNumFilterDevices; ++device) {
        if ((control & 1U << device) == 0) {
            continue;
        }
        std::vector<FilterPacket>& record = m_filterPackets[static_cast<std::size_t>(device)];
        // Trimming waits for 2048 packets and then drops the oldest 1024 at once, so the costly
        // shift of the vector happens once per 1024 packets instead of at each one.
        if (record.size() >= 2 * kFilterPacketsKept) {
            record.erase(record.begin(), record.end() - static_cast<std::ptrdiff_t>(kFilterPacketsKept));
        }
        record.push_back(packet);
    }
}

}  // namespace os::sim
