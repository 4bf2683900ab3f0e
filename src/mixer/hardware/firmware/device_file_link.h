// A second name for a device file, possibly in another directory. It forwards every transfer, and takes its
// own mutex before that of the linked file.
#pragma once

#include "mixer/hardware/firmware/device_file.h"

namespace mixer {

class CDeviceFileLink : public CDeviceFile
{
public:
    CDeviceFileLink(const char* objectName, CDeviceFile* link) : CDeviceFile(objectName), m_link(link) {}

    bool OnShowState() override;

    int Open(int mode) override;
    int Close() override;
    int Read(char* buffer, int length) override;
    int Write(const char* buffer, int length) override;
    int Abort() override { return m_link != nullptr ? m_link->Abort() : -1; }
    using CDeviceFile::CopyFrom;
    int CopyFrom(const char* source) override;
    int CopyTo(const char* destination) override;

    bool Exists() const override { return m_link != nullptr && m_link->Exists(); }
    bool IsDone() override { return m_link == nullptr || m_link->IsDone(); }
    int GetSize() override;
    void SetSourceFileName(const char* name) override;

    bool SemTake(int timeout) override;
    void SemGive() override;
    bool IsSemTaken() override { return m_link != nullptr && m_link->IsSemTaken(); }
    bool IsBusy() override { return m_link != nullptr && m_link->IsBusy(); }

private:
    CDeviceFile* m_link = nullptr;
};

}  // namespace mixer
