// The transition for under-monitor displays and on the console.
#include "mixer/video/transition/object/transi.h"

#include "mixer/video/transition/object/umd_transi_status.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

using Status = _TUmdTransiStatus;

// The look-ahead setting that leaves the choice to the preview mode.
constexpr std::uint8_t kLookAheadAutomatic = 2;

// The external keyers are not part of transition preview, so their own values stand.
std::uint8_t StateOnAir(const _TTransi& state, int comp)
{
    // In transition preview the components it holds have their true position in the saved preview
    // values, while the running amounts show the rehearsal. Amounts and directions must come from
    // the same side, or position and direction would not match.
    const bool previewing = state.transitionPvw != 0 && Comp::IsHeldByPreview(comp);
    const auto& amounts = previewing ? state.videoComponentPrev : state.videoComponentAmount;
    const auto& directions = previewing ? state.transPrevDir : state.transitionDirection;
    const bool selected = (state.nTB & Comp::Bit(comp)) != 0;
    // A component also counts as moving if it is selected and the transition as a whole has left
    // its start, even while its own amount rests at an end. With its own amount at the minimum and
    // Whole one step above it, the result is kMoving.
    if (!AtEdgeUnipolar12(amounts[comp]) || (selected && amounts[Comp::Whole] > VC_AMOUNT_MIN)) {
        return Status::kMoving;
    }
    // At rest, the direction tells where the next move would go: a component that would fade out
    // is on now.
    return directions[comp] == TransDir::FadeOut ? Status::kOn : Status::kOff;
}

}  // namespace

// Collects one snapshot for the displays from three places: the engine, the resource handler and
// the stored state.
void CTransi::GetUmdStatusData(_TUmdTransiStatus* status)
{
    // Returns without touching *status, so the caller keeps whatever it held before.
    // GetUmdComponentState answers kOff in the same situation.
    if (!m_param.GetDriveAllowed()) {
        return;
    }
    const CResourceHandler& resources = *m_param.GetResourceHandler();
    // The look-ahead setting replaces the preview mode only if that mode is automatic and the
    // setting itself makes a choice. With an automatic mode, a setting of 1 is reported as 1,
    // while a setting of 2 leaves thePvwMode in the status.
    const bool lookAheadDecides =
        m_param.GetPreviewMode() == PVW_AUTOMATIC && resources.GetLookAhead() != kLookAheadAutomatic;
    *status = {
        .transitionOn = m_param.GetCompAmount(Comp::Whole) > VC_AMOUNT_MIN,
        .comp7On = m_param.GetCompAmount(Comp::FadeToBlack) > VC_AMOUNT_MIN,
        .pgmConnector = resources.GetPgmConnector(),
        .previewMode = lookAheadDecides ? resources.GetLookAhead() : m_ptTransi->thePvwMode,
        .permKeyPreviewKeyers = resources.GetPermKeyPreviewKeyers(),
        .auxPreviewBus = resources.GetAuxPreviewBus(),
        .reserved3 = status->reserved3,
        .keyPriority = m_ptTransi->keyPriority,
    };

    // Entry 0 belongs to BgndA and the rest follow in component order. The assignment above does
    // not carry over the arrays filled here, so each entry has to be written.
    for (std::size_t i = 0; i < status->componentState.size(); ++i) {
        const int comp = Comp::BgndA + static_cast<int>(i);
        status->componentState[i] = StateOnAir(*m_ptTransi, comp);
        if (comp >= Comp::Key1 && status->componentState[i] == Status::kOff) {
            status->transitionOn = 1;
        }
        // Predicts the state after the next transition. A selected component will have completed
        // its move, so FadeIn ends on. An unselected one stays put, and FadeOut means that it is
        // on already. With FadeOut, then, an unselected component is reported as on and a selected
        // one as off.
        const int directionThatEndsOn = m_param.IsSelected(comp) ? TransDir::FadeIn : TransDir::FadeOut;
        status->componentNext[i] =
            m_param.GetTranDir(comp) == directionThatEndsOn ? Status::kOn : Status::kOff;
        // The two arrays need not have the same length, so entries beyond the end of
        // nextTransition are left out.
        if (i < status->nextTransition.size()) {
            status->nextTransition[i] = static_cast<std::uint8_t>(m_param.GetNextTransition(comp));
        }
    }
}

std::uint8_t CTransi::GetUmdComponentState(int comp) const
{
    // The bounds are tested before comp is used as an index, so any number may be passed in. An
    // unknown component reads as off.
    if (!m_param.GetDriveAllowed() || comp < 0 || comp >= VID_COMP_COUNT) {
        return Status::kOff;
    }
    return StateOnAir(*m_ptTransi, comp);
}

// Prints the sections in a fixed order. Most lines begin with a newline instead of ending with
// one, so a section can continue the line that the previous call left open.
bool CTransi::OnShowState()
{
    ShowHeading("CTransi", "ptTransi");
    ShowSelection();
    ShowTables();
    ShowSettings();
    ShowOptions();
    ShowMatte();
    return true;
}

// Arrays in the stored state are passed directly. A lambda is used where the value comes from an
// engine call or is one member of a window, to be fetched per component.
void CTransi::ShowTables()
{
    const _TTransi& s = *m_ptTransi;
    ShowComponents("videoComponentAmounts", s.videoComponentAmount);
    ShowComponents("componentAmountOn", [&](int c) -> int { return m_param.GetCompAmountOn(c); });
    ShowComponents("componentTransiOn", [&](int c) -> int { return m_param.GetCompTransOn(c); });
    ShowComponents("videoComponentPrev", s.videoComponentPrev);
    ShowComponents("transOffsetStart", [&](int c) -> int { return s.transOffset[c].start; });
    ShowComponents("transOffsetEnd", [&](int c) -> int { return s.transOffset[c].end; });
    ShowComponents("transOffsetOfflineStart", [&](int c) -> int { return s.transOffsetOffline[c].start; });
    ShowComponents("transOffsetOfflineEnd", [&](int c) -> int { return s.transOffsetOffline[c].end; });
    ShowComponents("autoTime", s.autoTime);
    ShowComponents("countdown", s.countdown);
    ShowComponents("type", s.type);
    ShowComponents("FxComponenten", s.FxComponenten);
    ShowComponents("transitionDirection", s.transitionDirection);
    ShowComponents("curves", s.curves);
    ShowPreviewDirections();
}

void CTransi::ShowSettings()
{
    const _TTransi& s = *m_ptTransi;
    // Apart from faderActive, which is the stored setting, these values come from the engine and
    // show the fader as it is at this moment.
    os::printf(
        "\n fader = %#x, faderDirection = %#x, faderActive = %#x, faderCount = %#x, faderStatus = %#x, "
        "firstTouch = %#x",
        m_param.GetFaderPos(), m_param.GetFaderDir(), s.faderActive, m_param.GetFaderCount(),
        m_param.GetFaderStatus(), m_param.GetFirstFaderTouch());
    os::printf("\n layered = %#x, nonLayeredKey3 = %#x, Key4NonReturn = %#x, Key5Option = %#x", s.layered,
               s.nonLayeredKey3, s.Key4NonReturn, CTransiCoreParam::GetKey5Option());
    ShowMethods();
    ShowPriorities("keyPriority", s.keyPriority);
    // Continues the line begun by ShowPriorities, hence the leading comma. Another print placed in
    // between would tear the line apart.
    os::printf(", limitOn = %#x, bgndDveDefault = %#x", s.limitOn, s.bgndDveDefault);
    ShowPriorities("keyPriorityPrev", s.keyPriorityPrev);
    os::printf("\n keyPriorityActive = %#x (1 = TRUE, 0 = FALSE)", s.keyPriorityActive);
    ShowLoop();
    // Sets are numbered from 1 on the console but from 0 in the code. The six functions are
    // written out by hand, so kMiscExtensions must be at least 5, and further extensions would not
    // be shown.
    for (int set = 0; set < kMiscSets; ++set) {
        const auto f = MiscFunctions(set);
        os::printf("\n misc%dFct = %#x : %#x : %#x : %#x : %#x : %#x, miscDir = %#x", set + 1, f[0], f[1],
                   f[2], f[3], f[4], f[5], s.miscDir[set]);
    }
    os::printf("\n transitionPvw = %#x, thePvwMode = %#x", s.transitionPvw, s.thePvwMode);
    os::printf("\n savedLayA = %#x , savedLayB = %#x, pgmPstSwapped = %#x, DveSwapPgmPst = %#x", s.savedLayA,
               s.savedLayB, s.pgmPstSwapped, m_param.GetDveSwapPgmPst());
    os::printf("\n Architecture = %#x, MerloMultiMixMode = %#x", s.Architecture, s.MerloMultiMixMode);
    os::printf("\n offsetActivate = %#x, offsetDirection = %#x, offsetReverse = %#x, offsetNReverse = %#x",
               s.offsetActivate, s.offsetDirection, s.offsetReverse, s.offsetNReverse);
}

void CTransi::ShowOptions()
{
    // Indexed by output number, so the names must follow the order of the outputs. A surplus name
    // does not compile, but a missing one leaves a null pointer that would be passed to %s, so a
    // new output needs its name here.
    static constexpr std::array<const char*, eOutMax> kOutputNames{
        "Pgm", "Pst", "Clean", "UtilA", "UtilB", "UtilC", "UtilD", "UtilE", "Key"};
    os::printf("\n Outputs:");
    for (int output = 0; output < eOutMax; ++output) {
        os::printf(" %s = %#x", kOutputNames[output], m_param.GetOutputConfig(output));
    }
    os::printf("\n Cascaded ME = %#x, Enable = %#x", m_param.GetDskOption(), m_param.GetDskOptionEnable());
    os::printf("\n interpolateComponentMe = %#x, BusEventEnable = %#x", m_ptTransi->interpolateComponentMe,
               m_param.GetBusEnableFlags());
    // Entries 0 to 3 belong to keyers 1 to 4.
    const auto& vov = m_param.GetVovOn();
    os::printf("\n VovOn Key1 = %#x, Key2 = %#x, Key3 = %#x, Key4 = %#x", vov[0], vov[1], vov[2], vov[3]);
    // The coupling partner is printed as an address and not followed, so a null pointer does no
    // harm here. %p expects a void pointer, hence the cast.
    os::printf("\n HalfMeCoupleMode = %#x, HalfMeCoupledTo = %#x,m_pcHalfMeCouple = %p\n",
               m_param.GetHalfMeCoupledMode(), m_param.GetHalfMeCoupledTo(),
               static_cast<void*>(m_pcHalfMeCouple));
}

// Members with Get() are wrapped values. They are unwrapped first because printf needs a plain
// integer for %#x; the others are plain already.
void CTransi::ShowMatte() const
{
    const _TTransi& s = *m_ptTransi;
    os::printf("\n Sintrel Matte------------------------------------");
    os::printf("\n borderWith = %#x, symmetrie = %#x, borderOn = %#x, direction = %#x", s.borderWith.Get(),
               s.symmetrie.Get(), s.borderOn, s.direction);
    os::printf(
        "\n directionFlipFlop = %#x, patternSource = %#x, patternSoftness = %#x, patternSoftnessOn = %#x",
        s.directionFlipFlop, s.patternSource, s.patternSoftness.Get(), s.patternSoftnessOn);
    os::printf("\n hue1 = %#x, chroma1 = %#x, lum1 = %#x", s.hue1.Get(), s.chroma1.Get(), s.lum1.Get());
    os::printf("\n hue2 = %#x, chroma2 = %#x, lum2 = %#x", s.hue2.Get(), s.chroma2.Get(), s.lum2.Get());
    os::printf("\n soft = %#x, size = %#x, offset = %#x, floating = %#x", s.soft.Get(), s.size.Get(),
               s.offset.Get(), s.floating);
    os::printf("\n borderMatteSrc1 = %#x, borderMatteSrc2 = %#x\n", s.borderMatteSrc1, s.borderMatteSrc2);
}

}  // namespace mixer
