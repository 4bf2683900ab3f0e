// The state record of a memory, TMemo, and the addresses of the memories. Each memory keeps its TMemo in the
// video state area, so it travels in the state files, and its first 172 and last 392 bytes are the memory's
// keyword-0 answer: the layout is a file format and a wire format.
#pragma once

#include "mixer/base/bytes.h"
#include "mixer/base/le.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/recall/memories/memo_registers.h"
#include "mixer/recall/sequences/sequence_object_record.h"
#include "mixer/transport/vtr_ctl_operational.h"
#include "mixer/video/bank/bank_values.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace mixer {

// The bank memories are cd 0 to 3 (and the half bank, cd 4) at co 0x0E; the application memory is cd 0x1E co
// 0.
inline constexpr std::uint8_t kMemoCo = 0x0E;
inline constexpr std::uint8_t CD_APP_MEMO = 0x1E;
inline constexpr std::uint8_t kAppMemoCo = 0;
inline constexpr std::uint8_t MAX_ME = 4;

// A cd below MAX_ME, or the half bank, is a bank.
constexpr bool IsBankCd(unsigned cd)
{
    return cd < MAX_ME || cd == CD_HALF_ME;
}

// The memory's slot of the register list.
constexpr std::size_t RegisterListSlot(unsigned cd)
{
    if (cd < MAX_ME) {
        return cd;
    }
    return cd == CD_HALF_ME ? 5 : 4;
}

enum EOperationMode : std::uint8_t
{
    OP_MODE_STOP = 0,
    OP_MODE_CUT = 1,
    OP_MODE_AUTO = 2,
    OP_MODE_CANCEL = 3,
    OP_MODE_EDIT = 4,
    OP_MODE_FADE = 5,
    OP_MODE_ATL = 6,  // the edit-list timeline
    // Only as a request: a cut that does not stop at keyframes. Never stored.
    OP_MODE_CUT_THROUGH = 7,
};

enum EWaitStatus : std::uint8_t
{
    WAIT_STATE_RUNNING = 0,
    WAIT_STATE_WAITING = 1,
};

// What a waiting player waits for.
enum EWaitFor : std::uint8_t
{
    WAIT_CONTINUE = 0,  // no wait
    WAIT_USER = 1,      // until the operator continues
    WAIT_TIME = 2,
    WAIT_GPI = 3,
    WAIT_TAPE_PAUSE = 4,
    WAIT_TIME_OF_DAY = 5,
    WAIT_TIMECODE = 7,
    WAIT_STOP_AT_NEXT_KEYFRAME = 8,
};

// A continue request's second byte: end only a wait for the user.
inline constexpr std::uint8_t WAIT_CONTINUE_USER_WAIT_ONLY = 1;
// The co of waitGpi when no GPI is awaited.
inline constexpr std::uint8_t kNoGpi = 1;

// One object of a memory's define-memo list.
struct TDefineMemo
{
    std::uint8_t cd = 0;
    std::uint8_t co = 0;
    std::uint8_t included = 0;
};
static_assert(Record<TDefineMemo> && sizeof(TDefineMemo) == 3);

// The records of a define-memo list: one for every video object that a memory can hold.
inline constexpr std::size_t MAX_VIDEO_OBJECTS = 760;
inline constexpr std::uint8_t kMemoStateVersion = 2;

struct TMemo
{
    // The first part of the keyword-0 answer, and where the second begins.
    static constexpr std::size_t kHeadSize = 172;
    static constexpr std::size_t kTailOffset = 2452;
    static constexpr std::size_t kImageSize = 564;

    std::uint8_t pgmRegisterIndex = 0;
    std::uint8_t prstRegisterIndex = 0;
    std::uint8_t pgmRegisterType = REG_TYPE_EMPTY;  // copied from the register list
    std::uint8_t prstRegisterType = REG_TYPE_EMPTY;
    std::array<char, kLongNameSize> pgmRegisterName{};  // a length byte and the characters
    std::array<char, kLongNameSize> prstRegisterName{};
    std::uint8_t operationMode = OP_MODE_STOP;
    std::uint8_t bgdXptDisable = 0;
    std::uint8_t keyXptDisable = 0;
    std::uint8_t relocate = 0;
    std::uint8_t defRelSourceCd = 0;
    std::uint8_t defRelDestinationCd = 0;
    std::uint8_t memoStateVersion = kMemoStateVersion;
    // Counts the recalls of the state buffer; a start from STOP clears it.
    std::uint8_t recallCounter = 0;
    std::array<std::uint8_t, 4> spare76{};
    Le<std::uint16_t> currentFields;  // shown, not kept up to date
    Le<std::int16_t> tBarPosition;    // 0 to 0x7FFF
    std::uint8_t tBarDirection = 0;
    std::uint8_t playDirection = 0;
    std::uint8_t reverse = 0;
    std::uint8_t flipFlop = 0;
    std::uint8_t stopNextKFrame = 0;
    std::uint8_t waitStatus = WAIT_STATE_RUNNING;
    std::array<std::uint8_t, 2> spare90{};
    TBinaryTime waitTimecode;  // the time or timecode awaited
    std::uint8_t waitGpi = 1;  // the co of the GPI awaited
    std::uint8_t waitForWhat = 0;
    Le<std::uint16_t> autoTime;   // frames, 0 to 9999
    Le<std::uint16_t> countdown;  // frames left of an automatic run
    std::uint8_t trajectory = 0;
    std::uint8_t DefineMemoGrp = 0;
    std::uint8_t show = 0;
    std::uint8_t loop = 0;  // the player is inside a loop
    Le<std::int16_t> tension;
    Le<std::int16_t> bias;
    Le<std::int16_t> continuity;
    Le<std::int16_t> weight;
    Le<std::uint16_t> seqObjectIndex{0xFFFF};  // the element under the cursor; 0xFFFF none
    TBinaryTime cursorTimecode;
    TSequenceObject seqObject;  // the element under the cursor
    Le<std::uint16_t> numSeqObjects;
    Le<std::uint16_t> numDefineMemoObjects;
    TBinaryTime totalTimecode;
    Le<std::uint32_t> totalBytes;  // of the memory's disk
    Le<std::uint32_t> usedBytes;
    std::array<TDefineMemo, MAX_VIDEO_OBJECTS> defineMemo{};
    TBinaryTime effectDuration;  // of the program register
    std::array<std::uint8_t, 12> spare2456{};
    std::uint8_t undoEnable = 0;
    std::uint8_t recallDefineMemo = 0;
    std::uint8_t autoRun = 0;
    std::uint8_t effectDissolve = 0;
    std::array<char, kShortNameSize> pgmShortRegisterName{};
    std::array<char, kNormalNameSize> pgmNormRegisterName{};
    std::array<char, kTextNameSize> pgmRegisterText{};
    std::array<char, kShortNameSize> prstShortRegisterName{};
    std::array<char, kNormalNameSize> prstNormRegisterName{};
    std::array<char, kTextNameSize> prstRegisterText{};
    TVtrCtlOperational vtrCtl;

    ByteSpan Head() const { return BytesOf(*this).first(kHeadSize); }
    ByteSpan Tail() const { return BytesOf(*this).subspan(kTailOffset); }
};
static_assert(Record<TMemo> && sizeof(TMemo) == 2844);
static_assert(sizeof(TMemo) - TMemo::kTailOffset + TMemo::kHeadSize == TMemo::kImageSize);
static_assert(offsetof(TMemo, pgmRegisterName) == 4 && offsetof(TMemo, prstRegisterName) == 36);
static_assert(offsetof(TMemo, operationMode) == 68 && offsetof(TMemo, memoStateVersion) == 74);
static_assert(offsetof(TMemo, recallCounter) == 75 && offsetof(TMemo, currentFields) == 80);
static_assert(offsetof(TMemo, tBarPosition) == 82 && offsetof(TMemo, waitStatus) == 89);
static_assert(offsetof(TMemo, waitTimecode) == 92 && offsetof(TMemo, autoTime) == 98);
static_assert(offsetof(TMemo, countdown) == 100 && offsetof(TMemo, tension) == 106);
static_assert(offsetof(TMemo, weight) == 112 && offsetof(TMemo, seqObjectIndex) == 114);
static_assert(offsetof(TMemo, cursorTimecode) == 116 && offsetof(TMemo, seqObject) == 120);
static_assert(offsetof(TMemo, numSeqObjects) == 156 && offsetof(TMemo, numDefineMemoObjects) == 158);
static_assert(offsetof(TMemo, totalTimecode) == 160 && offsetof(TMemo, usedBytes) == 168);
static_assert(offsetof(TMemo, defineMemo) == TMemo::kHeadSize);
static_assert(offsetof(TMemo, effectDuration) == TMemo::kTailOffset && offsetof(TMemo, undoEnable) == 2468);
static_assert(offsetof(TMemo, effectDissolve) == 2471 && offsetof(TMemo, pgmShortRegisterName) == 2472);
static_assert(offsetof(TMemo, pgmNormRegisterName) == 2477 && offsetof(TMemo, pgmRegisterText) == 2486);
static_assert(offsetof(TMemo, prstShortRegisterName) == 2614 && offsetof(TMemo, prstRegisterText) == 2628);
static_assert(offsetof(TMemo, vtrCtl) == 2756);

}  // namespace mixer
