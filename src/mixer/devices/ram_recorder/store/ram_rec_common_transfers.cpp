// The store's picture transfers: where a still put goes, what a put changes once it has arrived whole, and
// the keywords that select the still or clip of the next put or read.
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/ram_rec_numbers.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "mixer/devices/ram_recorder/store/ram_rec_names.h"

#include <algorithm>

namespace mixer {
namespace {

using Kw = RamRecCommonKeyword;

// The clip of a clip selection was deleted before its put: no clip number, and never one to wait for.
constexpr std::uint16_t kDeletedClip = 0xFFFE;

}  // namespace

void CRamRecCommon::KwFreeMemory(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (msg.AnyFeedback()) {
        // In the timecode of the standard that stands now: the start may have counted the room before the
        // standard was driven.
        m_volatile.freeMem = TBinaryTime(m_pcRamRecCommonDrv->FreeFields()).ToBcd();
        CVideoObjectMsg all = msg;
        all.bfd.feedbackUnicast = false;
        all.bfd.feedbackMulticast = true;
        Answer(all, m_volatile.freeMem);
    }
}

// A slot is taken when it holds a picture, or when a still number points at it while its picture is still
// being recorded.
bool CRamRecCommon::SlotTaken(std::uint16_t slot) const
{
    if (ptMeta->stills[slot].IsUsed() || (m_put.running && m_put.still && m_put.slot == slot)) {
        return true;
    }
    return std::ranges::any_of(m_volatile.virtualStills, [slot](const TRamRecVirtualStill& entry) {
        return entry.hwIdx == slot || entry.hwRelation == slot;
    });
}

CRamRecCommon::TStillWritePlan CRamRecCommon::PlanWriteStill(std::string_view name, std::uint16_t still) const
{
    using Kind = TStillWritePlan::Kind;
    const std::uint16_t fill = m_volatile.HwIdx(still);
    const std::uint16_t key = m_volatile.HwRelation(still);
    std::uint16_t freeSlot = kRamRecNone;
    // A key never goes to slot 0: a key relation of 0 reads as no key, and a recording would pair the fill
    // with a second key and leave this one without a fill.
    std::uint16_t freeKeySlot = kRamRecNone;
    bool duplicate = false;
    for (std::uint16_t slot = 0; slot < kRamRecStillSlots; ++slot) {
        const TRamRecStillRecord& record = ptMeta->stills[slot];
        if (!SlotTaken(slot)) {
            freeSlot = std::min(freeSlot, slot);
            if (slot != 0) {
                freeKeySlot = std::min(freeKeySlot, slot);
            }
        } else if (record.IsUsed() && record.Name() == name && slot != fill && slot != key) {
            duplicate = true;
        }
    }
    if (duplicate) {
        return {};
    }
    if (!IsKeyName(name)) {
        if (fill != kRamRecNone) {
            return {Kind::Fill, fill};
        }
        return freeSlot != kRamRecNone ? TStillWritePlan{Kind::NewFill, freeSlot} : TStillWritePlan{};
    }
    if (fill > kRamRecLastStill || name.find(ptMeta->stills[fill].Name()) == std::string_view::npos) {
        return {};
    }
    if (key != kRamRecNone) {
        return {Kind::Key, key};
    }
    return freeKeySlot != kRamRecNone ? TStillWritePlan{Kind::NewKey, freeKeySlot} : TStillWritePlan{};
}

void CRamRecCommon::ApplyWritePlan(const TStillWritePlan& plan, std::uint16_t still)
{
    using Kind = TStillWritePlan::Kind;
    TRamRecVirtualStill& entry = m_volatile.virtualStills[still];
    switch (plan.kind) {
    case Kind::NewFill:
        SetHWStill(still, plan.slot);
        entry.hwRelation = kRamRecNone;
        ptMeta->stills[plan.slot].relation = kRamRecNone;
        ptMeta->stills[plan.slot].isKey = 0;
        ptMeta->MarkChanged();
        break;
    case Kind::Fill:
        if (entry.hwRelation != kRamRecNone) {
            DriveDeletedKeyStill(entry.hwRelation);
            entry.hwRelation = kRamRecNone;
        }
        break;
    case Kind::NewKey: {
        const std::uint16_t fill = entry.hwIdx;
        TRamRecStillRecord& keyRecord = ptMeta->stills[plan.slot];
        keyRecord.virtualStill = 0;
        keyRecord.relation = fill;
        keyRecord.isKey = 1;
        ptMeta->stills[fill].relation = plan.slot;
        entry.hwRelation = plan.slot;
        ptMeta->MarkChanged();
        break;
    }
    case Kind::Key:
    case Kind::Refused:
        break;
    }
}

void CRamRecCommon::KeepWriteSelection(const CVideoObjectMsg& msg)
{
    const std::uint32_t station = msg.bfd.fromSocket ? msg.senderAddr.sin_addr.s_addr : 0;
    const auto same = [station](const TStationSelection& entry) { return entry.station == station; };
    auto entry = std::ranges::find_if(m_stations, same);
    if (entry == m_stations.end()) {
        // A new station takes a place without a selection, or else the one whose selection is oldest.
        entry = std::ranges::min_element(m_stations, {}, [](const TStationSelection& other) {
            return other.kind == WriteSelection::None ? 0U : other.count;
        });
    }
    *entry = {.station = station,
              .kind = m_writeSelection,
              .still = m_writeStill,
              .slot = m_volatile.writeStillSlot,
              .stillName = m_volatile.pixTransferWriteStill,
              .clipName = m_volatile.pixTransferWriteClip,
              .count = m_selectionCount};
}

bool CRamRecCommon::NewClip(std::uint32_t clip) const
{
    return ptMeta != nullptr && ptMeta->HasClip(clip) && !ptMeta->clips[clip].IsUsed();
}

bool CRamRecCommon::ClipHeld(std::uint32_t clip) const
{
    return std::ranges::any_of(m_stations, [clip](const TStationSelection& entry) {
        return entry.kind == WriteSelection::Clip && entry.clip == clip;
    });
}

// The recorder has taken the clip write of a selection. When it could not make the clip it names the one it
// made before, which belongs to the selection it was made for or has been written, and goes to nobody else:
// the selection then has no clip, and its put is refused.
void CRamRecCommon::GiveMadeClip(std::uint32_t selection, std::uint32_t clip)
{
    const bool made = NewClip(clip) && !ClipHeld(clip);
    for (TStationSelection& entry : m_stations) {
        if (entry.kind == WriteSelection::Clip && entry.count == selection && entry.clip == kRamRecNone) {
            entry.clip = made ? static_cast<std::uint16_t>(clip) : kDeletedClip;
        }
    }
}

// A deleted clip's number is free for the next clip the recorder makes, which is another selection's. The
// selection stays its station's, so that its put is refused instead of taking another's.
void CRamRecCommon::ForgetDeletedClip(std::uint16_t clip)
{
    for (TStationSelection& entry : m_stations) {
        if (entry.kind == WriteSelection::Clip && entry.clip == clip) {
            entry.clip = kDeletedClip;
        }
    }
}

bool CRamRecCommon::TakeWriteSelection(std::uint32_t station)
{
    const auto selected = [](const TStationSelection& entry) { return entry.kind != WriteSelection::None; };
    auto entry = std::ranges::find_if(m_stations, [&](const TStationSelection& other) {
        return selected(other) && other.station == station;
    });
    if (entry == m_stations.end() && std::ranges::count_if(m_stations, selected) == 1) {
        entry = std::ranges::find_if(m_stations, selected);
    }
    m_takenClip = kRamRecNone;
    if (entry == m_stations.end()) {
        m_writeSelection = WriteSelection::None;
        return false;
    }
    if (entry->kind == WriteSelection::Clip) {
        // A put that comes before the recorder has made the clip has nothing to go into yet.
        m_takenClip = NewClip(entry->clip) ? entry->clip : kRamRecNone;
    }
    m_writeSelection = entry->kind;
    m_writeStill = entry->still;
    m_volatile.writeStillSlot = entry->slot;
    m_volatile.pixTransferWriteStill = entry->stillName;
    m_volatile.pixTransferWriteClip = entry->clipName;
    m_takenSelection = entry->count;
    return true;
}

std::size_t CRamRecCommon::StandingSelections() const
{
    return static_cast<std::size_t>(std::ranges::count_if(
        m_stations, [](const TStationSelection& entry) { return entry.kind != WriteSelection::None; }));
}

void CRamRecCommon::EndStationSelection(std::uint32_t count)
{
    for (TStationSelection& entry : m_stations) {
        if (entry.count == count) {
            entry.kind = WriteSelection::None;
        }
    }
}

void CRamRecCommon::EndWriteSelection()
{
    m_writeSelection = WriteSelection::None;
    EndStationSelection(m_takenSelection);
}

bool CRamRecCommon::BeginPut(std::uint32_t newClip)
{
    m_put = {};
    if (m_writeSelection == WriteSelection::None) {
        return false;
    }
    if (m_writeSelection == WriteSelection::Clip) {
        m_put = {.running = true,
                 .number = static_cast<std::uint16_t>(newClip),
                 .name = m_volatile.pixTransferWriteClip,
                 .selection = m_takenSelection};
        return true;
    }
    // The slot is chosen again: since the selection, a recording or another put may have taken it.
    const auto& stored = m_volatile.pixTransferWriteStill;
    const TStillWritePlan plan =
        ptMeta != nullptr
            ? PlanWriteStill({stored.data(), ::strnlen(stored.data(), stored.size())}, m_writeStill)
            : TStillWritePlan{};
    if (plan.kind == TStillWritePlan::Kind::Refused) {
        EndWriteSelection();
        return false;
    }
    m_volatile.writeStillSlot = plan.slot;
    m_put = {.running = true,
             .still = true,
             .number = m_writeStill,
             .slot = plan.slot,
             .name = stored,
             .selection = m_takenSelection};
    return true;
}

CRamRecCommon::TStillWritePlan CRamRecCommon::PlanArrivedStill(std::string_view name, std::uint16_t still,
                                                               std::uint16_t slot) const
{
    using Kind = TStillWritePlan::Kind;
    const std::uint16_t fill = m_volatile.HwIdx(still);
    const std::uint16_t key = m_volatile.HwRelation(still);
    if (!IsKeyName(name)) {
        return fill == slot          ? TStillWritePlan{Kind::Fill, slot}
               : fill == kRamRecNone ? TStillWritePlan{Kind::NewFill, slot}
                                     : TStillWritePlan{};
    }
    if (fill > kRamRecLastStill || name.find(ptMeta->stills[fill].Name()) == std::string_view::npos) {
        return {};
    }
    return key == slot          ? TStillWritePlan{Kind::Key, slot}
           : key == kRamRecNone ? TStillWritePlan{Kind::NewKey, slot}
                                : TStillWritePlan{};
}

CRamRecCommon::TArrivedPut CRamRecCommon::FinishPut()
{
    const TPut put = std::exchange(m_put, TPut{});
    if (!put.running || ptMeta == nullptr) {
        return {.refusal = "no clip or still selected for writing"};
    }
    EndStationSelection(put.selection);
    if (put.selection == m_selectionCount) {
        m_writeSelection = WriteSelection::None;
    }
    if (!put.still) {
        // A clip deleted while its picture came has nowhere to keep it.
        if (!ptMeta->HasClip(put.number) || ptMeta->clips[put.number].IsUsed()) {
            return {.refusal = "the clip was deleted or named while the picture came"};
        }
        return {.record = &ptMeta->clips[put.number], .name = put.name};
    }
    const std::string_view name{put.name.data(), ::strnlen(put.name.data(), put.name.size())};
    const TStillWritePlan plan = PlanArrivedStill(name, put.number, put.slot);
    if (plan.kind == TStillWritePlan::Kind::Refused) {
        return {.refusal = "the still was recorded, deleted or paired anew while the picture came"};
    }
    ApplyWritePlan(plan, put.number);
    return {.record = &ptMeta->stills[put.slot], .name = put.name};
}

void CRamRecCommon::KwPixTransferWriteStill(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::string_view name = reader.Text(kRamRecNameSize);
        const std::uint16_t given = reader.U16();
        if (!reader.Ok()) {
            return;
        }
        const std::uint16_t still =
            IsStepClass(msg.argumentClass) ? NamedNumber(msg, given, m_writeStill, kRamRecLastStill) : given;
        m_volatile.pixTransferWriteStill = FixedText<kRamRecNameSize>(name);
        // A number beyond the table is refused, never taken as the last still.
        m_transferStill = still <= kRamRecLastStill && ptMeta != nullptr ? still : kRamRecNone;
        m_writeSelection = WriteSelection::None;
        ++m_selectionCount;
        if (m_transferStill != kRamRecNone) {
            const auto& stored = m_volatile.pixTransferWriteStill;
            const TStillWritePlan plan =
                PlanWriteStill({stored.data(), ::strnlen(stored.data(), stored.size())}, still);
            if (plan.kind == TStillWritePlan::Kind::Refused) {
                m_transferStill = kRamRecNone;
            } else {
                m_volatile.writeStillSlot = plan.slot;
                m_writeStill = still;
                m_writeSelection = WriteSelection::Still;
            }
        }
        KeepWriteSelection(msg);
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    Answer(msg, m_volatile.pixTransferWriteStill, m_transferStill, std::uint8_t{0});
    if (msg.bfd.drive && m_transferStill != kRamRecNone) {
        m_pcRamRecCommonDrv->DriveTransferWriteStill();
    }
}

void CRamRecCommon::KwPixTransferReadStill(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint16_t still = reader.U16();
        const std::uint8_t fill = reader.U8();
        if (!reader.Ok()) {
            return;
        }
        m_volatile.pixTransferReadClip = kRamRecStillClip;
        m_transferStill = NamedNumber(msg, still, m_readStill, kRamRecLastStill, Wrap::Yes);
        m_readFill = fill;
        m_readStill = m_transferStill;
        ResolveReadStill();
        MarkFeedback(msg, {Kw::PixTransferReadStill, Kw::PixTransferReadClip});
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    Answer(msg, m_transferStill, m_readFill);
}

void CRamRecCommon::ResolveReadStill()
{
    if (m_volatile.pixTransferReadClip == kRamRecStillClip) {
        m_volatile.pixTransferReadStill =
            m_readFill == 1 ? m_volatile.HwIdx(m_readStill) : m_volatile.HwRelation(m_readStill);
    }
}

void CRamRecCommon::KwPixTransferWriteClip(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::string_view name = reader.Text(kRamRecNameSize);
        const std::uint16_t frames = reader.U16();
        if (!reader.Ok()) {
            return;
        }
        m_volatile.pixTransferWriteClip = FixedText<kRamRecNameSize>(name);
        const std::uint32_t max = m_channels[0] != nullptr ? m_channels[0]->GetMaxRecordLen() : 0;
        const std::uint32_t fields = std::min<std::uint32_t>(2U * frames, max);
        m_volatile.writeClipLength = static_cast<std::uint16_t>(std::min<std::uint32_t>(fields, 0xFFFF));
        if (m_volatile.writeClipLength == 0) {
            return;
        }
        m_volatile.writeStillSlot = kRamRecStillClip;
        // A clip put goes into the clip that the recorder makes for it, so only a driven request selects.
        m_writeSelection = msg.bfd.drive ? WriteSelection::Clip : WriteSelection::None;
        ++m_selectionCount;
        KeepWriteSelection(msg);
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    Answer(msg, m_volatile.pixTransferWriteClip, m_volatile.writeClipLength, m_transferStill,
           std::uint8_t{0});
    if (msg.bfd.drive && m_volatile.writeClipLength != 0) {
        m_pcRamRecCommonDrv->DriveTransferWriteClip(m_volatile.writeClipLength, m_selectionCount);
    }
}

void CRamRecCommon::KwPixTransferReadClip(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    Handle(msg, WordIndex{m_volatile.pixTransferReadClip, kRamRecLastClip}.Wrapping());
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

}  // namespace mixer
