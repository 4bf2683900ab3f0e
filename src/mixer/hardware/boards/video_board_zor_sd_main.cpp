/*
 * Runs the main board: its register blocks, the recorder port that shares its image, the crossbar
 * start and the supervision of the rack. SNMPRegisterComponents obtains the components,
 * SNMPCheckErrorState and SNMPWatch fill in their state, and SNMPCheckNotifications passes on what
 * changed; video timing also notifies on its own. Component pointers are null before registration
 * and may stay so after it, so they are tested before use. The external reference counts as
 * watched only once StartVideoProcessing has found its hook.
 */
#include "mixer/hardware/boards/video_board_zor_sd_main.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/hardware/frame/hardware_hooks.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/snmp/snmp_device.h"
#include "platform/board/i2c.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"
#include "platform/shell/command.h"

namespace mixer {

namespace {

// The comparison is strict: a sensor value equal to thresh does not yet raise the too-hot bit.
int thresh = 55;
SHELL_VARIABLE(thresh, "temperature above which a sensor of the main board is too hot");

// Of the image, offsets 0 to 0x3FF go out and 0x800 to 0x85F come in; the block copies leave the
// rest alone.
constexpr CVideoBoardParallelQSD::TBlockDescriptor kOutmapBlocks[] = {{0x8000, 0x400}};
constexpr CVideoBoardParallelQSD::TBlockDescriptor kInmapBlocks[] = {{0x8800, 0x60}};

// The recorder's data lies in the same image as the registers, and m_recorder is given a reference
// into it, so its end has to stay within kImageSize.
static_assert(TRamRecorderImage::kRegAddr - 0x8000 + sizeof(TRamRecorderImage) <=
                  CVideoBoardZorSDMain::kImageSize,
              "Ramrecorder: section for the Meta data too small");

constexpr std::uint16_t kStatusFan1Failed = 0x1;
constexpr std::uint16_t kStatusFan2Failed = 0x2;

constexpr int kCrossbarSettleTicks = 4;

constexpr int kSensorBus = 0;
// Five sensors take 0x90 to 0x98 in steps of two, because the lowest bit of an I2C address byte
// tells a read from a write.
constexpr int kFirstSensorDevice = 0x90;
constexpr std::uint16_t kSensorValueMask = 0x7FFF;

// Reports a component that could not be registered and goes on, so that one failure does not keep
// the others from being described. The caller supplies the assertion text to show which one it
// was.
void Describe(auto* component, const char* text, const char* assertion)
{
    if (ASSERT_TEXT(component != nullptr, assertion)) {
        component->SetDescription(text);
    }
}

void NotifyIfChanged(CSnmpComponent* component)
{
    if (component != nullptr) {
        component->NotifyIfChanged();
    }
}

}  // namespace

CVideoBoardZorSDMain::CVideoBoardZorSDMain(const TBoardSlot& slot, const char* i2cIfcName)
    : CVideoBoardParallelQSD(slot, {.outmap0 = kImageSize}, i2cIfcName),
      m_recorder(*reinterpret_cast<TRamRecorderImage*>(ImageOf(TRamRecorderImage::kRegAddr)))
{
    // The sizes above give the in-map no memory of its own. Sharing has to come before the blocks
    // are declared, because the declaration checks the map's size and stores image pointers.
    ShareInmapWithOutmap();
    BackplaneBlockReadWriteInit(eOutmap0, kOutmapBlocks);
    BackplaneBlockReadWriteInit(eInmap0, kInmapBlocks);
}

void CVideoBoardZorSDMain::PostInit()
{
    ListenToStandardChange(Listener::Of<&CVideoBoardZorSDMain::OnStandardChanged>(this));
}

void CVideoBoardZorSDMain::StartVideoProcessing()
{
    // A failed assertion leaves the flag false, so the next start tries again. The timing
    // component should be registered before this succeeds; otherwise it gets its data only at the
    // next standard change.
    if (!m_watchesReference) {
        m_watchesReference = ASSERT_TEXT(hardwareHooks.hasExternalReference, "m_pMfEnv != NULL");
        if (m_snmpComps.videoTiming != nullptr) {
            m_snmpComps.videoTiming->SetTimingData(hardwareHooks.CurrentStandard());
        }
    }
    CVideoBoardParallelQSD::StartVideoProcessing();
    // Gives the crossbar time to settle after the start, before its buses are enabled.
    os::taskDelay(kCrossbarSettleTicks);
    CLogInOutMap::GetInstance()->EnableMainCrossbarBuses();
}

void CVideoBoardZorSDMain::OnStandardChanged()
{
    // Notifies at once instead of waiting for SNMPCheckNotifications. A change before video
    // processing runs is ignored, as the first start fetches the current standard itself.
    if (IsVideoProcessing() && m_snmpComps.videoTiming != nullptr) {
        m_snmpComps.videoTiming->SetTimingData(hardwareHooks.CurrentStandard());
        m_snmpComps.videoTiming->NotifyStatus();
    }
}

void CVideoBoardZorSDMain::ReadInmap(bool /*second*/)
{
    // The request for a second map is dropped, since blocks are declared for the first maps alone.
    CVideoBoardParallelQSD::ReadInmap(false);
    m_recorder.Read();
}

void CVideoBoardZorSDMain::WriteOutmap(bool /*second*/)
{
    CVideoBoardParallelQSD::WriteOutmap(false);
    m_recorder.Write();
}

bool CVideoBoardZorSDMain::IsReferenceMissing() const
{
    // Until the reference is watched the answer is false, so a rack that is still starting raises
    // no alarm. The hook is tested for being set before it is called.
    return m_watchesReference && hardwareHooks.hasExternalReference && !hardwareHooks.hasExternalReference();
}

void CVideoBoardZorSDMain::CheckErrorState(std::FILE* stream, std::uint32_t mask, _TDiagErrorCount& count)
{
    const std::uint16_t status = ReadStatusRegister();
    CheckErrorBit(stream, status & kStatusFan1Failed, mask & kDiagMaskRackFan1, count, true, "rack fan 1");
    CheckErrorBit(stream, status & kStatusFan2Failed, mask & kDiagMaskRackFan2, count, true, "rack fan 2");
    CheckErrorBit(stream, IsReferenceMissing(), mask & kDiagMaskExternalReference, count, false,
                  "external reference missing");
}

void CVideoBoardZorSDMain::SNMPRegisterComponents(int slot)
{
    if (m_snmpRegistered) {
        return;
    }
    m_snmpDevice = CSnmpDevice::GetInstance();
    m_snmpBoard = m_snmpDevice->RegisterModule(eModuleMainBoard, 0, slot, true);
    if (ASSERT_TEXT(m_snmpBoard != nullptr, "m_snmpBoard != NULL")) {
        SNMPSetRevision();
        m_snmpBoard->SetDescription("Mainboard Slot", "Mainboard", slot);
    }
    m_snmpComps.videoTiming = m_snmpDevice->RegisterVideoTiming(true);
    SNMPRegisterRack();
    // Set even if a component came back null, so registration runs once and a null pointer stays
    // null.
    m_snmpRegistered = true;
}

void CVideoBoardZorSDMain::SNMPRegisterRack()
{
    // Bound by position, so these names must follow the field order of SnmpComponents.
    auto& [fan, ps, videoTiming, sensor] = m_snmpComps;
    ps[EMainPS] = m_snmpDevice->RegisterPowerSupply(ePowerSupplyInternal, 0, true);
    Describe(ps[EMainPS], "Internal Power Supply Unit (standard)", "m_snmpComps.ps[EMainPS]");
    ps[ERedundantPS] = m_snmpDevice->RegisterPowerSupply(ePowerSupplyExternal, 0, true);
    Describe(ps[ERedundantPS], "External Power Supply Unit (redundant)", "m_snmpComps.ps[ERedundantPS]");

    fan[ERAckFan1] = m_snmpDevice->RegisterFan(eFanRack, ERAckFan1);
    Describe(fan[ERAckFan1], "Fan Unit 1 - KF 5531", "m_snmpComps.fan[ERAckFan1]");
    fan[ERAckFan2] = m_snmpDevice->RegisterFan(eFanRack, ERAckFan2);
    Describe(fan[ERAckFan2], "Fan Unit 2 - KF 5531", "m_snmpComps.fan[ERAckFan2]");

    for (int i = 0; i < kNumSensors; ++i) {
        sensor[i] = m_snmpDevice->RegisterSensor(eSensorBoard);
        Describe(sensor[i], os::format("Temperature Sensor %d", i + 1).c_str(),
                 "m_snmpComps.sensor[i] != NULL");
    }
}

void CVideoBoardZorSDMain::SNMPCheckErrorState(std::uint32_t mask)
{
    if (!IsBoardPresent()) {
        return;
    }
    // The old text has to go before the checks below, which supply the texts for the current
    // faults.
    if (m_snmpBoard != nullptr) {
        m_snmpBoard->ClearStatusInfoDesc();
    }
    SNMPCheckErrorBit(os::sysBoardTemperatureTooHigh() != 0, CSnmpModule::kTooHot, "'temperature too high'",
                      false, m_snmpBoard);
    SNMPCheckErrorBit(os::sysBatteryLow() != 0, CSnmpModule::kBatteryLow, "'battery low or dead'", false,
                      m_snmpBoard);
    SNMPCheckPowerSupplies(mask & kDiagMaskPowerSupplies);

    const std::uint16_t status = ReadStatusRegister();
    SNMPCheckErrorBit(status & kStatusFan1Failed, CSnmpFan::kFailed, nullptr, mask & kDiagMaskRackFan1,
                      m_snmpComps.fan[ERAckFan1]);
    SNMPCheckErrorBit(status & kStatusFan2Failed, CSnmpFan::kFailed, nullptr, mask & kDiagMaskRackFan2,
                      m_snmpComps.fan[ERAckFan2]);
    SNMPCheckVideoTiming();
}

void CVideoBoardZorSDMain::SNMPCheckPowerSupplies(bool masked)
{
    const std::uint16_t power = os::sysPowerStatusGet();
    const bool redundantAbsent = (power & os::kPowerRedundantAbsent) != 0;
    // Absent wins over failed: with both bits set, only absent is raised. Both checks still run
    // each time, so the state that does not apply is passed on as false.
    const bool redundantFailed = !redundantAbsent && (power & os::kPowerRedundantFailed) != 0;
    const auto& ps = m_snmpComps.ps;
    SNMPCheckErrorBit(power & os::kPowerMainFailed, CSnmpPowerSupply::kFailed, nullptr, masked, ps[EMainPS]);
    SNMPCheckErrorBit(redundantAbsent, CSnmpPowerSupply::kAbsent, nullptr, masked, ps[ERedundantPS]);
    SNMPCheckErrorBit(redundantFailed, CSnmpPowerSupply::kFailed, nullptr, masked, ps[ERedundantPS]);
}

// The first notification also tells the managers that all is well.
void CVideoBoardZorSDMain::SNMPCheckVideoTiming()
{
    CSnmpVideoTiming* timing = m_snmpComps.videoTiming;
    if (timing == nullptr || !m_watchesReference) {
        return;
    }
    // The bit must be updated before SeverityChanged is asked, or a change would be noticed one
    // round late.
    SNMPCheckErrorBit(IsReferenceMissing(), CSnmpVideoTiming::kNoReference, nullptr, false, timing);
    if (timing->SeverityChanged() || !m_timingNotified) {
        m_timingNotified = true;
        timing->NotifyStatus();
    }
}

void CVideoBoardZorSDMain::SNMPCheckNotifications()
{
    if (!IsBoardPresent()) {
        return;
    }
    NotifyIfChanged(m_snmpBoard);
    NotifyIfChanged(m_snmpComps.videoTiming);
    for (CSnmpPowerSupply* supply : m_snmpComps.ps) {
        NotifyIfChanged(supply);
    }
    for (CSnmpFan* fan : m_snmpComps.fan) {
        NotifyIfChanged(fan);
    }
    for (CSnmpTemperatureSensor* sensor : m_snmpComps.sensor) {
        NotifyIfChanged(sensor);
    }
}

void CVideoBoardZorSDMain::SNMPWatch()
{
    if (!IsBoardPresent()) {
        return;
    }
    // The exchange yields the old flag. The first call therefore reads sensors 0 to 4 and leaves
    // m_nextSensor back at 0; later calls read one, so each sensor has its turn every fifth call.
    // Sensors registered after the first call are filled in one by one.
    for (int count = std::exchange(m_sensorsRead, true) ? 1 : kNumSensors; count > 0; --count) {
        ReadSensor(m_nextSensor);
        m_nextSensor = (m_nextSensor + 1) % kNumSensors;
    }
}

void CVideoBoardZorSDMain::ReadSensor(int index)
{
    CSnmpTemperatureSensor* sensor = m_snmpComps.sensor[index];
    if (sensor == nullptr) {
        return;
    }
    Le<std::uint16_t> reading;
    const auto device = static_cast<std::uint8_t>(kFirstSensorDevice + 2 * index);
    const bool read = os::i2cRead(kSensorBus, device, &reading, sizeof reading, 0) == os::OK;
    // A failed read flags the sensor but leaves its last value and its too-hot bit as they were.
    sensor->SetStatusInfoBit(CSnmpTemperatureSensor::kUnreadable, !read);
    if (read) {
        // The top bit is dropped, so 0x8019 becomes 0x0019. The value is set before the comparison
        // because the limit applies to what GetValue returns.
        sensor->SetValue(reading & kSensorValueMask);
        sensor->SetStatusInfoBit(CSnmpTemperatureSensor::kTooHot, sensor->GetValue() > thresh);
    }
}

}  // namespace mixer
