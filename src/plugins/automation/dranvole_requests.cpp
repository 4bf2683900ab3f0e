// What the automation system asks for, as messages to the switcher. A block that is malformed anywhere is
// dropped whole.
#include "plugins/automation/dranvole.h"

#include <algorithm>

namespace automation {
namespace {

constexpr std::uint8_t kAllInputs = 255;
constexpr std::uint8_t kModeSubscribe = 1;
constexpr std::uint8_t kDiagLevelErrorBlocks = 3;

wire::CGCMEnum::TCommandType UpdateType(std::uint8_t mode)
{
    // Any mode other than 1 counts as a release.
    return mode == kModeSubscribe ? wire::CGCMEnum::ceNCSRequestUpdate : wire::CGCMEnum::ceNCSReleaseUpdate;
}

std::uint8_t NameKeyword(std::uint8_t size)
{
    // Every size but 0 selects the long names. Only ConvertSetInputNamesToNCS refuses sizes above
    // 1.
    return size == kShortNames ? kKwShortName : kKwLongName;
}

}  // namespace

void CDranvole::CallProtocolMsgFromPort(const CMsgDranvole& block)
{
    // Type and code are dereferenced further down, so a block too short to hold them has to stop
    // here.
    if (block.GetMsg().size() < CMsgDranvole::kFramingSize) {
        Trace(kDiagAny, "Dranvole::CallProtocolMsgFromPort: GetMsg() failed\n");
        return;
    }
    const ByteReader data(block.GetData());
    bool converted = false;
    // Clears what an earlier block may have left behind: a conversion that fails halfway leaves
    // its segments in m_toHost, unsent.
    m_toHost.Release();
    switch (const Command command = CommandOf(*block.GetCmdType(), *block.GetCmdCode())) {
    case Command::Nop:
        Trace(kDiagSystemBlocks, "CallProtocolMsgFromPort: NOP received.\n");
        break;
    case Command::InitRequest:
        Trace(kDiagSystemBlocks, "CallProtocolMsgFromPort: InitRequest received.\n");
        OpenHostConnection();
        break;
    case Command::Block:
        Trace(kDiagSystemBlocks, "CallProtocolMsgFromPort: Block received.\n");
        converted = ConvertBlockMessageToNCS(data);
        break;
    case Command::Error:
        if (diagOut >= kDiagLevelErrorBlocks) {
            TraceBytes(kDiagAny, "CallProtocolMsgFromPort: Error received.\n (errMsg) ->", block.GetMsg());
        }
        break;
    default:
        converted = ConvertRequestToNCS(command, data, "CallProtocolMsgFromPort");
        break;
    }
    // The requests of one block travel together as the segments of a single message, so one bad
    // request holds back all of them.
    if (converted) {
        m_toHost.Send();
    }
}

bool CDranvole::ConvertBlockMessageToNCS(ByteReader requests)
{
    while (requests.Remaining() > 0) {
        // The length counts type, code and data but not itself. In 05 01 01 02 00 07 it is 5, and
        // the request is SwitchCross for bus 2, sub-bus 0, source 7. Each request gets its own
        // reader, so bytes it does not use cannot shift the next one.
        ByteReader request(requests.Bytes(requests.U8()));
        const std::uint8_t type = request.U8();
        const std::uint8_t code = request.U8();
        // A length of 0 or 1 has no room for type and code and fails here, which ends the
        // conversion of the whole block.
        if (!request.Ok() ||
            !ConvertRequestToNCS(CommandOf(type, code), request, "ConvertBlockMessageToNCS")) {
            return false;
        }
    }
    return true;
}

bool CDranvole::ConvertRequestToNCS(Command command, ByteReader data, const char* caller)
{
    switch (command) {
    case Command::SwitchCross:
        return ConvertSwitchCrosspointToNCS(data);
    case Command::RequestCrossStatusUpdate:
        return ConvertCrosspointUpdateRequestToNCS(data);
    case Command::InputNameRequest:
        return ConvertGetInputNamesToNCS(data);
    case Command::RequestInputNameUpdate:
        return ConvertInputNameUpdateRequestToNCS(data);
    case Command::SetInputNames:
        return ConvertSetInputNamesToNCS(data);
    default:
        break;
    }
    // Tells a wrong code within a known type from a type that has no requests. System commands
    // nested in a block end up here too, as does ReportCrossStatus, which is only ever sent to the
    // automation system.
    const CommandType type = TypeOf(command);
    if (type == CommandType::Crosspoint || type == CommandType::InputNames) {
        Trace(kDiagAny, "Dranvole::%s: unknown command (%02x)\n", caller, CodeOf(command));
    } else {
        Trace(kDiagAny, "Dranvole::%s: unknown command type (%02x)\n", caller, static_cast<unsigned>(type));
    }
    return false;
}

bool CDranvole::ConvertSwitchCrosspointToNCS(ByteReader data)
{
    const auto crosspoint = data.Read<Crosspoint>();
    const std::uint8_t source = data.U8();
    // The fields are read first and Ok() is asked once for all of them; the values are used only
    // if it holds.
    return data.Ok() && AddCrosspointSegment(ceNCSCommand, crosspoint, BytesOf(source));
}

bool CDranvole::ConvertCrosspointUpdateRequestToNCS(ByteReader data)
{
    const auto crosspoint = data.Read<Crosspoint>();
    const std::uint8_t mode = data.U8();
    return data.Ok() && AddCrosspointSegment(UpdateType(mode), crosspoint);
}

bool CDranvole::AddCrosspointSegment(TCommandType type, Crosspoint crosspoint, ByteSpan value)
{
    // A crosspoint without an address refuses the request. The list fixes cd and co, and kw
    // numbers its one element; update requests pass no value.
    const std::optional<Address> address = AddressOf(crosspoint);
    return address && m_toHost.NewElementList(type, ceCdCo, address->cd, address->co, ceStandard) == ceOk &&
           m_toHost.AddElement(address->kw, value) == ceOk && m_toHost.CompleteSegment() == ceOk;
}

bool CDranvole::ConvertGetInputNamesToNCS(ByteReader data)
{
    const auto [first, count, size] = data.Read<std::array<std::uint8_t, 3>>();
    return data.Ok() && AddNameRequests(ceNCSSingleRequest, first, count, size);
}

bool CDranvole::ConvertInputNameUpdateRequestToNCS(ByteReader data)
{
    const auto [first, count, size, mode] = data.Read<std::array<std::uint8_t, 4>>();
    return data.Ok() && AddNameRequests(UpdateType(mode), first, count, size);
}

// One segment for each group of inputs that the range touches.
bool CDranvole::AddNameRequests(TCommandType type, std::uint8_t first, std::uint8_t count, std::uint8_t size)
{
    // First 16 with count 8 gives 16 to 23, while count 255 means every input, whatever first
    // says. The sum is not cut to a byte: first 250 with count 10 ends at 259 and is trimmed to
    // the group's end below. Count 0 ends before it starts, touches no group and still succeeds.
    const InputRange wanted =
        count == kAllInputs ? InputRange{0, UINT8_MAX} : InputRange{first, first + count - 1};
    for (const InputRange& group : kInputGroups) {
        const int from = std::max(wanted.first, group.first);
        const int to = std::min(wanted.last, group.last);
        if (from > to) {
            continue;
        }
        // Here the list fixes cd and kw, and the elements are the input numbers, the other way
        // round from the crosspoints.
        if (m_toHost.NewElementList(type, ceCdKw, kCdInputs, NameKeyword(size), ceRange) != ceOk ||
            m_toHost.Segment().AddElementRange(static_cast<std::uint8_t>(from),
                                               static_cast<std::uint8_t>(to)) != ceOk ||
            m_toHost.CompleteSegment() != ceOk) {
            return false;
        }
    }
    return true;
}

bool CDranvole::ConvertSetInputNamesToNCS(ByteReader data)
{
    const std::uint8_t size = data.U8();
    const std::uint8_t count = data.U8();
    const std::size_t width = NameWidth(size);
    // Each entry is an input number and a name of fixed width, so 3 short names need 3 * (1 + 4) =
    // 15 bytes. With this settled before the list is opened, the loop cannot run out of data.
    if (!data.Ok() || size > kLongNames || data.Remaining() < count * (1 + width) ||
        m_toHost.NewElementList(ceNCSCommand, ceCdKw, kCdInputs, NameKeyword(size), ceStandard) != ceOk) {
        return false;
    }
    for (int entry = 0; entry < count; ++entry) {
        // Read in a statement of its own, because C++ does not fix the order in which function
        // arguments are evaluated and the name must be read after the number.
        const std::uint8_t input = data.U8();
        // The host's names carry their length in front: a short CAM1 becomes 4, C, A, M, 1.
        if (m_toHost.AddElement(input, Compose(width, data.Bytes(width))) != ceOk) {
            Trace(kDiagAny, "CDranvole::ConvertSetInputNamesToNCS: message too long (names lost!)\n");
            // The names added so far are kept: the segment is still completed and sent.
            break;
        }
    }
    return m_toHost.CompleteSegment() == ceOk;
}

}  // namespace automation
