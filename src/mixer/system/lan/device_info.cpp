/*
 * Translates device descriptions between their stored form, readable type names and the byte
 * sequence of an announcement. The device type byte is the key: division by 16 gives the family,
 * and the remainder within the family selects the model name. Encoding and decoding must keep the
 * same field order, since the fields carry no tags. The generic type is not sent but derived again
 * on decoding.
 */
#include "mixer/system/lan/device_info.h"

#include <span>

namespace mixer {
namespace {

constexpr int kModelsPerFamily = 16;

// Connected address, attached address and application.
constexpr std::size_t kConnectionsSize = 9;

// The model number is the index, so the order is fixed: model 0 is the one ending in -4.
constexpr const char* kEboxNames[] = {"MF_JX48-4   ", "MF_JX48-1   ", "MF_JX48-2   ", "MF_JX48-3   "};
// The empty strings hold the places of models 9, 11 and 13. They count as known, so DeviceTypeName
// returns an empty text for them and not the family's fallback.
constexpr const char* kControlPanelNames[] = {"CP_JX48/32  ", "CP_JX48/24  ",
                                              "CP_JX57/32  ", "CP_JX57/24  ",
                                              "CP_JX41/32  ", "CP_JX41/24  ",
                                              "CP_JX13/32  ", "CP_JX13/24  ",
                                              "CP_JX13/28  ", "",
                                              "CP_Merlo1/16", "",
                                              "CP_RZT/16   ", "",
                                              "CP_Merlo2/24", "CP_Merlo3/32"};
constexpr const char* kSidePanelNames[] = {"SP_JX48     "};
constexpr const char* kSharedMemoryNames[] = {"SM_Master   ", "SM_RSE      "};
constexpr const char* kPLNames[] = {"MF_PL64-4   ", "MF_PL64-1   ", "MF_PL64-2   ", "MF_PL64-3   "};
constexpr const char* kPomrNames[] = {"MF_Pomr-4   ", "MF_Pomr-1   ", "MF_Pomr-2   ", "MF_Pomr-3   "};
constexpr const char* kSDNames[] = {"MF_MerloSD-4", "MF_MerloSD-1", "MF_MerloSD-2", "MF_MerloSD-3"};
constexpr const char* kHDNames[] = {"MF_MerloHD-4", "MF_MerloHD-1", "MF_MerloHD-2", "MF_MerloHD-3"};

struct Family
{
    GenericDeviceType type;
    std::span<const char* const> models;
    const char* otherModel;
};

constexpr Family theDevTypes[] = {
    {GenericDeviceType::Ebox, kEboxNames, "MF_Wuv??  "},
    {GenericDeviceType::ControlPanel, kControlPanelNames, "CP_????   "},
    {GenericDeviceType::SidePanel, kSidePanelNames, "SP_????   "},
    {GenericDeviceType::SharedMemory, kSharedMemoryNames, "SM_????   "},
    {GenericDeviceType::MainframePL, kPLNames, "MF_PL??   "},
    {GenericDeviceType::MainframePomr, kPomrNames, "MF_Pomr?? "},
    {GenericDeviceType::MainframeSD, kSDNames, "MF_QSD????"},
    {GenericDeviceType::MainframeHD, kHDNames, "MF_QHD????"},
};

template <typename T>
void Append(std::vector<std::uint8_t>& bytes, const T& value)
{
    for (const std::uint8_t byte : BytesOf(value)) {
        bytes.push_back(byte);
    }
}

}  // namespace

GenericDeviceType GenericTypeOf(std::uint8_t deviceType)
{
    const auto family = static_cast<GenericDeviceType>(deviceType / kModelsPerFamily);
    // Relies on MainframeHD having the highest number of the known families; a family added behind
    // it needs a new limit here.
    if (family > GenericDeviceType::MainframeHD) {
        return GenericDeviceType::Unknown;
    }
    // The control panels fill two nibbles, the second of which is the number of Unknown.
    return family == GenericDeviceType::Unknown ? GenericDeviceType::ControlPanel : family;
}

bool IsMainframe(GenericDeviceType type)
{
    // The range test needs the mainframe types from PL to HD to stay adjacent in the enumeration.
    return type == GenericDeviceType::Ebox ||
           (type >= GenericDeviceType::MainframePL && type <= GenericDeviceType::MainframeHD);
}

std::string TDEVICE_INFO::Name() const
{
    return std::string(ByteReader(BytesOf(name)).Text(name.size()));
}

void TDEVICE_INFO::SetName(std::string_view text)
{
    // The copy adds no terminator, so the zeros must be there first to end a short name and clear
    // the old one. A text longer than the field is cut and fills it without a terminator.
    name.fill('\0');
    text.copy(name.data(), name.size());
}

const char* DeviceTypeName(const TDEVICE_INFO& device)
{
    for (const Family& family : theDevTypes) {
        if (family.type == device.genericType) {
            // Unsigned arithmetic: a type byte below its family's start wraps to a huge number and
            // ends at the fallback name. So does a control panel from the second nibble, as its
            // model lies outside the 16 names.
            const std::size_t model =
                device.deviceType - kModelsPerFamily * static_cast<std::size_t>(family.type);
            return model < family.models.size() ? family.models[model] : family.otherModel;
        }
    }
    return "UNKNOWN   ";
}

std::vector<std::uint8_t> EncodeIdentity(const TDEVICE_INFO& device)
{
    const std::string name = device.Name();
    std::vector<std::uint8_t> value;
    Append(value, device.ethernetAddr);
    Append(value, device.ipAddr);
    Append(value, device.deviceType);
    // The length goes in front of the characters, without padding, because DecodeAnnouncement
    // reads a counted text.
    Append(value, static_cast<std::uint8_t>(name.size()));
    for (const char character : name) {
        Append(value, character);
    }
    return value;
}

std::vector<std::uint8_t> EncodeAnnouncement(const TDEVICE_INFO& device)
{
    std::vector<std::uint8_t> value = EncodeIdentity(device);
    Append(value, device.connected);
    Append(value, device.attached);
    Append(value, device.application);
    return value;
}

std::optional<TDEVICE_INFO> DecodeAnnouncement(ByteSpan value)
{
    ByteReader reader(value);
    TDEVICE_INFO device;
    device.ethernetAddr = reader.Read<EthernetAddress>();
    device.ipAddr = reader.U32();
    device.deviceType = reader.U8();
    device.genericType = GenericTypeOf(device.deviceType);
    device.SetName(reader.CountedText());
    // Only the identity part is mandatory, so validity is decided before the optional tail.
    if (!reader.Ok()) {
        return std::nullopt;
    }
    // The tail of 4 + 4 + 1 bytes is taken whole or not at all. Output of EncodeIdentity alone
    // therefore decodes too, with these three fields left at their initial values.
    if (reader.Remaining() >= kConnectionsSize) {
        device.connected = reader.U32();
        device.attached = reader.U32();
        device.application = reader.U8();
    }
    return device;
}

}  // namespace mixer
