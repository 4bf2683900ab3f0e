/*
 * Turns tables of word offsets into register addresses and carries out the start-up writes to the
 * filter devices and the output block. The filter block is reached through bus writes at computed
 * addresses, while the transform and output blocks are mapped memory reached through pointers.
 * Constructing the filter wrapper already writes to the hardware; the coefficient download waits
 * for initFilters.
 */
#include "mixer/video/transform/hardware/te_register_wrappers.h"

namespace mixer {

namespace {

// The position in this table is the index in m_registers, so both must keep the same order and
// length.
constexpr std::array<std::uint32_t, 20> kFilterRegisters{0,
                                                         42,
                                                         kFilterPacketControl,
                                                         kFilterPacketAddress,
                                                         kFilterPacketData,
                                                         0,
                                                         4,
                                                         8,
                                                         11,
                                                         10,
                                                         13,
                                                         56,
                                                         60,
                                                         49,
                                                         50,
                                                         51,
                                                         16,
                                                         17,
                                                         18,
                                                         19};
constexpr std::array<int, 25> kTransformRegisters{0,  34, 0,  4,  8,  12, 52, 55, 58, 61, 54, 57, 60,
                                                  63, 16, 20, 24, 28, 41, 42, 43, 44, 49, 50, 51};
constexpr std::array<int, 17> kOutputRegisters{0,  34, 52, 57, 54, 59, 56, 61, 44,
                                               46, 41, 42, 43, 49, 50, 51, 0};

// What the filter devices' control block holds after construction, from word 2.
constexpr std::uint32_t kFilterSetupByte = 48;
// Six values for words 2 to 7, which are byte offsets 4 to 14 from the port address.
constexpr std::array<std::uint16_t, 6> kFilterControlWords{0x03B0, 0, 0x024C, 0, 0x0688, 2};
constexpr std::uint32_t kFirstControlWord = 2;
constexpr int kOutputRecurControlWords = 5;

// A null base yields all null pointers instead of small invalid addresses made from the offsets.
// Offsets count 16-bit words, so 34 lies 68 bytes past the base.
template <std::size_t N>
std::array<std::int16_t*, N> Pointers(std::int16_t* base, const std::array<int, N>& offsets)
{
    std::array<std::int16_t*, N> pointers{};
    if (base == nullptr) {
        return pointers;
    }
    for (std::size_t i = 0; i < N; ++i) {
        pointers[i] = base + offsets[i];
    }
    return pointers;
}

}  // namespace

cTEFilterControl::cTEFilterControl(os::BusAddress base) : m_base(base)
{
    for (std::size_t i = 0; i < kFilterRegisters.size(); ++i) {
        m_registers[i] = Word(kFilterRegisters[i]);
    }
    // This offset is in bytes and is added directly, unlike the word offsets, which Word doubles.
    os::busWrite8(m_base + kFilterSetupByte, 0);
    for (std::size_t i = 0; i < kFilterControlWords.size(); ++i) {
        os::busWrite16(Word(kFirstControlWord + static_cast<std::uint32_t>(i)), kFilterControlWords[i]);
    }
}

// Sends the table in its stored order: three pairs of 12 set-up packets and 2 * 128 coefficient
// rows, 804 transfers in all.
void cTEFilterControl::initFilters()
{
    for (const TLF3310Packet& packet : LF3310InitData()) {
        xferFilterPacket(packet.address, packet.device, packet.count, packet.data.data());
    }
}

// The control word holds the count in its high byte and one select bit per device in its low byte:
// 8 words for device 3 give 0x0800 | 0x0008 = 0x0808. Nothing is range-checked here, so the caller
// must keep the count within 1 to 8 and the device within 0 to 5, and data must hold at least
// count words.
void cTEFilterControl::xferFilterPacket(std::uint16_t address, std::uint8_t device, std::uint8_t count,
                                        const std::int16_t* data)
{
    os::busWrite16(Word(kFilterPacketAddress), address);
    for (std::uint32_t i = 0; i < count; ++i) {
        os::busWrite16(Word(kFilterPacketData + i), static_cast<std::uint16_t>(data[i]));
    }
    // The control word starts the transfer, so it comes last.
    os::busWrite16(Word(kFilterPacketControl), static_cast<std::uint16_t>(count << 8 | 1U << device));
}

cTETransform::cTETransform(std::int16_t* base) : m_registers(Pointers(base, kTransformRegisters)) {}

cTEOutput::cTEOutput(std::int16_t* base) : m_base(base), m_registers(Pointers(base, kOutputRegisters)) {}

void cTEOutput::initOutputRecur()
{
    // Without a mapped block there is nothing to clear, and the call does nothing.
    if (m_base == nullptr) {
        return;
    }
    for (int word = 0; word < kOutputRecurControlWords; ++word) {
        m_base[word] = 0;
    }
}

}  // namespace mixer
