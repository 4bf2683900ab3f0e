// Choosing a pattern, combining it with another, and its modifiers as a whole.
#include "mixer/video/wipe/object/wipe_base.h"

#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/video/wipe/drivers/wipe_driver.h"

namespace mixer {
namespace {

constexpr std::int16_t kDefaultPattern = 1;
constexpr std::int16_t kDefaultCombinePattern = 101;

// These are the values KwCombineMode lets a message choose from. A mode missing from this list is
// not on offer to that keyword.
constexpr EWipeCombineMode kCombineModes[] = {WIPE_COMBINE_MIX, WIPE_COMBINE_NAM_PLUS, WIPE_COMBINE_NAM_MINUS,
                                              WIPE_COMBINE_OFF};

// A frame of any family but 0 has a whole generator for each of the two patterns.
constexpr int kFamilyMask = 0xF0;

// So that switching a modifier on shows something.
constexpr std::int16_t kResetBorderWidth = 100;
// Applies to both modulationAmplitude and modulationAmplitudeV. The reset also clears the
// modulation switches, so this amplitude waits until modulation is switched on again.
constexpr std::int16_t kResetAmplitude = 409;

// Any number is taken, in any class; the generator has a stand-in for one that it does not know.
class PatternNumber final : public KeywordValue
{
public:
    // The object holds a reference into the wipe's record and a callable supplied by the caller.
    // Both must live until Handle has finished, which is why the callers keep the lambda in a
    // named local.
    PatternNumber(Le<std::int16_t>& member, std::int16_t def, FunctionRef<void(std::int16_t)> select)
        : m_member(member), m_default(def), m_select(select)
    {
    }

    // Never writes the member itself. The number goes to the select callable, which decides
    // whether and how it is stored: SelectPattern swaps pattern memories around the change, while
    // the combine keyword may put the old number back. A message too short for a 16-bit number
    // returns false and changes nothing.
    bool Apply(const CVideoObjectMsg& msg, _TCmdDestObj) const override
    {
        ByteReader reader = msg.Reader();
        const std::int16_t number = reader.I16();
        if (reader.Ok()) {
            m_select(number);
        }
        return reader.Ok();
    }

    int Check(bool init) const override
    {
        // The default goes straight into the member without select, so initialising neither stores
        // nor loads a pattern memory and skips the combination test.
        if (init) {
            m_member = m_default;
        }
        return CHK_OK;
    }

    void Answer(const CVideoObjectMsg& msg, CMessageTarget& owner) const override
    {
        owner.Answer(msg, m_member);
    }

private:
    Le<std::int16_t>& m_member;
    std::int16_t m_default = 0;
    FunctionRef<void(std::int16_t)> m_select;
};

std::uint8_t ChannelOf(std::int16_t patternNo)
{
    // GetPattern never returns null, so the result can be dereferenced at once. A negative number
    // becomes a large unsigned one, for example -1 becomes 65535, which is above W_MAX_PATTERN_NO
    // and yields the channel of pattern 1.
    return GetPattern(static_cast<std::uint16_t>(patternNo))->channel;
}

// The order of the arguments matters: the first is the pattern to be added, the second the one it
// joins. Pattern 1 (channel 1) passes with any partner, 210 (channel 3) passes with 1 but not with
// 211 (also channel 3), and 122 (channel 6) is refused with every partner.
bool CanCombine(std::int16_t patternNo, std::int16_t otherPatternNo)
{
    return ChannelOf(patternNo) < CH_C || (ChannelOf(patternNo) == CH_C && ChannelOf(otherPatternNo) != CH_C);
}

}  // namespace

void CWipeBase::KwPatternNo(CVideoObjectMsg& msg)
{
    const auto select = [this](std::int16_t number) { SelectPattern(number); };
    Handle(msg, PatternNumber{m_ptWipe->patternNo, kDefaultPattern, select},
           {.alsoMarks = {WipeKeyword::ModifiersAvailable}, .drive = [this] { DriveState(); }});
}

// Runs the whole change of pattern: save the settings of the old one, load those of the new one,
// then work out everything that depends on them. KwPatternNo reaches it through PatternNumber, so
// it runs only for a number that was read completely.
void CWipeBase::SelectPattern(std::int16_t number)
{
    const bool withMemory = m_ptWipe->patternMemoryOn == 1;
    // Must come before patternNo is overwritten, because RememberPatternLeft files the present
    // settings under the number still in the record.
    if (withMemory) {
        RememberPatternLeft();
    }
    m_ptWipe->patternNo = number;
    // A successful load replaces nearly the whole record, so the steps below have to follow it. If
    // there is no usable memory for this number, the current settings simply carry over to the new
    // pattern.
    if (withMemory) {
        LoadPatternMemo(number);
    }
    DetermineAll();
    CheckModifier();
    ActuateLimit();
    ActuateTransitionSize(ClipChange::Restart);
    // The settings no longer stand for a user wipe once a pattern is picked directly. After a
    // successful memory load the number is already 0 and RecallPatternMemo has marked all
    // feedback, so this branch serves the other cases.
    if (m_ptWipe->patternNoUser != 0) {
        m_ptWipe->patternNoUser = 0;
        SetFeedbackBit(WipeKeyword::PatternNoUser);
    }
}

void CWipeBase::RememberPatternLeft()
{
    // False means either that this number has no memory or that the write failed. In both cases
    // the pattern is not reported as stored, but the file size is marked for feedback regardless.
    if (StorePatternMemo(m_ptWipe->patternNo)) {
        m_patternMemoFeedback.Set(m_ptWipe->patternNo.Get());
    }
    SetFeedbackBit(WipeKeyword::FileSize);
}

void CWipeBase::KwPatternMemoryOn(CVideoObjectMsg& msg)
{
    // Switching the memory on fetches the settings of the pattern already selected, as if it had
    // just been chosen. Because they may replace the modifier switches, the modifiers are
    // determined and checked again. Switching it off leaves the settings as they are, so neither
    // this step nor the drive has anything to do.
    const auto recall = [this] {
        if (m_ptWipe->patternMemoryOn == 1) {
            LoadPatternMemo(m_ptWipe->patternNo);
            DeterminePatternData();
            CheckModifier();
        }
    };
    const auto drive = [this] {
        if (m_ptWipe->patternMemoryOn == 1) {
            DriveState();
        }
    };
    Handle(msg, Flag{m_ptWipe->patternMemoryOn}, {.after = recall, .drive = drive});
}

void CWipeBase::DeterminePatternData()
{
    m_modifierAvailable = ModifiersOfPattern(m_ptWipe->patternNo);
}

bool CWipeBase::AllowsAny(std::initializer_list<WipeModifier> modifiers) const
{
    return std::ranges::any_of(modifiers, [this](WipeModifier modifier) { return Allows(modifier); });
}

// Switches off what the pattern does not allow.
void CWipeBase::CheckModifier()
{
    using enum WipeModifier;
    // The feedback bit is set even if the switch was already off, so a panel showing it as on is
    // corrected too.
    const auto require = [this](bool allowed, std::uint8_t& on, WipeKeyword keyword) {
        if (!allowed) {
            on = 0;
            SetFeedbackBit(keyword);
        }
    };
    _TWipe& wipe = *m_ptWipe;
    // One switch serves several modifiers here, so it stays on as long as the pattern allows at
    // least one of them.
    require(AllowsAny({MultiO, MultiH, MultiV, MultiX}), wipe.multiOn, WipeKeyword::MultiOn);
    require(AllowsAny({StretchH, StretchV, Ratio}), wipe.aspectOn, WipeKeyword::AspectOn);
    require(Allows(Rotation), wipe.rotationOn, WipeKeyword::RotationOn);
    require(AllowsAny({ModulationH, ModulationV}), wipe.modulationOn, WipeKeyword::ModulationOn);
    require(Allows(Position), wipe.positionOn, WipeKeyword::PositionOn);
    require(Allows(Position), wipe.extPositionOn, WipeKeyword::ExtPositionOn);
    if (!Allows(Combine)) {
        wipe.combineOn = 0;
    }
}

bool CWipeBase::CheckPatternNoCombine() const
{
    // Only the upper four bits of the low byte count. A type of 0x12 gives 0x10 and accepts every
    // pair; 0x03 gives 0 and leaves the answer to CanCombine.
    return (m_mainframeType & kFamilyMask) != 0 ||
           CanCombine(m_ptWipe->patternNoCombine, m_ptWipe->patternNo);
}

bool CWipeBase::CheckCombineOn() const
{
    return (m_mainframeType & kFamilyMask) != 0;
}

void CWipeBase::KwPatternNoCombine(CVideoObjectMsg& msg)
{
    const auto select = [this](std::int16_t number) {
        // The number is written first because CheckPatternNoCombine reads it from the record, and
        // the old one is put back on refusal. In family 0 with pattern 210 selected, a request for
        // 211 ends with the previous number restored. The message still counts as applied, since
        // Apply reports only whether the number could be read.
        const Le<std::int16_t> before = std::exchange(m_ptWipe->patternNoCombine, number);
        if (!CheckPatternNoCombine()) {
            m_ptWipe->patternNoCombine = before;
        }
        DeterminePatternData();
    };
    Handle(msg, PatternNumber{m_ptWipe->patternNoCombine, kDefaultCombinePattern, select},
           {.alsoMarks = {WipeKeyword::ModifiersAvailable}});
}

void CWipeBase::KwCombine(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_ptWipe->combine, kBipolar}, [this] { m_pcWipeDrv->DriveCombine(); });
}

void CWipeBase::KwCombineMode(CVideoObjectMsg& msg)
{
    Handle(msg, Choice{m_ptWipe->combineMode, kCombineModes, WIPE_COMBINE_OFF},
           {.after = [this] { DeterminePatternData(); },
            .alsoMarks = {WipeKeyword::ModifiersAvailable},
            .drive = [this] { m_pcWipeDrv->DriveCombine(); }});
}

void CWipeBase::KwCombineOn(CVideoObjectMsg& msg)
{
    // In family 0 the switch drops back to 0 right after a message sets it, before the combination
    // is driven.
    const auto restrict = [this] {
        if (!CheckCombineOn()) {
            m_ptWipe->combineOn = 0;
        }
        DeterminePatternData();
    };
    Handle(msg, Flag{m_ptWipe->combineOn},
           {.after = restrict, .drive = [this] { m_pcWipeDrv->DriveCombine(); }});
}

void CWipeBase::KwModifiersAvailable(CVideoObjectMsg& msg)
{
    using enum WipeModifier;
    // The list is derived from the pattern and cannot be set by a message, so there is no stored
    // value to verify.
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    if (!msg.AnyFeedback()) {
        return;
    }
    // Receivers tell these flags apart by position alone, so the order and the fixed false in the
    // eleventh place must stay. Horizontal and vertical modulation share one flag. The count of 13
    // is sent ahead of them.
    const std::array<std::uint8_t, 13> flags{Allows(MultiH),
                                             Allows(MultiV),
                                             Allows(MultiO),
                                             Allows(MultiX),
                                             Allows(Position),
                                             Allows(Rotation),
                                             AllowsAny({ModulationH, ModulationV}),
                                             Allows(StretchH),
                                             Allows(StretchV),
                                             Allows(Ratio),
                                             false,
                                             Allows(Border),
                                             Allows(Matrix)};
    // Multicast takes precedence: if it is requested the answer goes to the panels, otherwise to
    // the sender alone.
    m_pCommandSender->Send(msg.bfd.feedbackMulticast ? Route::Panels : Route::Sender, AC_ANSWER, m_tCdCo,
                           WipeKeyword::ModifiersAvailable, static_cast<std::uint8_t>(flags.size()), flags);
}

void CWipeBase::KwResetModifiers(CVideoObjectMsg& msg)
{
    // Setting, checking and driving are separate requests. The record is reset before the
    // multiplication and the transition size are worked out from it, and a message that asks only
    // for the drive sends out whatever the record holds now.
    if (msg.IsSet()) {
        ActuateModifierReset();
        FeedbackModifierReset();
        m_pcWipeDrv->DetermineOMulti();
        ActuateTransitionSize(ClipChange::Edge);
    }
    if (msg.bfd.check) {
        msg.result = CHK_OK;
    }
    if (msg.bfd.drive) {
        DriveModifierReset();
    }
}

void CWipeBase::ActuateModifierReset()
{
    _TWipe& wipe = *m_ptWipe;
    // The fold assigns 0 to each argument in turn. The parameters are deduced separately because
    // the fields differ in type.
    const auto clear = [](auto&... fields) { ((fields = 0), ...); };
    clear(wipe.rotationOn, wipe.rotationSpeed, wipe.rotationAngle, wipe.rotationCouple);
    clear(wipe.positionOn, wipe.extPositionOn, wipe.positionH, wipe.positionV);
    clear(wipe.softnessOn, wipe.softness, wipe.softnessSymetry);
    clear(wipe.modulationOn, wipe.modulationLock, wipe.modulationShape, wipe.modulationShift,
          wipe.modulationSpeed, wipe.modulationFrequency, wipe.modulationMulti);
    clear(wipe.modulationOnV, wipe.modulationLockV, wipe.modulationShapeV, wipe.modulationShiftV,
          wipe.modulationSpeedV, wipe.modulationFrequencyV);
    clear(wipe.multiOn, wipe.hMulti, wipe.vMulti, wipe.xMulti, wipe.splitOn, wipe.splitOffset);
    clear(wipe.aspectOn, wipe.stretchH, wipe.stretchV, wipe.ratio);
    clear(wipe.matrixModifOn, wipe.matrixHMulti, wipe.matrixVMulti, wipe.matrixBlockSize);
    clear(wipe.borderOn, wipe.videoInBorderOn, wipe.combine);

    // These fields rest at something other than a plain 0. The pattern numbers, the limit and the
    // direction are not touched by the reset.
    wipe.rotationMode = WIPE_ROTATION_OFF;
    wipe.combineMode = WIPE_COMBINE_OFF;
    wipe.modulationAmplitude = kResetAmplitude;
    wipe.modulationAmplitudeV = kResetAmplitude;
    wipe.borderWidth = kResetBorderWidth;
    wipe.borderOpacity = kUnipolar.max;
    CouplePositions();
}

// Has to be kept in step with ActuateModifierReset: a field reset there without its bit here would
// leave panels showing the old value. OMulti is listed as well, since KwResetModifiers has the
// driver determine it afterwards.
void CWipeBase::FeedbackModifierReset()
{
    using enum WipeKeyword;
    SetFeedbackBits({RotationOn, RotationMode, RotationAngle, RotationSpeed, RotationCouple});
    SetFeedbackBits({PositionOn, ExtPositionOn, PositionH, PositionV, PositionCouple});
    SetFeedbackBits({SoftnessOn, Softness, SoftnessSymetry});
    SetFeedbackBits({ModulationOn, ModulationLock, ModulationMulti, ModulationShape, ModulationShift,
                     ModulationSpeed, ModulationFrequency, ModulationAmplitude, ModulationDirection});
    SetFeedbackBits({ModulationOnV, ModulationLockV, ModulationShapeV, ModulationShiftV, ModulationSpeedV,
                     ModulationFrequencyV, ModulationAmplitudeV});
    SetFeedbackBits({MultiOn, HMulti, VMulti, OMulti, XMulti, SplitOn, SplitOffset});
    SetFeedbackBits({AspectOn, Ratio, StretchH, StretchV});
    SetFeedbackBits({BorderOn, BorderWidth, BorderOpacity, VideoInBorderOn});
    SetFeedbackBits({MatrixModifOn, MatrixHMulti, MatrixVMulti, MatrixBlockSize});
    SetFeedbackBits({CombineMode, Combine});
}

void CWipeBase::DriveModifierReset()
{
    CWipeDriver& driver = *m_pcWipeDrv;
    driver.DriveRotationOn();
    driver.DrivePosition();
    DriveSizeAndSoftness();
    DriveModulation();
    DriveMultiplication();
    driver.DriveStretchH();
    driver.DriveStretchV();
    driver.DriveRotationAngle();
    driver.DriveVideoInBorderOn();
    driver.DriveMatrixModifOn();
    driver.DriveCombine();

    // The border is passed on as bank events, with the width ahead of the switch, so whoever
    // handles them has the new width before the border changes state.
    Announce(BankEvent::WipeBorderWidth, m_ptWipe->borderWidth);
    Announce(BankEvent::WipeBorderOn, m_ptWipe->borderOn);
    DriveWipeDirection();
}

}  // namespace mixer
