/*
 * Takes the settings for one bank, checks the range of many of them and stores them in a shared
 * TMeCtrlState, where change flags tell the driver what to bring to the hardware. A value that
 * fails its check is not stored. The setters themselves drive nothing: that is left to Drive and
 * DriveAll, which call the bank control's driver, while a key switched on after a delay is driven
 * by its own callback. Connect has to come before the setters, which use the state without testing
 * it, and ConnectMeCtrl before a drive can have any effect.
 */
#include "mixer/video/bank/control/dispatcher.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/video/bank/control/me_ctrl.h"
#include "mixer/video/bank/control/me_ctrl_driver.h"
#include "mixer/video/bank/control/me_ctrl_trace.h"

namespace mixer {
namespace {

using TKey = TMeCtrlState::TKey;
using TLayer = TMeCtrlState::TLayer;

constexpr std::array<const char*, 5> kStatusTexts{"Fade out", "Fade in", "In", "Out", "InFadeOut"};
// Indexed by transition type. The array takes its size from TransType::Count, so a type added
// there without a text here would leave a null pointer for the trace.
constexpr std::array<const char*, TransType::Count> kTypeTexts{"undef", "mix",     "add",     "wipe1",
                                                               "wipe2", "device1", "device2", "device3"};

constexpr std::uint8_t kAllKeys = 0x0F;
constexpr std::uint8_t kFirstKeyFlag = 0x01;
constexpr std::uint8_t kSecondKeyFlag = 0x02;

const char* OnOffText(int value)
{
    if (value > 1) {
        return "";
    }
    return value != 0 ? "on" : "off";
}

bool IsComponent(std::uint8_t component)
{
    return ASSERT_TEXT(component < VID_COMP_COUNT, "!( component > 0x0f)");
}

bool IsStatus(EComponentStatus status)
{
    return ASSERT_TEXT(status <= COMP_IN_FADE_OUT, "!( status>4)");
}

bool IsWipe(std::uint8_t wipeIndex)
{
    return ASSERT_TEXT(wipeIndex < ceWipeNum, "!( wipeIndex > 1)");
}

bool IsLoopSwitch(std::uint8_t loopOn)
{
    return ASSERT_TEXT(loopOn <= 1, "!( loopOn>1)");
}

bool AreStages(const CMeCtrlInterface::KeyAssign& keyAssign)
{
    // The test stops at the first stage out of range and the whole assignment is then refused. Two
    // keys on the same stage pass.
    return ASSERT_TEXT(keyAssign[0] < KEY_COUNT, "!( keyAssign[0]>3)") &&
           ASSERT_TEXT(keyAssign[1] < KEY_COUNT, "!( keyAssign[1]>3)") &&
           ASSERT_TEXT(keyAssign[2] < KEY_COUNT, "!( keyAssign[2]>3)") &&
           ASSERT_TEXT(keyAssign[3] < KEY_COUNT, "!( keyAssign[3]>3)");
}

void StopJob(JobId& job)
{
    if (CTickScheduler* scheduler = CTickScheduler::FindInstance()) {
        scheduler->StopBlink(job);
    }
}

}  // namespace

CDispatcher::~CDispatcher()
{
    // A job still waiting holds a pointer to this dispatcher and would call into a destroyed
    // object.
    for (JobId& job : m_vovJobs) {
        StopJob(job);
    }
}

void CDispatcher::ConnectMeCtrl(CMeCtrl* pMeCtrl)
{
    // A null is reported but stored all the same; DriveMixer then does nothing, and
    // SetVIntervalBlack and SetTransiInterface refuse to run.
    ASSERT(pMeCtrl);
    m_pMeCtrl = pMeCtrl;
}

void CDispatcher::Connect(TMeCtrlState* pState)
{
    ASSERT(pState);
    m_pState = pState;
}

void CDispatcher::Drive()
{
    TraceMeCtrl(1, "Drive()\n");
    if (ASSERT(m_pState)) {
        TraceMeCtrl(2, "\n---- Drive ----\n");
        DriveMixer();
    }
}

void CDispatcher::DriveAll(bool)
{
    TraceMeCtrl(1, "DriveAll()\n");
    if (!ASSERT(m_pState)) {
        return;
    }
    TraceMeCtrl(2, "\n----- Drive -----\n");
    DriveMixer();
    // Cleared after the drive, since clearing the flags earlier would hide the changes from the
    // driver; Drive does no such clearing itself.
    m_pState->ClearDrivenChanges();
    TraceMeCtrl(2, "\n----- Set -----\n");
}

void CDispatcher::DriveMixer()
{
    if (CMeCtrlDriver* driver = m_pMeCtrl != nullptr ? m_pMeCtrl->GetDriver() : nullptr) {
        driver->Drive();
    }
}

void CDispatcher::MarkSetting(MainChange change)
{
    m_pState->change.Set(change);
    MarkSetting();
}

void CDispatcher::SetArchitecture(std::int16_t nArchitecture)
{
    if (!ASSERT_TEXT(nArchitecture >= 0 && nArchitecture <= eMaxAchitectureNo,
                     "!( nArchitecture < 0 || nArchitecture > eMaxAchitectureNo)")) {
        return;
    }
    TraceMeCtrl(1, "SetArchitecture( %i)\n", nArchitecture);
    // Compared before the store below, which would make both sides equal; setting the same
    // architecture again marks nothing.
    if (m_pState->architecture != nArchitecture) {
        MarkSetting(MainChange::Architecture);
    }
    m_pState->architecture = nArchitecture;
}

void CDispatcher::SetKeyAssign(const KeyAssign& keyAssign)
{
    if (AreStages(keyAssign)) {
        TraceMeCtrl(1, "SetKeyAssign( [%i][%i][%i][%i])\n", keyAssign[0], keyAssign[1], keyAssign[2],
                    keyAssign[3]);
        StoreKeyAssign(keyAssign, &TKey::assign, LayerChange::Assign);
    }
}

void CDispatcher::SetKeyAssignPvw(const KeyAssign& keyAssign)
{
    if (AreStages(keyAssign)) {
        TraceMeCtrl(1, "SetKeyAssignPvw( [%i][%i][%i][%i])\n", keyAssign[0], keyAssign[1], keyAssign[2],
                    keyAssign[3]);
        StoreKeyAssign(keyAssign, &TKey::assignPvw, LayerChange::AssignPvw);
    }
}

// Serves program and preview alike: the member pointer picks which of the two stages of a key is
// written, and the layer flag goes with it.
void CDispatcher::StoreKeyAssign(const KeyAssign& keyAssign, std::uint8_t TKey::*side, LayerChange change)
{
    m_pState->change.Set(MainChange::KeyAssign, false);
    for (int index = 0; index < KEY_COUNT; ++index) {
        TKey& key = m_pState->key[index];
        // Only keys whose stage differs are flagged: going from 0, 1, 2, 3 to 1, 0, 2, 3 flags the
        // first two keys and leaves the others alone.
        if (key.*side != keyAssign[index]) {
            key.*side = keyAssign[index];
            key.change.Set(change);
            MarkSetting(MainChange::KeyAssign);
        }
    }
}

void CDispatcher::SetKeyMode(std::uint8_t component, std::uint8_t mode, std::uint8_t isAdd,
                             std::uint8_t flags)
{
    if (!IsComponent(component) || !ASSERT_TEXT(mode <= MixerKeyMode::Mask, "!( mode > 0x06)") ||
        !ASSERT_TEXT(isAdd <= 1, "!( isAdd > 0x01)")) {
        return;
    }
    TraceMeCtrl(1, "SetKeyMode( comp=%i, mode=%i, isAdd=%i, Flags=0x%02x)\n", component, mode, isAdd, flags);
    MarkSetting();
    TKey* key = m_pState->Key(component);
    if (!ASSERT_TEXT(key != nullptr, "FALSE")) {
        return;
    }
    key->keyMode = mode;
    key->isAdd = isAdd != 0;
    // Flags of 0x02 give false here and true for the second; higher bits are ignored.
    key->firstFlag = (flags & kFirstKeyFlag) != 0;
    key->secondFlag = (flags & kSecondKeyFlag) != 0;
    key->change.Set(LayerChange::KeyMode);
}

void CDispatcher::SetSyntheticKey(std::uint8_t, std::uint8_t, std::uint8_t)
{
    TraceMeCtrl(1, "CDispatcher::SetSyntheticKey(...)\n");
    MarkSetting();
}

void CDispatcher::SetComponentAmount(std::uint8_t component, Amount amount)
{
    if (!IsComponent(component)) {
        return;
    }
    TraceMeCtrl(1, "SetComponentAmount( comp=%i, amount=%i)\n", component, amount);
    // Key and background amounts go to their layer, the whole transition to ats and fade to black
    // to its own field; a component in range that is none of these is dropped without a report.
    if (TLayer* layer = m_pState->Layer(component)) {
        layer->amount = amount;
        layer->change.Set(LayerChange::Amount);
        m_pState->group.Set(GroupChange::Amount);
    } else if (component == Comp::Whole) {
        // A jump into the second half is a cut, not the start of a transition.
        TMeCtrlState::TAts& ats = m_pState->ats;
        // Reads the amount from before the call, so it has to stand ahead of the store. Going from
        // 0 to 1 raises Start; going on from 1 to 2 does not, as the old amount is no longer 0.
        ats.change.Set(AtsChange::Start, ats.amount == 0 && amount > 0 && amount <= VC_AMOUNT_MAX / 2);
        ats.amount = amount;
        ats.change.Set(AtsChange::Amount);
        m_pState->group.Set(GroupChange::Amount);
    } else if (component == Comp::FadeToBlack) {
        StoreFadeToBlack(amount);
    }
}

void CDispatcher::SetComponentAmountPvw(std::uint8_t component, Amount amount)
{
    if (!IsComponent(component)) {
        return;
    }
    TraceMeCtrl(1, "SetComponentAmountPvw( comp=%i, amount=%i)\n", component, amount);
    if (TLayer* layer = m_pState->Layer(component)) {
        layer->amountPvw = amount;
        layer->change.Set(LayerChange::AmountPvw);
        m_pState->group.Set(GroupChange::Amount);
    } else if (component == Comp::Whole) {
        TMeCtrlState::TAts& ats = m_pState->ats;
        // Between the two ends pvwAtStart keeps its last value, so it tells which end the preview
        // came from: after the minimum it stays true until the maximum is reached.
        if (amount == VC_AMOUNT_MIN || amount == VC_AMOUNT_MAX) {
            ats.pvwAtStart = amount == VC_AMOUNT_MIN;
        }
        ats.amountPvw = amount;
        ats.change.Set(AtsChange::AmountPvw);
        m_pState->group.Set(GroupChange::Amount);
    } else if (component == Comp::FadeToBlack) {
        // Fade to black has a single amount, so the preview call writes the same field as the
        // program call.
        StoreFadeToBlack(amount);
    }
}

void CDispatcher::SetFadeToBlack(Amount amount)
{
    TraceMeCtrl(1, "CDispatcher::SetFadeToBlack(%i)\n", amount);
    StoreFadeToBlack(amount);
}

void CDispatcher::StoreFadeToBlack(Amount amount)
{
    m_pState->ftbAmount = amount;
    MarkSetting(MainChange::FadeToBlack);
}

void CDispatcher::SetComponentStatus(std::uint8_t component, EComponentStatus status)
{
    if (!IsStatus(status)) {
        return;
    }
    TraceMeCtrl(1, "SetComponentStatus( comp=%i, status=%i[%s])\n", component, status, kStatusTexts[status]);
    if (TLayer* layer = m_pState->Layer(component)) {
        layer->status = status;
        layer->change.Set(LayerChange::Status);
    } else if (component == Comp::FadeToBlack) {
        m_pState->ftbStatus = status;
        m_pState->change.Set(MainChange::FadeToBlack);
    }
    MarkSetting();
}

void CDispatcher::SetComponentStatusPvw(std::uint8_t component, EComponentStatus status)
{
    if (!IsStatus(status)) {
        return;
    }
    TraceMeCtrl(1, "SetComponentStatusPvw( comp=%i, status=%i[%s])\n", component, status,
                kStatusTexts[status]);
    if (TLayer* layer = m_pState->Layer(component)) {
        layer->statusPvw = status;
        layer->change.Set(LayerChange::StatusPvw);
    }
    m_pState->group.Set(GroupChange::StatusPvw);
}

void CDispatcher::SetTransitionType(std::uint8_t component, std::uint8_t type)
{
    if (!ASSERT_TEXT(type < TransType::Count, "!( type>7)")) {
        return;
    }
    TraceMeCtrl(1, "SetTransitionType( comp=%i, type=%i[%s])\n", component, type, kTypeTexts[type]);
    if (TLayer* layer = m_pState->Layer(component)) {
        layer->type = type;
        layer->change.Set(LayerChange::Type);
    } else if (component == Comp::Whole) {
        m_pState->ats.type = type;
        m_pState->ats.change.Set(AtsChange::Type);
    }
    MarkSetting();
}

void CDispatcher::SetTransitionPvwOn(std::uint8_t pvwOn)
{
    if (!ASSERT_TEXT(pvwOn <= 1, "!( pvwOn>1)")) {
        return;
    }
    TraceMeCtrl(1, "SetTransitionPvwOn(%i)\n", pvwOn);
    if (m_pState->transitionPvwOn != (pvwOn != 0)) {
        m_pState->change.Set(MainChange::TransitionPvw);
    }
    m_pState->transitionPvwOn = pvwOn != 0;
    MarkSetting();
}

void CDispatcher::SetBlackPresetPhase(std::uint8_t phase)
{
    TraceMeCtrl(1, "CDispatcher::SetBlackPresetPhase(%i)\n", phase);
    m_pState->blackPstPhase = phase;
    MarkSetting(MainChange::BlackPresetPhase);
}

void CDispatcher::SetBlackPresetVia(std::uint8_t via)
{
    TraceMeCtrl(1, "CDispatcher::SetBlackPresetVia(%i)\n", via);
    m_pState->blackPstVia = via;
    MarkSetting(MainChange::BlackPresetVia);
}

void CDispatcher::SetComponentFxSend(std::uint8_t component, std::uint8_t fxSend, std::uint8_t delay)
{
    if (!ASSERT_TEXT(fxSend <= 1, "!( fxSend>1)")) {
        return;
    }
    TraceMeCtrl(1, "SetComponentFxSend( comp=%i, fxSend=%i[%s], delay=%i)\n", component, fxSend,
                OnOffText(fxSend), delay);
    // A delay of 0 means no new delay: the one stored by an earlier call stays.
    if (delay != 0) {
        m_pState->temp.sendDelay = delay;
    }
    // The layer itself is not used; its presence proves that the component is a background or key,
    // which keeps the index into sends in range.
    if (m_pState->Layer(component) != nullptr) {
        TMeCtrlState::TTemp::TSend& send = m_pState->temp.sends[component - Comp::BgndA];
        send.fxSend = fxSend != 0;
        send.change.Set(SingleChange::Value);
    }
}

void CDispatcher::SetComponentFxReturn(std::uint8_t component, std::uint8_t fxReturn)
{
    if (!ASSERT_TEXT(fxReturn <= 1, "!( fxReturn>1)")) {
        return;
    }
    TraceMeCtrl(1, "SetComponentFxReturn( comp=%i, fxSend=%i[%s])\n", component, fxReturn,
                OnOffText(fxReturn));
    if (TLayer* layer = m_pState->Layer(component)) {
        layer->fxReturn = fxReturn != 0;
        layer->change.Set(LayerChange::FxReturn);
        m_pState->change.Set(MainChange::FxReturn);
    }
    MarkSetting();
}

void CDispatcher::SetComponentVov(std::uint8_t component, std::uint8_t vovOn)
{
    if (!ASSERT_TEXT(vovOn <= 1, "!( vovOn>1)")) {
        return;
    }
    TraceMeCtrl(1, "SetComponentVov( comp=%i, fxSend=%i[%s])\n", component, vovOn, OnOffText(vovOn));
    TKey* key = m_pState->Key(component);
    if (key == nullptr) {
        SetComponentVovNow(component, vovOn != 0);
        return;
    }
    key->vovRequested = vovOn != 0;
    key->change.Set(LayerChange::Vov);

    JobId& job = m_vovJobs[Comp::KeyerOf(component)];
    if (vovOn == 0 || m_pState->loopDelay == 0) {
        // A job left over would switch the key on again, and the driver holds still while the two disagree.
        StopJob(job);
        SetComponentVovNow(component, vovOn != 0);
    } else if (!job) {
        // With a delay of 4 ticks, a request at tick 100 is applied at 104. Another on request at
        // 102 finds the job and keeps its time, while an off at 102 stops the job and is applied
        // at once.
        CTickScheduler::GetInstance()->ScheduleAfter<&CDispatcher::CallbackSetComponentVov>(
            m_pState->loopDelay, job, this, component);
    }
}

void CDispatcher::SetComponentVovNow(std::uint8_t component, bool on)
{
    TraceMeCtrl(1, "SetComponentVovNow( comp=%i, fxSend=%i[%s])\n", component, on, OnOffText(on));
    if (TKey* key = m_pState->Key(component)) {
        key->vovApplied = on;
        // Raised again for a delayed call, which may come after a drive has dealt with the flag
        // from the request.
        key->change.Set(LayerChange::Vov);
    }
    MarkSetting();
}

void CDispatcher::CallbackSetComponentVov(std::uint8_t component)
{
    // Emptied first, since a job that still looks pending would keep the next request from being
    // scheduled.
    m_vovJobs[Comp::KeyerOf(component)] = {};
    SetComponentVovNow(component, m_pState->Key(component)->vovRequested);
    // The request that led here has long returned, so the callback drives the change itself.
    Drive();
}

void CDispatcher::SetLoopOn(std::uint8_t loopOn)
{
    if (IsLoopSwitch(loopOn)) {
        TraceMeCtrl(1, "SetLoopOn( loopOn=%i[%s])\n", loopOn, OnOffText(loopOn));
        SetLoopOn(loopOn, 1);
    }
}

void CDispatcher::SetLoopOn(std::uint8_t loopOn, std::uint8_t loopDelay)
{
    if (!IsLoopSwitch(loopOn)) {
        return;
    }
    TraceMeCtrl(1, "SetLoopOn( loopOn=%i, LoopDelay=%i)\n", loopOn, loopDelay);
    m_pState->temp.loopOn = loopOn != 0;
    m_pState->temp.loopDelay = loopDelay;
    m_pState->temp.change.Set(SingleChange::Value);
}

void CDispatcher::SetFxSendOn(std::uint8_t fxSendOn)
{
    TraceMeCtrl(1, "SetFxSendOn( fxSendOn=%i[%s])\n", fxSendOn, OnOffText(fxSendOn));
    // The value is compared and stored as a number, not as on or off: a step from 1 to 2 counts as
    // a change.
    if (m_pState->fxSendOn != fxSendOn) {
        m_pState->change.Set(MainChange::FxSendOn);
    }
    m_pState->fxSendOn = fxSendOn;
    MarkSetting();
}

void CDispatcher::SetLoopDelayTime(std::uint16_t ticks)
{
    TraceMeCtrl(1, "SetLoopDelayTime( ticks=%i)\n", ticks);
    // Applies to later requests in SetComponentVov; 0 makes them take effect without a job.
    m_pState->loopDelay = ticks;
    MarkSetting(MainChange::LoopDelay);
}

TMeCtrlState::TWipe& CDispatcher::MarkWipe(std::uint8_t wipeIndex, WipeChange change)
{
    MarkSetting();
    // The index has to be checked by the caller, since it goes straight into the array. The wipe
    // is returned so that the caller writes the field that belongs to the flag.
    m_pState->wipe[wipeIndex].change.Set(change);
    return m_pState->wipe[wipeIndex];
}

void CDispatcher::SetWipeBorderOn(std::uint8_t wipeIndex, std::uint8_t borderOn)
{
    if (IsWipe(wipeIndex) && ASSERT_TEXT(borderOn <= 1, "!( borderOn > 1)")) {
        MarkWipe(wipeIndex, WipeChange::Border).borderOn = borderOn != 0;
    }
}

void CDispatcher::SetWipeBorderSource(std::uint8_t wipeIndex, std::uint8_t source)
{
    if (IsWipe(wipeIndex) && ASSERT_TEXT(source <= 1, "!( source > 1)")) {
        // Shares the Border flag with SetWipeBorderOn, so the flag alone does not tell which of
        // the two has changed.
        MarkWipe(wipeIndex, WipeChange::Border).videoInBorder = source != 0;
    }
}

void CDispatcher::SetWipeBorderPolarityNegativ(std::uint8_t wipeIndex, std::uint8_t polarityNegativ)
{
    if (IsWipe(wipeIndex) && ASSERT_TEXT(polarityNegativ <= 1, "!( polarityNegativ > 1)")) {
        MarkWipe(wipeIndex, WipeChange::Polarity).polarityNegativ = polarityNegativ != 0;
    }
}

void CDispatcher::SetWipeDirection(std::uint8_t wipeIndex, std::uint8_t direction)
{
    if (IsWipe(wipeIndex)) {
        MarkWipe(wipeIndex, WipeChange::Direction).direction = direction;
    }
}

void CDispatcher::SetPreviewMode(std::uint8_t pvwMode)
{
    if (!ASSERT_TEXT(pvwMode < ePvwModeFirstUnused, "!( pvwMode >= ePvwModeFirstUnused)")) {
        return;
    }
    TraceMeCtrl(1, "CDispatcher::SetPreviewMode(%i)\n", pvwMode);
    if (m_pState->pvwMode != pvwMode) {
        // Has to be saved before the overwrite, and only on a real change: going from mode 1 to 2
        // and then to 2 again keeps 1 as the previous mode.
        m_pState->previousPvwMode = m_pState->pvwMode;
        m_pState->pvwMode = pvwMode;
        m_pState->change.Set(MainChange::PreviewMode);
        // Transition preview follows the mode, on for PVW_TRANSITION and off for the others.
        SetTransitionPvwOn(pvwMode == PVW_TRANSITION);
    }
    MarkSetting();
}

void CDispatcher::SetPermKeyPreview(std::uint8_t permKeyPvw)
{
    if (!ASSERT_TEXT(permKeyPvw <= kAllKeys, "!( permKeyPvw > 0x0f)")) {
        return;
    }
    TraceMeCtrl(1, "CDispatcher::SetPermKeyPreview (0x%x)\n", permKeyPvw);
    for (int index = 0; index < KEY_COUNT; ++index) {
        // Bit 0 is the first key: 0x05 turns the first and third on and the other two off.
        m_pState->key[index].permanentPvw = (permKeyPvw >> index & 1) != 0;
        m_pState->key[index].change.Set(LayerChange::PermanentPvw);
    }
    MarkSetting();
}

void CDispatcher::SetCleanFeed(std::uint8_t layer)
{
    // Equality is allowed because the value counts from 0 to KEY_COUNT, one more than there are
    // keys.
    if (!ASSERT_TEXT(layer <= KEY_COUNT, "!( layer > 4)")) {
        return;
    }
    TraceMeCtrl(1, "CDispatcher::SetCleanFeed(%i)\n", layer);
    m_pState->cleanFeedLayer = layer;
    MarkSetting(MainChange::CleanFeed);
}

void CDispatcher::ConfigOutput(std::uint8_t output, std::uint8_t content, std::uint8_t option)
{
    if (!ASSERT_TEXT(output < eOutMax, "!( output >= eOutMax)")) {
        return;
    }
    TraceMeCtrl(1, "CDispatcher::ConfigOutput(%i, %i, %i)\n", output, content, option);
    m_pState->output.config[output] = content;
    m_pState->output.change.Set(SingleChange::Value);
    MarkSetting();
}

void CDispatcher::SetVIntervalBlack(std::uint32_t bits)
{
    if (!ASSERT(m_pMeCtrl)) {
        return;
    }
    const int bank = m_pMeCtrl->GetCd();
    // The word carries one group of bits per bank. Bank 0 takes the lowest group without a shift,
    // bank 1 the one kBitsPerBank higher, and the result always sits in the lowest bits.
    const std::uint32_t own = bits >> (Blanking::kBitsPerBank * bank) & Blanking::All;
    // Only the bank's own bits are replaced; anything else held in blanking stays.
    m_pState->blanking = (m_pState->blanking & ~Blanking::All) | own;
    TraceMeCtrl(3, "CDispatcher::SetVIntervalBlack(%x)\n", bits);
    TraceMeCtrl(5, "   myCD  = %i\n   pgm   = %i\n   pvw   = %i\n   clean = %i\n", bank,
                (own & Blanking::Program) != 0, (own & Blanking::Preview) != 0,
                (own & Blanking::CleanFeed) != 0);
    MarkSetting(MainChange::VIntervalBlack);
}

void CDispatcher::SetReplaceAsyncOn(std::uint8_t on)
{
    TraceMeCtrl(1, "CDispatcher::SetReplaceAsyncOn(%i)\n", on);
    m_pState->replaceAsyncOn = on;
    MarkSetting(MainChange::ReplaceAsync);
}

void CDispatcher::OnAsyncChanged()
{
    TraceMeCtrl(1, "CDispatcher::OnAsyncChanged()\n");
    MarkSetting();
}

// Copies the whole state over the connected one without marking or driving, so a drive has to
// follow for the hardware to see it. The argument must not be null.
bool CDispatcher::RecallState(const TMeCtrlState* state)
{
    *m_pState = *state;
    return true;
}

void CDispatcher::SetTransiInterface(CTransiInterface* transition)
{
    // The transition is handed on to the bank control and not kept here, so ConnectMeCtrl has to
    // come first.
    if (ASSERT(m_pMeCtrl)) {
        m_pMeCtrl->SetTransiInterface(transition);
    }
}

}  // namespace mixer
