// The frame's 32 general-purpose outputs, GPO1 to GPO32: contacts that are open or closed. A static output
// toggles at each trigger; a pulse output leaves its idle state on the next tick and returns after its pulse
// duration. An output may follow one bit of a tally object instead. All outputs share one level word, which
// goes to the board whenever any output changes.
//
// Keywords run in the command task, pulse ends in the periodic task and tally in "PTally", all under
// semMVideoObject; the level word is changed with interrupts locked.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "mixer/core/objects/video_object.h"
#include "mixer/core/scheduling/tick_scheduler.h"

namespace mixer {

struct TAppGpo;
struct TAppSet;
struct UCdCoPlus;
struct _TTally;

inline constexpr std::uint8_t kGpoCd = 0x16;
inline constexpr std::uint8_t kGpoCount = 32;

enum class GpoKeyword : std::uint8_t
{
    Null,
    Name,
    TriggerEvent,
    RepresentedState,
    Trigger = 8,
    Enable,
    Status,
    Shape = 16,
    IdleState,
    PulseDuration,
    AttachedInput,
};

struct TEnvGpo
{
    enum Shape : std::uint8_t
    {
        Pulse,
        Static
    };

    std::uint8_t shape = Pulse;
    std::uint8_t idleState = 0;      // 1: closed
    std::uint8_t pulseDuration = 2;  // fields
    std::uint8_t attachedInput = 0;
    std::array<std::uint8_t, 4> spare{};
};

struct TGpo
{
    std::uint8_t status = 0;  // 1: closed
    std::uint8_t enabled = 0;
    std::array<std::uint8_t, 2> s{};
};

static_assert(Record<TEnvGpo> && sizeof(TEnvGpo) == 8 && Record<TGpo> && sizeof(TGpo) == 4);

class CGPO : public CVideoObject
{
public:
    // The event that makes an output follow a tally bit.
    static constexpr std::uint8_t kTallyEvent = 25;
    static constexpr std::uint8_t kNoEvent = 0xFF;

    CGPO();
    ~CGPO() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    void InitApplicationSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    bool OnShowState() override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    void DriveState() override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, 0); }

    virtual void SetGPO(int level, int pulse, int unused);

    // The level word of all outputs, bit co - 1 for each.
    static std::uint32_t Levels() { return myGPOProxy; }
    std::uint16_t FieldsPerSecond() const { return m_fieldsPerSecond; }
    std::uint8_t Status() const { return m_state->status; }

protected:
    void StoreStatus(int level)
    {
        m_level = level != 0 ? 1 : 0;
        m_state->status = m_level;
    }
    // Ends a pulse after its duration; a new pulse counts afresh.
    void SchedulePulseEnd(int pulse);

private:
    static const KeywordTable<CGPO> kwFuncGPO;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void AnnounceEnvSettings(bool save);
    void AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);
    void EnvSettingsChanged();
    void VideoNormChanged(int changed, int standard);
    void EventManager(_TCmdDestObj tally, const _TTally* record);
    void AttachApplication(TAppSet* settings);
    void FollowTriggerEvent();
    void SetFieldRate(int standard);
    void Fire();
    void EndPulse()
    {
        m_pulseEnding = false;
        SetGPO(m_env->idleState, 0, 0);
    }
    void StartPulse() { SetGPO(m_env->idleState == 0 ? 1 : 0, 1, 0); }

    void HandleEvent(CVideoObjectMsg& msg, UCdCoPlus& event, bool sideEffects);
    void HandleEnvironment(CVideoObjectMsg& msg, const KeywordValue& value, std::uint8_t& field);

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_state)); }
    void KwName(CVideoObjectMsg& msg);
    void KwTriggerEvent(CVideoObjectMsg& msg);
    void KwRepresentedState(CVideoObjectMsg& msg);
    void KwTrigger(CVideoObjectMsg& msg);
    void KwEnable(CVideoObjectMsg& msg);
    void KwStatus(CVideoObjectMsg& msg);
    void KwShape(CVideoObjectMsg& msg);
    void KwIdleState(CVideoObjectMsg& msg);
    void KwPulseDuration(CVideoObjectMsg& msg);
    void KwAttachedInput(CVideoObjectMsg& msg);

    static inline std::uint32_t myGPOProxy = 0;

    std::int8_t m_indexInTAppset = 0;
    std::uint16_t m_fieldsPerSecond = 45;  // until the first standard is known
    std::unique_ptr<TAppGpo> m_unstoredApp;
    TAppGpo* ptAppGPO = nullptr;
    TEnvGpo m_unstoredEnv;
    TGpo m_unstored;
    TEnvGpo* m_env = &m_unstoredEnv;
    TGpo* m_state = &m_unstored;
    std::uint32_t m_bit = 0;
    bool m_followsTally = false;
    std::uint8_t m_level = 0;  // as last set, whatever a recall writes into the record
    CTickScheduler* m_pSched = nullptr;
    JobId m_pulseJob;
    bool m_pulseEnding = false;  // the end of the pulse that is on is scheduled
    JobId m_startJob;
};

// An output whose level is kept and reported but never written to the board. The catalogue makes none.
class CExtGPO : public CGPO
{
public:
    void SetGPO(int level, int pulse, int unused) override;
};

}  // namespace mixer
