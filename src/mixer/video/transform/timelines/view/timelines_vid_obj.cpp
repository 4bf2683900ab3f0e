/*
 * Collects the views of the registered timeline levels and answers the panels' requests with them.
 * Changed levels found by prepareFeedback raise the feedback bit of the level keyword; its handler
 * refreshes the views, sends them and then raises the bit of the projected line, whose handler
 * merges the keyframe times per bank. The number of the effect on level 0 of a bank, noted while
 * sending, decides which levels join that line. All messages are built in one shared transport
 * buffer, so each must be sent before the next is built. The keyframe queries read the lines as
 * last built and do not rebuild them.
 */
#include "mixer/video/transform/timelines/view/timelines_vid_obj.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/video_object_msg.h"
#include "mixer/video/transform/timelines/level/timeline_if.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <new>

namespace mixer {

// The switches are bits and can be added: 6 traces both changes and projected lines.
std::uint16_t R_TestMask2 = 0;
SHELL_VARIABLE(R_TestMask2,
               "traces of the timelines view: 1 registration, 2 changes and messages, 4 projected lines");

// Being constinit, the table is ready before any constructor runs, so the constructor can hand it
// over even for an object with static storage.
constinit const KeywordTable<CTimelinesVidObj> CTimelinesVidObj::mKWFuncList{
    {TimelinesKeyword::Null, Setting::None, &CTimelinesVidObj::KwNull},
    {TimelinesKeyword::TimelineDataView, Setting::None, &CTimelinesVidObj::KwTimelineDataView},
    {TimelinesKeyword::ProjectedKFLine, Setting::None, &CTimelinesVidObj::KwProjectedKFLine},
    {TimelinesKeyword::TimelineRunCursors, Setting::None, &CTimelinesVidObj::KwTimelineRunCursors},
};

namespace {

// The levels of four banks.
constexpr std::size_t kReservedViews = 36;

// A check result that the state check takes as no answer.
constexpr int kNoCheckAnswer = 255;

}  // namespace

// Reserving up front lets 36 levels register without moving the elements. That matters because
// getTimelineData hands out pointers into this vector, and growth beyond the reserve would
// invalidate them.
CTimelinesVidObj::CTimelinesVidObj()
{
    UseKeywords(mKWFuncList);
    mLevelViews.reserve(kReservedViews);
    for (auto& view : mProjectedViews) {
        // A failed allocation leaves a null slot instead of throwing, which is why each user of
        // mProjectedViews tests the pointer first.
        view.reset(new (std::nothrow) CTimelinesProjectedView);
        if (view == nullptr) {
            os::printf("ERROR: CTimelinesVidObj: init of CTimelinesProjectedView failed\n");
        }
    }
}

bool CTimelinesVidObj::Init(_TCmdDestObj cdCo, CVideoState* /*state*/)
{
    CVideoObject::Init(cdCo);
    return true;
}

void CTimelinesVidObj::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("   SYSTEM_ERROR");
    os::printf("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
               msg.keyword);
}

// Levels are kept in order of registration, and that order is also the order of sending. The id is
// not compared with those already present: a second entry with the same id is sent as well, while
// getTimelineData finds the first.
bool CTimelinesVidObj::registerTimeline(CTimelineIF* level, const CViewTLID& id)
{
    if (level == nullptr) {
        os::printf("ERROR: TimelinesVidObj::registerTimeline called with NULL ptr, skipping insert\n");
        return false;
    }
    mLevelViews.emplace_back(id, level);
    if ((R_TestMask2 & R_TestTimelinesViewRegister) != 0) {
        os::printf("CTimelinesVidObj::registerTimeline %u\t%u\n", id.mLevel, id.mBank);
    }
    return true;
}

void CTimelinesVidObj::prepareFeedback()
{
    // The loop goes on after the first change, so that each level is asked in every pass. The bit
    // belongs to the keyword and not to a level; the multicast handler finds out by hasChanged()
    // which levels to send.
    for (std::size_t i = 0; i < mLevelViews.size(); ++i) {
        if (!mLevelViews[i].testTimelineChange()) {
            continue;
        }
        if ((R_TestMask2 & R_TestTimelinesViewChg) != 0) {
            os::printf("prepareFeedback detected change in %zu\n", i);
        }
        SetFeedbackBit(TimelinesKeyword::TimelineDataView);
    }
}

void CTimelinesVidObj::Send(const CVideoObjectMsg& msg, std::int16_t size)
{
    if (m_pCommandSender == nullptr) {
        return;
    }
    // The size must be positive here, since a negative one would turn into an enormous length in
    // the cast. Both callers test for that before they call.
    const ByteSpan message(mTransportBuffer.getBuf(), static_cast<std::size_t>(size));
    m_pCommandSender->Send(RouteOf(msg.GetFeedbackType()), AC_ANSWER, m_tCdCo, msg.keyword, message);
}

// Level 0 is the top level of its bank, so its effect number becomes the bank's current one. Views
// of the other levels just set the flag that asks for a new projected line.
void CTimelinesVidObj::NoteSentView(const CTimelineLevelDataView& view)
{
    mSentFlag = true;
    const CViewTLID& id = view.getTimelineID();
    if (id.mLevel == 0) {
        setCurrentTopLevelEffNum(id.mBank, view.getEffNum());
    }
}

// The error name tells the console reader which branch failed: "ttt" comes from the unicast branch
// and "fff" from the multicast branch.
void CTimelinesVidObj::SendLevelView(CTimelineLevelDataView& view, const CVideoObjectMsg& msg,
                                     const char* errorName)
{
    CTimelineTransportHdr header;
    const std::int16_t size = view.bufferForTransport(header, mTransportBuffer);
    // The message must be non-empty and lie wholly inside the buffer. A build that failed with -1
    // is caught by the second test. The caller's loop then goes on with the next level.
    if (mTransportBuffer.getSize() < size || size <= 0) {
        os::printf("ERROR: %s bufferSize=%d, size=%d\n", errorName, mTransportBuffer.getSize(), size);
        return;
    }
    Send(msg, size);
}

void CTimelinesVidObj::ParseMessage(CVideoObjectMsg& msg)
{
    if (Traces(2)) {
        os::printf("CTimelinesVidObj::ParseMessage() : kw=0x%-2.2x\n", msg.keyword);
    }
    CVideoObject::ParseMessage(msg);
}

// The phases that the data keywords treat alike: the name of the handler, actuate (nothing to do) and check.
void CTimelinesVidObj::ActuateAndCheck(CVideoObjectMsg& msg, const char* name, int checkResult) const
{
    if (Traces(2)) {
        os::printf("CTimelinesVidObj::%s\n", name);
    }
    if (msg.bfd.actuate && Traces(1)) {
        os::printf(":actuate\n");
    }
    if (msg.bfd.check) {
        if (Traces(1)) {
            os::printf(":check\n");
        }
        // The result is written in the check phase alone; in other phases the caller's value stays
        // untouched.
        msg.result = checkResult;
    }
}

void CTimelinesVidObj::KwNull(CVideoObjectMsg& /*msg*/)
{
    if (Traces(2)) {
        os::printf("\n CTimelinesVidObj::KwNull called\n");
    }
}

// A unicast request gets every level, changed or not, because the asking panel may hold nothing
// yet. A multicast carries just the levels marked as changed.
void CTimelinesVidObj::KwTimelineDataView(CVideoObjectMsg& msg)
{
    ActuateAndCheck(msg, "KwTimelineDataView", CHK_OK);
    if (msg.bfd.feedbackUnicast) {
        if (Traces(1)) {
            os::printf(":feedback uni\n");
        }
        for (CTimelineLevelDataView& view : mLevelViews) {
            view.updateView();
            NoteSentView(view);
            // The mark is cleared here but not in the multicast branch, so sending to all panels
            // does not use up the change.
            view.setChanged(false);
            SendLevelView(view, msg, "ttt");
        }
        // The projected line depends on the effect numbers and keyframes just sent, so it is
        // requested once after the loop and not per level. The flag is reset at once because the
        // multicast branch below shares it.
        if (mSentFlag) {
            mSentFlag = false;
            SetFeedbackBit(TimelinesKeyword::ProjectedKFLine);
        }
    }
    if (msg.bfd.feedbackMulticast) {
        if (Traces(1)) {
            os::printf(":feedback multi\n");
        }
        for (std::size_t i = 0; i < mLevelViews.size(); ++i) {
            CTimelineLevelDataView& view = mLevelViews[i];
            // The refresh comes before the test, so unchanged levels are brought up to date too,
            // although they are not sent.
            view.updateView();
            if (!view.hasChanged()) {
                continue;
            }
            NoteSentView(view);
            SendLevelView(view, msg, "fff");
            if (Traces(2)) {
                os::printf(" Level %d sent", static_cast<int>(i));
            }
        }
        if (mSentFlag) {
            mSentFlag = false;
            SetFeedbackBit(TimelinesKeyword::ProjectedKFLine);
        }
    }
    if (msg.bfd.drive && Traces(1)) {
        os::printf("    : drive no-op\n");
    }
}

void CTimelinesVidObj::KwProjectedKFLine(CVideoObjectMsg& msg)
{
    ActuateAndCheck(msg, "KwProjectedKFLine", kNoCheckAnswer);
    if (msg.AnyFeedback()) {
        if (Traces(1)) {
            os::printf(":feedback %s", msg.bfd.feedbackMulticast ? "multicast \n" : "\n");
        }
        // The lines are rebuilt for each request, before the first bank is sent, so that all banks
        // reflect the same state of the views. Each bank then gets a message of its own through
        // the shared buffer.
        updateProjectedViews();
        for (int bank = 0; bank < kBankCount; ++bank) {
            CTimelinesProjectedView* projected = mProjectedViews[static_cast<std::size_t>(bank)].get();
            if (projected == nullptr) {
                continue;
            }
            const std::int16_t size =
                projected->bufferForTransport(static_cast<std::uint8_t>(bank), mTransportBuffer);
            if (size > 0 && mTransportBuffer.getSize() >= size) {
                Send(msg, size);
            }
        }
    }
    if (msg.bfd.drive && Traces(1)) {
        os::printf("    : drive no-op\n");
    }
}

void CTimelinesVidObj::KwTimelineRunCursors(CVideoObjectMsg& msg)
{
    ActuateAndCheck(msg, "KwTimelineRunCursors", kNoCheckAnswer);
    if (msg.bfd.feedbackUnicast && Traces(1)) {
        os::printf(":feedbackUnicast\n");
    }
    if (msg.bfd.feedbackMulticast && Traces(1)) {
        os::printf(":feedbackMulticast\n");
    }
    if (msg.bfd.drive && Traces(1)) {
        os::printf("    : drive no-op\n");
    }
}

void CTimelinesVidObj::updateProjectedViews()
{
    // Without emptying the lines first, times of removed keyframes and of earlier effects would
    // remain in them.
    for (auto& view : mProjectedViews) {
        if (view != nullptr) {
            view->clear();
        }
    }
    for (const CTimelineLevelDataView& view : mLevelViews) {
        const std::uint8_t bank = view.getTimelineID().mBank;
        if (bank >= kBankCount) {
            os::printf("ERROR: too large CD index to projectedViews\n");
            break;
        }
        CTimelinesProjectedView* projected = mProjectedViews[bank].get();
        if (projected == nullptr || view.getEffNum() != mCurrentTopLevelEffNums[bank]) {
            continue;
        }
        for (const CViewTLNode& node : view.getFirstTLData().keyframeArray()) {
            projected->insert(node.mTime);
        }
    }
    if ((R_TestMask2 & R_TestProjected) != 0) {
        for (int bank = 0; bank < kBankCount; ++bank) {
            os::printf(" Projected View %d\n", bank);
            if (mProjectedViews[static_cast<std::size_t>(bank)] != nullptr) {
                mProjectedViews[static_cast<std::size_t>(bank)]->dump();
            }
        }
    }
}

// The answer comes from the line as updateProjectedViews last built it, so a newly inserted
// keyframe is found after the next rebuild. An illegal bank gives time 0 and an error print.
CTLTime CTimelinesVidObj::getTimeNextKeyframe(std::uint8_t bank, const CTLTime& time) const
{
    if (bank >= kBankCount || mProjectedViews[bank] == nullptr) {
        os::printf("ERROR: CTimelinesVidObj::getTimeNextKeyframe illegal CD\n");
        return CTLTime(0);
    }
    return CTLTime(mProjectedViews[bank]->getTimeNextKeyframe(time.get()));
}

CTLTime CTimelinesVidObj::getTimePrevKeyframe(std::uint8_t bank, const CTLTime& time) const
{
    if (bank >= kBankCount || mProjectedViews[bank] == nullptr) {
        os::printf("ERROR: CTimelinesVidObj::getTimePrevKeyframe illegal CD\n");
        return CTLTime(0);
    }
    return CTLTime(mProjectedViews[bank]->getTimePrevKeyframe(time.get()));
}

// By the cast below, number 257 is looked up as 1.
CTLTime CTimelinesVidObj::getTimeByKeyframeNum(std::uint8_t bank, std::uint16_t number) const
{
    if (bank >= kBankCount || mProjectedViews[bank] == nullptr) {
        os::printf("ERROR: CTimelinesVidObj::getTimeByKeyframeNum illegal CD\n");
        return CTLTime(0);
    }
    // The keyframe number keeps its low 8 bits, as the panels have always sent it.
    return CTLTime(mProjectedViews[bank]->getTimeByKeyframeNum(static_cast<std::uint8_t>(number)));
}

// Counts the numbered array and not the map, so that the count matches what getTimeByKeyframeNum
// can find even when the map has been rebuilt since.
std::size_t CTimelinesVidObj::getKeyframeCount(std::uint8_t bank) const
{
    return bank < kBankCount && mProjectedViews[bank] != nullptr ? mProjectedViews[bank]->numberedKeyframes()
                                                                 : 0;
}

std::uint8_t CTimelinesVidObj::getCurrentTopLevelEffNum(std::uint8_t bank) const
{
    return bank < kBankCount ? mCurrentTopLevelEffNums[bank] : 0;
}

void CTimelinesVidObj::setCurrentTopLevelEffNum(std::uint8_t bank, std::uint8_t effect)
{
    if (bank < kBankCount) {
        mCurrentTopLevelEffNums[bank] = effect;
    }
}

// The bank's current effect number must be set before this call. With 20 as the current effect, a
// level still at 18 is emptied and relabelled 20, while a level already at 20 keeps its data.
// Relabelling also means that a second call does not wipe what was filled in between.
void CTimelinesVidObj::clearOldEffectData(std::uint8_t bank)
{
    const std::uint8_t current = getCurrentTopLevelEffNum(bank);
    for (CTimelineLevelDataView& view : mLevelViews) {
        if (view.getTimelineID().mBank == bank && view.getEffNum() != current) {
            view.clear();
            view.setEffNum(current);
        }
    }
}

// Finds the level by bank and level number; the spare byte plays no part. The caller must test for
// null, and must not keep the pointer across a registration that makes the vector grow.
CTimelineDataView* CTimelinesVidObj::getTimelineData(const CViewTLID& id)
{
    for (CTimelineLevelDataView& view : mLevelViews) {
        if (view.getTimelineID() == id) {
            return &view.getFirstTLData();
        }
    }
    os::printf("ERROR: timeline not found\n");
    return nullptr;
}

// Prints the projected lines as they stand, without rebuilding them, so they can lag behind the
// levels printed above them.
bool CTimelinesVidObj::OnShowState()
{
    os::printf("CTimelinesVidObj::OnShowState()\n");
    for (const CTimelineLevelDataView& view : mLevelViews) {
        os::printf(" EffNum %u  level %u cd=%u\n", view.getEffNum(), view.getTimelineID().mLevel,
                   view.getTimelineID().mBank);
        view.getFirstTLData().dump();
    }
    os::printf("    Projected View:\n");
    for (int bank = 0; bank < kBankCount; ++bank) {
        os::printf(" Projected View CD %d\n", bank);
        if (mProjectedViews[static_cast<std::size_t>(bank)] != nullptr) {
            mProjectedViews[static_cast<std::size_t>(bank)]->dump();
        }
    }
    return true;
}

// There is nothing to store with a memory here, as the views are refilled from the registered
// levels.
int CTimelinesVidObj::SaveExtra(Block /*dst*/)
{
    if (GetDebugLevel() >= 4) {
        os::printf("CTimelinesVidObj::SaveExtra (no-op)\n");
    }
    return 1;
}

int CTimelinesVidObj::RecallExtra(ByteSpan /*src*/, std::uint16_t /*options*/)
{
    if (GetDebugLevel() >= 4) {
        os::printf("CTimelinesVidObj::RecallExtra (no-op)\n");
    }
    return 1;
}

}  // namespace mixer
