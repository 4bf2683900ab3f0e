// What colour backgrounds and effects processors share: a colour block with a matte driver behind it, and a
// legal-colour limiter that follows the application's settings, never a memory. Runs under the video-object
// lock.
#pragma once

#include "mixer/video/keyer/matte/color_object.h"
#include "mixer/video/keyer/matte/matte_driver.h"

#include <memory>

namespace mixer {

struct TAppSet;

class CLimitedColorObject : public CColorObject
{
protected:
    // The wash mode under which a store's picture takes the place of the second colour.
    static constexpr std::uint8_t kFloatStore = 2;

    // `initOnPartRecall`: whether a colour copied in makes the limiter forget the one before.
    explicit CLimitedColorObject(bool initOnPartRecall)
        : CColorObject(kFillColorKeywords), m_initOnPartRecall(initOnPartRecall)
    {
    }

    // For the application events. False when they are meant for another application or object.
    bool TakeLimiterSettings(std::uint16_t application, const TAppSet* settings, _TCmdDestObj meant);
    // Recalls the whole state, of which the colour block is a part.
    int RecallKeepingLimiter(ByteSpan src, Block state);
    // Limits both colours, if the limiter is on, and drives those that it has changed.
    void DriveLimiter();

    // Tells the panels the outcome of limiting a colour.
    virtual void ReportLimited(int color, bool corrected) = 0;
    virtual bool ShowsStore() const { return false; }

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void OnColorSet(ColorItem item) override;
    void DriveColor(ColorItem item, const CVideoObjectMsg& msg) override;
    void OnMatteRecalled(int color) override;
    void OnColorBlockRecalled(const _TColorMatte& before) override;

    std::unique_ptr<CMatteDriver> m_pcMatte;

private:
    bool CheckLimiter(int color, CMatteDriver::EChangedParam changed, bool init);

    bool m_initOnPartRecall = false;
};

}  // namespace mixer
