// The keywords of an effects processor that shape the picture.
#include "mixer/video/picture/effects/mp_mont_proc.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/scheduling/video_lock.h"

#include <algorithm>

namespace mixer {
namespace {

constexpr FreezeFlags kLive{0, 0, 0};
constexpr FreezeFlags kFrame{1, 0, 0};
constexpr FreezeFlags kField1{0, 1, 0};
constexpr FreezeFlags kField2{0, 0, 1};
constexpr FreezeFlags kBothFields{0, 1, 1};

// A request that no row lists changes nothing.
struct FreezeStep
{
    FreezeFlags from;
    EPictureItem item = ITEM_FRAME;
    std::uint8_t on = 0;
    FreezeFlags to;
    EPictureItem output = ITEM_FRAME;  // taken only while the frame is being put out
};

// clang-format off
constexpr FreezeStep FreezeTab[] = {
    {kLive,       ITEM_FRAME,   1, kFrame},
    {kLive,       ITEM_FIELD_1, 1, kField1, ITEM_FIELD_1},
    {kLive,       ITEM_FIELD_2, 1, kField2, ITEM_FIELD_2},
    {kFrame,      ITEM_FRAME,   0, kLive},
    {kField1,     ITEM_FIELD_1, 0, kLive},
    {kField1,     ITEM_FIELD_2, 1, kBothFields},
    {kField2,     ITEM_FIELD_1, 1, kBothFields},
    {kField2,     ITEM_FIELD_2, 0, kLive},
    {kBothFields, ITEM_FIELD_1, 0, kField2, ITEM_FIELD_2},
    {kBothFields, ITEM_FIELD_2, 0, kField1, ITEM_FIELD_1},
};

constexpr FreezeStep GrabTab[] = {
    {kLive,       ITEM_FRAME,   1, kFrame},
    {kLive,       ITEM_FIELD_1, 1, kField1,     ITEM_FIELD_1},
    {kLive,       ITEM_FIELD_2, 1, kField2,     ITEM_FIELD_2},
    {kFrame,      ITEM_FIELD_1, 1, kBothFields, ITEM_FIELD_1},
    {kFrame,      ITEM_FIELD_2, 1, kBothFields, ITEM_FIELD_2},
    {kField1,     ITEM_FRAME,   1, kFrame},
    {kField1,     ITEM_FIELD_1, 1, kField1,     ITEM_FIELD_1},
    {kField1,     ITEM_FIELD_2, 1, kBothFields},
    {kField2,     ITEM_FRAME,   1, kFrame},
    {kField2,     ITEM_FIELD_1, 1, kBothFields},
    {kField2,     ITEM_FIELD_2, 1, kField2,     ITEM_FIELD_2},
    {kBothFields, ITEM_FRAME,   1, kFrame},
    {kBothFields, ITEM_FIELD_1, 1, kBothFields, ITEM_FIELD_1},
    {kBothFields, ITEM_FIELD_2, 1, kBothFields, ITEM_FIELD_2},
};
// clang-format on

enum class Centering : std::uint8_t
{
    Both,
    Horizontal,
    Vertical
};
constexpr std::array kCenterings{Centering::Both, Centering::Horizontal, Centering::Vertical};

constexpr std::array<std::uint8_t, 4> kLatchModes{0, 1, 2, 3};
constexpr int kDefaultLatchWidth = 2047;

constexpr auto kTriggerTally = [] { public_TriggerTally = true; };

}  // namespace

void CMpMontProc::ComputeFreezeReadout(std::uint8_t item, std::uint8_t on, bool grab)
{
    const std::span<const FreezeStep> table = grab ? std::span<const FreezeStep>(GrabTab) : FreezeTab;
    const auto step = std::ranges::find_if(table, [&](const FreezeStep& row) {
        return row.from == m_pState->freezeOn && row.item == item && row.on == on;
    });
    if (step == table.end()) {
        return;
    }
    m_pState->freezeOn = step->to;
    if (m_pState->outputMode == ITEM_FRAME) {
        m_pState->outputMode = step->output;
    }
}

void CMpMontProc::AnswerFreezeReadout(Route route)
{
    m_pCommandSender->SendArray(route, AC_ANSWER, m_tCdCo, Kw::Freeze, m_pState->freezeOn);
    m_pCommandSender->Send(route, AC_ANSWER, m_tCdCo, Kw::OutputMode, m_pState->outputMode);
}

// After a freeze or a grab, whether or not it has changed anything.
void CMpMontProc::AnnounceFreeze(const CVideoObjectMsg& msg)
{
    AnswerFreezeReadout(Route::Panels);
    public_TriggerTally = true;
    MarkFeedback(msg);
}

void CMpMontProc::AnswerFreeze(const CVideoObjectMsg& msg)
{
    if (msg.bfd.feedbackUnicast) {
        AnswerFreezeReadout(Route::Sender);
    }
    if (msg.bfd.feedbackMulticast) {
        AnswerFreezeReadout(Route::Panels);
    }
}

void CMpMontProc::KwOutputMode(CVideoObjectMsg& msg)
{
    Handle(msg, Choice{m_pState->outputMode, kPictureItems}.Wrapping(),
           {.after = kTriggerTally, .drive = [this] { m_pcMontProcDrv->DriveOutputMode(); }});
}

void CMpMontProc::KwFreeze(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        ByteReader reader = msg.Reader();
        const std::uint8_t item = reader.U8();
        const std::uint8_t on = reader.U8();
        if (!reader.Ok()) {
            return;
        }
        FreezeFlags wanted = m_pState->freezeOn;
        m_pActuate->BoolArray(wanted, item, on, msg.argumentClass);
        m_pState->freezeIndex = std::min<std::uint8_t>(item, ITEM_FIELD_2);
        ComputeFreezeReadout(m_pState->freezeIndex, wanted[m_pState->freezeIndex], false);
        AnnounceFreeze(msg);
    }
    if (msg.bfd.check) {
        msg.result = FlagArray{m_pState->freezeOn}.Check(msg.bfd.andInit);
    }
    AnswerFreeze(msg);
    if (msg.bfd.drive) {
        m_pcMontProcDrv->Drive();
    }
}

void CMpMontProc::KwGrab(CVideoObjectMsg& msg)
{
    const Choice item = Choice{m_pState->grab, kPictureItems}.Wrapping();
    if (msg.IsSet()) {
        if (!item.Apply(msg, m_tCdCo)) {
            return;
        }
        ComputeFreezeReadout(m_pState->grab, 1, true);
        AnnounceFreeze(msg);
    }
    if (msg.bfd.check) {
        msg.result = item.Check(msg.bfd.andInit);
    }
    AnswerFreeze(msg);
    // Driving the state again must not replace the picture.
    if (msg.bfd.drive && msg.bfd.actuate) {
        m_pcMontProcDrv->DriveGrab();
    }
}

// Position and latch exclude each other.
void CMpMontProc::KwPositionOn(CVideoObjectMsg& msg)
{
    const auto endLatch = [this] {
        if (m_pState->positionOn != 0) {
            m_pState->latchOn = 0;
        }
    };
    const auto drive = [this] {
        m_pcMontProcDrv->DrivePosition();
        m_pcMontProcDrv->DriveLatch();
    };
    Handle(msg, Flag{m_pState->positionOn}, {.after = endLatch, .alsoMarks = {Kw::LatchOn}, .drive = drive});
}

void CMpMontProc::KwLatchOn(CVideoObjectMsg& msg)
{
    const auto endPosition = [this] {
        if (m_pState->latchOn != 0) {
            m_pState->positionOn = 0;
        }
    };
    const auto drive = [this] {
        m_pcMontProcDrv->DriveLatch();
        m_pcMontProcDrv->DrivePosition();
    };
    Handle(msg, Flag{m_pState->latchOn},
           {.after = endPosition, .alsoMarks = {Kw::PositionOn}, .drive = drive});
}

void CMpMontProc::HandlePosition(CVideoObjectMsg& msg, Le<std::int16_t>& position)
{
    Handle(msg, Analog{position, kBipolar}, [this] { m_pcMontProcDrv->DrivePosition(); });
}

void CMpMontProc::KwPositionCenter(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        Centering axes = Centering::Both;
        if (!Choice{axes, kCenterings}.Wrapping().Apply(msg, m_tCdCo)) {
            return;
        }
        if (axes != Centering::Vertical) {
            m_pState->positionH = 0;
        }
        if (axes != Centering::Horizontal) {
            m_pState->positionV = 0;
        }
        MarkFeedback(msg, {Kw::PositionH, Kw::PositionV});
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    if (msg.bfd.drive) {
        m_pcMontProcDrv->DrivePosition();
    }
}

void CMpMontProc::KwStrobeOn(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_pState->strobeOn}, [this] {
        m_pcMontProcDrv->DriveStrobeAndFreeze();
        public_TriggerTally = true;
    });
}

void CMpMontProc::HandleStrobeTime(CVideoObjectMsg& msg, Le<std::int16_t>& time)
{
    Handle(msg, Analog{time, kUnipolar, kUnipolar.max}, [this] { m_pcMontProcDrv->DriveStrobeAndFreeze(); });
}

void CMpMontProc::KwLatchMode(CVideoObjectMsg& msg)
{
    Handle(msg, Choice{m_pState->latchMode, kLatchModes}.Wrapping(),
           {.after = kTriggerTally, .drive = [this] { m_pcMontProcDrv->DriveLatch(); }});
}

void CMpMontProc::KwLatchWidth(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_pState->latchWidth, kUnipolar, kDefaultLatchWidth},
           [this] { m_pcMontProcDrv->DriveLatch(); });
}

void CMpMontProc::KwCrop(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_pState->crop}, [this] {
        m_pcMontProcDrv->DriveCrop();
        m_pcMontProcDrv->DrivePosition();
    });
}

void CMpMontProc::KwEffectsOn(CVideoObjectMsg& msg)
{
    Handle(msg, Flag{m_pState->effectsOn}, [this] {
        m_pcMontProcDrv->DriveStrobeAndFreeze();
        m_pcMontProcDrv->DriveLatch();
    });
}

void CMpMontProc::HandlePixel(CVideoObjectMsg& msg, std::uint8_t& flag)
{
    Handle(msg, Flag{flag}, [this] { m_pcMontProcDrv->DrivePixelManipulator(); });
}

void CMpMontProc::HandlePixel(CVideoObjectMsg& msg, Le<std::int16_t>& level, Range range)
{
    Handle(msg, Analog{level, range}, [this] { m_pcMontProcDrv->DrivePixelManipulator(); });
}

}  // namespace mixer
