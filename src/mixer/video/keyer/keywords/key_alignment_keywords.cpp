// The keywords of the automatic alignment, its cursor and the colour pick.
#include "mixer/video/keyer/object/key_base.h"

#include "mixer/video/keyer/alignment/auto_key.h"
#include "mixer/video/keyer/keywords/key_values.h"
#include "mixer/video/keyer/object/key_trace.h"

#include <algorithm>

namespace mixer {
namespace {

using Kw = KeyKeyword;

// Both SD limits are odd while SizeThatFits starts from an even size, so a cursor of 63 would come
// out as 62. CheckAkaCursor raises it to the lower limit again.
constexpr Range kCursorSizesSD{63, 263};
constexpr Range kCursorSizesHD{60, 220};
constexpr Range kCursorSizesOfOtherFrames{1, 512};

// The cursor is square on a 4:3 picture, whose height has as many units as its width.
int HalfWidth(int size)
{
    return size >> 1;
}

int HalfHeight(int size)
{
    return 3 * size >> 2;
}

// The reach is half the cursor's extent on one axis. The lower limit is applied last, so it wins
// if the reach exceeds half the picture.
std::int16_t KeptInside(int position, int reach)
{
    position = std::min(position, kBipolar.max - reach);
    return static_cast<std::int16_t>(std::max(position, kBipolar.min + reach));
}

int SizeThatFits(int size, int posH, int posV)
{
    // The mask clears the lowest bit and all bits above the twelfth: 263 becomes 262, but 4096
    // would become 0, so the size has to be within the cursor's range already.
    constexpr int kEvenSizes = 0xFFE;
    size &= kEvenSizes;
    // Each side of the centre can only shrink the size further. With a room of 50 on one side, a
    // size of 262 has a half width of 131 and comes down to 100. The position must lie inside the
    // picture, or the room and with it the size turn negative.
    for (const int room : {kBipolar.max - posH, posH - kBipolar.min}) {
        if (HalfWidth(size) > room) {
            size = 2 * room;
        }
    }
    for (const int room : {kBipolar.max - posV, posV - kBipolar.min}) {
        if (HalfHeight(size) > room) {
            size = 4 * room / 3;
        }
    }
    return size;
}

}  // namespace

// The state follows when the bank's transition announces the preview.
void CKeyBase::ShowAlignmentCursor(bool on)
{
    RequestPreview(KeyPreviewKind::Alignment, on, "KwAutoAlign");
    if (IsMerloMf()) {
        DriveActivateMerloAkaCursor(on);
    }
}

// StartAlignment hands this flag to the automatic. On the other frames it tells whether the kind
// of key in use counts clean-up and density instead of clip and gain; keys from a pattern have no
// such entry and give false.
bool CKeyBase::AlignmentModeFlag() const
{
    if (IsMerloMf()) {
        return m_additiveMix != 0;
    }
    switch (m_state->keyMode) {
    case MODE_CHROMA:
        return m_state->cleanDens[KEY_TYPE_CHROMA] != 0;
    case MODE_LUMINANCE:
        return m_state->cleanDens[KEY_TYPE_LUMINANCE] != 0;
    case MODE_ADDITIVE:
        return m_state->cleanDens[KEY_TYPE_ADDITIVE] != 0;
    default:
        return false;
    }
}

// False when the bank is busy with another automatic, or no task can be had.
bool CKeyBase::StartAutomatic(EKeyAutomatics type, bool modeFlag)
{
    // The pointer is weak and does not keep the task alive, so expired() serves twice: directly
    // after the start it means failure, later it means that no automatic is running. The display
    // mode is passed at this moment, which is why StartAlignment calls DetermineKeyMode first.
    m_pcAutoKey = CAutoKey::StartAutoKey({.keyer = m_tCdCo,
                                          .callback = std::bind_front(&CKeyBase::AkaCallBackFunction, this),
                                          .modeFlag = modeFlag,
                                          .type = type,
                                          .keyMode = m_state->keyModeDisplay});
    return !m_pcAutoKey.expired();
}

void CKeyBase::StartAlignment(EKeyAutomatics type)
{
    const EKeyAutomatics before = std::exchange(m_state->autoAlign, type);
    DetermineKeyMode();
    KEY_TRACE(kTraceSteps, "\nCKey::KwAutoAlign START automatic!\n");
    if (!StartAutomatic(type, AlignmentModeFlag())) {
        // The key mode was determined with the new alignment state, so it has to be determined
        // again once the old state is back.
        m_state->autoAlign = before;
        DetermineKeyMode();
        return;
    }
    // The set-up's task gets the lock only after this handler.
    if (type != AA_SELECTIVITY && m_state->selDuoOn != 0) {
        m_state->selDuoOn = 0;
        SetMaskPvwRequest(false);
        DriveKeyword(Kw::SelDuoOn);
    }
}

// Requests that fit no branch are dropped: the cursor outside chroma mode, the cursor while an
// automatic runs, or a second automatic before the first has ended. Switching off from the cursor
// state must be tested before the general switch-off, which also breaks a running task and clears
// the state itself.
void CKeyBase::ApplyAutoAlign(EKeyAutomatics wanted)
{
    const EKeyAutomatics current = m_state->autoAlign;
    if (current == AA_OFF && wanted == AA_CURSOR && m_state->keyMode == MODE_CHROMA) {
        ShowAlignmentCursor(true);
        if (IsMerloMf()) {
            SetKeySettingsToDefaultForAKA();
        }
    } else if (current == AA_CURSOR && wanted == AA_OFF) {
        ShowAlignmentCursor(false);
    } else if (wanted == AA_OFF) {
        // The member is emptied before Break, so anything that Break calls back already finds no
        // automatic registered. A task that has ended by itself gives a null lock and is skipped.
        if (const auto running = std::exchange(m_pcAutoKey, {}).lock()) {
            KEY_TRACE(kTraceSteps, "\nCKey::KwAutoAlign BREAK running automatic!\n");
            running->Break();
        }
        m_state->autoAlign = AA_OFF;
        ShowAlignmentCursor(false);
    } else if (wanted > AA_CURSOR && m_pcAutoKey.expired()) {
        StartAlignment(wanted);
    }
}

void CKeyBase::KwAutoAlign(CVideoObjectMsg& msg)
{
    if (msg.IsSet()) {
        // The new value goes into a copy, because ApplyAutoAlign needs the old state to choose the
        // transition and may refuse the request. Feedback is marked even then, so the sender
        // learns the state that really holds.
        EKeyAutomatics wanted = m_state->autoAlign;
        Choice{wanted, m_pAkaModeRange}.Apply(msg, m_tCdCo);
        if (wanted != m_state->autoAlign) {
            KEY_TRACE(kTraceSteps, "\nCKey::KwAutoAlign newAutoAlign=%x\n", wanted);
            ApplyAutoAlign(wanted);
            MarkFeedback(msg);
        }
        return;
    }
    const auto drive = [this] {
        DriveRectMask();
        DriveMaskType();
        DriveKeyMode(false);
    };
    Handle(msg, Choice{m_state->autoAlign, m_pAkaModeRange},
           {.after = [this] { DetermineKeyMode(); }, .alsoAfter = AlsoAfter::LiveCheck, .drive = drive});
}

void CKeyBase::KwColorCopyDest(CVideoObjectMsg& msg)
{
    HandleCommand(msg, [&] {
        KEY_TRACE(kTraceSteps, "\nCKey::KwColorCopyDest\n");
        if (msg.argumentClass == AC_ABSOLUTE || msg.argumentClass == AC_EVENT) {
            ByteReader reader = msg.Reader();
            const auto object = reader.Read<_TCmdDestObj>();
            const std::uint8_t id = reader.U8();
            // A message that is too short changes neither half of the destination and starts no
            // pick. Other argument classes skip this block and use the destination stored last.
            if (!reader.Ok()) {
                return;
            }
            m_colorCopyObject = object;
            m_colorCopyId = id;
            KEY_TRACE(kTraceSteps, "   - CD=0x%02x CO=0x%02x ID=0x%02x\n", m_colorCopyObject.cd,
                      m_colorCopyObject.co, m_colorCopyId);
        }
        if (m_state->autoAlign == AA_CURSOR && m_pcAutoKey.expired()) {
            KEY_TRACE(kTraceSteps, "   - START color pick!\n");
            DriveColorPickProlog();
            // A pick that cannot start falls back to the shown cursor, from which it can be tried
            // again.
            m_state->autoAlign = StartAutomatic(AA_COLOR_COPY, false) ? AA_COLOR_COPY : AA_CURSOR;
            SetFeedbackBit(Kw::AutoAlign);
        }
    });
}

Range CKeyBase::CursorSizes() const
{
    if (!IsMerloMf()) {
        return kCursorSizesOfOtherFrames;
    }
    return IsMerloMf_HD() ? kCursorSizesHD : kCursorSizesSD;
}

void CKeyBase::CheckAkaCursor(eAkaCursorChanged changed)
{
    if (IsMerloMf_HD()) {
        return;
    }
    _TKey& key = *m_state;
    // A state image has its positions checked before its size: reach no further than the largest cursor, or
    // a position would be pushed out of the picture.
    const Range sizes = CursorSizes();
    const int size = std::clamp<int>(key.autoCurSize, sizes.min, sizes.max);
    // A moved cursor keeps its size and is pushed back into the picture; a resized cursor keeps
    // its position and is shrunk until it fits.
    switch (changed) {
    case eAkaCursorChanged::PosH:
        key.autoCurPosH = KeptInside(key.autoCurPosH, HalfWidth(size));
        break;
    case eAkaCursorChanged::PosV:
        key.autoCurPosV = KeptInside(key.autoCurPosV, HalfHeight(size));
        break;
    case eAkaCursorChanged::Size:
        // Rounding must not take the size below what its own check accepts.
        key.autoCurSize = static_cast<std::int16_t>(
            std::max(SizeThatFits(key.autoCurSize, key.autoCurPosH, key.autoCurPosV), CursorSizes().min));
        break;
    }
}

void CKeyBase::DriveCursor()
{
    if (IsMerloMf()) {
        DriveQsdCursor();
    } else {
        DriveRectMask();
    }
}

// The cursor moves only while it is shown.
void CKeyBase::HandleCursor(CVideoObjectMsg& msg, const KeywordValue& value, eAkaCursorChanged changed)
{
    // Only setting is refused; other messages, such as the check of a state image, must still get
    // through to Handle.
    if (msg.IsSet() && m_state->autoAlign != AA_CURSOR) {
        return;
    }
    Handle(msg, value,
           {.after = [&] { CheckAkaCursor(changed); },
            .alsoAfter = AlsoAfter::AnyCheck,
            .drive = [this] { DriveCursor(); }});
}

void CKeyBase::KwAutoCurPosH(CVideoObjectMsg& msg)
{
    HandleCursor(msg, Analog{m_state->autoCurPosH, kBipolar}, eAkaCursorChanged::PosH);
}

void CKeyBase::KwAutoCurPosV(CVideoObjectMsg& msg)
{
    HandleCursor(msg, Analog{m_state->autoCurPosV, kBipolar}, eAkaCursorChanged::PosV);
}

void CKeyBase::KwAutoCurSize(CVideoObjectMsg& msg)
{
    const Range sizes = CursorSizes();
    HandleCursor(msg, Analog{m_state->autoCurSize, sizes, IsMerloMf() ? sizes.max : kInitialCursorSize},
                 eAkaCursorChanged::Size);
}

void CKeyBase::KwAutoCurCenter(CVideoObjectMsg& msg)
{
    HandleCommand(msg, [&] {
        // An axis that the message does not name keeps its position.
        const Axes axes = AxesOf(msg);
        if (axes.horizontal) {
            m_state->autoCurPosH = 0;
            CheckAkaCursor(eAkaCursorChanged::PosH);
        }
        if (axes.vertical) {
            m_state->autoCurPosV = 0;
            CheckAkaCursor(eAkaCursorChanged::PosV);
        }
        DriveCursor();
    });
}

}  // namespace mixer
