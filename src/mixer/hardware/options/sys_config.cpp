#include "mixer/hardware/options/sys_config.h"

#include "mixer/base/le.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace mixer {
namespace {

using namespace SysOption;

constexpr std::uint32_t kMainBoardAddress = 0;
constexpr std::uint8_t kIdentityEeprom = 0xA0;
constexpr std::uint8_t kBoardIdRegister = 0x0A;
constexpr std::uint8_t kIdentityRegister = 0x8A;  // its high byte is the number of banks

constexpr std::uint16_t kUnreadableBoardId = 0xFAAF;
constexpr std::uint16_t kNoBoardId = 0xFFFF;
constexpr std::uint8_t kLastExternalInput = 96;
constexpr std::array<int, 3> kBackplaneEepromSizes{0x100, 0x200, 0x400};  // bytes

// Program, preview, clean feed and first utility output of each bank.
constexpr std::array<std::array<std::uint8_t, 4>, kBankCount> kBankOutputs{{
    {0xA0, 0xB0, 0xD0, 0xD4},
    {0xA1, 0xB1, 0xD1, 0xD7},
    {0xA2, 0xB2, 0xD2, 0xDA},
    {0xA3, 0xB3, 0xD3, 0xDD},
}};

CSysConfig::OptionSink s_optionSink = nullptr;

constexpr int BanksOfType(int mainframeType)
{
    return mainframeType % kBankCount != 0 ? mainframeType % kBankCount : kBankCount;
}

// Any other number than 1 to 3 gives the type with four banks.
constexpr int TypeWithBanks(int banks)
{
    return kMainframeFourBanks + (banks < kBankCount ? banks : 0);
}

void PrintManipulateUsage()
{
    constexpr int kOptionsPerLine = 4;
    os::printf(
        "\n\r  SysOptManipulate(enable,id,on)\n\r\n\r  enable: enables/disables manipulation\n\r  id    : ");
    for (const SysOptionRow& row : sysOptionList) {
        const bool last = (row.number + 1) % kOptionsPerLine == 0;
        os::printf("%-10.10s=%2d %s", row.name, row.number, last ? "\n\r          " : "");
    }
    os::printf("\n\r  on    : switch option on/off\n\r");
}

bool sysOptionManipulateFlg = false;
SHELL_VARIABLE(sysOptionManipulateFlg, "set while options are being changed by hand");

void SysOptManipulate(std::uint8_t enable, std::uint8_t id, std::uint8_t on)
{
    if (enable > 1) {
        PrintManipulateUsage();
        return;
    }
    sysOptionManipulateFlg = enable != 0;
    CSysConfig* config = CSysConfig::FindInstance();
    if (!sysOptionManipulateFlg || config == nullptr) {
        return;
    }
    {
        // The listeners of the event are video objects. Typed at the shell, the change waits for a request
        // in slices to end, as every command does.
        const VideoLock lock;
        config->SetSOVecIdx(id, on, true);
        Trigger(SystemEvent::SysOptionsChanged);
    }
    config->OnShowState();
}
SHELL_COMMAND(SysOptManipulate, "enable, id, value  change one system option; enable 2 lists them");

}  // namespace

CSysConfig::CSysConfig()
{
    ASSERT(m_pcMfHw);
    UpdateSystemOptions(true);
    LoadFirmware();
    CActuate::SetSourceAvailability(this);
    Listen<&CSysConfig::CheckStatus>(SystemEvent::FieldTick, this);
}

CSysConfig::~CSysConfig()
{
    StopListening<&CSysConfig::CheckStatus>(SystemEvent::FieldTick, this);
    CActuate::SetSourceAvailability(nullptr);
}

void CSysConfig::LoadFirmware()
{
    constexpr int kSettlingTicks = 2;
    if (m_pcMfHw == nullptr) {
        return;
    }
    os::taskDelay(kSettlingTicks);
    m_pcMfHw->EnableHWRefresh(false);
    m_pcMfHw->DownloadDeviceFiles();
    m_pcMfHw->EnableHWRefresh(true);
    m_pcMfHw->UpdateHotlink();
}

void CSysConfig::SetOptionSink(OptionSink sink)
{
    s_optionSink = sink;
    if (const CSysConfig* config = FindInstance()) {
        config->Publish();
    }
}

void CSysConfig::Publish() const
{
    if (s_optionSink != nullptr) {
        s_optionSink(m_options);
    }
}

void CSysConfig::ReadIdentity()
{
    Le<std::uint16_t> identity;
    const bool read =
        ReadEeprom(kMainBoardAddress, kIdentityEeprom, kIdentityRegister, &identity, sizeof(identity));
    m_mainframeType = TypeWithBanks(read ? identity >> 8 : kBankCount);
    m_options[MF_TYPE] = static_cast<std::uint8_t>(m_mainframeType);
    m_mfRackType = m_pcMfHw != nullptr ? m_pcMfHw->GetMainframeRackType() : eRackUnknown;
}

bool CSysConfig::UpdateSystemOptions(bool init)
{
    if (init) {
        for (const SysOptionRow& row : sysOptionList) {
            m_options[row.number] = row.defaultValue;
        }
        ReadIdentity();
    }
    for (const SysOptionRow& row : sysOptionList) {
        m_options[row.number] = row.fixedValue.value_or(m_options[row.number]);
    }
    m_options[ME1_PRSNT] = m_mainframeType == kMainframeTwoBanks;
    CalcAuxAvailable();
    Publish();
    return init;
}

void CSysConfig::CheckStatus()
{
    if (m_ticksUntilReapply > 0 && --m_ticksUntilReapply == 0) {
        UpdateSystemOptions(false);
        Trigger(SystemEvent::SysOptionsChanged);
    }
}

std::uint8_t CSysConfig::PersistMainframeType(std::uint8_t value)
{
    const int banks = BanksOfType(value);
    const Le<std::uint16_t> identity = static_cast<std::uint16_t>(banks << 8);
    if (m_pcMfHw != nullptr) {
        m_pcMfHw->I2CWrite(kControllerAddress, 0, kIdentityEeprom, kIdentityRegister, &identity,
                           sizeof(identity));
    }
    return static_cast<std::uint8_t>(TypeWithBanks(banks));
}

void CSysConfig::SetSOVecIdx(std::uint8_t number, std::uint8_t value, bool persist)
{
    if (number >= kNumSysOptions || (number == MF_TYPE && !persist)) {
        return;
    }
    if (number == MF_TYPE) {
        value = PersistMainframeType(value);
    }
    if (persist) {
        // The log keeps a trace of any option but the number of inputs being changed by hand.
        ASSERT_TEXT(number == NUM_INPUT, "FALSE");
        m_persisted[number] = value;
    }
    if (std::exchange(m_options[number], value) != value) {
        Publish();
        Trigger(SystemEvent::SysOptionsChanged);
    }
}

std::uint8_t CSysConfig::GetBackplaneOptionValue(std::uint8_t number) const
{
    return number < kNumSysOptions ? m_persisted[number] : 0;
}

std::uint16_t CSysConfig::GetBoardID(EBordIDLocation location) const
{
    if (location == EBordIDLocation::Store) {
        return 1;
    }
    if (location != EBordIDLocation::Controller && location != EBordIDLocation::Backplane) {
        return kNoBoardId;
    }
    Le<std::uint16_t> id = kUnreadableBoardId;
    if (!ReadEeprom(kControllerAddress, kIdentityEeprom, kBoardIdRegister, &id, sizeof(id))) {
        os::printf("\nCSysConfig::GetBoardID() : error reading board id (dev=0x%-2.2x)!", kIdentityEeprom);
    }
    return id;
}

std::uint16_t CSysConfig::GetBoardIDOfSysOption(std::uint8_t number) const
{
    return number < kNumSysOptions ? GetBoardID(sysOptionList[number].location) : kNoBoardId;
}

void CSysConfig::WipeToME(std::uint8_t wipe, std::uint8_t bank)
{
    if (wipe < m_bankOfWipe.size()) {
        m_bankOfWipe[wipe] = bank;
    }
    if (m_ticksUntilReapply == 0) {
        UpdateSystemOptions(false);
    }
}

bool CSysConfig::VideoInputAvailable(_TVideoInputNumber source)
{
    if (source.input > m_options[NUM_INPUT] && source.input <= kLastExternalInput) {
        return false;
    }
    for (int missing = BanksOfType(m_mainframeType); missing < kBankCount; ++missing) {
        const bool fromMissingBank = source.IsExtended()
                                         ? source.tCdCo.cd == missing
                                         : std::ranges::count(kBankOutputs[missing], source.input) != 0;
        if (fromMissingBank) {
            return false;
        }
    }
    return true;
}

bool CSysConfig::I2CCheckBackplane(const std::uint8_t* image, int length)
{
    constexpr int kLastRack = 2;

    ByteReader reader(ByteSpan(image, static_cast<std::size_t>(std::max(length, 0))));
    const int size = reader.U16();
    reader.Skip(kIdentityRegister - sizeof(std::uint16_t));
    const int banks = reader.U16() >> 8;
    const int rack = reader.U16();
    const int inputs = reader.U16();

    const std::pair<bool, const char*> checks[] = {
        {std::ranges::count(kBackplaneEepromSizes, size) != 0, "CHECK BACKPLANE EEPROM_SIZE"},
        {banks >= 1 && banks <= kBankCount, "CHECK BACKPLANE MAINFRAME_TYPE"},
        {rack <= kLastRack, "CHECK BACKPLANE RACK_TYPE"},
        {inputs >= 1 && inputs <= kMaxInputs, "CHECK BACKPLANE NUM_INPUTS"},
    };
    for (const auto& [passed, failure] : checks) {
        if (!passed) {
            SYSTEM_ERROR("%s", failure);
            return false;
        }
    }
    return true;
}

bool CSysConfig::OnShowState()
{
    os::printf("*********** system options ***********\n");
    os::printf("m_mfRackType=%02x, m_mainframeType=%02x\n", m_mfRackType, m_mainframeType);
    PrintOptions("\n\r");
    return true;
}

}  // namespace mixer
