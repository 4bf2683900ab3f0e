#include "framework/modules/descriptor_parser.h"

#include "framework/modules/module_descriptor.h"

#include <algorithm>

namespace rse {

namespace {

constexpr std::string_view magicKey = RSE_MODULE_MARKER;
constexpr char kEnd = '#';
constexpr char kAnother = '&';
constexpr std::size_t kMaxFieldLength = 99;

bool IsFieldCharacter(char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           std::string_view("/-_:. ").find(byte) != std::string_view::npos;
}

}  // namespace

void DescriptorParser::Feed(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size() && !IsDone(); ++i) {
        if (m_state == State::Fields) {
            ParseProtocol(bytes[i]);
            continue;
        }
        // Nearly all of a module is code, which is passed over at once.
        if (m_matched == 0) {
            i = bytes.find(magicKey.front(), i);
            if (i == std::string_view::npos) {
                return;
            }
        }
        ParseMagicKey(bytes[i]);
    }
}

// The byte that breaks a partial match does not begin a new one.
void DescriptorParser::ParseMagicKey(char byte)
{
    m_matched = byte == magicKey[m_matched] ? m_matched + 1 : 0;
    if (m_matched == magicKey.size()) {
        m_matched = 0;
        m_fields = {};
        m_field = 0;
        m_state = State::Fields;
    }
}

void DescriptorParser::ParseProtocol(char byte)
{
    const bool pastLastField = m_field == kFields;
    const bool afterFieldEnd = pastLastField || (m_field > 0 && m_fields[m_field].empty());
    if (afterFieldEnd && (byte == kEnd || byte == kAnother)) {
        Complete(byte == kEnd ? State::Done : State::Marker);
    } else if (pastLastField) {
        return;
    } else if (byte == kEnd) {
        ++m_field;
    } else if (IsFieldCharacter(byte) && m_fields[m_field].size() < kMaxFieldLength) {
        m_fields[m_field] += byte;
    } else {
        m_state = State::Marker;
    }
}

void DescriptorParser::Complete(State next)
{
    const auto& [configName, protocolName, cepName, version, date, driverCep] = m_fields;
    m_descriptors.push_back({{configName, protocolName, cepName, version, date}, driverCep});
    m_state = next;
}

}  // namespace rse
