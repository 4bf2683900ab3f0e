// The one object that serves the panels the timelines of every bank (cd 0x53, co 0x01): for each registered
// level its current effect's triggers and keyframe times (keyword 1), and for each bank the projected line
// of the keyframes of its current top-level effect (keyword 2). The feedback demon lets it look for changed
// levels at the start of every pass; the masters register their levels at start-up and ask it for the
// previous, next or n-th keyframe. Runs under the video-object lock; a level's view is refilled under the
// level's own mutex.
#pragma once

#include "mixer/core/feedback/feedback_demon.h"
#include "mixer/core/objects/keyword_table.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/video/transform/timelines/records/kf_data.h"
#include "mixer/video/transform/timelines/time/tl_time.h"
#include "mixer/video/transform/timelines/view/timeline_level_data_view.h"

#include <array>
#include <memory>
#include <vector>

namespace mixer {

class CTimelineIF;

inline constexpr _TCmdDestObj kTimelinesViewCdCo{0x53, 0x01};

enum class TimelinesKeyword : std::uint8_t
{
    Null,
    TimelineDataView,
    ProjectedKFLine,
    TimelineRunCursors,
};

// Trace switches, tested against R_TestMask2; all off at start.
extern std::uint16_t R_TestMask2;
inline constexpr std::uint16_t R_TestTimelinesViewRegister = 1;
inline constexpr std::uint16_t R_TestTimelinesViewChg = 2;
inline constexpr std::uint16_t R_TestProjected = 4;

class CTimelinesVidObj : public CVideoObject, public CFeedbackPreparerIfc
{
public:
    static constexpr int kBankCount = 4;

    CTimelinesVidObj();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool OnShowState() override;
    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    void DriveState() override {}
    void ParseMessage(CVideoObjectMsg& msg) override;

    bool registerTimeline(CTimelineIF* level, const CViewTLID& id);
    void prepareFeedback() override;

    CTLTime getTimeNextKeyframe(std::uint8_t bank, const CTLTime& time) const;
    CTLTime getTimePrevKeyframe(std::uint8_t bank, const CTLTime& time) const;
    CTLTime getTimeByKeyframeNum(std::uint8_t bank, std::uint16_t number) const;
    std::size_t getKeyframeCount(std::uint8_t bank) const;
    void updateProjectedViews();
    std::uint8_t getCurrentTopLevelEffNum(std::uint8_t bank) const;
    void setCurrentTopLevelEffNum(std::uint8_t bank, std::uint8_t effect);
    void clearOldEffectData(std::uint8_t bank);
    CTimelineDataView* getTimelineData(const CViewTLID& id);
    std::vector<CTimelineLevelDataView>& getTimelineLevelViewArray() { return mLevelViews; }

    void KwNull(CVideoObjectMsg& msg);
    void KwTimelineDataView(CVideoObjectMsg& msg);
    void KwProjectedKFLine(CVideoObjectMsg& msg);
    void KwTimelineRunCursors(CVideoObjectMsg& msg);

private:
    static const KeywordTable<CTimelinesVidObj> mKWFuncList;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void ActuateAndCheck(CVideoObjectMsg& msg, const char* name, int checkResult) const;
    // Builds the view's message and sends it with the request's feedback kind.
    void SendLevelView(CTimelineLevelDataView& view, const CVideoObjectMsg& msg, const char* errorName);
    void Send(const CVideoObjectMsg& msg, std::int16_t size);
    void NoteSentView(const CTimelineLevelDataView& view);

    std::vector<CTimelineLevelDataView> mLevelViews;
    std::array<std::unique_ptr<CTimelinesProjectedView>, kBankCount> mProjectedViews;
    CKFData mTransportBuffer;
    bool mSentFlag = false;
    std::array<std::uint8_t, kBankCount> mCurrentTopLevelEffNums{};
};

}  // namespace mixer
