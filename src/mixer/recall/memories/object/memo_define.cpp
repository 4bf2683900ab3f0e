/*
 * Keeps, for one memory, a list of object records with an included flag and two things derived
 * from it: the object set held in CMemoStateBuffer under m_defineMemoID, and the group bits in
 * DefineMemoGrp. Messages change the flags in the list, and InitDefineMemoTree then refills the
 * set and recomputes the bits; InitDefineMemoFromTree carries the set back into the list. A
 * miscellaneous group goes the other way round, set first and list second, before the same rebuild
 * runs. The check repairs and compacts the list, and the feedback sends it out in blocks. The
 * relocation keyword handles a separate pair of bank numbers.
 */
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/recall/memories/memo_state_buffer.h"
#include "mixer/recall/memories/object/memo_parsing.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "mixer/recall/memories/state_records/memo_state_cdco.h"
#include "mixer/video/buses/bus_keywords.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstring>

namespace mixer {
namespace {

// The pseudo-object of the groups in define-memo messages: co 4 the internal, co 5 the external
// miscellaneous group; in the list answer its co n reports group bit n.
constexpr std::uint8_t kGroupCd = 0x24;
constexpr std::uint8_t kMiscIntCo = 4;
constexpr std::uint8_t kMiscExtCo = 5;
// Each bit is 1 shifted left by its group's co: co 4 gives 0x10 and co 5 gives 0x20. The feedback
// relies on this when it numbers the group records by bit.
constexpr std::uint8_t kMiscIntBit = 0x10;
constexpr std::uint8_t kMiscExtBit = 0x20;
constexpr std::uint8_t kHalfBankBit = 0x80;
constexpr std::uint8_t kEvery = 0xFF;
// Same value as kEvery, so a record filled with it reads as cd 0xFF, which the branch for every
// object has to skip.
constexpr std::uint8_t kUnused = 0xFF;

constexpr std::size_t kGroupRecords = 8;
// 292 list records plus the 8 group records make 300, the same limit as a further message.
constexpr std::size_t kFirstAnswerRecords = 292;
constexpr std::size_t kFurtherAnswerRecords = 300;
// Sits in the top bit of the count, which is free because a message carries at most 300 records.
constexpr std::uint16_t kFurtherAnswerMark = 0x8000;

constexpr std::array<std::uint8_t, 4> kBanks{0, 1, 2, 3};

constexpr std::uint32_t kDebugDefineMemo = 0x8000;

// Returns 0 for a cd that is not a bank, and callers use that as the test for "no bank". Otherwise
// cd 2, for example, gives 0x04.
std::uint8_t GroupBit(std::uint8_t cd)
{
    if (cd < MAX_ME) {
        return static_cast<std::uint8_t>(1U << cd);
    }
    return cd == CD_HALF_ME ? kHalfBankBit : 0;
}

// A view on the records, not a copy. The layout of TDefineMemo in memory is therefore the layout
// in the message, and changing the struct changes the protocol.
ByteSpan RecordBytes(std::span<const TDefineMemo> records)
{
    return {reinterpret_cast<const std::uint8_t*>(records.data()), records.size_bytes()};
}

}  // namespace

// The stored count is clamped to the array, so a damaged count cannot lead past its end. The span
// points into the memo itself: writing through it changes the list.
std::span<TDefineMemo> CMemo::RecordsInUse()
{
    const std::size_t used = std::min<std::size_t>(m_ptMemo->numDefineMemoObjects, MAX_VIDEO_OBJECTS);
    return std::span<TDefineMemo>(m_ptMemo->defineMemo).first(used);
}

// An application memory carries its application number in its own co; other memories ask
// Application(). Records of another application are left alone by the actuate branches that use
// this test.
bool CMemo::RecordBelongs(const TDefineMemo& record) const
{
    const std::uint16_t application = m_pDataBase->GetApplication({record.cd, record.co});
    if (m_tCdCo.cd == CD_APP_MEMO) {
        return application == m_tCdCo.co;
    }
    return application == Application();
}

// ---- Keyword 8 ----

bool CMemo::KwDefineMemoActuate(CVideoObjectMsg& msg)
{
    // A message that does not ask for an absolute setting is accepted without effect; false is
    // kept for parse errors.
    if (!msg.bfd.actuate || msg.argumentClass != AC_ABSOLUTE) {
        return true;
    }
    ByteReader reader = msg.Reader();
    std::uint8_t cd = 0;
    std::uint8_t co = 0;
    std::uint8_t action = 0;
    if (!ParseMemoBytes(reader, "ParseDefineMemoMsg", {{"cd", &cd}, {"co", &co}, {"action", &action}})) {
        SYSTEM_ERROR("memo - parse define memo msg error\n");
        ERROR_LOG("parser error no.: in parse define memo message...\n");
        return false;
    }
    // A count beyond the list is a damaged record: it is reported and the list is taken as empty.
    if (!ASSERT(m_ptMemo->numDefineMemoObjects <= MAX_VIDEO_OBJECTS)) {
        m_ptMemo->numDefineMemoObjects = 0;
    }
    CActuate& actuate = *CActuate::GetInstance();
    TMemo& memo = *m_ptMemo;
    // Clears first and sets again only for a nonzero action. A bit of 0, as GroupBit gives for a
    // cd that is no bank, changes nothing.
    const auto setGroupBit = [&](std::uint8_t bit) {
        memo.DefineMemoGrp = static_cast<std::uint8_t>(memo.DefineMemoGrp & ~bit);
        if (action != 0) {
            memo.DefineMemoGrp = static_cast<std::uint8_t>(memo.DefineMemoGrp | bit);
        }
    };
    const auto include = [&](TDefineMemo& record) {
        actuate.Bool(record.included, action != 0 ? 1 : 0, AC_ABSOLUTE);
    };

    // The tests go from special to general: the pseudo-object, every object, a whole cd, then one
    // object. The pseudo-object must come first, or its co would be looked up in the list.
    if (cd == kGroupCd) {
        if (co == kMiscIntCo || co == kMiscExtCo) {
            setGroupBit(co == kMiscIntCo ? kMiscIntBit : kMiscExtBit);
            TakeMiscGroup(co == kMiscIntCo, action);
        }
    } else if (cd == kEvery) {
        for (TDefineMemo& record : RecordsInUse()) {
            if (record.cd != kEvery && RecordBelongs(record)) {
                include(record);
            }
        }
    } else if (co == kEvery) {
        // Only provisional: the rebuild at the end derives the bits from the included records
        // again, so a bank without an included record ends with its bit clear.
        setGroupBit(GroupBit(cd));
        for (TDefineMemo& record : RecordsInUse()) {
            if (record.cd == cd && RecordBelongs(record)) {
                include(record);
            }
        }
        // Only taking in a whole bank releases the hold; including a single object of it, or
        // taking the bank out, does not.
        if (IsBankCd(cd) && action != 0) {
            ReleaseCrossbarHold(cd);
        }
    } else {
        for (TDefineMemo& record : RecordsInUse()) {
            if (record.cd == cd && record.co == co && RecordBelongs(record)) {
                include(record);
                break;
            }
        }
    }
    // Runs after each branch, because the flags changed above do not reach the state buffer's set
    // by themselves.
    InitDefineMemoTree();
    return true;
}

// The state buffer puts a miscellaneous group into the set or takes it out; the list follows the set.
void CMemo::TakeMiscGroup(bool internal, std::uint8_t action)
{
    CMemoStateBuffer& buffer = *CMemoStateBuffer::GetInstance(1);
    // Id 0 means that this memory has no set in the buffer yet, so there is nothing to change or
    // to read back.
    if (m_defineMemoID == 0) {
        return;
    }
    if (internal) {
        buffer.DefineMemoMiscInt(m_defineMemoID, action);
    } else {
        buffer.DefineMemoMiscExt(m_defineMemoID, action);
    }
    for (TDefineMemo& record : m_ptMemo->defineMemo) {
        // A record whose object the buffer does not know keeps its flag.
        if (const CMemoStateCdco* const state = buffer.DefineMemo(record.cd, record.co)) {
            record.included = state->IsInsideDefineMemo(m_defineMemoID) ? 1 : 0;
        }
    }
}

// A bank taken into the define-memo no longer holds its crossbar's sources for this memory.
void CMemo::ReleaseCrossbarHold(std::uint8_t cd)
{
    const PVideoObject crossbar = m_pDataBase->GetVideoObject({cd, 0x01}, true);
    if (crossbar == nullptr) {
        return;
    }
    // The payload names this memory by cd and co, followed by 0; the same three bytes serve both
    // hold keywords.
    const std::array<std::uint8_t, 3> release{m_tCdCo.cd, m_tCdCo.co, 0};
    for (const CrossbarKeyword keyword : {CrossbarKeyword::MemoPgmHold, CrossbarKeyword::MemoPstHold}) {
        CVideoObjectMsg msg;
        msg.argumentClass = AC_ABSOLUTE;
        msg.keyword = static_cast<std::uint8_t>(keyword);
        msg.tCdCo = {cd, 0x01};
        msg.bfd.actuate = true;
        msg.data = release;
        crossbar->ParseMessage(msg);
    }
}

// The list in use, then the group bits, in messages of keyword 11.
void CMemo::KwDefineMemoFeedback(CVideoObjectMsg& msg)
{
    if (!msg.AnyFeedback()) {
        return;
    }
    // With an empty list no answer goes out at all, not even the group bits.
    const std::span<TDefineMemo> records = RecordsInUse();
    if (records.empty()) {
        return;
    }
    std::array<TDefineMemo, kGroupRecords> groups{};
    for (std::uint8_t bit = 0; bit < kGroupRecords; ++bit) {
        // With DefineMemoGrp at 0x11, the records for co 0 and co 4 carry 1 and the other six
        // carry 0.
        groups[bit] = {kGroupCd, bit, static_cast<std::uint8_t>((m_ptMemo->DefineMemoGrp >> bit) & 1U)};
    }
    const std::size_t first = std::min(records.size(), kFirstAnswerRecords);
    // The header counts the group records too. For 400 records in use the first message holds 292
    // and announces 300; the second holds the remaining 108 and announces 0x806C, which is 108
    // with the mark.
    const Le<std::uint16_t> firstHeader = static_cast<std::uint16_t>(first + kGroupRecords);
    SendAnswer(msg, AC_ANSWER, MemoKeyword::WholeDefineMemo,
               {BytesOf(firstHeader), RecordBytes(records.first(first)), BytesOf(groups)});
    for (std::size_t sent = first; sent < records.size();) {
        const std::size_t count = std::min(records.size() - sent, kFurtherAnswerRecords);
        const Le<std::uint16_t> header = static_cast<std::uint16_t>(count | kFurtherAnswerMark);
        SendAnswer(msg, AC_ANSWER, MemoKeyword::WholeDefineMemo,
                   {BytesOf(header), RecordBytes(records.subspan(sent, count))});
        sent += count;
    }
}

// ---- Keyword 11 ----

void CMemo::KwWholeDefineMemoCheck(CVideoObjectMsg& msg)
{
    if (!msg.bfd.check) {
        return;
    }
    if (msg.bfd.andInit) {
        // The list must be empty before the rebuild, which then leaves the set empty and the group
        // bits at 0.
        m_ptMemo->defineMemo = {};
        m_ptMemo->numDefineMemoObjects = 0;
        InitDefineMemoTree();
        msg.result = CHK_INIT_OK;
        return;
    }
    CheckDefineMemo(0);
    msg.result = CHK_OK;
}

// ---- Keyword 13 ----

bool CMemo::KwDefineRelocationActuate(CVideoObjectMsg& msg)
{
    if (!msg.IsSet()) {
        return true;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t source = reader.U8();
    const std::uint8_t destination = reader.U8();
    // Tested after both reads and before either value is used, so a message that is too short
    // changes neither bank.
    if (!reader.Ok()) {
        return false;
    }
    CActuate& actuate = *CActuate::GetInstance();
    actuate.BEnum(m_ptMemo->defRelSourceCd, source, msg.argumentClass, kBanks);
    actuate.BEnum(m_ptMemo->defRelDestinationCd, destination, msg.argumentClass, kBanks);
    return true;
}

void CMemo::KwDefineRelocationCheck(CVideoObjectMsg& msg)
{
    if (msg.bfd.check) {
        // The span starts at the source and takes in the destination only because the two bytes
        // are neighbours in TMemo. Keep them adjacent and in this order.
        std::span<std::uint8_t> banks(&m_ptMemo->defRelSourceCd, 2);
        msg.result = CActuate::GetInstance()->BEnumArrayCheck(banks, kBanks, msg.bfd.andInit);
    }
}

void CMemo::KwDefineRelocationFeedback(CVideoObjectMsg& msg)
{
    Answer(msg, m_ptMemo->defRelSourceCd, m_ptMemo->defRelDestinationCd);
}

// ---- The list and the state buffer's set ----

namespace {

constexpr std::uint8_t kTransiCo = 0x08;
constexpr std::uint8_t kMeMiscCo = 0x40;

// An object without a record in the buffer counts as outside the set.
bool InSet(const CMemoStateBuffer& buffer, _TCmdDestObj object, std::uint32_t id)
{
    const CMemoStateCdco* const record = buffer.DefineMemo(object);
    return record != nullptr && record->IsInsideDefineMemo(id);
}

}  // namespace

// Gives at most one bit. The bank is tested first, so an object of a bank is never counted in a
// miscellaneous group; 0 means that no group covers it.
std::uint8_t CMemo::GroupBitsOf(const CMemoStateBuffer& buffer, const TDefineMemo& record) const
{
    const _TCmdDestObj object{record.cd, record.co};
    if (const std::uint8_t bank = GroupBit(record.cd); bank != 0) {
        return bank;
    }
    if (buffer.IsMiscInt(object)) {
        return kMiscIntBit;
    }
    return buffer.IsMiscExt(object) ? kMiscExtBit : 0;
}

// A bank's misc object belongs to the set exactly when its transition does.
void CMemo::SyncBankMisc(CMemoStateBuffer& buffer, const char* function)
{
    for (int n = 0; n < s_memoMeCount; ++n) {
        const std::uint8_t cd = s_memoMe[static_cast<std::size_t>(n)];
        CMemoStateCdco* const misc = buffer.DefineMemo(cd, kMeMiscCo);
        // The transition decides and the misc object is made to follow, in the set and in the list
        // alike.
        const bool transi = InSet(buffer, {cd, kTransiCo}, m_defineMemoID);
        if (misc == nullptr || misc->IsInsideDefineMemo(m_defineMemoID) == transi) {
            continue;
        }
        // Reported under the name of the rebuild that found it.
        if (std::strcmp(function, "InitDefineMemoFromTree") == 0) {
            CErrorBox::GetInstance()->SystemError(
                __FILE__, __LINE__, function,
                "in CMemo::InitDefineMemoFromTree. TRANSI and ME_MISC not synced.\n");
        } else {
            CErrorBox::GetInstance()->SystemError(
                __FILE__, __LINE__, function,
                "in CMemo::InitDefineMemoTree. TRANSI and ME_MISC not synced.\n");
        }
        // The bank's bit is rebuilt from its records. The misc record's flag is corrected before
        // it is counted, so a bank whose only included record was a misc object just taken out
        // ends with the bit clear.
        m_ptMemo->DefineMemoGrp = static_cast<std::uint8_t>(m_ptMemo->DefineMemoGrp & ~GroupBit(cd));
        for (TDefineMemo& record : RecordsInUse()) {
            if (record.cd != cd) {
                continue;
            }
            if (record.co == kMeMiscCo) {
                record.included = transi ? 1 : 0;
            }
            if (record.included != 0) {
                m_ptMemo->DefineMemoGrp = static_cast<std::uint8_t>(m_ptMemo->DefineMemoGrp | GroupBit(cd));
            }
        }
        if (transi) {
            misc->AddDefineMemo(m_defineMemoID);
        } else {
            misc->RemoveDefineMemo(m_defineMemoID);
        }
    }
}

// Carries the list into the set. The id is allocated on first use; later calls empty the set and
// fill it again, so objects no longer included drop out. If no id can be had, list and group bits
// stay as they were.
void CMemo::InitDefineMemoTree()
{
    CMemoStateBuffer& buffer = *CMemoStateBuffer::GetInstance(1);
    if (m_defineMemoID == 0) {
        m_defineMemoID = buffer.AllocDefineMemoId();
    } else {
        buffer.ClearDefineMemo(m_defineMemoID, 0);
    }
    if (m_defineMemoID == 0) {
        return;
    }
    const std::uint8_t before = m_ptMemo->DefineMemoGrp;
    // Every group bit follows from what the list includes, the miscellaneous groups' as much as the banks'.
    std::uint8_t groups = 0;
    // RecordsInUse would clamp a damaged count to a full list; this test treats such a list as
    // empty instead, which gives no group bits.
    if (m_ptMemo->numDefineMemoObjects <= MAX_VIDEO_OBJECTS) {
        for (TDefineMemo& record : RecordsInUse()) {
            if (record.included == 0) {
                continue;
            }
            const _TCmdDestObj object{record.cd, record.co};
            const std::uint8_t bits = GroupBitsOf(buffer, record);
            // A misc object that belongs to neither group cannot be shown by any group bit, so it
            // is taken out of the list. Other objects without a group are only reported and still
            // join the set.
            if (bits == 0 && buffer.IsMisc(object)) {
                record.included = 0;
                continue;
            }
            if (bits == 0) {
                os::printf("Define memo - no misc group for cd %02x, co %02x.\n", record.cd, record.co);
            }
            groups = static_cast<std::uint8_t>(groups | bits);
            if (CMemoStateCdco* const state = buffer.DefineMemo(object)) {
                state->AddDefineMemo(m_defineMemoID);
            }
        }
    }
    m_ptMemo->DefineMemoGrp = groups;
    // Has to follow both the filling of the set and the assignment of the bits: it compares
    // objects in the set and corrects DefineMemoGrp in place.
    SyncBankMisc(buffer, "InitDefineMemoTree");
    // Compared after the sync, so a correction made there also triggers the feedback.
    if (m_ptMemo->DefineMemoGrp != before) {
        SetFeedbackBit(MemoKeyword::DefineMemo);
    }
}

// The reverse of InitDefineMemoTree: the set is the source, and flags and group bits are
// overwritten from it. It does nothing without an id or while recallDefineMemo is 0.
void CMemo::InitDefineMemoFromTree()
{
    if (m_defineMemoID == 0 || m_ptMemo->recallDefineMemo == 0) {
        return;
    }
    CMemoStateBuffer& buffer = *CMemoStateBuffer::GetInstance(1);
    // Comes before the loop so that the flags are read from a set in which transition and misc
    // object already agree.
    SyncBankMisc(buffer, "InitDefineMemoFromTree");
    std::uint8_t groups = 0;
    for (TDefineMemo& record : RecordsInUse()) {
        record.included = InSet(buffer, {record.cd, record.co}, m_defineMemoID) ? 1 : 0;
        if (record.included != 0) {
            groups = static_cast<std::uint8_t>(groups | GroupBitsOf(buffer, record));
        }
    }
    m_ptMemo->DefineMemoGrp = groups;
    SetFeedbackBit(MemoKeyword::DefineMemo);
}

// Borrows a second, temporary id to mark the objects already met. Records are kept or dropped
// against those marks, and AssignApplicationToDefineMemo then gets the free tail of the list to
// add to. Without an id of its own the memory has no buffer to compare with: every record stays
// and only bad flags are repaired.
bool CMemo::CheckDefineMemo(std::uint8_t flag)
{
    TMemo& memo = *m_ptMemo;
    const bool trace = DebugsDetail(kDebugDefineMemo);
    CMemoStateBuffer* const buffer = m_defineMemoID != 0 ? CMemoStateBuffer::GetInstance(flag) : nullptr;
    const std::uint32_t temporary = buffer != nullptr ? buffer->AllocDefineMemoId() : 0;
    if (memo.numDefineMemoObjects > MAX_VIDEO_OBJECTS) {
        if (trace) {
            os::printf("check define memo: wrong number of entries %d.\n", memo.numDefineMemoObjects.Get());
        }
        std::ranges::fill(WritableBytesOf(memo.defineMemo), kUnused);
        memo.numDefineMemoObjects = 0;
    } else {
        std::size_t kept = 0;
        for (TDefineMemo& record : RecordsInUse()) {
            // Only 0 and 1 are valid. A flag of 0xFF, say, becomes 1 in an application memory or
            // for a cd up to CD_HALF_ME, and 0 otherwise.
            if (record.included > 1) {
                record.included = m_tCdCo.cd == CD_APP_MEMO || record.cd <= CD_HALF_ME ? 1 : 0;
                if (trace) {
                    os::printf("check define memo: init entry cd %02x co %02x to %d.\n", record.cd, record.co,
                               record.included);
                }
            }
            CMemoStateCdco* const state =
                buffer != nullptr ? buffer->DefineMemo(record.cd, record.co) : nullptr;
            // With a buffer, an object it does not know is dropped, and so is a second record for
            // an object already marked with the temporary id.
            const bool keep =
                buffer == nullptr || (state != nullptr && state->IsInsideApplication(m_defineMemoID) &&
                                      (temporary == 0 || !state->IsInsideDefineMemo(temporary)));
            if (!keep) {
                if (trace) {
                    os::printf("check define memo: removed entry cd %02x co %02x.\n", record.cd, record.co);
                }
                continue;
            }
            if (state != nullptr && temporary != 0) {
                state->AddDefineMemo(temporary);
            }
            // Compacts in place: kept never runs ahead of the record being read, so nothing unread
            // is overwritten. The records A, B, A, C become A, B, C with kept at 3.
            memo.defineMemo[kept++] = record;
        }
        // Must be taken before the count is replaced below.
        const std::size_t removed = memo.numDefineMemoObjects - kept;
        std::ranges::fill(WritableBytesOf(memo.defineMemo).subspan(kept * sizeof(TDefineMemo)), kUnused);
        memo.numDefineMemoObjects = static_cast<std::uint16_t>(kept);
        if (trace && removed > 0) {
            os::printf("check define memo: removed %d entries.\n", static_cast<int>(removed));
        }
        if (buffer != nullptr && temporary != 0) {
            // The new records go directly behind the kept ones, and the capacity passed is what is
            // left of the array.
            const int added = buffer->AssignApplicationToDefineMemo(
                m_tCdCo, m_defineMemoID, temporary, memo.defineMemo.data() + kept,
                static_cast<int>(MAX_VIDEO_OBJECTS - kept), 1);
            // A negative result counts as nothing added, so the count never falls below the kept
            // records.
            memo.numDefineMemoObjects =
                static_cast<std::uint16_t>(kept + static_cast<std::size_t>(std::max(added, 0)));
            if (trace) {
                os::printf("check define memo: %d entries added.\n", added);
            }
        }
    }
    if (trace) {
        os::printf("check define memo: %d entries.\n", memo.numDefineMemoObjects.Get());
    }
    // Reached after a damaged count as well, since the temporary id was allocated before the count
    // was tested. The second argument is 1 here, but 0 in InitDefineMemoTree, where the id stays
    // in use.
    if (buffer != nullptr && temporary != 0) {
        buffer->ClearDefineMemo(temporary, 1);
    }
    return true;
}

}  // namespace mixer
