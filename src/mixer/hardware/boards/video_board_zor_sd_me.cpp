/*
 * Declares the register blocks of a bank board, pulses a bit in three of its registers and reports
 * the board over SNMP. A power-on start or a change of video standard arms m_pulseCountdown.
 * DMAPreCycleCopy counts it down and changes only the out-map's image, so the bit reaches the
 * board when the image is next transferred. SNMP registration can be repeated until it has found
 * the board present.
 */
#include "mixer/hardware/boards/video_board_zor_sd_me.h"

#include "mixer/hardware/frame/mainframe_hardware_base.h"
#include "mixer/hardware/snmp/snmp_device.h"
#include "platform/board/reset.h"
#include "platform/io/console.h"

namespace mixer {

namespace {

using Block = CVideoBoardParallelQSD::TBlockDescriptor;

// Registers between the blocks are not sent: each mixer takes 0x60 bytes of a 0x80 stride. The
// pulse registers 0xB000, 0xB800 and 0xC000 have to stay covered, or the pulse would never leave
// the image.
constexpr Block kOutmapBlocks[] = {
    {0x8000, 0x800},                                                     // pseudo colour
    {0x8800, 0x60},   {0x8880, 0x60},   {0x8900, 0x60}, {0x8980, 0x60},  // mixers
    {0x8A00, 0x60},   {0x8A80, 0x60},   {0x8B00, 0x60}, {0x8B80, 0x60},  // mixers
    {0x8C00, 0x300},                                                     // wipe generators
    {0x9200, 0x400},                                                     // chroma keyers, colour correctors
    {0x9900, 0x180},                                                     // auto timers
    {0xB000, 0x400},                                                     // filter control
    {0xB800, 0x120},  {0xB980, 0x20},                                    // output recursive
    {0xC000, 0x1B00}, {0xE000, 0x1B00},                                  // transform engines
};

// Each range lies inside an out-map block, and the maps share one image, so what is read lands
// among the bytes that are written out. The ranges at 0xB002, 0xB802 and 0xC002 start just past
// the pulse bytes and so leave the pulse bit alone.
constexpr Block kInmapBlocks[] = {
    {0x8832, 0x16}, {0x88B2, 0x16}, {0x8932, 0x16}, {0x89B2, 0x16},  // colour pickers
    {0x8C00, 0x2},                                                   // matrix page
    {0xB002, 0x2},  {0xC002, 0x2},  {0xB802, 0x2},                   // transform engine status
    {0x9902, 0x4},  {0x9910, 0x10},                                  // background inputs
    {0x9982, 0x4},  {0x9990, 0x10},                                  // fill inputs
    {0x9A02, 0x4},  {0x9A10, 0x10},                                  // key inputs
};

constexpr std::uint32_t kPulseRegisters[] = {0xB000, 0xB800, 0xC000};
constexpr std::uint8_t kPulseBit = 0x01;

struct SlotTexts
{
    const char* slot;
    const char* module;
};

// By bank; no rack has more.
constexpr SlotTexts kSlotTexts[] = {{"M/E Processor Slot", "M/E Processor"},
                                    {"Expansion Board Slot", "Expansion Board"}};

int NumBankSlots(EMfRackType rackType)
{
    switch (rackType) {
    case eRack3RU2ME:
        return 2;
    case eRack2RU1ME:
        return 1;
    default:
        os::printf("CVideoBoardME::SNMPRegisterComponents: unknown rack type (%02x)\n", rackType);
        // With no slots, SNMPRegisterComponents turns away every bank.
        return 0;
    }
}

}  // namespace

CVideoBoardZorSDMe::CVideoBoardZorSDMe(const TBoardSlot& slot, const char* i2cIfcName)
    : CVideoBoardParallelQSD(slot, {.outmap0 = kImageSize}, i2cIfcName)
{
    ShareInmapWithOutmap();
    BackplaneBlockReadWriteInit(eOutmap0, kOutmapBlocks);
    BackplaneBlockReadWriteInit(eInmap0, kInmapBlocks);
}

void CVideoBoardZorSDMe::PostInit()
{
    ListenToStandardChange(Listener::Of<&CVideoBoardZorSDMe::OnStandardChanged>(this));
}

void CVideoBoardZorSDMe::StartVideoProcessing()
{
    CVideoBoardParallelQSD::StartVideoProcessing();
    // After any other kind of reset the pulse waits for a standard change.
    if (static_cast<std::uint8_t>(os::sysResetIdent()) == os::kResetPowerOn) {
        m_pulseCountdown = kPulseStart;
    }
}

void CVideoBoardZorSDMe::OnStandardChanged()
{
    if (IsVideoProcessing()) {
        m_pulseCountdown = kPulseStart;
    }
}

void CVideoBoardZorSDMe::DMAPreCycleCopy()
{
    if (m_pulseCountdown == kPulseIdle) {
        return;
    }
    // A start value of 3 would set the bits on the first call and clear them on the fourth, when
    // the count is 0. The decrement after that goes below zero, which has to be kPulseIdle for the
    // counting to stop. Arming again during a pulse restarts it.
    if (m_pulseCountdown == kPulseStart || m_pulseCountdown == 0) {
        SetPulseBits(m_pulseCountdown == kPulseStart);
    }
    --m_pulseCountdown;
}

void CVideoBoardZorSDMe::SetPulseBits(bool on)
{
    for (const std::uint32_t regAddr : kPulseRegisters) {
        std::uint8_t& lowByte = *ImageOf(regAddr);
        lowByte = on ? lowByte | kPulseBit : lowByte & ~kPulseBit;
    }
}

void CVideoBoardZorSDMe::SNMPRegisterComponents(int slot)
{
    const int bank = slot - 1;
    // Slot 1 is bank 0. The upper bound also keeps bank within the two entries of kSlotTexts.
    if (m_snmpRegistered || bank < 0 || bank >= NumBankSlots(m_hardware->GetMainframeRackType())) {
        return;
    }
    m_snmpDevice = CSnmpDevice::GetInstance();
    m_snmpBoard = m_snmpDevice->RegisterModule(eModuleBankBoard, bank, slot, true);
    if (m_snmpBoard == nullptr) {
        return;
    }
    SNMPSetRevision();
    m_snmpBoard->SetDescription(kSlotTexts[bank].slot, kSlotTexts[bank].module, slot);
    // An absent board is shown as such but stays unregistered, so a later call can complete the
    // registration once it is plugged in.
    m_snmpRegistered = IsBoardPresent();
    if (!m_snmpRegistered) {
        m_snmpBoard->SetStatus(CSnmpModule::Absent);
    }
}

void CVideoBoardZorSDMe::SNMPCheckNotifications()
{
    if (IsBoardPresent() && m_snmpBoard != nullptr) {
        m_snmpBoard->NotifyIfChanged();
    }
}

}  // namespace mixer
