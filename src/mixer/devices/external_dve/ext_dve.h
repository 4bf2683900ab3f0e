// An outboard effects unit wired to the frame: DVE1 and DVE2. Aux buses of the frame feed its video and key
// sends; its outputs come back on two inputs that transitions read together with the unit's delay. Session 0
// carries transport, effect number and control amount to the unit; on session 1 the unit's own panel drives
// the frame's aux buses and this object with keyword messages. The transport comes from the tape part.
//
// Everything runs under semMVideoObject: keywords, session callbacks and events in the command task, the
// control update in the periodic task.
#pragma once

#include <array>
#include <cstdint>

#include "mixer/application/settings/app_set.h"
#include "mixer/link/device_session.h"
#include "mixer/transport/vtr_ctl_operational.h"
#include "mixer/transport/wuv_vtr_dev.h"
#include "mixer/video/transition/resources/transi_dve_ifc.h"

namespace mixer {

// Keyword messages edit three data blocks, operational, environment and application, each reached
// through a pointer. ParseMessage checks those pointers and hands the message to the keyword
// table, whose handler changes a field and then, where needed, runs a drive step towards the unit
// or the aux buses. Fill and key are tied together: a new fill can replace the key, and both
// source lists share one count. An aux bus has to be allocated for a send before the source is
// driven onto it.
inline constexpr std::uint8_t kExtDveCd = 0x13;

enum class ExtDveKeyword : std::uint8_t
{
    Null = 0,
    Fill = 1,
    Key = 2,
    Control = 8,
    EffectNo = 9,
    FillFar = 10,
    KeyFar = 11,
    EffectIdent = 12,
    EffectAssign = 13,
    EffectReverse = 14,
    VideoIn = 16,
    KeyIn = 17,
    Port = 18,
    Delay = 19,
    Type = 20,
    Tally = 21,
    CtrlPort = 22,
    CtrlType = 23,
    CtrlDelay = 24,
    EffectStart = 26,
    EffectEnd = 27,
    AuxBusMapping = 28,
    KeyBusCoupled = 29,
    AuxBusVideo1 = 32,
    AuxBusKey1 = 33,
    AuxBusVideo2 = 34,
    AuxBusKey2 = 35,
    ExtFill = 36,
    ExtKey = 37,
    // Upper bound for the device keywords merged into the table, not a keyword with a handler of
    // its own here.
    Last = 79,
};

struct TExtDveOperational
{
    static constexpr std::size_t kMaxExt = 6;

    _TVideoInputNumber fill;
    _TVideoInputNumber key;
    _TVideoInputNumber fillFar;
    _TVideoInputNumber keyFar;
    // Accepted from 0 to INT16_MAX. The keyword only stores it, with no drive step.
    Le<std::int16_t> control;
    // Zero-based, 0 to 98, while the default effect names count from one: index 0 is "EfctNo1" and
    // index 98 is "EfctNo99".
    std::uint8_t effectNo = 0;
    std::uint8_t spare0 = 0;
    // Further sources after the main one, valid only up to extNum. A list of three fills puts the
    // first in fill, the next two in extFill[0] and extFill[1], and sets extNum to 2.
    std::array<_TVideoInputNumber, kMaxExt> extFill{};
    std::array<_TVideoInputNumber, kMaxExt> extKey{};
    // Shared by the fill and key lists, so setting either list changes the length of both. A
    // single Fill resets it to 0. A check turns a value above kMaxExt into 0, and the answer
    // clamps it before reading the arrays.
    std::uint8_t extNum = 0;
    std::array<std::uint8_t, 3> spare1{};
    TVtrCtlOperational vtr;
};
// The layout is fixed: four sources of 4 bytes, control, effect number and a spare byte make 20,
// two lists of 24 bytes lead to 68, and extNum with its padding puts vtr at 72. Moving a field
// breaks these offsets.
static_assert(Record<TExtDveOperational> && sizeof(TExtDveOperational) == 160);
static_assert(offsetof(TExtDveOperational, extFill) == 20 && offsetof(TExtDveOperational, extKey) == 44);
static_assert(offsetof(TExtDveOperational, extNum) == 68 && offsetof(TExtDveOperational, vtr) == 72);

struct TExtDveEnvironment
{
    enum Tally : std::uint8_t
    {
        Intern,
        Extern,
        ExternOnly
    };

    // The first byte is the length, 4 for "None", so the text has at most 31 characters.
    std::array<char, 32> type{4, 'N', 'o', 'n', 'e'};
    std::array<char, 32> ctrType{};
    std::uint8_t port = 0;
    std::uint8_t delay = 6;
    std::uint8_t tally = Intern;
    std::uint8_t ctrlPort = 0;
    std::uint8_t videoInput = 0;
    std::uint8_t keyInput = 0;
    std::uint8_t auxBusVideo1 = 0;
    std::uint8_t auxBusKey1 = 0;
    std::uint8_t auxBusVideo2 = 0;
    std::uint8_t auxBusKey2 = 0;
    std::uint8_t ctrlDelay = 0;
    std::array<std::uint8_t, 5> unused{};
};
static_assert(Record<TExtDveEnvironment> && sizeof(TExtDveEnvironment) == 80);
static_assert(offsetof(TExtDveEnvironment, port) == 64 && offsetof(TExtDveEnvironment, videoInput) == 68 &&
              offsetof(TExtDveEnvironment, keyInput) == 69 && offsetof(TExtDveEnvironment, ctrlDelay) == 74);

class CExtDve : public CDeviceSession, public CWuvVtrDev, public CExtDveReturnIfc
{
public:
    // Session type 0 drives the unit, 1 takes commands from its panel.
    static constexpr std::uint8_t kDveSession = 0;
    static constexpr std::uint8_t kAuxCtlSession = 1;
    // The effect tables run from index 0 to 98; a larger index in a message is ignored.
    static constexpr int kEffectCount = 99;
    static constexpr std::uint8_t kAuxBusCount = 48;

    CExtDve();
    ~CExtDve() override;

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    void InitApplicationSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    void DriveEnvirAndAppli() override;
    void DriveState() override;
    bool VolatileState() override { return true; }
    bool CheckStateDataConsistence(bool /*correct*/) override { return true; }
    bool OnShowState() override;
    void DispatchCallback(ByteSpan run) override;

    std::uint8_t GetLastKeyword() const override { return Keyword(ExtDveKeyword::Last).number; }
    const char* GetKeywordName(int kind) const override;
    // The three operational transport keywords must be tested before the cutoff at
    // kFirstVtrKeyword, which gives Setting::None to the other transport keywords.
    Setting KeywordType(int keyword) const override;
    void ParseMessage(CVideoObjectMsg& msg) override;

    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override;
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;
    void TransControl(std::int16_t amount) override;
    CVtrIfc* GetVtrInterface() override { return this; }
    int DeAssignAuxBus(_TCmdDestObj user, std::uint8_t kind) override;
    void MakeTally(int colour, std::uint8_t keyword) override;

    std::uint8_t GetVidInput() const override { return m_env->videoInput; }
    std::uint8_t GetKeyInput() const override { return m_env->keyInput; }
    std::uint8_t GetDelay() const override { return m_env->delay; }
    std::uint8_t GetVideo1AuxBus() const { return m_env->auxBusVideo1; }
    std::uint8_t GetKey1AuxBus() const { return m_env->auxBusKey1; }

    const TExtDveOperational& State() const { return *m_state; }
    const TExtDveEnvironment& Environment() const { return *m_env; }

    // The tally flag that the aux buses are given: off for ExternOnly.
    bool PassesTally() const { return m_env->tally != TExtDveEnvironment::ExternOnly; }

    // Session 1's commands; public for the shell and the tests.
    void SessionMsgCallback(std::uint8_t typeId, const HapContent& message) override;

    // Every tick: a changed control goes to the unit.
    void UpdateControlCmd();

private:
    static const KeywordTable<CExtDve> kwFuncExtDve;

    void SessionInitCallback(std::uint8_t typeId) override;
    void SessionStopCallback(std::uint8_t typeId) override;
    void AnnounceEnvSettings(bool save) override;
    const char* GetMenuType(std::uint8_t typeId) const override;
    void AppSettingsChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);
    void AppAllocChanged(std::uint16_t application, TAppSet* settings, _TCmdDestObj meant);
    void AttachApplication(TAppSet* settings);

    // The tape part.
    bool SessionIsReady(std::uint8_t index) override { return CRseSession::SessionIsReady(index); }
    void DriveStop() override;
    void DrivePlay() override;
    void DriveRecord() override {}
    void DriveVariable(std::int32_t speed) override;
    // Shuttle and jog have no command of their own; both end up as variable speed.
    void DriveShuttle(std::int32_t speed) override { DriveVariable(speed); }
    void DriveJog(std::int32_t speed) override { DriveVariable(speed); }
    void DriveReady(std::uint8_t /*standby*/) override {}
    void DriveTargetSearch(const BcdTime& /*timecode*/) override {}
    void DriveStep(std::int32_t /*direction*/) override {}
    bool HasTimecode() const override { return false; }

    // What the unit is sent.
    void SendConfig(std::uint8_t typeId);
    void DriveEffectNo();
    void DriveControl();

    // The aux sends.
    bool AllocateAuxForDveBus(ExtDveKeyword send, std::uint8_t prevAux, bool withWarning);
    void HoldNamedAuxBuses();
    void DriveFill();
    void DriveKey();
    void DriveFillFar();
    void DriveKeyFar();
    void DriveSend(std::uint8_t aux, const _TVideoInputNumber& main,
                   const std::array<_TVideoInputNumber, TExtDveOperational::kMaxExt>& ext,
                   std::uint8_t count);
    void NotifyTallyToAux();

    // The key that follows a fill; false when the fill names an output that has no key.
    bool CoupleKey(const _TVideoInputNumber& fill, ExtDveKeyword feedback);
    // Reads extNum, so the list must be stored first. A plain main fill couples only the main key
    // and leaves extKey alone; after a bank output, each further fill needs a co from 0x20 to
    // 0x23.
    bool CoupleFillList();

    void KwNull(CVideoObjectMsg& msg);
    // Clears extNum before applying the source, so further fills of an earlier list no longer
    // count. The key is then coupled, and driven only if that succeeds.
    void KwFill(CVideoObjectMsg& msg);
    void KwKey(CVideoObjectMsg& msg);
    void KwFillFar(CVideoObjectMsg& msg);
    void KwKeyFar(CVideoObjectMsg& msg);
    void KwControl(CVideoObjectMsg& msg);
    void KwEffectNo(CVideoObjectMsg& msg);
    // Index and value are both read before feedback is marked, so a short message leaves no trace.
    // An answer is one message per effect, 99 in all, not just the effect that was set.
    template <typename Field, typename Set, typename Check>
    void HandleEffectTable(CVideoObjectMsg& msg, Field TAppDveEffect::*field, Set set, Check check);
    void KwEffectIdent(CVideoObjectMsg& msg);
    // The byte is sign-extended before it is stored: 0xFF becomes -1 and is kept as 65535, which
    // is why the limit is UINT16_MAX.
    void KwEffectAssign(CVideoObjectMsg& msg);
    void KwEffectReverse(CVideoObjectMsg& msg);
    void KwVideoIn(CVideoObjectMsg& msg);
    void KwKeyIn(CVideoObjectMsg& msg);
    // The old input is saved before the set, because the connector check needs it as the value to
    // fall back on.
    void HandleReturnInput(CVideoObjectMsg& msg, std::uint8_t& input);
    void KwPort(CVideoObjectMsg& msg);
    void KwDelay(CVideoObjectMsg& msg);
    void KwType(CVideoObjectMsg& msg);
    void KwTally(CVideoObjectMsg& msg);
    void KwCtrlPort(CVideoObjectMsg& msg);
    void KwCtrlType(CVideoObjectMsg& msg);
    void KwCtrlDelay(CVideoObjectMsg& msg);
    void KwEffectStart(CVideoObjectMsg& msg);
    void KwEffectEnd(CVideoObjectMsg& msg);
    // Bus numbers count from 1 but the array from 0, so mapping 5 to 12 writes 12 into element 4.
    // The set sends its own answer and clears the feedback bit. A check with init restores the
    // identity map; without init it repairs only entries outside 1 to 48.
    void KwAuxBusMapping(CVideoObjectMsg& msg);
    void KwKeyBusCoupled(CVideoObjectMsg& msg);
    void KwAuxBusVideo1(CVideoObjectMsg& msg);
    void KwAuxBusKey1(CVideoObjectMsg& msg);
    void KwAuxBusVideo2(CVideoObjectMsg& msg);
    void KwAuxBusKey2(CVideoObjectMsg& msg);
    void KwExtFill(CVideoObjectMsg& msg);
    void KwExtKey(CVideoObjectMsg& msg);
    // Calls the tape part's ParseMessage by its qualified name; an unqualified call would go back
    // through the keyword table and recurse.
    void KwDevice(CVideoObjectMsg& msg);

    void HandleSendSource(CVideoObjectMsg& msg, _TVideoInputNumber& source, Step drive);
    // Stores the new number, then allocates the bus, then drives the source belonging to that
    // send. If allocation fails, nothing is driven. A warning is requested only when the message
    // has its actuate flag set.
    void HandleAuxBus(CVideoObjectMsg& msg, std::uint8_t& aux, ExtDveKeyword send);
    // Reads the whole list into a local array before touching the state, so a short message or a
    // count outside 1 to 7 changes nothing. extNum becomes count minus one before the keys are
    // coupled, since coupling loops over it.
    void HandleExtList(CVideoObjectMsg& msg, bool fillList);
    void HandleEffectTimes(CVideoObjectMsg& msg, bool start);

    TExtDveOperational m_unstoredState;
    // Starts at the object's own block, as do m_env and m_app, so the inline getters can
    // dereference without a null test. A memberwise copy would still point into the source object.
    TExtDveOperational* m_state = &m_unstoredState;
    TExtDveEnvironment m_unstoredEnv;
    TExtDveEnvironment* m_env = &m_unstoredEnv;
    TAppDve m_unstoredApp;
    TAppDve* m_app = &m_unstoredApp;
    std::uint8_t m_auxCtrlEnable = 0;
    std::uint16_t m_applicationSeen = 0;
    std::int16_t m_lastSentControl = 0;
};

}  // namespace mixer
