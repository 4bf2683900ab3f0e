// Offsets: each component can run within a window of the transition. The online windows are those in force;
// while offsets are off, the operator prepares the offline ones.
#include "mixer/video/transition/core/transi_core.h"

namespace mixer {
namespace {

constexpr int kMaxOffsetRecords = 15;

// The first byte of the copy keyword. Any other value copies nothing, though the handler still
// returns true.
enum CopyDirection
{
    kOnlineToOffline = 0,
    kOfflineToOnline = 1
};

// KwTransOffset skips records for other components without refusing the rest of the message.
bool TakesOffset(int comp)
{
    return Comp::IsBackground(comp) || Comp::IsKeyer(comp) || comp == Comp::Misc1 || comp == Comp::Misc2;
}

}  // namespace

bool CTransiCore::CheckAndSetOffset(int comp, Amount start, Amount end, EArgClass argClass, Keyword keyword)
{
    if (comp >= VID_COMP_COUNT || end <= 0) {
        return false;
    }
    // An interpolator could not send its steps in this keyword's form.
    const EArgClass atOnce = IsSetClass(argClass) || IsStepClass(argClass) ? AC_ABSOLUTE : argClass;
    const AnalogAddress address{.cdCo = m_cmdDest, .keyword = keyword};
    _TTransiOffset window;
    // The start goes first, because the end's lower bound depends on it. For an end of 100 the
    // start may range from 0 to 99, which leaves the window at least one step wide. Only an end at
    // the maximum lets the start reach the maximum too.
    m_actuate->Analog(address, window.start, start, atOnce, {0, end == VC_AMOUNT_MAX ? end : end - 1});
    m_actuate->Analog(address, window.end, end, atOnce,
                      {std::min<int>(window.start + 1, VC_AMOUNT_MAX), VC_AMOUNT_MAX});

    // Offline windows are stored for each component alone; types and running amounts are not
    // touched.
    if (m_param->GetOffsetActivate() == 0) {
        m_param->SetOffsetOffline(window, comp);
        return true;
    }
    const int type = m_param->GetType(comp);
    // Mix and Add let each component keep a window of its own. For other types the window goes to
    // all that share the type.
    if (type == TransType::Mix || type == TransType::Add) {
        m_param->SetOffset(window, comp);
    } else {
        EquateOffsetValue(comp, window.start, window.end);
    }
    TransformTransiToAmount();
    return true;
}

// Components that share a wipe or an effect device share their window too.
bool CTransiCore::EquateOffsetValue(int comp, Amount start, Amount end)
{
    // A background without a type follows the other one: if A has None and B a wipe, the window
    // goes to the components with B's wipe.
    const int leader = m_param->GetType(comp) == TransType::None ? Comp::OtherBackground(comp) : comp;
    bool othersChanged = false;
    Checker().ForEachComp(m_param->GetType(leader), [&](int sharing) {
        m_param->SetOffset({start, end}, sharing);
        if (Comp::IsBackground(sharing)) {
            // The other background gets the window as well, even if its own type differs. This
            // does not count towards the result, which reports only other components found with
            // the leader's type.
            m_param->SetOffset({start, end}, Comp::OtherBackground(sharing));
        }
        othersChanged |= sharing != comp;
    });
    return othersChanged;
}

bool CTransiCore::EquateOffsetValue()
{
    if (m_param->GetOffsetActivate() != 0) {
        EquateOffsetsByType();
    }
    return true;
}

bool CTransiCore::EquateOffsetsByType()
{
    bool changed = false;
    for (int type = TransType::Wipe1; type < TransType::Count; ++type) {
        // The first component found for a type sets the window for all others of that type.
        if (int comp = 0; Checker().GetFirstComp(type, comp)) {
            changed |= EquateOffsetValue(comp, m_param->GetOffsetStart(comp), m_param->GetOffsetEnd(comp));
        }
    }
    return changed;
}

void CTransiCore::SetOffsetBgndValue()
{
    if (m_param->GetOffsetActivate() != 0 && m_param->GetTransitionPreview() == 0) {
        // A copy is needed, since the next line overwrites A's window before B receives it.
        const _TTransiOffset windowA = m_param->GetOffsetStart()[Comp::BgndA];
        m_param->SetOffset(m_param->GetOffsetStart()[Comp::BgndB], Comp::BgndA);
        m_param->SetOffset(windowA, Comp::BgndB);
    }
}

void CTransiCore::ReverseOffsetsForNext()
{
    if (m_param->GetOffsetNReverse() == 1) {
        // Sets the stored direction directly instead of through the core's SetOffsetDirection, so
        // the windows are swapped once, below, and the amounts are not worked out again here.
        m_param->SetOffsetDirection(m_param->GetOffsetDirection() == 0);
        m_param->SetOffsetReverse(m_param->GetOffsetReverse() == 0);
        SetOffsetBgndValue();
    }
}

void CTransiCore::SetOffsetDirection(std::uint8_t direction)
{
    // Compared before the new direction is stored, as the windows must swap only on a real change.
    // The amounts are worked out again in either case.
    if (direction != m_param->GetOffsetDirection()) {
        SetOffsetBgndValue();
    }
    m_param->SetOffsetDirection(direction);
    TransformTransiToAmount();
}

// With offsets in force, only the first record of each type counts.
bool CTransiCore::KwTransOffset(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const int count = reader.U8();
    // Checks the room for all records up front, so a message that is too short is refused before
    // any window changes.
    if (count > kMaxOffsetRecords || reader.Remaining() < count * sizeof(TransiOffsetRecord)) {
        return false;
    }
    bool result = false;
    TBitArray<TransType::Count> typesSeen;
    for (int i = 0; i < count; ++i) {
        const auto record = reader.Read<TransiOffsetRecord>();
        if (!TakesOffset(record.comp)) {
            continue;
        }
        const int type = m_param->GetType(record.comp);
        // With offsets off each record counts, because offline windows are not shared by type.
        if (!typesSeen[type] || m_param->GetOffsetActivate() == 0) {
            result = CheckAndSetOffset(record.comp, record.window.start, record.window.end, msg.argumentClass,
                                       msg.keyword);
        }
        // Marked even if the record was refused, so a later record of the same type does not take
        // its place. The result is that of the last record tried.
        typesSeen.Set(type);
    }
    return result;
}

bool CTransiCore::KwOffsetActivate(CVideoObjectMsg& msg)
{
    // Windows may come into force or go only while the components stand at an edge, not in the
    // middle of a transition.
    if (!AllAtEdge(Comp::BgndA, Comp::Whole) || !IsOffsetAllow()) {
        return false;
    }
    m_param->SetOffsetActivate(SwitchValue(msg, m_param->GetOffsetActivate()));
    // The amounts need new values only if a window was passed on to another component.
    if (m_param->GetOffsetActivate() != 0 && EquateOffsetsByType()) {
        TransformTransiToAmount();
    }
    return true;
}

bool CTransiCore::KwCopyOffsetValue(CVideoObjectMsg& msg)
{
    if (msg.data.empty() || !AllAtEdge(Comp::BgndA, Comp::Whole)) {
        return false;
    }
    if (msg.data[0] == kOnlineToOffline) {
        m_param->SetOffsetStartOffline(m_param->GetOffsetStart());
    } else if (msg.data[0] == kOfflineToOnline) {
        m_param->SetOffsetStart(m_param->GetOffsetStartOffline());
    }
    return true;
}

bool CTransiCore::KwOffsetDirection(CVideoObjectMsg& msg)
{
    if (msg.data.empty() || msg.data[0] > 1) {
        return false;
    }
    SetOffsetDirection(msg.data[0]);
    return true;
}

bool CTransiCore::KwOffsetReverse(CVideoObjectMsg& msg)
{
    if (msg.data.empty()) {
        return false;
    }
    m_param->SetOffsetReverse(SwitchValue(msg, m_param->GetOffsetReverse()));
    // The direction follows the reverse flag, so a change of the flag also swaps the background
    // windows when the direction differs.
    SetOffsetDirection(m_param->GetOffsetReverse());
    return true;
}

bool CTransiCore::KwOffsetNReverse(CVideoObjectMsg& msg)
{
    // Only stores the switch; ReverseOffsetsForNext acts on it, and only when it is 1.
    m_param->SetOffsetNReverse(SwitchValue(msg, m_param->GetOffsetNReverse()));
    return true;
}

}  // namespace mixer
