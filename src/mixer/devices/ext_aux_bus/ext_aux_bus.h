// The session with a router that extends the aux buses: up to fifteen external aux buses, each one output of
// the router on one level. It sends the buses' selections to the router, sets the buses from the router's
// reports, collects the router's source names per level for the panels and the input router, and keeps the
// buses' outputs and levels in the environment. The buses themselves are the CExtAuxBusCom objects.
//
// Everything runs in the command task under semMVideoObject.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "mixer/base/le.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus_names.h"
#include "mixer/link/device_session.h"
#include "mixer/link/protocol_options.h"

namespace mixer {

class CExtAuxBusCom;

inline constexpr _TCmdDestObj kExtAuxBusSession{0x1C, 0x01};

enum class ExtAuxBusKeyword : std::uint8_t
{
    Null,
    Port,
    Type,
    Output,
    AuxName,
    Level,
    OutputCount,
    LevelCount,
    AuxAudio,
    AudioEnable,
    Spare10,
    AuxNameBlock,
    XBarConfigChanged,
    OptionList,
    SetOption,
    Last = 35,
};

struct TEnvExtAuxBus
{
    std::array<char, 32> type{4, 'N', 'o', 'n', 'e'};
    std::uint8_t port = 0;
    std::array<std::uint8_t, kExtAuxBuses> busOutputs{};  // 0: the bus is not used
    std::array<std::uint8_t, kExtAuxBuses> busLevels{};
    std::uint8_t outputCount = 0;
    std::uint8_t levelCount = 0;
    std::array<std::uint8_t, 3> reserved{};
    Le<std::uint32_t> options;
    std::uint8_t optionsVersion = 0;
    std::array<std::uint8_t, 3> reserved2{};
};
static_assert(Record<TEnvExtAuxBus> && sizeof(TEnvExtAuxBus) == 76 && offsetof(TEnvExtAuxBus, options) == 68);

class CExtAuxBus : public CDeviceSession
{
public:
    // What the router can do, as it reports at configuration.
    enum Capability : std::uint32_t
    {
        NamesOneByOne = 1,
        NamesInBlocks = 2,
        KeepsInputNames = 4,
        TakesSelections = 8,
        HasNoNames = 16,
    };

    CExtAuxBus();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    Setting KeywordType(int keyword) const override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }
    bool OnShowState() override;

    // A bus's selection to the router.
    void SendMessage(std::uint8_t co, std::uint8_t source);

    bool IsInputLevel() const { return m_highestLevel != 0; }
    bool InputName(std::uint8_t level, TExtAuxBusApplication& names) const;
    bool IsAudio() const { return m_audioEnable != 0; }
    bool InputAudio(std::uint8_t co, TExtAuxBusApplication& table) const;

    std::uint8_t HighestLevel() const { return m_highestLevel; }
    std::uint8_t OutputCount() const { return m_outputCount; }
    bool NamesComplete() const { return m_namesComplete != 0; }
    std::size_t NameLevels() const { return m_pNameStruct.size(); }

private:
    static const KeywordTable<CExtAuxBus> kwFuncXBar;
    static constexpr KeywordOptions kSessionKeywords{
        .portMaximum = 15, .none = NoneMatch::OverLength, .typeAnswer = Route::Panels, .tag = "ExtAuxBus"};

    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;
    void SessionInitCallback(std::uint8_t typeId) override;
    void AnnounceEnvSettings(bool save) override { AnnounceRecord(BytesOf(*m_ptEnvExtAuxBus), save); }
    const char* GetMenuType(std::uint8_t) const override { return "Router"; }
    void BeforeSessionStop(std::uint8_t) override;
    void BeforeTypeStart(std::uint8_t) override { m_options.ResetOnNextNegotiation(); }

    // The bus objects, by bus index; null for one that is missing.
    CExtAuxBusCom* Bus(std::size_t index) const;
    void SetFeedback(bool followRouter) const;
    void DriveAllBuses() const;

    void Send(std::initializer_list<std::uint8_t> bytes);
    void SendLevelAndOutputNum(std::uint8_t level, std::uint8_t outputs);
    void ReallocNames(std::size_t levels);
    const TExtAuxBusName* NameOf(std::uint8_t level, std::uint8_t input) const;
    bool StoreName(std::uint8_t level, std::uint8_t input, ByteSpan characters);
    // The configuration steps that the session takes, named by the code of the message they send.
    enum TMsgCode : std::uint8_t
    {
        AskCapabilities = 0x11,
        AskHighestLevel = 0x12,
        AskInputCount = 0x13,
        AskOutputCount = 0x14,
        PollName = 0x15,
        NamesCompleteQuietly = 0x16,
        NamesCompleteInBlocks = 0x1C,
    };
    void SendConfigData(TMsgCode code);
    void PollNextName();
    void RequestInputsFromRSE();
    void ConfigurationDone();

    void TransferNameToInput(ByteSpan message);
    void SetInputToCom(std::size_t bus, std::uint8_t source);
    void ReceiveNameBlock(ByteSpan message);
    void ReceiveRouterName(ByteSpan message);
    void SendNameToPanel();
    void SendInputsToPanel();
    void SendBlockOfNamesToPanel(std::uint8_t level, std::uint8_t first, std::uint8_t count);
    void SendNameToXBar();
    void SendXBarConfigToRSE();

    void HandleBusValue(CVideoObjectMsg& msg, std::array<std::uint8_t, kExtAuxBuses>& values,
                        std::uint8_t maximum, std::uint8_t checkDefault);
    void KwPort(CVideoObjectMsg& msg);
    void KwType(CVideoObjectMsg& msg);
    void KwOutput(CVideoObjectMsg& msg);
    void KwAuxName(CVideoObjectMsg& msg);
    void KwLevel(CVideoObjectMsg& msg);
    void KwOutputCount(CVideoObjectMsg& msg);
    void KwLevelCount(CVideoObjectMsg& msg);
    void KwAuxAudio(CVideoObjectMsg& msg);
    void KwAudioEnable(CVideoObjectMsg& msg);
    void KwXBarConfigChanged(CVideoObjectMsg& msg);
    void KwOptionList(CVideoObjectMsg& msg) { m_options.KwOptionList(msg); }
    void KwSetOption(CVideoObjectMsg& msg) { m_options.KwSetOption(msg); }

    TEnvExtAuxBus m_unstoredEnv;
    TEnvExtAuxBus* m_ptEnvExtAuxBus = &m_unstoredEnv;
    std::uint8_t m_currentBus = 0;
    std::uint8_t m_highestLevel = 0;
    std::uint8_t m_inputCount = 0;
    std::uint8_t m_outputCount = 48;
    std::uint8_t m_namesComplete = 0;
    std::uint32_t m_capabilities = 0;
    CProtocolOptions m_options;
    std::uint8_t m_audioEnable = 0;
    std::array<std::uint8_t, 2> m_audioBuses{};
    TExtAuxBusApplication m_audioTable{};

    // One block for each level; its size, not the highest level, bounds every access.
    std::vector<TExtAuxBusApplication> m_pNameStruct;
    std::uint8_t m_pollLevel = 0;
    std::uint8_t m_pollInput = 1;
};

}  // namespace mixer
