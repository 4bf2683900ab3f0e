// A bank's mask store: a mask that the operator can freeze, paint into, rub out and move. This frame has no
// hardware for it, so it changes state, feedback, tally and a keyer's mask preview, and nothing else.
// Runs under the video-object lock.
#pragma once

#include "mixer/base/le.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/video/keyer/stores/mask_store_driver.h"

#include <memory>

namespace mixer {

// Object number of the mask store within its bank.
inline constexpr std::uint8_t kMaskStoreCo = 0x30;

// The values are the keyword numbers carried in messages, counted from 0 for Null to 10 for
// PaintModeAndCursor. Inserting one in the middle would renumber those after it.
enum class MaskStoreKeyword : std::uint8_t
{
    Null,
    StoreSource,
    PaintMode,
    PaintClear,
    PaintCursor,
    Freeze,
    OutputMode,
    PositionH,
    PositionV,
    Center,
    PaintModeAndCursor,
};

// The record that is saved, recalled and checked as plain bytes, so the order and size of its
// fields are part of the stored format.
struct TMaskStore
{
    // The order matters: the patterns come first so that IsAvailable can separate them with one
    // comparison, and the keys are consecutive so that MakeTally can compute the keyer from them.
    enum Source : std::uint8_t
    {
        Pattern1,
        Pattern2,
        Key1,
        Key2,
        Key3,
        Key4,
        MaskBus
    };
    // Shift has to stay last, because the handlers use it as the upper limit of the mode.
    enum PaintMode : std::uint8_t
    {
        Free,
        Paint,
        Rubout,
        Shift
    };
    enum OutputMode : std::uint8_t
    {
        Frame,
        Field1,
        Field2
    };

    // Zero is the centre, which is what KwCenter writes. Commands keep both positions within
    // kBipolar.
    Le<std::int16_t> positionH;
    Le<std::int16_t> positionV;
    std::uint8_t storeSource = Key1;
    std::uint8_t paintMode = Free;
    std::uint8_t paintCursorOn = 0;
    // Set by the handlers whenever painting starts or the cursor is shown.
    std::uint8_t freezeOn = 0;
    std::uint8_t outputMode = Frame;
    // Fills the record to its fixed size: two positions of 2 bytes, five single bytes and these 3
    // make 12.
    std::array<std::uint8_t, 3> spare{};
};
// Guards the stored format, so an added field has to come out of the spare bytes.
static_assert(Record<TMaskStore> && sizeof(TMaskStore) == 12);

class CMaskStore : public CVideoObject
{
public:
    CMaskStore();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool CheckStateDataConsistence(bool correct) override;
    void DriveState() override { m_pcMaskStoreDriver->Drive(); }
    void MakeTally(int colour, std::uint8_t keyword) override;
    bool OnShowState() override;

    int SaveExtra(Block dst) override;
    int RecallExtra(ByteSpan src, std::uint16_t) override;
    int CheckExtra(Block stored, bool init) override { return CheckBlock(stored, m_state, init, 0); }
    int RecallPartOfObject(EPartOfVideoObject part, std::uint8_t keyword, ByteSpan src) override;
    int PrepareInterpolation(CVideoObjectInterpolator* interpolator) override;

private:
    static const KeywordTable<CMaskStore> kwFuncMaskSto;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void SysOptionsChanged();
    void SetVideoStandard(bool changed);
    void UnfreezeAfterPowerUp();
    bool IsAvailable(std::uint8_t source) const;
    bool IsPainting() const
    {
        // Shift does not count as painting: it moves the picture, so lifting the freeze in that
        // mode takes the ordinary path in KwFreeze.
        return m_state->paintMode == TMaskStore::Paint || m_state->paintMode == TMaskStore::Rubout;
    }
    bool TakeCursorKeyer(const CVideoObjectMsg& msg);
    void FollowPaintMode();
    void ShowCursorOnKeyer();
    void DrivePainting();

    void KwNull(CVideoObjectMsg& msg) { CVideoObject::KwNull(msg, BytesOf(*m_state)); }
    void KwStoreSource(CVideoObjectMsg& msg);
    void KwPaintMode(CVideoObjectMsg& msg);
    void KwPaintClear(CVideoObjectMsg& msg);
    void KwPaintCursor(CVideoObjectMsg& msg);
    void KwFreeze(CVideoObjectMsg& msg);
    void KwOutputMode(CVideoObjectMsg& msg);
    void KwPositionH(CVideoObjectMsg& msg);
    void KwPositionV(CVideoObjectMsg& msg);
    void KwCenter(CVideoObjectMsg& msg);
    void KwPaintModeAndCursor(CVideoObjectMsg& msg);

    TMaskStore m_unstored;  // stands in when the state area has no room
    // Points at a usable record from construction on, so the handlers need no null test. Init
    // redirects it once the state area has given room.
    TMaskStore* m_state = &m_unstored;
    // Kept outside the record, so saving and recalling do not carry it.
    std::uint8_t m_cursorKeyer = BankCo::Key1;  // whose mask preview shows the paint cursor
    // Empty until Init, so nothing may be driven before that.
    std::unique_ptr<CMaskStoreDriver> m_pcMaskStoreDriver;
};

}  // namespace mixer
