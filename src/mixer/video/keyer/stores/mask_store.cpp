/*
 * Turns keyword messages for a bank's mask store into changes of one TMaskStore record, with
 * feedback marks and driver calls to match. Painting, freeze and cursor are coupled: Paint and
 * Rubout force the freeze, lifting the freeze ends painting and hides the cursor, and Shift hides
 * the cursor too. A pattern source whose wipe generator the bank lacks is replaced by key 1 at
 * start, on option changes, on checks and on recall. Init has to run before anything is driven,
 * because it creates the driver and points m_state at the stored record.
 */
#include "mixer/video/keyer/stores/mask_store.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/messaging/x_video_object_msg.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object_interpolator.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/system/system.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/keyer/key_state.h"
#include "mixer/video/tally/tally_walk.h"
#include "platform/board/reset.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint32_t kDebugStore = 0x10;
// Object number of the wipe behind Pattern1. The one behind Pattern2 follows it, so IsAvailable
// can add the source value.
constexpr std::uint8_t kFirstWipeCo = 0x10;

// The values that KwStoreSource accepts.
constexpr TMaskStore::Source kSources[] = {TMaskStore::Pattern1, TMaskStore::Pattern2, TMaskStore::Key1,
                                           TMaskStore::Key2,     TMaskStore::Key3,     TMaskStore::Key4,
                                           TMaskStore::MaskBus};

// What KwCenter can reset. The value lives only for one message and is not stored.
enum class Axes : std::uint8_t
{
    Both,
    Horizontal,
    Vertical
};
constexpr Axes kAxes[] = {Axes::Both, Axes::Horizontal, Axes::Vertical};

// Indexed by TMaskStore::Source, so the order has to follow that enum. The same holds for the two
// tables below and their enums.
constexpr const char* kSourceNames[] = {"pattern 1",     "pattern 2",     "key 1",   "key 2",
                                        "key 3/layer A", "key 4/layer B", "mask bus"};
constexpr const char* kPaintModeNames[] = {"free", "paint", "rubout", "shift"};
constexpr const char* kOutputModeNames[] = {"frame", "field 1", "field 2"};

const char* NameOf(std::size_t value, std::span<const char* const> names)
{
    // A record may hold any byte, so a value past the table, such as 7 for a source, prints as a
    // question mark instead of reading beyond the array.
    return value < names.size() ? names[value] : "?";
}

}  // namespace

// One row for each MaskStoreKeyword. A new keyword needs its row here as well as its enumerator,
// or it has no handler.
constinit const KeywordTable<CMaskStore> CMaskStore::kwFuncMaskSto{
    {MaskStoreKeyword::Null, Setting::Operational, &CMaskStore::KwNull},
    {MaskStoreKeyword::StoreSource, Setting::Operational, &CMaskStore::KwStoreSource},
    {MaskStoreKeyword::PaintMode, Setting::Operational, &CMaskStore::KwPaintMode},
    {MaskStoreKeyword::PaintClear, Setting::Operational, &CMaskStore::KwPaintClear},
    {MaskStoreKeyword::PaintCursor, Setting::Operational, &CMaskStore::KwPaintCursor},
    {MaskStoreKeyword::Freeze, Setting::Operational, &CMaskStore::KwFreeze},
    {MaskStoreKeyword::OutputMode, Setting::Operational, &CMaskStore::KwOutputMode},
    {MaskStoreKeyword::PositionH, Setting::Operational, &CMaskStore::KwPositionH},
    {MaskStoreKeyword::PositionV, Setting::Operational, &CMaskStore::KwPositionV},
    {MaskStoreKeyword::Center, Setting::Operational, &CMaskStore::KwCenter},
    {MaskStoreKeyword::PaintModeAndCursor, Setting::Operational, &CMaskStore::KwPaintModeAndCursor},
};

CMaskStore::CMaskStore()
{
    UseKeywords(kwFuncMaskSto);
}

// Returns false when the state area has no room. The object then goes on with m_unstored and has
// registered no listeners.
bool CMaskStore::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    // The driver comes first, since SysOptionsChanged and UnfreezeAfterPowerUp below may call it.
    m_pcMaskStoreDriver = std::make_unique<CMaskStoreDriver>(cdCo);
    auto* record = AllocateState<TMaskStore>(state, cdCo, "MaskSto");
    if (record == nullptr) {
        return false;
    }
    m_state = record;
    Listen<&CMaskStore::SetVideoStandard>(SystemEvent::VideoStandardChanged, this);
    Listen<&CMaskStore::SysOptionsChanged>(SystemEvent::SysOptionsChanged, this);
    // The stored record may come from a time when other wipes were fitted, so its source is tested
    // once now and not just at the next event.
    SysOptionsChanged();
    UnfreezeAfterPowerUp();
    return true;
}

void CMaskStore::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("   SYSTEM_ERROR");
    os::printf("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
               msg.keyword);
}

// The stored picture outlives a reset, but not the loss of power.
void CMaskStore::UnfreezeAfterPowerUp()
{
    // The reset identity is a set of bits, so the power-on bit is tested by itself and may be
    // joined by others.
    if ((os::sysResetIdent() & os::kResetPowerOn) != 0) {
        m_state->freezeOn = 0;
        m_pcMaskStoreDriver->DriveFreeze();
        SetFeedbackBit(MaskStoreKeyword::Freeze);
    }
}

// Touches the record only when asked to correct it, and reports it as consistent in either case.
bool CMaskStore::CheckStateDataConsistence(bool correct)
{
    if (correct) {
        UnfreezeAfterPowerUp();
    }
    return true;
}

// A pattern needs its wipe generator.
bool CMaskStore::IsAvailable(std::uint8_t source) const
{
    // Keys and the mask bus pass without a lookup. Pattern1 (0) asks for wipe 0x10 and Pattern2
    // (1) for wipe 0x11.
    return source > TMaskStore::Pattern2 || CSystem::GetInstance()->GetSysOptionWipe(
                                                m_tCdCo.cd, static_cast<std::uint8_t>(kFirstWipeCo + source));
}

void CMaskStore::SysOptionsChanged()
{
    // A source that is still available is left alone, so an unrelated option change causes neither
    // feedback nor a drive.
    if (!IsAvailable(m_state->storeSource)) {
        m_state->storeSource = TMaskStore::Key1;
        SetFeedbackBit(MaskStoreKeyword::StoreSource);
        m_pcMaskStoreDriver->DriveSource();
    }
}

void CMaskStore::SetVideoStandard(bool changed)
{
    if (ASSERT_TEXT(changed, "FALSE")) {
        // The driver is given one of two standards: any current standard other than Sd525_59i
        // reaches it as Sd625_50i.
        const bool is525 = GetCurrentStandard() == EVideoStandard::Sd525_59i;
        m_pcMaskStoreDriver->SetVideoStandard(is525 ? EVideoStandard::Sd525_59i : EVideoStandard::Sd625_50i);
    }
}

// The source is on air only while the store takes it in.
void CMaskStore::MakeTally(int colour, std::uint8_t)
{
    if (Debugs(kDebugStore)) {
        DebugPrint("CMaskStore::MakeTally: color=%i\n", colour);
    }
    const int source = m_state->storeSource;
    // While painting, the store needs its source although it is frozen, so the freeze alone does
    // not take the source off air.
    const bool takesSource = IsPainting() || m_state->freezeOn == 0;
    // SetTally is evaluated first, so the store itself is marked even when its source is not
    // followed. Patterns lie below Key1 and end the walk here.
    if (!SetTally(m_tCdCo) || !takesSource || source < TMaskStore::Key1 || source > TMaskStore::MaskBus) {
        return;
    }
    // Key sources map onto consecutive keyer objects: Key3 is 4 and Key1 is 2, which gives
    // BankCo::Key1 + 2. The mask bus lies outside that run and has a number of its own.
    const int co = source == TMaskStore::MaskBus ? kMaskBusCo : BankCo::Key1 + source - TMaskStore::Key1;
    if (auto* object = FindObject<CVideoObject>({m_tCdCo.cd, static_cast<std::uint8_t>(co)})) {
        object->MakeTally(colour, kTallyWholeObject);
    }
}

int CMaskStore::SaveExtra(Block dst)
{
    // A block too small for the whole record gets nothing and the result is 0, so no partial
    // record is written.
    return dst.size() >= sizeof(TMaskStore) ? SaveBlock(dst, BytesOf(*m_state)) : 0;
}

// A record of another bank may name a pattern whose wipe this bank lacks.
int CMaskStore::RecallExtra(ByteSpan src, std::uint16_t)
{
    // The result is kept from before the correction below, so replacing the source does not alter
    // what the caller is told was taken.
    const int taken = RecallBlock(src, WritableBytesOf(*m_state), kNoFill);
    if (!IsAvailable(m_state->storeSource)) {
        m_state->storeSource = TMaskStore::Key1;
        SetFeedbackBit(MaskStoreKeyword::StoreSource);
    }
    return taken;
}

int CMaskStore::RecallPartOfObject(EPartOfVideoObject part, std::uint8_t keyword, ByteSpan)
{
    if (Debugs(kDebugStore)) {
        DebugPrint("CMaskStore::RecallPartOfObject : kw=0x%-2.2x part=%d\n", keyword, part);
    }
    // The store has no parts to recall separately, so nothing is taken from the data.
    return 0;
}

int CMaskStore::PrepareInterpolation(CVideoObjectInterpolator* interpolator)
{
    // Only the two positions can move gradually. Source, modes, cursor and freeze are discrete and
    // stay out of the interpolation.
    interpolator->BeginRegister(m_state);
    interpolator->RegisterAnalog(m_state->positionH, MaskStoreKeyword::PositionH);
    interpolator->RegisterAnalog(m_state->positionV, MaskStoreKeyword::PositionV);
    interpolator->EndRegister();
    return 0;
}

void CMaskStore::KwStoreSource(CVideoObjectMsg& msg)
{
    std::uint8_t& source = m_state->storeSource;
    // Kept so that a command for a missing wipe can be undone. With Key3 selected and no second
    // wipe, a command for Pattern2 leaves Key3 in place.
    const std::uint8_t before = source;
    const auto keepAvailable = [&] { source = IsAvailable(source) ? source : before; };
    // A check has no earlier good value to return to, so a missing wipe becomes Key1 there and the
    // message reports CHK_NOK.
    const auto checkAvailable = [&] {
        if (!IsAvailable(source)) {
            source = TMaskStore::Key1;
            msg.result = CHK_NOK;
        }
    };
    Handle(msg, Choice{source, kSources, TMaskStore::Key1},
           {.after = keepAvailable, .afterCheck = checkAvailable, .drive = [this] {
                m_pcMaskStoreDriver->DriveSource();
            }});
}

// Brings cursor and freeze into line after paintMode has changed. Shift hides the cursor and
// leaves the freeze as it is, Paint and Rubout set the freeze, and Free changes neither.
void CMaskStore::FollowPaintMode()
{
    if (m_state->paintMode == TMaskStore::Shift) {
        m_state->paintCursorOn = 0;
    } else if (IsPainting()) {
        m_state->freezeOn = 1;
    }
    if (Debugs(kDebugStore)) {
        DebugPrint("CMaskStore : PaintMode=%d\n", m_state->paintMode);
    }
}

// Drives freeze, mode and cursor together, because a change of paint mode can alter all three.
void CMaskStore::DrivePainting()
{
    m_pcMaskStoreDriver->DriveFreeze();
    m_pcMaskStoreDriver->DrivePaintMode();
    m_pcMaskStoreDriver->DrivePaintCursor(m_cursorKeyer);
}

void CMaskStore::KwPaintMode(CVideoObjectMsg& msg)
{
    // Freeze and cursor are marked along with the mode, since FollowPaintMode may have changed
    // them without a message of their own.
    Handle(msg, Index{m_state->paintMode, TMaskStore::Shift},
           {.after = [this] { FollowPaintMode(); },
            .alsoMarks = {MaskStoreKeyword::Freeze, MaskStoreKeyword::PaintCursor},
            .drive = [this] { DrivePainting(); }});
}

void CMaskStore::KwPaintClear(CVideoObjectMsg& msg)
{
    HandleCommand(msg, {}, [&] {
        // Clearing is an action without a stored value, so a message that does not set anything
        // has no effect here.
        if (msg.IsSet()) {
            m_pcMaskStoreDriver->DrivePaintClear();
        }
    });
}

// The first of two value bytes. Any other object than a keyer would take the preview keyword for one of its
// own.
bool CMaskStore::TakeCursorKeyer(const CVideoObjectMsg& msg)
{
    // The length is tested before data[0] is read. Callers read data[1] only after this function
    // has returned true.
    if (msg.data.size() < 2 || msg.data[0] < BankCo::Key1 || msg.data[0] >= BankCo::Key1 + kKeyersPerBank) {
        return false;
    }
    m_cursorKeyer = msg.data[0];
    if (Debugs(kDebugStore)) {
        DebugPrint("CMaskStore : KwPaintCursor() msg={0x%-2.2x, 0x%-2.2x}\n", msg.data[0], msg.data[1]);
    }
    return true;
}

// Sends the cursor state to the keyer of the same bank as an absolute value, so repeating it does
// not toggle the preview.
void CMaskStore::ShowCursorOnKeyer()
{
    CXVideoObjectMsg(kActuateAndDrive)
        .SendByteToObject({m_tCdCo.cd, m_cursorKeyer}, KeyKeyword::MaskPreview, AC_ABSOLUTE,
                          m_state->paintCursorOn);
    if (Debugs(kDebugStore)) {
        DebugPrint("CMaskStore : keyCD=0x%-2.2x keyCO=0x%-2.2x cursor=%s\n", m_tCdCo.cd, m_cursorKeyer,
                   m_state->paintCursorOn != 0 ? "on" : "off");
    }
}

void CMaskStore::KwPaintCursor(CVideoObjectMsg& msg)
{
    std::uint8_t& cursorOn = m_state->paintCursorOn;
    if (msg.IsSet()) {
        // A refused keyer ends the handling before any state has changed, and without check,
        // answer or drive.
        if (!TakeCursorKeyer(msg)) {
            return;
        }
        // Showing the cursor sets the freeze. Hiding it leaves the freeze as it was.
        if (m_pActuate->Bool(cursorOn, msg.data[1], msg.argumentClass) != 0) {
            m_state->freezeOn = 1;
        }
        MarkFeedback(msg);
    }
    if (msg.bfd.check) {
        msg.result = m_pActuate->BoolCheck(cursorOn, msg.bfd.andInit);
    }
    // The answer has the same form as the command: the keyer first, then the cursor state.
    Answer(msg, m_cursorKeyer, cursorOn);
    // The cursor forces the freeze on, so the freeze is reported with it.
    if (cursorOn != 0) {
        AnswerAs(msg, MaskStoreKeyword::Freeze, m_state->freezeOn);
    }
    if (msg.bfd.drive) {
        ShowCursorOnKeyer();
        m_pcMaskStoreDriver->DrivePaintCursor(m_cursorKeyer);
        m_pcMaskStoreDriver->DriveFreeze();
    }
}

// Painting needs the freeze, so lifting it ends the painting.
void CMaskStore::KwFreeze(CVideoObjectMsg& msg)
{
    const Flag freeze{m_state->freezeOn};
    // The ordinary flag handling is enough for checks and queries, and for a set while nothing is
    // being painted.
    if (!msg.IsSet() || !IsPainting()) {
        Handle(msg, freeze, [this] { m_pcMaskStoreDriver->DriveFreeze(); });
        return;
    }
    // Past this point the freeze has just been lifted during painting. A command that leaves it on
    // ends here.
    if (!freeze.Apply(msg, m_tCdCo) || m_state->freezeOn != 0) {
        return;
    }
    // All three values change together, so that no paint mode or cursor remains on a store that is
    // live again.
    m_state->paintMode = TMaskStore::Free;
    m_state->paintCursorOn = 0;
    MarkFeedback(msg, {MaskStoreKeyword::Freeze, MaskStoreKeyword::PaintMode, MaskStoreKeyword::PaintCursor});
    if (msg.bfd.drive) {
        DrivePainting();
    }
}

void CMaskStore::KwOutputMode(CVideoObjectMsg& msg)
{
    // Field2 is the highest mode, which makes 0 to 2 the valid range.
    Handle(msg, Index{m_state->outputMode, TMaskStore::Field2}.Wrapping(),
           [this] { m_pcMaskStoreDriver->DriveOutputMode(); });
}

void CMaskStore::KwPositionH(CVideoObjectMsg& msg)
{
    // One drive call serves both axes, so KwPositionV uses the same one.
    Handle(msg, Analog{m_state->positionH, kBipolar}.Unmarked(),
           [this] { m_pcMaskStoreDriver->DrivePosition(); });
}

void CMaskStore::KwPositionV(CVideoObjectMsg& msg)
{
    Handle(msg, Analog{m_state->positionV, kBipolar}.Unmarked(),
           [this] { m_pcMaskStoreDriver->DrivePosition(); });
}

void CMaskStore::KwCenter(CVideoObjectMsg& msg)
{
    // Starts from Both for every message, because no earlier choice is remembered.
    Axes axes = Axes::Both;
    if (msg.IsSet() && Choice{axes, kAxes}.Wrapping().Apply(msg, m_tCdCo)) {
        // Each test excludes the opposite axis, so Both passes the two of them. Horizontal zeroes
        // positionH and keeps positionV.
        if (axes != Axes::Vertical) {
            m_state->positionH = 0;
        }
        if (axes != Axes::Horizontal) {
            m_state->positionV = 0;
        }
        MarkFeedback(msg, {MaskStoreKeyword::PositionH, MaskStoreKeyword::PositionV});
    }
    if (msg.bfd.check) {
        // There is no stored value that a check could find wrong.
        msg.result = CHK_OK;
    }
    if (msg.bfd.drive) {
        m_pcMaskStoreDriver->DrivePosition();
    }
}

void CMaskStore::KwPaintModeAndCursor(CVideoObjectMsg& msg)
{
    // The check comes before the early return below, since a message that only checks carries no
    // set and would leave there.
    if (msg.bfd.check) {
        msg.result = m_pActuate->BIndexCheck(m_state->paintMode, TMaskStore::Shift, msg.bfd.andInit);
    }
    if (!msg.IsSet() || !TakeCursorKeyer(msg)) {
        return;
    }
    m_pActuate->BIndex(m_state->paintMode, msg.data[1], msg.argumentClass,
                       {TMaskStore::Free, TMaskStore::Shift});
    // Paint ends with freeze and cursor both on, Shift with the cursor off, and Free with both as
    // they were.
    FollowPaintMode();
    if (IsPainting()) {
        m_state->paintCursorOn = 1;
    }
    MarkFeedback(msg, {msg.keyword, MaskStoreKeyword::Freeze, MaskStoreKeyword::PaintCursor,
                       MaskStoreKeyword::PaintMode});
    if (!msg.bfd.drive) {
        return;
    }
    // The keyer is told only when the cursor is on.
    if (m_state->paintCursorOn != 0) {
        ShowCursorOnKeyer();
    }
    DrivePainting();
}

bool CMaskStore::OnShowState()
{
    constexpr const char* kRule = "-----------------------------\n";
    os::printf("CMaskStore : OnShowState()\n%sState :\n", kRule);
    os::printf("  positionH    =%d\n", m_state->positionH.Get());
    os::printf("  positionV    =%d\n", m_state->positionV.Get());
    os::printf("  storeSource  =0x%-2.2x (%s)\n", m_state->storeSource,
               NameOf(m_state->storeSource, kSourceNames));
    os::printf("  paintMode    =%d (%s)\n", m_state->paintMode, NameOf(m_state->paintMode, kPaintModeNames));
    os::printf("  paintCursorOn=%d\n", m_state->paintCursorOn);
    os::printf("  freezeOn     =%d\n", m_state->freezeOn);
    os::printf("  outputMode   =%d (%s)\n", m_state->outputMode,
               NameOf(m_state->outputMode, kOutputModeNames));
    m_pcMaskStoreDriver->OnShowState();
    os::printf("%s", kRule);
    return true;
}

}  // namespace mixer
