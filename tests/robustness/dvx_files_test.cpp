// Mutated DVx effect files, made from what the store itself saved, in the effects folder where the store
// reads them, written there or brought by the file server in the folder's archive. They are read at a start
// and at a reload, when a channel plays or edits the effect, when the directory list and the effect
// information report it, when its name is rewritten in the file and when it is copied or moved. The store
// must refuse each file or take what it holds, a good effect must still play, and the state must stay sound
// enough for the next start.
#include "mixer/devices/dvx/dvx_channel.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "mixer/devices/dvx/dvx_effect.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/environment/environment_keywords.h"
#include "platform/io/console.h"
#include "support/fuzz.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>

namespace mixer {
namespace {

using namespace test;
using StoreKw = DVxCommonKeyword;

constexpr Target kPhase{kEnvironmentObject, EnvironmentKeyword::GenlockPhase};
constexpr std::uint8_t kFirstChannel = 0x10;
constexpr std::uint8_t kMutated = 7;
constexpr std::uint8_t kGood = 8;
constexpr std::uint8_t kCopy = 9;
constexpr std::uint8_t kSaved = 10;
const std::string kFolder = "/appdisk/app0/dvx/";
// The text header up to the line that names the format: a file that starts otherwise is not an effect file.
constexpr std::size_t kComparedHeader = 36;
// The effect number, a header of 80 bytes, five line headers of 16, and the more and has-file bytes.
constexpr std::size_t kInfoSize = 1 + 80 + 5 * 16 + 2;

// A refused file is reported by design, with a few entries at most.
constexpr std::size_t kMostEntriesForAFile = 6;

std::string EffectFile(std::uint8_t effect)
{
    return kFolder + os::format("effct%03u.dvx", effect);
}

// The effects archive of the file server with one member's contents replaced: each member is a 16-byte name,
// a time and a size, then the contents.
std::string WithMember(std::string archive, const std::string& name, const std::string& contents)
{
    constexpr std::size_t kSizeAt = 20;
    constexpr std::size_t kHeadSize = 24;
    const std::size_t head = archive.find(name + '\0');
    if (head == std::string::npos || head + kHeadSize > archive.size()) {
        ADD_FAILURE() << name << " is not in the archive";
        return archive;
    }
    std::uint32_t size = 0;
    std::memcpy(&size, archive.data() + head + kSizeAt, sizeof(size));
    const std::uint32_t newSize = static_cast<std::uint32_t>(contents.size());
    std::memcpy(archive.data() + head + kSizeAt, &newSize, sizeof(newSize));
    return archive.replace(head + kHeadSize, size, contents);
}

Target Store(StoreKw keyword)
{
    return {kDVxCd, kDVxCommonCo, keyword};
}

Target Channel(std::uint8_t co, DVxChannelKeyword keyword)
{
    return {kDVxCd, co, keyword};
}

class DVxFileDoorTest : public FrameTest
{
protected:
    // The work buffer with a group of channels, named and saved under `effect`.
    void SaveAs(std::uint8_t effect, const std::string& name, std::uint8_t group0, std::uint8_t group1)
    {
        panel->Set(Store(StoreKw::ArchitectureGroup), group0, group1, std::uint8_t{0}, std::uint8_t{0});
        panel->Set(Store(StoreKw::DVxEffectIdent), std::uint8_t{kDVxWorkBuffer}, name);
        panel->Set(Store(StoreKw::SaveDVxEffect), effect);
        RunFields(5);
    }

    // A reload by the keyword or the shell, which reads every file again in the load task.
    void Reload()
    {
        if (fuzz.OneIn(2)) {
            panel->Event(Store(StoreKw::ReloadAllDVxEffects));
        } else {
            Shell("DVxCommonReloadDVxEffects");
        }
        RunFields(6);
    }

    // The information answer of an effect, which must keep its size whatever the file held.
    Bytes Info(std::uint8_t effect)
    {
        const Bytes info = panel->Read<Bytes>(Store(StoreKw::GetDVxEffectInfo), effect);
        EXPECT_EQ(info.size(), kInfoSize) << "effect " << int{effect};
        return info;
    }

    std::string NameOf(std::uint8_t effect)
    {
        const Bytes answer = panel->Read<Bytes>(Store(StoreKw::DVxEffectIdent), effect);
        return answer.size() < 2 ? "?" : std::string(answer.begin() + 2, answer.end());
    }

    // The effect plays on the first channel, and the store says so.
    void ExpectPlays(std::uint8_t effect)
    {
        panel->Set(Store(StoreKw::LoadPlayDVxEffect), effect);
        RunFields(2);
        EXPECT_EQ(panel->Read<Bytes>(Channel(kFirstChannel, DVxChannelKeyword::ChannelMode)),
                  (Bytes{DVX_CHANNEL_PLAY, effect}));
        EXPECT_EQ(panel->Read(Channel(kFirstChannel, DVxChannelKeyword::EffectNo)), effect);
        EXPECT_EQ(panel->Read<Bytes>(Store(StoreKw::GetCurrentEffectNo)).at(0), effect);
    }

    // What a reload made of the mutated file: a file that does not start as an effect file loads as an empty
    // effect without file; any other is taken as far as it goes, with a name of at most 63 characters.
    void ExpectRefusedOrTaken(const std::string& plain, const std::string& valid)
    {
        const Bytes info = Info(kMutated);
        if (info.size() != kInfoSize) {
            return;
        }
        const bool effectFile = plain.compare(0, kComparedHeader, valid, 0, kComparedHeader) == 0;
        EXPECT_EQ(info.back(), effectFile ? 1 : 0) << "has a file";
        const std::string name = NameOf(kMutated);
        EXPECT_LE(name.size(), 63U);
        if (info.back() == 0) {
            EXPECT_EQ(name, "");
        }
        if (effectFile) {
            ExpectHeadersAsInTheFile(plain, info, name);
        }
    }

    // A file whose text header, header sizes and header counts are as written gives its name, its flags, and
    // the architecture and frame count of every line as they stand in it, whatever else it holds.
    static void ExpectHeadersAsInTheFile(const std::string& plain, const Bytes& info, const std::string& name)
    {
        constexpr std::size_t kTextEnd = 49;
        constexpr std::size_t kEffectHeaderAt = kTextEnd + 1 + 4;
        constexpr std::size_t kLineHeadersAt = kEffectHeaderAt + 80;
        constexpr std::size_t kLines = 5;
        const auto byte = [&plain](std::size_t at) { return static_cast<std::uint8_t>(plain[at]); };
        if (plain.size() < kLineHeadersAt + kLines * 16 || plain.find('\0', kComparedHeader) != kTextEnd ||
            byte(kEffectHeaderAt) != 80 || byte(kEffectHeaderAt + 76) != 4 ||
            byte(kEffectHeaderAt + 77) != 1) {
            return;
        }
        for (std::size_t line = 0; line < kLines; ++line) {
            if (byte(kLineHeadersAt + 16 * line) != 16 ||
                plain.compare(kLineHeadersAt + 16 * line + 1, 3, std::string(3, '\0')) != 0) {
                return;
            }
        }
        if (plain.compare(kEffectHeaderAt + 1, 3, std::string(3, '\0')) != 0) {
            return;
        }
        const std::string written(plain.data() + kEffectHeaderAt + 4,
                                  ::strnlen(plain.data() + kEffectHeaderAt + 4, 63));
        EXPECT_EQ(name, written);
        constexpr std::size_t kFlagsAt = 1 + 78;
        EXPECT_EQ(info[kFlagsAt] & 7, byte(kEffectHeaderAt + 78) & 7) << "flags";
        for (std::size_t line = 0; line < kLines; ++line) {
            const std::size_t inFile = kLineHeadersAt + 16 * line;
            const std::size_t inInfo = 1 + 80 + 16 * line;
            for (std::size_t at = 4; at < 16; ++at) {
                if (at >= 8 && at < 12) {
                    continue;  // reserved
                }
                const std::uint8_t expected = line == 4 && at < 8 ? 0 : byte(inFile + at);
                EXPECT_EQ(info[inInfo + at], expected) << "line " << line << " byte " << at;
            }
        }
    }

    void ClaimReports(const std::string& cause)
    {
        const std::vector<std::string> entries = TakeErrors();
        EXPECT_LE(entries.size(), kMostEntriesForAFile)
            << cause << " logged " << testing::PrintToString(entries);
    }

    Fuzz fuzz;
};

TEST_F(DVxFileDoorTest, MutatedEffectFilesAreRefusedOrTakenAtEveryReadAndAGoodEffectStillPlays)
{
    SaveAs(kMutated, "TUMBLE", 3, 3);
    SaveAs(kGood, "GOOD", 1, 0);
    const std::string valid = ReadFile(EffectFile(kMutated));
    const std::string plain = ReadGzipped(EffectFile(kMutated));
    ASSERT_GT(plain.size(), kComparedHeader);
    const std::string archive = TftpPeer().Get("/appfiles/dvx").value_or("");
    ASSERT_NE(archive.find("effct007.dvx"), std::string::npos);
    // The reader's and the writer's debug lines carry what the files hold.
    Shell("DebugOn \"DVXCOMMON\"");

    for (int round = 0; round < Fuzz::Rounds(16); ++round) {
        // Most mutations are packed again, so that they get past the stream and reach the fields.
        const bool packed = fuzz.OneIn(4);
        const std::string content = packed ? std::string() : fuzz.Mutate(plain);
        WriteGzipped(EffectFile(kMutated), content);
        if (packed) {
            WriteFile(EffectFile(kMutated), fuzz.Mutate(valid));
        }
        // Or, every fourth round, through the file server in the archive of the effects folder.
        if (round % 4 == 1) {
            const std::string file = ReadFile(EffectFile(kMutated));
            WriteFile(EffectFile(kMutated), valid);
            EXPECT_TRUE(TftpPeer().Put("/appfiles/dvx", WithMember(archive, "effct007.dvx", file)));
            EXPECT_EQ(ReadFile(EffectFile(kMutated)), file);
        }
        if (fuzz.OneIn(6)) {
            Restart();
        } else {
            Reload();
        }
        if (!packed) {
            ExpectRefusedOrTaken(content, plain);
        }

        // The directory list reports every effect that has a file, the mutated one among them.
        panel->Event(Store(StoreKw::InitDirectoryList), std::uint8_t{1});
        RunFields(4);

        // Played, edited into the work buffer and played from there, renamed in its file, and copied.
        panel->Set(Store(StoreKw::LoadPlayDVxEffect), kMutated);
        RunFields(2);
        panel->Set(Store(StoreKw::LoadEditDVxEffect), kMutated);
        panel->Set(Store(StoreKw::ReloadWorkBuffer));
        RunFields(2);
        if (fuzz.OneIn(3)) {
            panel->Set(Store(StoreKw::SaveDVxEffect), kSaved);  // what the edit took, written again
            RunFields(3);
        }
        // The name, the playback mode and the protection are each written into the file's header.
        switch (fuzz.Below(4)) {
        case 0:
            panel->Set(Store(StoreKw::DVxEffectIdent), kMutated, "RENAMED");
            break;
        case 1:
            panel->Set(Store(StoreKw::PlaybackMode), kMutated, static_cast<std::uint8_t>(fuzz.Below(3)));
            break;
        case 2:
            panel->Set(Store(StoreKw::DeleteProtect), kMutated, std::uint8_t{1});
            panel->Set(Store(StoreKw::DeleteProtect), kMutated, std::uint8_t{0});
            break;
        default:
            break;
        }
        RunFields(2);
        // The record takes a new value even where the file keeps the old one; the files are compared.
        Reload();
        const bool move = fuzz.OneIn(3);
        const Bytes before = Info(kMutated);
        panel->Set(Store(move ? StoreKw::MoveDVxEffect : StoreKw::CopyDVxEffect), kMutated, kCopy);
        RunFields(3);
        Reload();
        // The copy or the moved file reads as the effect read before.
        const Bytes after = Info(kCopy);
        if (before.size() == kInfoSize && after.size() == kInfoSize && before.back() == 1) {
            const auto differ = std::mismatch(before.begin() + 1, before.end(), after.begin() + 1);
            EXPECT_EQ(differ.first, before.end()) << "round " << round << (move ? " move" : " copy")
                                                  << " differs at " << (differ.first - before.begin()) << ": "
                                                  << int{*differ.first} << " " << int{*differ.second};
        }
        Info(kSaved);
        panel->Set(Store(StoreKw::LoadPlayDVxEffect), fuzz.OneIn(2) ? kCopy : kSaved);
        RunFields(2);
        EXPECT_THAT(Shell("ShowState \"DVXCOMMON\""), testing::HasSubstr("outputCrossbar"));

        ExpectPlays(kGood);
        EXPECT_EQ(NameOf(kGood), "GOOD");
        ClaimReports("a mutated effect file");
    }

    // The good file again: the effect plays as it was saved, before and after a start.
    WriteFile(EffectFile(kMutated), valid);
    Reload();
    EXPECT_EQ(NameOf(kMutated), "TUMBLE");
    ExpectPlays(kMutated);
    panel->Set(kPhase, I16(-66));
    EXPECT_EQ(ShellValue("CheckState"), CVideoState::GetInstance()->GetObjectCount());
    ClaimReports("the state check");
    RunSeconds(2);
    Restart();
    EXPECT_EQ(panel->Read<std::int16_t>(kPhase), -66);
    EXPECT_EQ(NameOf(kMutated), "TUMBLE");
    EXPECT_EQ(NameOf(kGood), "GOOD");
    ExpectPlays(kGood);
}

}  // namespace
}  // namespace mixer
