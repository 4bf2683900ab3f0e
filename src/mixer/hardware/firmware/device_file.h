// A piece of hardware that is loaded with data, seen as a file: an FPGA, a DSP, a picture store. A subclass
// says what Open, Write, Read and Close mean; this class keeps the books and feeds it from a plain or
// gzip-compressed file. One mutex keeps a load and a transfer through the I/O system apart.
#pragma once

#include "mixer/core/objects/object.h"
#include "platform/io/stream.h"
#include "platform/kernel/semaphore.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

namespace mixer {

class CDeviceDirectory;

class CDeviceFile : public CObject
{
public:
    static constexpr int kClosedMode = -1;

    explicit CDeviceFile(const char* objectName);
    ~CDeviceFile() override;

    const char* GetName() const override;
    bool OnShowState() override;

    // Open takes the mutex and Close gives it; both return 0 or -1. Write returns the bytes taken: 0 ends a
    // load and a negative number fails it. Read returns the bytes given; 0 is the end of the file.
    virtual int Open(int mode);
    virtual int Close();
    virtual int Read(char* buffer, int length);
    virtual int Write(const char* buffer, int length);
    // The transfer through the I/O system broke off: a device that can must not apply what it has got.
    virtual int Abort() { return 0; }

    // Loads the device. Returns the bytes copied, 0 if it is ignored or busy, -1 on failure.
    virtual int CopyFrom(const char* source);
    int CopyFrom() { return CopyFrom(GetSourceFileName()); }
    virtual int CopyTo(const char* destination);

    virtual bool Exists() const { return true; }
    virtual bool IsDone() { return m_done || m_ignored; }
    virtual bool Reset() { return true; }
    virtual int GetSize() { return 0; }

    // For a device that loads others along with itself.
    virtual int GetNumSlaves() const { return 0; }
    virtual std::string GetSlaveName(int /*slave*/) { return {}; }

    // The name in its directory, and the whole path.
    const char* GetFileName() const { return m_fileName.c_str(); }
    std::string GetFullFileName() const;

    // The file last loaded or about to be; null if there has been none.
    virtual const char* GetSourceFileName() const;
    virtual void SetSourceFileName(const char* name);

    virtual bool SemTake(int timeout);
    virtual void SemGive();
    virtual bool IsSemTaken();

    // Whether a load would be refused now, because a transfer or another task's load is under way.
    virtual bool IsBusy() { return m_open || IsSemTaken(); }

    // Whether it is open through the I/O system.
    bool IsOpen() const { return m_open; }
    int GetMode() const { return m_mode; }

    // An ignored device counts as done and is never loaded.
    bool IsIgnored() const { return m_ignored; }
    void SetIgnored(bool ignored) { m_ignored = ignored; }
    bool IsCheckingAllowed() const { return m_checkingAllowed; }
    void AllowChecking(bool allowed) { m_checkingAllowed = allowed; }

    // A device that must be done before this one can be loaded.
    void SetParentDevice(CDeviceFile* parent) { m_parentDevice = parent; }
    CDeviceFile* GetParentDevice() const { return m_parentDevice; }

    // What the diagnosis calls the device. The getters give null for an empty name.
    void SetFunctionName(const char* function);
    void SetFunctionGroupName(const char* group);
    void SetFunctionGroupName(const char* group, const char* function);
    const char* GetFunctionName() const;
    const char* GetFunctionGroupName() const;

    // The CRC-32 of IEEE 802.3, on the device's running value or on the caller's.
    void ResetChecksum() { ResetChecksum(m_checksum); }
    void UpdateChecksum(const void* bytes, std::size_t length) { UpdateChecksum(m_checksum, bytes, length); }
    std::uint32_t GetChecksum() const { return GetChecksum(m_checksum); }
    static void ResetChecksum(std::uint32_t& value) { value = ~0u; }
    static void UpdateChecksum(std::uint32_t& value, const void* bytes, std::size_t length);
    static std::uint32_t GetChecksum(std::uint32_t value) { return ~value; }

    // The bare step, without the inversions at both ends.
    static std::uint32_t UpdateCRC(std::uint32_t value, const void* bytes, std::size_t length);

protected:
    bool m_done = false;
    bool m_doneBeforeEOF = false;
    int m_copyFromBufferSize = 4096;

private:
    friend class CDeviceDirectory;

    int Load(const std::string& path);
    int Feed(os::gzFile source);

    const CDeviceDirectory* m_directory = nullptr;
    CDeviceFile* m_parentDevice = nullptr;
    std::string m_objectName;
    std::string m_fileName;
    std::string m_srcFileName;
    std::string m_functionName;
    std::string m_functionGroupName;
    std::time_t m_changeTime = 1;
    std::time_t m_modificationTime = 1;
    std::time_t m_accessTime = 1;
    bool m_open = false;
    bool m_openForWriting = false;  // through the I/O system
    bool m_checkingAllowed = true;
    bool m_ignored = false;
    int m_mode = kClosedMode;
    std::uint32_t m_checksum = ~0u;
    os::SEM_ID m_mutex = nullptr;
};

}  // namespace mixer
