// Finds the module descriptors in the bytes of a file, whatever its format. See module_descriptor.h for their
// form. The file may be fed in pieces of any size.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rse {

// A field that the descriptor does not have is empty.
struct sProtocolInfo
{
    bool operator==(const sProtocolInfo&) const = default;

    std::string configName;
    std::string protocolName;
    std::string protocolCepName;
    std::string protocolVersion;
    std::string creationDate;
};

struct ModuleDescriptor
{
    sProtocolInfo protocol;
    std::string appliDrvCepPro;
};

class DescriptorParser
{
public:
    void Feed(std::string_view bytes);

    // The last descriptor has been closed, and the rest of the file does not matter.
    bool IsDone() const { return m_state == State::Done; }

    // The complete ones, in file order.
    const std::vector<ModuleDescriptor>& Descriptors() const { return m_descriptors; }

private:
    enum class State
    {
        Marker,
        Fields,
        Done
    };

    static constexpr std::size_t kFields = 6;

    void ParseMagicKey(char byte);
    void ParseProtocol(char byte);
    void Complete(State next);

    State m_state = State::Marker;
    std::size_t m_matched = 0;  // characters of the marker
    std::array<std::string, kFields> m_fields;
    std::size_t m_field = 0;
    std::vector<ModuleDescriptor> m_descriptors;
};

}  // namespace rse
