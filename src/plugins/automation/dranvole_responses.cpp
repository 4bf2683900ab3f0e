// What the switcher answers and feeds back, as blocks for the automation system.
#include "plugins/automation/dranvole.h"

#include <algorithm>

namespace automation {
namespace {

// The characters behind a length byte, as far as they are there.
ByteSpan CharactersOf(ByteSpan countedName)
{
    ByteReader reader(countedName);
    const std::size_t length = reader.U8();
    // A length of 8 with only 5 characters behind it yields those 5.
    return reader.Bytes(std::min(length, reader.Remaining()));
}

}  // namespace

void CDranvole::CallCommand(ByteSpan data)
{
    wire::CExtAutoCtrlMsg message;
    if (message.TakeMessage(data) != ceOk) {
        Trace(kDiagAny, "CDranvole::CallCommand: TakeMessage() failed.\n");
        return;
    }
    // One list for each name size, gathered across all segments of this message. Being local, no
    // list is carried over into the next message.
    NameResponses names;
    for (bool found = message.StepFirstSegment(); found; found = message.StepNextSegment()) {
        HandleSegmentFromHost(message.Segment(), names);
    }
    // Sends the lists that are only partly filled. One that filled up earlier is already complete,
    // and one never used was not opened, so IsListOpen passes over both.
    for (CMsgDranvole& response : names) {
        if (response.IsListOpen()) {
            SendNameResponse(response);
        }
    }
}

void CDranvole::HandleSegmentFromHost(wire::CExtAutoCtrlMsgSegment& segment, NameResponses& names)
{
    ByteSpan errorBytes;
    switch (const TCommandType type = segment.GetCommandType()) {
    case ceSystem:
    case ceStatus:
        break;
    case ceError:
        HandleErrorFromHost(segment.GetErrorCode(errorBytes));
        break;
    case ceNCSResponse:
        for (auto element = segment.GetFirstElement(); element; element = segment.GetNextElement()) {
            HandleResponseFromHost(segment.AddressOf(*element), element->data, names);
        }
        break;
    default:
        Trace(kDiagAny, "\n Dranvole::FromHost: unsupported command type (%02x)\n", type);
        break;
    }
}

void CDranvole::HandleErrorFromHost(TErrorCode code)
{
    // A failed init marks the link as down and asks for a new one at the port. Other error codes
    // have no effect.
    if (code == ceInitFailed) {
        m_linkUp = false;
        SendInitRequestToPort();
    }
}

void CDranvole::HandleResponseFromHost(Address address, ByteSpan value, NameResponses& names)
{
    // Only the first byte of the value is used, so an empty one must not get in here. Crosspoint
    // reports leave at once and can overtake names that are still being collected.
    if (const std::optional<Crosspoint> crosspoint = CrosspointAt(address); crosspoint && !value.empty()) {
        CMsgDranvole report;
        report.BuildReportCrossStatus(crosspoint->bus, crosspoint->subBus, value.front());
        MsgToPort(report.GetMsg());
    } else if (address.cd == kCdInputs && (address.kw == kKwShortName || address.kw == kKwLongName)) {
        const std::uint8_t size = address.kw == kKwShortName ? kShortNames : kLongNames;
        AddNameResponse(names[size], size, address.co, CharactersOf(value));
    } else {
        Trace(kDiagAny, "\nDranvole::FromHost: msg not supported (CD: %02x, CO: %02x, KW: %02x)\n",
              address.cd, address.co, address.kw);
    }
}

void CDranvole::AddNameResponse(CMsgDranvole& response, std::uint8_t size, std::uint8_t input, ByteSpan name)
{
    if (!response.IsListOpen()) {
        response.PrepareInputNameResponse(size);
    }
    // NoRoom comes with the last name that fits, so the list is sent now and the next name opens a
    // new one.
    if (response.BuildInputNameResponse(input, name) == FrameResult::NoRoom) {
        SendNameResponse(response);
    }
}

void CDranvole::SendNameResponse(CMsgDranvole& response)
{
    // Completing first fills in byte count and checksum, and also closes the list, so it is not
    // sent twice.
    response.CompleteInputNameResponse();
    MsgToPort(response.GetMsg());
}

}  // namespace automation
