// The frame as a tape machine for an edit controller: the controller is on a serial port, a protocol plug-in
// speaks the machine's protocol there and trades short session messages with this object. Each of the five
// objects, VTREMU1 to VTREMU5, is attached to one device of the frame that carries a tape-machine part (a
// memory, a transform channel, a RAM recorder channel), turns the editor's transport commands into keywords
// for it, and the device's feedback into the status, motion and timecode messages the editor reads.
//
// Keywords, session data and events run in the command task under semMVideoObject; the high-priority
// feedback daemon calls SendMessage (which takes the lock) and TickTrigger (which does not) in its own task.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "mixer/core/feedback/ext_feedback_ifc.h"
#include "mixer/devices/vtr_emulation/vtr_emu_timing.h"
#include "mixer/link/device_session.h"
#include "mixer/link/serial_settings.h"

namespace mixer {

struct TAppSet;

inline constexpr std::uint8_t kVtrEmulationCd = 0x47;
inline constexpr int kVtrEmulationCount = 5;

enum class VtrEmuKeyword : std::uint8_t
{
    Null,
    Port,
    Type,
    Default,
    Attach,
    DeviceList,
    Enable,
    Last = Enable,
};

struct TEnvVtrEmulation
{
    std::array<char, 48> type{4, 'N', 'o', 'n', 'e'};
    std::uint8_t port = 0;
    TSerialSettings serial{.parity = 1};
    std::array<std::uint8_t, 4> reserved{};
};
static_assert(Record<TEnvVtrEmulation> && sizeof(TEnvVtrEmulation) == 60 &&
              offsetof(TEnvVtrEmulation, serial) == 49);

struct TOpVtrEmulation
{
    std::uint8_t enable = 0;
    std::uint8_t tableIndex = 0;
    std::uint8_t deviceID = 0;
    std::uint8_t deviceIdx = 0;
};
static_assert(Record<TOpVtrEmulation> && sizeof(TOpVtrEmulation) == 4);

// One device an emulation can drive, with its built-in timing.
struct TVtrDeviceInfo
{
    std::uint8_t id = 0;  // 0 none, 1 master memory, 2 bank memory, 3 transform channel, 4 RAM recorder
    std::uint8_t idx = 0;
    std::uint8_t cd = 0;
    std::uint8_t co = 0;
    std::array<char, 16> name{};
    Le<std::int32_t> fldCorr;
    Le<std::int32_t> playDelay;
    Le<std::int32_t> recOnDelay;
    Le<std::int32_t> recOffDelay;
    Le<std::int32_t> playField;
};
static_assert(Record<TVtrDeviceInfo> && sizeof(TVtrDeviceInfo) == 40);

inline constexpr int kVtrDeviceCount = 28;

// Rows 1 to 27; none for 0 and beyond.
const TVtrDeviceInfo* GetDeviceByID(std::uint8_t id, std::uint8_t idx);
const TVtrDeviceInfo* GetDeviceByIndex(int index);
int GetIndexOfDevice(const TVtrDeviceInfo& device);
// Appends the name of every row, "none" first, each behind its length byte.
void GetDeviceNames(std::vector<std::uint8_t>& list);

// The shared trace buffer: whether emulation `co` is traced, and an append that gives false when the text
// does not fit or tracing is off. Shell: enableVEDebug, disableVEDebug, clearVEBuf, printVEBuf, setVE*.
bool VETraces(std::uint8_t co);
bool VEBufCat(const char* text);
void enableVEDebug(int mask);
void disableVEDebug(int mask);
void clearVEBuf();
void printVEBuf();
int setVEFldCorr(int co, int value);

class CVtrEmulation : public CDeviceSession, public CExtFeedbackIfc
{
public:
    CVtrEmulation();
    ~CVtrEmulation() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override { AnnounceEnvSettings(false); }
    void DriveState() override {}
    bool OnShowState() override;
    std::uint8_t GetLastKeyword() const override { return static_cast<std::uint8_t>(VtrEmuKeyword::Last); }
    Setting KeywordType(int keyword) const override;
    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override;

    // The feedback daemon's side.
    void SendMessage(ByteSpan message) override;
    void TickTrigger() override;

    // Whether the editor drives the device at this address (the application's VTR flag set, one attached).
    static bool VtrObjectConnected(_TCmdDestObj cdCo);

    bool IsAttached() const { return m_pRequestIfc != nullptr; }

    // Timing by hand, for the service shell.
    void SetFldCorr(std::int32_t fields)
    {
        m_correction = FieldCorrectionOf(fields);
        m_delayLine.SetDelay(m_correction.tcDelay);
    }
    void SetPlayDelay(std::int32_t ticks) { m_playDelay = ticks; }
    void SetRecOnDelay(std::int32_t ticks) { m_recOnDelay = ticks; }
    void SetRecOffDelay(std::int32_t ticks) { m_recOffDelay = ticks; }
    void SetSendAt(std::uint8_t rule) { m_delayLine.SetSendAt(rule); }
    const TVtrDeviceInfo& Device() const { return m_device; }

private:
    static const KeywordTable<CVtrEmulation> kwFuncVtrEmu;
    static constexpr KeywordOptions kSessionKeywords{.portMaximum = 15,
                                                     .none = NoneMatch::OverLength,
                                                     .typeAnswer = Route::Panels,
                                                     .tag = "VtrEmulation",
                                                     .wrongTypeEnd = "\n"};

    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;
    void SessionInitCallback(std::uint8_t typeId) override;
    void AnnounceEnvSettings(bool save) override;
    const char* GetMenuType(std::uint8_t) const override;
    void BeforeSessionStop(std::uint8_t) override;
    // A session whose port another one took has lost its editor, and its Port is cleared: it lets go of the
    // device as a stop by its own Port keyword does.
    void SessionAborted(std::uint8_t typeId) override { BeforeSessionStop(typeId); }

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_pOperational)); }
    void KwPort(CVideoObjectMsg& msg);
    void KwType(CVideoObjectMsg& msg);
    void KwAttach(CVideoObjectMsg& msg);
    void KwDeviceList(CVideoObjectMsg& msg);
    void KwEnable(CVideoObjectMsg& msg);

    bool Attach(const TVtrDeviceInfo* device);
    void Detach();
    void AttachChosenDevice();
    void ReportOperable();
    void AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);
    void VideoNormChanged();
    void InitInternals();
    void TakeFieldRate(const char* caller);

    // Towards the device.
    void SendToDevice(std::uint8_t keyword, ByteSpan data, const HapContent& message, bool first,
                      std::uint32_t executeAt, bool timed);
    void HandleCommand(std::uint8_t code, ByteSpan arguments, const HapContent& message);
    void HandleRequest(std::uint8_t code, ByteSpan arguments, const HapContent& message);
    void EditOn(const HapContent& message);
    void EditOff(const HapContent& message);
    // A preroll that ends before the device's queued play is due leaves the device standing.
    void TakeBackQueuedPlay();

    // Towards the plug-in.
    void SendVtrStateToSession();
    // The bits of the status word that the editor reads.
    static constexpr int kDisabledBit = 0;
    static constexpr int kPlayingBit = 2;  // the tape plays or records
    static constexpr int kCuedUpBit = 7;   // the machine stands at its goto point
    static constexpr int kInMarkBit = 9;
    static constexpr int kOutMarkBit = 10;
    // Sets or clears the cued-up bit, and sends the status.
    void SendCueUpToSession(bool cued);
    void SendTapeMotionStateToSession(std::uint8_t state);
    void SendTimecodeToSession(VtrEmuTimecode timecode, bool force);
    void SendMark(std::uint8_t which, const VtrEmuTimecode& timecode);
    void SetStatusBit(int bit, bool on)
    {
        m_vtrStatus = on ? m_vtrStatus | 1u << bit : m_vtrStatus & ~(1u << bit);
    }

    static inline std::array<_TCmdDestObj, kVtrEmulationCount> m_ConnectedCdCo{};
    static inline std::uint8_t m_Enabled = 0;

    TEnvVtrEmulation m_standInEnv;
    TOpVtrEmulation m_standInOp;
    TEnvVtrEmulation* ptEnvVtrEmulation = &m_standInEnv;
    TOpVtrEmulation* m_pOperational = &m_standInOp;
    TVtrDeviceInfo m_device{};
    CExtRequestIfc* m_pRequestIfc = nullptr;
    std::uint8_t m_sessionActive = 0;

    std::uint8_t m_fps = 50;
    std::uint8_t m_lastTmc = 0;
    std::uint8_t m_lastTmcSent = 255;
    std::uint32_t m_vtrStatus = 0x002;
    std::uint32_t m_lastStatusSent = 0xFFFFFFFF;
    std::uint32_t m_lastMotionSent = 0xFFFFFFFF;
    VtrEmuTimecode m_curTc{};
    VtrEmuTimecode m_lastTc{0xFF, 0xFF, 0xFF, 0xFF};
    VtrEmuTimecode m_inPoint{};
    VtrEmuTimecode m_outPoint{};
    std::uint8_t m_editEnable = 0;
    std::uint8_t m_recordPending = 0;
    std::uint8_t m_stopPending = 0;

    TVtrFieldCorrection m_correction;
    std::int32_t m_playDelay = 0;
    std::int32_t m_recOnDelay = 0;
    std::int32_t m_recOffDelay = 0;
    std::int32_t m_playField = 255;
    CVtrTimecodeDelay m_delayLine;
    CPrerollSimulation m_preroll;
};

}  // namespace mixer
