// Access to the devices of one I2C bus, with retries and under a mutex. A device may be given a cache: a copy
// of its whole contents, guarded by a checksum in its last two bytes and by a plausibility check, and
// mirrored in a file from which damaged contents are made good. A subclass supplies the transfers themselves.
// Devices are named by their 8-bit bus address.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/kernel/semaphore.h"

namespace os {

// Not 0: contents that fail their plausibility check are saved to the cache file all the same.
extern int ignore_backplane_plausibility_check;

class CI2CDriverIfc
{
public:
    using CheckFunction = bool (*)(const std::uint8_t* data, int size);

    static constexpr std::uint16_t kMaxTransfer = 256;
    static constexpr std::uint16_t kNoChecksum = 0xFFFF;

    // Drivers that share a physical bus pass `shareSemaphore`, so that their transfers never interleave.
    CI2CDriverIfc(std::string name, bool logErrors, bool shareSemaphore);
    virtual ~CI2CDriverIfc();

    const std::string& Name() const { return m_name; }
    virtual bool IsInitialized() const { return true; }
    virtual std::uint16_t GetDataSize(std::uint8_t /*device*/) const { return kMaxTransfer; }

    // These stop at the end of the device, and fail for an address beyond it.
    virtual bool Read(std::uint8_t device, std::uint16_t address, void* buffer, std::uint16_t length);
    virtual bool Write(std::uint8_t device, std::uint16_t address, const void* data, std::uint16_t length);
    bool Fill(std::uint8_t device, std::uint16_t address, std::uint8_t value, std::uint16_t length);

    // The decimal number in `length` characters, and the index of the text that begins with them.
    virtual int ReadDataDecimal(std::uint8_t device, std::uint16_t address, std::uint16_t length,
                                int fallback);
    virtual int ReadDataStringTable(std::uint8_t device, std::uint16_t address, std::uint16_t length,
                                    std::span<const char* const> table, bool caseSensitive, int fallback);

    // `fileName` may be null. A cache that exists stays as it is.
    virtual void EnableCache(std::uint8_t device, const char* fileName, bool checksumEnabled);
    // The next access reads the device again.
    virtual void ClearCache(std::uint8_t device);
    virtual void ClearAllCaches();

    // These need a cache, and fail or do nothing without one.
    virtual bool ReloadCache(std::uint8_t device);
    virtual void EnableChecksum(std::uint8_t device, bool on);
    virtual bool ResetChecksum(std::uint8_t device);
    virtual bool SetPlausibilityCheckFunc(std::uint8_t device, CheckFunction check);
    virtual bool IsPlausibilityCheckOK(std::uint8_t device) const;

    // kNoChecksum for no bytes, or for more than 254.
    static std::uint16_t ComputeChecksum(const std::uint8_t* data, std::size_t length);

    virtual void SemTake();
    virtual void SemGive();
    virtual void SetNumRetries(int attempts) { m_numRetries = attempts; }

    bool Show(std::uint8_t device) { return Show(device, 0, GetDataSize(device)); }
    virtual bool Show(std::uint8_t device, std::uint16_t address, std::uint16_t length);
    void ShowCaches() const;

protected:
    // One attempt on the bus. A failed read leaves 0xFF.
    virtual bool ReadBytes(std::uint8_t device, std::uint16_t address, void* buffer, std::uint16_t length);
    virtual bool WriteBytes(std::uint8_t device, std::uint16_t address, const void* data,
                            std::uint16_t length);
    virtual bool ResetController() { return true; }

    // Where reports go; by default to the system log, and traces nowhere.
    virtual void LogLine(const std::string& line);
    virtual void ReportSystemError(const std::string& text);
    virtual void Trace(const std::string& /*line*/) {}
    virtual void Dump(std::span<const std::uint8_t> bytes, int offset);

private:
    struct CacheStruct
    {
        std::string filename;
        CheckFunction plausibilityCheck = nullptr;
        bool fileread = false;  // such contents are never written back to the file
        bool initialized = false;
        bool checksumEnabled = false;
        bool checksumValid = false;
        std::vector<std::uint8_t> data;

        std::uint16_t Size() const { return static_cast<std::uint16_t>(data.size()); }
        std::uint16_t ChecksumOffset() const { return Size() > 2 ? Size() - 2 : 0; }
        bool ChecksumMatches() const;
    };

    struct Mutex;

    CacheStruct* Cache(std::uint8_t device) const { return m_caches[device >> 1].get(); }
    std::uint16_t Clip(std::uint8_t device, std::uint16_t address, std::uint16_t length) const;
    bool WriteWithRetries(std::uint8_t device, std::uint16_t address, const void* data, std::uint16_t length);
    bool LoadCache(std::uint8_t device);
    void LoadFromDevice(std::uint8_t device, CacheStruct& cache);
    void LoadFromFile(std::uint8_t device, CacheStruct& cache);
    bool SaveCache(std::uint8_t device);
    bool ReadFromCache(std::uint8_t device, std::uint16_t address, void* buffer, std::uint16_t length);
    void WriteToCache(std::uint8_t device, std::uint16_t address, const void* data, std::uint16_t length);
    bool ComputeAndWriteChecksum(std::uint8_t device);

    static std::weak_ptr<Mutex> m_globalSema;

    std::array<std::unique_ptr<CacheStruct>, 128> m_caches;
    std::string m_name;
    int m_numRetries = 5;
    bool m_logErrors = false;
    std::shared_ptr<Mutex> m_pSem;
};

}  // namespace os
