/*
 * Moves timeline views between their in-memory form and the byte messages that carry them. A
 * level's view is refreshed from its level when that is dirty, then written as a header, the
 * trigger records and the keyframe times; the receiving side rebuilds a view from the same layout.
 * The projected view gathers keyframe times in one ordered map, which must be filled before it is
 * numbered or sent. Sending it also rebuilds the array that lookup by number reads. Both writers
 * reuse the caller's buffer and return -1 when no message was produced.
 */
#include "mixer/video/transform/timelines/view/timeline_level_data_view.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/video/transform/timelines/level/timeline_if.h"
#include "mixer/video/transform/timelines/view/timelines_vid_obj.h"
#include "platform/io/console.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace mixer {

// Makes sure the buffer holds at least `size` bytes and never shrinks it, so one buffer can serve
// many messages. On false the caller must not write to it.
bool GrowTransportBuffer(CKFData& buffer, int size)
{
    if (buffer.getSize() >= size && buffer.getBuf() != nullptr) {
        return true;
    }
    // The buffer's size is a 16-bit signed number; a larger request would turn into a wrong one in
    // the cast below.
    if (size <= 0 || size > INT16_MAX) {
        return false;
    }
    return buffer.allocate(static_cast<std::int16_t>(size));
}

CTimelineLevelDataView::CTimelineLevelDataView(const CViewTLID& id, CTimelineIF* level)
    : mpTimelineIF(level), mDataView(id)
{
    // A missing level is reported but the view is still built, which is why updateView and
    // testTimelineChange check the pointer on each call.
    if (level == nullptr) {
        os::printf("ERROR: CTimelineLevelDataView() called with NULL pTimelineLevel\n");
    }
}

void CTimelineLevelDataView::updateView()
{
    if (mpTimelineIF == nullptr) {
        SYSTEM_ERROR("ERROR: CTimelineLevelDataView::updateView() called with NULL mpTimelineIF");
        return;
    }
    // A level that is not dirty costs nothing here: the view keeps what the last refresh put in.
    if (mpTimelineIF->isDirty()) {
        mpTimelineIF->refreshTimelineDataView(*this);
    }
}

bool CTimelineLevelDataView::testTimelineChange()
{
    if (mpTimelineIF == nullptr) {
        os::printf("ERROR: CTimelineLevelDataView::testTimelineChange() called with NULL mpTimelineIF\n");
        return false;
    }
    if (!mpTimelineIF->isDirty()) {
        return false;
    }
    // The mark is only ever set here; a clean level does not take it back. The view's data is not
    // refreshed by this test, that is left to updateView.
    mChanged = true;
    return true;
}

// Fills in the caller's header as well as the buffer, and the header is already filled when -1 is
// returned. The result is the number of bytes to send, which can be less than the buffer's size.
std::int16_t CTimelineLevelDataView::bufferForTransport(CTimelineTransportHdr& header, CKFData& buffer)
{
    const CViewTLID& id = mDataView.getTimelineID();
    header.mLevel = id.mLevel;
    header.mBank = id.mBank;
    header.mSpare = id.mSpare;
    header.mReserved = 0;
    header.mEffectNum = mEffNum;
    header.mTriggerCount = mDataView.getTriggerCount();
    header.mKeyframeCount = mDataView.getKeyframeCount();
    header.mStartTime = mDataView.startTime();
    // Counted from the vectors themselves: a 16-bit count that wrapped would undersize the message.
    const std::size_t bytes = sizeof(header) + mDataView.trigArray().size() * sizeof(TViewTriggerRecord) +
                              mDataView.keyframeArray().size() * sizeof(Le<double>);
    // The cap of 32768 keeps the cast to int in range, yet is one more than the 16-bit result can
    // hold, so an oversized view still shows as too large.
    const int size = static_cast<int>(std::min<std::size_t>(bytes, INT16_MAX + 1));
    const bool trace = (R_TestMask2 & R_TestTimelinesViewChg) != 0;
    if (trace) {
        os::printf("thdr.mTLID.mLevel = %u\n", header.mLevel);
        os::printf("thdr.mTriggerCount * sizeof(CViewTLTriggerNode) == %zu\n",
                   header.mTriggerCount * sizeof(TViewTriggerRecord));
        os::printf("thdr.mKeyframeCount * sizeof(CViewTLNode) == %zu\n",
                   header.mKeyframeCount * sizeof(Le<double>));
        os::printf("thdr.mStartTime = %f\nfinal size == %d\nstorage bufsize = %d\n", header.mStartTime.Get(),
                   size, buffer.getSize());
    }
    // A level message goes out as one keyword message; one that cannot fit would be dropped by the composer
    // and leave the panels with a view that no longer holds.
    if (size > kMaxMessageSize) {
        os::printf("ERROR: level %u of bank %u: a view of %d bytes does not fit one message, not sent\n",
                   header.mLevel, header.mBank, size);
        return -1;
    }
    if (buffer.getSize() < size) {
        if (trace) {
            os::printf(" and creating new buf size=%d deleting old buf size=%d\n", size, buffer.getSize());
        }
        if (!GrowTransportBuffer(buffer, size)) {
            os::printf("ERROR: send buf size too small, skipping message write\n");
            return -1;
        }
    }
    std::uint8_t* out = buffer.getBuf();
    int offset = 0;
    // The header's bytes go out as they stand, so each field must be set before this copy. Records
    // are copied with memcpy because their offsets need not be aligned.
    std::memcpy(out, &header, sizeof(header));
    offset += sizeof(header);
    for (const CViewTLTriggerNode& node : mDataView.trigArray()) {
        TViewTriggerRecord record;
        record.time = node.mTime;
        record.action = node.mAction;
        record.target = node.mTarget;
        std::memcpy(out + offset, &record, sizeof(record));
        offset += sizeof(record);
    }
    for (const CViewTLNode& node : mDataView.keyframeArray()) {
        const Le<double> time = node.mTime;
        std::memcpy(out + offset, &time, sizeof(time));
        offset += sizeof(time);
    }
    if (!ASSERT_TEXT(size == offset, "size == offset")) {
        os::printf("ERROR: CTimelineLevelDataView::bufferForTransport size=%d != offset=%d\n", size, offset);
    }
    return static_cast<std::int16_t>(size);
}

// Takes the counts from `header`, not from the bytes in the buffer, and replaces the whole view.
// Entries that do not fit are left out, but the offset still moves past them. The result is
// therefore the length that the counts call for, and it exceeds `size` when the message was cut
// short.
std::uint16_t CTimelineLevelDataView::unbufferFromTransport(const CTimelineTransportHdr& header,
                                                            const CKFData& buffer, std::int16_t size)
{
    mEffNum = static_cast<std::uint8_t>(header.mEffectNum.Get());
    mDataView.clear();
    mDataView.setStartTime(header.mStartTime.Get());
    // Reading stops at the smaller of the stated size and the buffer's own, so a size that is too
    // large does not lead past the buffer.
    int available = size;
    if (!ASSERT_TEXT(buffer.getSize() >= size, "bufsize>= size")) {
        available = buffer.getSize();
    }
    const std::uint8_t* in = buffer.getBuf();
    int offset = sizeof(CTimelineTransportHdr);
    const int triggers = header.mTriggerCount;
    for (int i = 0; i < triggers; ++i) {
        if (in != nullptr && offset + static_cast<int>(sizeof(TViewTriggerRecord)) <= available) {
            TViewTriggerRecord record;
            std::memcpy(&record, in + offset, sizeof(record));
            CViewTLTriggerNode node;
            node.mTime = record.time;
            node.mAction = record.action;
            node.mTarget = record.target;
            // Relies on the clear above: an empty view marks the first trigger, which also passes
            // on the announced total. If leading triggers were skipped, the first one that fits
            // takes this branch.
            if (mDataView.getTriggerCount() == 0) {
                mDataView.insertFirstTrigger(static_cast<std::int16_t>(triggers), node);
            } else {
                mDataView.insertNextTrigger(node);
            }
        } else {
            os::printf(
                "ERROR unbufferFromTransport(): offset + sizeof(CViewTLTriggerNode)=%zu and size==%d\n",
                offset + sizeof(TViewTriggerRecord), size);
        }
        offset += sizeof(TViewTriggerRecord);
    }
    const int keyframes = header.mKeyframeCount;
    for (int i = 0; i < keyframes; ++i) {
        if (in != nullptr && offset + static_cast<int>(sizeof(Le<double>)) <= available) {
            Le<double> time;
            std::memcpy(&time, in + offset, sizeof(time));
            const CViewTLNode node{time.Get()};
            if (mDataView.getKeyframeCount() == 0) {
                mDataView.insertFirstKF(static_cast<std::int16_t>(keyframes), node);
            } else {
                mDataView.insertNextKF(node);
            }
        }
        offset += sizeof(Le<double>);
    }
    return static_cast<std::uint16_t>(offset);
}

// Returns true when the time is new to the line, so keyframes of several levels at one time become
// a single entry.
bool CTimelinesProjectedView::insert(double time)
{
    // The levels give their keyframes in order: each one most often goes at the end.
    const std::size_t before = mKeyframes.size();
    // The hint affects only the cost; a time that belongs earlier still lands in its place. The
    // number stays 0 until numberKeyframes runs. This call reports no inserted flag, hence the
    // comparison of sizes.
    mKeyframes.emplace_hint(mKeyframes.end(), time, 0);
    return mKeyframes.size() != before;
}

void CTimelinesProjectedView::numberKeyframes()
{
    // Numbers start at 1 in line order. A later insert in the middle makes them stale, so this has
    // to run again after the last insert.
    std::uint16_t number = 1;
    for (auto& entry : mKeyframes) {
        entry.second = number++;
    }
}

double CTimelinesProjectedView::getTimeNextKeyframe(double time) const
{
    if (mKeyframes.empty()) {
        return 0;
    }
    // Strictly later than `time`: with keyframes at 100, 200 and 300, both 200 and 250 give 300.
    // From 300 on the answer stays at the last keyframe.
    const auto after = mKeyframes.upper_bound(time);
    return after == mKeyframes.end() ? mKeyframes.rbegin()->first : after->first;
}

double CTimelinesProjectedView::getTimePrevKeyframe(double time) const
{
    if (mKeyframes.empty()) {
        return 0;
    }
    // Strictly earlier than `time`: with keyframes at 100, 200 and 300, 250 gives 200 and 200
    // gives 100. At or before the first keyframe the answer is the first one, so 50 gives 100, a
    // later time.
    const auto atOrAfter = mKeyframes.lower_bound(time);
    if (atOrAfter == mKeyframes.begin()) {
        return mKeyframes.begin()->first;
    }
    return std::prev(atOrAfter)->first;
}

double CTimelinesProjectedView::getTimeByKeyframeNum(std::uint8_t number) const
{
    // Keyframe numbers start at 1. The array is the one built by the last bufferForTransport, so
    // keyframes inserted since then are not found. The answer 0 for an unknown number looks the
    // same as a keyframe at time 0.
    if (number == 0 || number > mKeyframeArray.size()) {
        return 0;
    }
    return mKeyframeArray[number - 1U].mTime;
}

std::int16_t CTimelinesProjectedView::bufferForTransport(std::uint8_t bank, CKFData& buffer)
{
    // The head is the bank in one byte and the keyframe count in two, low byte first; 8 bytes for
    // each time follow. Ten keyframes make 3 + 10 * 8 = 83 bytes.
    constexpr int kHead = 3;
    const auto count = static_cast<std::uint16_t>(mKeyframes.size());
    const int size = static_cast<int>(
        std::min<std::size_t>(kHead + mKeyframes.size() * sizeof(Le<double>), INT16_MAX + 1));
    // The master's go-to-keyframe-N reads the array, so it follows the line even when the line is too long
    // to go out.
    mKeyframeArray.clear();
    mKeyframeArray.reserve(count);
    for (const auto& entry : mKeyframes) {
        mKeyframeArray.push_back({entry.first});
    }
    if (size > CTimelineLevelDataView::kMaxMessageSize || !GrowTransportBuffer(buffer, size)) {
        os::printf("ERROR: send buf size too small, skipping message write\n");
        return -1;
    }
    std::uint8_t* out = buffer.getBuf();
    out[0] = bank;
    const Le<std::uint16_t> stored = count;
    // The count starts at the odd offset 1, so it is copied bytewise instead of being stored
    // through a typed pointer; the times after it are unaligned too.
    std::memcpy(out + 1, &stored, sizeof(stored));
    int offset = kHead;
    for (const CViewTLNode& node : mKeyframeArray) {
        const Le<double> value = node.mTime;
        std::memcpy(out + offset, &value, sizeof(value));
        offset += sizeof(value);
    }
    // A mismatch is only reported; the computed size is returned all the same.
    if (!ASSERT_TEXT(size == offset, "size == offset")) {
        os::printf("ERROR: CTimelinesProjectedView::bufferForTransport size=%d != offset=%d\n", size, offset);
    }
    return static_cast<std::int16_t>(size);
}

void CTimelinesProjectedView::dump() const
{
    // Lists the map, not the array, so keyframes inserted since the last message show here as
    // well.
    for (const auto& entry : mKeyframes) {
        os::printf("%f\n", entry.first);
    }
}

}  // namespace mixer
