// The RAM recorder's picture device: the picture data of its pix stream flows through the store driver's
// frame transfer, and its header gives the frame count and the standard. The frame creates the variant with
// the clip's metadata (CPictureDeviceRamRecQsd); this one sends only the base header. Used by the task that
// serves a file transfer, not under the video-object lock.
#pragma once

#include "mixer/devices/ram_recorder/pictures/picture_device.h"

namespace mixer {

class CRamRecCommonDriver;

class CPictureDeviceRamRec : public CPictureDevice
{
public:
    CPictureDeviceRamRec(const char* deviceName, CRamRecCommonDriver* driver);

    bool OnShowState() override;
    // A write without a clip or still selected for it is refused at once, with the reason.
    int Open(int mode) override;
    int GetSize() override;
    bool IsDone() override { return true; }

    // The driver is going: every transfer fails from now on.
    void ForgetDriver() { m_driver = nullptr; }

protected:
    CRamRecCommonDriver* Driver() const { return m_driver; }
    std::uint32_t GetPixNumFrames() const override;

    int ReadData(char* buffer, int length) override;
    int ReadDataEnd() override;
    int ReadDataStart() override;
    int WriteData(const char* data, int length) override;
    int WriteDataEnd() override;
    int WriteDataStart() override;
    int WriteDataAbort() override;

private:
    CRamRecCommonDriver* m_driver = nullptr;
};

}  // namespace mixer
