/*
 * Adds a pattern number to an ordinary video input. ParseMessage takes that keyword out before the
 * base class sees it, the handler limits it to the patterns 0 to 11, and the driver gets it
 * together with the current line rate. The driver is called again when the video standard changes
 * and on DriveState, so that both values reach it whichever of them has changed. Other keywords go
 * to CVideoInput.
 */
#include "mixer/video/sources/video_input_pattern.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/video/tally/tally_walk.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint8_t kPatterns[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

}  // namespace

bool CVideoInputPattern::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    if (!CVideoInput::Init(cdCo, state)) {
        return false;
    }
    Listen<&CVideoInputPattern::SetVideoStandard>(SystemEvent::VideoStandardChanged, this);
    return true;
}

void CVideoInputPattern::SetVideoStandard(bool /*changed*/, EVideoStandard standard)
{
    // A standard without data keeps the earlier line rate, and the pattern is driven all the same.
    if (const VideoStandardData* data = GetVideoStandardData(standard)) {
        m_lineRate = data->visibleLines;
    }
    DrivePatternNumber();
}

void CVideoInputPattern::ParseMessage(CVideoObjectMsg& msg)
{
    // The handler dereferences ptVidInp, so until that is set the keyword goes to the base class
    // too.
    if (msg.Is(InputKeyword::PatternNumber) && ptVidInp != nullptr) {
        KwPatternNumber(msg);
    } else {
        CVideoInput::ParseMessage(msg);
    }
}

Setting CVideoInputPattern::KeywordType(int keyword) const
{
    const bool isOwn = keyword == static_cast<int>(InputKeyword::PatternNumber);
    return isOwn ? Setting::Operational : CVideoInput::KeywordType(keyword);
}

void CVideoInputPattern::KwPatternNumber(CVideoObjectMsg& msg)
{
    Handle(msg, Choice{ptVidInp->patternNumber, kPatterns}, [this] { DrivePatternNumber(); });
}

void CVideoInputPattern::DriveState()
{
    CVideoInput::DriveState();
    DrivePatternNumber();
}

void CVideoInputPattern::MakeTally(int /*colour*/, std::uint8_t /*keyword*/)
{
    SetTally(m_tCdCo);
}

bool CVideoInputPattern::OnShowState()
{
    if (!CVideoInput::OnShowState()) {
        return false;
    }
    os::printf("\npatternNumber=%#x; lineRate %#x\n", ptVidInp->patternNumber, m_lineRate);
    return true;
}

}  // namespace mixer
