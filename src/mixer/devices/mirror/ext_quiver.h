// Mirrors part of the switcher onto an outside device: the sources of one crossbar, cuts and automatic
// transitions, whether two keys take part in the next transition, and the settings of those keys. A task of
// its own compares, once a tick, what the watched objects hold with what it last sent, and sends what
// changed. The start-up creates no such object; whoever does chooses its address and the objects it watches,
// through its environment settings.
//
// The task reads the objects under semMVideoObject and sends after giving it up; keywords run in the command
// task under the lock.
#pragma once

#include <array>
#include <cstdint>

#include "mixer/base/le.h"
#include "mixer/core/objects/video_input_number.h"
#include "mixer/link/device_session.h"
#include "mixer/video/transition/object/umd_transi_status.h"
#include "platform/kernel/task.h"

namespace mixer {

class CCrossbar;
class CTransi;
struct _TKey;

enum class QuiverKeyword : std::uint8_t
{
    Null,
    Port,
    Type,
    Spare3,
    Spare4,
    Spare5,
    Last = 9,
};

struct TEnvExtQuiver
{
    std::array<char, 50> type{4, 'N', 'o', 'n', 'e'};
    std::uint8_t port = 0;
    _TCmdDestObj crossbar;
    _TCmdDestObj transition;
    _TCmdDestObj key1;
    _TCmdDestObj key2;
    std::array<std::uint8_t, 3> reserved{};
};
static_assert(Record<TEnvExtQuiver> && sizeof(TEnvExtQuiver) == 62 && offsetof(TEnvExtQuiver, key2) == 57);

class CExtQuiver : public CDeviceSession
{
public:
    // The kinds of message, one bit each; a pass sends them in this order.
    enum Change : std::uint16_t
    {
        ProgramChanged = 0x0001,
        PresetChanged = 0x0002,
        Cut = 0x0008,
        AutoStarted = 0x0010,
        NextTransitionKeys = 0x0040,
        Key1Settings = 0x0080,
        Key2Settings = 0x0100,
    };

    // The changes of one pass, one bit of Change each.
    using TStatusChanged = std::uint16_t;

    CExtQuiver();
    ~CExtQuiver() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }
    bool OnShowState() override;

    // The objects to watch, as the environment settings name them.
    void Watch(_TCmdDestObj crossbar, _TCmdDestObj transition, _TCmdDestObj key1, _TCmdDestObj key2);

    // One pass of the task: what changed since the last, sent.
    void Pass();

private:
    struct tKeyer
    {
        // What is sent: the fill source's input number, then these.
        struct Sent
        {
            std::uint8_t type = 0;
            std::uint8_t invert = 0;
            std::uint8_t matte = 0;
            std::uint16_t clip = 0;
            std::uint16_t gain = 0;
            std::uint16_t hue = 0;
            std::uint16_t chroma = 0;
            std::uint16_t luminance = 0;
            bool operator==(const Sent&) const = default;
        };

        std::uint8_t fillSource = 0;
        std::uint8_t sentFillSource = 0;
        Sent now;
        Sent sent;
    };

    enum TInternalStatus : std::uint8_t
    {
        Normal = 1,
        AutoRunning = 2,
    };

    enum CrossbarEvent : int
    {
        NoEvent = 0,
        CutEvent = 1,
        AutoEvent = 2,
    };

    static const KeywordTable<CExtQuiver> kwFuncQuiver;
    static constexpr KeywordOptions kSessionKeywords{
        .portMaximum = 15, .none = NoneMatch::OverLength, .typeAnswer = Route::Sender, .tag = "ExtQuiver"};

    static void QuiverTask(CExtQuiver* self);

    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;
    void SessionInitCallback(std::uint8_t typeId) override;
    void AnnounceEnvSettings(bool save) override { AnnounceRecord(BytesOf(*m_ptEnvExtQuiver), save); }
    const char* GetMenuType(std::uint8_t) const override { return "Quiver"; }

    void UpdateVideoPointer();
    const _TKey* KeyRecord(_TCmdDestObj key) const;
    void CallCrossbarChanged(int kind, _TCmdDestObj transition);
    TStatusChanged CallCrossbarCut(Change kind);
    TStatusChanged CallCrossbarSetting();
    TStatusChanged CallTransitionSetting();
    TStatusChanged CallKeySetting();
    bool BuildTransiStateCommand(std::uint8_t& state);
    void SendChangesToRse(TStatusChanged changes);
    void SendKind(Change kind, std::initializer_list<std::uint8_t> data);

    void KwPort(CVideoObjectMsg& msg);
    void KwType(CVideoObjectMsg& msg);

    TEnvExtQuiver m_unstoredEnv;
    TEnvExtQuiver* m_ptEnvExtQuiver = &m_unstoredEnv;
    CCrossbar* m_crossbar = nullptr;
    CTransi* m_transi = nullptr;
    int m_crossbarEvent = NoEvent;
    TInternalStatus m_cutState = Normal;
    std::uint8_t m_noBackground = 0;
    _TVideoInputNumber m_program;
    _TVideoInputNumber m_preset;
    _TVideoInputNumber m_sentProgram;
    _TVideoInputNumber m_sentPreset;
    _TUmdTransiStatus m_transiStatus;
    _TUmdTransiStatus m_sentTransiStatus;
    bool m_key1Pending = false;
    bool m_key2Pending = false;
    static inline bool s_force = false;
    std::array<tKeyer, 2> m_keys{};
    os::TASK_ID m_task = os::ERROR;
};

}  // namespace mixer
