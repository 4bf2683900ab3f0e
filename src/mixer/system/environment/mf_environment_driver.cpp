/*
 * Turns the stored settings into genlock register values and brings back into the shared status
 * record what the registers tell of the reference and of aux 1. The genlock position rests on the
 * raster of the current standard, which is loaded at construction and again at the start of
 * DriveStandard. In UpdateExtRef, detection fills extRef_0 and then extRef; with the automatic
 * setting, FollowReference makes a changed extRef the current standard before DriveStandard runs.
 * UpdateTiming takes its raster from extRef instead, so it depends on an earlier look at the
 * reference.
 */
#include "mixer/system/environment/mf_environment_driver.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/hardware/boards/video_board_base.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/log_mixer.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

#include <cstdlib>

namespace mixer {
namespace {

constexpr _TCmdDestObj kEnvironment{0x22, 0x01};

// The genlock delay at phase 0.
constexpr int kNominalDelayLines = 26;
constexpr int kNominalDelaySamples = 500;

constexpr std::uint16_t kNoReference = 0;

constexpr std::uint16_t Code(EVideoStandard standard)
{
    return static_cast<std::uint16_t>(standard);
}

// Each bank that a signal may pass delays it, and so narrows the window in which an input can be timed in.
// Only the frame types of one to four banks are known; any other frame is taken as the largest.
std::int16_t EarliestPixel()
{
    constexpr std::int16_t kSamplesPerBank = 120;
    constexpr std::int16_t kWidest = kSamplesPerBank * kBankCount;
    const CSysConfig* pSysConfig = CSysConfig::FindInstance();
    // Without a configuration the frame counts as the largest, which gives the narrowest window.
    if (!ASSERT(pSysConfig)) {
        return kWidest;
    }
    switch (pSysConfig->GetMainframeType()) {
    case 0x71:
    case 0x81:
        return kSamplesPerBank;
    case 0x72:
    case 0x82:
        return 2 * kSamplesPerBank;
    case 0x73:
    case 0x83:
        return 3 * kSamplesPerBank;
    default:
        return kWidest;
    }
}

}  // namespace

// The status must already hold the current standard, because LoadRaster reads it here and writes
// the caller's two raster numbers. m_genlock is bound through m_ptLogMixer, so that member has to
// stay declared before it in the class.
CMfEnvironmentDriver::CMfEnvironmentDriver(_TMfEnvrnmVolatile& status, const _TMfEnvrnmEnvironment* settings,
                                           int& pixelsPerLine, int& linesPerFrame,
                                           _TGenlockPhaseInternals& internals)
    : CVideoHardwareDriver(kEnvironment, "ENVIRONMDRV"), m_status(status), m_settings(settings),
      m_pixelsPerLine(pixelsPerLine), m_linesPerFrame(linesPerFrame), m_internals(internals),
      m_ptLogMixer(CLogInOutMap::GetInstance()->GetLogMixer()), m_genlock(m_ptLogMixer->logGenlock)
{
    m_debugMask = kDefaultDebugMask;
    LoadRaster();
}

EVideoStandard CMfEnvironmentDriver::CurrentStandard() const
{
    return static_cast<EVideoStandard>(m_status.currentStandard.Get());
}

// A standard without table data counts as 0 fields, and the check then prevents both the null
// access and the division by zero. The raster numbers keep their previous values in that case. The
// division drops the half line of interlaced standards: 625 lines in 2 fields give 312.
void CMfEnvironmentDriver::LoadRaster()
{
    const VideoStandardData* standard = GetVideoStandardData(CurrentStandard());
    m_fieldsPerFrame = standard != nullptr ? standard->scan : 0;
    if (ASSERT(m_fieldsPerFrame)) {
        m_pixelsPerLine = standard->totalPixels;
        m_linesPerFrame = standard->totalLines;
        m_linesPerField = m_linesPerFrame / m_fieldsPerFrame;
    }
}

// The raster comes first, since the phase is split into lines and samples by the new line length.
void CMfEnvironmentDriver::DriveStandard()
{
    LoadRaster();
    CLogInOutMap::GetInstance()->SetVideoStandard(CurrentStandard());
    DriveGenlockPhase();
}

void CMfEnvironmentDriver::DriveGenlockPhase()
{
    // No raster has been loaded yet, and the line length is the divisor below.
    if (m_pixelsPerLine <= 0) {
        return;
    }

    // The phase counts half samples.
    const int phase = m_settings->genlockPhase;
    const int position = phase / 2 + kNominalDelayLines * m_pixelsPerLine + kNominalDelaySamples;
    const int hPos = position % m_pixelsPerLine;
    const int vPos = position / m_pixelsPerLine;
    ASSERT(vPos > 0);
    if (Traces(3)) {
        DebugPrint("\ngenlockPhase:%d hPos:%d vPos=%d ppl=%d lpf=%d", phase, hPos, vPos, m_pixelsPerLine,
                   m_linesPerField);
    }

    // A copy of what goes into the two delay registers, for those who ask for the genlock
    // internals.
    m_internals.vShft = vPos;
    m_internals.hShft = hPos;
    m_genlock.hDelay->delay = hPos;
    m_genlock.vDelay->delay = vPos;
}

void CMfEnvironmentDriver::DriveSyncInputSelect()
{
    m_genlock.syncModes->digitalReference = m_settings->syncInputSelect == SYNC_DIGITAL;
}

void CMfEnvironmentDriver::SetDigReferenceSource(std::uint8_t input)
{
    TLogInOutMap::SetOutput(input, m_genlock.digReferenceSrc.get());
}

void CMfEnvironmentDriver::DriveWhiteMatteReplacement(std::uint8_t value)
{
    *m_genlock.testSignalSelect = value;
}

// The board reports presence for only two of the four sync inputs.
std::uint16_t CMfEnvironmentDriver::DetectReference() const
{
    const std::uint8_t input = m_settings->syncInputSelect;
    const bool locked = (input == SYNC_ANALOG && m_genlock.diagnostics->analogPresent) ||
                        (input == SYNC_DIGITAL && m_genlock.diagnostics->digitalPresent);
    // The line-count bit below is consulted only once a signal is present on the selected input.
    if (!locked) {
        return kNoReference;
    }
    return Code(m_genlock.standardDetect->is625Lines ? EVideoStandard::Sd625_50i
                                                     : EVideoStandard::Sd525_59iLB);
}

EVideoStandard CMfEnvironmentDriver::ReferenceAtStart() const
{
    const std::uint16_t detected = DetectReference();
    return detected != kNoReference ? EVideoStandard{detected} : EVideoStandard::Sd525_59iLB;
}

bool CMfEnvironmentDriver::IsReferenceReadable() const
{
    // The main board is the one at backplane address 0. A missing hardware object or an empty slot
    // counts as not readable.
    const CMainframeHardware* hardware = CMainframeHardware::FindInstance();
    const CVideoBoardBase* board = hardware != nullptr ? hardware->GetBoardFromBackplaneAddr(0) : nullptr;
    return board != nullptr && board->IsReporting();
}

bool CMfEnvironmentDriver::UpdateExtRef()
{
    // The standard stays what the start drove until the reference can be seen.
    if (!IsReferenceReadable()) {
        return true;
    }
    // extRef_0 is the plain result of this look and drops to none when the signal goes. extRef
    // keeps the last standard, so losing a 625-line reference does not switch the frame to 525
    // lines. The 525-line fallback applies only if extRef was still empty, and it then counts as a
    // change.
    const std::uint16_t previous = m_status.extRef;
    m_status.extRef_0 = DetectReference();
    if (m_status.extRef_0 != kNoReference) {
        m_status.extRef = m_status.extRef_0;
    } else if (previous == kNoReference) {
        m_status.extRef = Code(EVideoStandard::Sd525_59iLB);
    }
    if (Traces(3)) {
        DebugPrint("\n\nextRef_0=%04x", m_status.extRef_0.Get());
        DebugPrint("\n\nextRef  =%04x", m_status.extRef.Get());
    }

    if (m_status.extRef != previous) {
        // With a fixed standard the current one stays as it is and is merely driven again.
        // FollowReference has to run before DriveStandard, which reads the current standard that
        // it sets.
        if (m_settings->standard == Code(EVideoStandard::Automatic)) {
            FollowReference();
        }
        DriveStandard();
        m_internals.pxlperline = m_pixelsPerLine;
    }
    if (Traces(2)) {
        DebugPrint("\nextRef_0=%04x, extRef  =%04x, curStd=%04x", m_status.extRef_0.Get(),
                   m_status.extRef.Get(), m_status.currentStandard.Get());
    }
    return true;
}

// The detector tells just 625 from 525 lines; the two settings pick the variant of that standard.
void CMfEnvironmentDriver::FollowReference()
{
    auto standard = static_cast<EVideoStandard>(m_status.extRef.Get());
    standard = SetVideoStandardSegmentedFrame(standard, m_settings->segmentedFrame != 0);
    standard = SetVideoStandardEnhanced525VBlanking(standard, m_settings->enh525VBlanking != 0);
    m_status.extRef = Code(standard);
    if (Traces(3)) {
        DebugPrint("\nextRef  =%04x", m_status.extRef.Get());
    }

    // For a variant without table data, the clock and the current standard stay as they were.
    // Otherwise the status is updated before the event goes out, so a listener that reads it finds
    // the new standard. The registers follow after the return to UpdateExtRef.
    if (const VideoStandardData* data = GetVideoStandardData(standard)) {
        os::sysClkRateAnnounce(data->fieldsPerSecond);
        m_status.currentStandard = Code(standard);
        Trigger(SystemEvent::VideoStandardChanged, 1, standard);
    }
}

// Leaves its results in the two shift members, which UpdateTiming compares with the published
// timing. Without a signal the vertical shift alone carries the mark, and the horizontal one keeps
// its last value. Without a reference both stay untouched.
void CMfEnvironmentDriver::MeasureAux1(int linesPerFrame)
{
    if (m_ptLogMixer->logAsync.aux[0]->noInput) {
        m_verticalShift = kNoSignal;
        return;
    }
    if (m_status.extRef == kNoReference) {
        return;
    }

    // The measurement jitters by one sample.
    const int horizontal = m_genlock.aux1TimingH->position;
    // The comparison is with the value held, not with the last reading, so a slow drift is still
    // followed. With 100 held, a reading of 101 is ignored and 102 is taken.
    if (std::abs(horizontal - m_horizontalShift) > 1) {
        m_horizontalShift = static_cast<std::int16_t>(horizontal);
    }

    // A signal in the second half of the frame is early rather than late.
    const int line = m_genlock.aux1TimingFV->line;
    m_verticalShift = static_cast<std::int16_t>(line > linesPerFrame / 2 ? line - linesPerFrame : line);
}

bool CMfEnvironmentDriver::UpdateTiming(bool force)
{
    const VideoStandardData* reference =
        GetVideoStandardData(static_cast<EVideoStandard>(m_status.extRef.Get()));
    const int pixels = reference != nullptr ? reference->totalPixels : 0;
    const int lines = reference != nullptr ? reference->totalLines : 0;
    MeasureAux1(lines);

    _TAux1Timing& timing = m_status.aux1Timing;
    // The measurement has to come before this test. An unchanged timing leaves the status alone,
    // including the phasing range, unless the caller forces a refresh.
    if (!force && timing.h == m_horizontalShift && timing.v == m_verticalShift) {
        return false;
    }
    if (Traces(1)) {
        DebugPrint("\n\nhShiftIn=%d, vShiftInCorr=%d, vShiftIn=%d \n", m_horizontalShift, m_verticalShift,
                   m_genlock.aux1TimingFV->line.Get());
        DebugPrint("TotLinesPFrame=%d TotPixPerLine=%d \n", lines, pixels);
    }
    timing.h = m_horizontalShift;
    timing.v = m_verticalShift;

    _TPhasingRange& range = m_status.phasingRange;
    // Clearing first puts the line limits at their defaults, as only the pixel limits are set
    // here. For a frame of type 0x72 and a reference with 864 pixels per line, the window runs
    // from 240 to 862.
    range = {};
    range.lowPixel = EarliestPixel();
    range.highPixel = static_cast<std::int16_t>(pixels - 2);
    range.totalPixelsPerLine = static_cast<std::int16_t>(pixels);
    if (Traces()) {
        DebugPrint("\nLowLine=%d, LowPix=%d, HighLine=%d, HighPix=%d, totPPL=%d", range.lowLine.Get(),
                   range.lowPixel.Get(), range.highLine.Get(), range.highPixel.Get(), pixels);
    }
    return true;
}

bool CMfEnvironmentDriver::OnShowState()
{
    // The lookup may find nothing, in which case the code is still printed, with a question mark
    // for the name.
    const VideoStandardData* standard = GetVideoStandardData(CurrentStandard());
    os::printf("******* CMfEnvironmentBaseDriver *******\n");
    os::printf("currentStandard:0x%-2.2x (%s)\n", m_status.currentStandard.Get(),
               standard != nullptr ? standard->name : "?");
    os::printf("fieldsPerFrame=%d pixelPerLine=%d noOfLines=%d linesPerField=%d\n", m_fieldsPerFrame,
               m_pixelsPerLine, m_linesPerFrame, m_linesPerField);
    os::printf("****************************************\n");
    return true;
}

}  // namespace mixer
