/*
 * Measures a colour and turns it into chroma-key settings in a task of its own. StartAutoKey puts
 * the run into its bank's slot and spawns the task, which waits for the picker, reads its
 * statistics and converts them first into Terms and then into integer settings. Only then does it
 * take the lock, call back and empty the slot, which destroys the object. Break leads to an early
 * end that is still reported, whereas DeleteAutokey kills the task.
 */
#include "mixer/video/keyer/alignment/auto_key.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/registers/bank/log_aka.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mixer {
namespace {

constexpr int kTaskPriority = 160;
constexpr int kTaskStackSize = 4000;
constexpr std::uint32_t kTraceLife = 3;

int aka_wait_ticks = 5;
SHELL_VARIABLE(aka_wait_ticks, "fields that an automatic key set-up gives the colour picker");

constexpr int kFullScale = 4095;

// The measurement on the scale of the formulas, before it becomes settings.
struct Terms
{
    float hue = 0;  // in degrees, from +Cb towards +Cr
    float chroma = 0;
    float luminance = 0;
    float selectivity = 0;
    double clipHigh = 0;
    double clipLow = 0;
};

PickedColor ReadPicker(const TLogAKA& picker)
{
    return {
        .y = picker.Average(*picker.rColorPickYMS, *picker.rColorPickYLS),
        .cb = picker.Average(*picker.rColorPickCbMS, *picker.rColorPickCbLS),
        .cr = picker.Average(*picker.rColorPickCrMS, *picker.rColorPickCrLS),
        .cbMin = TLogAKA::Extreme(*picker.rColorPickCbMin),
        .cbMax = TLogAKA::Extreme(*picker.rColorPickCbMax),
        .crMin = TLogAKA::Extreme(*picker.rColorPickCrMin),
        .crMax = TLogAKA::Extreme(*picker.rColorPickCrMax),
    };
}

float HueOf(const PickedColor& color)
{
    constexpr float kDegreesPerRadian = 57.29578f;
    const auto hue = static_cast<float>(std::atan2(color.cr, color.cb) * kDegreesPerRadian);
    // atan2 gives -180 to 180 degrees, and negative angles move up by a turn: cb 0 with cr -100
    // gives -90, hence 270.
    return hue < 0 ? hue + 360 : hue;
}

double CornerAngle(int cr, int cb)
{
    constexpr float kPi = 3.1415925f;
    const double angle = std::atan2(cr, cb) * 180 / kPi;
    return angle < 0 ? angle + 360 : angle;
}

// 1 for a single hue; less by the angle that the samples' box covers, seen from grey.
float SelectivityOf(const PickedColor& color, float hue)
{
    // Where cb and cr have the same sign, the outer edges of the box seen from grey are the
    // corners that pair one axis's minimum with the other's maximum; otherwise they are the other
    // two. For 100 to 200 on both axes and a hue of 45, the corners lie at 63.4 and 26.6 degrees,
    // which gives 1 - 36.9 / 360, about 0.90.
    const bool sameSigns = hue < 90 || (hue >= 180 && hue < 270);
    const double first = CornerAngle(sameSigns ? color.crMax : color.crMin, color.cbMin);
    const double second = CornerAngle(sameSigns ? color.crMin : color.crMax, color.cbMax);
    return 1 - static_cast<float>(std::fabs(first - second) / 360);
}

// The key signal that the board will make of this colour.
double KeySignalOf(const PickedColor& color, const Terms& terms)
{
    constexpr float kRadiansPerDegree = 0.017453f;
    constexpr double kWeakest = 0.0001;
    constexpr double kStrongest = 1024;

    const double cosine = std::cos(double{terms.hue} * kRadiansPerDegree);
    const double sine = std::sin(double{terms.hue} * kRadiansPerDegree);
    const double weight = std::pow(256.0, -terms.selectivity);
    const double across = color.cb * sine * weight + color.cr * cosine * weight;
    const double signal = color.cb * cosine + color.cr * sine - across * across;
    // TermsOf divides by this value, so a signal of zero or less becomes a small positive number.
    return signal <= 0 ? kWeakest : std::min(signal, kStrongest);
}

Terms TermsOf(const PickedColor& color, bool additive)
{
    constexpr double kFullChroma = 512;
    constexpr float kLuminanceShare = 0.6f;

    Terms terms;
    // Grey has no hue, so every term stays 0. The settings are still not all 0 then: clipLow
    // becomes 2047, clipHigh 1023 and selectivity 4095.
    if (color.cb == 0 && color.cr == 0) {
        return terms;
    }
    terms.hue = HueOf(color);
    terms.selectivity = SelectivityOf(color, terms.hue);
    terms.chroma = 1;

    const double cb = color.cb;
    const double cr = color.cr;
    const double saturation = std::sqrt(cb * cb + cr * cr);
    if (additive) {
        terms.luminance =
            static_cast<float>(color.y * double{kLuminanceShare} / (2 * KeySignalOf(color, terms)));
        terms.clipHigh = saturation / kFullChroma;
        terms.clipLow = 0.007;
    } else {
        terms.clipHigh = saturation * 0.85 / kFullChroma;
        terms.clipLow = 0.15;
    }
    return terms;
}

std::int16_t Truncated(double value)
{
    using Limits = std::numeric_limits<std::int16_t>;
    // The clamp has to precede the cast, because a weak key signal can push the luminance far
    // beyond 16 bits. The cast drops the fraction.
    return static_cast<std::int16_t>(std::clamp<double>(value, Limits::min(), Limits::max()));
}

std::int16_t HueSetting(double degrees)
{
    constexpr int kHalfTurn = 2048;
    // The circle is cut in two: 0 to 180 degrees give 0 to 2047, and the rest runs from -2048 up
    // to -1. So 90 becomes 1023 and 270 becomes -1025.
    if (degrees <= 180) {
        return Truncated(degrees * (kHalfTurn - 1) / 180);
    }
    return static_cast<std::int16_t>(Truncated((degrees - 180) * (kHalfTurn - 1) / 180) - kHalfTurn);
}

unsigned Word(int value)
{
    return static_cast<std::uint16_t>(value);
}

void PrintResult(const char* name, int setting, double term)
{
    os::printf("\n%s=%04x (%3.2f)", name, Word(setting), term);
}

}  // namespace

TAutoKeyReturnType CalculateAkaResults(const PickedColor& color, bool additive)
{
    os::printf("\n COLOR PICKER RESULTS:");
    os::printf("\nAvgY =%04x, \nAvGCr=%04x,             AvgCb=%04x", Word(color.y), Word(color.cr),
               Word(color.cb));
    os::printf("\nCrMin=%04x, CrMax=%04x, CbMin=%04x, Cbmax=%04x\n", Word(color.crMin), Word(color.crMax),
               Word(color.cbMin), Word(color.cbMax));

    const Terms terms = TermsOf(color, additive);
    // clipLow maps -2 to 2 onto the full scale and clipHigh maps -1 to 3, so a low clip of 0.15
    // becomes 2201 and a high clip of 0.83 becomes 1873. Selectivity runs backwards: a single hue,
    // with the term 1, gives 0.
    const TAutoKeyReturnType result{
        .endStatus = END_AA_READY,
        .clipLow = Truncated((terms.clipLow + 2) / 4 * kFullScale),
        .clipHigh = Truncated((terms.clipHigh + 1) / 4 * kFullScale),
        .hue = HueSetting(terms.hue),
        .chroma = Truncated(double{terms.chroma} * kFullScale),
        .luminance = Truncated(double{terms.luminance} * kFullScale),
        .selectivity = Truncated(kFullScale - Truncated(double{terms.selectivity} * kFullScale)),
    };

    PrintResult("HUE", result.hue, terms.hue);
    PrintResult("CHR", result.chroma, terms.chroma);
    PrintResult("LUM", result.luminance, terms.luminance);
    PrintResult("SEL", result.selectivity, terms.selectivity);
    PrintResult("CHi", result.clipHigh, terms.clipHigh);
    PrintResult("CLo", result.clipLow, terms.clipLow);
    return result;
}

std::weak_ptr<CAutoKey> CAutoKey::StartAutoKey(Request request)
{
    if (request.keyer.cd >= kBankCount) {
        SYSTEM_ERROR("Illegal instance!");
        return {};
    }
    std::shared_ptr<CAutoKey>& slot = m_pTheInstance[request.keyer.cd];
    // A filled slot means a run in progress; the new request is dropped and its callback is never
    // called.
    if (slot) {
        return {};
    }
    slot = std::make_shared<CAutoKey>(std::move(request));
    if (!slot->SpawnAutomatic()) {
        // Without a task no run would end and empty the slot, and later requests for this bank
        // would be refused.
        slot.reset();
    }
    return slot;
}

void CAutoKey::DeleteAutokey(std::uint8_t cd)
{
    if (cd < kBankCount) {
        m_pTheInstance[cd].reset();
    }
}

CAutoKey::CAutoKey(Request request) : m_request(std::move(request))
{
    SetDebug(kDefaultDebugMask);
    SetDebugLevel(3);
    Trace("\nCAutoKey::CTor\n", kTraceLife);
}

CAutoKey::~CAutoKey()
{
    // At the normal end the task itself gets here through DeleteAutokey. Deleting itself would
    // keep it from returning and giving up the lock.
    if (m_task != 0 && m_task != os::taskIdSelf()) {
        os::taskDelete(m_task);
    }
    Trace("CAutoKey::DTor\n", kTraceLife);
}

void CAutoKey::Trace(const char* text, std::uint32_t aboveLevel) const
{
    if (Traces(aboveLevel)) {
        DebugPrint("%s", text);
    }
}

void CAutoKey::Break()
{
    Trace("CAutoKey :: Break\n");
    // This only leaves a mark. Measure looks at it once, after its wait, and the callback then
    // still comes, with END_AA_BREAK.
    m_break = true;
}

// The task cannot end, and delete this object, before the caller has given up the video-object lock.
bool CAutoKey::SpawnAutomatic()
{
    const os::TASK_ID task =
        SpawnTask("KeyAuto", kTaskPriority, 0, kTaskStackSize, &CAutoKey::AutomaticTask, this);
    if (task == os::ERROR) {
        return false;
    }
    m_task = task;
    Trace("\nCAutoKey::SpawnAutomatic: autokey task spawned\n");
    return true;
}

void CAutoKey::AutomaticTask()
{
    Trace("CAutoKey :: AutomaticTask / begin\n");
    if (Traces()) {
        DebugPrint("  - m_cdMe=%02x   m_coKeyer=%02x   m_autoType=%02x   m_keyMode=%02x\n",
                   m_request.keyer.cd, m_request.keyer.co, m_request.type,
                   static_cast<unsigned>(m_request.keyMode));
    }
    // The measurement runs before the lock is taken, so its wait does not hold up other users of
    // the lock.
    const TAutoKeyReturnType result = Measure();

    // The bank is free again before anyone else gets the lock, so a panel that has seen the end can start
    // anew.
    const VideoLock lock;
    if (ASSERT_TEXT(lock.Taken(), "FALSE") && m_request.callback) {
        // The slot is still filled here, so the weak pointer handed to the keyer has not expired;
        // CKey would otherwise drop the result.
        m_request.callback(m_request.type, m_request.keyMode, result);
    }
    Trace("CAutoKey :: AutomaticTask / end\n");
    // This destroys the object while its own method runs, so no member may be touched afterwards.
    // The lock is a local variable and is released on return.
    DeleteAutokey(GetCdMe());
}

TAutoKeyReturnType CAutoKey::EndWith(EAutoKeyEnd status, const char* name) const
{
    Trace(name);
    return {.endStatus = status};
}

TAutoKeyReturnType CAutoKey::Measure()
{
    const auto keyer = static_cast<std::uint8_t>(m_request.keyer.co - CO_KEY1);
    const TLogAKA* picker = CLogInOutMap::GetInstance()->GetLogAka(GetCdMe(), keyer);
    if (!ASSERT_TEXT(picker != nullptr, "FALSE")) {
        return EndWith(END_AA_ERROR, "END_AA_ERROR\n");
    }
    // The comparison relies on the chroma modes standing together in EKeyModes.
    const bool chromaKey =
        m_request.keyMode >= EKeyModes::Chroma && m_request.keyMode <= EKeyModes::ChromaSelfFaded;
    // Unsupported requests end before the wait, and their status makes the keyer turn to its
    // defaults.
    if (m_request.type != AA_UNDER_CURSOR || !chromaKey) {
        return EndWith(END_AA_TYPE_NOT_SUPPORTED, "END_AA_TYPE_NOT_SUPPORTED\n");
    }

    os::taskDelay(aka_wait_ticks);
    if (m_break) {
        return EndWith(END_AA_BREAK, "END_AA_BREAK\n");
    }
    Trace("END_AA_READY\n");
    os::printf("\n\nevaluate AKA return values");
    return CalculateAkaResults(ReadPicker(*picker), m_request.modeFlag);
}

}  // namespace mixer
