// The router that feeds the switcher's inputs. An input whose router ident is active names the router output
// and level it comes from; this object keeps, for every router output, the inputs it feeds and the name of
// the source that the router has put on it, and writes that four-character name into each such input's short
// ident. Names come from the router ident plug-in ("/xbar/") and from the external aux buses.
//
// Everything runs in the command task under semMVideoObject.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "mixer/base/le.h"
#include "mixer/link/device_session.h"
#include "mixer/link/protocol_options.h"

namespace mixer {

class CCommandSender;
class CVideoInput;

inline constexpr _TCmdDestObj kXBarAddress{0x1B, 0x01};

enum class XBarKeyword : std::uint8_t
{
    Null,
    Port,
    Type,
    OptionList,
    SetOption,
    Spare5,
    Spare6,
    Spare7,
    Spare8,
};

struct TEnvXBar
{
    std::array<char, 32> type{4, 'N', 'o', 'n', 'e'};
    std::uint8_t port = 0;
    std::array<std::uint8_t, 3> reserved{};
    Le<std::uint32_t> options;
    std::uint8_t optionsVersion = 0;
    std::array<std::uint8_t, 3> reserved2{};
};
static_assert(Record<TEnvXBar> && sizeof(TEnvXBar) == 44 && offsetof(TEnvXBar, options) == 36);

class CXBar : public CDeviceSession
{
public:
    static constexpr std::uint16_t kNoOutput = 0xFFFF;
    static constexpr std::uint8_t kNoLevel = 0xFF;
    static constexpr std::size_t kInputs = 96;
    static constexpr std::size_t kInitialOutputs = 100;

    CXBar();
    ~CXBar() override;

    // The one object, once start-up has made it.
    static CXBar* GetInstance() { return m_pTheInstance; }

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }
    bool OnShowState() override;

    // A name that the external aux buses know: only the inputs on that output and level get it.
    void SendInternalName(std::uint16_t output, std::uint8_t level, const char* name, std::size_t length);

    // The ident of an input 1 to 96 that the router feeds.
    bool GetExternalConfig(std::uint8_t input, std::uint8_t& level, std::uint16_t& output) const;

    // The inputs on an output, first to last; for the show-state and tests.
    std::vector<std::uint8_t> InputsOf(std::uint16_t output) const;
    std::size_t OutputCapacity() const { return m_ptRelationOutInput.size(); }

    // As if the plug-in had sent a name message.
    void ReceiveName(ByteSpan message);

private:
    struct InputEntry
    {
        CVideoInput* pVideoInput = nullptr;
        std::uint16_t output = kNoOutput;
        std::uint8_t level = kNoLevel;
        std::uint32_t next = 0;
        std::uint32_t previous = 0;
    };

    struct OutputRecord
    {
        std::array<char, 8> name{};  // a length byte, four characters, a 0
        std::uint32_t firstInput = 0;
    };

    static const KeywordTable<CXBar> kwFuncXBar;
    static constexpr KeywordOptions kSessionKeywords{
        .portMaximum = 6, .none = NoneMatch::OverLength, .typeAnswer = Route::Panels, .tag = "XBAR"};

    static inline CXBar* m_pTheInstance = nullptr;

    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;
    void SessionInitCallback(std::uint8_t typeId) override;
    void AnnounceEnvSettings(bool save) override { AnnounceRecord(BytesOf(*m_ptEnvXBar), save); }
    const char* GetMenuType(std::uint8_t) const override { return "Router"; }
    void AfterTypeNone(std::uint8_t) override;
    void BeforeTypeStart(std::uint8_t) override { m_options.ResetOnNextNegotiation(); }

    void EnvUpdateSetting(_TCmdDestObj announcer, const void* settings, _TCmdDestObj meant);
    void GetExternalName();
    void CpNormalOpPhase() { SetFeedbackBit(XBarKeyword::OptionList); }
    void AskForNames();

    bool ReallocOutInputStruc(std::uint32_t output);
    void ExcludeVideoInput(std::uint32_t input);
    bool IncludeVideoInput(std::uint32_t input, std::uint16_t output);
    void SendMessageToInput(std::uint32_t input, const std::array<char, 8>& name);

    void KwPort(CVideoObjectMsg& msg);
    void KwType(CVideoObjectMsg& msg);
    void KwOptionList(CVideoObjectMsg& msg) { m_options.KwOptionList(msg); }
    void KwSetOption(CVideoObjectMsg& msg) { m_options.KwSetOption(msg); }

    TEnvXBar m_unstoredEnv;
    TEnvXBar* m_ptEnvXBar = &m_unstoredEnv;
    std::array<InputEntry, kInputs + 1> m_tVideoInput{};
    std::vector<OutputRecord>
        m_ptRelationOutInput;  // by router output; its size is the capacity, counted in 32 bits
    std::uint8_t m_levelFilter = kNoLevel;
    CProtocolOptions m_options;
    std::unique_ptr<CCommandSender> m_pcCmdSend;
};

}  // namespace mixer
