// An aux bus: an output of the frame that shows one source, independent of the banks. Panels select that
// source, unless a permanent input is in force. The bus can follow another bus (coupling), or be handed to an
// outside keyer or effects device (delegation); for the latter it carries further sources as effects streams.
// Everything runs under the video-object lock, except the tally's reads.
#pragma once

#include "mixer/application/settings/app_set.h"
#include "mixer/video/buses/aux_crosspoint_driver.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/buses/fx_stream.h"
#include "mixer/video/buses/single_bus.h"
#include "mixer/video/sources/correction_records.h"

#include <optional>
#include <string>

namespace mixer {

class CAuxBusCorrection;
class CDveTransiIfc;

struct TAuxCrspOperational
{
    _TColCorr busCorr;  // kept and answered only; the picture is corrected by the bus's correction object
    std::array<_TVideoInputNumber, 7> source{};  // the main source first
    std::uint8_t extNum = 0;                     // how many of them count
    std::array<std::uint8_t, 7> spare{};
};
static_assert(Record<TAuxCrspOperational> && sizeof(TAuxCrspOperational) == 48);
static_assert(offsetof(TAuxCrspOperational, source) == 12 && offsetof(TAuxCrspOperational, extNum) == 40);

struct TAuxCrspEnvironment
{
    static constexpr _TVideoInputNumber kNoPermanentInput = _TVideoInputNumber::FromPacked(0xFFFFFFFF);

    std::uint8_t OutputRound8 = 0;
    std::uint8_t bypass = 0;  // of the phaser
    std::array<std::uint8_t, 2> spare{};
    _TVideoInputNumber permanentInput = kNoPermanentInput;
};
static_assert(Record<TAuxCrspEnvironment> && sizeof(TAuxCrspEnvironment) == 8);

class CAuxCrosspoint : public CSingleBus
{
public:
    static constexpr std::size_t kMaxStreams = 6;

    CAuxCrosspoint();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void InitEnvironmentSettings() override;
    void InitApplicationSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;
    bool CheckStateDataConsistence(bool correct) override;
    void DriveEnvirAndAppli() override;
    void DriveState() override;
    void MakeTally(int colour, std::uint8_t keyword) override;
    bool OnShowState() override;

    int SaveExtra(Block dst) override;
    int CheckExtra(Block stored, bool init) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;

    _TVideoInputNumber getVideoSource() const { return ptAuxCrsp->source.front(); }
    // Black beyond the list.
    _TVideoInputNumber getVideoSourceExt(std::size_t index) const;
    std::uint8_t getVideoSourceNum() const { return static_cast<std::uint8_t>(Sources().size()); }

    _TVideoInputNumber GetVideoSource(std::uint8_t /*bus*/) const override { return getVideoSource(); }
    void TriggerCrosspointEvent(std::uint8_t /*bus*/) const override { ThrowTrigger(); }
    void ThrowTrigger() const;

    // Selections by other objects. They take effect at once, and not at all under a permanent input.
    void SetAuxCrsp(_TVideoInputNumber source);
    // With more than five further sources, only the main one is taken.
    void SetExtAuxCrsp(_TVideoInputNumber source, std::span<const _TVideoInputNumber> further);

    // For diagnosis: switches the crosspoint and leaves the state alone.
    int SwitchAux(std::uint8_t input) { return m_driver->DriveSwitchAux(input); }

    // The bus's correction object calls this after a change.
    void DriveColCorrection();

    // The object that holds the bus as one of its inputs; none when the bus is nobody's.
    _TCmdDestObj GetUser() const { return m_AssignedBus.object; }
    // Whether a permanent input holds the bus, which then passes it on to its user at every start.
    bool IsSourceLocked() const { return SourceLocked; }

    // Whether this bus follows that one, directly or through other aux buses.
    bool CoupledTo(TAuxCoupled bus) const;

    // Hands the bus to `user` as the input that its `keyword` selects, or takes it back if the user holds it
    // so. With `warn`, the operator is told about a coupling or another user that has to give way.
    // 1, or 0 for no user.
    virtual int AssignAuxBus(_TCmdDestObj user, std::uint8_t keyword, bool assign, bool warn,
                             bool dontPassTally);
    int AssignAuxBus(_TCmdDestObj user, std::uint8_t keyword, bool assign, bool warn) override
    {
        return AssignAuxBus(user, keyword, assign, warn, false);
    }
    // Makes aux bus `number` (0: none) the only one that `user` holds for `keyword`: any other that it holds
    // so goes back, and that one is handed to it unless it holds it already. For a user whose environment has
    // been put in place whole, and names its buses anew.
    static void HoldOnly(_TCmdDestObj user, std::uint8_t keyword, int number, bool dontPassTally);

private:
    struct Delegation
    {
        bool IsHeldBy(_TCmdDestObj user, std::uint8_t keyword) const
        {
            return object == user && keyw == keyword;
        }
        explicit operator bool() const { return object != _TCmdDestObj{}; }

        _TCmdDestObj object;
        std::uint8_t keyw = 0;
        bool dontPassTally = false;
    };

    // A switch of the followed bus, kept until the memory recall that caused it is through.
    struct DeferredChange
    {
        std::uint8_t cd = 0;
        std::uint8_t bus = 0;  // the co, or for a bank the number of the bus within it
        _TVideoInputNumber source;
    };

    // The sources of a list message.
    struct SourceList
    {
        std::array<_TVideoInputNumber, 7> source{};
        std::size_t count = 0;
    };

    enum class Streams
    {
        Release,  // the main source is shown as it is
        Use       // the bank chooses the output that carries it
    };

    // The couple mode in which a coupled bus takes no selection of its own.
    static constexpr std::uint8_t kFollowOnly = 1;

    static const KeywordTable<CAuxCrosspoint> kwFuncAuxCrsp;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override
    {
        CVideoObject::OnUnsupportedKeyword(msg);
    }
    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*ptAuxCrsp)); }

    // Settings and options.
    void TakeAppSettings(TAppSet& settings) override;
    void AnnounceEnvSettings(bool changed);
    void SysOptionsChanged();
    // Also makes the bus black if the frame does not have it.
    bool CheckOptionAuxOk();
    void KwOutputRound8(CVideoObjectMsg& msg);
    void KwBypass(CVideoObjectMsg& msg);

    // Selecting sources.
    _TVideoInputNumber& MainSource() { return ptAuxCrsp->source.front(); }
    std::span<_TVideoInputNumber> Sources() const;
    bool RefusesSelection();
    void KwSetAux(CVideoObjectMsg& msg);
    void KwSetExtAux(CVideoObjectMsg& msg);
    static std::optional<SourceList> ReadSourceList(const CVideoObjectMsg& msg);
    bool ApplySourceList(const CVideoObjectMsg& msg);
    int CheckSourceList(bool init);
    void KwPermanentInput(CVideoObjectMsg& msg);
    bool ApplyPermanentInput(const CVideoObjectMsg& msg);
    void EnforcePermanentInput();
    bool TakeMainSource(_TVideoInputNumber source);

    // Effects streams and driving.
    FxStreams StreamsInUse() { return FxStreams(m_streams).first(m_streamCount); }
    bool CheckInputStream(SourceList& list);
    void LoadStreams(std::span<const _TVideoInputNumber> sources, bool valid);
    void ReleaseStreams(CDveTransiIfc& bank);
    void DriveCrosspoint(Streams streams);
    void DriveSetAux(Streams streams);

    // Coupling.
    bool IsCoupled() const;
    void KwCoupledTo(CVideoObjectMsg& msg);
    void KwCoupleMode(CVideoObjectMsg& msg);
    static std::optional<TAuxCoupled> ParseCoupledToMsg(const CVideoObjectMsg& msg, TAuxCoupled current);
    bool ApplyCoupling(const CVideoObjectMsg& msg);
    bool RefuseLoop(TAuxCoupled target) const;
    int CheckCoupling(bool init);
    void EvMeCrosspointChangedListener(std::uint8_t cd, std::uint8_t bus, _TVideoInputNumber source);
    void EvAuxCrosspointChangedListener(std::uint8_t cd, std::uint8_t co, _TVideoInputNumber source);
    void EvMemoRecallListener(RecallPhase phase) override;
    void FollowExtendedSource(_TCmdDestObj changed, _TVideoInputNumber source);
    void Follow(_TVideoInputNumber source);
    void CatchUpAfterRecall();
    bool SubstituteSource(_TVideoInputNumber& source) const;

    // Delegation.
    void KwAuxBusRange(CVideoObjectMsg& msg);
    void DveBusActuate();
    void Delegate(const Delegation& delegation, bool warn);
    void WarnOfUncoupling() const;
    void WarnOfTakeover(const Delegation& previous) const;
    void WarnOfDelegation() const;
    void Warn(const std::string& text) const;

    // Title area and centre cross.
    void KwTitleOn(CVideoObjectMsg& msg);
    void KwTitleDefault(CVideoObjectMsg& msg);
    void KwTitleLeft(CVideoObjectMsg& msg);
    void KwTitleRight(CVideoObjectMsg& msg);
    void KwTitleTop(CVideoObjectMsg& msg);
    void KwTitleBottom(CVideoObjectMsg& msg);
    void KwCenterCrossOn(CVideoObjectMsg& msg);
    void KwCenterCrossDefault(CVideoObjectMsg& msg);
    void KwCenterCrossHPos(CVideoObjectMsg& msg);
    void KwCenterCrossVPos(CVideoObjectMsg& msg);
    void HandleTitleEdge(CVideoObjectMsg& msg, Le<std::int16_t>& edge, int def);
    void DetermineTitlePos(AuxKeyword moved);
    void PushEdge(Le<std::int16_t>& moved, Le<std::int16_t>& opposite, int distance, AuxKeyword keyword);
    void DriveTitle();
    void DriveCenterCross();
    void SetVideoStandard(bool drive);

    // Colour correction.
    void KwCorrBrightness(CVideoObjectMsg& msg);
    void KwCorrContrast(CVideoObjectMsg& msg);
    void KwCorrSaturation(CVideoObjectMsg& msg);
    void KwCorrBalance(CVideoObjectMsg& msg);
    void KwCorrOff(CVideoObjectMsg& msg);
    void KwCorrReset(CVideoObjectMsg& msg) { HandleCommand(msg, {}); }
    bool BindCorrection();
    void InputCorrChanged(std::uint8_t cd, std::uint8_t co, CorrectionChange change);

    // These stand in until the real records are known, and for good if there is no room for those.
    TAuxCrspOperational m_unstored;
    TAuxCrspApplication m_unstoredApp;
    TAuxCrspEnvironment m_unstoredEnv;
    TAuxCrspOperational* ptAuxCrsp = &m_unstored;
    TAuxCrspApplication* ptAuxCrspApp = &m_unstoredApp;
    TAuxCrspEnvironment* ptAuxCrspEnv = &m_unstoredEnv;

    std::optional<CAuxCrosspointDriver> m_driver;
    std::size_t m_indexInTAppset = 0;
    bool m_auxOptionAvailable = true;
    bool m_auxCorrAvailable = true;
    bool m_banksHaveFxLinks = false;  // the frame type: the banks route effects streams themselves

    bool SourceLocked = false;  // by a permanent input
    bool m_driving = false;     // keeps a chain of couplings from coming back to this bus
    Delegation m_AssignedBus;

    std::array<CFxStream, kMaxStreams> m_streams;
    std::size_t m_streamCount = 0;

    RecallPhase m_recallPhase = RecallPhase::Idle;
    std::optional<DeferredChange> m_deferredBankChange;
    std::optional<DeferredChange> m_deferredAuxChange;

    CAuxBusCorrection* m_pcAuxBusCorrection = nullptr;
};

// Null unless the number is 1 to 48.
CAuxCrosspoint* FindAuxBus(int number);

}  // namespace mixer
