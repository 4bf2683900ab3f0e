// The base of the video objects that have exactly one colour generator block: wipes, colour backgrounds and
// effects processors. It serves the block's fourteen keywords and its parts; the object says where the block
// is and what follows from a change. Runs under the video-object lock.
#pragma once

#include "mixer/video/keyer/matte/color_block.h"

namespace mixer {

class CColorObject : public CVideoObject
{
public:
    int SavePartOfObject(EPartOfVideoObject part, std::uint8_t keyword, Block dst) override;
    int RecallPartOfObject(EPartOfVideoObject part, std::uint8_t keyword, ByteSpan src) override;

    void KwColGenLimit(CVideoObjectMsg& msg);
    void KwColGenLimitOn(CVideoObjectMsg& msg);
    void KwColGenFloat(CVideoObjectMsg& msg);
    void KwColGenSoft(CVideoObjectMsg& msg);
    void KwColGenPosition(CVideoObjectMsg& msg);
    void KwColGenAngle(CVideoObjectMsg& msg);
    void KwColGen1Hue(CVideoObjectMsg& msg) { HandleHue(msg, 0); }
    void KwColGen1Chroma(CVideoObjectMsg& msg) { HandleChroma(msg, 0); }
    void KwColGen1Lum(CVideoObjectMsg& msg) { HandleLum(msg, 0); }
    void KwColGen1Illegal(CVideoObjectMsg& msg) { HandleIllegal(msg, 0); }
    void KwColGen2Hue(CVideoObjectMsg& msg) { HandleHue(msg, 1); }
    void KwColGen2Chroma(CVideoObjectMsg& msg) { HandleChroma(msg, 1); }
    void KwColGen2Lum(CVideoObjectMsg& msg) { HandleLum(msg, 1); }
    void KwColGen2Illegal(CVideoObjectMsg& msg) { HandleIllegal(msg, 1); }

    // Asked anew for each message, because the check of a stored block moves the state pointer.
    virtual _TColorMatte& ColorBlock() = 0;

protected:
    explicit CColorObject(Keyword firstKeyword) : m_firstColorKeyword(firstKeyword) {}

    template <typename Owner>
    static constexpr void AddColorKeywords(KeywordTable<Owner>& table, Keyword first)
    {
        constexpr typename KeywordTable<Owner>::Handler kInItemOrder[] = {
            &Owner::KwColGenLimit,    &Owner::KwColGenLimitOn,  &Owner::KwColGenFloat,
            &Owner::KwColGenSoft,     &Owner::KwColGenPosition, &Owner::KwColGenAngle,
            &Owner::KwColGen1Hue,     &Owner::KwColGen1Chroma,  &Owner::KwColGen1Lum,
            &Owner::KwColGen1Illegal, &Owner::KwColGen2Hue,     &Owner::KwColGen2Chroma,
            &Owner::KwColGen2Lum,     &Owner::KwColGen2Illegal};
        int keyword = first;
        for (const auto handler : kInItemOrder) {
            table.Add({keyword++, Setting::Operational, handler});
        }
    }

    // What a check stores. By default all zero.
    virtual _TColorMatte ColorDefaults() const { return {}; }
    // After a set has reached the value, before its feedback is marked.
    virtual void OnColorSet(ColorItem /*item*/) {}
    // The drive step of every keyword but the two illegal modes.
    virtual void DriveColor(ColorItem /*item*/, const CVideoObjectMsg& /*msg*/) {}
    // The drive step of an illegal mode that says super black. By default it clears the colour's chroma and
    // luminance and tells all panels at once.
    virtual void DriveSuperBlack(int color);

    // After a part has been copied in and its feedback marked. `before` is the block as it was.
    virtual void OnMatteRecalled(int /*color*/) {}
    virtual void OnColorBlockRecalled(const _TColorMatte& /*before*/) {}

    Keyword KeywordOf(ColorItem item) const { return ColorKeyword(m_firstColorKeyword, item); }
    // Makes the feedback of the items from `first` to `last` due.
    void MarkColorFeedback(ColorItem first, ColorItem last);
    // For PrepareInterpolation: the limit, the wash and both colours.
    void RegisterColorBlock(CVideoObjectInterpolator& interpolator);

private:
    void HandleItem(CVideoObjectMsg& msg, ColorItem item, const KeywordValue& value);
    void HandleHue(CVideoObjectMsg& msg, int color);
    void HandleChroma(CVideoObjectMsg& msg, int color);
    void HandleLum(CVideoObjectMsg& msg, int color);
    void HandleIllegal(CVideoObjectMsg& msg, int color);

    Keyword m_firstColorKeyword = kFillColorKeywords;
};

}  // namespace mixer
