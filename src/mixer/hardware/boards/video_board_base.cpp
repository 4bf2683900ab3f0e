#include "mixer/hardware/boards/video_board_base.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/callback_list.h"
#include "mixer/hardware/dma/dma_cycle.h"
#include "mixer/hardware/firmware/device_file.h"
#include "mixer/hardware/firmware/device_manager.h"
#include "mixer/hardware/i2c/i2c_driver.h"
#include "mixer/hardware/snmp/snmp_components.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstring>

namespace mixer {

namespace {

const char* YesNo(bool flag)
{
    return flag ? "yes" : "no";
}

const char* OrElse(const char* text, const char* fallback)
{
    return text != nullptr ? text : fallback;
}

std::uint32_t AddCallback(std::unique_ptr<CCallbackList>& list, const Listener& listener)
{
    if (list == nullptr) {
        list = std::make_unique<CCallbackList>();
    }
    return list->Add(listener);
}

void ShowCallbacks(const char* label, CCallbackList* list)
{
    if (list == nullptr) {
        os::printf("%s : not initialized\n", label);
        return;
    }
    os::printf("%s : %p\n", label, static_cast<void*>(list));
    list->OnShowState();
}

std::string DescribeLoadError(const CDeviceFile& device)
{
    std::string text = os::format("Device load error : %s", device.GetFullFileName().c_str());
    if (device.GetFunctionName() != nullptr || device.GetFunctionGroupName() != nullptr) {
        text += os::format("\r\n   Feature not available :\r\n   %s (%s)",
                           OrElse(device.GetFunctionGroupName(), ""), OrElse(device.GetFunctionName(), ""));
    }
    return text;
}

}  // namespace

CVideoBoardBase::CVideoBoardBase(const TBoardSlot& slot, const TMapLayouts& maps)
    : m_hardware(slot.hardware), m_devBaseName(OrElse(slot.devBaseName, "")),
      m_boardName(OrElse(slot.boardName, "")), m_backplaneAddr(slot.backplaneAddr), m_maps(maps)
{
    for (std::uint32_t idx = 0; idx < kNumMaps; ++idx) {
        TMapLayout& map = m_maps[idx];
        map.size = MakeMultOf16(map.size);
        if (map.image != nullptr) {
            std::memset(map.image, 0, map.size);
        } else if (map.size > 0) {
            m_ownImages[idx].resize(map.size);
            map.image = m_ownImages[idx].data();
        }
    }
}

// The register map points into the images, so a board must not go while it is on air.
CVideoBoardBase::~CVideoBoardBase()
{
    ASSERT_TEXT(!m_videoProcessing, "FALSE");
}

bool CVideoBoardBase::CheckBoardPresent()
{
    m_present.fill(true);
    return true;
}

const TMapLayout& CVideoBoardBase::Layout(EMapIdx idx) const
{
    static constexpr TMapLayout kNoMap;
    return idx < kNumMaps ? m_maps[idx] : kNoMap;
}

void CVideoBoardBase::ShareInmapWithOutmap()
{
    if (GetOutmap() != nullptr) {
        m_maps[eInmap0] = m_maps[eOutmap0];
    }
}

bool CVideoBoardBase::MapContains(EMapIdx idx, const void* location, int length) const
{
    const auto start = reinterpret_cast<std::uintptr_t>(GetMap(idx));
    const auto first = reinterpret_cast<std::uintptr_t>(location);
    return start != 0 && length >= 0 && first >= start && first - start + length <= GetMapSize(idx);
}

// Cuts `length` at the end of the image; null when nothing is left.
std::uint8_t* CVideoBoardBase::Locate(std::uint32_t regAddr, int& length, EMapIdx idx) const
{
    const TMapLayout& map = Layout(idx);
    const std::uint32_t position = regAddr & map.offsetMask;
    if (position >= map.size || length <= 0) {
        return nullptr;
    }
    length = std::min(length, static_cast<int>(map.size - position));
    return map.image + position;
}

void CVideoBoardBase::GetData(std::uint32_t regAddr, void* buffer, int length, EMapIdx idx) const
{
    const std::uint8_t* location = Locate(regAddr, length, idx);
    if (location != nullptr && buffer != nullptr) {
        std::memcpy(buffer, location, static_cast<std::size_t>(length));
    }
}

void CVideoBoardBase::PutData(std::uint32_t regAddr, const void* data, int length, EMapIdx idx)
{
    std::uint8_t* location = Locate(regAddr, length, idx);
    if (location != nullptr && data != nullptr) {
        std::memcpy(location, data, static_cast<std::size_t>(length));
    }
}

bool CVideoBoardBase::DMASetDescriptor(bool read, bool second, CDmaCycle* cycle)
{
    const TMapLayout& map = Layout(read ? InmapIdx(second) : OutmapIdx(second));
    return cycle != nullptr && cycle->AddDescriptor(map.image, map.address, static_cast<int>(map.size),
                                                    read ? os::ddIn : os::ddOut);
}

std::uint32_t CVideoBoardBase::AddPostWriteCallback(const Listener& listener)
{
    return AddCallback(m_postWriteCallback, listener);
}

std::uint32_t CVideoBoardBase::AddStartVideoCallback(const Listener& listener)
{
    return AddCallback(m_startVideoCallback, listener);
}

void CVideoBoardBase::CallPostWriteCallbacks()
{
    if (m_postWriteCallback != nullptr) {
        m_postWriteCallback->CallCallbacks();
    }
}

void CVideoBoardBase::StartVideoProcessing()
{
    m_videoProcessing = true;
    m_inmapReads = 0;
    if (m_startVideoCallback != nullptr) {
        m_startVideoCallback->CallCallbacks();
    }
    DSPSetTrigger();
}

int CVideoBoardBase::IncCheckHardwareBlocked(int delta)
{
    m_checkHWBlocked = std::min(std::max(m_checkHWBlocked + delta, 0), m_checkHWBlockedMax);
    return m_checkHWBlocked;
}

void CVideoBoardBase::LoadAllDevices(CDeviceManager& manager, bool lcaForce, bool dspForce)
{
    for (const _TBoardDevice& record : m_lcas.records) {
        manager.DownloadDeviceFiles(record.device->GetFullFileName().c_str(), lcaForce, false);
    }
    // The first DSP boots the others.
    if (HasDSP()) {
        manager.DownloadDeviceFiles(m_dsps.records.front().device->GetFullFileName().c_str(), false,
                                    dspForce);
    }
}

void CVideoBoardBase::ActivateHardware(CDeviceManager& manager)
{
    for (const auto& driver : m_i2cDrivers) {
        if (driver != nullptr) {
            driver->ClearAllCaches();
        }
    }
    UpdateDeviceConfig(manager);
    ResetLoadRetryCount();
    LoadAllDevices(manager, false, true);
}

void CVideoBoardBase::ResetLoadRetryCount()
{
    for (DeviceList* list : {&m_lcas, &m_dsps}) {
        for (_TBoardDevice& record : list->records) {
            record.loadRetryCount = record.maxLoadRetryCount;
        }
    }
}

void CVideoBoardBase::Reset()
{
    LCAReset();
    DSPReset(-1);
}

void CVideoBoardBase::LCAStart(const CDeviceFile* device)
{
    if (_TBoardDevice* record = m_lcas.Find(device)) {
        record->loadRetryCount = record->maxLoadRetryCount;
    }
}

EDeviceCheckAlive CVideoBoardBase::LCACheckAlive()
{
    EDeviceCheckAlive result = EDeviceCheckAlive::Alive;
    for (_TBoardDevice& record : m_lcas.records) {
        if (!NeedsReload(record)) {
            continue;
        }
        if (!Reload(record)) {
            result = EDeviceCheckAlive::Failed;
        } else if (result == EDeviceCheckAlive::Alive) {
            result = EDeviceCheckAlive::Reloaded;
        }
    }
    return result;
}

// Never waits for a device: one that is in use is being loaded.
bool CVideoBoardBase::NeedsReload(_TBoardDevice& record)
{
    CDeviceFile& device = *record.device;
    if (!device.IsCheckingAllowed() || device.IsIgnored() || record.loadRetryCount == 0 ||
        !device.SemTake(os::NO_WAIT)) {
        return false;
    }
    const bool done = device.IsDone();
    device.SemGive();
    if (!done && device.GetSourceFileName() == nullptr) {
        record.loadRetryCount = 0;
        return false;
    }
    return !done;
}

bool CVideoBoardBase::Reload(_TBoardDevice& record)
{
    CDeviceFile& device = *record.device;
    if (device.CopyFrom() > 0 && device.IsDone()) {
        os::printf("LCA reloaded : %s\n", device.GetName());
        return true;
    }
    os::printf("LCA load error : %s\n", device.GetName());
    os::printf("LCA new load retry count : %d\n", --record.loadRetryCount);
    if (record.loadRetryCount == 0) {
        os::printf("Sorry, but I give up right now ...\n");
    }
    return false;
}

void CVideoBoardBase::DSPReset(int dsp)
{
    for (int index = 0; index < static_cast<int>(m_dsps.records.size()); ++index) {
        if (dsp < 0 || dsp == index) {
            m_dsps.records[index].device->Reset();
        }
    }
}

CI2CDriver* CVideoBoardBase::GetI2CDriver(unsigned index) const
{
    return index < kMaxI2CDrivers ? m_i2cDrivers[index].get() : nullptr;
}

bool CVideoBoardBase::I2CRead(unsigned index, std::uint8_t device, std::uint16_t address, void* buffer,
                              int length) const
{
    CI2CDriver* driver = GetI2CDriver(index);
    return driver != nullptr && driver->Read(device, address, buffer, I2CLength(length));
}

void CVideoBoardBase::CheckErrorState(std::FILE* stream, std::uint32_t /*mask*/, _TDiagErrorCount& count)
{
    for (const DeviceList* list : {&m_lcas, &m_dsps}) {
        for (const _TBoardDevice& record : list->records) {
            if (record.device->Exists() && record.loadRetryCount == 0) {
                CheckErrorBit(stream, true, false, count, true, DescribeLoadError(*record.device).c_str());
            }
        }
    }
}

void CVideoBoardBase::CheckErrorBit(std::FILE* stream, bool active, bool masked, _TDiagErrorCount& count,
                                    bool isError, const char* text) const
{
    if (!active || masked) {
        return;
    }
    ++count.errors;
    count.fatalErrors += isError ? 1 : 0;
    if (stream != nullptr) {
        std::fprintf(stream, "%s:\r\n   %s\r\n", GetName(), text);
    }
}

void CVideoBoardBase::SNMPCheckErrorBit(bool active, std::uint32_t statusBit, const char* description,
                                        bool masked, CSnmpComponent* component) const
{
    if (m_snmpDevice == nullptr || masked || component == nullptr) {
        return;
    }
    component->SetStatusInfoBit(statusBit, active);
    if (active) {
        component->AppendStatusInfoDesc(description);
    }
}

void CVideoBoardBase::SNMPSetRevision()
{
    m_snmpBoard->SetRevision(static_cast<std::uint16_t>(m_boardType),
                             static_cast<std::uint16_t>(m_firmwareIndex),
                             static_cast<std::uint16_t>(m_hardwareIndex));
}

bool CVideoBoardBase::OnShowState()
{
    os::printf("*** CVideoBoardBase ***\n");
    os::printf("board name             : %s\n", GetName());
    os::printf("dev base name          : %s\n", m_devBaseName.empty() ? "?" : m_devBaseName.c_str());
    os::printf("@reg presence          : 0x%-8.8x\n", m_regPresence);
    os::printf("board present          : %s\n", YesNo(IsBoardPresent()));
    os::printf("firmware index         : %d\n", m_firmwareIndex);
    os::printf("hardware index         : %d\n", m_hardwareIndex);
    os::printf("board type             : %d\n", m_boardType);
    os::printf("DSP triggered          : %s\n", YesNo(m_dspTriggered));
    os::printf("woSize                 : %d\n", m_woSize);
    os::printf("hwPipelinedMode        : %d\n", m_hwPipelinedMode);
    os::printf("videoProcessing        : %s\n", YesNo(m_videoProcessing));
    os::printf("dmaBlockTransferEnabled: %s\n", YesNo(m_dmaBlockTransferEnabled));
    os::printf("doInOutMap             : %s\n", YesNo(m_doInOutMap));
    os::printf("boardChecked           : %s\n", YesNo(m_boardChecked));
    os::printf("checkHWBlocked         : %d (max=%d)\n", m_checkHWBlocked, m_checkHWBlockedMax);
    os::printf("numOpenDSPs            : %d\n", m_dsps.NumOpen());
    os::printf("numOpenLCAs            : %d\n", m_lcas.NumOpen());
    ShowCallbacks("postWriteCallback", m_postWriteCallback.get());
    ShowCallbacks("startVideoCallback", m_startVideoCallback.get());
    ShowMaps();
    m_dsps.Show("DSP");
    m_lcas.Show("LCA");
    os::printf("I2C : \n");
    for (unsigned index = 0; index < kMaxI2CDrivers; ++index) {
        if (const CI2CDriver* driver = GetI2CDriver(index)) {
            os::printf("  idx=%-2.2d   ptr=%p   name=%s\n", index, static_cast<const void*>(driver),
                       driver->GetName());
        }
    }
    os::printf("*******************\n");
    return true;
}

void CVideoBoardBase::ShowMaps() const
{
    os::printf("buffered maps : %p\n", static_cast<const void*>(m_maps.data()));
    os::printf("maps :\n");
    for (std::uint32_t idx = 0; idx < kNumMaps; ++idx) {
        const TMapLayout& map = m_maps[idx];
        os::printf("  #%d : addr=0x%-8.8x size=0x%-5.5x offs=0x%-4.4x offsMask=0x%-4.4x @=%p\n", idx,
                   map.address, map.size, map.offset, map.offsetMask, map.image);
    }
}

void CVideoBoardBase::DeviceList::Add(CDeviceFile* device)
{
    if (device != nullptr && Find(device) == nullptr && records.size() < capacity) {
        records.push_back({device});
    }
}

CVideoBoardBase::_TBoardDevice* CVideoBoardBase::DeviceList::Find(const CDeviceFile* device)
{
    const auto found = std::ranges::find(records, device, &_TBoardDevice::device);
    return found != records.end() ? &*found : nullptr;
}

void CVideoBoardBase::DeviceList::SetOpen(const CDeviceFile* device, bool open)
{
    if (_TBoardDevice* record = Find(device)) {
        record->open = open;
    }
}

int CVideoBoardBase::DeviceList::NumOpen() const
{
    return static_cast<int>(std::ranges::count(records, true, &_TBoardDevice::open));
}

void CVideoBoardBase::DeviceList::Show(const char* kind) const
{
    for (std::size_t index = 0; index < records.size(); ++index) {
        const _TBoardDevice& record = records[index];
        os::printf("%s%zu : device name  : %s\n", kind, index, record.device->GetName());
        os::printf("       binfile name : %s\n", OrElse(record.device->GetSourceFileName(), "(none)"));
        os::printf("       done=%d maxLoadRetryCount=%d loadRetryCount=%d open=%d\n", record.device->IsDone(),
                   record.maxLoadRetryCount, record.loadRetryCount, record.open);
    }
}

}  // namespace mixer
