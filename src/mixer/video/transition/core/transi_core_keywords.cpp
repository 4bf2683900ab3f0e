// The default handlers of the keywords for selection, type, method, fader, limit and the misc functions.
#include "mixer/video/transition/core/transi_core.h"

#include "platform/io/console.h"

namespace mixer {
namespace {

using Kw = TransiKeyword;

// The first byte of the type keyword.
enum TypeTarget
{
    // Only this value goes to SetMasterType. The other two share the background branch, which
    // accepts no type but Vov.
    kSelectedComponents = 0,
    kBackgroundA = 1,
    kBackgroundB = 2
};

// The plain keyword clears only the extensions that existed when it was the only one.
constexpr int kFirstMiscExtensions = 3;

}  // namespace

// A message without data keeps the current value, so callers that do not test for an empty message
// simply write back what was stored.
std::uint8_t CTransiCore::SwitchValue(const CVideoObjectMsg& msg, std::uint8_t current) const
{
    return msg.data.empty() ? current : m_actuate->Bool(current, msg.data[0], msg.argumentClass);
}

// The new amount comes back through current. The index goes into the address, so that components
// which share one keyword stay distinct.
bool CTransiCore::ApplyAmount(const CVideoObjectMsg& msg, Amount& current, Amount value, int index) const
{
    return m_actuate->Analog({m_cmdDest, msg.keyword, index}, current, value, msg.argumentClass,
                             kAmountRange) == AnalogStatus::Applied;
}

// Packs the bits as a message, so that an internal selection takes the same path as one sent as
// bits. With no third byte, the key priority flag stays as it is.
bool CTransiCore::SelectNextTransition(std::uint16_t bits)
{
    CVideoObjectMsg msg;
    msg.data = BytesOf(bits);
    return KwNextTransitionBits(msg);
}

bool CTransiCore::KwNextTransition(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const int comp = reader.U8();
    const bool on = reader.U8() != 0;
    // A component out of range changes nothing but still returns true; only a message that is too
    // short returns false.
    if (reader.Ok() && comp < VID_COMP_COUNT) {
        std::uint16_t bits = m_param->GetNextTransition();
        bits = on ? bits | Comp::Bit(comp) : bits & ~Comp::Bit(comp);
        if (comp == Comp::BgndB) {
            SetNextBgndPstToBgnd(bits);
        }
        SelectNextTransition(bits);
    }
    return reader.Ok();
}

bool CTransiCore::KwNextTransitionBits(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    std::uint16_t bits = reader.U16();
    if (!reader.Ok()) {
        return false;
    }
    ResetKeyNTB(bits);
    SetNextBgndPst(bits);
    m_param->SetNextTransition(bits);
    // This byte is optional. A message of two bytes, such as the one SelectNextTransition builds,
    // leaves the flag alone.
    if (reader.Remaining() > 0) {
        m_param->SetKeyPriActive(reader.U8() != 0);
    }
    return true;
}

bool CTransiCore::KwTransitionType(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const int target = reader.U8();
    const std::uint8_t type = reader.U8();
    if (!reader.Ok() || !ExistResource(type)) {
        return false;
    }
    if (target == kSelectedComponents) {
        return SetMasterType(type);
    }
    if (target > kBackgroundB || type != TransType::Vov) {
        return false;
    }

    // The effect moves over to the other background.
    m_param->SetFxDisable(false);
    // The master holds Vov only while the default moves. It goes back to None below, whether or
    // not the move succeeded.
    m_param->SetType(TransType::Vov, Comp::Master);
    // Flips the stored default, so 0 becomes 1 and any other value becomes 0. The target byte does
    // not choose the side.
    const std::uint8_t background = m_param->GetBgndDveDefault() == 0;
    // The core's own SetBgndDveDefault runs only once m_param has accepted the new side.
    const bool changed = m_param->SetBgndDveDefault(background) && SetBgndDveDefault(background);
    m_param->SetType(TransType::None, Comp::Master);
    return changed;
}

// Choosing the selected type again deselects it, and the components keep theirs.
bool CTransiCore::SetMasterType(std::uint8_t type)
{
    if (DoToggle(Comp::Master, type)) {
        return false;
    }
    if (type == TransType::Vov) {
        m_param->SetFxDisable(false);
    }
    RecheckSelection(false);
    if (Checker().GetDveNum() == 0) {
        m_param->SetLoop(false);
    }
    // The new type can put components together that had different windows. While offsets are
    // active, this gives those of one type a common window; otherwise it does nothing.
    EquateOffsetValue();
    return true;
}

bool CTransiCore::KwTransMethod(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const int index = reader.U8();
    const std::uint8_t value = reader.U8();
    // The check sees the value as sent, before the argument class is applied to it.
    if (!reader.Ok() || !IsSetMethodPossible(value)) {
        return false;
    }
    m_actuate->BIndexArray(m_param->GetMethod(), index, value, msg.argumentClass, TransMethod::Last,
                           Wrap::Yes);

    // Read back from the store, because the argument class and the wrap can make the result differ
    // from the value sent. Entry 0 decides what follows, whichever index was written.
    const int method = m_param->GetMethod(0);
    m_param->SetBlackPresetPhase(method != TransMethod::Direct ? BlackPhase::ToBlack : BlackPhase::Off);
    for (int comp = Comp::BgndA; comp <= Comp::Key4; ++comp) {
        const bool staysOnAir = m_param->GetTranDir(comp) == TransDir::FadeOut && !m_param->IsSelected(comp);
        // Written for each component in the loop, so a change to a method below ViaWithKeys also
        // clears flags that an earlier method had set. The comparison depends on the order of the
        // TransMethod values.
        m_param->SetCompFvFade(method >= TransMethod::ViaWithKeys && staysOnAir, comp);
    }
    m_param->SetEventFlag(TransiEvent::FadeStatus);
    return true;
}

bool CTransiCore::KwVFadeVia(CVideoObjectMsg& msg)
{
    if (msg.data.empty()) {
        return false;
    }
    std::uint8_t via = m_param->GetVFadeBgnd();
    m_param->SetVFadeBgnd(m_actuate->BEnum(via, msg.data[0], msg.argumentClass, kFadeViaValues));
    return true;
}

bool CTransiCore::KwSetAutoTime(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const int comp = reader.U8();
    const std::int16_t frames = reader.I16();
    if (!reader.Ok()) {
        return false;
    }
    // The component serves as the index into the auto times. Only an applied change to the master
    // entry leads to AutoTimeChanged.
    const AnalogStatus status = m_actuate->AnalogArray(m_cmdDest, msg.keyword, m_param->GetAutoTime(), comp,
                                                       frames, msg.argumentClass, kAutoTimeRange);
    if (status == AnalogStatus::Applied && comp == Comp::Master) {
        AutoTimeChanged();
    }
    return false;
}

bool CTransiCore::KwFader(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const Amount value = reader.I16();
    Amount position = m_param->GetFaderPos();
    // The sender travels along in this address, which ApplyAmount leaves out of its own.
    const AnalogAddress address{.cdCo = m_cmdDest, .keyword = msg.keyword, .sender = &msg.senderAddr};
    // A short message stops at the first test and never reaches Analog. The position is a local
    // copy, so the stored fader position changes only after the status Applied.
    if (!reader.Ok() || m_actuate->Analog(address, position, value, msg.argumentClass, kAmountRange) !=
                            AnalogStatus::Applied) {
        return false;
    }
    m_param->SetFaderPos(position);
    m_param->SetFeedbackFlags({Kw::VCAmount, Kw::Transition});
    return true;
}

bool CTransiCore::TakeLeverMove(CVideoObjectMsg& msg)
{
    // On the first touch the lever's value is taken as a position, whatever class the message
    // carried. The change is made in the caller's message.
    if (m_param->GetFirstFaderTouch()) {
        msg.argumentClass = AC_ABSOLUTE;
    }
    // The qualified name fixes the call to this class's handler, even where a derived core has its
    // own. A refused move returns before FirstFaderTouch, so it does not count as the touch.
    if (!CTransiCore::KwFader(msg)) {
        return false;
    }
    FirstFaderTouch();
    return true;
}

bool CTransiCore::KwVCAmount(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const int comp = reader.U8();
    const Amount value = reader.I16();
    if (!reader.Ok() || comp >= VID_COMP_COUNT) {
        return false;
    }
    Amount amount = m_param->GetCompAmount(comp);
    // The result is not used: whatever amount holds after the call is stored, and the keyword
    // counts as handled.
    ApplyAmount(msg, amount, value, comp);
    m_param->SetCompAmount(amount, comp);
    return true;
}

// True when that has switched the limit off.
bool CTransiCore::StoreLimit(Amount limit)
{
    m_param->SetLimit(limit);
    if (limit != 0) {
        return false;
    }
    // Cleared before the transform, so that the transition is worked out again with the limit
    // already off.
    m_param->SetLimitFlag(0);
    TransformFaderToTransi();
    m_processing.SetResetTransCurve();
    return true;
}

bool CTransiCore::KwLimit(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const Amount value = reader.I16();
    if (!reader.Ok()) {
        return false;
    }
    Amount limit = m_param->GetLimit();
    if (!ApplyAmount(msg, limit, CalculateCorrectLimitation(value))) {
        os::printf("limit error\n");
        return false;
    }
    return StoreLimit(limit);
}

bool CTransiCore::KwSetLimit(CVideoObjectMsg&)
{
    Amount limit = m_param->GetTransition();
    if (m_param->GetLimitFlag() != 0) {
        // With the limit on, the transition is a share of the limit and has to be scaled to the
        // full range. At half the transition under a limit of half the maximum, the new limit is a
        // quarter of the maximum.
        limit = MulDiv(limit, m_param->GetLimit(), VC_AMOUNT_MAX);
    }
    // An amount at the edge becomes 0, which makes StoreLimit switch the limit off.
    return StoreLimit(AtEdgeUnipolar12(limit) ? 0 : limit);
}

bool CTransiCore::KwLimitOn(CVideoObjectMsg& msg)
{
    const Amount limit = m_param->GetLimit();
    // Besides meaning that no limit is set, 0 must not get past here, because the limit is a
    // divisor below.
    if (limit == 0 || msg.data.empty()) {
        return false;
    }
    // Where a limit is not allowed the flag is forced to 0, even if the message asks for on.
    m_param->SetLimitFlag(IsLimitAllow() ? SwitchValue(msg, m_param->GetLimitFlag()) : 0);
    TransformFaderToTransi();
    // A completed transition counts as one that has not started, so the comparison below begins
    // from 0.
    if (m_param->GetTransition() >= VC_AMOUNT_MAX) {
        m_param->SetTransition(0);
    }
    SetLimitValues();

    // Scales the transition up by the limit before comparing. With a limit of 50% of the maximum,
    // a transition of 30% becomes 60% and lies beyond it, while 20% becomes 40% and does not.
    const bool beyondLimit = MulDiv(m_param->GetTransition(), VC_AMOUNT_MAX, limit) > limit;
    m_param->SetLimitAmountMin(beyondLimit ? VC_AMOUNT_MAX : VC_AMOUNT_MIN, Comp::Whole);
    m_param->SetLimitAmountMax(limit, Comp::Whole);
    m_param->SetLimitCut(false);
    if (m_param->GetCompAmount(Comp::Whole) >= VC_AMOUNT_MAX) {
        m_processing.SetResetTrans();
    }
    return true;
}

// An inactive fader takes over again after one full stroke.
bool CTransiCore::KwFaderActive(CVideoObjectMsg& msg)
{
    if (msg.data.empty()) {
        return false;
    }
    const bool active = msg.data[0] != 0;
    m_param->SetFaderStatus(active);
    // Switching off only sets up the stroke count and clears both edges. The start points are set
    // again when the fader becomes active.
    if (!active) {
        m_param->SetFaderCount(1);
        m_param->SetFaderEdge(FADER_BOTH, false);
        return true;
    }
    TransformFaderToTransi();
    // Only selected components get a new start point, taken after the transform above has updated
    // the transition. The others keep theirs.
    for (int comp = 0; comp < VID_COMP_COUNT; ++comp) {
        if (m_param->IsSelected(comp)) {
            m_param->SetOnPoint(TransitionAsStart(), FadeInAmount(comp), comp);
        }
    }
    RebaseAtAmount(Comp::Whole);
    return true;
}

bool CTransiCore::KwAllStop(CVideoObjectMsg& msg)
{
    // An empty message counts as a stop without keep.
    const bool keep = !msg.data.empty() && msg.data[0] == kAllStopKeep;
    // If the transition cannot be killed, selection, loop and offsets all stay as they were.
    if (!KillTransition(keep)) {
        return false;
    }
    if (!keep) {
        m_param->SetNextTransition(Comp::kBackgroundBits);
    }
    SwitchLoopOff();
    m_param->SetOffsetActivate(0);
    TransformFaderToTransi();
    m_processing.SetResetTransCurve();
    m_processing.SetResetTrans();
    m_param->CancelViaBlack();
    m_param->SetFeedbackFlags(
        {Kw::OffsetActivate, Kw::VCAmount, Kw::NextTransBits, Kw::Countdown, Kw::SetPrev});
    return true;
}

bool CTransiCore::KwCompMiscFunc(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const int set = reader.U8();
    const std::uint8_t function = reader.U8();
    // The set is tested before it is used as an index, and a refused function leaves the
    // extensions uncleared.
    if (!reader.Ok() || set >= kMiscSets || !IsSetMiscFunctionPossible(set, function)) {
        return false;
    }
    m_actuate->BEnum(m_param->GetMiscFunction()[set], function, msg.argumentClass, kMiscFunctions, Wrap::Yes);
    // Clears entries 0 to 2. Any extension from entry 3 on keeps its function.
    for (int entry = 0; entry < kFirstMiscExtensions; ++entry) {
        m_param->SetMiscFunctionExt(set, entry, 0);
    }
    return true;
}

bool CTransiCore::KwCompMiscFuncExt(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const int set = reader.U8();
    // One plain function followed by the extensions, so extension 0 is at functions[1]. The span
    // is read only after Ok has confirmed its full length.
    const ByteSpan functions = reader.Bytes(1 + kMiscExtensions);
    if (!reader.Ok() || set >= kMiscSets || !IsSetMiscFunctionExtPossible(set, functions)) {
        return false;
    }
    // The first function is also that of the plain keyword, whose check knows only the shorter list.
    m_actuate->BEnum(m_param->GetMiscFunction()[set], functions[0], msg.argumentClass, kMiscFunctions,
                     Wrap::Yes);
    for (int entry = 0; entry < kMiscExtensions; ++entry) {
        m_actuate->BEnum(*m_param->GetMiscFunctionExt(set, entry), functions[1 + entry], msg.argumentClass,
                         kMiscFunctionsExt, Wrap::Yes);
    }
    return true;
}

bool CTransiCore::KwCompMiscForward(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const int set = reader.U8();
    const bool forward = reader.U8() != 0;
    if (reader.Ok()) {
        m_param->SetMiscForward(forward, set);
    }
    return reader.Ok();
}

}  // namespace mixer
