// The driver of the environment object. It writes the video standard and the genlock settings, watches the
// reference to find its standard, and measures the signal on aux 1. The environment object owns everything
// that the constructor is given, and calls with semMVideoObject held.
#pragma once

#include "mixer/base/time/video_standard.h"
#include "mixer/hardware/registers/video_hardware_driver.h"
#include "mixer/system/environment/environment_records.h"

namespace mixer {

class TLogGenlock;
class TLogMixer;

class CMfEnvironmentDriver : public CVideoHardwareDriver
{
public:
    // In the vertical timing: there is no signal on aux 1.
    static constexpr std::int16_t kNoSignal = 0x7FFF;

    // The driver keeps the two numbers up to date with the current standard.
    CMfEnvironmentDriver(_TMfEnvrnmVolatile& status, const _TMfEnvrnmEnvironment* settings,
                         int& pixelsPerLine, int& linesPerFrame, _TGenlockPhaseInternals& internals);

    bool OnShowState() override;

    void DriveStandard();
    void DriveGenlockPhase();
    void DriveSyncInputSelect();
    void SetDigReferenceSource(std::uint8_t input);
    void DriveWhiteMatteReplacement(std::uint8_t value);

    // Once a second. With the automatic setting, a new reference becomes the current standard and the rate of
    // the clock. Always true, so that the panels hear the reference every time. It looks only while the main
    // board reports: before, its registers read as if the frame had no reference at all.
    bool UpdateExtRef();

    // Whether the genlock's status registers hold what the main board reports.
    bool IsReferenceReadable() const;

    // The reference that the first look of UpdateExtRef takes: the detected one, or 525 lines without one.
    EVideoStandard ReferenceAtStart() const;

    // True if the timing of aux 1 has changed, or with `force`.
    bool UpdateTiming(bool force);

    // The wipe generators and the banks of this frame are hard-wired.
    bool Me3IsUsedAsPP() const { return false; }
    void DriveAssignWipe(int /*assignment*/, int /*wipe*/) {}

private:
    EVideoStandard CurrentStandard() const;
    void LoadRaster();
    std::uint16_t DetectReference() const;
    void FollowReference();
    void MeasureAux1(int linesPerFrame);

    _TMfEnvrnmVolatile& m_status;
    const _TMfEnvrnmEnvironment* m_settings = nullptr;
    int& m_pixelsPerLine;
    int& m_linesPerFrame;
    _TGenlockPhaseInternals& m_internals;
    TLogMixer* m_ptLogMixer = nullptr;
    TLogGenlock& m_genlock;
    int m_fieldsPerFrame = 0;
    int m_linesPerField = 0;
    std::int16_t m_horizontalShift = 0;
    std::int16_t m_verticalShift = 0;
};

}  // namespace mixer
