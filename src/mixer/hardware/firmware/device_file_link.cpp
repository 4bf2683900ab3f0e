#include "mixer/hardware/firmware/device_file_link.h"

#include "platform/io/console.h"

namespace mixer {

int CDeviceFileLink::Open(int mode)
{
    return m_link != nullptr && !m_link->IsOpen() ? m_link->Open(mode) : os::ERROR;
}

int CDeviceFileLink::Close()
{
    const int status = m_link != nullptr ? m_link->Close() : os::ERROR;
    CDeviceFile::Close();
    return status;
}

int CDeviceFileLink::Read(char* buffer, int length)
{
    return m_link != nullptr ? m_link->Read(buffer, length) : os::ERROR;
}

int CDeviceFileLink::Write(const char* buffer, int length)
{
    return m_link != nullptr ? m_link->Write(buffer, length) : os::ERROR;
}

int CDeviceFileLink::CopyFrom(const char* source)
{
    return m_link != nullptr ? m_link->CopyFrom(source) : os::ERROR;
}

int CDeviceFileLink::CopyTo(const char* destination)
{
    return m_link != nullptr ? m_link->CopyTo(destination) : os::ERROR;
}

int CDeviceFileLink::GetSize()
{
    return m_link != nullptr ? m_link->GetSize() : os::ERROR;
}

void CDeviceFileLink::SetSourceFileName(const char* name)
{
    if (m_link != nullptr) {
        m_link->SetSourceFileName(name);
    }
}

bool CDeviceFileLink::SemTake(int timeout)
{
    if (!CDeviceFile::SemTake(timeout)) {
        return false;
    }
    if (m_link != nullptr && !m_link->SemTake(timeout)) {
        CDeviceFile::SemGive();
        return false;
    }
    return true;
}

void CDeviceFileLink::SemGive()
{
    if (m_link != nullptr) {
        m_link->SemGive();
    }
    CDeviceFile::SemGive();
}

bool CDeviceFileLink::OnShowState()
{
    CDeviceFile::OnShowState();
    os::printf("****** CDeviceFileLink *******\n");
    os::printf("link=%p\n", static_cast<void*>(m_link));
    if (m_link != nullptr) {
        m_link->OnShowState();
    }
    os::printf("*********************************\n");
    return true;
}

}  // namespace mixer
