/*
 * Builds the frame from one main board in slot 0 and four bank boards behind it, and looks after
 * it while it runs. Init creates the I2C driver, the boards, the firmware directory and the DMA
 * chain in that order, then starts the periodic tasks and publishes the object last. CheckHardware
 * later settles which boards are checked and moves the register transfer to DMA once these process
 * video. A board's index in m_boards is its slot number, and the address translation in both
 * directions relies on this. The periodic SNMP methods do nothing until SNMPRegisterComponents has
 * run.
 */
#include "mixer/hardware/frame/mainframe_hardware.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/version.h"
#include "mixer/hardware/boards/lca/parallel_lca_device.h"
#include "mixer/hardware/boards/video_board_zor_sd_main.h"
#include "mixer/hardware/boards/video_board_zor_sd_me.h"
#include "mixer/hardware/firmware/device_directory.h"
#include "mixer/hardware/firmware/device_manager.h"
#include "mixer/hardware/i2c/i2c_driver_kernel.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/main_board/log_hotlink.h"
#include "mixer/hardware/snmp/snmp_device.h"
#include "platform/board/eeprom_driver_factory.h"
#include "platform/board/identity.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace mixer {

namespace {

// kBankSlots takes its size from this, one entry for each slot after the main board, so a new slot
// also needs a new row there.
constexpr int kNumSlots = 5;
constexpr std::uint32_t kSlotMask = 0xF;
constexpr std::uint32_t kFirstNonParallelAddress = 0x900000;

constexpr int kRealModels[] = {0x82, 0x83};
// The tables below need at most 5 + 9 + 9 = 23 entries.
constexpr int kMaxLcaDevices = 64;
constexpr std::uint8_t kLcaNotInReset = 0x80;
constexpr std::uint32_t kLcaDebugMask = 0x10;
constexpr std::uint32_t kLcaDebugLevel = 4;

constexpr const char* kMainBoardName = "Board_QSD_MAIN";
constexpr const char* kMainBoardI2C = "Board_QSD_MAIN_I2C0";

// The type is compared with what GetBoardType returns. The base name and the count together give
// the names of the firmware devices, numbered from 0.
struct MainBoardModel
{
    int type;
    const char* devBaseName;
    int numLcas;
};

// An unknown board is treated as the first.
constexpr MainBoardModel kMainBoardModels[] = {
    {6182, "kp6182-0", 4},
    {6247, "kp6247-0", 5},
    {7034, "kp7034-0", 4},
    {7095, "kp7095-0", 5},
};

// A count of 0 gives the slot a board object but no entries in the firmware directory. The I2C
// name may be null, as in the last two rows.
struct BankSlot
{
    const char* boardName;
    const char* devBaseName;
    const char* i2cIfcName;
    int numLcas;
};

// From slot 1 on.
constexpr BankSlot kBankSlots[kNumSlots - 1] = {
    {"Board_QSD_ME0", "kp5813-0", "Board_QSD_ME0_I2C0", 9},
    {"Board_QSD_ME1", "kp4468-1", "Board_QSD_ME1_I2C0", 9},
    {"Board_QSD_ME2", "QSDMe-2", nullptr, 0},
    {"Board_QSD_ME3", "QSDMe-3", nullptr, 0},
};

constexpr int kSnmpDeviceKind = 12;

// Called once for the probed type and once for the finished board, and the caller's name tells the
// two apart in the error. An unknown type is reported but does not stop Init, which goes on with
// the names and count of the first row.
const MainBoardModel& FindMainBoardModel(int type, const char* caller)
{
    const auto found = std::ranges::find(kMainBoardModels, type, &MainBoardModel::type);
    if (found != std::end(kMainBoardModels)) {
        return *found;
    }
    CErrorBox::GetInstance()->SystemError(__FILE__, __LINE__, caller, "unknown ME-board type");
    return kMainBoardModels[0];
}

TBoardSlot MakeSlot(CMainframeHardwareBase* hardware, int slot, const char* boardName,
                    const char* devBaseName)
{
    // All three windows lead to the same slot, so the addresses differ only in their window bits.
    const std::uint32_t offset = SlotOffset(slot);
    return {boardName,
            devBaseName,
            hardware,
            kTransparentWindow | offset,
            kPipelinedWindow | offset,
            kDrainWindow | offset};
}

std::string UpperCase(std::string text)
{
    for (char& character : text) {
        character = static_cast<char>(std::toupper(character));
    }
    return text;
}

// Only the second and fourth numbers are shown: 1, 2, 3, 4 gives "V2.4" followed by the build time
// in brackets. If the file can't be read, the result is an empty string.
std::string InstalledVersion()
{
    std::array<int, 4> numbers{};
    if (os::sysVersionGet("/flash/install.sys", &numbers[0], &numbers[1], &numbers[2], &numbers[3]) !=
        os::OK) {
        return {};
    }
    char built[52] = {};
    GetSwVersionDateTime(built, sizeof built);
    return os::format("V%d.%d (%s)", numbers[1], numbers[3], built);
}

}  // namespace

CMainframeHardware::CMainframeHardware() : CMainframeHardwareMerlo(kNumSlots) {}

CMainframeHardware::~CMainframeHardware()
{
    // Has to happen in this destructor: the members of this class are gone by the time the base
    // destructor runs, and the tasks must not use them after that.
    StopPeriodicTasks();
    CSnmpDevice::DeleteInstance();
}

bool CMainframeHardware::OnShowState()
{
    CMainframeHardwareMerlo::OnShowState();
    os::printf("CMainframeHardware\n"
               "****************************************\n"
               "****************************************\n");
    return true;
}

void CMainframeHardware::Init()
{
    // A second call returns at once, otherwise the boards would be added to m_boards twice. The
    // flag is set on entry, so it says that Init has begun, not that it has finished.
    if (std::exchange(m_initialized, true)) {
        return;
    }
    m_realHardware = std::ranges::count(kRealModels, os::sysModelID()) != 0;
    CreateI2C();
    m_deviceManager = std::make_unique<CDeviceManager>(this);
    m_lcaDirectory = std::make_unique<CDeviceDirectory>("LCADIR", "/lca", kMaxLcaDevices);
    // The boards come before the firmware directory, which reads the main board's type and each
    // board's address. They also come before the DMA objects, whose chain depends on whether a
    // board needs serial DMA.
    CreateVideoBoards();
    CreateLcaDirectory();
    CreatePixDirectory();
    ConfigureTemperatureSensors();
    UpdateDeviceConfig();
    CreateDMAObjects();
    ReinitDMAObjects();
    // Started only now, so that the tasks find the boards, directories and DMA objects complete.
    StartPeriodicTasks();
    // Set last, so whoever reads the pointer gets a fully built frame.
    s_pcMfHw = this;
    os::printf("MerloWuv mainframe hardware initialized successfully (%s HW) !\n",
               m_realHardware ? "REAL" : "EMULATED");
}

void CMainframeHardware::PostInit()
{
    for (const auto& board : m_boards) {
        board->PostInit();
    }
}

void CMainframeHardware::CreateI2C()
{
    // Without an EEPROM driver factory no controller driver is created here, so m_controllerI2C
    // can be null after Init.
    if (os::CEepromDriverFactory::GetInstance() != nullptr) {
        m_controllerI2C = std::make_unique<CI2CDriverKernel>("Controller_I2C0",
                                                             int{os::CEepromDriverFactory::kControllerIfc});
    }
    // The unsigned cast lets one comparison cover negative values as well: -1 becomes 65535, which
    // lies beyond the last known type and gives eRackUnknown.
    const auto rackType = static_cast<std::uint16_t>(os::sysRackTypeGet());
    m_mfRackType = rackType <= kLastRackType ? static_cast<EMfRackType>(rackType) : eRackUnknown;
}

void CMainframeHardware::CreateVideoBoards()
{
    const MainBoardModel& model = FindMainBoardModel(ProbeMainBoardType(), __func__);
    m_boards.push_back(std::make_unique<CVideoBoardZorSDMain>(
        MakeSlot(this, 0, kMainBoardName, model.devBaseName), kMainBoardI2C));
    for (const BankSlot& bank : kBankSlots) {
        // GetNumVideoBoards counts the boards added so far, so the first bank gets slot 1 and the
        // last slot 4. Adding the main board first is what makes this work.
        const TBoardSlot slot = MakeSlot(this, GetNumVideoBoards(), bank.boardName, bank.devBaseName);
        m_boards.push_back(std::make_unique<CVideoBoardZorSDMe>(slot, bank.i2cIfcName));
    }
}

// The names of the main board's device files depend on its type, so that is needed before the board is built.
int CMainframeHardware::ProbeMainBoardType()
{
    // A short-lived board object on slot 0 with an empty device name, used only to read the type.
    // It is destroyed on return, before the real main board is created on the same slot.
    const CVideoBoardParallelQSD probe(MakeSlot(this, 0, kMainBoardName, ""), {}, kMainBoardI2C);
    return probe.GetBoardType();
}

void CMainframeHardware::CreateLcaDirectory()
{
    const MainBoardModel& model = FindMainBoardModel(m_boards[0]->GetBoardType(), __func__);
    AddLcaDevices(*m_boards[0], model.devBaseName, model.numLcas);
    for (int slot = 1; slot < kNumSlots; ++slot) {
        AddLcaDevices(*m_boards[slot], kBankSlots[slot - 1].devBaseName, kBankSlots[slot - 1].numLcas);
    }
}

void CMainframeHardware::AddLcaDevices(CVideoBoardBase& board, const char* baseName, int count)
{
    // Only the presence of the variable counts, so an empty value switches debugging on too.
    const bool debugging = std::getenv("LCA_DEBUG") != nullptr;
    for (int index = 0; index < count; ++index) {
        const std::string fileName = os::format("%s-%d", baseName, index);
        // Each device has one bit, and the same bit is used in all three register fields. Index 8,
        // the ninth device of a bank, gives 0x100, so a byte would be too small; 16 bits allow 16
        // devices on a board.
        const auto bit = static_cast<std::uint16_t>(1 << index);
        const TLcaRegisters registers{board.GetBackplaneAddr() | kSlotControlSpace, bit, bit, bit,
                                      kLcaNotInReset};
        // For the main board's fourth device the file name is "kp6182-0-3" and the device name
        // "DEV_LCA_KP6182-0-3".
        auto device = std::make_unique<CParallelLcaDevice>(("DEV_LCA_" + UpperCase(fileName)).c_str(),
                                                           registers, TLcaTiming{}, &board);
        if (debugging) {
            device->SetDebugLevel(kLcaDebugLevel);
            device->SetDebug(kLcaDebugMask);
        }
        // The directory takes over the device and the local pointer is empty afterwards, so the
        // debug settings have to be made before this.
        m_lcaDirectory->AddDevice(fileName.c_str(), std::move(device));
    }
}

void CMainframeHardware::CreateLogInOutMap()
{
    CLogInOutMap::GetInstance()->InitLogInOutMap();
}

void CMainframeHardware::DeleteLogInOutMap()
{
    CLogInOutMap::DeleteInstance();
}

void CMainframeHardware::UpdateHotlink()
{
    CLogInOutMap::GetInstance()->GetLogHotlink()->SetToDefault();
}

void CMainframeHardware::LVDSSetCtrl(std::uint8_t value)
{
    for (const auto& board : m_boards) {
        // The cast is not checked at run time. It holds because CreateVideoBoards adds only the
        // two Zor SD board classes; another class in m_boards would have to derive from
        // CVideoBoard as well.
        static_cast<const CVideoBoard&>(*board).LVDSSetCtrl(value);
    }
}

void CMainframeHardware::CheckHardware()
{
    // 0 means that no selection has been made yet. It stays 0 while there is no configuration
    // object, so the selection is tried again with each check.
    if (m_numVideoBoards == 0) {
        SelectCheckedBoards();
    }
    CMainframeHardwareMerlo::CheckHardware();

    const auto running =
        std::ranges::count_if(m_boards, [](const auto& board) { return board->IsVideoProcessing(); });
    // The first test keeps 0 == 0 from counting as complete before the selection is made. With
    // three boards selected, DMA stays off while two are running and goes on with the third.
    if (running > 0 && running == m_numVideoBoards && !IsDMABlockTransferEnabled()) {
        EnableDMABlockTransfer(true);
        os::printf("DMA block transfer enabled.\n");
    }
}

// The main board and the slots up to the highest bank that the options name.
void CMainframeHardware::SelectCheckedBoards()
{
    // If the options name no bank, all five slots stay selected. If they name only the third, the
    // result is 4, so slots 1 and 2 are checked too although they are not named. Later slots
    // overwrite earlier ones, so the loop must not stop at the first match.
    if (const CSysConfig* config = CSysConfig::FindInstance()) {
        m_numVideoBoards = kNumSlots;
        for (int slot = 1; slot < kNumSlots; ++slot) {
            if (config->GetSOVecIdx(SysOption::PP__PRSNT + slot - 1) != 0) {
                m_numVideoBoards = slot + 1;
            }
        }
    }
    // Without a configuration the limit is still 0 here, which marks every board as not checked.
    for (int index = 0; index < GetNumVideoBoards(); ++index) {
        m_boards[index]->SetBoardChecked(index < m_numVideoBoards);
    }
}

bool CMainframeHardware::IsBackplaneAddrParallel(std::uint32_t address) const
{
    // The window bits are masked off first, so an address gets the same answer in each window.
    return (address & kWindowOffsetMask) < kFirstNonParallelAddress;
}

int CMainframeHardware::GetBoardIndexFromBackplaneAddr(std::uint32_t address) const
{
    // The shift is done before the mask. The modulo keeps the result a valid index into the five
    // boards: a slot field of 7 gives 2.
    return static_cast<int>(address >> kSlotShift & kSlotMask) % kNumSlots;
}

std::uint8_t* CMainframeHardware::GetMapFromPhysAddress(std::uint32_t address, EMapIdx idx) const
{
    const CVideoBoardBase* board = GetBoardFromBackplaneAddr(address);
    if (board == nullptr) {
        return nullptr;
    }
    const std::uint32_t offset = address & board->GetMapOffsetMask(idx);
    // Only the first byte is tested against the size of the map, so a caller that goes on to
    // access more bytes has to check the length itself.
    return offset < board->GetMapSize(idx) ? board->GetMap(idx) + offset : nullptr;
}

std::uint32_t CMainframeHardware::GetPhysAddressFromMap(const std::uint8_t* location) const
{
    for (int index = 0; index < GetNumVideoBoards(); ++index) {
        const CVideoBoardBase& board = *m_boards[index];
        // Only the first out-map and in-map are searched, so a location in a second map gives 0,
        // the same as one that belongs to no board.
        for (const EMapIdx idx : {eOutmap0, eInmap0}) {
            if (board.MapContains(idx, location, 1)) {
                const auto position = static_cast<std::uint32_t>(location - board.GetMap(idx));
                return kBackplaneStart | kSlotControlSpace | SlotOffset(index) | board.GetMapOffset(idx) |
                       position;
            }
        }
    }
    return 0;
}

void CMainframeHardware::SNMPRegisterComponents()
{
    // Must come first, since the calls below use the pointer. It is also what SNMPWatch and
    // SNMPCheckNotifications test to see whether registration has happened.
    m_snmpDevice = CSnmpDevice::GetInstance();
    SNMPDescribeDevice();
    if (CSnmpNetworkIfc* ifc = m_snmpDevice->RegisterNetworkIfc(os::sysNetworkIfcGet(), true)) {
        ifc->SetInterfaceType(CSnmpNetworkIfc::Ethernet);
    }
    m_snmpFans = m_snmpDevice->RegisterFansOverall();
    m_snmpTemperature = m_snmpDevice->RegisterTemperatureOverall();
    for (int index = 0; index < GetNumVideoBoards(); ++index) {
        m_boards[index]->SNMPRegisterComponents(index);
    }
}

void CMainframeHardware::SNMPDescribeDevice()
{
    m_snmpDevice->SetDeviceGroup(static_cast<std::uint8_t>(os::sysDeviceGroupGet()));
    m_snmpDevice->SetDeviceType(static_cast<std::uint16_t>(os::sysDeviceTypeGet()));
    m_snmpDevice->SetRackType(static_cast<std::uint16_t>(os::sysRackTypeGet()));
    m_snmpDevice->SetDeviceName("Merlo SD");

    // The height is always one unit more than the number of banks: eRack3RU2ME gives 2 banks and
    // 3RU, every other type, unknown ones included, 1 bank and 2RU. The rack type is read in
    // CreateI2C, so Init has to run first.
    const int banks = m_mfRackType == eRack3RU2ME ? 2 : 1;
    const std::string description =
        os::format("Merlo Wuv-%d SD Production Switcher - Processor Frame (%dRU)", banks, banks + 1);
    m_snmpDevice->SetDescription(description.c_str(), "", kSnmpDeviceKind, InstalledVersion().c_str());
}

void CMainframeHardware::SNMPWatch()
{
    if (m_snmpDevice == nullptr) {
        return;
    }
    for (const auto& board : m_boards) {
        board->SNMPWatch();
    }
}

void CMainframeHardware::SNMPCheckNotifications()
{
    if (m_snmpDevice == nullptr) {
        return;
    }
    for (const auto& board : m_boards) {
        board->SNMPCheckNotifications();
    }
    if (m_snmpFans != nullptr) {
        m_snmpFans->SetFansStatus();
        m_snmpFans->NotifyIfChanged();
    }
    if (m_snmpTemperature != nullptr) {
        m_snmpTemperature->SetTemperatureStatus();
        m_snmpTemperature->NotifyIfChanged();
    }
    // Comes last, after the boards, fans and temperature have brought their own states up to date.
    m_snmpDevice->CheckAndNotifyDeviceStatus();
}

}  // namespace mixer
