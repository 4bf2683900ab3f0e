// The two background buses of a bank: program, which is on air, and preset, which the next transition brings
// there. A selection is validated, waits for pre-roll and for the dominant field, and then reaches the
// crosspoint together with the source's colour correction. Everything runs under the video-object lock,
// except MakeTally, which only reads.
#pragma once

#include "mixer/application/settings/crossbar_ifc.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/core/scheduling/command_delay.h"
#include "mixer/video/bank/me_couple_base.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/buses/crossbar_driver.h"
#include "mixer/video/buses/schedule_delay.h"
#include "mixer/video/buses/single_bus.h"
#include "mixer/video/picture/correction/correction_buses.h"
#include "mixer/video/sources/correction_records.h"

#include <optional>

namespace mixer {

class CBusCorrection;
class CRgbBusCorrection;
class CTransi;
struct SourceOptions;
struct TAppMeMisc;
struct TAppSet;

struct _TCrsbar
{
    // Not 0: a recall of that kind of memory leaves the bus alone.
    struct MemoHold
    {
        std::uint8_t bank = 0;
        std::uint8_t master = 0;
    };

    // Program, then preset. The sources are kept as selected: a virtual input is not resolved.
    std::array<_TVideoInputNumber, 2> source{};
    std::array<std::uint8_t, 4> reserved1{};
    std::array<MemoHold, 2> memoHold{};
    std::array<std::uint8_t, 4> reserved2{};
};
static_assert(Record<_TCrsbar> && sizeof(_TCrsbar) == 20 && offsetof(_TCrsbar, memoHold) == 12);

class CCrossbar : public CVideoObject, public CBusMaster, public CMeCoupleBase, public CCrossbarIfc
{
public:
    // A bit of a memory recall's options: the memory's hold flags are recalled too.
    static constexpr std::uint16_t kRecallHolds = 0x04;

    CCrossbar();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool CheckStateDataConsistence(bool correct) override;
    // Waits for the end of the transition's background delay, if one is running.
    void DriveState() override;
    void DriveStateDelayed() { DriveState(); }
    void ParseMessage(CVideoObjectMsg& msg) override;
    void* GetInterface(int number) override;
    void MakeTally(int colour, std::uint8_t keyword) override;
    bool OnShowState() override;

    _TVideoInputNumber GetPgmSource() const { return m_state->source[kProgram]; }
    _TVideoInputNumber GetPstSource() const { return m_state->source[kPreset]; }

    // Here a bus is named by its keyword.
    CBusMaster* GetBusMaster() override { return this; }
    _TVideoInputNumber GetVideoSource(std::uint8_t bus) const override
    {
        return m_state->source[SideOf(bus)];
    }
    void TriggerCrosspointEvent(std::uint8_t bus) const override { Announce(SideOf(bus)); }
    bool Recalled(std::uint8_t bus) const override;

    int SaveExtra(Block dst) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, 0); }
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int RecallExtraFrom(ByteSpan src, std::uint16_t options, _TCmdDestObj memory) override;
    void RecallExtraNotify(_TCmdDestObj memory) override;

    bool IsCoupledModeValid(std::uint8_t mode, std::uint8_t bank) override;

    void DriveSetProgram() { DriveBus(kProgram); }
    void DriveSetPreset() { DriveBus(kPreset); }
    // For the program bus, the preset bus or both; the bank's correction objects call these after a change.
    void DriveColCorrection(EColCorrBus bus);
    void DriveRgbBusCorrection(ERgbCorrBus bus);

    // Lists the inputs that must be pre-rolled for the source, and gives the time that takes, in ticks.
    std::uint8_t SearchForExecutionDelay(_TVideoInputNumber source, CScheduleDelay* list);

private:
    // Also the numbers of the two buses in events, in the bank timing and in the corrections.
    enum Side : int
    {
        kProgram,
        kPreset
    };
    static constexpr std::array kSides{kProgram, kPreset};

    struct Bus
    {
        CCommandDelay fieldDelay;
        EVideoInputNumber realInput = kBlackInput;  // what lies behind a virtual source
        bool hold = false;  // the panel holds the button down: no recall may change the bus
        bool recalled = false;
    };

    // The value of a program or preset message.
    struct Request
    {
        _TVideoInputNumber source;
        std::optional<bool> hold;
    };

    using MemoKind = std::uint8_t _TCrsbar::MemoHold::*;

    static const KeywordTable<CCrossbar> kwFuncCrsbar;

    static Side SideOf(std::uint8_t keyword) { return keyword == TALLY_PROGRAM_KW ? kProgram : kPreset; }
    static std::optional<Request> ReadRequest(const CVideoObjectMsg& msg);

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_state)); }
    void KwSetProgram(CVideoObjectMsg& msg) { HandleSource(msg, kProgram); }
    void KwSetPreset(CVideoObjectMsg& msg) { HandleSource(msg, kPreset); }
    void KwFillSource(CVideoObjectMsg& msg);
    void KwKeySource(CVideoObjectMsg& msg) { KwFillSource(msg); }
    void KwMemoPgmHold(CVideoObjectMsg& msg) { HandleMemoHold(msg, m_state->memoHold[kProgram]); }
    void KwMemoPstHold(CVideoObjectMsg& msg) { HandleMemoHold(msg, m_state->memoHold[kPreset]); }

    // Selecting a source.
    void HandleSource(CVideoObjectMsg& msg, Side side);
    bool IsDue(CVideoObjectMsg& msg, Side side, const Request& request);
    bool PreRollIsOver(CVideoObjectMsg& msg, const Request& request);
    void Switch(const CVideoObjectMsg& msg, Side side, _TVideoInputNumber value);
    void CheckSource(CVideoObjectMsg& msg, Side side);
    SourceOptions OptionsFor(const CVideoObjectMsg& msg, Side side) const;
    _TVideoInputNumber SourceAfter(const CVideoObjectMsg& msg, Side side, _TVideoInputNumber value) const;
    std::optional<_TVideoInputNumber> NewProgramSource(const CVideoObjectMsg& msg,
                                                       _TVideoInputNumber value) const;
    bool Accepts(Side side, _TVideoInputNumber source) const;
    void ActuateInput(Side side, _TVideoInputNumber source);
    void CheckOptionPpDskExtension();
    void ProcCrosspointChanged();
    void FollowWithKey3();

    // Driving.
    void DriveBus(Side side);
    void Announce(Side side) const;

    // Memories.
    MemoKind KindOf(_TCmdDestObj memory) const;
    void HandleMemoHold(CVideoObjectMsg& msg, _TCrsbar::MemoHold& hold);
    void SettleRecalledSources(const _TCrsbar& before, MemoKind kind);

    void SwapProgramPreset(bool drive);
    void UpdateInputCorrection(std::uint8_t cd, std::uint8_t co, CorrectionChange change);
    void AppSettingsChanged(std::uint16_t application, const TAppSet* settings, _TCmdDestObj meant);
    void MeSettingsChanged(int, int, const TAppMeMisc* settings);
    void LayeredOnChanged(bool drive, bool layered, bool nonLayeredKey3);
    void EvMemoRecallListener(RecallPhase phase);

    _TCrsbar m_unstored;  // stands in until Init, and for good if the state area has no room
    _TCrsbar* m_state = &m_unstored;
    std::optional<CCrossbarDriver> m_driver;
    std::array<Bus, 2> m_buses{Bus{CCommandDelay(this)}, Bus{CCommandDelay(this)}};

    CCommandDelay m_preRollDelay{this};
    CScheduleDelay m_preRollList;
    bool m_preRollEnabled = false;

    // While both are off, key 3 has no bus of its own and shows the program source.
    bool m_layeredOn = false;
    bool m_nonLayeredKey3 = true;

    CTransi* m_transi = nullptr;
    CBusCorrection* m_pcBusCorrection = nullptr;
    CRgbBusCorrection* m_pcRgbBusCorrection = nullptr;
};

// Null for a bank that has none.
CCrossbar* FindCrossbar(std::uint8_t bank);

}  // namespace mixer
