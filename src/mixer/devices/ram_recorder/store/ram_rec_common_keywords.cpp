/*
 * Dispatches the RAM recorder store's keywords to their handlers and implements those that list,
 * rename, remark and delete pictures or hold the recorder's settings. A handler typically stores
 * what a set message carries, then fills in the check result, then answers, then drives the
 * recorder, so one message with several flags answers with the numbers it has just stored. Names
 * and remarks live in the records behind ptMeta, which may be null, while the number last
 * addressed stays in m_volatile, m_stillInfo or m_clipInfo and is the starting point for later
 * messages. The picture transfer and free memory handlers in the table are defined with the
 * store's transfers.
 */
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/ram_rec_numbers.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "mixer/devices/ram_recorder/store/ram_rec_names.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mixer {
namespace {

using Kw = RamRecCommonKeyword;

// Both list handlers split their answers by this count, but at different moments: the still list
// sends after the twentieth entry, the clip list before the twenty-first.
constexpr std::size_t kEntriesPerMessage = 20;
constexpr std::uint8_t kMaxKeyMode = 2;
constexpr std::uint8_t kMaxTransferChannel = 3;
// Also the threshold between the two message forms of KwOutputCrossbar: this many bytes or more
// replace the whole table, fewer are read as an index and a value.
constexpr std::uint8_t kCrossbarSize = 8;
// One bit per channel, so each channel stands alone. This must itself pass CheckArchitectureGroup,
// because a failed check falls back to it.
constexpr std::array<std::uint8_t, 4> kDefaultGroups{1, 2, 4, 8};
constexpr std::array<std::uint8_t, 2> kDefaultGroupReserve{16, 32};
constexpr std::array<std::uint8_t, 4> kDefaultIpAddress{192, 168, 1, 90};
// One byte short of the field. Longer names are refused by the rename handlers, not cut.
constexpr std::size_t kMaxNameLength = kRamRecNameSize - 1;
constexpr std::size_t kMaxRemarkLength = kRamRecRemarkSize - 1;
constexpr std::uint8_t kMaxJoinSplit = 1;
// Answered when a message brings no join or split. It lies outside 0 to kMaxJoinSplit, so it can't
// be mistaken for a real one.
constexpr std::uint8_t kNoJoinSplit = 255;
constexpr std::uint8_t kLastSection = 3;

// Each channel is in its own group, and all members of a group name the same group.
bool CheckArchitectureGroup(const std::array<std::uint8_t, 4>& groups)
{
    // The mask at index i must contain bit i, and each channel it names must hold an equal mask.
    // {3, 3, 4, 8} passes with channels 0 and 1 sharing a group; {3, 2, 4, 8} fails, because
    // channel 0 names channel 1, whose mask is 2 and not 3.
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if ((groups[i] & (1U << i)) == 0) {
            return false;
        }
        for (std::size_t j = 0; j < groups.size(); ++j) {
            if ((groups[i] & (1U << j)) != 0 && groups[j] != groups[i]) {
                return false;
            }
        }
    }
    return true;
}

void Append(std::vector<std::uint8_t>& out, ByteSpan bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Entries are built value by value instead of from a struct, so no padding gets in and the order
// of the calls is the layout the receiver reads.
template <typename T>
void AppendValue(std::vector<std::uint8_t>& out, const T& value)
{
    Append(out, BytesOf(value));
}

}  // namespace

// With constinit the table is ready before any dynamic initializer runs. Keyword 25 is entered by
// its bare number and goes to KwDefault.
constinit const KeywordTable<CRamRecCommon> CRamRecCommon::kwFuncRamRecCommon{
    {Kw::Null, Setting::None, &CRamRecCommon::KwNull},
    {Kw::FreeMemory, Setting::None, &CRamRecCommon::KwFreeMemory},
    {Kw::PixTransferWriteStill, Setting::None, &CRamRecCommon::KwPixTransferWriteStill},
    {Kw::PixTransferReadStill, Setting::None, &CRamRecCommon::KwPixTransferReadStill},
    {Kw::PixTransferWriteClip, Setting::None, &CRamRecCommon::KwPixTransferWriteClip},
    {Kw::PixTransferReadClip, Setting::None, &CRamRecCommon::KwPixTransferReadClip},
    {Kw::StillInfos, Setting::None, &CRamRecCommon::KwStillInfos},
    {Kw::StillInfo, Setting::None, &CRamRecCommon::KwStillInfo},
    {Kw::ClipInfos, Setting::None, &CRamRecCommon::KwClipInfos},
    {Kw::ClipInfo, Setting::None, &CRamRecCommon::KwClipInfo},
    {Kw::ClipDelete, Setting::None, &CRamRecCommon::KwClipDelete},
    {Kw::PixFrames, Setting::None, &CRamRecCommon::KwPixFrames},
    {Kw::PixTransferChannel, Setting::Operational, &CRamRecCommon::KwPixTransferChannel},
    {Kw::OutputCrossbar, Setting::Operational, &CRamRecCommon::KwOutputCrossbar},
    {Kw::ArchitectureGroup, Setting::Operational, &CRamRecCommon::KwArchitectureGroup},
    {Kw::IpAddr, Setting::Environment, &CRamRecCommon::KwIpAddr},
    {Kw::RenameClip, Setting::None, &CRamRecCommon::KwRenameClip},
    {Kw::RenameStill, Setting::None, &CRamRecCommon::KwRenameStill},
    {Kw::SetRemarkClip, Setting::None, &CRamRecCommon::KwSetRemarkClip},
    {Kw::SetRemarkStill, Setting::None, &CRamRecCommon::KwSetRemarkStill},
    {Kw::RelatedStillTable, Setting::None, &CRamRecCommon::KwRelatedStillTable},
    {Kw::SetVideoKeyMode1, Setting::Operational, &CRamRecCommon::KwSetVideoKeyMode1},
    {Kw::SetVideoKeyMode2, Setting::Operational, &CRamRecCommon::KwSetVideoKeyMode2},
    {Keyword{25}, Setting::Operational, &CRamRecCommon::KwDefault},
    {Kw::GetListQhd, Setting::Operational, &CRamRecCommon::KwGetListQhd},
    {Kw::MoveImage, Setting::None, &CRamRecCommon::KwMoveImage},
    {Kw::DeleteSection, Setting::None, &CRamRecCommon::KwDeleteSection},
    {Kw::JoinSplitKey, Setting::None, &CRamRecCommon::KwJoinSplitKey},
    {Kw::SetVideoKeyMode3, Setting::Operational, &CRamRecCommon::KwSetVideoKeyMode3},
};

// Sends one still as a single entry. The slot is a place in the metadata, not the still number the
// operator sees, and the caller must have checked both its range and ptMeta, as KwStillInfo does.
void CRamRecCommon::AnswerStill(const CVideoObjectMsg& msg, std::uint16_t slot, bool withRemark)
{
    const TRamRecStillRecord& record = ptMeta->stills[slot];
    std::vector<std::uint8_t> entry;
    AppendValue(entry, slot);
    AppendValue(entry, FixedText<kRamRecNameSize>(record.Name()));
    AppendValue(entry, record.version);
    Append(entry, record.Date());
    if (withRemark) {
        AppendValue(entry, FixedText<kRamRecRemarkSize>(record.Remark()));
    }
    Answer(msg, ByteSpan(entry));
}

void CRamRecCommon::AnswerClip(const CVideoObjectMsg& msg, std::uint16_t clip, bool withRemark)
{
    const TRamRecClipRecord& record = ptMeta->clips[clip];
    std::vector<std::uint8_t> entry;
    AppendValue(entry, clip);
    AppendValue(entry, FixedText<kRamRecNameSize>(record.Name()));
    AppendValue(entry, record.version);
    Append(entry, record.Date());
    if (withRemark) {
        AppendValue(entry, FixedText<kRamRecRemarkSize>(record.Remark()));
    }
    // The frame count follows the optional remark, so its offset in the entry depends on
    // withRemark.
    AppendValue(entry, ptMeta->ClipFrames(clip));
    Answer(msg, ByteSpan(entry));
}

// Sends the whole still table, unused slots included, so a receiver can also tell which slots are
// empty.
void CRamRecCommon::KwStillInfos(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (!msg.AnyFeedback() || ptMeta == nullptr) {
        return;
    }
    std::vector<std::uint8_t> part;
    for (std::uint16_t slot = 0; slot < kRamRecStillSlots; ++slot) {
        const TRamRecStillRecord& record = ptMeta->stills[slot];
        AppendValue(part, slot);
        AppendValue(part, FixedText<kRamRecNameSize>(record.Name()));
        AppendValue(part, record.version);
        Append(part, record.Date());
        // An answer leaves only when twenty entries are complete: slots 0 to 19 go out at slot 19.
        // Nothing is sent after the loop, so kRamRecStillSlots has to be a multiple of
        // kEntriesPerMessage for the last slots to be reported.
        if ((slot + 1) % kEntriesPerMessage == 0) {
            Answer(msg, ByteSpan(part));
            part.clear();
        }
    }
    m_stillInfoPending = 0;
}

void CRamRecCommon::KwStillInfo(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        // The current m_stillInfo is passed in so that a step message has a number to move on
        // from.
        const std::uint16_t slot = NamedNumber(msg, reader.U16(), m_stillInfo, kRamRecLastStill);
        // A short message or slot 0 ends here: the earlier selection stays, and neither check nor
        // answer follows.
        if (!reader.Ok() || slot == 0) {
            return;
        }
        m_stillInfo = slot;
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (!msg.AnyFeedback()) {
        return;
    }
    if (m_stillInfo <= kRamRecLastStill && ptMeta != nullptr) {
        AnswerStill(msg, m_stillInfo, true);
    }
    // Cleared even when the selected number was out of range and nothing was sent, so such a
    // request doesn't stay pending.
    m_stillInfoPending = 0;
}

void CRamRecCommon::KwClipInfos(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (!msg.AnyFeedback() || ptMeta == nullptr) {
        return;
    }
    std::vector<std::uint8_t> part;
    for (std::uint16_t clip = 0; clip <= kRamRecLastClip; ++clip) {
        // A full part is sent before the next clip is added, so the part left after the loop is
        // never empty. With clips 0 to 40, answers leave at clip 20 and clip 40, and the last one
        // carries clip 40 alone.
        if (clip != 0 && clip % kEntriesPerMessage == 0) {
            Answer(msg, ByteSpan(part));
            part.clear();
        }
        const TRamRecClipRecord& record = ptMeta->clips[clip];
        AppendValue(part, clip);
        AppendValue(part, FixedText<kRamRecNameSize>(record.Name()));
        AppendValue(part, record.version);
        Append(part, record.Date());
        AppendValue(part, ptMeta->ClipFrames(clip));
    }
    Answer(msg, ByteSpan(part));
    m_clipInfoPending = 0;
}

void CRamRecCommon::KwClipInfo(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint16_t clip = NamedNumber(msg, reader.U16(), m_clipInfo, kRamRecLastClip);
        if (!reader.Ok() || clip == 0) {
            return;
        }
        m_clipInfo = clip;
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    if (!msg.AnyFeedback()) {
        return;
    }
    // m_clipInfo is also moved by the clip rename and remark handlers, so the number is tested
    // again here and not only when it is set.
    if (IsRamRecClip(m_clipInfo) && ptMeta != nullptr) {
        AnswerClip(msg, m_clipInfo, true);
    }
    m_clipInfoPending = 0;
}

void CRamRecCommon::KwClipDelete(CVideoObjectMsg& msg)
{
    // A number beyond the last clip ends here with feedback only, before it can be stored or lead
    // to a deletion.
    if (NumberBeyond(msg, kRamRecLastClip)) {
        MarkFeedback(msg);
        return;
    }
    Handle(msg, WordIndex{m_volatile.deleteClip, kRamRecLastClip}, [this] {
        const std::uint16_t clip = m_volatile.deleteClip;
        if (!CheckInList(clip)) {
            return;
        }
        // The channels let go of the clip first, whether they record into it or have it active,
        // and only then does the driver delete it.
        for (CRamRecChannel* channel : m_channels) {
            if (channel != nullptr) {
                channel->StopRecordingInto(clip);
                channel->DeleteActiveClip(clip);
            }
        }
        // A station may still hold this clip for a put it has announced. Its selection is marked
        // as deleted, so that the put is refused instead of landing in a new clip that gets the
        // same number.
        ForgetDeletedClip(clip);
        m_pcRamRecCommonDrv->DriveDeleteClip(clip);
    });
    // Set after Handle so that this result is the one that stands.
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

void CRamRecCommon::KwPixFrames(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    Answer(msg, m_pcRamRecCommonDrv->GetReadPixNumFrames(), std::uint32_t{0});
}

void CRamRecCommon::KwPixTransferChannel(CVideoObjectMsg& msg)
{
    if (msg.argumentClass != AC_ANSWER) {
        Handle(msg, Index{m_state->pixTransferChannel, kMaxTransferChannel}.Wrapping());
    }
}

void CRamRecCommon::KwOutputCrossbar(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        // The long form overwrites all eight outputs at once, whether or not the message drives.
        if (msg.GetDataSize() >= kCrossbarSize) {
            const ByteSpan all = reader.Bytes(kCrossbarSize);
            std::copy(all.begin(), all.end(), m_state->outputCrossbar.begin());
        } else {
            // Capped at 8, one past the last output. An index of 200 becomes 8 and fails the test
            // below, so no output changes, yet feedback is still marked.
            const std::uint8_t index = std::min<std::uint8_t>(reader.U8(), kCrossbarSize);
            const std::uint8_t value = reader.U8();
            if (!reader.Ok()) {
                return;
            }
            if (msg.bfd.drive && index < kCrossbarSize) {
                m_state->outputCrossbar[index] = value;
            }
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        // Initialisation comes before the answer and the drive, so both follow it.
        if (msg.bfd.andInit) {
            m_pcRamRecCommonDrv->InitOutputCrossbar();
        }
        msg.result = CHK_OK;
    }
    Answer(msg, m_state->outputCrossbar);
    if (msg.bfd.drive) {
        m_pcRamRecCommonDrv->DriveOutputCrossbar();
    }
}

void CRamRecCommon::KwArchitectureGroup(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    if (msg.IsSet()) {
        // Bytes that a short message leaves out come from the defaults, not from the groups in
        // force. A payload of {3, 3} becomes {3, 3, 4, 8} and is taken; {3} becomes {3, 2, 4, 8}
        // and is refused.
        std::array<std::uint8_t, 4> groups = kDefaultGroups;
        const ByteSpan given = msg.data.first(std::min<std::size_t>(msg.data.size(), groups.size()));
        std::copy(given.begin(), given.end(), groups.begin());
        if (CheckArchitectureGroup(groups)) {
            m_state->architectureGroup = groups;
        }
        // Marked for a refused grouping too: the answer then shows the sender the groups that
        // remain in force.
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        // An initialisation and an invalid stored grouping both restore the defaults; only the
        // result tells them apart. After CHK_NOK the state is already valid, so a repeated check
        // without a change gives CHK_OK.
        if (msg.bfd.andInit || !CheckArchitectureGroup(m_state->architectureGroup)) {
            msg.result = msg.bfd.andInit ? CHK_INIT_OK : CHK_NOK;
            m_state->architectureGroup = kDefaultGroups;
            m_state->reserved12 = kDefaultGroupReserve;
        } else {
            msg.result = CHK_OK;
        }
    }
    Answer(msg, m_state->architectureGroup);
    if (msg.bfd.drive) {
        m_pcRamRecCommonDrv->DriveArchitectureGroup();
    }
}

void CRamRecCommon::KwIpAddr(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    auto& address = m_ptRamRecCommonEnv->ipAddr;
    if (msg.IsSet()) {
        const ByteSpan given = msg.data.first(std::min<std::size_t>(msg.data.size(), address.size()));
        std::copy(given.begin(), given.end(), address.begin());
        MarkFeedback(msg);
        AnnounceEnvSettings(true);
    }
    if (msg.bfd.check) {
        if (msg.bfd.andInit) {
            address = kDefaultIpAddress;
        }
        msg.result = CHK_OK;
    }
    // The address the recorder reports goes before the stored one, which is answered only when the
    // driver returns null. As the drive comes last, the answer is put together before a new
    // address has been passed on.
    const std::uint8_t* reported = m_pcRamRecCommonDrv->GetIPAddress();
    Answer(msg, reported != nullptr ? ByteSpan(reported, address.size()) : ByteSpan(address));
    if (msg.bfd.drive) {
        m_pcRamRecCommonDrv->DriveIPAddress(address.data());
    }
}

void CRamRecCommon::KwRenameClip(CVideoObjectMsg& msg)
{
    if (NumberBeyond(msg, kRamRecLastClip)) {
        MarkFeedback(msg);
        return;
    }
    // Read for every message, not just a set, because the drive step at the end needs the text. A
    // payload that is too short shows up there through reader.Ok().
    ByteReader reader = msg.Reader();
    const std::uint16_t clip = NamedNumber(msg, reader.U16(), m_volatile.renameClip, kRamRecLastClip);
    const std::string_view text = reader.CountedText();
    if (msg.IsSet()) {
        if (msg.GetDataSize() < 2) {
            return;
        }
        m_volatile.renameClip = clip;
        // Moves the clip info selection along, so that the ClipInfo feedback marked below
        // describes the renamed clip.
        m_clipInfo = clip;
        MarkFeedback(msg, {Kw::RenameClip, Kw::ClipInfo});
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
        m_volatile.renameClip = kRamRecNone;
    }
    // Comes before the drive, so a message that asks for both is answered with the name the clip
    // had until now.
    if (msg.AnyFeedback() && IsRamRecClip(m_volatile.renameClip) && ptMeta != nullptr) {
        const std::string_view name = ptMeta->clips[m_volatile.renameClip].Name();
        Answer(msg, m_volatile.renameClip, static_cast<std::uint8_t>(name.size()),
               ByteSpan(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()));
    }
    if (msg.bfd.drive && reader.Ok() && CheckInList(m_volatile.renameClip) && text.size() <= kMaxNameLength) {
        ptMeta->clips[m_volatile.renameClip].SetName(text);
        ptMeta->MarkChanged();
    }
}

// Renames by the still number the operator sees, which the virtual still table turns into a fill
// slot and a key slot. The remark handler for stills, in contrast, takes the slot itself.
void CRamRecCommon::KwRenameStill(CVideoObjectMsg& msg)
{
    if (NumberBeyond(msg, kRamRecLastStill)) {
        MarkFeedback(msg);
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint16_t still = NamedNumber(msg, reader.U16(), m_volatile.renameStill, kRamRecLastStill);
    const std::string_view text = reader.CountedText();
    if (msg.IsSet()) {
        if (msg.GetDataSize() < 2) {
            return;
        }
        m_volatile.renameStill = still;
        // A still number without a fill has nothing to rename. The number is kept, but no feedback
        // is marked.
        if (m_volatile.HwIdx(still) == kRamRecNone) {
            return;
        }
        // m_stillInfo holds a slot, so the still number is translated before it is stored.
        m_stillInfo = m_volatile.HwIdx(still);
        MarkFeedback(msg, {Kw::RenameStill, Kw::StillInfos});
    }
    // Clearing the number also ends the message: HwIdx gives kRamRecNone for it, and the range
    // test below returns before any answer or rename.
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
        m_volatile.renameStill = kRamRecNone;
    }
    const std::uint16_t fill = m_volatile.HwIdx(m_volatile.renameStill);
    const std::uint16_t key = m_volatile.HwRelation(m_volatile.renameStill);
    if (ptMeta == nullptr || fill > kRamRecLastStill) {
        return;
    }
    // One still number can stand for two pictures, so the fill and, if there is one, its key are
    // answered separately, each under its own slot.
    if (msg.AnyFeedback()) {
        AnswerAs(msg, msg.keyword, fill, static_cast<std::uint8_t>(ptMeta->stills[fill].Name().size()),
                 ByteSpan(reinterpret_cast<const std::uint8_t*>(ptMeta->stills[fill].Name().data()),
                          ptMeta->stills[fill].Name().size()));
        if (key <= kRamRecLastStill) {
            const std::string_view keyName = ptMeta->stills[key].Name();
            AnswerAs(msg, msg.keyword, key, static_cast<std::uint8_t>(keyName.size()),
                     ByteSpan(reinterpret_cast<const std::uint8_t*>(keyName.data()), keyName.size()));
        }
    }
    // A fill named like a key would be taken for a key when the relations are next rebuilt, and its number
    // would lose its picture.
    if (!msg.bfd.drive || !reader.Ok() || text.size() > kMaxNameLength || IsKeyName(text)) {
        return;
    }
    // Names of used stills stay unique, because PlanWriteStill refuses a put whose name another
    // slot holds. The fill itself is left out, so giving it its present name again is accepted.
    for (std::uint16_t slot = 0; slot < kRamRecStillSlots; ++slot) {
        if (slot != fill && ptMeta->stills[slot].IsUsed() && ptMeta->stills[slot].Name() == text) {
            return;
        }
    }
    // Fill and key change together. Later key puts must follow as well: PlanWriteStill and
    // PlanArrivedStill take a key picture only if its name contains the fill's.
    ptMeta->stills[fill].SetName(text);
    if (key <= kRamRecLastStill) {
        // A long fill name leaves its key the end of the field; the "__k" always stays.
        ptMeta->stills[key].SetName(KeyNameOf(text));
    }
    ptMeta->MarkChanged();
}

void CRamRecCommon::KwSetRemarkClip(CVideoObjectMsg& msg)
{
    if (NumberBeyond(msg, kRamRecLastClip)) {
        MarkFeedback(msg);
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint16_t clip = NamedNumber(msg, reader.U16(), m_volatile.parameterA, kRamRecLastClip);
    const std::string_view text = reader.CountedText();
    if (msg.IsSet()) {
        if (msg.GetDataSize() < 2) {
            return;
        }
        // parameterA is shared with KwMoveImage and KwJoinSplitKey, so a step or a message without
        // a number can pick up what those left there.
        m_volatile.parameterA = clip;
        // Clip 0 is stored but takes no remark; the message ends without feedback, check or drive.
        if (clip == 0) {
            return;
        }
        m_clipInfo = clip;
        MarkFeedback(msg, {Kw::SetRemarkClip, Kw::ClipInfo});
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    const std::uint16_t target = m_volatile.parameterA;
    if (msg.AnyFeedback() && IsRamRecClip(target) && ptMeta != nullptr) {
        Answer(msg, target, FixedText<kRamRecRemarkSize>(ptMeta->clips[target].Remark()));
    }
    if (msg.bfd.drive && reader.Ok() && CheckInList(target) && text.size() <= kMaxRemarkLength) {
        ptMeta->clips[target].SetRemark(text);
        ptMeta->MarkChanged();
    }
}

void CRamRecCommon::KwSetRemarkStill(CVideoObjectMsg& msg)
{
    if (NumberBeyond(msg, kRamRecLastStill)) {
        MarkFeedback(msg);
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint16_t slot = NamedNumber(msg, reader.U16(), m_volatile.parameterB, kRamRecLastStill);
    const std::string_view text = reader.CountedText();
    if (msg.IsSet()) {
        if (msg.GetDataSize() < 2) {
            return;
        }
        m_volatile.parameterB = slot;
        if (slot == 0) {
            return;
        }
        m_stillInfo = slot;
        MarkFeedback(msg, {Kw::SetRemarkStill, Kw::StillInfo});
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    const std::uint16_t target = m_volatile.parameterB;
    // parameterB may hold kRamRecNone after CheckTwoImages, or an unlimited number from
    // KwMoveImage, so the range is tested before it indexes the records.
    if (ptMeta == nullptr || target > kRamRecLastStill) {
        return;
    }
    Answer(msg, target, FixedText<kRamRecRemarkSize>(ptMeta->stills[target].Remark()));
    if (msg.bfd.drive && reader.Ok() && text.size() <= kMaxRemarkLength) {
        ptMeta->stills[target].SetRemark(text);
        ptMeta->MarkChanged();
    }
}

void CRamRecCommon::KwRelatedStillTable(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
    // Sends the table as it stands, four bytes for each still number: the fill's slot, then the
    // key's, with kRamRecNone where there is none.
    Answer(msg, m_volatile.virtualStills);
}

// Shared body for a key mode from 0 to 2. The mode comes by reference, so Handle changes the
// caller's own field, and the driver is called without being told which mode it was.
void CRamRecCommon::KwKeyMode(CVideoObjectMsg& msg, std::uint8_t& mode)
{
    Handle(msg, Index{mode, kMaxKeyMode}, [this] { m_pcRamRecCommonDrv->DriveVideoMode(); });
}

void CRamRecCommon::KwGetListQhd(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

// Keywords 27 and 29 keep their two image numbers; the recorder has nothing to do with them. A check clears
// both.
void CRamRecCommon::CheckTwoImages(CVideoObjectMsg& msg)
{
    // The remark handlers use the same two fields, so a check here clears their number as well.
    // Callers run this before they answer, so the answer shows the cleared values.
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
        m_volatile.parameterA = kRamRecNone;
        m_volatile.parameterB = kRamRecNone;
    }
}

void CRamRecCommon::KwMoveImage(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        // The limit is kRamRecNone and not the last still, so numbers beyond the table are kept as
        // they come. That is why other users of these fields test the range themselves.
        const std::uint16_t source = NamedNumber(msg, reader.U16(), m_volatile.parameterA, kRamRecNone);
        const std::uint16_t destination = NamedNumber(msg, reader.U16(), m_volatile.parameterB, kRamRecNone);
        // Both numbers are read before either is stored, so a message cut off after the first
        // changes neither.
        if (reader.Ok()) {
            m_volatile.parameterA = source;
            m_volatile.parameterB = destination;
        }
    }
    CheckTwoImages(msg);
    Answer(msg, m_volatile.parameterA, m_volatile.parameterB, std::uint8_t{0});
}

void CRamRecCommon::KwJoinSplitKey(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    // The join or split is no setting: only the message that carries one answers it.
    std::uint8_t joinSplit = kNoJoinSplit;
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        // Capped further down, so 7 counts as 1 and no sender can bring about the value that
        // stands for no join or split.
        const std::uint8_t given = reader.U8();
        const std::uint16_t first = NamedNumber(msg, reader.U16(), m_volatile.parameterA, kRamRecNone);
        const std::uint16_t second = NamedNumber(msg, reader.U16(), m_volatile.parameterB, kRamRecNone);
        if (reader.Ok()) {
            // The join or split is no setting: a step has nothing to go on from and counts as its value.
            joinSplit = std::min(given, kMaxJoinSplit);
            m_volatile.parameterA = first;
            m_volatile.parameterB = second;
            MarkFeedback(msg);
        }
    }
    CheckTwoImages(msg);
    Answer(msg, joinSplit, m_volatile.parameterA, m_volatile.parameterB, std::uint8_t{0});
}

// The section is only kept: the recorder has no sections to delete.
void CRamRecCommon::KwDeleteSection(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    // Keeps a section from 0 to 3; the callback puts it back to 0 once a check has run.
    Handle(msg, Index{m_deleteSection, kLastSection}, {.afterCheck = [this] { m_deleteSection = 0; }});
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

}  // namespace mixer
