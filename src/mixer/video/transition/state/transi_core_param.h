// The working data of one bank's transition, where the cores, the client, the tally and the bridges to the
// hardware meet. It gives checked access to the stored record, mirrors the bank settings that the transition
// needs, and notes every change as a flag for the next drive. Used under the video-object lock.
//
// Setters take the value first and the component last. One that returns a bool says whether the value
// changed. An index out of range changes nothing and reads as 0; for components, keyers and wipes it is also
// reported.
#pragma once

#include "mixer/core/messaging/keyword.h"
#include "mixer/video/bank/bank_values.h"
#include "mixer/video/transition/resources/resource_handler.h"
#include "mixer/video/transition/state/auto_transi.h"
#include "mixer/video/transition/state/check_plausibility.h"
#include "mixer/video/transition/state/transi_flags.h"
#include "mixer/video/transition/state/transi_keywords.h"
#include "mixer/video/transition/state/transi_state.h"

#include <initializer_list>
#include <memory>

namespace mixer {

// Declarations are enough here because the header names these classes only in pointers and
// references. A source file that calls into one of them has to include that class's own header.
class CMeColorCom;
class CMeCtrl;
class CMeCtrlCom;
class CMeExtKeyCom;
class CMeKeyCom;
class CMeWipeCom;
class CMiscDveCom;
class CVideoObject;
struct TransiColorKeyword;

// Not 0: the loop delay and the background swaps are traced on the console.
extern int delayTestPrint;

enum class EHwVersion
{
    Family = 0,
    Sd = 1,
    Hd = 2,
    HdKey4 = 3
};

// The ends of the fader's travel, as bits.
enum EFaderParam : std::uint8_t
{
    // FADER_UPPER and FADER_LOWER each have a bit of their own, so the two combined give 3, which
    // is FADER_BOTH. One byte can therefore hold any combination of ends.
    FADER_NO_EDGE = 0,
    FADER_UPPER = 1,
    FADER_LOWER = 2,
    FADER_BOTH = 3,
};

// How component amounts and keyers are routed.
namespace TransiArchitecture {
// The enumerators convert to the plain byte that SetArchitecture takes and GetArchitecture
// returns, while the namespace keeps such general names as Standard out of the rest of mixer. Each
// value occupies a separate bit.
enum Number : std::uint8_t
{
    Standard = 1,
    Initial = 2,  // until the first drive
    Extended = 4,
};
}  // namespace TransiArchitecture

class CTransiCoreParam
{
public:
    using CAutoTransi = mixer::CAutoTransi;

    // Where a transition via black stands.
    enum class EControlMachine
    {
        FirstPart = 0,
        AtBlack = 1,
        SecondPart = 2
    };

    // The two bytes belong together: they are set in one call of SetPreviewAutoAux and returned as
    // a copy, so a reader cannot change the stored pair through the result.
    struct PreviewAutoAux
    {
        std::uint8_t cd = 0;
        std::uint8_t aux = 0;  // 0: none
    };

    // Constructor and destructor have to be defined where Bridges is a complete type, because
    // m_bridges is a unique_ptr to a struct that is only declared here. Defaulting the destructor
    // in this header would not compile.
    CTransiCoreParam();
    ~CTransiCoreParam();
    // The object cannot be copied, as m_bridges has a single owner. A copy would also carry its
    // own set of flags while pointing at the same record, so a change noted in one would be missed
    // by the other.
    CTransiCoreParam(const CTransiCoreParam&) = delete;
    CTransiCoreParam& operator=(const CTransiCoreParam&) = delete;

    // Until a record has been bound, m_state is null. The inline accessors that go through it
    // dereference it without a test, so binding has to come before any of them is called.
    bool Init(_TCmdDestObj cmdDest, _TTransi* state);
    void ActuateMeInterface(CMeCtrl* meCtrl, _TCmdDestObj cmdDest, EHwVersion hw);
    // The part of Init that needs no other object.
    void BindState(_TTransi* state);

    CMeCtrlCom* GetMeInterface();
    CMiscDveCom* GetMiscInterface();
    CMeWipeCom* GetWipeInterface();
    CMeKeyCom* GetKeyInterface();
    CMeExtKeyCom* GetExtKeyInterface();
    CMeColorCom* GetColorInterface();
    // The handler is a member, so the pointer is never null and stays valid for as long as this
    // object lives. The same goes for the plausibility checker below.
    CResourceHandler* GetResourceHandler() { return &m_resourceHandler; }
    CCheckPlausibility* GetCheckPlausibility() { return &m_plausibility; }

    // Const covers only the pointer, not the record behind it. A caller can write through the
    // result, and such a write passes by the index checks and raises no flag.
    _TTransi* GetStatePointer() const { return m_state; }
    // This is the size of the record's type, known when compiling, so it can be asked without an
    // object and before any record is bound.
    static constexpr int GetStateSize() { return sizeof(_TTransi); }

    // ---- Change flags

    TBitArray_ceKwEnd& GetKwFlag() { return m_kwFlags; }
    // These accessors hand out the live sets rather than copies. A flag raised after the call
    // shows through a reference fetched earlier, and a change made through the reference counts
    // for everyone else.
    TBitArray_ceEnd& GetFlagArray() { return m_flags; }
    TBitArray_ceEndCtrl& GetFlagArrayCtrl() { return m_ctrlFlags; }
    TBitArray_ceMatteEventEnd& GetMatteFlagArray() { return m_matteEvents; }
    // Wipe 1 sits at index 0 and wipe 2 at index 1, so PerWipe must have room for at least two
    // entries. Take care with the accessors that have a wipe parameter, such as GetWipeBorderOn:
    // they use the number directly as an index, counted from 0.
    TBitArray_ceWipeFlagEnd& GetWipe1FlagArray() { return m_wipeFlags[0]; }
    TBitArray_ceWipeFlagEnd& GetWipe2FlagArray() { return m_wipeFlags[1]; }
    TBitArray_ceEventEnd& GetEventArray() { return m_events; }
    TBitArray_ceKeyEventEnd& GetKeyEventArray() { return m_keyEvents; }
    TBitArray_ceExtKeyEnd& GetExtKeyEventArray() { return m_extKeyEvents; }

    // The number goes straight to the bit array without the index checks that guard the component
    // arrays. It has to be an event of this very set: as all these parameters are plain int, an
    // event from another enumeration would compile.
    void SetEventFlag(int event) { m_events.Set(event); }
    void SetKeyEventFlag(int event) { m_keyEvents.Set(event); }
    void SetExtKeyEventFlag(int event) { m_extKeyEvents.Set(event); }
    void SetStatusFlagWipe1(int flag) { m_wipeFlags[0].Set(flag); }
    void SetStatusFlagWipe2(int flag) { m_wipeFlags[1].Set(flag); }
    // Only the number of the keyword is used, as its position in the set. Raising the same keyword
    // twice before a drive leaves one flag, not two.
    void SetFeedbackFlag(Keyword keyword) { m_kwFlags.Set(keyword.number); }
    void SetFeedbackFlags(std::initializer_list<Keyword> keywords);
    // The next drive sends everything again.
    void SetAllFlags();
    void SetAllVcAmountFlags();
    // Tells the wipe of that type that `comp` has reached its end and the pattern is free.
    void SetWipeEndFlags(int type, int comp, bool atEdge);

    // ---- Selection, transition value and amounts

    std::uint16_t GetNextTransition() const { return m_state->nTB; }
    // The component's bit alone.
    std::uint16_t GetNextTransition(int comp) const;
    // Comparing with 0 rather than 1 makes the answer independent of where the component's bit
    // stands in the word. A bad index reads as 0 and so counts as not selected.
    bool IsSelected(int comp) const { return GetNextTransition(comp) != 0; }
    void SetNextTransition(std::uint16_t bits);
    Amount GetTransition() const { return m_state->transition; }
    // Points into the record itself, in the stored Le form. A write through this address does not
    // pass through SetTransition, so whatever that setter does besides storing is left out.
    Le<Amount>* GetTransitionAddress() { return &m_state->transition; }
    void SetTransition(Amount value);

    // Gives access to all amounts at once and by reference, so writes through it bypass
    // SetCompAmount. The overload with an index returns a converted copy and is the one to use for
    // plain reading.
    PerComponent<Le<Amount>>& GetCompAmount() { return m_state->videoComponentAmount; }
    Amount GetCompAmount(int comp) const { return At(m_state->videoComponentAmount, comp); }
    void SetCompAmount(Amount amount, int comp);
    Amount GetCompAmountPrev(int comp) const { return At(m_state->videoComponentPrev, comp); }
    void SetCompAmountPrev(Amount amount, int comp, bool raise);
    // Whether such a change of an amount alters what is on air.
    static bool CheckTallyTrigger(Amount fromValue, Amount toValue);

    std::uint8_t GetType(int comp) const { return At(m_state->type, comp); }
    bool SetType(std::uint8_t type, int comp);
    // Switches a type off (true) or on, without any flag.
    bool DoToggle(int comp, std::uint8_t type);
    std::uint8_t GetTranDir(int comp) const { return At(m_state->transitionDirection, comp); }
    void SetTranDir(std::uint8_t direction, int comp);
    std::uint8_t GetTranPrevDir(int comp) const { return At(m_state->transPrevDir, comp); }
    // Only stores the value: Put raises no flag, so the change by itself does not announce
    // anything to the next drive. The other inline setters built directly on Put behave the same
    // way.
    void SetTranPrevDir(std::uint8_t direction, int comp) { Put(m_state->transPrevDir, comp, direction); }
    std::uint8_t GetCurve(int comp) const { return At(m_state->curves, comp); }
    // Replaces the curves of all components in one assignment. There is no index to check, no
    // comparison with the old values and no flag.
    void SetCurve(const PerComponent<std::uint8_t>& curves) { m_state->curves = curves; }

    // A component's on point: the transition value and the amount from which its present run is measured.
    Amount GetCompTransOn(int comp) const { return At(m_transOn, comp); }
    // Writes only the transition half of the on point; SetCompAmountOn writes the other half. If
    // just one is renewed, the run is measured from a pair that never existed together. SetOnPoint
    // takes both in one call.
    void SetCompTransOn(Amount value, int comp) { Put(m_transOn, comp, value); }
    Amount GetCompAmountOn(int comp) const { return At(m_amountOn, comp); }
    void SetCompAmountOn(Amount value, int comp) { Put(m_amountOn, comp, value); }
    void SetOnPoint(Amount transition, Amount amount, int comp);
    // Goes out and comes back in a transition via black although it is not selected.
    std::uint8_t GetCompFvFade(int comp) const { return At(m_fvFade, comp); }
    void SetCompFvFade(std::uint8_t on, int comp) { Put(m_fvFade, comp, on); }

    // The window of an additive mix.
    static Amount GetAddStart(int comp) { return comp == Comp::BgndA ? kAddMiddle : VC_AMOUNT_MIN; }
    // Background A has the window from kAddMiddle to VC_AMOUNT_MAX and background B the one from
    // VC_AMOUNT_MIN to kAddMiddle, so the two meet at 16383. Any other number, including one that
    // is no component, gets the full range, because nothing is looked up in an array.
    static Amount GetAddEnd(int comp) { return comp == Comp::BgndB ? kAddMiddle : VC_AMOUNT_MAX; }

    // ---- Fader

    Amount GetFaderPos() const { return m_faderPos; }
    void SetFaderPos(Amount position) { m_faderPos = position; }
    // 1 while the transition runs from the lower end to the upper.
    std::uint8_t GetFaderDir() const { return m_faderDir; }
    void SetFaderDir(std::uint8_t direction) { m_faderDir = direction; }
    // 1 while the fader drives the transition.
    std::uint8_t GetFaderStatus() const { return m_state->faderActive; }
    // The status is kept in the record, whereas the position, direction, edges and stroke count
    // are members of this object. Binding a record therefore brings a status with it, but none of
    // the others.
    void SetFaderStatus(std::uint8_t status) { m_state->faderActive = status; }
    std::uint8_t GetFaderEdge() const { return m_faderEdge; }
    void SetFaderEdge(EFaderParam edges, bool on);
    // The strokes that an inactive fader still has to make, 0 to 3.
    std::uint8_t GetFaderCount() const { return m_faderCount; }
    // A count outside the range is not clamped but dropped to 0: 3 stays 3, while 4 and -1 both
    // become 0, meaning that no stroke is left to make.
    void SetFaderCount(int count) { m_faderCount = count >= 0 && count <= kMaxFaderCount ? count : 0; }
    bool GetFirstFaderTouch() const { return m_firstFaderTouch; }
    void SetFirstFaderTouch(bool on) { m_firstFaderTouch = on; }

    // ---- Limit

    Amount GetLimit() const { return m_state->limit; }
    // Stores the limit without comparing it or raising a flag. Whether the limit applies is a
    // separate value, set with SetLimitFlag.
    void SetLimit(Amount limit) { m_state->limit = limit; }
    std::uint8_t GetLimitFlag() const { return m_state->limitOn; }
    void SetLimitFlag(std::uint8_t on);
    Amount GetLimitAmountMax(int comp) const { return At(m_limitAmountMax, comp); }
    void SetLimitAmountMax(Amount value, int comp) { Put(m_limitAmountMax, comp, value); }
    Amount GetLimitAmountMin(int comp) const { return At(m_limitAmountMin, comp); }
    void SetLimitAmountMin(Amount value, int comp) { Put(m_limitAmountMin, comp, value); }
    bool GetLimitOff() const { return m_limitOff; }
    void SetLimitOff(bool on) { m_limitOff = on; }
    bool GetLimitCut() const { return m_limitCut; }
    void SetLimitCut(bool on) { m_limitCut = on; }
    bool GetLimitBorderSet() const { return m_limitBorderSet; }
    void SetLimitBorderSet(bool on) { m_limitBorderSet = on; }

    // ---- Automatic transitions

    // Never null: a bad number gets a record that belongs to nothing.
    CAutoTransi* GetAutoTransi(int vc);
    PerComponent<Le<std::uint16_t>>& GetAutoTime() { return m_state->autoTime; }
    std::uint16_t GetAutoTime(int comp) const { return At(m_state->autoTime, comp); }
    std::uint16_t GetCountDown(int comp) const { return At(m_state->countdown, comp); }
    void SetCountDown(std::uint16_t frames, int comp) { Put(m_state->countdown, comp, frames); }
    bool GetAutoRun() const { return m_autoRun; }
    void SetAutoRun(bool on) { m_autoRun = on; }
    EComponentStatus GetAutoDir() const { return m_autoDir; }
    void SetAutoDir(EComponentStatus direction) { m_autoDir = direction; }
    // Counts the independent automatic transitions that are running.
    std::uint8_t GetDskAutoRun() const { return m_dskAutoRun; }
    void SetDskAutoRun(bool start, bool reset);
    bool GetDskWipeCut() const { return m_dskWipeCut; }
    void SetDskWipeCut(bool on) { m_dskWipeCut = on; }

    // ---- Via black

    std::array<std::uint8_t, 2>& GetMethod() { return m_state->method; }
    // Uses Within, so an index beyond the two entries reads as 0 and is not reported. The overload
    // without an index returns the record's own array, and writes through that bypass SetMethod.
    std::uint8_t GetMethod(int index) const { return Within(m_state->method, index); }
    void SetMethod(std::uint8_t method, int index);
    std::uint8_t GetVFadeBgnd() const { return m_state->vFadeVia; }
    void SetVFadeBgnd(std::uint8_t via);
    std::uint8_t GetBlackPresetPhase() const { return m_state->blackPsttPhase; }
    void SetBlackPresetPhase(std::uint8_t phase);
    // Disarms it, wherever it stands.
    void CancelViaBlack();
    // Takes the marks of the keys that an armed transition via black would take along.
    void DropFadeViaMarks();
    EControlMachine GetStateTransViaBlack() const { return m_stateTransViaBlack; }
    void SetStateTransViaBlack(EControlMachine state) { m_stateTransViaBlack = state; }

    // ---- Preview

    std::uint8_t GetTransitionPreview() const { return m_state->transitionPvw; }
    // A second name for GetTransitionPreview, not to be confused with GetTranPrevDir, which reads
    // the previous direction of a component.
    std::uint8_t GetTranPrev() const { return GetTransitionPreview(); }
    bool SetTransitionPreview(std::uint8_t on);
    // The record holds the mode as a plain number and the cast does not check it. A record with an
    // unknown number yields an EPvwMode that matches no enumerator, so a switch over the result
    // needs to cope with that.
    EPvwMode GetPreviewMode() const { return static_cast<EPvwMode>(m_state->thePvwMode); }
    void SetPreviewMode(EPvwMode mode);
    EPvwMode GetDefaultPreview() const { return m_defaultPreview; }
    void SetDefaultPreview(EPvwMode mode) { m_defaultPreview = mode; }
    // What comes back when the preview of an automatic key set-up ends.
    EPvwMode GetBackupPreviewMode() const { return m_backupPreviewMode; }
    void SetBackupPreviewMode(EPvwMode mode) { m_backupPreviewMode = mode; }
    bool GetPreviewAtsCompSet() const { return m_previewAtsCompSet; }
    void SetPreviewAtsCompSet(bool on) { m_previewAtsCompSet = on; }

    // ---- Keyers and layers

    std::uint8_t GetKeyerPri(int keyer) const { return At(m_state->keyPriority, keyer); }
    void SetKeyerPri(std::uint8_t priority, int keyer);
    std::uint8_t GetKeyerPriPrev(int keyer) const { return At(m_state->keyPriorityPrev, keyer); }
    void SetKeyerPriPrev(std::uint8_t priority, int keyer);
    // With `raise` for a caller that is going to change the list.
    KeyPriorities& GetKeyerPriList(bool raise);
    // The class cannot see what a caller does later through the returned reference. That is why
    // the need for a flag is stated at the moment the list is fetched and not when it is changed.
    KeyPriorities& GetKeyerPriPrevList(bool raise);
    std::uint8_t GetKeyPriActive() const { return m_state->keyPriorityActive; }
    bool SetKeyPriActive(bool on);
    std::uint8_t GetLayerMode() const { return m_state->layered; }
    void SetLayerMode(std::uint8_t on) { m_state->layered = on; }
    std::uint8_t GetNonLayerKey3() const { return m_state->nonLayeredKey3; }
    void SetNonLayerKey3(std::uint8_t on);
    std::uint8_t GetKey4NonReturn() const { return m_state->Key4NonReturn; }
    void SetKey4NonReturn(std::uint8_t on);
    std::uint8_t GetMerloMultiMixMode() const { return m_state->MerloMultiMixMode; }
    void SetMerloMultiMixMode(std::uint8_t on);
    std::uint8_t GetArchitecture() const { return m_state->Architecture; }
    void SetArchitecture(std::uint8_t architecture);

    // ---- Offsets

    const PerComponent<_TTransiOffset>& GetOffsetStart() const { return m_state->transOffset; }
    Amount GetOffsetStart(int comp) const { return At(m_state->transOffset, comp).start; }
    Amount GetOffsetEnd(int comp) const { return At(m_state->transOffset, comp).end; }
    void SetOffsetStart(const PerComponent<_TTransiOffset>& windows);
    // Keeps the other end of the window and hands both to SetOffset. With a window from 1000 to
    // 5000, a new start of 2000 results in a call with {2000, 5000}. To move both ends, call
    // SetOffset once, or a window of new start and old end exists in between. A bad index is
    // already reported while the other end is read.
    void SetOffsetStart(Amount start, int comp) { SetOffset({start, GetOffsetEnd(comp)}, comp); }
    void SetOffsetEnd(Amount end, int comp) { SetOffset({GetOffsetStart(comp), end}, comp); }
    void SetOffset(_TTransiOffset window, int comp);

    const PerComponent<_TTransiOffset>& GetOffsetStartOffline() const { return m_state->transOffsetOffline; }
    Amount GetOffsetStartOffline(int comp) const { return At(m_state->transOffsetOffline, comp).start; }
    Amount GetOffsetEndOffline(int comp) const { return At(m_state->transOffsetOffline, comp).end; }
    void SetOffsetStartOffline(const PerComponent<_TTransiOffset>& windows);
    void SetOffsetStartOffline(Amount start, int comp)
    {
        // Works like its counterpart for the live window, but reads and writes transOffsetOffline
        // only. The other end must come from the offline window too, or the two windows would get
        // mixed.
        SetOffsetOffline({start, GetOffsetEndOffline(comp)}, comp);
    }
    void SetOffsetEndOffline(Amount end, int comp)
    {
        SetOffsetOffline({GetOffsetStartOffline(comp), end}, comp);
    }
    void SetOffsetOffline(_TTransiOffset window, int comp);

    std::uint8_t GetOffsetActivate() const { return m_state->offsetActivate; }
    void SetOffsetActivate(std::uint8_t on) { m_state->offsetActivate = on; }
    std::uint8_t GetOffsetDirection() const { return m_state->offsetDirection; }
    void SetOffsetDirection(std::uint8_t reversed);
    std::uint8_t GetOffsetReverse() const { return m_state->offsetReverse; }
    void SetOffsetReverse(std::uint8_t on);
    std::uint8_t GetOffsetNReverse() const { return m_state->offsetNReverse; }
    void SetOffsetNReverse(std::uint8_t on) { m_state->offsetNReverse = on; }
    // The wipe has been told that it is at its end.
    std::uint8_t GetReachOffsetEnd(int wipe) const { return At(m_reachOffsetEnd, wipe); }
    void SetReachOffsetEnd(std::uint8_t on, int wipe) { Put(m_reachOffsetEnd, wipe, on); }

    // ---- Effects

    std::uint8_t GetFxComponent(int comp) const { return At(m_state->FxComponenten, comp); }
    bool SetFxComponent(std::uint8_t value, int comp, bool raiseEvent);
    void SetFxComponent(std::uint8_t value);  // of all components
    // Can be read but not set from outside: the class offers no setter, so the mark changes only
    // through the class's own methods.
    bool GetFxComponentNew() const { return m_fxComponentNew; }
    bool GetFxDisable() const { return m_fxDisable; }
    void SetFxDisable(bool on) { m_fxDisable = on; }
    // The operator's switch, and whether the loop is really closed.
    std::uint8_t GetLoop() const { return m_state->loop; }
    void SetLoop(bool on);
    bool GetLoopOn() const { return m_loopOn; }
    bool SetLoopOn(bool on);
    bool GetDelayInactive() const { return m_delayInactive; }
    void SetDelayInactive(bool on) { m_delayInactive = on; }
    bool GetDvxSend() const { return m_dvxSend; }
    void SetDvxSend(bool on);
    std::uint8_t GetBgndDveDefault() const { return m_state->bgndDveDefault; }
    bool SetBgndDveDefault(std::uint8_t value);
    const std::array<std::uint8_t, KEY_COUNT>& GetVovOn() const { return m_vovOn; }
    std::uint8_t GetVovOn(int keyer) const { return Within(m_vovOn, keyer); }
    void SetVovOn(int keyer, std::uint8_t on, bool raise);
    const std::array<std::uint8_t, KEY_COUNT>& GetEventVovOn() const { return m_eventVovOn; }
    std::uint8_t GetEventVovOn(int keyer) const { return Within(m_eventVovOn, keyer); }
    // The keyer is the index, from 0 to KEY_COUNT - 1, and also the distance from
    // CtrlFlag::EventVovOn: keyer 2 raises EventVovOn + 2. CtrlFlag therefore needs KEY_COUNT
    // consecutive numbers from there on, in the order of the keyers.
    bool SetEventVovOn(int keyer, std::uint8_t on)
    {
        return Mirror(m_eventVovOn, keyer, on, CtrlFlag::EventVovOn);
    }
    // Whether the bank has what that transition type needs.
    bool ExistResource(int type) const;
    bool CheckDveResource() const { return m_resourceHandler.IsSelected(); }

    // ---- Misc functions

    std::array<std::uint8_t, kMiscSets>& GetMiscFunction() { return m_state->miscFct; }
    std::uint8_t GetMiscFunction(int index) const;
    // Out of range, both fall back to the first entry of the first set.
    std::uint8_t* GetMiscFunctionExt(int miscIndex, int entry) const;
    // Returns a copy where GetMiscFunctionExt returns a pointer into the record. Because of the
    // fallback, a result for a bad set or entry cannot be told from a real one.
    std::uint8_t GetMiscFunctionExtension(int set, int entry) const;
    void SetMiscFunctionExt(int set, int entry, std::uint8_t function);
    std::uint8_t GetMiscForward(int index) const;
    void SetMiscForward(std::uint8_t forward, int index);

    // ---- Colour

    int GetColor(const TransiColorKeyword& row) const;
    // The row tells which colour value is meant, so one pair of functions serves them all. The
    // value travels as int, which holds both the byte and the 16-bit fields that the getters below
    // read.
    bool SetColor(const TransiColorKeyword& row, int value);
    std::uint8_t GetColorWashLimitOn() const { return m_state->washLimitOn; }
    std::uint8_t GetColorWashFloating() const { return m_state->floating; }
    std::int16_t GetColorWashSoftness() const { return m_state->soft; }
    std::int16_t GetColorWashPosition() const { return m_state->size; }
    std::int16_t GetColorWashOffset() const { return m_state->offset; }
    std::int16_t GetColorBorderWidth() const { return m_state->borderWith; }
    std::uint8_t GetColorBorderOn() const { return m_state->borderOn; }
    std::int16_t GetColorSymmetry() const { return m_state->symmetrie; }
    std::uint8_t GetColorDirection() const { return m_state->direction; }
    std::uint8_t GetColorFlipFlop() const { return m_state->directionFlipFlop; }
    std::uint8_t GetColorPatternSource() const { return m_state->patternSource; }
    std::int16_t GetColorPatternSoftness() const { return m_state->patternSoftness; }
    std::uint8_t GetColorPatternSoftnessOn() const { return m_state->patternSoftnessOn; }
    std::uint8_t GetColorBorder1Source() const { return m_state->borderMatteSrc1; }
    std::uint8_t GetColorBorder2Source() const { return m_state->borderMatteSrc2; }

    // ---- Swapping, recalling and driving

    std::uint8_t GetPgmPstSwap() const { return m_state->pgmPstSwapped; }
    // Ignored during transition preview.
    void SetPgmPstSwap(std::uint8_t swapped);
    // A swap that waits for the effect device.
    bool GetDveSwapPgmPst() const { return m_dveSwapPgmPst; }
    void SetDveSwapPgmPst(bool pending) { m_dveSwapPgmPst = pending; }
    // False while the transition itself changes the program crosspoint.
    bool GetAllowedToAbort() const { return m_allowedToAbort; }
    void SetAllowedToAbort(bool on) { m_allowedToAbort = on; }
    void SetInterpolateBitfield(std::uint8_t bits, int shift);
    // The background, 1 or 2, whose effect amount is due once the loop is on; 0 for none.
    int GetInterpolate() const { return m_interpolate; }
    void SetInterpolate(int background) { m_interpolate = background; }
    bool GetMemoInterpolation() const { return m_memoInterpolation; }
    void SetMemoInterpolation(bool on) { m_memoInterpolation = on; }
    bool GetRecallCalled() const { return m_recallCalled; }
    void SetRecallCalled(bool on) { m_recallCalled = on; }
    bool GetAmountForAllComponentsDone() const { return m_amountForAllComponentsDone; }
    void SetAmountForAllComponentsDone(bool on) { m_amountForAllComponentsDone = on; }
    // An amount has just swapped the backgrounds, and the next amount keyword is its other half.
    bool& GetPgmAmount() { return m_pgmAmount; }
    // Has no public getter: the mark can be set from outside but is evaluated only inside the
    // class. It starts as true.
    void SetTheResetIsHistory(bool on) { m_theResetIsHistory = on; }
    // False until the first full drive.
    bool GetDriveAllowed() const { return m_driveAllowed; }
    void SetDriveAllowed(bool on) { m_driveAllowed = on; }

    // ---- The frame's options

    bool GetKey4Option() const { return m_key4Option; }
    // Static and constant, with no member behind it. Code that asks for the options of keys 4 and
    // 5 can treat both alike, but this one never depends on the frame.
    static bool GetKey5Option() { return true; }
    std::uint8_t GetDskOption() const { return m_dskOption; }
    void SetDskOption(std::uint8_t option) { m_dskOption = option; }
    bool GetHalfMeOption() const { return m_halfMeOption; }
    void SetHalfMeOption(bool on) { m_halfMeOption = on; }
    // Null until one has been found, and there is no setter for it. The crosspoint object below
    // likewise starts as null, so test either pointer before using it.
    CVideoObject* GetAudioSwitcher() const { return m_audioSwitcher; }
    CVideoObject* GetCrspObject() const { return m_crspObject; }
    void SetCrspObject(CVideoObject* crossbar) { m_crspObject = crossbar; }

    // ---- Mirrored from the bank's options, wipes and keyers

    bool GetDskOptionEnable() const { return m_dskOptionEnable; }
    void SetDskOptionEnable(bool on) { m_dskOptionEnable = on; }
    EHalfMeCouple GetHalfMeCoupledMode() const { return m_halfMeCoupledMode; }
    void SetHalfMeCoupledMode(EHalfMeCouple mode);
    std::uint8_t GetHalfMeCoupledTo() const { return m_halfMeCoupledTo; }
    void SetHalfMeCoupledTo(std::uint8_t bank);
    // The frame has a half bank, and it is coupled in that mode.
    bool IsHalfMeCoupled(EHalfMeCouple mode) const;

    std::uint8_t GetWipeBorderOn(int wipe) const { return At(m_wipeBorderOn, wipe); }
    // Here the wipe comes first and the value second, unlike in the component setters above. Both
    // arguments are integers, so a call with the two swapped still compiles.
    bool SetWipeBorderOn(int wipe, std::uint8_t on);
    std::uint8_t GetWipeVideoInBorderOn(int wipe) const { return At(m_wipeVideoInBorderOn, wipe); }
    bool SetWipeVideoInBorderOn(int wipe, std::uint8_t on);
    std::uint8_t GetWipeBorderPolarity(int wipe) const { return At(m_wipeBorderPolarity, wipe); }
    bool SetWipeBorderPolarity(int wipe, std::uint8_t negative);
    std::uint8_t GetWipeDirection(int wipe) const { return At(m_wipeDirection, wipe); }
    bool SetWipeDirection(int wipe, std::uint8_t direction);

    // The table ends at Comp::Key4. Within lets a higher component or a negative number read as 0
    // without a report, so the result alone does not show whether the component has a key mode at
    // all.
    int GetKeyMode(int comp) const { return Within(m_keyMode, comp); }
    bool SetKeyMode(int comp, int mode) { return Mirror(m_keyMode, comp, mode, CtrlFlag::KeyMode); }
    // Only the fill half can be read back through the interface. A bad index yields a default
    // CSynthKey and thus a fill of 0.
    std::uint8_t GetSyntheticKeyFill(int comp) const { return Within(m_syntheticKey, comp).fill; }
    bool SetSyntheticKey(int comp, std::uint8_t fill, std::uint8_t key);

    PreviewAutoAux GetPreviewAutoAux() const { return m_previewAutoAux; }
    void SetPreviewAutoAux(std::uint8_t cd, std::uint8_t aux);
    std::uint8_t GetPermKeyPreview() const { return m_permKeyPreview; }
    // The byte is compared and flagged as a whole. A change in a single bit raises the one flag,
    // which does not tell which bit it was; the reader has to take the complete value.
    bool SetPermKeyPreview(std::uint8_t keyers)
    {
        return Mirror(m_permKeyPreview, keyers, CtrlFlag::PermKeyPreview);
    }
    std::uint8_t GetMiscFxSend() const { return m_miscFxSend; }
    bool SetMiscFxSend(std::uint8_t on) { return Mirror(m_miscFxSend, on, CtrlFlag::MiscFxSend); }
    // Three bits for each bank, picked from the frame's two words of one bit for each output.
    std::uint32_t GetVIntervalBlack() const { return m_vIntervalBlack; }
    bool SetVIntervalBlack(std::uint32_t low, std::uint32_t high);
    std::uint8_t GetPgmConnector() const { return m_pgmConnector; }
    bool SetPgmConnector(std::uint8_t value) { return Mirror(m_pgmConnector, value, CtrlFlag::PgmConnector); }
    std::uint8_t GetReplaceAsync() const { return m_replaceAsync; }
    bool SetReplaceAsync(std::uint8_t on) { return Mirror(m_replaceAsync, on, CtrlFlag::ReplaceAsync); }
    std::uint8_t GetLookAhead() const { return m_lookAhead; }
    bool SetLookAhead(std::uint8_t value) { return Mirror(m_lookAhead, value, CtrlFlag::LookAhead); }
    std::uint8_t GetCleanFeed(int feed) const { return Within(m_cleanFeed, feed); }
    // The feed, 0 to 3, selects both the entry and the flag: a new layer for feed 2 is stored in
    // m_cleanFeed[2] and raises CtrlFlag::CleanFeed + 2. Feed 4 stores nothing, raises nothing and
    // returns false.
    bool SetCleanFeed(std::uint8_t layer, int feed)
    {
        return Mirror(m_cleanFeed, feed, layer, CtrlFlag::CleanFeed);
    }
    std::uint8_t GetOutputConfig(int output) const { return Within(m_outputConfig, output); }
    bool SetOutputConfig(int output, std::uint8_t function);
    // Which buses fire their sources' triggers: one bit for both backgrounds, then one for each keyer.
    std::uint8_t GetBusEnableFlags() const { return m_busEnableFlags; }
    // Answers for one component, while the overload without an argument returns the complete byte.
    // As the backgrounds share a bit, the two cannot be enabled separately.
    bool GetBusEnableFlags(int comp) const;
    void SetBusEnableFlags(std::uint8_t flags) { m_busEnableFlags = flags; }
    // No value is stored that a new one could be compared with, so each call raises the flag, even
    // if nothing has changed since the last one.
    void SetProcAsyncStatus() { m_ctrlFlags.Set(CtrlFlag::AsyncStatus); }

private:
    static constexpr Amount kAddMiddle = 16383;
    static constexpr int kMaxFaderCount = 3;
    static constexpr int kCleanFeeds = 4;

    // Defined with the implementation, so that this header needs no more than the names of the
    // bridge classes and its users do not depend on their headers.
    struct Bridges;

    struct CSynthKey
    {
        std::uint8_t fill = 0;
        std::uint8_t key = 0;

        // Compares both halves, so {1, 2} and {1, 3} are different although the fill is the same.
        // A change of the key alone thus counts as a change of the pair.
        bool operator==(const CSynthKey&) const = default;
    };

    template <typename T>
    using PerWipe = std::array<T, ceWipeNum>;
    // Key4 is the highest index used, and an array needs one entry more than its highest index.
    // Without the + 1, Key4 itself would fall outside.
    template <typename T>
    using PerBus = std::array<T, Comp::Key4 + 1>;

    // Receives the size of the array and not the bad position, so the size is all a report can
    // tell about the access. It is no template and serves arrays of every type.
    static void ReportBadIndex(std::size_t size);

    static bool IsIndex(int pos, std::size_t size)
    {
        // The cast lets one comparison cover both ends of the range. A negative position becomes a
        // huge unsigned number, -1 the largest of all, and fails the test just as a position equal
        // to the size does.
        if (static_cast<std::size_t>(pos) < size) [[likely]] {
            return true;
        }
        ReportBadIndex(size);
        return false;
    }

    // Returns a copy, so the result cannot be used to change the array. T{} gives 0 for numbers
    // and a default object for structs, which is why GetOffsetStart can take .start from the
    // result even for a bad index.
    template <typename T, std::size_t N>
    static T At(const std::array<T, N>& array, int pos)
    {
        return IsIndex(pos, N) ? array[pos] : T{};
    }

    // Value is a parameter of its own so that a plain number can go into an element of another
    // type, such as an Amount into Le<Amount>. If T stood for both, the compiler would deduce two
    // different types and reject the call.
    template <typename T, std::size_t N, typename Value>
    static void Put(std::array<T, N>& array, int pos, Value value)
    {
        if (IsIndex(pos, N)) {
            array[pos] = value;
        }
    }

    // At without the report.
    template <typename T, std::size_t N>
    static T Within(const std::array<T, N>& array, int pos)
    {
        // Makes the same unsigned comparison as IsIndex but stays silent, for indexes where a
        // number outside the table may be an ordinary question.
        return static_cast<std::size_t>(pos) < N ? array[pos] : T{};
    }

    template <typename T>
    bool Mirror(T& member, T value, int ctrlFlag)
    {
        // The comparison comes before the store, since afterwards the old value is gone. It keeps
        // a bank setting that is reported again unchanged from causing another flag and another
        // transmission.
        if (member == value) {
            return false;
        }
        member = value;
        m_ctrlFlags.Set(ctrlFlag);
        return true;
    }

    template <typename T, std::size_t N>
    bool Mirror(std::array<T, N>& array, int pos, T value, int firstCtrlFlag)
    {
        // The bounds test has to stand on the left: && evaluates array[pos] only after it has
        // passed. False can mean either an unchanged value or a bad position. The inner call has
        // three arguments and so reaches the overload for single values.
        return static_cast<std::size_t>(pos) < N && Mirror(array[pos], value, firstCtrlFlag + pos);
    }

    bool Announce(std::uint8_t& member, std::uint8_t value, TransiKeyword keyword);
    void ReadOptions(std::uint8_t bank);
    void RaiseWipeFlags(int type, int comp, Amount amount);
    bool IsWipeAtRest(int type) const;
    void RaiseVovFxEvent(int comp);

    // Declared first, so it is constructed before the resource handler and the plausibility
    // checker and destroyed after them. Moving it changes that order.
    std::unique_ptr<Bridges> m_bridges;
    CResourceHandler m_resourceHandler;
    CCheckPlausibility m_plausibility;
    _TTransi* m_state = nullptr;

    TBitArray_ceKwEnd m_kwFlags;
    TBitArray_ceEnd m_flags;
    TBitArray_ceEndCtrl m_ctrlFlags;
    TBitArray_ceMatteEventEnd m_matteEvents;
    PerWipe<TBitArray_ceWipeFlagEnd> m_wipeFlags;
    TBitArray_ceEventEnd m_events;
    TBitArray_ceKeyEventEnd m_keyEvents;
    TBitArray_ceExtKeyEnd m_extKeyEvents;

    // The braces set every element to 0. Without them a std::array of plain integers, as many of
    // the members below are, would start with indeterminate values.
    PerComponent<Amount> m_transOn{};
    PerComponent<Amount> m_amountOn{};
    PerComponent<std::uint8_t> m_fvFade{};
    // Both ends start at 0, so until they are set a component's limit range consists of the single
    // value 0, not of the full travel.
    PerComponent<Amount> m_limitAmountMin{};
    PerComponent<Amount> m_limitAmountMax{};
    PerComponent<CAutoTransi> m_autoTransi{};
    // What GetAutoTransi hands out for a bad number. Callers can read and write through the
    // pointer without a null test, and no real component is touched. All bad numbers share this
    // one object, so its content means nothing.
    CAutoTransi m_strayAutoTransi;
    PerWipe<std::uint8_t> m_reachOffsetEnd{};

    Amount m_faderPos = 0;
    std::uint8_t m_faderDir = 1;
    std::uint8_t m_faderEdge = FADER_NO_EDGE;
    std::uint8_t m_faderCount = 0;
    bool m_firstFaderTouch = true;
    bool m_limitOff = false;
    bool m_limitCut = false;
    bool m_limitBorderSet = false;
    bool m_autoRun = false;
    EComponentStatus m_autoDir = COMP_FADE_OUT;
    std::uint8_t m_dskAutoRun = 0;
    bool m_dskWipeCut = false;
    EControlMachine m_stateTransViaBlack = EControlMachine::FirstPart;
    EPvwMode m_defaultPreview = PVW_AUTOMATIC;
    EPvwMode m_backupPreviewMode = PVW_AUTOMATIC;
    bool m_previewAtsCompSet = false;
    bool m_fxComponentNew = false;
    bool m_fxDisable = false;
    // Starts as false whatever the record says in its loop field. The two can differ, so code that
    // depends on the signal path must ask GetLoopOn and not GetLoop.
    bool m_loopOn = false;
    bool m_delayInactive = false;
    bool m_dvxSend = false;
    bool m_dveSwapPgmPst = false;
    bool m_allowedToAbort = true;
    int m_interpolate = 0;
    bool m_memoInterpolation = false;
    bool m_recallCalled = false;
    bool m_amountForAllComponentsDone = false;
    // Handed out by reference through GetPgmAmount, so the code that acts on the mark can also
    // clear it in place. There is no separate setter.
    bool m_pgmAmount = false;
    bool m_theResetIsHistory = true;
    bool m_driveAllowed = false;

    bool m_key4Option = false;
    std::uint8_t m_dskOption = kNoDskOption;
    bool m_halfMeOption = false;
    CVideoObject* m_audioSwitcher = nullptr;
    CVideoObject* m_crspObject = nullptr;

    bool m_dskOptionEnable = false;
    EHalfMeCouple m_halfMeCoupledMode = HALF_ME_NONE;
    std::uint8_t m_halfMeCoupledTo = 0;
    PerWipe<std::uint8_t> m_wipeBorderOn{};
    PerWipe<std::uint8_t> m_wipeVideoInBorderOn{};
    PerWipe<std::uint8_t> m_wipeBorderPolarity{};
    PerWipe<std::uint8_t> m_wipeDirection{};
    std::array<std::uint8_t, KEY_COUNT> m_vovOn{};
    // Starts at 0, so a first report of 0 through Mirror counts as unchanged and raises no flag.
    // The same holds for the key modes and for the single bytes below that are set through Mirror.
    std::array<std::uint8_t, KEY_COUNT> m_eventVovOn{};
    PerBus<int> m_keyMode{};
    PerBus<CSynthKey> m_syntheticKey{};
    PreviewAutoAux m_previewAutoAux;
    std::uint8_t m_permKeyPreview = 0;
    std::uint8_t m_miscFxSend = 0;
    std::uint32_t m_vIntervalBlack = 0;
    std::uint8_t m_pgmConnector = 0;
    std::uint8_t m_replaceAsync = 0;
    std::uint8_t m_lookAhead = 0;
    std::array<std::uint8_t, kCleanFeeds> m_cleanFeed{};
    std::array<std::uint8_t, eOutMax> m_outputConfig{};
    std::uint8_t m_busEnableFlags = 0;
};

}  // namespace mixer
