// What colour backgrounds and effects processors share: a colour block with a matte driver behind it, and a
// legal-colour limiter that follows the application's settings, never a memory. Runs under the video-object
// lock.
#pragma once

#include "mixer/video/keyer/matte/color_object.h"
#include "mixer/video/keyer/matte/matte_driver.h"

#include <memory>
#include <optional>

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

    // A memory's dissolve moves the whole state towards the register, the limiter's two values with it, and
    // tells the object only by the keywords it has moved and a drive at its end. These put back the limiter
    // that the application or a panel last set.
    // Before the object answers a keyword that such a dissolve has moved.
    void ParseMessage(CVideoObjectMsg& msg) override;
    void StartInterpolation(std::uint16_t options) override;
    void RestoreLimiter();

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void OnColorSet(ColorItem item) override;
    void DriveColor(ColorItem item, const CVideoObjectMsg& msg) override;
    void OnMatteRecalled(int color) override;
    void OnColorBlockRecalled(const _TColorMatte& before) override;

    std::unique_ptr<CMatteDriver> m_pcMatte;

private:
    bool CheckLimiter(int color, CMatteDriver::EChangedParam changed, bool init);
    void KeepLimiter();

    struct Limiter
    {
        std::int16_t limit = 0;
        std::uint8_t on = 0;
    };
    // Unknown until the application has told the object or a dissolve has begun.
    std::optional<Limiter> m_limiter;

    bool m_initOnPartRecall = false;
};

}  // namespace mixer
