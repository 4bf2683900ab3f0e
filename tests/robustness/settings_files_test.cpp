// Every value that a panel sets in the application or the environment travels in its settings file: moved
// away from its default, stored, put back over a frame whose settings went back to their defaults, and read,
// it is what was set. A value whose keyword has no row in the file's key table survives a restart all the
// same, since the records stay in battery-backed memory, and only a store and a load show it missing.
//
// Each pass moves every keyword of the kind to one value. A keyword whose read gives the same with that value
// as with the defaults proves nothing in that pass; the passes' values differ, so that each keyword is
// proved by one of them.
//
// A load starts the frame afresh, and with it every keyword's pending feedback: a keyword whose read answers
// the entry that the last set chose (a machine, a bus) answers the first entry after it. Such a keyword is
// compared only in the passes whose value chooses the first entry.
#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_set.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/application/settings/input_table.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/devices/audio_mixer/ext_esam2.h"
#include "mixer/devices/ext_aux_bus/ext_aux_bus.h"
#include "mixer/devices/external_dve/ext_dve.h"
#include "mixer/devices/pbus/ext_pbus.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/system/system_keywords.h"
#include "mixer/video/bank/me_misc_keywords.h"
#include "mixer/video/picture/scaler/scaler_state.h"
#include "mixer/video/sources/input_keywords.h"
#include "platform/board/memory.h"
#include "platform/kernel/lifecycle.h"
#include "platform/net/inet.h"
#include "support/mixer/every_setting.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/ini_sections.h"
#include "support/tftp_peer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace mixer {
namespace {

using test::ArgClass;
using test::Bytes;
using test::IniFile;
using test::Message;
using test::Target;
using testing::IsEmpty;

constexpr const char* kAppliFile = "/appli/default/appli.ini";
constexpr char kServerFolder[] = "C:\\show";
constexpr char kServerFile[] = "C:\\show\\environ.ini";
constexpr std::size_t kReadsToADatagram = 20;
// A read is answered with the next field at the latest.
constexpr int kFieldsToAnswer = 3;

using TargetKey = std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>;

TargetKey KeyOf(Target target)
{
    return {target.cd, target.co, target.keyword};
}

std::string Name(Target target)
{
    std::string name;
    test::FrameTest::Locked([&] {
        const auto* object = FindObject<CVideoObject>({target.cd, target.co});
        name = object != nullptr ? object->GetName() : "?";
    });
    return name + " (cd " + std::to_string(target.cd) + ", co " + std::to_string(target.co) + ") keyword " +
           std::to_string(target.keyword);
}

// The answers in hex, cut short where they are long.
std::string Hex(const std::vector<Bytes>& answers)
{
    constexpr std::size_t kShown = 24;
    std::string text;
    for (const Bytes& answer : answers) {
        text += text.empty() ? "" : " |";
        for (std::size_t i = 0; i < std::min(answer.size(), kShown); ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, " %02x", answer[i]);
            text += byte;
        }
        text += answer.size() > kShown ? " ..." : "";
        if (text.size() > 4 * kShown) {
            return text + " ...";
        }
    }
    return text;
}

// Values that no file keeps, each with the reason; the test leaves them out, and fails on any other value
// that does not come back.
struct NotKept
{
    bool (*covers)(Target target);
    const char* reason;
};

// A keyword whose read answers the entry that the last set chose, in the set's first `entryBytes` bytes.
struct ChosenEntry
{
    bool (*covers)(Target target);
    std::size_t entryBytes;
};

// Whether a pass of `value` chooses another entry than the first for the keyword.
bool ChoosesAnotherEntry(std::span<const ChosenEntry> chosen, Target target, const Bytes& value)
{
    return std::ranges::any_of(chosen, [&](const ChosenEntry& entry) {
        return entry.covers(target) &&
               std::any_of(value.begin(), value.begin() + std::min(entry.entryBytes, value.size()),
                           [](std::uint8_t byte) { return byte != 0; });
    });
}

bool Is(Target target, std::uint8_t cd, std::uint8_t co, auto... keywords)
{
    return target.cd == cd && target.co == co &&
           ((target.keyword == static_cast<std::uint8_t>(keywords)) || ...);
}

// The audio mixer answers a read of a source's name or channels only for the source that the read names:
// the first, which is the one that a pass whose value chooses the first entry sets.
Bytes ReadData(Target target)
{
    if (Is(target, kEsamAddress.cd, kEsamAddress.co, EsamKeyword::Name, EsamKeyword::AudioKanal)) {
        return {0};
    }
    return {};
}

// An external DVE answers each effect's name as the effect's index, the name's length and its characters.
Bytes WithoutWhatFollowsTheName(const Message& answer)
{
    const Target target = answer.target;
    Bytes value = answer.value;
    if ((target.co == 1 || target.co == 2) && Is(target, kExtDveCd, target.co, ExtDveKeyword::EffectIdent) &&
        value.size() >= 2) {
        value.resize(std::min<std::size_t>(value.size(), 2 + value[1]));
    }
    return value;
}

class SettingsFileTest : public test::FrameTest
{
protected:
    // Every keyword of the kind that a panel may set, but those that `skip` names.
    static std::vector<Target> Settable(Setting kind, const std::function<bool(Target)>& skip)
    {
        std::vector<Target> targets;
        Locked([&] {
            for (CVideoObject* object : CDataBase::GetInstance()->VideoObjects()) {
                for (int keyword = 1; keyword <= object->GetLastKeyword(); ++keyword) {
                    const Target target{object->GetCmdDestObj(), keyword};
                    if (object->KeywordType(keyword) == kind && !skip(target)) {
                        targets.push_back(target);
                    }
                }
            }
        });
        return targets;
    }

    // What each keyword answers to a read, a few reads to a datagram. An answer that carries a name with its
    // length byte is cut after the name: the bytes behind it are what an older, longer name left in the
    // field, and no panel reads them.
    std::map<TargetKey, std::vector<Bytes>> ReadEach(const std::vector<Target>& targets)
    {
        std::map<TargetKey, std::vector<Bytes>> answers;
        for (auto first = targets.begin(); first < targets.end();) {
            const auto last = first + std::min<std::ptrdiff_t>(kReadsToADatagram, targets.end() - first);
            std::vector<Message> reads;
            for (auto target = first; target < last; ++target) {
                reads.push_back({ArgClass::Read, *target, ReadData(*target)});
            }
            panel->Forget();
            panel->SendRun(reads);
            RunFields(kFieldsToAnswer);
            for (const Message& message : panel->Heard()) {
                if (message.argClass == ArgClass::Answer && !message.multicast) {
                    answers[KeyOf(message.target)].push_back(WithoutWhatFollowsTheName(message));
                }
            }
            first = last;
        }
        panel->Forget();
        return answers;
    }

    // The keywords whose value came back other than it was set, where it was set to other than the default.
    static std::vector<std::string> Lost(const std::vector<Target>& targets,
                                         const std::map<TargetKey, std::vector<Bytes>>& set,
                                         const std::map<TargetKey, std::vector<Bytes>>& defaults,
                                         const std::map<TargetKey, std::vector<Bytes>>& loaded)
    {
        const auto of = [](const std::map<TargetKey, std::vector<Bytes>>& answers, Target target) {
            const auto found = answers.find(KeyOf(target));
            return found == answers.end() ? std::vector<Bytes>{} : found->second;
        };
        std::vector<std::string> lost;
        for (const Target target : targets) {
            if (of(set, target) != of(defaults, target) && of(loaded, target) != of(set, target)) {
                lost.push_back(Name(target) + ": set " + Hex(of(set, target)) + ", loaded " +
                               Hex(of(loaded, target)));
            }
        }
        return lost;
    }

    // Passes of each value over every settable keyword: set, read, store the file, put back a file without
    // any key, read the defaults, put back the stored file, read again.
    template <typename Store, typename Load>
    void ExpectEveryValueToComeBack(Setting kind, const std::function<bool(Target)>& skip,
                                    std::span<const NotKept> notKept, std::span<const ChosenEntry> chosen,
                                    const std::vector<Bytes>& values, Store store, Load load)
    {
        std::vector<Target> every = Settable(kind, skip);
        std::erase_if(every, [notKept](Target target) {
            return std::ranges::any_of(notKept,
                                       [target](const NotKept& value) { return value.covers(target); });
        });
        ASSERT_GT(every.size(), 100U);
        std::set<TargetKey> proved;
        for (const Bytes& value : values) {
            SCOPED_TRACE(testing::PrintToString(value));
            std::vector<Target> targets = every;
            std::erase_if(targets, [&](Target target) { return ChoosesAnotherEntry(chosen, target, value); });
            test::SetEverySetting(*panel, kind, value, skip);
            TakeErrors();
            const auto set = ReadEach(targets);
            const std::string file = store();
            ASSERT_TRUE(load(test::Without(IniFile(file), test::EveryKey(IniFile(file)))));
            const auto defaults = ReadEach(targets);
            ASSERT_TRUE(load(file));
            const auto loaded = ReadEach(targets);
            EXPECT_THAT(Lost(targets, set, defaults, loaded), IsEmpty());
            for (const Target target : targets) {
                const auto found = set.find(KeyOf(target));
                if (found != set.end() && defaults.contains(KeyOf(target)) &&
                    defaults.at(KeyOf(target)) != found->second) {
                    proved.insert(KeyOf(target));
                }
            }
            EXPECT_THAT(TakeErrors(), IsEmpty());
        }
        std::printf("%zu of %zu keywords moved from their defaults and came back\n", proved.size(),
                    every.size());
    }
};

// The application's name, place, addresses and devices, the application control and the system's objects
// are left: their keywords rename, store, load and restart. So is the standard on the switcher's side of each
// scaler, which follows the system's standard.
bool NoApplicationValue(Target target)
{
    const bool switcherSide =
        target == Target{kInputScalerCd, target.co, ScalerKeyword::OutputVideoStandard} ||
        target == Target{kOutputScalerCd, target.co, ScalerKeyword::InputVideoStandard};
    const bool location =
        target.cd == kAppSettingsCd && target.keyword <= static_cast<int>(AppSettingsKeyword::AllocateDevice);
    return location || target.cd == kAppControl.cd || target.cd == kSystemObject.cd || switcherSide;
}

const NotKept kNotInTheApplicationFile[] = {
    {[](Target t) { return Is(t, kAppSettingsCd, t.co, AppSettingsKeyword::MerloMultiMixMode); },
     "the file holds MerloMultiMixMode, but a load, as every check of the settings, makes it 0"},
    {[](Target t) { return t.cd <= Cd::ME3 && Is(t, t.cd, kMeMiscCo, MeMiscKeyword::DskOptionEnable); },
     "a bank's DskOptionEnable is the application's global one, which the file keeps in [GlobalSettings]; "
     "every load puts it back into the banks, the program/preset bank the value and the others 0"},
    {[](Target t) {
         return (t.co == 0xF1 || t.co == 0xF2) && Is(t, Cd::Input, t.co, InputKeyword::VideoIdent,
                                                     InputKeyword::KeyCoupled, InputKeyword::LongVideoIdent);
     },
     "the links FLK1 and FLK2, which carry a bank's output to the crossbar, have no application index: they "
     "share the spare record of the input table, which the file leaves out"},
    {[](Target t) {
         return (t.cd == kInputScalerCd || t.cd == kOutputScalerCd) &&
                Is(t, t.cd, kScalerSetsCo, ScalerSetsKeyword::SettingDefault);
     },
     "SettingDefault is a command that resets one set of the scalers to its defaults; a read answers the "
     "number of the last set reset, which no file and no restart keeps (the sets are in the file)"},
};

// The audio mixer answers the entry of its tables that the last set chose.
const ChosenEntry kApplicationChosenEntries[] = {
    {[](Target t) {
         return Is(t, kEsamAddress.cd, kEsamAddress.co, EsamKeyword::Name, EsamKeyword::ExtAux,
                   EsamKeyword::Input, EsamKeyword::AudioKanal);
     },
     1},
};

TEST_F(SettingsFileTest, EveryApplicationValueComesBackThroughAStoreAndALoadOfTheApplicationFile)
{
    const auto store = [] { return test::TftpPeer().Get(kAppliFile).value_or(""); };
    const auto load = [this](const std::string& file) {
        if (!test::TftpPeer().Put(kAppliFile, file)) {
            return false;
        }
        Restart();
        return true;
    };
    // The last value is long enough for the two channel masks of an audio source.
    ExpectEveryValueToComeBack(Setting::Application, NoApplicationValue, kNotInTheApplicationFile,
                               kApplicationChosenEntries,
                               {{1, 0, 1, 0},
                                {2, 0, 2, 0},
                                {17, 0, 17, 0},
                                {255, 255, 0, 0},
                                {0, 1, 1, 0},
                                {0, 1, 2, 0, 0, 3, 0, 0, 0}},
                               store, load);
}

// The system object is left: its keywords reach the frame's addresses. Every start clears the preselection of
// HD for the automatic standard, whatever the file holds.
bool NoEnvironmentValue(Target target)
{
    return (target.cd == kSystemObject.cd && target.co == kSystemObject.co) ||
           target == Target{kEnvironmentObject, EnvironmentKeyword::AutoStandardPreselectIsHD};
}

const NotKept kNotInTheEnvironmentFile[] = {
    {[](Target t) {
         const bool keyData =
             InputContainsAmericanizeKeyData(t.co) &&
             Is(t, Cd::Input, t.co, InputKeyword::EnvKeyCoupled, InputKeyword::EnvKeyKnown,
                InputKeyword::EnvShapedVideo, InputKeyword::EnvClipHi, InputKeyword::EnvClipLo);
         return t.cd == Cd::Input && !IsExternalSource(t.co) && !keyData;
     },
     "the file keeps every setting of the inputs 1 to 96 only; of the frame's own sources it keeps the key "
     "data of those that carry a key, and nothing of the others"},
};

// The P-bus answers the machine, or the machine and its slot, and the external aux buses the bus.
const ChosenEntry kEnvironmentChosenEntries[] = {
    {[](Target t) { return Is(t, kPBusCd, 1, PBusKeyword::Machine, PBusKeyword::TriggerName); }, 1},
    {[](Target t) { return Is(t, kPBusCd, 1, PBusKeyword::Trigger); }, 2},
    {[](Target t) {
         return Is(t, kExtAuxBusSession.cd, kExtAuxBusSession.co, ExtAuxBusKeyword::Output,
                   ExtAuxBusKeyword::Level);
     },
     1},
};

TEST_F(SettingsFileTest, EveryEnvironmentValueComesBackThroughAStoreAndALoadOfTheEnvironmentFile)
{
    test::TftpPeer server;
    const auto transfer = [this](EnvironmentKeyword keyword) {
        panel->Event({kEnvironmentObject, keyword}, os::inet_addr("127.0.0.1"), kServerFolder);
    };
    const auto store = [&] {
        Locked([] { Trigger(SystemEvent::EnvironmentChanged); });
        // The file is written once the request has rested for a second.
        RunSeconds(1);
        RunFields(5);
        server.files.erase(kServerFile);
        transfer(EnvironmentKeyword::StoreEnvironment);
        RunUntil([&] { return server.files.contains(kServerFile); });
        return server.files[kServerFile];
    };
    // The load resets the frame, which then starts with the file. The records in battery-backed memory would
    // keep a value that the file lacks, so they are cleared first, as a new frame has them: only the file
    // brings a value back.
    const auto load = [&](const std::string& file) {
        server.files[kServerFile] = file;
        panel->Set({kWarningTarget, WarningKeyword::WarningDialogOn}, 1);
        transfer(EnvironmentKeyword::LoadEnvironment);
        if (!RunUntil(ResetRequested, 5000)) {
            return false;
        }
        os::platformReset();
        Shutdown();
        os::sysSRAMStateClear(0);
        Restart();
        return true;
    };
    ExpectEveryValueToComeBack(
        Setting::Environment, NoEnvironmentValue, kNotInTheEnvironmentFile, kEnvironmentChosenEntries,
        {{1, 1, 1, 1}, {2, 0, 2, 0}, {17, 0, 17, 0}, {255, 255, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 0}}, store,
        load);
}

}  // namespace
}  // namespace mixer
