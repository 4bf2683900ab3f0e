/*
 * Builds configuration images and models how an FPGA takes them in. A load is HoldInReset,
 * ReleaseReset, then Feed for each byte, and CheckEndOfStream decides the outcome when the length
 * given in the header is reached. Builder and checker share the header and checksum layout, so
 * they must change together.
 */
#include "platform/sim/fpga.h"

#include "platform/board/i2c.h"

#include <cstring>

namespace os::sim {

namespace {

// An image is this header, filler, and a checksum over everything before it.
struct ImageHeader
{
    char magic[8] = {'S', 'T', 'A', 'N', 'D', '-', 'I', 'N'};
    std::uint32_t totalSize = 0;
    std::uint16_t part = 0;
    std::uint16_t version = 0;
};

// Longer than one block of the loader, and no multiple of it.
constexpr std::uint32_t kImageSize = 4500;
constexpr std::size_t kChecksumSize = sizeof(std::uint32_t);

// Needs an image of at least four bytes, since the size of the trailing checksum is subtracted
// unsigned.
std::uint32_t ChecksumOf(const std::vector<std::uint8_t>& image)
{
    return sysComputeChecksum32(image.data(), static_cast<int>(image.size() - kChecksumSize));
}

}  // namespace

std::vector<std::uint8_t> MakeFpgaImage(int part, int version)
{
    ImageHeader header;
    header.totalSize = kImageSize;
    header.part = static_cast<std::uint16_t>(part);
    header.version = static_cast<std::uint16_t>(version);

    std::vector<std::uint8_t> image(kImageSize);
    // Seeding with part and version makes the filler repeatable yet different for each pair. The
    // top byte is used because the low bits of such a generator repeat after short periods.
    std::uint32_t noise = std::uint32_t{header.part} << 16 | header.version;
    for (std::uint8_t& byte : image) {
        noise = noise * 1664525 + 1013904223;
        byte = static_cast<std::uint8_t>(noise >> 24);
    }
    // The header overwrites the first filler bytes, and must do so before the checksum that covers
    // it is computed.
    std::memcpy(image.data(), &header, sizeof header);
    const std::uint32_t checksum = ChecksumOf(image);
    std::memcpy(&image[kImageSize - kChecksumSize], &checksum, kChecksumSize);
    return image;
}

// Reviving a dead FPGA does not raise INIT by itself; that takes another reset pulse.
void Fpga::SetDead(bool dead)
{
    m_dead = dead;
    if (dead) {
        m_init = false;
        m_done = false;
    }
}

void Fpga::HoldInReset()
{
    m_stream.clear();
    m_startUpClocks = 0;
    m_inReset = true;
    m_init = false;
    m_done = false;
}

// Without a preceding HoldInReset this does nothing, so a stray release cannot raise INIT after a
// damaged image.
void Fpga::ReleaseReset()
{
    if (m_inReset) {
        m_inReset = false;
        m_init = !m_dead;
    }
}

// Bytes that arrive while both INIT and DONE are low are dropped.
void Fpga::Feed(std::uint8_t byte)
{
    if (m_done) {
        ++m_startUpClocks;
    } else if (m_init) {
        m_stream.push_back(byte);
        CheckEndOfStream();
    }
}

void Fpga::CheckEndOfStream()
{
    if (m_stream.size() < sizeof(ImageHeader) + kChecksumSize) {
        return;
    }
    ImageHeader header;
    std::memcpy(&header, m_stream.data(), sizeof header);
    // Only an exact match ends the load. If the length in the header is damaged upwards, the FPGA
    // goes on collecting with INIT high and DONE low.
    if (m_stream.size() != header.totalSize) {
        return;
    }
    std::uint32_t stored = 0;
    std::memcpy(&stored, &m_stream[m_stream.size() - kChecksumSize], kChecksumSize);
    m_done = std::memcmp(header.magic, ImageHeader{}.magic, sizeof header.magic) == 0 &&
             stored == ChecksumOf(m_stream);
    m_init = m_done;
    m_completedLoads += m_done ? 1 : 0;
}

}  // namespace os::sim
