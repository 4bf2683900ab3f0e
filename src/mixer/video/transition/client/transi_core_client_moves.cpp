// The three ways to move a transition: auto, cut and fader. Component 0 stands for all selected components
// and goes to the current core; a single component goes to the core of the independent transitions.
#include "mixer/video/transition/client/transi_core_client.h"

#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/video/transition/client/transi_cores.h"

namespace mixer {
namespace {

using Kw = TransiKeyword;
using Mode = ETransiCoreMode;

// The same command for another component.
class ComponentMsg : public CVideoObjectMsg
{
public:
    // The base copy keeps the keyword and argument class, but the data is replaced: the first byte
    // is the new component and the other nine are zero. Further bytes of the original are not
    // carried over.
    ComponentMsg(const CVideoObjectMsg& original, int comp) : CVideoObjectMsg(original)
    {
        m_value.front() = static_cast<std::uint8_t>(comp);
        data = m_value;
    }

    // The data views the object's own array, so a copy would go on pointing into the original.
    ComponentMsg(const ComponentMsg&) = delete;

private:
    std::array<std::uint8_t, 10> m_value{};
};

}  // namespace

// Key 3 counts only while it is non-layered and key 4 only while it is a non-return key. Otherwise
// it takes a component strictly between Master and Whole, so neither of those two passes.
bool CTransiCoreClient::IsIndependentComponent(int comp) const
{
    if (comp == Comp::Key3) {
        return m_param.GetNonLayerKey3() != 0;
    }
    if (comp == Comp::Key4) {
        return m_param.GetKey4NonReturn() != 0;
    }
    return comp > Comp::Master && comp < Comp::Whole;
}

// The bank that extends this one's downstream keys moves with it.
template <typename Value>
void CTransiCoreClient::ForwardToDskBank(EArgClass argClass, Keyword keyword, Value value)
{
    const std::uint8_t bank = m_param.GetDskOption();
    // Nothing is sent during transition preview, which must not move the other bank's picture. The
    // range check keeps option values that are not a bank, ME1 to ME3, from being used as an
    // address.
    if (m_param.GetTransitionPreview() == 0 && m_param.GetDskOptionEnable() && bank >= Cd::ME1 &&
        bank <= Cd::ME3) {
        CCommandSender().Send(Route::Local, argClass, {bank, m_cmdDest.co}, keyword, value);
    }
}

bool CTransiCoreClient::KwStartAuto(CVideoObjectMsg& msg)
{
    const std::uint8_t comp = msg.Reader().U8();
    if (comp == Comp::Master) {
        ChooseAutomaticCore(msg);
        const bool started = m_core->KwStartAuto(msg);
        // Sent whether or not the own core started.
        ForwardToDskBank(AC_EVENT, Kw::StartAuto, comp);
        return started;
    }

    // Both backgrounds run as the transition of the first.
    ComponentMsg backgrounds(msg, Comp::BgndA);
    // BgndB is replaced by BgndA, every other component keeps its message. The independent core
    // starts the move, but it is the current core that drives the bank.
    if (!IsIndependentComponent(comp) || !DskCore().KwStartAuto(comp == Comp::BgndB ? backgrounds : msg)) {
        return false;
    }
    m_core->Drive();
    return true;
}

void CTransiCoreClient::ChooseAutomaticCore(CVideoObjectMsg& msg)
{
    CTransiCore* const before = m_core;
    const Mode mode = m_core->AnalyseAutoMode(msg);
    if (!SwitchCore(mode, {Mode::Auto, Mode::AtsAuto, Mode::PreAuto, Mode::BlackPresetAuto, Mode::MloAuto,
                           Mode::MloPreAuto, Mode::MloBlackPresetAuto})) {
        // Modes that are not automatic switch cores without saving the old one. In the other
        // branch a core is saved only if it was really replaced, so a second start within the same
        // automatic core keeps the one to return to.
        SwitchCore(mode, {Mode::Layer, Mode::PreLay, Mode::Standard, Mode::PreStan});
    } else if (m_core != before) {
        m_savedCore = before;
    }
}

// False when no selected component runs through the transform engine, or when the first that does
// has an amount of zero.
bool CTransiCoreClient::IsVovVisible()
{
    int comp = 0;
    return m_param.GetCheckPlausibility()->GetFirstComp(TransType::Vov, comp) &&
           m_param.GetCompAmount(comp) != 0;
}

bool CTransiCoreClient::KwCut(CVideoObjectMsg& msg)
{
    const int comp = msg.Reader().U8();
    if (comp != Comp::Master && !IsIndependentComponent(comp)) {
        return false;
    }
    // Asked before the cut, because the cut changes the very amounts that this looks at.
    const bool vovVisible = IsVovVisible();
    for (int wipe = 0; wipe < ceWipeNum; ++wipe) {
        m_param.SetReachOffsetEnd(0, wipe);
    }
    if (comp == Comp::Master) {
        return CutWhole(msg, vovVisible);
    }

    CTransiCore& dsk = DskCore();
    const bool acted =
        Comp::IsBackground(comp) ? CutBackgrounds(msg, comp, vovVisible) : CutSingle(msg, vovVisible);
    dsk.GetProcessing().Clear();
    dsk.Drive();
    return acted;
}

void CTransiCoreClient::MarkCutFeedback()
{
    m_param.SetFeedbackFlag(Kw::SetPrev);
    if (IsMerloMf()) {
        public_TriggerTally = true;
        m_param.SetFeedbackFlag(Kw::VCAmount);
    }
}

// A cut cannot wait for the effect loop's delay once the effect is in the picture.
void CTransiCoreClient::SwapAfterCut(bool vovVisible)
{
    m_param.SetFeedbackFlag(Kw::PanelSwitchPgmPst);
    // With the loop on and the effect not yet visible, the swap may go by way of the effect
    // device. In the other cases the delay is switched off first and the swap is triggered at
    // once.
    if (!vovVisible && m_param.GetLoop() != 0) {
        DveSwapPgmPst();
    } else {
        m_param.SetDelayInactive(true);
        TriggerSwap();
    }
}

bool CTransiCoreClient::CutWhole(CVideoObjectMsg& msg, bool vovVisible)
{
    const bool acted = m_core->KwCut(msg);
    MarkCutFeedback();
    if (m_core->GetProcessing().GetSwapPgmPst()) {
        SwapAfterCut(vovVisible);
    } else if (vovVisible && m_param.GetLoop() != 0) {
        // Without a swap the loop's delay must still be skipped, as the effect is in the picture.
        m_param.SetDelayInactive(true);
    }
    if (m_param.GetLimitFlag() == 0) {
        m_core->ReverseOffsetsForNext();
    }
    m_core->GetProcessing().Clear();
    m_core->Drive();

    // A cut during an automatic transition also ends it. Otherwise the core is asked, with an
    // empty message, whether the cut calls for another mode, and only MloStandard is accepted.
    if (m_savedCore != nullptr) {
        EndAutomatic();
    } else {
        CVideoObjectMsg empty;
        SwitchCore(m_core->AnalyseCutMode(empty), {Mode::MloStandard});
    }
    ForwardToDskBank(AC_EVENT, Kw::Cut, Comp::Master);
    return acted;
}

// Both backgrounds are cut whichever was named, the second even if the first was refused. The swap
// request is looked at once, after both, since two swaps would cancel out.
bool CTransiCoreClient::CutBackgrounds(CVideoObjectMsg& msg, int comp, bool vovVisible)
{
    ComponentMsg other(msg, Comp::OtherBackground(comp));
    bool acted = DskCore().KwCut(msg);
    acted |= DskCore().KwCut(other);
    if (DskCore().GetProcessing().GetSwapPgmPst()) {
        SwapAfterCut(vovVisible);
    }
    m_param.SetFeedbackFlag(Kw::SetPrev);
    return acted;
}

bool CTransiCoreClient::CutSingle(CVideoObjectMsg& msg, bool vovVisible)
{
    const bool acted = DskCore().KwCut(msg);
    if (vovVisible && m_param.GetLoop() != 0) {
        m_param.SetDelayInactive(true);
    }
    MarkCutFeedback();
    return acted;
}

bool CTransiCoreClient::KwFader(CVideoObjectMsg& msg)
{
    const bool viaBlack = IsViaBlackArmed();
    CTransiCore& core = SelectingCore();
    const bool moved = core.KwFader(msg);
    if (moved) {
        AfterFaderMove(core);
    }
    // Read before the clearing, which would wipe it out, and needed further down to choose the
    // next core.
    const bool reachedEnd = core.GetProcessing().GetCheckDir();
    core.GetProcessing().Clear();
    if (viaBlack) {
        return moved;
    }

    // A countdown of zero with a core still saved means that the automatic transition is over.
    // That takes precedence over the switch for a fader at its end.
    if (m_param.GetCountDown(Comp::Master) == 0 && m_savedCore != nullptr) {
        EndAutomatic();
    } else if (reachedEnd) {
        SwitchCoreAfterFaderEnd(msg);
    }
    // An increment is passed on as the absolute position it led to, so the other bank lands on the
    // same position even if it started from a different one.
    if (msg.argumentClass == AC_INCREMENT) {
        ForwardToDskBank(AC_ABSOLUTE, Kw::Fader, m_param.GetFaderPos());
    }
    return moved;
}

void CTransiCoreClient::AfterFaderMove(CTransiCore& core)
{
    // A move that ends at either end of the 12-bit fader range with no limit flag set makes the
    // next touch count as a first one.
    if (m_param.GetLimitFlag() == 0 && AtEdgeUnipolar12(m_param.GetFaderPos())) {
        m_param.SetFirstFaderTouch(true);
    }
    core.GetProcessing().SetTypeSend();
    core.ProcessFlags();
    // The swap comes after the flags are processed and before driving, so the bank never gets the
    // end position with the old sources.
    SwapAtEndOfMove(core);
    core.Drive();
}

void CTransiCoreClient::SwitchCoreAfterFaderEnd(CVideoObjectMsg& msg)
{
    const Mode mode = m_core->AnalyseFaderMode(msg);
    // That takes the saved core out of transition preview.
    if (mode == Mode::MloAutoEnd && m_savedCore != nullptr) {
        m_savedCore->AnalyseAutoModeEnd();
    }
    // Both branches drop the saved core, but only the second drives the bank, with the core that
    // has just become current. A mode in neither list changes nothing.
    if (SwitchCore(mode, {Mode::Standard, Mode::PreStan})) {
        m_savedCore = nullptr;
    } else if (SwitchCore(mode, {Mode::MloStandard, Mode::MloAutoEnd})) {
        m_savedCore = nullptr;
        m_core->Drive();
    }
}

}  // namespace mixer
