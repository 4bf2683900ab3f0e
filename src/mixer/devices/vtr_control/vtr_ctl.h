// A tape machine or video server run from the panels as if it were the switcher's own: VTRCTL1 to VTRCTL4.
// Each is a device session on one serial port, whose Type names the plug-in protocol that speaks the
// machine's serial dialect, and a tape-style device whose transport commands, clip requests and marks
// become byte commands for that plug-in. What the plug-in reports (status, timecode, motion, clips, options)
// comes back through SessionMsgCallback and ends in the operational block, where keyword 79 shows it.
//
// Everything runs under semMVideoObject: keywords and session callbacks in the command task, the jog
// time-out and standard changes in the periodic task.
#pragma once

#include <array>
#include <cstdint>

#include "mixer/base/le.h"
#include "mixer/link/device_session.h"
#include "mixer/link/protocol_options.h"
#include "mixer/transport/vtr_ctl_operational.h"
#include "mixer/transport/wuv_vtr_dev.h"

namespace mixer {

inline constexpr std::uint8_t kVtrCtlCd = 0x1D;
inline constexpr std::uint8_t kVtrCtlCount = 4;

enum class VtrCtlKeyword : std::uint8_t
{
    Null = 0,
    Port = 32,
    Delay = 33,
    Type = 34,
    OptionList = 35,
    SetOption = 36,
    Last = 85,
};

// How the machine is installed; kept in environ.ini under the object's name.
struct TEnvVtrCtl
{
    std::array<char, 32> type{4, 'N', 'o', 'n', 'e'};  // a length byte, the characters, a 0 after them
    std::uint8_t port = 0;                             // 1 to 15; 0 for none
    std::uint8_t delay = 0;                            // the machine's delay in fields, for the panels
    Le<std::uint32_t> options;  // bits 0 to 28 the protocol's options, 29 to 31 the host's video rate
    std::uint8_t optionsVersion = 0;
    std::uint8_t reserved = 0;
};
static_assert(Record<TEnvVtrCtl> && sizeof(TEnvVtrCtl) == 40);
static_assert(offsetof(TEnvVtrCtl, port) == 32 && offsetof(TEnvVtrCtl, options) == 34 &&
              offsetof(TEnvVtrCtl, optionsVersion) == 38);

class CVtrCtl : public CDeviceSession, public CWuvVtrDev
{
public:
    static constexpr std::uint8_t kSession = 0;
    // The host's bits of the option word: which video rate the frame runs.
    static constexpr std::uint32_t kHostOptionMask = 0xE0000000;
    static constexpr std::uint32_t kHostRate50 = 0x80000000;
    static constexpr std::uint32_t kHostRate59 = 0x40000000;
    static constexpr std::uint32_t kHostRate60 = 0x20000000;

    CVtrCtl();
    ~CVtrCtl() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override;
    bool CheckStateDataConsistence(bool /*correct*/) override { return true; }
    bool OnShowState() override;

    std::uint8_t GetLastKeyword() const override { return Keyword(VtrCtlKeyword::Last).number; }
    const char* GetKeywordName(int /*keyword*/) const override { return ""; }
    Setting KeywordType(int keyword) const override;
    void ParseMessage(CVideoObjectMsg& msg) override;

    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override;
    CVtrIfc* GetVtrInterface() override { return this; }
    explicit operator CVtrCtl*() { return this; }

    const TVtrCtlOperational& State() const { return *ptVtrCtl; }
    const TEnvVtrCtl& Environment() const { return *ptEnvVtrCtl; }
    const CProtocolOptionInfo& OptionNames() const { return m_options.Names(); }

    // The host's bits for the standard that the frame runs now.
    static std::uint32_t GetHostOptions();

    // What the plug-in reports; public for the shell and the tests.
    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;

private:
    static const KeywordTable<CVtrCtl> kwFuncVtrCtl;

    void SessionInitCallback(std::uint8_t typeId) override;
    void SessionStopCallback(std::uint8_t typeId) override;
    void AnnounceEnvSettings(bool save) override;
    const char* GetMenuType(std::uint8_t typeId) const override;
    void AfterTypeNone(std::uint8_t typeId) override;
    void BeforeTypeStart(std::uint8_t /*typeId*/) override { m_typeChanged = 1; }

    void OnCpNormalOpPhase();
    void OnVideoStandard();
    void ConfigToRse();
    void SendOptions(std::uint8_t request, std::uint32_t options);

    // The tape part's commands to the plug-in.
    std::string_view GetProtocolType() const override;
    bool SessionIsReady(std::uint8_t index) override { return CRseSession::SessionIsReady(index); }
    void DriveStop() override;
    void DrivePlay() override;
    void DriveRecord() override;
    void DriveVariable(std::int32_t speed) override;
    void DriveShuttle(std::int32_t speed) override;
    void DriveJog(std::int32_t speed) override;
    void DriveReady(std::uint8_t standby) override;
    void DriveTargetSearch(const BcdTime& timecode) override;
    void DriveStep(std::int32_t direction) override;
    void GetFileID() override;
    void GetDuration(std::string_view name) override;
    void GetStartFile(std::string_view name) override;
    void GetActiveFile() override;
    void SendToPlugIn(std::uint8_t kind, std::uint8_t subtype,
                      std::initializer_list<ByteSpan> arguments = {});
    void SendCommand(std::uint8_t command, std::initializer_list<ByteSpan> arguments = {});
    void SendSpeed(std::uint8_t command, std::int32_t speed);
    void SendNamed(std::uint8_t command, std::string_view name, std::size_t longest);
    bool TakeRequester();

    // What the plug-in reports.
    void TakeFlags(ByteReader reader);
    void TakeTimecodes(ByteReader reader);
    void TakeTransport(ByteReader reader);
    void TakeClipAnswer(ByteReader reader);
    void AnswerRequester(Keyword keyword, ByteSpan value);
    // Why a clip list on its way ended before the machine had sent all of it.
    enum class ListCut : std::uint8_t
    {
        No,
        ByStop,        // told when its last part has come
        MachineGone,   // told at once: no more parts may come
        SessionEnded,  // likewise
    };
    void GiveUpFileRequest(ListCut why);
    void TellListCutShort();

    void KwNull(CVideoObjectMsg& msg);
    void KwPort(CVideoObjectMsg& msg);
    void KwDelay(CVideoObjectMsg& msg);
    void KwType(CVideoObjectMsg& msg);
    void KwOptionList(CVideoObjectMsg& msg) { m_options.KwOptionList(msg); }
    void KwSetOption(CVideoObjectMsg& msg) { m_options.KwSetOption(msg); }
    void KwDevice(CVideoObjectMsg& msg);

    TVtrCtlOperational m_unstoredState;
    TEnvVtrCtl m_unstoredEnv;
    TEnvVtrCtl* ptEnvVtrCtl = &m_unstoredEnv;
    CProtocolOptions m_options;
    std::uint8_t m_typeChanged = 0;
    std::uint8_t m_optionsConfigured = 0;
    ListCut m_listCut = ListCut::No;
};

}  // namespace mixer
