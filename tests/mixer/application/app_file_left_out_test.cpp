// A panel may put back an application file that leaves keys out: each of them then takes the value of a new
// application. Whatever that gives must pass the checks of the next start, and must leave every other setting
// as the file has it. The table is the frame's own file: each key of each section is left out in turn, and
// each section once whole.
#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_set.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/system/system_keywords.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace mixer {
namespace {

constexpr const char* kAppliFile = "/appli/default/appli.ini";

// A file cut into its sections and keys. A key owns its line and the lines that carry its value on; what lies
// between keys (the header, blank lines) belongs to the section alone.
struct IniFile
{
    struct Piece
    {
        int section = -1;  // -1: before the first section
        int key = -1;      // -1: the section's own lines
        std::string text;
    };
    struct Section
    {
        std::string name;
        std::vector<std::string> keys;
    };

    explicit IniFile(const std::string& text)
    {
        static const std::regex keyLine("[A-Za-z_][A-Za-z0-9_]*[ \t]*=.*");
        static const std::regex headerLine("[ \t]*\\[([^\\]]*)\\].*");
        bool inKey = false;
        for (std::size_t begin = 0; begin < text.size();) {
            const std::size_t end = std::min(text.find('\n', begin), text.size() - 1) + 1;
            const std::string line = text.substr(begin, end - begin);
            const std::string bare = line.substr(0, line.find_first_of("\r\n"));
            begin = end;
            std::smatch match;
            if (std::regex_match(bare, match, headerLine)) {
                sections.push_back({match[1].str(), {}});
                pieces.push_back({static_cast<int>(sections.size()) - 1, -1, line});
                inKey = false;
            } else if (!sections.empty() && std::regex_match(bare, keyLine)) {
                Section& section = sections.back();
                section.keys.push_back(bare.substr(0, bare.find_first_of(" \t=")));
                pieces.push_back(
                    {static_cast<int>(sections.size()) - 1, static_cast<int>(section.keys.size()) - 1, line});
                inKey = true;
            } else if (inKey && bare.find_first_not_of(" \t") != std::string::npos) {
                pieces.back().text += line;
            } else {
                pieces.push_back({static_cast<int>(sections.size()) - 1, -1, line});
                inKey = false;
            }
        }
    }

    // Each key by section and key name.
    std::map<std::pair<std::string, std::string>, std::string> Keys() const
    {
        std::map<std::pair<std::string, std::string>, std::string> keys;
        for (const Piece& piece : pieces) {
            if (piece.key >= 0) {
                keys[{sections[piece.section].name, sections[piece.section].keys[piece.key]}] = piece.text;
            }
        }
        return keys;
    }

    std::vector<Piece> pieces;
    std::vector<Section> sections;
};

// What one put leaves out: whole sections, and keys as section and key index.
struct LeftOut
{
    std::set<int> sections;
    std::set<std::pair<int, int>> keys;
    std::string description;

    bool Omits(const IniFile::Piece& piece) const
    {
        return sections.contains(piece.section) || keys.contains({piece.section, piece.key});
    }
    bool Omits(const IniFile& file, const std::pair<std::string, std::string>& key) const
    {
        for (const int section : sections) {
            if (file.sections[section].name == key.first) {
                return true;
            }
        }
        for (const auto& [section, index] : keys) {
            if (file.sections[section].name == key.first &&
                file.sections[section].keys[index] == key.second) {
                return true;
            }
        }
        return false;
    }
    void Add(const IniFile& file, int section, int key)
    {
        keys.insert({section, key});
        description += " " + file.sections[section].name + "." + file.sections[section].keys[key];
    }
    void AddSection(const IniFile& file, int section)
    {
        sections.insert(section);
        description += " [" + file.sections[section].name + "]";
    }
};

std::string Without(const IniFile& file, const LeftOut& leftOut)
{
    std::string text;
    for (const IniFile::Piece& piece : file.pieces) {
        if (!leftOut.Omits(piece)) {
            text += piece.text;
        }
    }
    return text;
}

// Numbered sections and keys of one kind share a name without their digits.
std::string Kind(const std::string& name)
{
    std::string kind;
    std::ranges::copy_if(name, std::back_inserter(kind), [](char c) { return c < '0' || c > '9'; });
    return kind;
}

// Of each run of the same kind, all or only its first and last.
std::vector<int> Chosen(const std::vector<std::string>& names, bool all)
{
    std::map<std::string, std::vector<int>> runs;
    for (int i = 0; i < std::ssize(names); ++i) {
        runs[Kind(names[i])].push_back(i);
    }
    std::vector<int> chosen;
    for (const auto& [kind, run] : runs) {
        if (all) {
            chosen.insert(chosen.end(), run.begin(), run.end());
        } else {
            chosen.push_back(run.front());
            if (run.size() > 1) {
                chosen.push_back(run.back());
            }
        }
    }
    std::ranges::sort(chosen);
    return chosen;
}

// Each put leaves out one key, or one section, of as many sections as it can, so that no section loses two at
// once. By default only the first and the last of each run of sections and of keys are taken;
// FRAME_APPLIINI_FULL=1 takes all of them.
std::vector<LeftOut> Puts(const IniFile& file, bool all)
{
    std::vector<std::string> sectionNames;
    for (const IniFile::Section& section : file.sections) {
        sectionNames.push_back(section.name);
    }
    const std::vector<int> sections = Chosen(sectionNames, all);

    std::vector<LeftOut> puts;
    for (const int section : sections) {
        const std::vector<int> keys = Chosen(file.sections[section].keys, all);
        for (std::size_t round = 0; round < keys.size(); ++round) {
            if (round == puts.size()) {
                puts.emplace_back();
            }
            puts[round].Add(file, section, keys[round]);
        }
    }
    // A section once whole: in each put at most one of each kind.
    std::map<std::string, int> seen;
    const std::size_t first = puts.size();
    for (const int section : sections) {
        const std::size_t round = first + static_cast<std::size_t>(seen[Kind(file.sections[section].name)]++);
        if (round == puts.size()) {
            puts.emplace_back();
        }
        puts[round].AddSection(file, section);
    }
    return puts;
}

class AppFileLeftOutTest : public test::FrameTest
{
protected:
    // Moves every application setting that a keyword takes away from what a new application has, so that a
    // lost setting shows. The settings object, the application control and the system's objects are left:
    // their keywords rename, store, load and restart.
    void SetApplicationKeywords(const test::Bytes& value)
    {
        std::vector<test::Message> messages;
        Locked([&messages, &value] {
            for (CVideoObject* object : CDataBase::GetInstance()->VideoObjects()) {
                const _TCmdDestObj address = object->GetCmdDestObj();
                if (address.cd == kAppSettingsCd || address.cd == kAppControl.cd ||
                    address.cd == kSystemObject.cd) {
                    continue;
                }
                for (int keyword = 1; keyword <= object->GetLastKeyword(); ++keyword) {
                    if (object->KeywordType(keyword) == Setting::Application) {
                        messages.push_back(
                            {test::ArgClass::Absolute, {address, static_cast<std::uint8_t>(keyword)}, value});
                    }
                }
            }
        });
        std::printf("%zu application settings set\n", messages.size());
        for (std::size_t first = 0; first < messages.size(); first += 20) {
            panel->SendRun(
                {messages.begin() + static_cast<std::ptrdiff_t>(first),
                 messages.begin() + static_cast<std::ptrdiff_t>(std::min(first + 20, messages.size()))});
        }
        RunFields(2);
        // Values that a keyword refuses are reported as they are refused.
        TakeErrors();
    }

    std::string Fetch() { return test::TftpPeer().Get(kAppliFile).value_or(""); }
    bool Put(const std::string& file) { return test::TftpPeer().Put(kAppliFile, file); }

    // What the start after this put logs, and the keys that it changes.
    std::vector<std::string> StartChanges()
    {
        const IniFile before(Fetch());
        Restart();
        std::vector<std::string> changes = TakeErrors();
        const auto after = IniFile(Fetch()).Keys();
        for (const auto& [key, text] : before.Keys()) {
            const auto found = after.find(key);
            if (found == after.end() || found->second != text) {
                changes.push_back(key.first + "." + key.second + ": " + text + " -> " +
                                  (found == after.end() ? "gone" : found->second));
            }
        }
        return changes;
    }
};

TEST_F(AppFileLeftOutTest, AKeyOrSectionLeftOutOfAPutFilePassesTheStartsChecksAndChangesNothingElse)
{
    const char* full = std::getenv("FRAME_APPLIINI_FULL");
    const bool all = full != nullptr && std::string(full) == "1";
    Shell("global_LogDetailedCheckResults = 2");
    SetApplicationKeywords({1, 0, 1, 0});
    ASSERT_THAT(StartChanges(), testing::IsEmpty()) << "the settings as they were stored";
    const std::string stored = Fetch();
    const IniFile file(stored);
    ASSERT_GT(file.sections.size(), 400U);
    const auto storedKeys = file.Keys();

    // What a file without any key gives: the values of a new application.
    LeftOut everything{.description = " every key"};
    for (const IniFile::Piece& piece : file.pieces) {
        if (piece.key >= 0) {
            everything.keys.insert({piece.section, piece.key});
        }
    }
    std::vector<LeftOut> puts{everything};
    std::ranges::move(Puts(file, all), std::back_inserter(puts));
    std::printf("%zu puts, each of them followed by a start\n", puts.size());

    std::map<std::pair<std::string, std::string>, std::string> fresh;
    for (const LeftOut& leftOut : puts) {
        SCOPED_TRACE("left out:" + leftOut.description);
        ASSERT_TRUE(Put(Without(file, leftOut)));
        const std::vector<std::string> loadErrors = TakeErrors();
        EXPECT_THAT(loadErrors, testing::IsEmpty()) << "the put logged";
        const auto loaded = IniFile(Fetch()).Keys();
        if (fresh.empty()) {
            fresh = loaded;
        }
        for (const auto& [key, text] : storedKeys) {
            const auto found = loaded.find(key);
            ASSERT_NE(found, loaded.end()) << key.first << "." << key.second;
            if (!leftOut.Omits(file, key)) {
                EXPECT_EQ(found->second, text) << key.first << "." << key.second << " was in the file";
            } else {
                // An object that keeps its own section keeps its values when the section is missing.
                EXPECT_TRUE(found->second == fresh[key] || found->second == text)
                    << key.first << "." << key.second << " took " << found->second;
            }
        }
        EXPECT_THAT(StartChanges(), testing::IsEmpty()) << "the start after the put";
    }
    // Back as stored.
    ASSERT_TRUE(Put(stored));
    EXPECT_TRUE(Fetch() == stored);
}

}  // namespace
}  // namespace mixer
