#include "mixer/hardware/firmware/device_file.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/hardware/firmware/device_directory.h"
#include "platform/io/console.h"

#include <array>
#include <vector>

namespace mixer {
namespace {

constexpr std::array<std::uint32_t, 256> MakeCRCTable()
{
    constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320;
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
        std::uint32_t value = byte;
        for (int bit = 0; bit < 8; ++bit) {
            value = (value & 1) != 0 ? value >> 1 ^ kReflectedPolynomial : value >> 1;
        }
        table[byte] = value;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> s_crcTable = MakeCRCTable();

const char* TextOr(const std::string& text, const char* ifEmpty)
{
    return text.empty() ? ifEmpty : text.c_str();
}

}  // namespace

CDeviceFile::CDeviceFile(const char* objectName)
    : m_objectName(objectName != nullptr ? objectName : ""),
      m_mutex(os::semMCreate(os::SEM_Q_PRIORITY | os::SEM_DELETE_SAFE))
{
    m_debugMask = kDefaultDebugMask;
}

CDeviceFile::~CDeviceFile()
{
    os::semDelete(m_mutex);
}

const char* CDeviceFile::GetName() const
{
    return TextOr(m_objectName, "DEVICEFILE");
}

int CDeviceFile::Open(int mode)
{
    os::semTake(m_mutex, os::WAIT_FOREVER);
    m_mode = mode;
    return os::OK;
}

int CDeviceFile::Close()
{
    m_open = false;
    m_mode = kClosedMode;
    os::semGive(m_mutex);
    return os::OK;
}

int CDeviceFile::Read(char* buffer, int length)
{
    os::printf("CDeviceFile::Read : buffer=%p numBytes=%d\n", static_cast<void*>(buffer), length);
    // Nothing was produced, so this is the end of the file.
    return 0;
}

int CDeviceFile::Write(const char* buffer, int length)
{
    os::printf("CDeviceFile::Write : buffer=%p numBytes=%d\n", static_cast<const void*>(buffer), length);
    return length;
}

int CDeviceFile::CopyFrom(const char* source)
{
    if (m_ignored) {
        return 0;
    }
    if (m_parentDevice != nullptr && !m_parentDevice->IsDone()) {
        os::printf("Error : device %s has uninitialized parent %s\n", GetName(), m_parentDevice->GetName());
        return os::ERROR;
    }
    if (source == nullptr) {
        os::printf("CopyFrom() : srcFileName is NULL\n");
        return os::ERROR;
    }

    const bool taken = SemTake(os::NO_WAIT);
    int result = 0;
    if (taken && !m_open) {
        result = Load(source);
    } else {
        os::printf("Error : device %s busy\n", GetName());
    }
    if (taken) {
        SemGive();
    }
    return result;
}

int CDeviceFile::Load(const std::string& path)
{
    if (Traces()) {
        DebugPrint("CopyFrom() : srcFileName=%s\n", path.c_str());
    }
    const os::gzFile source = os::gzopen(path.c_str(), "rb");
    if (source == nullptr) {
        os::printf("CDeviceFile::CopyFrom() : cannot open file \"%s\"\n", path.c_str());
        return os::ERROR;
    }

    int copied = 0;
    int status = Open(O_WRONLY);
    if (status == os::OK) {
        copied = Feed(source);
        status = Close();
    }
    os::gzclose(source);
    SetSourceFileName(path.c_str());

    const int result = status < 0 ? os::ERROR : copied;
    if (Traces()) {
        DebugPrint("CopyFrom() : status=%d retval=%d\n", status, result);
    }
    return result;
}

// The bytes that the device took, or -1 if either side failed.
int CDeviceFile::Feed(os::gzFile source)
{
    std::vector<char> buffer(static_cast<std::size_t>(m_copyFromBufferSize));
    int total = 0;
    int count = 0;
    while ((count = os::gzread(source, buffer.data(), buffer.size())) > 0) {
        const int written = Write(buffer.data(), count);
        if (Traces()) {
            DebugPrint("Write() : nBytes=%d\n", written);
        }
        if (written < 0) {
            os::printf("Write() ; errno=%d\n", os::errnoGet());
            return os::ERROR;
        }
        if (written == 0) {
            break;
        }
        total += count;
    }
    if (count < 0) {
        os::printf("read() : errno=%d\n", os::errnoGet());
        return os::ERROR;
    }
    if (Traces()) {
        DebugPrint("CopyFrom() : %d bytes read\n", total);
    }
    return total;
}

int CDeviceFile::CopyTo(const char* destination)
{
    os::printf("CopyTo(\"%s\") not implemented yet\n", destination);
    return os::OK;
}

std::string CDeviceFile::GetFullFileName() const
{
    return m_directory != nullptr ? m_directory->GetDirName() + ('/' + m_fileName) : m_fileName;
}

const char* CDeviceFile::GetSourceFileName() const
{
    return TextOr(m_srcFileName, nullptr);
}

void CDeviceFile::SetSourceFileName(const char* name)
{
    if (name != nullptr && m_srcFileName != name) {
        m_srcFileName = name;
    }
}

bool CDeviceFile::SemTake(int timeout)
{
    return os::semTake(m_mutex, timeout) == os::OK;
}

void CDeviceFile::SemGive()
{
    os::semGive(m_mutex);
}

bool CDeviceFile::IsSemTaken()
{
    return !os::SemGuard(m_mutex, os::NO_WAIT).Taken();
}

void CDeviceFile::SetFunctionName(const char* function)
{
    m_functionName = function != nullptr ? function : "";
}

void CDeviceFile::SetFunctionGroupName(const char* group)
{
    m_functionGroupName = group != nullptr ? group : "";
}

void CDeviceFile::SetFunctionGroupName(const char* group, const char* function)
{
    SetFunctionGroupName(group);
    SetFunctionName(function);
}

const char* CDeviceFile::GetFunctionName() const
{
    return TextOr(m_functionName, nullptr);
}

const char* CDeviceFile::GetFunctionGroupName() const
{
    return TextOr(m_functionGroupName, nullptr);
}

void CDeviceFile::UpdateChecksum(std::uint32_t& value, const void* bytes, std::size_t length)
{
    value = UpdateCRC(value, bytes, length);
}

std::uint32_t CDeviceFile::UpdateCRC(std::uint32_t value, const void* bytes, std::size_t length)
{
    for (const std::uint8_t byte : ByteSpan(static_cast<const std::uint8_t*>(bytes), length)) {
        value = s_crcTable[(value ^ byte) & 0xFF] ^ value >> 8;
    }
    return value;
}

bool CDeviceFile::OnShowState()
{
    os::printf("****** CDeviceFile *******\n");
    os::printf("filename=%s\n", GetFileName());
    os::printf("open=%d   done=%d   doneBeforeEOF=%d IsDone()=%d exists=%d ignored=%d\n", m_open, m_done,
               m_doneBeforeEOF, IsDone(), Exists(), m_ignored);
    os::printf("copyFromBufferSize=%d\n", m_copyFromBufferSize);
    os::printf("srcFileName=%s\n", m_srcFileName.c_str());
    os::printf("semTaken=%s\n", IsSemTaken() ? "yes" : "no");
    os::printf("functionGroup=%s function=%s\n", TextOr(m_functionGroupName, "n/a"),
               TextOr(m_functionName, "n/a"));
    os::printf("parent : %s\n", m_parentDevice != nullptr ? m_parentDevice->GetName() : "(NULL)");
    os::printf("*********************************\n");
    return true;
}

}  // namespace mixer
