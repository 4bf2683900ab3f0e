// The steps on the RAM recorder: its stills on either channel and keyed on ME1, its clips recorded, played,
// renamed, deleted and moved as files, its stills renamed, selected and moved as files, and the numbers of
// its channels and its store, by either operator and by both at once.
#include "show_sweep.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/devices/aux_panel/aux_cp_protocol.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "mixer/transport/vtr_keywords.h"
#include "mixer/video/keyer/key_keywords.h"

#include <cstring>

namespace mixer::show {
namespace {

Target RecorderChannel(int number, auto keyword)
{
    return {kRamRecCd, kRamRecFirstChannelCo + number - 1, keyword};
}

Target RecorderStore(RamRecCommonKeyword keyword)
{
    return {kRamRecCd, kRamRecCommonCo, keyword};
}

std::array<char, kRamRecNameSize> RecorderName(std::string_view text)
{
    std::array<char, kRamRecNameSize> name{};
    std::copy_n(text.begin(), std::min(text.size(), name.size() - 1), name.begin());
    return name;
}

std::string Picture(const std::string& file)
{
    return file.size() > 512 ? file.substr(512) : "";
}

std::uint16_t FileFrames(const std::string& file)
{
    const std::size_t at = file.find("numframes=");
    return at == std::string::npos ? 0 : static_cast<std::uint16_t>(std::atoi(file.c_str() + at + 10));
}

std::array<std::uint8_t, 4> BcdBytes(int hours, int minutes, int seconds, int frames)
{
    const auto bcd = [](int value) { return static_cast<std::uint8_t>(value / 10 << 4 | value % 10); };
    return {bcd(hours), bcd(minutes), bcd(seconds), bcd(frames)};
}

}  // namespace

struct RecorderCatalogue
{
    std::vector<Bytes> clips;   // clips 0 to 250, 44 bytes each
    std::vector<Bytes> stills;  // slots 0 to 99, 42 bytes each
    Bytes table;                // still numbers 0 to 99: fill slot and key slot, 16 bits each

    static std::string Name(const Bytes& entry)
    {
        const char* text = reinterpret_cast<const char*>(entry.data() + 2);
        return {text, ::strnlen(text, kRamRecNameSize)};
    }
    bool HasClip(std::size_t clip) const
    {
        return clip < clips.size() && (clips[clip][42] != 0 || clips[clip][43] != 0);
    }
    std::vector<std::uint16_t> Clips() const
    {
        std::vector<std::uint16_t> found;
        for (std::uint16_t clip = 1; clip <= kRamRecLastClip; ++clip) {
            if (HasClip(clip)) {
                found.push_back(clip);
            }
        }
        return found;
    }
    std::uint16_t Slot(std::size_t still, bool key = false) const
    {
        const std::size_t at = 4 * still + (key ? 2 : 0);
        return at + 1 < table.size() ? static_cast<std::uint16_t>(table[at] | table[at + 1] << 8) : 0xFFFF;
    }
    std::vector<std::uint16_t> Stills() const
    {
        std::vector<std::uint16_t> found;
        for (std::uint16_t still = 0; still <= kRamRecLastStill; ++still) {
            if (Slot(still) <= kRamRecLastStill) {
                found.push_back(still);
            }
        }
        return found;
    }
    bool Whole() const { return clips.size() == 251 && stills.size() == 100 && table.size() == 400; }
};

void ShowSweepRun::StillStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const auto channel = static_cast<std::uint8_t>(kRamRecFirstChannelCo + step.r[1] % 2);
    const auto still = U16(static_cast<int>(1 + step.r[2] % 4));
    Say("channel " + std::to_string(channel - kRamRecFirstChannelCo + 1) + " still " + std::to_string(still));
    switch (step.op) {
    case Op::StillRecord:
        who.Set(Target{kRamRecCd, channel, RamRecChannelKeyword::RecordStill}, still);
        break;
    case Op::StillLoad:
        who.Set(Target{kRamRecCd, channel, RamRecChannelKeyword::LoadStill}, still);
        break;
    case Op::StillDelete:
        who.Set(Target{kRamRecCd, channel, RamRecChannelKeyword::StillDelete}, still);
        break;
    case Op::StillKey:
        who.Set(Target{Cd::ME1, BankCo::Key1 + 1, KeyKeyword::FillSource},
                _TVideoInputNumber{static_cast<std::uint8_t>(step.r[3] % 2 == 0 ? IN_RAM_RECORDER_1 : 3)});
        break;
    default:
        break;
    }
    const bool memoriesStood = MemoriesStand();
    RunFields(1 + static_cast<int>(step.r[4] % 10));
    if (step.op != Op::StillRecord || (memoriesStood && MemoriesStand()) || !RecorderQuiet()) {
        return;
    }
    // A memory that runs loads its clips into the channels on its own; one that loads a channel in the field
    // of the record, before the recorder has taken it, displaces the record and the recorder records nothing
    // there. A still number that was to have its first picture then has no slot again, and a fill that never
    // came takes its key with it; a key that never came leaves the still without a key. Either way no slot
    // stays claimed without a picture.
    const RecorderCatalogue after = ReadCatalogue();
    if (!after.Whole()) {
        return;
    }
    for (const bool key : {false, true}) {
        const std::uint16_t slot = after.Slot(still, key);
        if (slot <= kRamRecLastStill && RecorderCatalogue::Name(after.stills[slot]).empty()) {
            Find("recorder", "still " + std::to_string(still) + (key ? "'s key" : "") +
                                 " was never recorded and still stands on slot " + std::to_string(slot));
            return;
        }
    }
}

// ---- The RAM recorder's clips and stills ----

// What the panels read of the recorder's catalogue: the clip and still entries, and which slots each
// still number holds.

RecorderCatalogue ShowSweepRun::ReadCatalogue()
{
    RecorderCatalogue catalogue;
    const auto split = [](const std::vector<Bytes>& parts, std::size_t size, std::vector<Bytes>& into) {
        for (const Bytes& part : parts) {
            for (std::size_t at = 0; at + size <= part.size(); at += size) {
                into.emplace_back(part.begin() + static_cast<std::ptrdiff_t>(at),
                                  part.begin() + static_cast<std::ptrdiff_t>(at + size));
            }
        }
    };
    split(panel->ReadAll(RecorderStore(RamRecCommonKeyword::ClipInfos)), 44, catalogue.clips);
    split(panel->ReadAll(RecorderStore(RamRecCommonKeyword::StillInfos)), 42, catalogue.stills);
    const std::vector<Bytes> table = panel->ReadAll(RecorderStore(RamRecCommonKeyword::RelatedStillTable));
    if (!table.empty()) {
        catalogue.table = table.front();
    }
    if (!catalogue.Whole()) {
        Find("recorder", "the catalogue did not come whole: " + std::to_string(catalogue.clips.size()) +
                             " clips, " + std::to_string(catalogue.stills.size()) + " stills, a table of " +
                             std::to_string(catalogue.table.size()) + " bytes");
    }
    return catalogue;
}

// Recordings of earlier steps (a still takes a few fields) end before a step looks at the catalogue.
bool ShowSweepRun::RecorderQuiet()
{
    for (int wait = 0; wait < 100; ++wait) {
        bool recording = false;
        for (int channel = 1; channel <= 4; ++channel) {
            const int state = ReadByte(RecorderChannel(channel, VtrKeyword::Tmc));
            recording = recording || state == 9 || state == 17 || state == 20;
        }
        if (!recording) {
            return true;
        }
        RunFields(2);
    }
    Find("recorder", "a recording did not end within 200 fields");
    return false;
}

// Every clip, slot and still number that the step did not name is as it was.
void ShowSweepRun::CheckCatalogueOutside(const RecorderCatalogue& before, const RecorderCatalogue& after,
                                         const std::set<int>& clips, const std::set<int>& slots,
                                         const std::set<int>& stills)
{
    if (!before.Whole() || !after.Whole()) {
        return;
    }
    for (std::size_t clip = 0; clip < before.clips.size(); ++clip) {
        if (!clips.contains(static_cast<int>(clip)) && before.clips[clip] != after.clips[clip]) {
            Find("outside the operation", "clip " + std::to_string(clip) + " (" +
                                              RecorderCatalogue::Name(before.clips[clip]) + ") became " +
                                              RecorderCatalogue::Name(after.clips[clip]) +
                                              ", which the step did not name");
        }
    }
    for (std::size_t slot = 0; slot < before.stills.size(); ++slot) {
        if (!slots.contains(static_cast<int>(slot)) && before.stills[slot] != after.stills[slot]) {
            Find("outside the operation", "still slot " + std::to_string(slot) + " (" +
                                              RecorderCatalogue::Name(before.stills[slot]) + ") became " +
                                              RecorderCatalogue::Name(after.stills[slot]) +
                                              ", which the step did not name");
        }
    }
    for (std::size_t still = 0; still <= kRamRecLastStill; ++still) {
        if (!stills.contains(static_cast<int>(still)) &&
            (before.Slot(still) != after.Slot(still) ||
             before.Slot(still, true) != after.Slot(still, true))) {
            Find("outside the operation",
                 "still " + std::to_string(still) + " moved from slot " + std::to_string(before.Slot(still)) +
                     " (key " + std::to_string(before.Slot(still, true)) + ") to " +
                     std::to_string(after.Slot(still)) + " (key " + std::to_string(after.Slot(still, true)) +
                     "), which the step did not name");
        }
    }
}

// Whether the memories of all banks stand. A memory that runs recalls the objects that it holds (the
// channels, the store's key modes, the effects) on its own.
bool ShowSweepRun::MemoriesStand()
{
    return std::ranges::all_of(kBanks,
                               [this](std::uint8_t bank) { return OperationMode(bank) == OP_MODE_STOP; });
}

// The last feedback of a keyword that the first operator heard is what a read of it answers now. A memory
// that runs (a sequence on any bank, a continue, a trigger) recalls the objects that it holds in any field,
// and so may change the value between the feedback and the read: only a feedback and a read
// between which every memory stood are compared. The memories are read first, so that whatever a memory
// that stopped just before did has been heard by then. A change in the field of the read is answered by the
// read at once and announced in that field or the next: a feedback that comes with the answer or just after
// it stands for the read as well.
void ShowSweepRun::CheckHeardIsRead(const Target& target, std::size_t compared)
{
    const auto lastHeard = [this, &target] {
        std::optional<Bytes> heard;
        for (const Message& message : panel->Heard(target)) {
            if (message.multicast) {
                heard = message.value;
            }
        }
        return heard;
    };
    if (!lastHeard()) {
        return;
    }
    const bool stood = MemoriesStand();
    const std::optional<Bytes> heard = lastHeard();
    const std::size_t heardBefore = panel->Heard(target).size();
    const std::vector<Bytes> answers = panel->ReadAll(target);
    if (answers.empty()) {
        Find("recorder", "no answer to a read of " + Hex(target.keyword));
        return;
    }
    const Bytes& read = answers.back();
    const auto same = [&read, compared](const Bytes& value) {
        const std::size_t size = std::min(compared, std::max(read.size(), value.size()));
        return value.size() >= size && read.size() >= size &&
               std::equal(read.begin(), read.begin() + size, value.begin());
    };
    if (same(*heard)) {
        return;
    }
    RunFields(2);
    const std::vector<Message> since = panel->Heard(target);
    for (std::size_t i = heardBefore; i < since.size(); ++i) {
        if (since[i].multicast && same(since[i].value)) {
            return;
        }
    }
    if (!stood || !MemoriesStand()) {
        return;
    }
    const auto bytes = [](const Bytes& value) {
        std::string text;
        for (const std::uint8_t byte : value) {
            text += (text.empty() ? "" : " ") + Hex(byte);
        }
        return text;
    };
    Find("feedback", "the panels heard keyword " + Hex(target.keyword) + " of " + Hex(target.cd) + "/" +
                         Hex(target.co) + " other than a read answers: heard " + bytes(*heard) + ", read " +
                         bytes(read));
}

test::TftpPeer& ShowSweepRun::Station(const Step& step)
{
    return step.r[0] % 2 == 0 ? *m_station : *m_secondStation;
}
TestPanel& ShowSweepRun::OtherOperator(const Step& step)
{
    return step.r[0] % 2 == 0 ? *m_second : *panel;
}

// The picture of a clip or still, as the operator's station fetches it.
std::optional<std::string> ShowSweepRun::FetchPicture(const Step& step, bool clip, std::uint16_t number)
{
    TestPanel& who = Operator(step);
    if (clip) {
        who.Set(RecorderStore(RamRecCommonKeyword::PixTransferReadClip), U16(number));
    } else {
        who.Set(RecorderStore(RamRecCommonKeyword::PixTransferReadStill), U16(number), std::uint8_t{1});
    }
    RunFields(2);
    std::optional<std::string> file = Station(step).Get("/pix/ramrec");
    if (!file || Picture(*file).empty()) {
        Find("recorder", std::string("the ") + (clip ? "clip " : "still ") + std::to_string(number) +
                             " that the catalogue lists gave no picture: " + Station(step).errorText);
        return std::nullopt;
    }
    return file;
}

void ShowSweepRun::ClipStep(const Step& step)
{
    if (!RecorderQuiet()) {
        return;
    }
    TestPanel& who = Operator(step);
    const int channel = 1 + static_cast<int>(step.r[1] % 4 == 0 ? step.r[1] / 4 % 4 : step.r[1] / 4 % 2);
    const RecorderCatalogue before = ReadCatalogue();
    const std::vector<std::uint16_t> clips = before.Clips();
    const std::uint16_t clip = clips.empty() ? 0 : clips[Pick(step.r[2], clips.size())];
    std::set<int> namedClips;
    std::set<int> namedSlots;
    std::set<int> namedStills;
    Say("channel " + std::to_string(channel));
    switch (step.op) {
    case Op::ClipRecord: {
        const int fields = 4 + static_cast<int>(step.r[3] % 40);
        const bool into = clip != 0 && step.r[4] % 4 == 0;
        Say((into ? "into clip " + std::to_string(clip) + " for " : "a new clip for ") +
            std::to_string(fields) + " fields");
        if (into) {
            who.Set(RecorderChannel(channel, RamRecChannelKeyword::RecordClip), U16(clip));
            namedClips.insert(clip);
        } else {
            who.Set(RecorderChannel(channel, VtrKeyword::Tmc), std::uint8_t{17});
        }
        RunFields(fields);
        who.Set(RecorderChannel(channel, VtrKeyword::Tmc), std::uint8_t{0});
        RunFields(6);
        RecorderQuiet();
        const RecorderCatalogue after = ReadCatalogue();
        for (const std::uint16_t made : after.Clips()) {
            if (before.HasClip(made)) {
                continue;
            }
            namedClips.insert(made);
            const std::string expected = "ramChan" + std::to_string(channel) + "Clip" + std::to_string(made);
            if (into || namedClips.size() > 1 || RecorderCatalogue::Name(after.clips[made]) != expected) {
                Find("recorder", "the recording made clip " + std::to_string(made) + " named " +
                                     RecorderCatalogue::Name(after.clips[made]));
            }
        }
        if (into && !after.HasClip(clip)) {
            Find("recorder", "clip " + std::to_string(clip) + " is gone after a recording into it");
        }
        CheckCatalogueOutside(before, after, namedClips, namedSlots, namedStills);
        return;
    }
    case Op::ClipPlay: {
        if (clip == 0 || clip > 99) {
            // Only clips 1 to 99 load; a step goes on from the clip that is loaded.
            Say("a step of the loaded clip");
            const Target load = RecorderChannel(channel, RamRecChannelKeyword::LoadClip);
            // A memory that runs meanwhile may recall the channel into still mode, or onto no clip where
            // the clip it stored is gone, but never onto a clip that the recorder does not hold.
            const bool stood = MemoriesStand();
            const std::uint16_t was = panel->Read<std::uint16_t>(load);
            who.Increment(load, U16(step.r[3] % 2 == 0 ? 1 : 0xFFFF));
            RunFields(2);
            // A step ends on a clip that the recorder holds, or leaves the channel as it was (in still mode,
            // or with no clip).
            const std::uint16_t loaded = panel->Read<std::uint16_t>(load);
            const bool recalled = !stood || !MemoriesStand();
            const bool noClip = loaded == 0 || loaded == kRamRecStillClip;
            if (loaded != was && !before.HasClip(loaded) && !(recalled && noClip)) {
                Find("recorder", "the step loaded clip " + std::to_string(loaded) + ", which is not there");
            }
            break;
        }
        Say("clip " + std::to_string(clip));
        // A memory that runs meanwhile may end and recall its own clip into the channel over the load.
        const bool stood = MemoriesStand();
        who.Set(RecorderChannel(channel, RamRecChannelKeyword::LoadClip), U16(clip));
        switch (step.r[3] % 4) {
        case 0:
            Say("play");
            who.Set(RecorderChannel(channel, VtrKeyword::Tmc), std::uint8_t{1});
            break;
        case 1:
            Say("goto");
            who.Set(RecorderChannel(channel, VtrKeyword::Goto), GotoTarget::Timecode,
                    BcdBytes(0, 0, 0, static_cast<int>(step.r[4] % 10)));
            break;
        case 2:
            Say("stop");
            who.Set(RecorderChannel(channel, VtrKeyword::Tmc), std::uint8_t{0});
            break;
        default:
            Say("pause");
            who.Set(RecorderChannel(channel, VtrKeyword::Tmc), std::uint8_t{10});
            break;
        }
        RunFields(2 + static_cast<int>(step.r[5] % 10));
        if (!stood || !MemoriesStand()) {
            break;
        }
        const int loaded =
            panel->Read<std::uint16_t>(RecorderChannel(channel, RamRecChannelKeyword::LoadClip));
        if (loaded != clip) {
            Find("recorder", "channel " + std::to_string(channel) + " answers clip " +
                                 std::to_string(loaded) + " after a load of clip " + std::to_string(clip));
        }
        CheckHeardIsRead(RecorderChannel(channel, RamRecChannelKeyword::LoadClip));
        break;
    }
    case Op::ClipRename: {
        if (clip == 0) {
            return;
        }
        const std::string name = "Clip" + std::to_string(step.r[3] % 1000);
        Say("clip " + std::to_string(clip) + " as " + name);
        who.Set(RecorderStore(RamRecCommonKeyword::RenameClip), U16(clip), name);
        RunFields(2);
        namedClips.insert(clip);
        const RecorderCatalogue after = ReadCatalogue();
        if (after.Whole() && RecorderCatalogue::Name(after.clips[clip]) != name) {
            Find("recorder", "clip " + std::to_string(clip) + " answers the name " +
                                 RecorderCatalogue::Name(after.clips[clip]) + " after its rename to " + name);
        }
        CheckCatalogueOutside(before, after, namedClips, namedSlots, namedStills);
        CheckHeardIsRead(RecorderStore(RamRecCommonKeyword::ClipInfo));
        return;
    }
    case Op::ClipDelete: {
        if (clip == 0) {
            return;
        }
        Say("clip " + std::to_string(clip));
        who.Set(RecorderStore(RamRecCommonKeyword::ClipDelete), U16(clip));
        RunFields(4);
        namedClips.insert(clip);
        const RecorderCatalogue after = ReadCatalogue();
        if (after.HasClip(clip)) {
            Find("recorder", "clip " + std::to_string(clip) + " is still listed after its delete");
        }
        // Also a memory that runs meanwhile does not recall a channel onto the deleted clip.
        for (int other = 1; other <= 4; ++other) {
            if (ReadByte(RecorderChannel(other, RamRecChannelKeyword::LoadClip)) == clip && clip <= 99) {
                Find("recorder", "channel " + std::to_string(other) + " still holds deleted clip " +
                                     std::to_string(clip));
            }
        }
        CheckCatalogueOutside(before, after, namedClips, namedSlots, namedStills);
        return;
    }
    case Op::ClipTransfer:
        ClipTransfer(step, before, clip);
        return;
    case Op::RecorderNumbers:
        RecorderNumbers(step, channel);
        break;
    default:
        return;
    }
    CheckCatalogueOutside(before, ReadCatalogue(), namedClips, namedSlots, namedStills);
}

// A clip fetched and put back as a new clip, by one operator, by both in the same field, or into a clip
// that the other operator deletes before the put.
void ShowSweepRun::ClipTransfer(const Step& step, const RecorderCatalogue& before, std::uint16_t clip)
{
    if (clip == 0) {
        return;
    }
    Say("clip " + std::to_string(clip));
    const std::optional<std::string> file = FetchPicture(step, true, clip);
    if (!file) {
        return;
    }
    const std::uint16_t frames = FileFrames(*file);
    TestPanel& who = Operator(step);
    TestPanel& other = OtherOperator(step);
    const std::string name = "Put" + std::to_string(step.r[3] % 1000);
    const int variant = static_cast<int>(step.r[4] % 4);
    who.Set(RecorderStore(RamRecCommonKeyword::PixTransferWriteClip), RecorderName(name), U16(frames));
    std::string otherName;
    if (variant == 1) {
        otherName = "Their" + std::to_string(step.r[5] % 1000);
        Say("both operators ask for a clip in the same field");
        other.Set(RecorderStore(RamRecCommonKeyword::PixTransferWriteClip), RecorderName(otherName),
                  U16(frames));
    }
    RunFields(4);
    const RecorderCatalogue made = ReadCatalogue();
    std::vector<std::uint16_t> fresh;
    for (const std::uint16_t found : made.Clips()) {
        if (!before.HasClip(found)) {
            fresh.push_back(found);
        }
    }
    std::set<int> namedClips(fresh.begin(), fresh.end());
    test::TftpPeer& station = Station(step);
    if (variant == 2 && !fresh.empty()) {
        Say("the other operator deletes clip " + std::to_string(fresh.front()) + " before the put");
        other.Set(RecorderStore(RamRecCommonKeyword::ClipDelete), U16(fresh.front()));
        RunFields(4);
        if (station.Put("/pix/ramrec", *file)) {
            Find("recorder", "a put into a clip that the other operator deleted went through");
        }
        RunFields(4);
        CheckCatalogueOutside(before, ReadCatalogue(), {}, {}, {});
        return;
    }
    const bool put = station.Put("/pix/ramrec", *file);
    RunFields(4);
    if (variant == 1) {
        test::TftpPeer& otherStation = &station == m_station.get() ? *m_secondStation : *m_station;
        // The recorder makes the clips in the order asked for; the second may not fit the memory.
        if (put && !otherStation.Put("/pix/ramrec", *file) && fresh.size() > 1) {
            Find("recorder", "the other operator's put was refused: " + otherStation.errorText);
        }
        if (fresh.size() < 2) {
            otherName.clear();
        }
        RunFields(4);
    }
    const RecorderCatalogue after = ReadCatalogue();
    CheckCatalogueOutside(before, after, namedClips, {}, {});
    if (!put) {
        // Only a clip that does not fit the free memory is not made.
        if (!fresh.empty() || station.errorText != "the recorder made no clip for writing") {
            Find("recorder",
                 "the put of clip " + std::to_string(clip) + " was refused: " + station.errorText);
        }
        return;
    }
    std::map<std::string, std::uint16_t> byName;
    for (const std::uint16_t found : fresh) {
        byName[RecorderCatalogue::Name(after.clips[found])] = found;
    }
    for (const std::string& wanted : {name, otherName}) {
        if (wanted.empty()) {
            continue;
        }
        const auto found = byName.find(wanted);
        if (found == byName.end()) {
            Find("recorder", "no new clip is named " + wanted + " after its put");
            continue;
        }
        const std::optional<std::string> back = FetchPicture(step, true, found->second);
        if (back && Picture(*back) != Picture(*file)) {
            Find("recorder", "clip " + std::to_string(found->second) + " gives other pictures than were put");
        }
    }
}

// The numbers of a channel and the store's key modes: what a set leaves, a read answers and the panels
// hear.
void ShowSweepRun::RecorderNumbers(const Step& step, int channel)
{
    TestPanel& who = Operator(step);
    const std::uint32_t value = step.r[3];
    struct Number
    {
        Target target;
        Bytes value;
    };
    std::vector<Number> numbers = {
        {RecorderChannel(channel, RamRecChannelKeyword::ReadOutStill), Pack(std::uint8_t(value % 4))},
        {RecorderChannel(channel, RamRecChannelKeyword::ReadOutPlay), Pack(std::uint8_t(value % 4))},
        {RecorderChannel(channel, RamRecChannelKeyword::PlayMode), Pack(std::uint8_t(value % 6))},
        {RecorderChannel(channel, RamRecChannelKeyword::PlayLoopCount), Pack(U16(1 + value % 9))},
        {RecorderChannel(channel, RamRecChannelKeyword::PlayOffset),
         Pack(BcdBytes(0, 0, static_cast<int>(value % 3), static_cast<int>(value / 3 % 25)))},
        {RecorderChannel(channel, RamRecChannelKeyword::RecordLen),
         Pack(BcdBytes(0, 0, 1 + static_cast<int>(value % 4), static_cast<int>(value / 4 % 25)))},
        {RecorderStore(value % 2 == 0 ? RamRecCommonKeyword::SetVideoKeyMode1
                                      : RamRecCommonKeyword::SetVideoKeyMode2),
         Pack(std::uint8_t(value / 2 % 3))},
    };
    const Number& number = numbers[Pick(step.r[4], numbers.size())];
    Say("keyword " + Hex(number.target.keyword) + " of " + Hex(number.target.co));
    // The channels and the store are among the objects that a bank's memory holds: a memory that runs when
    // the number is set (a dissolve, a timeline) may end meanwhile and recall its own record over it. Only a
    // set made and read while every memory stands is judged.
    const bool stood = MemoriesStand();
    who.SendRun({{ArgClass::Absolute, number.target, number.value}});
    RunFields(3);
    if (!stood || !MemoriesStand()) {
        return;
    }
    const std::vector<Bytes> answers = panel->ReadAll(number.target);
    if (answers.empty() || answers.front() != number.value) {
        Find("recorder", "keyword " + Hex(number.target.keyword) + " of " + Hex(number.target.co) +
                             " does not answer what was set");
    }
    CheckHeardIsRead(number.target);
}

void ShowSweepRun::StillStoreStep(const Step& step)
{
    if (!RecorderQuiet()) {
        return;
    }
    TestPanel& who = Operator(step);
    const RecorderCatalogue before = ReadCatalogue();
    const std::vector<std::uint16_t> stills = before.Stills();
    if (stills.empty()) {
        return;
    }
    const std::uint16_t still = stills[Pick(step.r[2], stills.size())];
    const std::uint16_t fill = before.Slot(still);
    const std::uint16_t key = before.Slot(still, true);
    std::set<int> slots = {fill};
    if (key <= kRamRecLastStill) {
        slots.insert(key);
    }
    std::set<int> numbers = {still};
    const std::string name = "Still" + std::to_string(step.r[3] % 1000);
    switch (step.op) {
    case Op::StillRename: {
        Say("still " + std::to_string(still) + " as " + name);
        who.Set(RecorderStore(RamRecCommonKeyword::RenameStill), U16(still), name);
        RunFields(2);
        const RecorderCatalogue after = ReadCatalogue();
        if (!after.Whole()) {
            return;
        }
        const bool taken = std::ranges::any_of(
            before.stills, [&name](const Bytes& entry) { return RecorderCatalogue::Name(entry) == name; });
        const std::string expected = taken ? RecorderCatalogue::Name(before.stills[fill]) : name;
        if (RecorderCatalogue::Name(after.stills[fill]) != expected) {
            Find("recorder", "still " + std::to_string(still) + " answers the name " +
                                 RecorderCatalogue::Name(after.stills[fill]) + " after its rename to " +
                                 name);
        }
        if (!taken && key <= kRamRecLastStill && RecorderCatalogue::Name(after.stills[key]) != name + "__k") {
            Find("recorder", "the key of still " + std::to_string(still) + " answers the name " +
                                 RecorderCatalogue::Name(after.stills[key]) + " after the rename to " + name);
        }
        CheckCatalogueOutside(before, after, {}, slots, numbers);
        return;
    }
    case Op::StillSelect: {
        Say("still " + std::to_string(still) + " for reading, and its slot's entry");
        who.Set(RecorderStore(RamRecCommonKeyword::PixTransferReadStill), U16(still), std::uint8_t{1});
        if (fill != 0) {
            who.Set(RecorderStore(RamRecCommonKeyword::StillInfo), U16(fill));
        }
        RunFields(2);
        const std::vector<Bytes> selected =
            panel->ReadAll(RecorderStore(RamRecCommonKeyword::PixTransferReadStill));
        if (step.r[0] % 2 == 0 &&
            (selected.empty() || selected.front() != Pack(U16(still), std::uint8_t{1}))) {
            Find("recorder", "the still selected for reading does not answer still " + std::to_string(still));
        }
        if (fill != 0) {
            const std::vector<Bytes> entry = panel->ReadAll(RecorderStore(RamRecCommonKeyword::StillInfo));
            if (entry.empty() || entry.front().size() < 42 ||
                !std::equal(before.stills[fill].begin(), before.stills[fill].end(), entry.front().begin())) {
                Find("recorder", "slot " + std::to_string(fill) + " answers another entry than the list");
            }
        }
        break;
    }
    case Op::StillTransfer: {
        Say("still " + std::to_string(still));
        const std::optional<std::string> file = FetchPicture(step, false, still);
        if (!file) {
            return;
        }
        const std::uint16_t target =
            step.r[4] % 3 == 0 ? still : static_cast<std::uint16_t>(step.r[5] % (kRamRecLastStill + 1));
        Say("put as still " + std::to_string(target) + " named " + name);
        numbers.insert(target);
        if (before.Slot(target) <= kRamRecLastStill) {
            slots.insert(before.Slot(target));
        }
        if (before.Slot(target, true) <= kRamRecLastStill) {
            slots.insert(before.Slot(target, true));
        }
        who.Set(RecorderStore(RamRecCommonKeyword::PixTransferWriteStill), RecorderName(name), U16(target));
        RunFields(2);
        const bool taken = std::ranges::any_of(
            before.stills, [&](const Bytes& entry) { return RecorderCatalogue::Name(entry) == name; });
        const bool put = Station(step).Put("/pix/ramrec", *file);
        RunFields(4);
        const RecorderCatalogue after = ReadCatalogue();
        // A put takes one free slot, the one that its still number names after it; a refused put takes none.
        std::vector<std::uint16_t> took;
        for (std::uint16_t slot = 0; slot <= kRamRecLastStill; ++slot) {
            if (after.Whole() && before.stills[slot] != after.stills[slot] && !slots.contains(slot)) {
                took.push_back(slot);
                if (before.stills[slot][2] != 0) {
                    Find("recorder", "the put took slot " + std::to_string(slot) + ", which held " +
                                         RecorderCatalogue::Name(before.stills[slot]));
                }
            }
        }
        if (took.size() > (put ? 1U : 0U) || (!took.empty() && after.Slot(target) != took.front())) {
            std::string list;
            for (const std::uint16_t slot : took) {
                list += " " + std::to_string(slot);
            }
            Find("recorder", std::string(put ? "the put" : "a refused put") + " of still " +
                                 std::to_string(target) + " changed the free slots" + list + "; still " +
                                 std::to_string(target) + " names slot " +
                                 std::to_string(after.Slot(target)));
        }
        slots.insert(took.begin(), took.end());
        CheckCatalogueOutside(before, after, {}, slots, numbers);
        if (!put) {
            if (!taken) {
                Find("recorder", "the put of still " + std::to_string(target) +
                                     " was refused: " + Station(step).errorText);
            }
            return;
        }
        if (after.Whole() && after.Slot(target) <= kRamRecLastStill &&
            RecorderCatalogue::Name(after.stills[after.Slot(target)]) != name) {
            Find("recorder", "still " + std::to_string(target) + " answers the name " +
                                 RecorderCatalogue::Name(after.stills[after.Slot(target)]) +
                                 " after its put as " + name);
        }
        const std::optional<std::string> back = FetchPicture(step, false, target);
        if (back && Picture(*back) != Picture(*file)) {
            Find("recorder", "still " + std::to_string(target) + " gives another picture than was put");
        }
        return;
    }
    default:
        return;
    }
    CheckCatalogueOutside(before, ReadCatalogue(), {}, {}, {});
}

}  // namespace mixer::show
