/*
 * Finds or allocates a bank's transition record in the state memory, derives the fader's value and
 * direction from it, and prints it for debugging. Init has to succeed before anything else here is
 * used, because the print functions read the record through `m_ptTransi` without testing it.
 * OnShowState puts the whole print together from small helpers, which derived classes can reuse
 * for their own print. It stops at either of two prompts if the user quits, and otherwise ends
 * with the OnShowParameter hook.
 */
#include "mixer/video/transition/object/transi_base.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/pager.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint32_t kDebugAddresses = 0x8000;
// Tied to the eight fields in the format strings below. VID_COMP_COUNT must be a multiple of it,
// or the last line would read beyond the components.
constexpr int kValuesPerLine = 8;

}  // namespace

bool CTransiBase::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    m_tCdCo = cdCo;
    m_pcEventManager = CEventManager::GetInstance(cdCo.cd);
    ASSERT_TEXT(m_pcEventManager != nullptr, "m_pcEventManager != NULL");
    m_pGlobalEventManager = CEventManager::GetInstance();
    ASSERT_TEXT(m_pGlobalEventManager != nullptr, "m_pGlobalEventManager != NULL");

    m_ptTransi = static_cast<_TTransi*>(state->GetDataPointer(cdCo));
    // A record that is already there is kept with its settings. Only a bank without one gets a new
    // allocation, and Init fails if that gives nothing.
    if (m_ptTransi == nullptr) {
        m_ptTransi = state->Allocate<_TTransi>(cdCo);
    }
    if (m_ptTransi == nullptr) {
        SYSTEM_ERROR("State allocation error");
        ERROR_LOG("\nState allocation error for module CD=0x%x CO=0x%x\n", cdCo.cd, cdCo.co);
        return false;
    }

    // These two are cleared at each start, even in a record that was kept.
    m_ptTransi->cleared1 = 0;
    m_ptTransi->pgmPstSwapped = 0;
    m_faderValue = m_ptTransi->transition;
    // The direction follows from where the fader stands: at 0 it becomes 1, at any other value,
    // such as 0x200, it becomes 0.
    m_faderDirection = m_faderValue == 0;
    return true;
}

void CTransiBase::ShowHeading(const char* className, const char* pointerName) const
{
    os::printf("\n----------------- Transition state ----------------------");
    // The addresses are printed only when their debug bit is on, but the title line above comes
    // out regardless.
    if (!DebugsDetail(kDebugAddresses)) {
        return;
    }
    os::printf("\nCTransi :: OnShowState : this=%p\n", static_cast<const void*>(this));
    const auto show = [&](const char* member, const void* address) {
        os::printf("%s :: OnShowState : %s%s=%p\n", className, pointerName, member, address);
    };
    show("", m_ptTransi);
    show("->videoComponentAmount", &m_ptTransi->videoComponentAmount);
    show("->videoComponentPrev", &m_ptTransi->videoComponentPrev);
}

void CTransiBase::ShowSelection() const
{
    os::printf("\n ME = %#x, nTB = %#x, transition = %#x, limit = %#x", m_tCdCo.cd, m_ptTransi->nTB.Get(),
               m_ptTransi->transition.Get(), m_ptTransi->limit.Get());
}

void CTransiBase::ShowComponents(const char* title, FunctionRef<int(int)> valueOf)
{
    os::printf("\n %s (0-15):", title);
    // Takes the values through a callback, so arrays of different element types share one layout.
    // The second pass starts at 8 and prints components 8 to 15.
    for (int c = 0; c < VID_COMP_COUNT; c += kValuesPerLine) {
        os::printf("\n %0#6x : %0#6x : %0#6x : %0#6x :: %0#6x : %0#6x : %0#6x : %0#6x ", valueOf(c),
                   valueOf(c + 1), valueOf(c + 2), valueOf(c + 3), valueOf(c + 4), valueOf(c + 5),
                   valueOf(c + 6), valueOf(c + 7));
    }
}

// A control panel does not keep them.
void CTransiBase::ShowPreviewDirections() const
{
    if (!public_controlPanel) {
        ShowComponents("transPrevDir", m_ptTransi->transPrevDir);
        return;
    }
    // The placeholders keep the line count and columns of the normal print.
    os::printf("\n transPrevDir (0-15):");
    for (int c = 0; c < VID_COMP_COUNT; c += kValuesPerLine) {
        os::printf("\n xxxx : xxxx : xxxx : xxxx  ::  xxxx : xxxx : xxxx : xxxx ");
    }
}

void CTransiBase::ShowPriorities(const char* title, const KeyPriorities& list)
{
    // Reads four entries, so the list must have at least that many.
    os::printf("\n %s (0-3):\n %0#6x  :  %0#6x  :  %0#6x  :  %0#6x ", title, list[0], list[1], list[2],
               list[3]);
}

void CTransiBase::ShowMethods() const
{
    const _TTransi& s = *m_ptTransi;
    os::printf("\n method[0] = %#x , method[1] = %#x , vFadeVia = %#x , curve = %#x", s.method[0],
               s.method[1], s.vFadeVia, s.curve);
    ShowPriorities("layerPriority", s.layerPriority);
}

void CTransiBase::ShowLoop() const
{
    const _TTransi& s = *m_ptTransi;
    os::printf("\n extra = %#x, loop = %#x, loopedComp = %#x, blackPsttPhase = %#x", s.extra, s.loop,
               s.loopedComp, s.blackPsttPhase);
}

bool CTransiBase::OnShowState()
{
    const _TTransi& s = *m_ptTransi;
    ShowHeading("CTransiBase", "m_ptTransi");
    os::printf("CTransiBase :: OnShowState : m_ptTransi=%p\n", static_cast<const void*>(&s));
    ShowSelection();
    ShowComponents("videoComponentAmounts", s.videoComponentAmount);
    ShowComponents("videoComponentPrev", s.videoComponentPrev);
    ShowComponents("autoTime", s.autoTime);
    ShowComponents("countdown", s.countdown);
    ShowComponents("type", s.type);
    ShowComponents("FxComponenten", s.FxComponenten);
    ShowComponents("transitionDirection", s.transitionDirection);
    // Quitting at this prompt returns false and skips the rest, including the parameters.
    if (PressQEnterToQuit()) {
        return false;
    }

    ShowPreviewDirections();
    os::printf("\n fader = %#x, faderDirection = %#x, faderActive = %#x", m_faderValue, m_faderDirection,
               s.faderActive);
    os::printf("\n layered = %#x, nonLayeredKey3 = %#x, virtSetMode = %#x", s.layered, s.nonLayeredKey3,
               s.virtSetMode);
    ShowMethods();
    os::printf("\n keyPriority (0-2):\n %0#6x  :  %0#6x  :  %0#6x , limitOn = %#x, bgndDveDefault = %#x",
               s.keyPriority[0], s.keyPriority[1], s.keyPriority[2], s.limitOn, s.bgndDveDefault);
    ShowLoop();
    os::printf("\n miscFct[0] = %#x , miscFct[1] = %#x, transitionPvw = %#x, thePvwMode = %#x", s.miscFct[0],
               s.miscFct[1], s.transitionPvw, s.thePvwMode);
    os::printf("\n savedLayA = %#x , savedLayB = %#x, pgmPstSwapped = %#x ", s.savedLayA, s.savedLayB,
               s.pgmPstSwapped);
    if (PressQEnterToQuit()) {
        return false;
    }
    // Does nothing in this class. A derived class overrides it to add its own part.
    OnShowParameter();
    return true;
}

}  // namespace mixer
