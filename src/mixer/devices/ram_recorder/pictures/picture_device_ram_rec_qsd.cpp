/*
 * Builds the text header sent ahead of a picture from the driver's clip values and, in the other
 * direction, collects the lines of a received header in m_pixHeader. Opening for writing empties
 * that struct, ParsePixHeaderLineEntry fills it key by key, and LoadPixHeaderDown hands it to the
 * driver. The clip getters ask the driver at the moment of the call and give zero or an empty view
 * without one, so a header can still be built.
 */
#include "mixer/devices/ram_recorder/pictures/picture_device_ram_rec_qsd.h"

#include "mixer/devices/ram_recorder/store/ram_rec_common_driver.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace mixer {
namespace {

// Numbers travel as signed decimals, so a large unsigned value comes back as it went.
std::uint32_t Decimal(std::string_view value)
{
    // The text "-1" becomes 4294967295, which CreatePixHeader prints as -1 through its cast to
    // int. Text without a leading number gives 0. The copy into a string supplies the ending zero
    // that strtoll needs and a view need not have.
    return static_cast<std::uint32_t>(std::strtoll(std::string(value).c_str(), nullptr, 10));
}

// Clears the field first, so a short value leaves nothing of an older one behind it. A value of N
// or more characters fills the field with no zero after it: in the four places of creator, "QSD"
// keeps an ending zero and a four-letter name does not.
template <std::size_t N>
void CopyBounded(std::array<char, N>& field, std::string_view value)
{
    field.fill('\0');
    std::copy_n(value.begin(), std::min(value.size(), N), field.begin());
}

}  // namespace

CPictureDeviceRamRecQsd::CPictureDeviceRamRecQsd(const char* deviceName, CRamRecCommonDriver* driver)
    : CPictureDeviceRamRec(deviceName, driver)
{
}

int CPictureDeviceRamRecQsd::Open(int mode)
{
    // The header is emptied only once the base class has granted the device, so a waiting or
    // refused call cannot wipe the values of a transfer under way. A read leaves the last written
    // header as it was.
    const int result = CPictureDeviceRamRec::Open(mode);
    if (result == 0 && mode == kWriteMode) {
        m_pixHeader = {};
    }
    return result;
}

// The remark is padded with spaces, so that the headers before the picture data fill 512 bytes.
void CPictureDeviceRamRecQsd::CreatePixHeader()
{
    // The date bytes are day, month, year with the low byte first, hour, minute and second. 0xE8
    // and 0x07 at places 2 and 3 give 0x07E8, which is 2024. Bytes that the span does not hold
    // count as 0.
    const std::span<const std::uint8_t> date = GetClipDate();
    const auto dateByte = [&](std::size_t index) { return index < date.size() ? int{date[index]} : 0; };
    const int year = date.size() >= 4 ? date[2] | date[3] << 8 : 0;
    std::string text = os::format(
        "creator=QSD\r\nnumframes=%d\r\ndate=%i %i %i %i %i %i\r\nstandard=%s\r\nversion=%d\r\nmode=%d\r\n"
        "options=%d\r\nposition=%d\r\nmarkin=%d\r\nmarkout=%d\r\noffset=%d\r\nloop=%d\r\nremark=",
        static_cast<int>(GetPixNumFrames()), dateByte(0), dateByte(1), year, dateByte(4), dateByte(5),
        dateByte(6), CurrentStandardName(), int{GetClipVersion()}, static_cast<int>(GetClipMode()),
        static_cast<int>(GetClipOptions()), static_cast<int>(GetClipPosition()),
        static_cast<int>(GetClipMarkIn()), static_cast<int>(GetClipMarkOut()),
        static_cast<int>(GetClipOffset()), static_cast<int>(GetClipLoopCount()));
    const std::string_view remark = GetClipRemark();
    text.append(remark.substr(0, std::min(remark.find('\0'), GetClipRemarkLen())));
    // Pads a short text and cuts a long one, so the length is 457 either way: 50 bytes of file
    // header, 4 separators, 457 of text and the ending zero make 512.
    text.resize(kHeaderText, ' ');
    SetPixHeader(text, kHeaderCapacity);
}

int CPictureDeviceRamRecQsd::LoadPixHeaderDown()
{
    if (Driver() != nullptr) {
        Driver()->WriteHeaderIntoMeta(m_pixHeader);
    }
    return 0;
}

bool CPictureDeviceRamRecQsd::ParsePixHeaderLineEntry(std::string_view key, std::string_view value)
{
    CPixHeader& header = m_pixHeader;
    struct Word
    {
        std::string_view key;
        std::uint32_t CPixHeader::*field;
    };
    // Keys with a plain 32-bit number go straight to their member, so "markin=25" puts 25 into
    // markIn. The keys below need a conversion of their own.
    static constexpr std::array kWords{
        Word{"numframes", &CPixHeader::numFrames}, Word{"mode", &CPixHeader::mode},
        Word{"options", &CPixHeader::options},     Word{"position", &CPixHeader::position},
        Word{"markin", &CPixHeader::markIn},       Word{"markout", &CPixHeader::markOut},
        Word{"offset", &CPixHeader::offset},       Word{"loop", &CPixHeader::loopCount},
    };
    if (const auto* word = std::ranges::find(kWords, key, &Word::key); word != kWords.end()) {
        header.*(word->field) = Decimal(value);
        return true;
    }
    if (key == "creator") {
        CopyBounded(header.creator, value);
        return true;
    }
    if (key == "version") {
        header.version = static_cast<std::uint8_t>(Decimal(value));
        return true;
    }
    if (key == "date") {
        // The parts start at 0 and sscanf stops at the first one it cannot read, so "5 3 2024"
        // gives day 5, month 3, year 2024 and the time 0:00:00.
        std::array<int, 6> parts{};
        const std::string text(value);
        std::sscanf(text.c_str(), "%d %d %d %d %d %d", &parts[0], &parts[1], &parts[2], &parts[3], &parts[4],
                    &parts[5]);
        header.day = static_cast<std::uint8_t>(parts[0]);
        header.month = static_cast<std::uint8_t>(parts[1]);
        header.year = static_cast<std::uint16_t>(parts[2]);
        header.hour = static_cast<std::uint8_t>(parts[3]);
        header.minute = static_cast<std::uint8_t>(parts[4]);
        header.second = static_cast<std::uint8_t>(parts[5]);
        return true;
    }
    if (key == "remark") {
        CopyBounded(header.remark, value);
        return true;
    }
    if (key == "standard") {
        // The key counts as known even when the standard does not fit; the refusal travels through
        // the error flag that CheckStandard sets.
        CheckStandard(value, true);
        return true;
    }
    return false;
}

std::string_view CPictureDeviceRamRecQsd::GetClipname() const
{
    return Driver() != nullptr ? Driver()->GetClipname() : std::string_view{};
}

std::span<const std::uint8_t> CPictureDeviceRamRecQsd::GetClipDate() const
{
    return Driver() != nullptr ? Driver()->GetClipDate() : std::span<const std::uint8_t>{};
}

std::uint8_t CPictureDeviceRamRecQsd::GetClipVersion() const
{
    return Driver() != nullptr ? Driver()->GetClipVersion() : 0;
}

std::uint32_t CPictureDeviceRamRecQsd::GetClipMode() const
{
    return Driver() != nullptr ? Driver()->GetClipMode() : 0;
}

std::uint32_t CPictureDeviceRamRecQsd::GetClipOptions() const
{
    return Driver() != nullptr ? Driver()->GetClipOptions() : 0;
}

std::uint32_t CPictureDeviceRamRecQsd::GetClipPosition() const
{
    return Driver() != nullptr ? Driver()->GetClipPosition() : 0;
}

std::uint32_t CPictureDeviceRamRecQsd::GetClipMarkIn() const
{
    return Driver() != nullptr ? Driver()->GetClipMarkIn() : 0;
}

std::uint32_t CPictureDeviceRamRecQsd::GetClipMarkOut() const
{
    return Driver() != nullptr ? Driver()->GetClipMarkOut() : 0;
}

std::uint32_t CPictureDeviceRamRecQsd::GetClipOffset() const
{
    return Driver() != nullptr ? Driver()->GetClipOffset() : 0;
}

std::uint32_t CPictureDeviceRamRecQsd::GetClipLoopCount() const
{
    return Driver() != nullptr ? Driver()->GetClipLoopCount() : 0;
}

std::string_view CPictureDeviceRamRecQsd::GetClipRemark() const
{
    return Driver() != nullptr ? Driver()->GetClipRemark() : std::string_view{};
}

std::size_t CPictureDeviceRamRecQsd::GetClipRemarkLen() const
{
    return Driver() != nullptr ? Driver()->GetClipRemarkLen() : 0;
}

bool CPictureDeviceRamRecQsd::OnShowState()
{
    CPictureDeviceRamRec::OnShowState();
    const CPixHeader& h = m_pixHeader;
    os::printf("creator=%.4s numframes=%u date=%d.%d.%d %d:%d:%d version=%d\n", h.creator.data(), h.numFrames,
               h.day, h.month, h.year, h.hour, h.minute, h.second, h.version);
    os::printf("mode=%u options=%u position=%u markin=%u markout=%u offset=%u loop=%u\n", h.mode, h.options,
               h.position, h.markIn, h.markOut, h.offset, h.loopCount);
    return true;
}

}  // namespace mixer
