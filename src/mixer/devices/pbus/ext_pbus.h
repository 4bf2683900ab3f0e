// The switcher's side of a P-Bus: machines on a peripheral bus that store and recall numbered registers and
// react to numbered triggers. A protocol module under "/pbus/" speaks the bus; this object sends it register,
// learn and trigger commands for a mask of machines, and keeps the names of machines and triggers that the
// panels show. Panels fire commands by keyword, a sequence by TimelineEvent.
//
// Keywords and session data run in the command task, TimelineEvent in the periodic task, all under
// semMVideoObject.
#pragma once

#include <array>
#include <cstdint>

#include "mixer/base/le.h"
#include "mixer/link/device_session.h"
#include "mixer/link/serial_settings.h"
#include "mixer/recall/sequences/triggers/pbus_trigger_ifc.h"

namespace mixer {

inline constexpr std::uint8_t kPBusCd = 0x44;
inline constexpr std::size_t kPBusMachines = 24;
inline constexpr std::size_t kPBusSlots = 16;
inline constexpr std::size_t kPBusDefaultNames = 32;

enum class PBusKeyword : std::uint8_t
{
    Null,
    Port,
    Type,
    Machine,
    Trigger,
    Activate,
    CmdTrigger,
    CmdRegister,
    CmdLearn,
    Enable,
    TriggerName,
    MachineNameList,
    TriggerNameList,
    TriggerDefaultNameList,
    MachineTriggerReference,
    RegisterCount,
    Spare,
};

// A name as the file holds it: a length byte and up to eight characters.
using PBusName = std::array<char, 9>;

struct TEnvExtPBus
{
    std::array<char, 48> type{4, 'N', 'o', 'n', 'e'};
    Le<std::uint32_t> machineEnable;
    std::array<PBusName, kPBusMachines> machineNames{};
    std::array<std::array<std::uint8_t, kPBusSlots>, kPBusMachines> triggerRefs{};
    std::array<char, 144> triggerNames{};  // a length byte, then the sixteen names joined by ","
    std::uint8_t port = 0;
    TSerialSettings serial{.parity = 1};
    std::array<std::uint8_t, 3> unused{};
};
static_assert(Record<TEnvExtPBus> && sizeof(TEnvExtPBus) == 807 &&
              offsetof(TEnvExtPBus, triggerNames) == 652 && offsetof(TEnvExtPBus, port) == 796 &&
              offsetof(TEnvExtPBus, serial) == 797);

struct TOpExtPBus
{
    Le<std::uint32_t> sendMask;  // bit m lets commands reach machine m
    std::array<std::uint8_t, 4> spare{};
};
static_assert(Record<TOpExtPBus> && sizeof(TOpExtPBus) == 8);

class CExtPBus : public CDeviceSession, public CPBusTriggerIfc
{
public:
    // What a command does on the bus.
    enum Command : std::uint8_t
    {
        Learn = 1,
        Register = 2,
        Trigger = 4,
    };

    // A reference of a machine's slot: a user trigger 0 to 15, or a default name from 0x80.
    static constexpr std::uint8_t kDefaultReference = 0x80;

    CExtPBus();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }
    bool OnShowState() override;

    // A P-Bus element of a sequence: type 1 a register, 2 a learn, 3 a trigger command.
    void TimelineEvent(std::uint32_t machineMask, std::uint8_t type, std::uint16_t number) override;

private:
    struct Machine
    {
        std::array<char, 9> name{};  // with its terminator
        std::uint8_t enable = 0;
        std::array<std::uint8_t, kPBusSlots> triggerRefs{};
    };

    static const KeywordTable<CExtPBus> kwFuncPBus;
    // The set trace names the mirrored device, as the unit's own tools expect it.
    static constexpr KeywordOptions kSessionKeywords{.portMaximum = 15,
                                                     .none = NoneMatch::OverLength,
                                                     .typeAnswer = Route::Panels,
                                                     .tag = "ExtPBus",
                                                     .traceCategory = 0x8000,
                                                     .traceDetail = true,
                                                     .setTraceTag = "ExtQuiver"};

    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;
    void SessionInitCallback(std::uint8_t typeId) override;
    void AnnounceEnvSettings(bool save) override;
    const char* GetMenuType(std::uint8_t) const override { return "PBus"; }

    void UpdateInternalStructur();
    void GetTriggerRef(std::size_t machine);
    void GetTriggerName();
    void UpdateEnvironStructur();
    // `panel` is the panel that gave the command, 0 for a timeline's; it hears a command that the bus
    // could not be given.
    void SendCommand(Command command, std::uint16_t number, std::uint32_t mask, std::size_t length,
                     std::uint32_t panel = 0);
    void FireFromPanel(CVideoObjectMsg& msg, Command command, std::size_t length);
    // The trace of a keyword that acts: its name, the values in hexadecimal, and the table place it wrote
    // when it has one (negative: none).
    void TraceKeyword(const char* name, std::initializer_list<unsigned> values, int position = -1) const;
    // The first value bytes of a message, 0 where it has fewer.
    static std::array<unsigned, 6> FirstBytes(const CVideoObjectMsg& msg);
    const char* ReferencedName(std::uint8_t reference) const;

    void KwPort(CVideoObjectMsg& msg);
    void KwType(CVideoObjectMsg& msg);
    void KwMachine(CVideoObjectMsg& msg);
    void KwTrigger(CVideoObjectMsg& msg);
    void KwActivate(CVideoObjectMsg& msg);
    void KwCmdTrigger(CVideoObjectMsg& msg);
    void KwCmdRegister(CVideoObjectMsg& msg);
    void KwCmdLearn(CVideoObjectMsg& msg);
    void KwEnable(CVideoObjectMsg& msg);
    void KwTriggerName(CVideoObjectMsg& msg);
    void KwMachineNameList(CVideoObjectMsg& msg);
    void KwTriggerNameList(CVideoObjectMsg& msg);
    void KwTriggerDefaultNameList(CVideoObjectMsg& msg);
    void KwMachineTriggerReference(CVideoObjectMsg& msg);
    void KwRegisterCount(CVideoObjectMsg& msg);

    TEnvExtPBus m_unstoredEnv;
    TOpExtPBus m_unstoredOp;
    TEnvExtPBus* m_ptEnvExtPBus = &m_unstoredEnv;
    TOpExtPBus* m_state = &m_unstoredOp;
    std::array<Machine, kPBusMachines> m_machines{};
    std::array<std::array<char, 9>, kPBusSlots> m_triggerNames{};
    std::array<std::array<char, 9>, kPBusDefaultNames> m_defaultNames{};
    std::uint8_t m_answerMachine = 0;
    std::uint8_t m_answerTriggerMachine = 0;
    std::uint8_t m_answerSlot = 0;
    std::uint8_t m_answerTrigger = 0;
};

}  // namespace mixer
