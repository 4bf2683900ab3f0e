/*
 * Decodes bus addresses and passes each access on to the simulated video board in the addressed
 * slot. The top byte of an address picks the window, which decides whether a read is answered at
 * once or goes through an eight-stage pipeline. The single-value calls are block transfers of one
 * unit, so decoding and the handling of empty slots are the same for both. The pipeline is one
 * shared state for all slots, and its contents carry over from one call to the next.
 */
#include "platform/board/bus.h"

#include "platform/sim/video_frame.h"

#include <array>
#include <cstring>

namespace os {

namespace {

constexpr BusAddress kWindowMask = 0xFF000000;
constexpr BusAddress kTransparentWindow = 0xA0000000;
constexpr BusAddress kDrainWindow = 0xA2000000;
constexpr BusAddress kPipelinedWindow = 0xA3000000;

constexpr BusAddress kFirstWindowBit = 0x00800000;
constexpr BusAddress kUndecodedBits = 0x00700000;
constexpr BusAddress kBoardAddressMask = 0xFFFF;
constexpr int kSlotShift = 16;
constexpr BusAddress kSlotMask = 0xF;

constexpr BusAddress kControllerIdentification = 0xC00000FE;
constexpr std::uint16_t kControllerModel = 0x3001;

constexpr std::uint32_t kNoAnswer = 0xFFFFFFFF;

// A pipelined read hands out what the read eight cycles earlier fetched.
class ReadPipeline
{
public:
    // m_next marks the oldest word, which must be taken out before the new one overwrites it. The
    // first eight reads after start-up return 0.
    std::uint32_t Exchange(std::uint32_t fetched)
    {
        const std::uint32_t oldest = m_words[m_next];
        m_words[m_next] = fetched;
        m_next = (m_next + 1) % m_words.size();
        return oldest;
    }

private:
    std::array<std::uint32_t, 8> m_words{};
    std::size_t m_next = 0;
};

ReadPipeline readPipeline;

// Address 0xA0830010 lies in the transparent window and means slot 3. The drain window never
// yields a board, so reads there fetch nothing new and only push out words still in the pipeline.
sim::VideoBoard* BoardAt(BusAddress address)
{
    const BusAddress window = address & kWindowMask;
    if ((window != kTransparentWindow && window != kPipelinedWindow) || (address & kUndecodedBits) != 0) {
        return nullptr;
    }
    sim::VideoBoard* board = sim::Frame().Board(static_cast<int>(address >> kSlotShift & kSlotMask));
    return board != nullptr && board->IsPlugged() ? board : nullptr;
}

std::uint32_t BoardAddress(BusAddress address)
{
    // A set bit selects the first window: 0xA0830010 becomes board address 0x0010, while
    // 0xA0030010 becomes kSecondWindow + 0x10.
    const std::uint32_t window = (address & kFirstWindowBit) != 0 ? 0 : sim::VideoBoard::kSecondWindow;
    return window + (address & kBoardAddressMask);
}

bool IsPipelined(BusAddress address)
{
    const BusAddress window = address & kWindowMask;
    return window == kPipelinedWindow || window == kDrainWindow;
}

void ReadDirect(BusAddress address, std::uint8_t* buffer, std::size_t size, BusWidth width)
{
    if (sim::VideoBoard* board = BoardAt(address)) {
        board->BusRead(BoardAddress(address), buffer, size, width);
    } else if (address == kControllerIdentification && size == sizeof kControllerModel) {
        std::memcpy(buffer, &kControllerModel, size);
    } else {
        std::memset(buffer, 0xFF, size);
    }
}

void ReadPipelined(BusAddress address, std::uint8_t* buffer, std::size_t size, BusWidth width)
{
    const auto step = static_cast<std::uint32_t>(width);
    // Each unit is one bus cycle and moves the pipeline by one stage, whatever its width. To get n
    // units, a caller reads n from the pipelined window and eight more from the drain window, and
    // ignores the first eight results.
    for (std::uint32_t done = 0; done < size; done += step) {
        std::uint32_t word = kNoAnswer;
        ReadDirect(address + done, reinterpret_cast<std::uint8_t*>(&word), step, width);
        word = readPipeline.Exchange(word);
        std::memcpy(buffer + done, &word, step);
    }
}

template <typename T>
T ReadValue(BusAddress address)
{
    T value = 0;
    // The cast holds because the BusWidth values are sizes in bytes.
    busReadBlock(address, &value, 1, static_cast<BusWidth>(sizeof(T)));
    return value;
}

}  // namespace

std::uint8_t busRead8(BusAddress address)
{
    return ReadValue<std::uint8_t>(address);
}

std::uint16_t busRead16(BusAddress address)
{
    return ReadValue<std::uint16_t>(address);
}

std::uint32_t busRead32(BusAddress address)
{
    return ReadValue<std::uint32_t>(address);
}

void busWrite8(BusAddress address, std::uint8_t value)
{
    busWriteBlock(address, &value, 1, BusWidth::Byte);
}

void busWrite16(BusAddress address, std::uint16_t value)
{
    busWriteBlock(address, &value, 1, BusWidth::Word);
}

void busWrite32(BusAddress address, std::uint32_t value)
{
    busWriteBlock(address, &value, 1, BusWidth::Long);
}

void busReadBlock(BusAddress address, void* buffer, std::size_t count, BusWidth width)
{
    if (count == 0) {
        return;
    }
    const auto read = IsPipelined(address) ? ReadPipelined : ReadDirect;
    read(address, static_cast<std::uint8_t*>(buffer), count * static_cast<std::size_t>(width), width);
}

// Writes do not pass through the pipeline: the pipelined window reaches the board directly, and
// the drain window discards them. The board and its window are decoded from the first address
// only, so a block must not run beyond them.
void busWriteBlock(BusAddress address, const void* data, std::size_t count, BusWidth width)
{
    if (sim::VideoBoard* board = BoardAt(address)) {
        board->BusWrite(BoardAddress(address), static_cast<const std::uint8_t*>(data),
                        count * static_cast<std::size_t>(width), width);
    }
}

void busReadPort(BusAddress address, void* buffer, std::size_t count, BusWidth width)
{
    const auto step = static_cast<std::size_t>(width);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    // A direct port read goes to the board as one transfer. The loop below serves pipelined reads,
    // which need one pipeline step per unit, and empty slots, which fill the buffer with ones; the
    // address stays the same throughout.
    if (sim::VideoBoard* board = IsPipelined(address) ? nullptr : BoardAt(address)) {
        board->PortRead(BoardAddress(address), bytes, count * step, width);
        return;
    }
    for (std::size_t unit = 0; unit < count; ++unit) {
        busReadBlock(address, bytes + unit * step, 1, width);
    }
}

void busWritePort(BusAddress address, const void* data, std::size_t count, BusWidth width)
{
    if (sim::VideoBoard* board = BoardAt(address)) {
        board->PortWrite(BoardAddress(address), static_cast<const std::uint8_t*>(data),
                         count * static_cast<std::size_t>(width), width);
    }
}

}  // namespace os
