/*
 * Prints the memo's state to the console as two fixed pages followed by a list of the define-memo
 * records. The function first turns all the memo state it shows into local strings while it holds
 * the video lock, and starts printing once the lock is gone. The pager is asked between the pages
 * and inside the list, and a quit there ends the output early. Small helpers build the ruled line
 * and turn length-prefixed names and times into text.
 */
#include "mixer/base/logging/pager.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/memories/object/memo_parts.h"
#include "platform/io/console.h"

#include <string>

namespace mixer {
namespace {

// Entry 0 of the list is the heading, so a page break after entries 22, 44 and so on gives each
// full page 22 records.
constexpr std::size_t kEntriesPerPage = 22;

// Built on the first call and shared afterwards. It begins with a newline and has none at the end,
// like the lines it is joined to.
const std::string& Rule()
{
    static const std::string rule = "\n" + std::string(79, '-');
    return rule;
}

// A length-prefixed name as text.
template <std::size_t N>
std::string Text(const std::array<char, N>& field)
{
    // The first byte is the length. The cast to unsigned keeps a byte of 128 or more from turning
    // negative where char is signed, and the limit of N - 1 keeps the read inside the array: with
    // N = 32, a length byte of 200 yields 31 characters.
    const auto length = std::min<std::size_t>(static_cast<std::uint8_t>(field[0]), N - 1);
    return std::string(field.data() + 1, length);
}

// A time code as hours, minutes, seconds, frame and field, into the line's own format.
std::string Timecode(const char* format, const TBinaryTime& time)
{
    // The format must hold five integer conversions in this order. The field count is split into
    // frame and field, so 49 fields show as 24.1.
    return os::format(format, time.hours, time.minutes, time.seconds, time.fields / 2, time.fields & 1);
}

}  // namespace

// Each page is put together under the video-object lock and printed without it, so that the switcher goes on
// while the operator reads.
bool CMemo::OnShowState()
{
    std::string device;
    // These live outside the locked block because they carry the finished text past the release of
    // the lock.
    std::string first;
    std::string second;
    std::vector<std::string> entries;
    {
        const VideoLock lock;
        // This refers to the live memo, not to a copy, so nothing may be read through it after the
        // block ends.
        const TMemo& m = *m_ptMemo;
        first += "\n----------------------------  Memo state --------------------------------------";
        first +=
            os::format("\n Command Destination CD = %#x, Command Object CO = %#x", m_tCdCo.cd, m_tCdCo.co);
        first += Rule();
        first += os::format("\n pgmRegisterIndex  : %02d pgmRegisterType  : %01x   pgmRegisterName  : %s",
                            m.pgmRegisterIndex, m.pgmRegisterType, Text(m.pgmRegisterName).c_str());
        first += os::format("\n prstRegisterIndex : %02d prstRegisterType : %01x   prstRegisterName : %s",
                            m.prstRegisterIndex, m.prstRegisterType, Text(m.prstRegisterName).c_str());
        first += os::format("\n operationMode     : %01x", m.operationMode);
        first += os::format("\n bgdXptDisable     : %01x  keyXptDisable    : %01x", m.bgdXptDisable,
                            m.keyXptDisable);
        first += Rule();
        first += os::format("\n relocate          : %01x  defRel. sourceCD : %02x     destinationCD : %02x",
                            m.relocate, m.defRelSourceCd, m.defRelDestinationCd);
        first += Rule();
        first += os::format("\n currentFields     : %04x", m.currentFields.Get());
        first += os::format("\n tBarPosition      : %04x  tBarDirection : %01x", m.tBarPosition.Get(),
                            m.tBarDirection);
        first +=
            os::format("\n playDirection     : %01x           reverse : %01x", m.playDirection, m.reverse);
        first +=
            os::format("\n flipFlop          : %01x    stopNextKFrame : %01x", m.flipFlop, m.stopNextKFrame);
        first += os::format("\n waitStatus             : %01x             show : %01x", m.waitStatus, m.show);
        first += os::format("\n waitGpi           : %02x       waitForWhat : %02x          autoTime : %04d",
                            m.waitGpi, m.waitForWhat, m.autoTime.Get());
        first += Rule();
        // The cast limits each value to 16 bits, so a negative one keeps to four hex digits: -1
        // shows as ffff, not ffffffff.
        first += os::format(
            "\n trajectory : %01x  tension : %04x  bias : %04x  continuity : %04x  weight : %04x",
            m.trajectory, static_cast<std::uint16_t>(m.tension.Get()),
            static_cast<std::uint16_t>(m.bias.Get()), static_cast<std::uint16_t>(m.continuity.Get()),
            static_cast<std::uint16_t>(m.weight.Get()));
        first += os::format("\n seqObjectIndex    : %04d                   numSeqObjects : %04d",
                            m.seqObjectIndex.Get(), m.numSeqObjects.Get());
        first += os::format("\n space: totalBytes : %09d                  usedBytes : %09d",
                            m.totalBytes.Get(), m.usedBytes.Get());
        first += Rule();

        // The element record that KwSeqObjectActuate stores after a successful edit other than a
        // copy, and that KwSeqObjectCheck resets. Reads and refused edits leave it as it was.
        const TSequenceObject& element = m.seqObject;
        second += os::format("\n CMemo::OnShowState : this=%p", static_cast<const void*>(this));
        second += os::format("\n CMemo::OnShowState : m_ptMemo=%p", static_cast<const void*>(m_ptMemo));
        second += os::format("\n MemoStateVersion: %01d", m.memoStateVersion);
        second += Timecode("\n Wait Timecode : %02d:%02d:%02d:%02d.%01d", m.waitTimecode);
        second += os::format("\n Countdown : %04d", m.countdown.Get());
        second += os::format("\n DefineMemoGrp : %08x", m.DefineMemoGrp);
        second += os::format("\n Loop : %01x", m.loop);
        second += Timecode("\n Cursor Timecode : %02d:%02d:%02d:%02d.%01d", m.cursorTimecode);
        second += os::format("\n index:%04d type:%01d   holdTime:%04d duration:%04d   loopCount:%03d",
                             element.seqObjIndex.Get(), element.seqObjType, element.holdTime.Get(),
                             element.duration.Get(), element.loopCount);
        second +=
            os::format("\n objectIdentity :%03d tension :%04d bias    :%04d continuity:%04d weight   :%04d",
                       element.objectIdentity.Get(), element.tension.Get(), element.bias.Get(),
                       element.continuity.Get(), element.weight.Get());
        second += Timecode("\n Total Timecode : %02d:%02d:%02d:%02d.%01d", m.totalTimecode);
        second += os::format("\n UndoEnable       : %01x", m.undoEnable);
        second += os::format("\n RecallDefineMemo : %01x", m.recallDefineMemo);
        second += os::format("\n AutoRun          : %01x", m.autoRun);
        second += os::format("\n EffectDissolve   : %01x", m.effectDissolve);
        second +=
            os::format("\n pgmRegisterIndex  : %02d pgmRegisterType  : %01x   pgmShortRegisterName  : %s",
                       m.pgmRegisterIndex, m.pgmRegisterType, Text(m.pgmShortRegisterName).c_str());
        second +=
            os::format("\n prstRegisterIndex : %02d prstRegisterType : %01x   prstShortRegisterName : %s",
                       m.prstRegisterIndex, m.prstRegisterType, Text(m.prstShortRegisterName).c_str());
        second += os::format("\n pgmNormRegisterName  : %s", Text(m.pgmNormRegisterName).c_str());
        second += os::format("\n prstNormRegisterName : %s", Text(m.prstNormRegisterName).c_str());
        second += os::format("\n pgmRegisterText  : %s", Text(m.pgmRegisterText).c_str());
        second += os::format("\n prstNormRegisterText : %s", Text(m.prstRegisterText).c_str());

        // The heading goes in first, so the list has an entry even when no record is in use.
        entries.push_back(os::format("\n DefineMemo: numObjects:%d", m.numDefineMemoObjects.Get()));
        // The number shown is the position in this walk, counted from 0, and not a value kept in
        // the record.
        int number = 0;
        for (const TDefineMemo& record : RecordsInUse()) {
            entries.push_back(os::format("\n No:%03i CD:%02x CO:%02x INCLUDED:%01i", number++, record.cd,
                                         record.co, record.included));
        }
    }

    // The qualified name matters, since a plain call would come back into this function. It runs
    // after the lock is released, and its result does not affect what follows.
    CWuvVtrDev::OnShowState();
    os::print(first);
    // Quitting counts as a normal end, so it returns true just as a complete listing does.
    if (PressQEnterToQuit()) {
        return true;
    }
    os::print(second);
    if (PressQEnterToQuit()) {
        return true;
    }
    for (std::size_t n = 0; n < entries.size(); ++n) {
        os::print(entries[n]);
        // Without the test for n > 0 the pager would already ask after the heading, as 0 % 22 is
        // 0. The pager comes last in the condition, so it is called only at a page end: 30 records
        // make 31 entries and one question, after entry 22.
        if (n > 0 && n % kEntriesPerPage == 0 && PressQEnterToQuit()) {
            return true;
        }
    }
    // Reached only when no pager question was answered with quit, so this line marks a complete
    // list.
    os::print("\n End of DefineMemo\n");
    return true;
}

}  // namespace mixer
