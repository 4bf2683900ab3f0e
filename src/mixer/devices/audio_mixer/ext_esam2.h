// The audio mixer that follows the video: when the program or preset source of the followed bank changes,
// when one of the two external aux buses chosen for audio changes its selection, and when an automatic
// transition starts on the followed bank, the mixer is told which audio to put on air. A plug-in under
// "/esam/" speaks the mixer's protocol; this object keeps the audio tables that the panels set up, in the
// application and in its own section of "appli.ini".
//
// Everything runs under semMVideoObject: keywords and session data in the command task, the crosspoint
// events in whichever task changed the crosspoint.
#pragma once

#include <array>
#include <cstdint>

#include "mixer/base/le.h"
#include "mixer/link/device_session.h"
#include "mixer/link/protocol_options.h"
#include "mixer/link/serial_settings.h"
#include "mixer/storage/ini/app_settings_driver.h"
#include "mixer/video/transition/state/audio_switcher_ifc.h"

namespace mixer {

inline constexpr _TCmdDestObj kEsamAddress{0x45, 0x01};
inline constexpr std::size_t kAudioSources = 64;
inline constexpr std::size_t kAudioButtons = 96;

enum class EsamKeyword : std::uint8_t
{
    Null,
    Port,
    Type,
    Name,
    ExtAux,
    Input,
    AudioKanal,
    Bus,
    ExtAuxPrg,
    ExtAuxPre,
    AudioNameList,
    ExtAuxList,
    InputList,
    AudioBitFieldList,
    OptionList,
    SetOption,
    Spare,
};

struct TEnvExtEsam2
{
    std::array<char, 48> type{4, 'N', 'o', 'n', 'e'};
    std::uint8_t port = 0;
    TSerialSettings serial;
    Le<std::uint32_t> options;
    std::uint8_t optionsVersion = 0;
    std::array<std::uint8_t, 3> reserved{};
};
static_assert(Record<TEnvExtEsam2> && sizeof(TEnvExtEsam2) == 64 && offsetof(TEnvExtEsam2, options) == 56);

struct TAudioSource
{
    std::array<char, 5> name{};  // up to four characters and a 0
    Le<std::uint32_t> maskHigh;
    Le<std::uint32_t> maskLow;
};

struct TAppExtEsam2
{
    static constexpr std::uint8_t kNoBank = 0xFF;

    std::uint8_t followedBank = kNoBank;
    std::uint8_t programExtAux = 0;  // the co of an external aux bus, or 0
    std::uint8_t presetExtAux = 0;
    std::array<std::uint8_t, kAudioButtons> inputAudio{};  // audio source 1 to 64 of each video input, 0 none
    std::array<std::uint8_t, kAudioButtons> extAuxAudio{};
    std::array<TAudioSource, kAudioSources> audio{};
    std::array<std::uint8_t, 4> reserved{};
};
static_assert(Record<TAppExtEsam2> && sizeof(TAudioSource) == 13 && sizeof(TAppExtEsam2) == 1031 &&
              offsetof(TAppExtEsam2, audio) == 195);

class CExtEsam2 : public CDeviceSession, public CAppSettingsDriver, public CAudioSwitcherIfc
{
public:
    // What an audio message says.
    enum TBusStatus : std::uint8_t
    {
        ProgramCrosspoint,
        PresetCrosspoint,
        Cut,
        AutoTransition,
        ProgramExtAux,
        PresetExtAux,
        FaderPosition = 8,
    };

    CExtEsam2();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    Setting KeywordType(int keyword) const override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }
    void DriveState() override {}
    bool OnShowState() override;
    const char* GetName() const override { return CVideoObject::GetName(); }

    void SetAudioCompAmount(std::int16_t amount, std::int16_t time, std::uint8_t kind, std::uint8_t direction,
                            _TCmdDestObj bank) override;

    std::uint8_t GetFaderPosition() const { return m_faderPosition; }

private:
    static const KeywordTable<CExtEsam2> kwFuncEsam2;
    static constexpr KeywordOptions kSessionKeywords{
        .portMaximum = 15, .none = NoneMatch::OverLength, .typeAnswer = Route::Sender, .tag = "ExtEsam2"};

    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;
    void SessionInitCallback(std::uint8_t typeId) override;
    void AnnounceEnvSettings(bool save) override { AnnounceRecord(BytesOf(*m_ptEnvExtEsam2), save); }
    const char* GetMenuType(std::uint8_t) const override { return "Esam2"; }
    void BeforeSessionStop(std::uint8_t) override;
    // A session whose port another one took does not come back, its Port cleared: the buses and the panels
    // are let go as by a stop with the mixer's own Port keyword.
    void SessionAborted(std::uint8_t typeId) override { BeforeSessionStop(typeId); }
    void AfterTypeNone(std::uint8_t) override;
    void BeforeTypeStart(std::uint8_t) override { m_options.ResetOnNextNegotiation(); }

    void MeCrspChanged(std::uint8_t bank, std::uint8_t bus, _TVideoInputNumber source);
    void AuxCrspChanged(std::uint8_t cd, std::uint8_t co, std::uint8_t source);
    void SendNameEnable();

    void CallSendCrossMsg(TBusStatus kind, std::uint8_t number,
                          const std::array<std::uint8_t, kAudioButtons>& table);
    void InformAuxBus(TBusStatus bus, std::uint8_t source);
    void SendFeedback(std::uint8_t co, std::uint8_t button);
    void SetFeedback(bool flag) const;
    void SendName();
    void SendAudioEnable(std::uint32_t value);

    int GenerateLine(std::span<char> line) override;
    void InitSettingsBuffer() override { m_tAppExtEsam2 = {}; }
    void DriveMySettings(int appNr) override;
    void OnEntryInt(int section, int entry, int parameter, int value) override;
    void OnEntryString(int section, int entry, int parameter, const char* text) override;

    void KwPort(CVideoObjectMsg& msg);
    void KwType(CVideoObjectMsg& msg);
    void KwName(CVideoObjectMsg& msg);
    void KwExtAux(CVideoObjectMsg& msg);
    void KwInput(CVideoObjectMsg& msg);
    void KwAudioKanal(CVideoObjectMsg& msg);
    void KwBus(CVideoObjectMsg& msg);
    void KwExtAuxPrg(CVideoObjectMsg& msg);
    void KwExtAuxPre(CVideoObjectMsg& msg);
    void AnswerList(CVideoObjectMsg& msg, ByteSpan list);
    void KwAudioNameList(CVideoObjectMsg& msg);
    void KwExtAuxList(CVideoObjectMsg& msg);
    void KwInputList(CVideoObjectMsg& msg);
    void KwAudioBitFieldList(CVideoObjectMsg& msg);
    void KwOptionList(CVideoObjectMsg& msg) { m_options.KwOptionList(msg); }
    void KwSetOption(CVideoObjectMsg& msg) { m_options.KwSetOption(msg); }

    void HandleAudioTable(CVideoObjectMsg& msg, std::array<std::uint8_t, kAudioButtons>& table,
                          std::uint8_t& remembered, bool sendsNames);
    void HandleExtAuxBus(CVideoObjectMsg& msg, std::uint8_t& co, bool wordAnswer);

    TEnvExtEsam2 m_unstoredEnv;
    TAppExtEsam2 m_unstoredApp;
    TEnvExtEsam2* m_ptEnvExtEsam2 = &m_unstoredEnv;
    TAppExtEsam2* m_ptAppExtEsam2 = &m_unstoredApp;
    TAppExtEsam2 m_tAppExtEsam2;  // what the application file is written from and read into
    std::uint32_t m_audioEnable = 0;
    std::uint8_t m_faderPosition = 0;
    CProtocolOptions m_options;
    std::uint8_t m_lastName = 0;
    std::uint8_t m_lastExtAux = 0;
    std::uint8_t m_lastInput = 0;
    std::uint8_t m_lastMask = 0;
};

}  // namespace mixer
