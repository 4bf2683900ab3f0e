// The RAM recorder's picture device as the frame publishes it ("/pix/kp2090-0-0" and "/pix/ramrec"). Its
// header carries the metadata of the clip or still being read, in exactly 512 bytes with the file header and
// the separator; a written header fills a CPixHeader, which reaches the receiving record once the header's
// ending zero has arrived. Used by the task that serves a file transfer.
#pragma once

#include "mixer/devices/ram_recorder/pictures/picture_device_ram_rec.h"
#include "mixer/devices/ram_recorder/pictures/pix_header.h"

#include <span>

namespace mixer {

class CPictureDeviceRamRecQsd : public CPictureDeviceRamRec
{
public:
    // Text, remark and padding of the header, without its ending zero.
    static constexpr std::size_t kHeaderText = 457;
    static constexpr std::size_t kHeaderCapacity = 1280;

    CPictureDeviceRamRecQsd(const char* deviceName, CRamRecCommonDriver* driver);

    bool OnShowState() override;
    // A write starts from an empty header.
    int Open(int mode) override;
    const CPixHeader& PixHeader() const { return m_pixHeader; }

    // The name as far as its field holds it: a name from the recorder need not end in a 0.
    std::string_view GetClipname() const;
    std::span<const std::uint8_t> GetClipDate() const;
    std::uint8_t GetClipVersion() const;
    std::uint32_t GetClipMode() const;
    std::uint32_t GetClipOptions() const;
    std::uint32_t GetClipPosition() const;
    std::uint32_t GetClipMarkIn() const;
    std::uint32_t GetClipMarkOut() const;
    std::uint32_t GetClipOffset() const;
    std::uint32_t GetClipLoopCount() const;
    std::string_view GetClipRemark() const;
    std::size_t GetClipRemarkLen() const;

protected:
    int LoadPixHeaderDown() override;
    void CreatePixHeader() override;
    bool ParsePixHeaderLineEntry(std::string_view key, std::string_view value) override;

private:
    CPixHeader m_pixHeader;
};

}  // namespace mixer
