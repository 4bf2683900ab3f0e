// The frame's eight general-purpose inputs, GPI1 to GPI8: contacts that outside equipment closes and opens.
// An input fires its stored keyword command, or one of a fixed set of functions, on the edge that it is set
// to; an input whose command addresses a tally object follows the level instead. A fired command enters as a
// panel command to the frame's own address 127.0.0.1.
//
// The task "tGPI" reads the inputs once a field, woken by every object's tick; keyword handlers run in the
// command task. Both hold semMVideoObject while they change anything.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "mixer/base/le.h"
#include "mixer/core/objects/video_object.h"
#include "platform/kernel/semaphore.h"

namespace mixer {

struct TAppGpi;
struct TAppSet;
class CCommandSender;

inline constexpr std::uint8_t kGpiCd = 0x15;
inline constexpr std::uint8_t kGpiCount = 8;

enum class GpiKeyword : std::uint8_t
{
    Null,
    Enable,
    Name,
    Function,
    Trigger,
    Edge,
    Command,
};

struct TGpi
{
    std::uint8_t enable = 0;  // edge-triggered commands fire only while set
    std::array<std::uint8_t, 3> reserved{};
};

struct TEnvGpi
{
    enum Edge : std::uint8_t
    {
        Rising,
        Falling,
        Either
    };

    std::uint8_t edge = Rising;
    std::array<std::uint8_t, 3> spare{};
};

static_assert(Record<TGpi> && sizeof(TGpi) == 4 && Record<TEnvGpi> && sizeof(TEnvGpi) == 4);

class CGPI : public CVideoObject
{
public:
    enum EGpiState : std::uint8_t
    {
        Inactive,
        Active,
        Unknown
    };

    // The longest stored command, header included.
    static constexpr std::size_t kCommandLength = 32;

    CGPI();
    ~CGPI() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    Setting KeywordType(int keyword) const override;
    void InitEnvironmentSettings() override;
    void InitApplicationSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }
    void ParseMessage(CVideoObjectMsg& msg) override;
    bool OnShowState() override;

    // The body of "tGPI".
    static void GPITask();

    // Only at a debug level of 10 or more, where the task leaves the input alone.
    int SimulateGpi(EGpiState state);

private:
    static const KeywordTable<CGPI> kwFuncGPI;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void AnnounceEnvSettings(bool save);
    void AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);
    void ProcTicked();
    void AttachApplication(TAppSet* settings);

    void CheckGpi();
    void Trigger();
    bool ModifyCommand(std::span<std::uint8_t> command, std::uint16_t function) const;
    bool BelongsToMyApplication(std::span<const std::uint8_t> command) const;
    void SendToLoopback(std::span<const std::uint8_t> command);
    bool AddressesTally() const;
    void ClearTallyCommand();
    void UpdateStaticFlag();

    void KwNull(CVideoObjectMsg& msg);
    void KwEnable(CVideoObjectMsg& msg);
    void KwName(CVideoObjectMsg& msg);
    void KwFunction(CVideoObjectMsg& msg);
    void KwTrigger(CVideoObjectMsg& msg);
    void KwEdge(CVideoObjectMsg& msg);
    void ActuateCommand(ByteSpan carried);
    void KwCommand(CVideoObjectMsg& msg);

    static inline os::SEM_ID semBTriggerGPI = nullptr;

    TGpi m_unstored;
    TEnvGpi m_unstoredEnv;
    std::unique_ptr<TAppGpi> m_unstoredApp;
    TGpi* m_state = &m_unstored;
    TEnvGpi* m_env = &m_unstoredEnv;
    TAppGpi* m_app = nullptr;

    std::uint8_t m_bitPosGPI = 0;
    std::uint8_t m_indexInTAppset = 0;
    EGpiState m_currentState = Unknown;
    EGpiState m_recordedState = Unknown;
    bool m_static = false;
    bool m_startTriggerDone = false;
    std::array<std::uint8_t, kCommandLength> m_commBuff{};
    std::unique_ptr<CCommandSender> m_pCommSender;
};

}  // namespace mixer
