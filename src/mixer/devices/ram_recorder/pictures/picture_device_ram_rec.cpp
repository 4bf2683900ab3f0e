/*
 * Carries the picture data of a pix stream by handing each start, portion and end to the store
 * driver, after asking it, when opened for writing, whether it would take a picture at all. The
 * driver pointer can turn null between calls, so each use tests it, and starting or moving data
 * without a driver gives -1.
 */
#include "mixer/devices/ram_recorder/pictures/picture_device_ram_rec.h"

#include "mixer/devices/ram_recorder/store/ram_rec_common_driver.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

namespace mixer {

CPictureDeviceRamRec::CPictureDeviceRamRec(const char* deviceName, CRamRecCommonDriver* driver)
    : CPictureDevice(deviceName), m_driver(driver)
{
}

// The driver is asked before the base class opens, so a refused write returns without having taken
// the device. Reads are not checked here. Without a driver the opening still goes on, and the
// failure comes when the data is started.
int CPictureDeviceRamRec::Open(int mode)
{
    const char* refusal = mode == kWriteMode && m_driver != nullptr ? m_driver->WriteRefusal() : nullptr;
    if (refusal != nullptr) {
        // The file server passes this on to its client.
        os::taskFailureTextSet(refusal);
        return -1;
    }
    return CPictureDevice::Open(mode);
}

int CPictureDeviceRamRec::GetSize()
{
    return m_driver != nullptr ? m_driver->GetPixBytesTransferredWrite() : 0;
}

std::uint32_t CPictureDeviceRamRec::GetPixNumFrames() const
{
    return m_driver != nullptr ? m_driver->GetPixNumFrames() : 0;
}

int CPictureDeviceRamRec::ReadDataStart()
{
    return m_driver != nullptr ? m_driver->DrivePixOpenRead() : -1;
}

int CPictureDeviceRamRec::ReadData(char* buffer, int length)
{
    return m_driver != nullptr ? m_driver->DrivePixRead(buffer, length) : -1;
}

// Gives 0 even without a driver, since nothing is left to close. WriteDataEnd gives -1 there, so
// that a picture whose driver went away does not count as stored.
int CPictureDeviceRamRec::ReadDataEnd()
{
    if (m_driver != nullptr) {
        m_driver->DrivePixCloseRead();
    }
    return 0;
}

int CPictureDeviceRamRec::WriteDataStart()
{
    return m_driver != nullptr ? m_driver->DrivePixOpenWrite() : -1;
}

int CPictureDeviceRamRec::WriteData(const char* data, int length)
{
    return m_driver != nullptr ? m_driver->DrivePixWrite(data, length) : -1;
}

int CPictureDeviceRamRec::WriteDataEnd()
{
    return m_driver != nullptr ? m_driver->DrivePixCloseWrite() : -1;
}

int CPictureDeviceRamRec::WriteDataAbort()
{
    return m_driver != nullptr ? m_driver->DrivePixAbortWrite() : -1;
}

bool CPictureDeviceRamRec::OnShowState()
{
    CPictureDevice::OnShowState();
    os::printf("*** PictureDeviceRamRec ***\n");
    return true;
}

}  // namespace mixer
