/*
 * Keeps the record area and the play-out area of a RAM recorder channel consistent, in pixels
 * across and lines down. KwActiveArea finds the edge that a keyword names, limits its value by the
 * running video standard and stores it in the channel's state. The opposite edge then gives way if
 * the pair has closed up, CheckActiveArea fits the play area into the record area, and
 * DriveAllActiveArea passes the result to the driver. The two default keywords enter
 * CheckActiveArea directly with rule numbers of their own.
 */
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/video_standard.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"

namespace mixer {
namespace {

using Kw = RamRecChannelKeyword;
using EdgeField = Le<std::int16_t> TRamRecChannelOperational::*;

// The upper bound when a stored edge is checked. It does not depend on the video standard, whereas
// a set ends at the limit of the running one.
constexpr int kCheckMax = 2047;
constexpr std::int16_t kDefaultEnd = 256;
constexpr Range kPlayOutPosition{-2048, 2047};

// The four edges of one axis of the active area, with the keywords that report them.
struct Axis
{
    EdgeField rec;
    EdgeField endRec;
    EdgeField play;
    EdgeField endPlay;
    Kw recKw;
    Kw endRecKw;
    Kw playKw;
    Kw endPlayKw;
    bool vertical;
};

// X has to stay first and Y second: the axis numbers in kAreaKeywords and the rule arithmetic of
// CheckActiveArea index this table.
constexpr Axis kAxes[] = {
    {&TRamRecChannelOperational::recX, &TRamRecChannelOperational::endRecX, &TRamRecChannelOperational::playX,
     &TRamRecChannelOperational::endPlayX, Kw::ActiveAreaRecordPosX, Kw::ActiveAreaRecEndX,
     Kw::ActiveAreaPlayOutPosX, Kw::ActiveAreaPlayEndX, false},
    {&TRamRecChannelOperational::recY, &TRamRecChannelOperational::endRecY, &TRamRecChannelOperational::playY,
     &TRamRecChannelOperational::endPlayY, Kw::ActiveAreaRecordPosY, Kw::ActiveAreaRecEndY,
     Kw::ActiveAreaPlayOutPosY, Kw::ActiveAreaPlayEndY, true},
};

// The order of the values indexes kRules in RuleOf.
enum class Edge
{
    Rec,
    EndRec,
    Play,
    EndPlay
};

struct AreaKeyword
{
    Kw keyword;
    int axis;
    Edge edge;
};

constexpr AreaKeyword kAreaKeywords[] = {
    {Kw::ActiveAreaRecEndX, 0, Edge::EndRec},   {Kw::ActiveAreaRecEndY, 1, Edge::EndRec},
    {Kw::ActiveAreaRecordPosX, 0, Edge::Rec},   {Kw::ActiveAreaRecordPosY, 1, Edge::Rec},
    {Kw::ActiveAreaPlayOutPosX, 0, Edge::Play}, {Kw::ActiveAreaPlayOutPosY, 1, Edge::Play},
    {Kw::ActiveAreaPlayEndX, 0, Edge::EndPlay}, {Kw::ActiveAreaPlayEndY, 1, Edge::EndPlay},
};

// The area rule that follows a change of an edge: 0, 1, 4, 5 for X and 2, 3, 6, 7 for Y.
constexpr int RuleOf(int axis, Edge edge)
{
    // Bit 0 says that an end changed, bit 1 that the axis is Y, bit 2 that the play area changed.
    // EndPlay in Y gives 5 + 2 = 7, which CheckActiveArea splits again into these three.
    constexpr int kRules[] = {0, 1, 4, 5};
    return kRules[static_cast<int>(edge)] + 2 * axis;
}

bool IsStart(Edge edge)
{
    return edge == Edge::Rec || edge == Edge::Play;
}

}  // namespace

// The visible pixels of a line, or the visible lines; the ends in Y may reach one line further in the
// standards whose last visible line is a half line.
bool CRamRecChannel::AreaLimit(bool vertical, bool end, int& limit) const
{
    const bool known = vertical ? GetVideoStandardVisibleLines(m_videoStandard, &limit)
                                : GetVideoStandardPixPerLine(m_videoStandard, &limit);
    if (!ASSERT_TEXT(known, "FALSE")) {
        return false;
    }
    const bool endsOnHalfLine = m_videoStandard == EVideoStandard::Sd625_50i ||
                                m_videoStandard == EVideoStandard::Sd525_59i ||
                                m_videoStandard == EVideoStandard::Sd525_59iLB;
    // A start gets no extra line, so with the raised limit the last start still leaves room for an
    // end behind it.
    if (vertical && end && endsOnHalfLine) {
        ++limit;
    }
    return true;
}

void CRamRecChannel::KwActiveArea(CVideoObjectMsg& msg)
{
    const auto* entry = std::ranges::find_if(kAreaKeywords, [&](const AreaKeyword& area) {
        return static_cast<std::uint8_t>(area.keyword) == msg.keyword;
    });
    if (entry == std::end(kAreaKeywords)) {
        return;
    }
    const Axis& axis = kAxes[entry->axis];
    const Edge edge = entry->edge;
    const bool end = !IsStart(edge);
    EdgeField field = edge == Edge::Rec      ? axis.rec
                      : edge == Edge::EndRec ? axis.endRec
                      : edge == Edge::Play   ? axis.play
                                             : axis.endPlay;
    int limit = 0;
    if (!AreaLimit(axis.vertical, end, limit)) {
        return;
    }
    const bool recordArea = edge == Edge::Rec || edge == Edge::EndRec;
    // The recorded picture does not change shape while the transport runs.
    const bool settable = !(recordArea && m_state->vtrCtl.tmcState != 0);
    // An end lies one past the last pixel or line. With a limit of 720 a start may be 0 to 719 and
    // an end 1 to 720, so an area one wide fits at either border.
    const Range set = end ? Range{1, limit} : Range{0, limit - 1};
    const int checkMin = end && !axis.vertical ? 1 : 0;
    const std::int16_t def = end ? kDefaultEnd : 0;
    TRamRecChannelOperational& state = *m_state;
    // Both are references into the channel's state, so the rules below see the value that Handle
    // has just stored.
    Le<std::int16_t>& start = state.*(edge == Edge::Rec || edge == Edge::EndRec ? axis.rec : axis.play);
    Le<std::int16_t>& stop = state.*(edge == Edge::Rec || edge == Edge::EndRec ? axis.endRec : axis.endPlay);
    const Kw startKw = recordArea ? axis.recKw : axis.playKw;
    const Kw stopKw = recordArea ? axis.endRecKw : axis.endPlayKw;
    // The edge that was set wins and the opposite one moves. With an area of 100 to 200, an end
    // set to 50 pulls the start to 49, and a start set to 250 pushes the end to 251.
    const auto pairRule = [&] {
        if (stop > start) {
            return;
        }
        if (end) {
            start = static_cast<std::int16_t>(stop - 1);
            SetFeedbackBit(startKw);
        } else {
            stop = static_cast<std::int16_t>(start + 1);
            SetFeedbackBit(stopKw);
        }
    };
    // A check repairs a closed pair at two edges, the record start and the play end, and sets no
    // feedback bit; for the other two edges it leaves the pair as it stands.
    const auto correctAfterCheck = [&] {
        if (stop > start) {
            return;
        }
        if (edge == Edge::Rec) {
            start = static_cast<std::int16_t>(stop - 1);
        } else if (edge == Edge::EndPlay) {
            stop = static_cast<std::int16_t>(start + 1);
        }
    };
    // The pair is put in order before the areas are compared, because CheckActiveArea relies on
    // each start lying below its end. The drive sends all edges, since the rules may have moved
    // more than the one that was set.
    Handle(msg, Analog{state.*field, set, def}.CheckedAs({checkMin, kCheckMax}),
           {.settable = settable,
            .after =
                [&] {
                    pairRule();
                    CheckActiveArea(RuleOf(entry->axis, edge));
                },
            .afterCheck = correctAfterCheck,
            .drive = [this] { DriveAllActiveArea(); }});
}

// What a set accepts, a check accepts too: a negative position would otherwise be lost at the next start.
void CRamRecChannel::KwPlayOutPositionX(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->playOutPosX, kPlayOutPosition}, [this] { DriveAllActiveArea(); });
}

void CRamRecChannel::KwPlayOutPositionY(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->playOutPosY, kPlayOutPosition}, [this] { DriveAllActiveArea(); });
}

// Rule 9 opens the record area to the full picture. Messages of another argument class are
// ignored.
void CRamRecChannel::KwSetRecordDefault(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_EVENT) {
        HandleCommand(msg, {}, [this] { CheckActiveArea(9); });
    }
}

void CRamRecChannel::KwSetPlayDefault(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_EVENT) {
        HandleCommand(msg, {}, [this] { CheckActiveArea(8); });
    }
}

// Rules 0 to 3 follow a change of the record area and 4 to 7 one of the play area, as RuleOf
// numbers them. Rule 8 copies the record area to the play area and centres nothing else but the
// play-out position at 0; rule 9 resets the record area. Other numbers do nothing.
void CRamRecChannel::CheckActiveArea(int rule)
{
    TRamRecChannelOperational& state = *m_state;
    if (rule == 8) {
        for (const Axis& axis : kAxes) {
            state.*axis.play = (state.*axis.rec).Get();
            state.*axis.endPlay = (state.*axis.endRec).Get();
            SetFeedbackBits({axis.playKw, axis.endPlayKw});
        }
        state.playOutPosX = 0;
        state.playOutPosY = 0;
        SetFeedbackBits({Kw::PlayOutPositionX, Kw::PlayOutPositionY});
        DriveAllActiveArea();
        return;
    }
    if (rule == 9) {
        int pixels = 0;
        int lines = 0;
        // A running transport or an unknown standard leaves the area alone. The feedback below
        // goes out all the same, so the panels show the values that stand.
        if (state.vtrCtl.tmcState == 0 && AreaLimit(false, true, pixels) && AreaLimit(true, true, lines)) {
            state.recX = 0;
            state.endRecX = static_cast<std::int16_t>(pixels);
            state.recY = 0;
            state.endRecY = static_cast<std::int16_t>(lines);
            DriveAllActiveArea();
        }
        SetFeedbackBits({Kw::ActiveAreaRecordPosX, Kw::ActiveAreaRecordPosY, Kw::ActiveAreaRecEndX,
                         Kw::ActiveAreaRecEndY});
        return;
    }
    if (rule < 0 || rule > 7) {
        return;
    }
    const Axis& axis = kAxes[(rule / 2) % 2];
    Le<std::int16_t>& rec = state.*axis.rec;
    Le<std::int16_t>& endRec = state.*axis.endRec;
    Le<std::int16_t>& play = state.*axis.play;
    Le<std::int16_t>& endPlay = state.*axis.endPlay;
    const bool endChanged = rule % 2 == 1;
    if (rule < 4) {
        // A record start that moves past the play start takes it along. With play at 50 to 80 and
        // the record start now 100, play becomes 100 to 101.
        if (!endChanged && play < rec) {
            play = rec.Get();
            SetFeedbackBit(axis.playKw);
            if (play >= endPlay) {
                endPlay = static_cast<std::int16_t>(play + 1);
                SetFeedbackBit(axis.endPlayKw);
            }
        } else if (endChanged && endRec < endPlay) {
            // The mirror case: with play at 50 to 80 and the record end now 40, play becomes 39 to
            // 40.
            endPlay = endRec.Get();
            SetFeedbackBit(axis.endPlayKw);
            if (play >= endPlay) {
                play = static_cast<std::int16_t>(endPlay - 1);
                SetFeedbackBit(axis.playKw);
            }
        }
        return;
    }
    // The play area yields to the record area here. With a record area of 100 to 300, a play end
    // set to 90 has already pulled its start to 89, and the result is 100 to 101. A play start set
    // to 400 has pushed its end to 401, and the result is 299 to 300.
    if (play < rec) {
        play = rec.Get();
        SetFeedbackBit(axis.playKw);
        if (endChanged) {
            endPlay = static_cast<std::int16_t>(play + 1);
            SetFeedbackBit(axis.endPlayKw);
        }
    } else if (endPlay > endRec) {
        endPlay = endRec.Get();
        SetFeedbackBit(axis.endPlayKw);
        if (!endChanged) {
            play = static_cast<std::int16_t>(endPlay - 1);
            SetFeedbackBit(axis.playKw);
        }
    }
}

// Needs the driver that Init creates.
void CRamRecChannel::DriveAllActiveArea()
{
    CRamRecChannelBaseDriver& driver = *m_pcRamRecChannelDrv;
    driver.DriveActiveAreaRecEndX();
    driver.DriveActiveAreaRecordPosX();
    driver.DriveActiveAreaRecEndY();
    driver.DriveActiveAreaRecordPosY();
    driver.DriveActiveAreaPlayOutPosX();
    driver.DriveActiveAreaPlayEndX();
    driver.DriveActiveAreaPlayOutPosY();
    driver.DriveActiveAreaPlayEndY();
    driver.DrivePlayPositioner();
    driver.DrivePlayPositionX();
    driver.DrivePlayPositionY();
}

}  // namespace mixer
