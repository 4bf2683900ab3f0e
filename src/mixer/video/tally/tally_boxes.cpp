// What a tally object exchanges with serial tally boxes, through its two sessions.
#include "mixer/video/tally/tally.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/actuation/keyword_values.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/system/environment/environment_keywords.h"

#include <numeric>

namespace mixer {
namespace {

// Counted names.
constexpr char kControllerProtocol[] = "\6tq5162";
// The first byte is the length in octal: \11 is 9, the number of characters in the name after it.
// Whoever changes a name must change its count too.
constexpr char kTributaryProtocol[] = "\11tq5162emu";

// The first byte of a message in either direction. The numbers are part of the exchange with the
// boxes, so they must not be renumbered.
enum class BoxMessage : std::uint8_t
{
    Configuration = 2,
    Status = 3,
    BoxState = 6
};

// Goes out byte for byte as it lies in memory, so the order of the fields is the order on the
// line.
struct ConfigurationMessage
{
    struct Box
    {
        std::uint8_t port = 0;
        Le<std::uint32_t> addresses;
    };
    static constexpr std::size_t kBoxes = std::tuple_size_v<_TTallyEnv::Boxes>;

    BoxMessage type = BoxMessage::Configuration;
    std::uint8_t count = kBoxes;
    std::array<Box, kBoxes> boxes{};
};
// Two leading bytes and nine boxes of 1 + 4 bytes make 47. The check fails as soon as padding
// creeps in.
static_assert(Record<ConfigurationMessage> && sizeof(ConfigurationMessage) == 47);

// In a received status: the other bits of that colour can be trusted.
constexpr int kValidBit = 7;

// The seed of each received bit, unless the environment assigns another.
constexpr auto kSeedOfBit = [] {
    // Bits that no run covers keep seed 0, which is also the seed of aux 1. Bit 7 is one of them,
    // so whoever uses the table has to leave out kValidBit, as AssignInputTally does.
    std::array<int, kNumSerialTallyInBits> seeds{};
    const auto run = [&seeds](int firstBit, int lastBit, int firstSeed) {
        // lastBit is inclusive and iota's end is not, hence the + 1. For example, run(8, 22, 0)
        // gives bit 10 seed 2.
        std::iota(seeds.begin() + firstBit, seeds.begin() + lastBit + 1, firstSeed);
    };
    run(0, 6, 41);    // the banks' programs, and the clean feeds up to ME2
    run(8, 22, 0);    // aux 1 to 15
    run(23, 23, 48);  // the clean feed of ME3
    run(24, 26, 38);  // the external keyers
    run(27, 39, 15);  // aux 16 to 28
    return seeds;
}();

// The lowest bit of a byte comes first: bit 10 is bit 2 of byte 1. The caller keeps the bit within
// the status.
bool IsBitSet(ByteSpan status, int bit)
{
    return (status[bit / 8] >> bit % 8 & 1) != 0;
}

}  // namespace

// Although the method is const, the reference leads into the record that ptTallyEnv points at, so
// an assignment through it changes the environment itself.
std::uint8_t& CTally::PortOf(Side side) const
{
    return side == kController ? ptTallyEnv->controllerPort : ptTallyEnv->tributaryPort;
}

_TTallyEnv::Boxes& CTally::BoxesOf(Side side) const
{
    return side == kController ? ptTallyEnv->controllerBox : ptTallyEnv->tributaryBox;
}

// The sessions get a span on the port inside the current record, so ptTallyEnv has to point at the
// right record before this runs.
void CTally::InitSessions()
{
    const auto describe = [this](Side side, std::span<const char> protocol, TallyKeyword portKeyword) {
        InitSessionPointer(side, {.folder = "/tally/",
                                  .type = protocol,
                                  .ports = {&PortOf(side), 1},
                                  .portKeyword = portKeyword,
                                  .portCharacteristic = kPortRs485});
    };
    InitSession();
    describe(kController, kControllerProtocol, TallyKeyword::ControllerPort);
    describe(kTributary, kTributaryProtocol, TallyKeyword::TributaryPort);
}

// The name depends on the object and not on the side. The names are padded to ten characters, and
// co must be 0 to 4.
const char* CTally::GetMenuType(std::uint8_t /*side*/) const
{
    constexpr std::array<const char*, kTallyObjectCount> kNames{"Tallyovera", "Tally 1   ", "Tally 2   ",
                                                                "Tally 3   ", "Tally 4   "};
    return kNames[m_tCdCo.co];
}

// Since port refers to the environment record, its old value is saved before Handle can change it.
// A controller port that is being dialled is stored and announced, but its session stays as it is
// until an absolute set.
void CTally::HandlePort(CVideoObjectMsg& msg, Side side)
{
    std::uint8_t& port = PortOf(side);
    const std::uint8_t before = port;
    const auto selected = [&] {
        // The controller's port can be dialled past ports that others use; it starts with the final set.
        const bool takesEffect = side == kTributary || msg.argumentClass == AC_ABSOLUTE;
        if (takesEffect && port == 0) {
            StopSession(side);
        } else if (takesEffect) {
            StartSession(side, msg);
            // While a confirmation is pending the old port goes back into the record. Changing
            // from 3 to 5 thus leaves 3 there, and the comparison below announces nothing.
            port = IsConfirmPending() ? before : port;
        }
        if (port != before) {
            AnnounceEnvSettings(true);
        }
    };
    Handle(msg, Index{port, _TTallyEnv::kHighestPort}, {.after = selected});
}

void CTally::HandleBoxes(CVideoObjectMsg& msg, Side side)
{
    _TTallyEnv::Boxes& boxes = BoxesOf(side);
    if (msg.IsSet()) {
        ByteReader value = msg.Reader();
        std::uint8_t box = 0;
        m_pActuate->BIndex(box, value.U8(), msg.argumentClass, {0, static_cast<int>(boxes.size()) - 1});
        const std::uint32_t addresses = value.U32();
        // A message that is too short ends here, before the record is touched and without feedback
        // or answer.
        if (!value.Ok()) {
            return;
        }
        // The mask is stored in any case, but an unchanged one is neither announced nor sent to
        // the boxes again.
        if (std::exchange(boxes[box], addresses) != addresses) {
            AnnounceEnvSettings(true);
            ConfigurationToRSE(side);
        }
        MarkFeedback(msg);
    }
    Answer(msg, boxes);
}

void CTally::AnnounceEnvSettings(bool changed)
{
    Trigger(SystemEvent::EnvSettingsAnnounced, m_tCdCo, ptTallyEnv, kAllObjects);
    if (changed) {
        Trigger(SystemEvent::EnvironmentChanged);
    }
    // The shared count goes by objects, not ports, so it moves just when this object gains its
    // first port or loses its last. With the controller on 3, setting the tributary to 5 leaves
    // the count alone. It is brought up to date before ManageTally runs.
    const bool selected = PortOf(kController) != 0 || PortOf(kTributary) != 0;
    if (std::exchange(m_protocolSelected, selected) != selected) {
        s_shared.protocolSelectCount += selected ? 1 : -1;
        ManageTally();
    }
    public_TriggerTally = true;
}

void CTally::EnvUpdateSetting(_TCmdDestObj announcer, const _TMfEnvrnmEnvironment* environment)
{
    if (announcer != kEnvironmentObject) {
        return;
    }
    // The tables are shared by the five objects and have to be in place before AssignInputTally
    // below reads them.
    s_shared.serialTallyAssignmentActive = environment->serialTallyAssignActive != 0;
    s_shared.serialTallyAssignTab = environment->serialTallyAssignTab;
    s_shared.serialTallyInAssignmentActive = environment->serialTallyInAssignActive != 0;
    s_shared.serialTallyInAssignTab = environment->serialTallyInAssignTab;
    for (int colour = 0; colour < kNumTallyColors; ++colour) {
        // A valid status is kept from the last message, so it can be mapped again with the new
        // table without waiting for the boxes. Otherwise the external seeds are cleared and the
        // colour stays enabled for its other seeds.
        if (m_colours[colour].extReady) {
            AssignInputTally(colour);
        } else {
            TallyIn().tallyExtern[colour] = {};
            TallyIn().enable[colour] = true;
        }
    }
    public_TriggerTally = true;
}

void CTally::SessionInitCallback(std::uint8_t side)
{
    // The configuration goes out ahead of the first status, and to the new session alone, whereas
    // the status goes to both.
    ConfigurationToRSE(static_cast<Side>(side));
    TallyStatusToRSE();
}

void CTally::SessionMsgCallback(std::uint8_t /*side*/, const HapContent& message)
{
    ByteReader reader(message.data);
    const auto type = reader.Read<BoxMessage>();
    if (type == BoxMessage::Status) {
        TallyStatusFromRSE(reader);
    } else if (type == BoxMessage::BoxState) {
        BoxStateFromRSE(reader);
    }
}

void CTally::TallyStatusFromRSE(ByteReader& message)
{
    // Red and green arrive in this order and index the array directly; there is no yellow. A
    // message that is too short changes nothing.
    const auto received = message.Read<std::array<Status, 2>>();
    if (!message.Ok()) {
        return;
    }
    for (const int colour : {TALLY_TYPE_RED, TALLY_TYPE_GREEN}) {
        Colour& state = m_colours[colour];
        // The new status must be stored first, because AssignInputTally reads it from there. If
        // nothing changed, seeds and validity are still right.
        if (std::exchange(state.oldExtTallyInStatus, received[colour]) != received[colour]) {
            AssignInputTally(colour);
            state.extReady = IsBitSet(received[colour], kValidBit);
        }
    }
    ManageTally();
}

// Of the three boxes of a colour, the first has the inputs.
void CTally::BoxStateFromRSE(ByteReader& message)
{
    const auto states = message.Read<ByTallyColour<std::array<std::uint8_t, 3>>>();
    if (!message.Ok()) {
        return;
    }
    for (int colour = 0; colour < kNumTallyColors; ++colour) {
        m_colours[colour].boxConnected = states[colour].front();
    }
    ManageTally();
}

// Builds the external seeds afresh from the stored status, so that a bit that has gone off leaves
// no seed behind. Several bits may share a seed, and any of them sets it.
void CTally::AssignInputTally(int colour)
{
    TTallyIn::Seeds& seeds = TallyIn().tallyExtern[colour];
    seeds = {};
    for (int bit = 0; bit < kNumSerialTallyInBits; ++bit) {
        if (bit == kValidBit || !IsBitSet(m_colours[colour].oldExtTallyInStatus, bit)) {
            continue;
        }
        const int seed = s_shared.serialTallyInAssignmentActive
                             ? s_shared.serialTallyInAssignTab[colour][bit].Get()
                             : kSeedOfBit[bit];
        // A number from the environment's table that lies beyond the seeds leaves its bit without
        // effect.
        if (seed < kTallySeedCount) {
            seeds[seed] = 1;
        }
    }
}

void CTally::ConfigurationToRSE(Side side)
{
    ConfigurationMessage message;
    for (std::size_t box = 0; box < message.boxes.size(); ++box) {
        // The one port of the side is repeated for each of the nine boxes; only the address masks
        // differ.
        message.boxes[box] = {PortOf(side), BoxesOf(side)[box]};
    }
    SessionMsg(side, BytesOf(message));
}

void CTally::TallyStatusToRSE()
{
    // Building the status is skipped when neither session is ready. If one is, the same message is
    // handed to both.
    if (!SessionIsReady(kController) && !SessionIsReady(kTributary)) {
        return;
    }
    const struct
    {
        BoxMessage type;
        ByTallyColour<Status> status;
    } message{BoxMessage::Status,
              {StatusOf(TALLY_TYPE_RED), StatusOf(TALLY_TYPE_GREEN), StatusOf(TALLY_TYPE_YELLOW)}};
    SessionMsg(kController, BytesOf(message));
    SessionMsg(kTributary, BytesOf(message));
}

// Each output bit looks up the tally bit that it shows. With an assignment of 71 to bit 10, bit 2
// of byte 1 follows tally bit 71; without an assignment it follows tally bit 10.
CTally::Status CTally::StatusOf(int colour) const
{
    Status status{};
    for (int bit = 0; bit < kNumSerialTallyOutBits; ++bit) {
        const int shown =
            s_shared.serialTallyAssignmentActive ? s_shared.serialTallyAssignTab[colour][bit].Get() : bit;
        ASSERT_TEXT(shown < BIT_ARRAY_SIZE_TALLY_BIT,
                    "m_serialTallyAssignTab[color][i] < BIT_ARRAY_SIZE_TALLY_BIT");
        if (m_tally.tallyBits[colour][shown]) {
            status[bit / 8] |= 1 << bit % 8;
        }
    }
    return status;
}

}  // namespace mixer
