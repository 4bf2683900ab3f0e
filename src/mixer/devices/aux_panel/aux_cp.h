// A small key panel on a serial line, AUXCP1 to AUXCP4: up to 100 input keys and 10 delegation keys, all with
// lamps. A delegation key chooses what the input keys act on (the source of an aux or other bus, an external
// aux bus, the register of a memory); an input key then selects, and the lamps show the selection, which the
// object learns from the normal feedback daemon. A plug-in under "/auxcp/" speaks to the panel; several
// panels may share one line, each with its own address.
//
// Keywords and session data run in the command task under semMVideoObject; the daemon delivers feedback in
// its own task, and SendMessage takes the lock itself.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "mixer/base/le.h"
#include "mixer/core/feedback/ext_feedback_ifc.h"
#include "mixer/link/device_session.h"
#include "mixer/storage/ini/app_settings_driver.h"

namespace mixer {

class CCommandSender;
struct TAppSet;

inline constexpr std::uint8_t kAuxCpCd = 0x19;
inline constexpr std::size_t kAuxCpKeys = 100;
inline constexpr std::size_t kAuxCpDelegations = 10;

enum class AuxCpKeyword : std::uint8_t
{
    Null,
    Port,
    Type,
    MpkAddr,
    DelegationFunct = 8,
    Assign,
    ResetAssign,
    Enable = 16,
    NoOfKeys,
    SetLamp = 32,
    Button,
    Last = 35,
};

struct TOpAuxCp
{
    std::uint8_t enable = 0;  // input keys act only while set
    std::array<std::uint8_t, 5> reserved{};
    std::uint8_t page = 0;
    std::uint8_t activeDelegation = 0;
};

struct TEnvAuxCp
{
    std::array<char, 32> type{4, 'N', 'o', 'n', 'e'};
    std::uint8_t port = 0;
    Le<std::uint32_t> mpkAddr;  // the panel's address on its line
    std::uint8_t inputKeys = 0;
    std::uint8_t delegationKeys = 0;
    std::uint8_t inputKeyOffset = 0;
    std::array<std::uint8_t, 4> reserved{};
};

struct TAuxCpDelegation
{
    enum Function : std::uint8_t
    {
        None = 0,
        Page1 = 1,
        Page2 = 2,
        Crosspoint = 16,
        ExternalSource = 17,
        MemoryRegister = 18,
        Refused = 19,
    };

    std::uint8_t function = None;
    std::uint8_t q1 = 0;  // the target's cd, co and keyword
    std::uint8_t q2 = 0;
    std::uint8_t q3 = 0;
    std::array<std::uint8_t, 4> reserved{};
};

struct TAppAuxCp
{
    static constexpr std::uint8_t kNoSource = 0xFF;

    std::array<TAuxCpDelegation, kAuxCpDelegations> delegation{};
    std::array<std::uint8_t, kAuxCpKeys> key{};
    std::array<std::uint8_t, 4> reserved{};
};

static_assert(Record<TOpAuxCp> && sizeof(TOpAuxCp) == 8);
static_assert(Record<TEnvAuxCp> && sizeof(TEnvAuxCp) == 44 && offsetof(TEnvAuxCp, mpkAddr) == 33);
static_assert(Record<TAppAuxCp> && sizeof(TAppAuxCp) == 184 && offsetof(TAppAuxCp, key) == 80);

class CAuxCp : public CDeviceSession, public CAppSettingsDriver, public CExtFeedbackIfc
{
public:
    CAuxCp();
    ~CAuxCp() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    Setting KeywordType(int keyword) const override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override;
    bool OnShowState() override;
    const char* GetName() const override { return CVideoObject::GetName(); }

    // Feedback of the keywords that the delegations point at.
    void SendMessage(ByteSpan message) override;

    const TAppAuxCp& Application() const { return *ptAppAuxCp; }
    std::uint8_t Enabled() const { return ptOpAuxCp->enable; }
    const std::array<std::uint8_t, kAuxCpKeys>& KeyLamps() const { return m_keyLamps; }
    const std::array<std::uint8_t, kAuxCpDelegations>& DelegationLamps() const { return m_delegationLamps; }

private:
    static const KeywordTable<CAuxCp> kwFuncAuxCp;
    static constexpr KeywordOptions kSessionKeywords{
        .portMaximum = 6, .none = NoneMatch::FirstFour, .typeAnswer = Route::Panels, .tag = "AUXCP"};

    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;
    void SessionInitCallback(std::uint8_t typeId) override;
    void AnnounceEnvSettings(bool save) override;
    const char* GetMenuType(std::uint8_t typeId) const override;
    void BeforeSessionStop(std::uint8_t) override { ReleaseAllDelegatedFeedbacks(true); }

    void AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);
    void SendConfiguration();

    void PanelConfiguration(ByteSpan states);
    void InputKeys(ByteSpan states);
    void DelegationKeys(ByteSpan states);
    void UpdateLamps(bool force);
    void ComputeKeyLamps();
    std::optional<std::uint8_t> CurrentSourceOf(const TAuxCpDelegation& entry) const;
    void MoveOffPageKeys();
    bool IsPageFunction(std::size_t delegation) const;

    static bool NeedsFeedback(const TAuxCpDelegation& entry);
    static bool IsMemory(const TAuxCpDelegation& entry);
    void RequestFeedbackOf(const TAuxCpDelegation& entry);
    // Lets go of what the entry heard, except what another delegation entry still hears: the daemon keeps one
    // subscription of this panel for a keyword of an object, whichever entries want it.
    void ReleaseFeedbackOf(const TAuxCpDelegation& entry);
    bool Hears(_TCmdDestObj target, std::uint8_t keyword) const;
    void RequestAllDelegatedFeedbacks();
    void ReleaseAllDelegatedFeedbacks(bool forget);

    int GenerateLine(std::span<char> line) override;
    void InitSettingsBuffer() override { m_settingsBuffer = {}; }
    void DriveMySettings(int appNr) override;
    void OnEntryIntNumberedKey(int section, int keyNumber, int entry, int parameter, int value) override;
    void OnEntryStringNumberedKey(int section, int keyNumber, int entry, int parameter,
                                  const char* text) override;

    static bool BeginCommand(CVideoObjectMsg& msg);
    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*ptOpAuxCp)); }
    void KwPort(CVideoObjectMsg& msg);
    void KwType(CVideoObjectMsg& msg);
    void KwMpkAddr(CVideoObjectMsg& msg);
    void KwDelegationFunct(CVideoObjectMsg& msg);
    void SetDelegation(const CVideoObjectMsg& msg);
    void KwAssign(CVideoObjectMsg& msg);
    void KwResetAssign(CVideoObjectMsg& msg);
    void KwEnable(CVideoObjectMsg& msg);
    void KwNoOfKeys(CVideoObjectMsg& msg);
    void KwSetLamp(CVideoObjectMsg& msg);
    void KwButton(CVideoObjectMsg& msg);

    TOpAuxCp m_unstoredOp;
    TEnvAuxCp m_unstoredEnv;
    TAppAuxCp m_unstoredApp;
    TOpAuxCp* ptOpAuxCp = &m_unstoredOp;
    TEnvAuxCp* ptEnvAuxCp = &m_unstoredEnv;
    TAppAuxCp* ptAppAuxCp = &m_unstoredApp;
    TAppAuxCp m_settingsBuffer;
    bool m_stateBound = false;

    std::array<std::uint8_t, kAuxCpKeys> m_previousKeys{};
    std::array<std::uint8_t, kAuxCpDelegations> m_previousDelegations{};
    std::array<std::uint8_t, kAuxCpKeys> m_keyLamps{};
    std::array<std::uint8_t, kAuxCpDelegations> m_delegationLamps{};
    std::array<std::uint8_t, kAuxCpKeys> m_sentKeyLamps{};
    std::array<std::uint8_t, kAuxCpDelegations> m_sentDelegationLamps{};
    std::uint8_t m_physicalKeys = 0;         // P, as the panel reports
    std::uint8_t m_physicalDelegations = 0;  // D
    std::uint8_t m_keyOffset = 0;            // S: a page moves the keys by this much
    std::uint8_t m_sentPhysicalKeys = 0;
    std::uint8_t m_sentPhysicalDelegations = 0;

    // What the targets of the delegations carry, as their feedback says.
    std::array<std::uint8_t, 48> m_auxCrosspoints{};
    std::array<std::uint8_t, 15> m_extAuxCrosspoints{};
    std::array<std::uint8_t, 4> m_ramRecCrosspoints{};
    std::array<std::uint8_t, 4> m_dvxForeground{};
    std::array<std::uint8_t, 4> m_dvxBackground{};
    std::array<std::uint8_t, 6> m_stores{};
    std::array<std::array<std::uint8_t, 13>, 5> m_busCrosspoints{};
    std::array<std::uint32_t, 6> m_timeMemos{};

    std::unique_ptr<CCommandSender> m_pcCmdSend;
    CExtRequestIfc* m_pRequest = nullptr;
};

}  // namespace mixer
