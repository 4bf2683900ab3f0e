// A colour background generator: two colours and a wash, kept legal by its matte driver. The first generator
// also has a store, which takes an output of bank ME1 as a wipe's texture. The banks' own generators have no
// hardware in this frame. Runs under the video-object lock.
#pragma once

#include "mixer/video/picture/limited_color_object.h"

namespace mixer {

inline constexpr std::uint8_t kColorBackgroundCd = 0x12;
// The one with the store.
inline constexpr _TCmdDestObj kColorBackground1{kColorBackgroundCd, 1};

// The colour block's keywords follow from kFillColorKeywords on.
enum class ColBgdKeyword : std::uint8_t
{
    Null = 0,
    Source = 1,
    OutputMode = 2,
    Freeze = 3,
};

enum EStoreSource : std::uint8_t
{
    STORE_WIPE_1,
    STORE_WIPE_2,
    STORE_KEY_1,
    STORE_KEY_2,
    STORE_KEY_3,
    STORE_KEY_4,
    STORE_MASK_BUS,
    NUM_SOURCES
};

struct _TColBgd
{
    struct Store
    {
        std::uint8_t source = 0;  // EStoreSource
        std::uint8_t outputMode = 0;
        std::uint8_t freeze = 0;
        std::uint8_t reserved = 0;
    };

    _TColorMatte color;
    Store store;
};
static_assert(Record<_TColBgd> && sizeof(_TColBgd) == 32);

class CColorBackground : public CLimitedColorObject
{
public:
    CColorBackground();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool CheckStateDataConsistence(bool andInit) override;
    void DriveState() override;
    void MakeTally(int colour, std::uint8_t keyword) override;
    bool OnShowState() override;

    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t options) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_ptColBgd, init, 0); }
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;

    // For a wipe's texture. A generator without a store ignores both.
    void SetSource(std::uint8_t source);
    void SetFreeze(std::uint8_t freeze);

private:
    static constexpr KeywordTable<CColorBackground> MakeKeywordTable();
    static const KeywordTable<CColorBackground> kwFuncColBgd;

    bool HasStore() const { return m_tCdCo == kColorBackground1; }
    void InitStore();
    void DriveStore();
    void SetVideoStandard(int changed);
    void SysOptionsChanged();
    void EvMELayered(int, int layered, int nonLayeredKey3);

    _TColorMatte& ColorBlock() override { return m_ptColBgd->color; }
    _TColorMatte ColorDefaults() const override;
    bool ShowsStore() const override { return HasStore(); }
    void ReportLimited(int color, bool corrected) override;
    void DriveColor(ColorItem item, const CVideoObjectMsg& msg) override;
    void DriveSuperBlack(int color) override;

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_ptColBgd)); }
    void KwSource(CVideoObjectMsg& msg);
    void KwOutputMode(CVideoObjectMsg& msg);
    void KwFreeze(CVideoObjectMsg& msg);

    _TColBgd m_standIn{};  // serves when the state area has no room
    _TColBgd* m_ptColBgd = &m_standIn;
};

}  // namespace mixer
