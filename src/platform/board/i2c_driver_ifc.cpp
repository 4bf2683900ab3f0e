#include "platform/board/i2c_driver_ifc.h"

#include "platform/board/i2c.h"
#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/io/stream.h"
#include "platform/kernel/task.h"
#include "platform/shell/command.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace os {

int ignore_backplane_plausibility_check = 0;
SHELL_VARIABLE(ignore_backplane_plausibility_check, "not 0: save implausible EEPROM contents to their file");

namespace {

constexpr std::size_t kMaxChecksumLength = 254;
constexpr std::size_t kChecksumSize = 2;
constexpr std::uint8_t kLoadingPattern = 0xAA;
constexpr std::uint8_t kUnreadable = 0xFF;
constexpr std::size_t kBytesPerLine = 16;

void PrintBytes(std::span<const std::uint8_t> bytes)
{
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        printf("%s%02x ", index % kBytesPerLine == 0 ? "\n" : "", bytes[index]);
    }
    printf("\n");
}

}  // namespace

struct CI2CDriverIfc::Mutex
{
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    ~Mutex() { semDelete(id); }

    SEM_ID id = semMCreate(SEM_Q_PRIORITY | SEM_DELETE_SAFE);
};

std::weak_ptr<CI2CDriverIfc::Mutex> CI2CDriverIfc::m_globalSema;

bool CI2CDriverIfc::CacheStruct::ChecksumMatches() const
{
    const std::uint16_t offset = ChecksumOffset();
    return data.size() >= kChecksumSize &&
           (data[offset] | data[offset + 1] << 8) == ComputeChecksum(data.data(), offset);
}

CI2CDriverIfc::CI2CDriverIfc(std::string name, bool logErrors, bool shareSemaphore)
    : m_name(std::move(name)), m_logErrors(logErrors), m_pSem(shareSemaphore ? m_globalSema.lock() : nullptr)
{
    if (m_pSem == nullptr) {
        m_pSem = std::make_shared<Mutex>();
    }
    if (shareSemaphore) {
        m_globalSema = m_pSem;
    }
}

CI2CDriverIfc::~CI2CDriverIfc() = default;

bool CI2CDriverIfc::Read(std::uint8_t device, std::uint16_t address, void* buffer, std::uint16_t length)
{
    if (address >= GetDataSize(device)) {
        return false;
    }
    length = Clip(device, address, length);
    if (ReadFromCache(device, address, buffer, length)) {
        return true;
    }
    const SemGuard lock(m_pSem->id);
    for (int attempt = 0; attempt < m_numRetries; ++attempt) {
        if (ReadBytes(device, address, buffer, length)) {
            return true;
        }
        if (!ResetController()) {
            LogLine(format("%s: init i2c controller failed\n", __func__));
        }
        taskDelay(1);
    }
    if (m_logErrors) {
        LogLine(format("read I2C dev=0x%-2.2x failed\n", device));
    }
    return false;
}

bool CI2CDriverIfc::Write(std::uint8_t device, std::uint16_t address, const void* data, std::uint16_t length)
{
    if (address >= GetDataSize(device)) {
        return false;
    }
    length = Clip(device, address, length);
    const SemGuard lock(m_pSem->id);
    if (!WriteWithRetries(device, address, data, length)) {
        return false;
    }
    WriteToCache(device, address, data, length);
    const CacheStruct* cache = Cache(device);
    return cache == nullptr || !cache->checksumEnabled || ComputeAndWriteChecksum(device);
}

bool CI2CDriverIfc::Fill(std::uint8_t device, std::uint16_t address, std::uint8_t value, std::uint16_t length)
{
    std::array<std::uint8_t, kMaxTransfer> buffer{};
    buffer.fill(value);
    length = std::min(Clip(device, address, length), kMaxTransfer);
    printf("Fill : devAddr=0x%-2.2x addr=%d buffer=%p len=%d\n", device, address, buffer.data(), length);
    return Write(device, address, buffer.data(), length);
}

int CI2CDriverIfc::ReadDataDecimal(std::uint8_t device, std::uint16_t address, std::uint16_t length,
                                   int fallback)
{
    char text[kMaxTransfer + 1] = {};
    int value = 0;
    const bool found =
        Read(device, address, text, std::min(length, kMaxTransfer)) && std::sscanf(text, "%d", &value) == 1;
    return found ? value : fallback;
}

int CI2CDriverIfc::ReadDataStringTable(std::uint8_t device, std::uint16_t address, std::uint16_t length,
                                       std::span<const char* const> table, bool caseSensitive, int fallback)
{
    char text[kMaxTransfer + 1] = {};
    if (length < 1 || length > kMaxTransfer || !Read(device, address, text, length)) {
        return fallback;
    }
    const auto compare = caseSensitive ? strncmp : strncasecmp;
    for (std::size_t index = 0; index < table.size(); ++index) {
        if (std::strlen(table[index]) >= length && compare(table[index], text, length) == 0) {
            return static_cast<int>(index);
        }
    }
    return fallback;
}

void CI2CDriverIfc::EnableCache(std::uint8_t device, const char* fileName, bool checksumEnabled)
{
    if (Cache(device) != nullptr) {
        return;
    }
    auto cache = std::make_unique<CacheStruct>();
    cache->data.resize(GetDataSize(device) != 0 ? GetDataSize(device) : kMaxTransfer);
    cache->filename = fileName != nullptr ? fileName : "";
    cache->checksumEnabled = checksumEnabled;
    m_caches[device >> 1] = std::move(cache);
}

void CI2CDriverIfc::ClearCache(std::uint8_t device)
{
    if (CacheStruct* cache = Cache(device)) {
        cache->initialized = false;
    }
}

void CI2CDriverIfc::ClearAllCaches()
{
    for (const auto& cache : m_caches) {
        if (cache != nullptr) {
            cache->initialized = false;
        }
    }
}

bool CI2CDriverIfc::ReloadCache(std::uint8_t device)
{
    ClearCache(device);
    return LoadCache(device);
}

void CI2CDriverIfc::EnableChecksum(std::uint8_t device, bool on)
{
    if (CacheStruct* cache = Cache(device)) {
        cache->checksumEnabled = on;
    }
}

// Writes the whole cache back, which also repairs a device whose contents came from the file.
bool CI2CDriverIfc::ResetChecksum(std::uint8_t device)
{
    const SemGuard lock(m_pSem->id);
    const bool checksumWritten = ComputeAndWriteChecksum(device);
    const CacheStruct* cache = Cache(device);
    return cache != nullptr && cache->initialized &&
           WriteBytes(device, 0, cache->data.data(), cache->Size()) && checksumWritten;
}

bool CI2CDriverIfc::SetPlausibilityCheckFunc(std::uint8_t device, CheckFunction check)
{
    CacheStruct* cache = Cache(device);
    if (cache != nullptr) {
        cache->plausibilityCheck = check;
    }
    return cache != nullptr;
}

bool CI2CDriverIfc::IsPlausibilityCheckOK(std::uint8_t device) const
{
    const CacheStruct* cache = Cache(device);
    return cache != nullptr && (cache->plausibilityCheck == nullptr ||
                                cache->plausibilityCheck(cache->data.data(), cache->Size()));
}

std::uint16_t CI2CDriverIfc::ComputeChecksum(const std::uint8_t* data, std::size_t length)
{
    return length == 0 || length > kMaxChecksumLength ? kNoChecksum
                                                      : sysComputeChecksum(data, static_cast<int>(length));
}

void CI2CDriverIfc::SemTake()
{
    semTake(m_pSem->id, WAIT_FOREVER);
}

void CI2CDriverIfc::SemGive()
{
    semGive(m_pSem->id);
}

bool CI2CDriverIfc::Show(std::uint8_t device, std::uint16_t address, std::uint16_t length)
{
    std::array<std::uint8_t, kMaxTransfer> buffer{};
    length = std::min(Clip(device, address, length), kMaxTransfer);
    if (!Read(device, address, buffer.data(), length)) {
        return false;
    }
    Dump({buffer.data(), length}, address);
    if (const CacheStruct* cache = Cache(device)) {
        printf("cache : initialized=%d   ", cache->initialized);
        if (cache->checksumEnabled) {
            printf("checksum:0x%-4.4x (%s)   ", ComputeChecksum(buffer.data(), length - kChecksumSize),
                   cache->checksumValid ? "OK" : "ERROR");
        }
        printf("\n");
    }
    return true;
}

void CI2CDriverIfc::ShowCaches() const
{
    printf("*** CI2CDriver ***\nCache :");
    for (std::size_t slot = 0; slot < m_caches.size(); ++slot) {
        if (const CacheStruct* cache = m_caches[slot].get()) {
            printf("\n\n  devAddr=0x%-2.2zx  init=%d  size=0x%-4.4x fileread=%d filename=%s\n", slot * 2,
                   cache->initialized, cache->Size(), cache->fileread, cache->filename.c_str());
            PrintBytes(cache->data);
        }
    }
    printf("\n");
}

bool CI2CDriverIfc::ReadBytes(std::uint8_t /*device*/, std::uint16_t /*address*/, void* buffer,
                              std::uint16_t length)
{
    std::memset(buffer, kUnreadable, length);
    return false;
}

bool CI2CDriverIfc::WriteBytes(std::uint8_t /*device*/, std::uint16_t /*address*/, const void* /*data*/,
                               std::uint16_t /*length*/)
{
    return false;
}

void CI2CDriverIfc::LogLine(const std::string& line)
{
    logMsg("%s: %s", m_name.c_str(), line.c_str());
}

void CI2CDriverIfc::ReportSystemError(const std::string& text)
{
    LogLine(text + "\n");
}

void CI2CDriverIfc::Dump(std::span<const std::uint8_t> bytes, int offset)
{
    printf("%s, from 0x%02x:", m_name.c_str(), offset);
    PrintBytes(bytes);
}

std::uint16_t CI2CDriverIfc::Clip(std::uint8_t device, std::uint16_t address, std::uint16_t length) const
{
    return static_cast<std::uint16_t>(std::clamp(GetDataSize(device) - address, 0, int{length}));
}

bool CI2CDriverIfc::WriteWithRetries(std::uint8_t device, std::uint16_t address, const void* data,
                                     std::uint16_t length)
{
    for (int attempt = 0; attempt < m_numRetries; ++attempt) {
        if (WriteBytes(device, address, data, length)) {
            return true;
        }
        taskDelay(1);
    }
    return false;
}

bool CI2CDriverIfc::LoadCache(std::uint8_t device)
{
    CacheStruct* cache = Cache(device);
    if (cache == nullptr || cache->initialized) {
        return cache != nullptr;
    }
    const SemGuard lock(m_pSem->id);
    LoadFromDevice(device, *cache);

    const bool plausible = cache->initialized && IsPlausibilityCheckOK(device);
    if (plausible && !cache->checksumValid) {
        LogLine(format("CI2CDriver : first-time init of checksum for dev=0x%02x\n", device));
        ComputeAndWriteChecksum(device);
        cache->checksumValid = true;
    }
    if (!cache->filename.empty()) {
        if (cache->checksumValid && (plausible || ignore_backplane_plausibility_check != 0)) {
            SaveCache(device);
        } else {
            LoadFromFile(device, *cache);
        }
    }
    if (!cache->initialized) {
        std::ranges::fill(cache->data, kUnreadable);
    }
    return cache->initialized;
}

// A wrong checksum may be a disturbed transfer, so it costs another attempt too.
void CI2CDriverIfc::LoadFromDevice(std::uint8_t device, CacheStruct& cache)
{
    cache.checksumValid = false;
    for (int attempt = 0; attempt < m_numRetries && !cache.checksumValid; ++attempt) {
        std::vector<std::uint8_t> contents(cache.Size(), kLoadingPattern);
        if (ReadBytes(device, 0, contents.data(), cache.Size())) {
            cache.data = std::move(contents);
            cache.initialized = true;
            cache.checksumValid = !cache.checksumEnabled || cache.ChecksumMatches();
            continue;
        }
        if (m_logErrors) {
            LogLine(format("CI2CDriver : read from hardware failed for dev=0x%-2.2x\n", device));
        }
        taskDelay(1);
    }
}

void CI2CDriverIfc::LoadFromFile(std::uint8_t device, CacheStruct& cache)
{
    const auto contents = readFile(cache.filename.c_str());
    if (contents && contents->size() >= cache.data.size()) {
        std::memcpy(cache.data.data(), contents->data(), cache.data.size());
        cache.initialized = true;
        cache.fileread = true;
    } else {
        ReportSystemError("CacheFile not available when...");
    }
    LogLine(format("CI2CDriver : ...reading from file %s for dev=0x%02x\n", cache.filename.c_str(), device));
}

bool CI2CDriverIfc::SaveCache(std::uint8_t device)
{
    const CacheStruct* cache = Cache(device);
    if (cache == nullptr || !cache->initialized || cache->filename.empty() || cache->fileread) {
        return false;
    }
    const char* path = cache->filename.c_str();
    printf("\nCI2CDriver::SaveCache() to %s\n", path);
    Trace(format("CI2CDriver::SaveCache() to %s\n", path));

    // Written over in place: emptying the file first would lose the only good copy in a power cut.
    const int existing = open(path, O_WRONLY, 0666);
    const UniqueFd file(existing != ERROR ? existing : open(path, O_WRONLY | O_CREAT, 0666));
    return file && write(file.Get(), cache->data.data(), cache->data.size()) == cache->Size();
}

bool CI2CDriverIfc::ReadFromCache(std::uint8_t device, std::uint16_t address, void* buffer,
                                  std::uint16_t length)
{
    Trace(format("CI2CDriver::ReadCache(0x%-2.2x, 0x%-4.4x, %p, %d)\n", device, address, buffer, length));
    if (!LoadCache(device)) {
        return false;
    }
    if (length > 0) {
        const std::uint8_t* source = Cache(device)->data.data() + address;
        Trace(format("memcpy(%p, %p, %d)\n", buffer, source, length));
        std::memcpy(buffer, source, length);
    }
    return true;
}

void CI2CDriverIfc::WriteToCache(std::uint8_t device, std::uint16_t address, const void* data,
                                 std::uint16_t length)
{
    if (LoadCache(device) && length > 0) {
        std::memcpy(Cache(device)->data.data() + address, data, length);
        SaveCache(device);
    }
}

bool CI2CDriverIfc::ComputeAndWriteChecksum(std::uint8_t device)
{
    CacheStruct* cache = Cache(device);
    if (cache == nullptr || !cache->checksumEnabled || cache->data.size() < kChecksumSize ||
        !LoadCache(device)) {
        return false;
    }
    const std::uint16_t offset = cache->ChecksumOffset();
    const std::uint16_t checksum = ComputeChecksum(cache->data.data(), offset);
    const std::uint8_t bytes[kChecksumSize] = {static_cast<std::uint8_t>(checksum),
                                               static_cast<std::uint8_t>(checksum >> 8)};
    if (!WriteWithRetries(device, offset, bytes, kChecksumSize)) {
        return false;
    }
    WriteToCache(device, offset, bytes, kChecksumSize);
    cache->checksumValid = true;
    return true;
}

}  // namespace os
