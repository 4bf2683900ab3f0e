// The order of the keyers, in the program and in the preview list.
#include "mixer/video/transition/core/transi_core.h"

#include <functional>

namespace mixer {
namespace {

using Kw = TransiKeyword;

constexpr int kTop = KEY_COUNT - 1;
constexpr int kKeyer3 = Comp::KeyerOf(Comp::Key3);
constexpr int kKeyer4 = Comp::KeyerOf(Comp::Key4);

// The keyers between the old place and the new one move up or down by one.
KeyPriorities Moved(KeyPriorities list, int keyer, int to)
{
    const int from = list[keyer];
    for (std::uint8_t& priority : list) {
        // At most one of the two ranges can hold anything, as the keyer goes either up or down. In
        // the list 0, 1, 2, 3, taking keyer 0 to priority 2 turns 1 into 0 and 2 into 1, leaves 3
        // alone and ends as 2, 0, 1, 3, so no priority is lost or held twice.
        if (priority > from && priority <= to) {
            --priority;
        } else if (priority >= to && priority < from) {
            ++priority;
        }
    }
    list[keyer] = static_cast<std::uint8_t>(to);
    return list;
}

// Priority to keyer.
KeyPriorities OrderOf(const KeyPriorities& list)
{
    KeyPriorities order{};
    for (std::uint8_t keyer = 0; keyer < KEY_COUNT; ++keyer) {
        // Inverts the list: 2, 0, 1, 3 becomes 1, 2, 0, 3. The remainder keeps a stored priority
        // beyond the range from writing past the array.
        order[list[keyer] % KEY_COUNT] = keyer;
    }
    return order;
}

}  // namespace

// Takes the wanted place or, when the rules forbid it, the next higher one that they allow, going
// on from 0 after the top. With four keyers and priority 2 it tries 2, 3, 0 and 1. The list is
// written only on success; asking for the place already held is refused.
bool CTransiCore::SetPriorityKey(int keyer, int priority, KeyPriorities& list)
{
    if (keyer < 0 || keyer >= KEY_COUNT || priority < 0 || priority >= KEY_COUNT || priority == list[keyer]) {
        return false;
    }
    for (int attempt = 0; attempt < KEY_COUNT; ++attempt) {
        const KeyPriorities moved = Moved(list, keyer, (priority + attempt) % KEY_COUNT);
        const KeyPriorities order = OrderOf(moved);
        if (IsOrderAllowed(order) && CheckKeyPrioWithType(order)) {
            list = moved;
            return true;
        }
    }
    return false;
}

// A keyer 4 that returns the effect device lies on top, and a layered keyer 3 on top of the rest.
bool CTransiCore::IsOrderAllowed(const KeyPriorities& order) const
{
    const bool key4Returns = m_param->GetKey4NonReturn() == 0;
    if (key4Returns && order[kTop] != kKeyer4) {
        return false;
    }
    // When keyer 4 holds the top, the layered keyer 3 has to lie in the place just below.
    return m_param->GetNonLayerKey3() != 0 || order[key4Returns ? kTop - 1 : kTop] == kKeyer3;
}

// The keyers that go through the effect device must lie on each other.
bool CTransiCore::CheckKeyPrioWithType(const KeyPriorities& order)
{
    // Counts the runs of neighbouring effect keyers from the bottom up. Effect, effect, none,
    // effect makes two runs and is refused; no effect at all makes none and passes.
    int blocks = 0;
    bool inBlock = false;
    for (const std::uint8_t keyer : order) {
        const bool isVov = TransType::IsVov(m_param->GetType(Comp::OfKeyer(keyer)));
        blocks += isVov && !inBlock ? 1 : 0;
        inBlock = isVov;
    }
    return blocks <= 1;
}

void CTransiCore::MoveKeyerInBothLists(int keyer, int priority)
{
    SetPriorityKey(keyer, priority, m_param->GetKeyerPriList(true));
    SetPriorityKey(keyer, priority, m_param->GetKeyerPriPrevList(true));
}

void CTransiCore::SetChannelPriority(const CChannelList* list)
{
    const CEffectNumber groups = Resources().GetEffectGroups();
    std::uint16_t done = 0;
    for (int first = 0; first < KEY_COUNT; ++first) {
        std::uint16_t group = 0;
        for (int keyer = first; keyer < KEY_COUNT; ++keyer) {
            if (groups.GetEffectNumber(keyer) == groups.GetEffectNumber(first)) {
                group |= 1U << keyer;
            }
        }
        // With effect numbers 5, 7, 5, 7 the masks are 0101 and 1010 in binary. From keyer 2 on,
        // the group is only the remainder of one already done, so it is skipped.
        if ((group & done) == 0) {
            SetChannelPriority(list, group);
        }
        done |= group;
    }
}

// The keyers of one effect share out the priorities that they hold, in the effect's own order.
void CTransiCore::SetChannelPriority(const CChannelList* list, std::uint16_t keyerMask)
{
    // A layered keyer 3 or a returning keyer 4 is tied to a fixed place, which a new share-out
    // could break.
    if (list == nullptr || m_param->GetNonLayerKey3() == 0 || m_param->GetKey4NonReturn() == 0) {
        return;
    }
    KeyPriorities keyers{};
    KeyPriorities program{};
    KeyPriorities preview{};
    int count = 0;
    // With the channels in the outer loop, the keyers are gathered in channel order and not in
    // keyer order.
    for (int channel = 0; channel < kDveChannels; ++channel) {
        for (std::uint8_t keyer = 0; keyer < KEY_COUNT; ++keyer) {
            if ((keyerMask >> keyer & 1U) != 0 && m_param->GetVovOn(keyer) != 0 &&
                list->GetSingleChannel(keyer) == channel) {
                keyers[count] = keyer;
                program[count] = m_param->GetKeyerPri(keyer);
                preview[count] = m_param->GetKeyerPriPrev(keyer);
                ++count;
                break;
            }
        }
    }

    // The unused places hold 0 and so stay behind.
    std::ranges::sort(program, std::greater());
    std::ranges::sort(preview, std::greater());
    // The lowest channel gets the highest priority. Keyers on channels 0 and 1 that hold 1 and 3
    // end up with 3 and 1, while keyers outside the group keep theirs.
    for (int place = 0; place < count; ++place) {
        m_param->SetKeyerPri(program[place], keyers[place]);
        m_param->SetKeyerPriPrev(preview[place], keyers[place]);
        m_param->SetFeedbackFlags({Kw::KeyPriority, Kw::KeyPreviewPriority});
    }
}

bool CTransiCore::ApplyPriority(const CVideoObjectMsg& msg, KeyPriorities& list)
{
    ByteReader reader = msg.Reader();
    const int keyer = reader.U8();
    int priority = reader.U8();
    if (!reader.Ok() || keyer >= KEY_COUNT) {
        return false;
    }
    if (msg.argumentClass == AC_INCREMENT) {
        // The step is unsigned, so moving down means wrapping: with four keyers, priority 2 plus a
        // step of 3 gives 5 and then 1.
        priority = (list[keyer] + priority) % KEY_COUNT;
    }
    return SetPriorityKey(keyer, priority, list);
}

bool CTransiCore::KwKeyPriority(CVideoObjectMsg& msg)
{
    return ApplyPriority(msg, m_param->GetKeyerPriList(true));
}

bool CTransiCore::KwKeyPreviewPriority(CVideoObjectMsg& msg)
{
    return ApplyPriority(msg, m_param->GetKeyerPriPrevList(true));
}

bool CTransiCore::KwKeyPriorityActive(CVideoObjectMsg& msg)
{
    if (m_param->GetArchitecture() == TransiArchitecture::Standard) {
        m_param->SetKeyPriActive(SwitchValue(msg, m_param->GetKeyPriActive()) != 0);
    }
    return true;
}

bool CTransiCore::KwNonLayeredKey3(CVideoObjectMsg& msg)
{
    if (m_cmdDest.cd == Cd::PP || msg.data.empty()) {
        return false;
    }
    // The flag has to be stored before the keyer moves, because IsOrderAllowed reads it and would
    // otherwise not insist on the new place.
    m_param->SetNonLayerKey3(SwitchValue(msg, m_param->GetNonLayerKey3()));
    if (m_param->GetNonLayerKey3() != 0) {
        return true;
    }

    std::uint16_t bits = m_param->GetNextTransition() & ~Comp::Bit(Comp::Key3);
    Checker().CheckNextTransitionBits(bits, true, false);
    m_param->SetNextTransition(bits);
    TakeKeyerOutOfEffects(Comp::Key3, Comp::Key3);
    MoveKeyerInBothLists(kKeyer3, m_param->GetKey4NonReturn() != 0 ? kTop : kTop - 1);
    DropSingleKey(Comp::Key3);
    m_param->SetFeedbackFlags({Kw::NextTransBits, Kw::KeyPriority, Kw::KeyPreviewPriority, Kw::VCAmount,
                               Kw::Countdown, Kw::SetPrev});
    return true;
}

bool CTransiCore::KwKey4NonReturn(CVideoObjectMsg& msg)
{
    if (msg.data.empty()) {
        return false;
    }
    // DropKey4NonReturn chooses its branch by this flag, so the new value must be in place first.
    m_param->SetKey4NonReturn(SwitchValue(msg, m_param->GetKey4NonReturn()));
    if (DropKey4NonReturn()) {
        m_param->SetEventFlag(TransiEvent::FadeStatus);
        m_param->SetFeedbackFlags({Kw::NextTransBits, Kw::KeyPriority, Kw::KeyPreviewPriority, Kw::VCAmount,
                                   Kw::Countdown, Kw::SetPrev, Kw::TransitionType});
    }
    return true;
}

}  // namespace mixer
