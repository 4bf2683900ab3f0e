// The frame editing of a DVx channel: keywords 96 to 127, which the channel takes only in edit mode. Each
// acts when the message both actuates and drives, and goes straight to the driver; the channel keeps no edit
// state of its own. Most of them are a row of the table below.
#include "mixer/base/logging/debug_output.h"
#include "mixer/core/actuation/actuate.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/devices/dvx/dvx_channel.h"
#include "wire/byte_reader.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace mixer {
namespace {

using Kw = DVxChannelKeyword;
using Drv = CDVxChannelDriver;

constexpr std::uint32_t kLastFrame = 65534;
constexpr std::uint8_t kLastParam = kDVxFrameParams - 1;
constexpr std::uint8_t kLastTransType = 127;
constexpr Range kParamStep{-2048, 2047};
constexpr Range kPriorityStep{-15, 15};
constexpr std::uint8_t kFourWay[] = {0, 1, 2, 3};

// The flags of a parameter in a whole frame.
constexpr std::uint8_t kParamIsStep = 0x80;
constexpr std::uint8_t kParamSetsType = 0x40;
constexpr std::uint8_t kParamTypeMask = 0x0F;

enum class EditValue : std::uint8_t
{
    Command,  // no value
    Time,     // four timecode bytes
    Flag,     // a byte, toggled by a step
    Index,    // a byte from 0 to the row's limit
    FourWay,  // a byte, one of 0 to 3
};

enum class EditChannels : std::uint8_t
{
    All,
    NotGlobal,   // the picture channels
    GlobalOnly,  // the global channel
};

}  // namespace

struct CDVxChannel::EditRow
{
    Kw keyword;
    EditValue value = EditValue::Command;
    EditChannels channels = EditChannels::All;
    void (Drv::*command)() = nullptr;
    void (Drv::*timed)(const TBinaryTime&) = nullptr;
    void (Drv::*set)(std::uint8_t) = nullptr;
    std::uint8_t (Drv::*current)() = nullptr;  // where a step starts; without it, from 0
    std::uint8_t limit = 0;
    Wrap wrap = Wrap::No;
};

namespace {

using Row = CDVxChannel::EditRow;
using enum EditValue;
using enum EditChannels;

constexpr Row kEditRows[] = {
    {Kw::EditAppendDVxFrame, Command, All, &Drv::DriveEditAppendDVxFrame},
    {Kw::EditInsertDVxFrame, Command, All, &Drv::DriveEditInsertDVxFrame},
    {Kw::EditDeleteDVxFrame, Command, All, &Drv::DriveEditDeleteDVxFrame},
    {Kw::EditResetDVxFrame, Command, All, &Drv::DriveEditResetDVxFrame},
    {Kw::EditClearDVxLine, Command, All, &Drv::DriveEditClearDVxLine},
    {Kw::EditStoreDVxFrame, Command, All, &Drv::DriveEditStoreDVxFrame},
    {Kw::EditRestoreDVxFrame, Command, All, &Drv::DriveEditRestoreDVxFrame},
    {Kw::EditRemoveDVxFrame, Command, All, &Drv::DriveEditRemoveDVxFrame},
    {.keyword = Kw::EditScaleDVxLine, .value = Time, .timed = &Drv::DriveEditScaleDVxLine},
    {.keyword = Kw::EditSetTimecode, .value = Time, .timed = &Drv::DriveEditSetTimecode},
    {.keyword = Kw::EditShiftTimecodes, .value = Time, .timed = &Drv::DriveEditShiftTimecodes},
    {.keyword = Kw::EditMirrorSource,
     .value = FourWay,
     .channels = NotGlobal,
     .set = &Drv::DriveEditMirrorSource,
     .current = &Drv::GetMirrorSource},
    {.keyword = Kw::EditMirrorSourceFar,
     .value = FourWay,
     .channels = NotGlobal,
     .set = &Drv::DriveEditMirrorSourceFar,
     .current = &Drv::GetMirrorSourceFar},
    {.keyword = Kw::EditApplyGlobalChannel,
     .value = Index,
     .channels = GlobalOnly,
     .set = &Drv::DriveEditApplyGlobalChannel,
     .limit = 255},
    {.keyword = Kw::EditReadOut,
     .value = Index,
     .channels = NotGlobal,
     .set = &Drv::DriveEditReadOut,
     .current = &Drv::GetReadOut,
     .limit = 3},
    {.keyword = Kw::EditFreeze,
     .value = Flag,
     .channels = NotGlobal,
     .set = &Drv::DriveEditFreeze,
     .current = &Drv::GetFreeze},
    {.keyword = Kw::EditPause, .value = Flag, .set = &Drv::DriveEditPause, .current = &Drv::GetPause},
    {.keyword = Kw::EditWashMode,
     .value = FourWay,
     .set = &Drv::DriveEditWashMode,
     .current = &Drv::GetWashMode,
     .wrap = Wrap::Yes},
    {.keyword = Kw::EditPageTurn,
     .value = Flag,
     .set = &Drv::DriveEditPageTurn,
     .current = &Drv::GetPageTurn},
    {.keyword = Kw::EditAutoKey,
     .value = FourWay,
     .set = &Drv::DriveEditAutoKey,
     .current = &Drv::GetAutoKey,
     .wrap = Wrap::Yes},
};

}  // namespace

const CDVxChannel::EditRow* CDVxChannel::FindEditRow(std::uint8_t keyword)
{
    const auto* row = std::find_if(std::begin(kEditRows), std::end(kEditRows),
                                   [keyword](const Row& r) { return Keyword(r.keyword).number == keyword; });
    return row != std::end(kEditRows) ? row : nullptr;
}

void CDVxChannel::KwEditRow(CVideoObjectMsg& msg)
{
    const EditRow* row = FindEditRow(msg.keyword);
    if (row == nullptr || !msg.bfd.actuate || !msg.bfd.drive) {
        return;
    }
    if ((row->channels == NotGlobal && IsGlobalChannel()) ||
        (row->channels == GlobalOnly && !IsGlobalChannel())) {
        return;
    }
    Drv& driver = *m_pcDVxChannelDrv;
    ByteReader reader = msg.Reader();
    if (row->value == Command) {
        (driver.*row->command)();
        return;
    }
    if (row->value == Time) {
        const ByteSpan bytes = reader.Bytes(4);
        if (reader.Ok()) {
            (driver.*row->timed)(TBinaryTime(BcdTime{bytes[0], bytes[1], bytes[2], bytes[3]}, true));
        }
        return;
    }
    const std::uint8_t value = reader.U8();
    if (!reader.Ok() || msg.argumentClass == AC_ANSWER) {
        return;
    }
    std::uint8_t setting = row->current != nullptr ? (driver.*row->current)() : 0;
    switch (row->value) {
    case Flag:
        m_pActuate->Bool(setting, value, msg.argumentClass);
        break;
    case Index:
        m_pActuate->BIndex(setting, value, msg.argumentClass, {0, row->limit});
        break;
    default:
        m_pActuate->BEnum(setting, value, msg.argumentClass, kFourWay, row->wrap);
        break;
    }
    (driver.*row->set)(setting);
}

// Only the first byte of the frame number counts, as a signed number; a step goes from the frame shown.
void CDVxChannel::KwEditGotoDVxFrame(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || !msg.bfd.drive) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::int8_t number = reader.I8();
    if (!reader.Ok()) {
        return;
    }
    std::uint32_t frame = m_volatile.currentFrame.header.currentFrame;
    m_pActuate->DIndex(frame, static_cast<std::uint32_t>(number), msg.argumentClass, kLastFrame);
    m_pcDVxChannelDrv->DriveEditGotoDVxFrame(frame);
}

// A whole frame: the frame number, a value for each parameter, then a flag byte for each. The sender hears
// the frame that the hardware then shows.
void CDVxChannel::KwEditSetDVxFrame(CVideoObjectMsg& msg)
{
    ByteReader reader = msg.Reader();
    const std::int8_t number = reader.I8();
    reader.Skip(3);
    const ByteSpan values = reader.Bytes(kDVxFrameParams * 4);
    const ByteSpan flags = reader.Bytes(kDVxFrameParams);
    if (msg.bfd.actuate && msg.bfd.drive && reader.Ok()) {
        std::uint32_t frame = 0;
        m_pActuate->DIndex(frame, static_cast<std::uint32_t>(number), msg.argumentClass, kLastFrame);
        Drv& driver = *m_pcDVxChannelDrv;
        ByteReader valueReader(values);
        for (std::uint8_t i = 0; i < kDVxFrameParams; ++i) {
            const ByteSpan raw = valueReader.Bytes(4);
            if ((flags[i] & kParamIsStep) != 0) {
                const auto step = static_cast<std::int16_t>(raw[0] | raw[1] << 8);
                driver.SetGeometricParamInc(i, std::clamp<int>(step, kParamStep.min, kParamStep.max));
            } else {
                float value = 0;
                std::memcpy(&value, raw.data(), sizeof(value));
                float limited = 0;
                m_pActuate->Float(limited, value, AC_ABSOLUTE, -FLT_MAX, FLT_MAX);
                driver.SetGeometricParamAbs(i, limited);
            }
            if ((flags[i] & kParamSetsType) != 0) {
                driver.SetTransType(i, static_cast<std::uint8_t>(flags[i] & kParamTypeMask));
            }
        }
        driver.DriveEditStoreDVxFrame();
        driver.DriveGeometricParams();
        driver.DriveTransTypes();
    }
    if (msg.bfd.feedbackUnicast) {
        FeedbackDVxFrame(FB_UNICAST);
    }
    if (msg.bfd.feedbackMulticast) {
        FeedbackDVxFrame(FB_MULTICAST);
    }
}

void CDVxChannel::KwEditAcceleration(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || !msg.bfd.drive) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint16_t in = reader.U16();
    const std::uint16_t out = reader.U16();
    if (!reader.Ok()) {
        return;
    }
    const _TDVxStaticParams& shown = m_volatile.currentFrame.staticParams;
    std::uint16_t accelerationIn = shown.accelerationIn;
    std::uint16_t accelerationOut = shown.accelerationOut;
    m_pActuate->WIndex(accelerationIn, in, msg.argumentClass, UINT16_MAX);
    m_pActuate->WIndex(accelerationOut, out, msg.argumentClass, UINT16_MAX);
    m_pcDVxChannelDrv->DriveEditAcceleration(accelerationIn, accelerationOut);
}

// One parameter: a set carries a float, a step a signed 16-bit amount.
void CDVxChannel::KwEditGeometricParam(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || !msg.bfd.drive) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t requested = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    std::uint8_t index = 0;
    m_pActuate->BIndex(index, requested, AC_ABSOLUTE, {0, kLastParam});
    const EArgClass ac = msg.argumentClass;
    Drv& driver = *m_pcDVxChannelDrv;
    if (ac == AC_ABSOLUTE || ac == AC_ABSOLUTE_INTP) {
        const float value = reader.Read<float>();
        if (reader.Ok()) {
            float limited = m_volatile.currentFrame.params[index];
            m_pActuate->Float(limited, value, AC_ABSOLUTE, -FLT_MAX, FLT_MAX);
            driver.SetGeometricParamAbs(index, limited);
        }
    } else if (IsStepClass(ac)) {
        const std::int16_t step = reader.I16();
        if (reader.Ok()) {
            const int clamped = std::clamp<int>(step, kParamStep.min, kParamStep.max);
            if (clamped != step && Traces(1)) {
                DebugPrint("KwGeometricParam() : idx=%d val=%d\n", index, step);
            }
            driver.SetGeometricParamInc(index, clamped);
        }
    }
    driver.DriveGeometricParams();
}

void CDVxChannel::KwEditTransitionType(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || !msg.bfd.drive) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::uint8_t requestedIndex = reader.U8();
    const std::uint8_t requestedType = reader.U8();
    if (!reader.Ok()) {
        return;
    }
    std::uint8_t index = 0;
    std::uint8_t type = 0;
    m_pActuate->BIndex(index, requestedIndex, msg.argumentClass, {0, kLastParam});
    m_pActuate->BIndex(type, requestedType, msg.argumentClass, {0, kLastTransType});
    m_pcDVxChannelDrv->SetTransType(index, type);
    m_pcDVxChannelDrv->DriveTransTypes();
}

// The priority only turns, by up to fifteen places a step.
void CDVxChannel::KwEditPriority(CVideoObjectMsg& msg)
{
    if (!msg.bfd.actuate || !msg.bfd.drive || msg.argumentClass != AC_INCREMENT) {
        return;
    }
    ByteReader reader = msg.Reader();
    const std::int16_t step = reader.I16();
    if (reader.Ok()) {
        m_pcDVxChannelDrv->DriveEditPriorityRotation(
            static_cast<std::int16_t>(std::clamp<int>(step, kPriorityStep.min, kPriorityStep.max)));
    }
}

}  // namespace mixer
