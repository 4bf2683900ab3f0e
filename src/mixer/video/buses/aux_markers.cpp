// The title area and the centre cross that an aux bus can draw over its picture.
#include "mixer/video/buses/aux_crosspoint.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"

#include <algorithm>

namespace mixer {
namespace {

// Keeps the title area and the centre cross in the bus's application record and redraws them after
// a change. The keyword handlers give Handle their value together with a drive step that sends the
// whole marker, since the driver takes the switch and the positions in one call. The four title
// edges share HandleTitleEdge, where DetermineTitlePos and PushEdge keep opposite edges apart. The
// centre cross is a single point and needs no such step.
constexpr Range kMarkerPosition{-2048, 2047};  // picture edge to picture edge, from the left and the bottom
constexpr int kDefaultTitleEdge = TAuxCrspApplication::kDefaultTitleEdge;
// Least distance between left and right and between bottom and top. It is passed to PushEdge as a
// negative number when the opposite edge lies to the left or below.
constexpr int kSmallestTitle = 200;

}  // namespace

void CAuxCrosspoint::KwTitleOn(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptAuxCrspApp->TitleOn}, [this] { DriveTitle(); });
}

void CAuxCrosspoint::KwTitleDefault(CVideoObjectMsg& msg)
{
    const auto reset = [this] { DetermineTitlePos(AuxKeyword::TitleDefault); };
    HandleCommand(msg, reset, [this] { DriveTitle(); });
}

void CAuxCrosspoint::KwTitleLeft(CVideoObjectMsg& msg)
{
    HandleTitleEdge(msg, ptAuxCrspApp->TitleLeft, -kDefaultTitleEdge);
}

void CAuxCrosspoint::KwTitleRight(CVideoObjectMsg& msg)
{
    HandleTitleEdge(msg, ptAuxCrspApp->TitleRight, kDefaultTitleEdge);
}

void CAuxCrosspoint::KwTitleTop(CVideoObjectMsg& msg)
{
    HandleTitleEdge(msg, ptAuxCrspApp->TitleTop, kDefaultTitleEdge);
}

void CAuxCrosspoint::KwTitleBottom(CVideoObjectMsg& msg)
{
    HandleTitleEdge(msg, ptAuxCrspApp->TitleBottom, -kDefaultTitleEdge);
}

// The edge to correct is found from msg.keyword and not from `edge`, so a handler must be listed
// under the keyword of the edge it passes. The spacing is also restored after a check, since a
// stored record can hold edges that are too close.
void CAuxCrosspoint::HandleTitleEdge(CVideoObjectMsg& msg, Le<std::int16_t>& edge, int def)
{
    Handle(msg, Analog{edge, kMarkerPosition, def},
           {.after = [&] { DetermineTitlePos(static_cast<AuxKeyword>(msg.keyword)); },
            .alsoAfter = AlsoAfter::AnyCheck,
            .drive = [this] { DriveTitle(); }});
}

void CAuxCrosspoint::DetermineTitlePos(AuxKeyword moved)
{
    TAuxCrspApplication& title = *ptAuxCrspApp;
    switch (moved) {
    case AuxKeyword::TitleDefault:
        title.TitleLeft = title.TitleBottom = -kDefaultTitleEdge;
        title.TitleRight = title.TitleTop = kDefaultTitleEdge;
        // The message carries only TitleDefault, so the four edges that it moved are marked here.
        SetFeedbackBits(
            {AuxKeyword::TitleLeft, AuxKeyword::TitleRight, AuxKeyword::TitleTop, AuxKeyword::TitleBottom});
        break;
    case AuxKeyword::TitleLeft:
        PushEdge(title.TitleLeft, title.TitleRight, kSmallestTitle, AuxKeyword::TitleRight);
        break;
    case AuxKeyword::TitleRight:
        PushEdge(title.TitleRight, title.TitleLeft, -kSmallestTitle, AuxKeyword::TitleLeft);
        break;
    case AuxKeyword::TitleTop:
        PushEdge(title.TitleTop, title.TitleBottom, -kSmallestTitle, AuxKeyword::TitleBottom);
        break;
    case AuxKeyword::TitleBottom:
        PushEdge(title.TitleBottom, title.TitleTop, kSmallestTitle, AuxKeyword::TitleTop);
        break;
    default:
        ASSERT_FAILED("FALSE");
    }
}

// Keeps the opposite edge at least `distance` ahead of the moved one, and stops both at the picture's edge.
void CAuxCrosspoint::PushEdge(Le<std::int16_t>& moved, Le<std::int16_t>& opposite, int distance,
                              AuxKeyword keyword)
{
    // With a distance of 200 and the left edge moved to 100, a right edge at 250 goes to 300. A
    // left edge moved to 1900 would need 2100; that is cut to 2047, so the left edge goes back to
    // 1847 and the right one ends at 2047. For a right edge at -2000 the distance is -200, and the
    // pair ends at -1848 and -2048.
    const int nearest = std::clamp(moved + distance, kMarkerPosition.min, kMarkerPosition.max);
    // Gives the moved edge its own value back unless the clamp took effect.
    moved = static_cast<std::int16_t>(nearest - distance);
    if (distance > 0 ? opposite < nearest : opposite > nearest) {
        opposite = static_cast<std::int16_t>(nearest);
        SetFeedbackBit(keyword);
    }
}

void CAuxCrosspoint::KwCenterCrossOn(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{ptAuxCrspApp->CenterCrossOn}, [this] { DriveCenterCross(); });
}

void CAuxCrosspoint::KwCenterCrossDefault(CVideoObjectMsg& msg)
{
    const auto centre = [this] {
        ptAuxCrspApp->CenterCrossHPos = 0;
        ptAuxCrspApp->CenterCrossVPos = 0;
        // Both positions changed without a message of their own. Whether the cross is shown stays
        // as it was.
        SetFeedbackBits({AuxKeyword::CenterCrossHPos, AuxKeyword::CenterCrossVPos});
    };
    HandleCommand(msg, centre, [this] { DriveCenterCross(); });
}

void CAuxCrosspoint::KwCenterCrossHPos(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{ptAuxCrspApp->CenterCrossHPos, kMarkerPosition}, [this] { DriveCenterCross(); });
}

void CAuxCrosspoint::KwCenterCrossVPos(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{ptAuxCrspApp->CenterCrossVPos, kMarkerPosition}, [this] { DriveCenterCross(); });
}

void CAuxCrosspoint::DriveTitle()
{
    const TAuxCrspApplication& title = *ptAuxCrspApp;
    m_driver->DriveTitle(title.TitleOn != 0, title.TitleLeft, title.TitleRight, title.TitleTop,
                         title.TitleBottom);
}

void CAuxCrosspoint::DriveCenterCross()
{
    const TAuxCrspApplication& cross = *ptAuxCrspApp;
    m_driver->DriveCenterCross(cross.CenterCrossOn != 0, cross.CenterCrossHPos, cross.CenterCrossVPos);
}

// The hardware counts in pixels and lines.
void CAuxCrosspoint::SetVideoStandard(bool drive)
{
    // The stored positions hold in any standard, so nothing is converted here; the driver just
    // gets the same values again.
    if (drive) {
        DriveCenterCross();
        DriveTitle();
    }
}

}  // namespace mixer
