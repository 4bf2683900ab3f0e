// Checking, defaulting, saving and recalling an object's state through its own keyword handlers.
#include "mixer/core/objects/video_object.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace mixer {
namespace {

// An object with more bad keywords than this keeps the values that the check has corrected one by one.
constexpr int kMaxPercentToClear = 90;

enum BadKeywordReport
{
    kReportOnConsole = 1,
    kReportInLog = 2
};

// Each level of the block check's debug output adds a kind of line.
enum BlockDebugLevel
{
    kShowChanged = 2,
    kShowShort = 3,
    kShowBytes = 5,
    kShowInitialised = 6
};
// Any value other than 0 already makes CheckExtraKeywords print its invalid keywords, so level 1
// has an effect although the enum gives it no name.
int sCheckDbg = 0;

void CheckRegDbg(int level)
{
    sCheckDbg = level;
}
SHELL_COMMAND(CheckRegDbg, "level  debug output of the checks of stored blocks, 0 to 6");

// Turns one handler answer into bits that CheckExtraKeywords can combine over many keywords. A
// code not named here counts as invalid, not just CHK_NOK.
int FindingsOf(int result)
{
    switch (result) {
    case CHK_OK:
    case CHK_NONE:
        return 0;
    case CHK_INIT_OK:
        return BLOCK_INITIALISED;
    case CHK_INIT_NOK:
        return BLOCK_INITIALISED | BLOCK_INVALID;
    default:
        return BLOCK_INVALID;
    }
}

// A line for each run of changed bytes, and for every eight bytes of a longer run: the offset of its first
// byte, then each new value with the old in brackets.
void PrintDifferences(ByteSpan before, ByteSpan after)
{
    constexpr std::size_t kBytesPerLine = 8;
    std::size_t inRun = 0;
    // Indexes both spans by the length of the first, so `after` must be at least as long.
    // FinishBlockCheck ensures this by passing the common part as `before`.
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) {
            os::printf("%s", inRun > 0 ? "\n" : "");
            inRun = 0;
            continue;
        }
        // Ten changed bytes from offset 4 give two lines: 0004 with eight values, then 000c with
        // the last two.
        if (inRun % kBytesPerLine == 0) {
            os::printf("%s%04x:", inRun > 0 ? "\n" : "", static_cast<unsigned>(i));
        }
        os::printf(" %02x(%02x)", after[i], before[i]);
        ++inRun;
    }
    os::printf("\n");
}

}  // namespace

int global_LogDetailedCheckResults = kReportOnConsole;
SHELL_VARIABLE(global_LogDetailedCheckResults, "a bad stored value is: 0 not reported, 1 printed, 2 logged");

// Gives the share of bad keywords in percent, or -1 when no keyword of this type gave a verdict.
int CVideoObject::CheckStateDataRange(Setting type)
{
    int good = 0;
    int bad = 0;
    CVideoObjectMsg msg;
    msg.tCdCo = m_tCdCo;
    for (int keyword = 1, last = GetLastKeyword(); keyword <= last; ++keyword) {
        if (KeywordType(keyword) != type) {
            continue;
        }
        // The handlers share one message, so flags, keyword and result are set afresh for each. A
        // handler that leaves MSG_DONE in place has not judged its value, and the keyword counts
        // as neither good nor bad.
        msg.bfd = {.check = true};
        msg.keyword = static_cast<std::uint8_t>(keyword);
        msg.result = MSG_DONE;
        ParseMessage(msg);
        if (msg.result == CHK_OK || msg.result == CHK_INIT_OK) {
            ++good;
        } else if (msg.result == CHK_NOK || msg.result == CHK_INIT_NOK) {
            ReportBadKeyword(msg, type);
            ++bad;
        } else if (msg.result != MSG_DONE && msg.result != CHK_NONE) {
            os::printf("vidobj: unexpected returnValue from COCD=%04x\n", m_tCdCo.Word());
            os::printf("  keyword      = 0x%x)\n", keyword);
            os::printf("  return value = %i)\n", msg.result);
        }
    }
    if (bad > 0) {
        ERROR_LOG("CVideoObject :: CheckStateDataRange (%c) : Object %s : %d good, %d bad\n",
                  static_cast<char>(type), GetName(), good, bad);
    }
    // The -1 also keeps the division from having a zero divisor. The quotient is rounded down: 1
    // bad and 2 good give 33.
    return good + bad == 0 ? -1 : bad * 100 / (good + bad);
}

// The variable governs only these lines for single keywords; the summary in CheckStateDataRange is
// logged whatever its value.
void CVideoObject::ReportBadKeyword(const CVideoObjectMsg& msg, Setting type) const
{
    const std::string line = os::format("%s for CD=%02x, CO=%02x, KW=%02x, KT=%02x",
                                        msg.result == CHK_NOK ? "CHK_NOK" : "CHK_INIT_NOK", m_tCdCo.cd,
                                        m_tCdCo.co, msg.keyword, static_cast<unsigned>(type));
    if (global_LogDetailedCheckResults == kReportOnConsole) {
        os::printf("\n%s", line.c_str());
    } else if (global_LogDetailedCheckResults == kReportInLog) {
        SYSTEM_ERROR("%s", "");
        ERROR_LOG("%s", line.c_str());
    }
}

// Gives -1 when there was nothing to judge, and then the consistency check is skipped as well.
int CVideoObject::CheckStateData(Setting type)
{
    const int percentBad = CheckStateDataRange(type);
    if (percentBad < 0) {
        return -1;
    }
    bool good = true;
    // Resets every keyword of the type, including those found good. A share of 90 percent still
    // does so, 91 does not.
    if (percentBad > 0 && percentBad <= kMaxPercentToClear) {
        ERROR_LOG("CVideoObject :: CheckStateData (%c) : Clearing Object %s\n", static_cast<char>(type),
                  GetName());
        SetStateDataToDefault(type);
        good = false;
    }
    // Comes after the possible reset, so it looks at the state that the defaults have left.
    if (type == Setting::Operational && !CheckStateDataConsistence(false)) {
        good = false;
    }
    return good ? 1 : 0;
}

// Each handler sets its own default, asked by check together with andInit; the results are not
// looked at.
void CVideoObject::SetStateDataToDefault(Setting type)
{
    CVideoObjectMsg msg;
    msg.tCdCo = m_tCdCo;
    for (int keyword = 0, last = GetLastKeyword(); keyword <= last; ++keyword) {
        if (KeywordType(keyword) == type) {
            msg.bfd = {.check = true, .andInit = true};
            msg.keyword = static_cast<std::uint8_t>(keyword);
            ParseMessage(msg);
        }
    }
    // Must follow the loop, since only then do all keywords of the type hold their new values.
    CheckStateDataConsistence(true);
}

// Gives the findings of all operational and panel-operational keywords combined, 0 if there are
// none.
int CVideoObject::CheckExtraKeywords(bool init)
{
    int total = 0;
    for (int keyword = 0, last = GetLastKeyword(); keyword <= last; ++keyword) {
        const Setting type = KeywordType(keyword);
        if (type != Setting::Operational && type != Setting::PanelOperational) {
            continue;
        }
        CVideoObjectMsg msg;
        msg.bfd = {.check = true, .andInit = init, .checkStored = true};
        msg.keyword = static_cast<std::uint8_t>(keyword);
        msg.tCdCo = m_tCdCo;
        // A handler that leaves the result alone thus adds no finding. With MSG_DONE, as
        // CheckStateDataRange presets it, FindingsOf would report the block as invalid.
        msg.result = CHK_OK;
        ParseMessage(msg);

        int findings = FindingsOf(msg.result);
        if ((findings & BLOCK_INVALID) != 0 && sCheckDbg != 0) {
            os::printf("cd %02x co %02x kw %x not ok\n", m_tCdCo.cd, m_tCdCo.co, keyword);
        }
        // Without `init` the caller is not told of an initialisation: CHK_INIT_NOK yields both
        // bits, of which only BLOCK_INVALID goes into the total.
        if ((findings & BLOCK_INITIALISED) != 0 && !init) {
            if (sCheckDbg >= kShowInitialised) {
                os::printf("cd %02x co %02x kw %x init\n", m_tCdCo.cd, m_tCdCo.co, keyword);
            }
            findings &= ~BLOCK_INITIALISED;
        }
        total |= findings;
    }
    return total;
}

// A stored block may be longer or shorter than today's state; only the common part goes back.
int CVideoObject::FinishBlockCheck(Block stored, ByteSpan checked, int findings) const
{
    // With 10 bytes stored and 12 checked, 10 are compared and BLOCK_SHORT is added below. With 12
    // stored and 10 checked, the last two stored bytes stay untouched.
    const Block common = stored.first(std::min(stored.size(), checked.size()));
    if (!std::equal(common.begin(), common.end(), checked.begin())) {
        if (sCheckDbg >= kShowChanged) {
            os::printf("cd %02x co %02x changed\n", m_tCdCo.cd, m_tCdCo.co);
        }
        if (sCheckDbg >= kShowBytes) {
            PrintDifferences(common, checked);
        }
        // Writes the checked bytes back into the caller's stored block, after the debug output,
        // which still needs the old ones.
        CopyBlock(checked, common, kNoFill);
        // A difference alone is not reported: BLOCK_CHANGED only joins findings that the caller
        // already had.
        if (findings != 0) {
            findings |= BLOCK_CHANGED;
        }
    }
    if (stored.size() < checked.size()) {
        findings |= BLOCK_SHORT;
        if (sCheckDbg >= kShowShort) {
            os::printf("cd %02x co %02x size\n", m_tCdCo.cd, m_tCdCo.co);
        }
    }
    return findings;
}

// Four bytes copied into six with a fill of 0 leave the last two at 0 and return 4: filled bytes
// are not counted. With kNoFill the rest of `dst` keeps its content.
std::size_t CVideoObject::CopyBlock(ByteSpan src, Block dst, int fill)
{
    const std::size_t count = std::min(src.size(), dst.size());
    std::copy_n(src.begin(), count, dst.begin());
    if (fill != kNoFill) {
        std::ranges::fill(dst.subspan(count), static_cast<std::uint8_t>(fill));
    }
    return count;
}

int CVideoObject::SaveBlock(Block dst, ByteSpan state)
{
    // A destination that is too small gets nothing at all, rather than a truncated state, and the
    // caller sees 0.
    if (!ASSERT_TEXT(dst.size() >= state.size(), "FALSE")) {
        return 0;
    }
    return static_cast<int>(CopyBlock(state, dst, kNoFill));
}

int CVideoObject::RecallBlock(ByteSpan src, Block state, int fill)
{
    const std::size_t count = CopyBlock(src, state, fill);
    // Follows the copy, so that the announcement finds the recalled values in the state.
    AnnounceWholeState();
    return static_cast<int>(count);
}

}  // namespace mixer
