// A crossbar in memories, and the holds that keep a bus out of a recall.
#include "mixer/video/buses/crossbar.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"

namespace mixer {
namespace {

constexpr std::uint8_t kBankMemoryCo = 0x0E;
constexpr std::uint8_t kMasterMemoryCd = 0x1E;

}  // namespace

// Null for an object that is no memory of this bank.
CCrossbar::MemoKind CCrossbar::KindOf(_TCmdDestObj memory) const
{
    // A bank memory counts only if its cd is this crossbar's own bank; a master memory is known by
    // its cd alone, whatever its co.
    if (memory == _TCmdDestObj{m_tCdCo.cd, kBankMemoryCo}) {
        return &_TCrsbar::MemoHold::bank;
    }
    return memory.cd == kMasterMemoryCd ? &_TCrsbar::MemoHold::master : nullptr;
}

void CCrossbar::HandleMemoHold(CVideoObjectMsg& msg, _TCrsbar::MemoHold& hold)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        // The value is the memory object followed by one flag byte. Everything is read before the
        // test, so a short message or a foreign memory changes no hold, and it gets no answer
        // either.
        const MemoKind kind = KindOf(reader.Read<_TCmdDestObj>());
        const std::uint8_t value = reader.U8();
        if (!reader.Ok() || kind == nullptr) {
            return;
        }
        m_pActuate->Bool(hold.*kind, value, msg.argumentClass);
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        const int ofBank = m_pActuate->BoolCheck(hold.bank, msg.bfd.andInit);
        const int ofMaster = m_pActuate->BoolCheck(hold.master, msg.bfd.andInit);
        // One result has to cover both flags: a failure of the master flag wins, otherwise the
        // bank flag's result stands, so a failure of either is reported.
        msg.result = ofMaster == CHK_NOK || ofMaster == CHK_INIT_NOK ? ofMaster : ofBank;
    }
    Answer(msg, m_tCdCo.cd, kBankMemoryCo, hold.bank);
    Answer(msg, kMasterMemoryCd, static_cast<std::uint8_t>(GetApplication()), hold.master);
}

int CCrossbar::SaveExtra(Block dst)
{
    return dst.size() >= sizeof(*m_state) ? SaveBlock(dst, BytesOf(*m_state)) : 0;
}

// The recall of the state buffer, which no memory hold concerns.
int CCrossbar::RecallExtra(ByteSpan src, std::uint16_t /*options*/)
{
    // RecallBlock overwrites the whole state, sources included, without validating them. The copy
    // lets SettleRecalledSources put the old sources back and then admit the new ones one by one.
    const _TCrsbar before = *m_state;
    const int used = RecallBlock(src, WritableBytesOf(*m_state), 0);
    SettleRecalledSources(before, nullptr);
    return used;
}

int CCrossbar::RecallExtraFrom(ByteSpan src, std::uint16_t options, _TCmdDestObj memory)
{
    const MemoKind kind = KindOf(memory);
    if (!ASSERT_TEXT(kind != nullptr, "FALSE")) {
        return 0;
    }
    const _TCrsbar before = *m_state;
    const int used = RecallBlock(src, WritableBytesOf(*m_state), 0);
    for (const Side side : kSides) {
        // The present flags go back before the sources are settled, because settling reads them.
        // With kRecallHolds only the flag of this kind of memory is taken over. Example: present
        // bank 0, master 1 and recalled bank 1, master 0 give bank 1, master 1 for a bank memory,
        // and that same recall then leaves the bus alone.
        const _TCrsbar::MemoHold recalled = std::exchange(m_state->memoHold[side], before.memoHold[side]);
        if ((options & kRecallHolds) != 0) {
            m_state->memoHold[side].*kind = recalled.*kind;
        }
    }
    SettleRecalledSources(before, kind);
    RecallExtraNotify(memory);
    return used;
}

void CCrossbar::SettleRecalledSources(const _TCrsbar& before, MemoKind kind)
{
    for (const Side side : kSides) {
        // The old source is restored first because ActuateInput writes nothing for a source
        // without an input object; such a recall then leaves the bus as it was.
        const _TVideoInputNumber recalled = std::exchange(m_state->source[side], before.source[side]);
        const bool held = m_buses[side].hold || (kind != nullptr && m_state->memoHold[side].*kind != 0);
        const bool kept = held || m_pActuate->SelfSourced(m_tCdCo.cd, recalled.input);
        ActuateInput(side, kept ? before.source[side] : recalled);
    }
    CheckOptionPpDskExtension();
}

void CCrossbar::RecallExtraNotify(_TCmdDestObj memory)
{
    const MemoKind kind = KindOf(memory);
    if (!ASSERT_TEXT(kind != nullptr, "FALSE")) {
        return;
    }
    for (const Side side : kSides) {
        // Marks add up over several recalls and stay until the recall phase is Idle again.
        m_buses[side].recalled |= m_state->memoHold[side].*kind == 0;
    }
}

bool CCrossbar::Recalled(std::uint8_t bus) const
{
    // The keyword has to be tested first, since SideOf takes everything that is not program for
    // preset.
    return (bus == TALLY_PROGRAM_KW || bus == TALLY_PRESET_KW) && m_buses[SideOf(bus)].recalled;
}

void CCrossbar::EvMemoRecallListener(RecallPhase phase)
{
    if (phase == RecallPhase::Idle) {
        m_buses[kProgram].recalled = false;
        m_buses[kPreset].recalled = false;
    }
}

}  // namespace mixer
