// What the sweep leaves out, and what the frame may rightly log when a panel sends nonsense.
#include "keyword_sweep.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/system/system_keywords.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace mixer::keyword_sweep {

namespace {

// What the frame rightly logs when a panel sends nonsense. Nothing else may appear, and nothing at all after
// the restart.
constexpr std::string_view kAnswersToNonsense[] = {
    // The actuator: classes that carry no value, indexes beyond their array, all interpolators busy, blank
    // names, bank outputs for a bus that takes none.
    "actuate.cpp line",
    "argument class not supported",
    "illegal index",
    "Interpolator allocation error",
    "BNameString() \"FALSE\"",
    "\"extended || ignoreFF\"",
    // Values that do not parse, or name what does not exist.
    "illegal message format",
    "illegal argument class",
    "KwCoupledTo",
    "can't parse TByte",
    "can't parse String",
    "in ParseSequenceObjectMsg",  // a sequence element whose fields do not parse
    "can't parse TUInt",
    "memo - parse",  // a memory's message that does not parse, and the log line that follows it
    "memo - store modify all keyframes",  // a change of all keyframes whose selection captures nothing
    "parser error",
    "register failed",  // a memory's register keyword for a register that is not there or is protected
    "Copy local remote failed",  // a copy between memories with codes that name no register or memory
    "Memo is not in operation mode STOP",
    "store refused: the memory is in operation mode",  // a store while the memory plays or edits
    // A store into a protected register, an accumulation into a register without a file, or a store whose
    // define memo holds no object.
    "store refused: register",
    "- store refused: the effect is",  // a store into a locked effect, or a DVx save onto a protected one
    "not saved: the effect is delete-protected",  // a DVx save behind one that brought the effect protection
    "no free register",
    "copy can't overwrite register",
    "Can't get file info of register",
    "Can't change names",
    "in CMemo::RenameFile.",
    "I_AM cmd wrong",
    "illegal path",
    "MF Misc - ",
    "Illegal color!",
    "illegal user wipe",
    "illegal value (a)",
    "\"patternNo > 0\"",
    "anonymous panel connected, type not known",
    "ActuateCommand() \"FALSE\"",          // a trigger command longer than its field
    "in OnUnsupportedKeyword()",           // a stored trigger command for a keyword beyond its object's last
    "msg.byteCount <= sizeof(cmdBuffer)",  // a delayed command longer than its buffer is cut
    "misplaced coupled mode",              // a state image with the key bus apart from a coupled fill
    "in SetApplication():",                // one co of every cd given to an application
    "open environment file failed!",       // a store of the environment before any has been saved
    "environment not stored: ",            // a store of the environment to a server that does not answer
    "atl_editor_requests.cpp line",        // an edit-list request that does not decode names its parser
    "Failed: CutCopyPasteSwap",            // an effect action on effects that do not allow it
    "illegal co=",                         // an effects device's fill that names a bank output with no key,
    "CoupleKey() \"FALSE\"",               // and the assertion that goes with it
    "CoupleFillList() \"FALSE\"",
    "TEMaster::copyEffect ERROR",
    // The scaler settings have numbers without a keyword below their last one.
    "Keyword not supported INSCALER_SETS",
    "Keyword not supported OUTSCALER_SETS",
    "  ...CD=0x4a CO=0xe0 KW=",
    "  ...CD=0x4b CO=0xe0 KW=",
};

// A store of the application to a server that does not answer or to an address that is no station's, or a
// load from one, fails on its first file; any other failure of a transfer is a finding.
bool IsTransferWithoutAServer(const std::string& entry)
{
    const bool transfer =
        entry.find("application store: ") != entry.npos || entry.find("application load: ") != entry.npos;
    return transfer && (entry.find(": Connection timed out") != entry.npos ||
                        entry.find(": Invalid argument") != entry.npos);
}

}  // namespace

const std::set<std::pair<std::uint16_t, std::uint8_t>> kStopsTheFrame = {
    {kSystemObject.Word(), static_cast<std::uint8_t>(SystemKeyword::Reset)},
    {kEnvironmentObject.Word(), static_cast<std::uint8_t>(EnvironmentKeyword::LoadEnvironment)},
};

bool ReadActs(const _TCmdDestObj address, int keyword)
{
    const bool memory =
        (address.cd < MAX_ME && address.co == kMemoCo) || (address.cd == CD_APP_MEMO && address.co == 0);
    return memory && keyword == static_cast<int>(MemoKeyword::SequenceObject);
}

bool IsAnswerToNonsense(const std::string& entry)
{
    return IsTransferWithoutAServer(entry) ||
           std::ranges::any_of(kAnswersToNonsense,
                               [&entry](std::string_view text) { return entry.find(text) != entry.npos; });
}

}  // namespace mixer::keyword_sweep
