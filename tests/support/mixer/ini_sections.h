// A settings file of the frame ("appli.ini", "environ.ini") cut into its sections and keys, so that a test
// can put it back with keys or sections left out and compare what comes back key by key:
//
//     const IniFile file(Fetch());
//     for (const LeftOut& leftOut : LeftOutInTurn(file, FullPass())) {
//         Put(Without(file, leftOut));
//         EXPECT_THAT(NotAsPut(file, leftOut, IniFile(Fetch()).Keys(), fresh, LeftOutKeys::TakeTheirDefault),
//                     IsEmpty()) << leftOut.description;
//     }
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace test {

struct IniFile
{
    // A key owns its line and the lines that carry its value on; what lies between keys (the header, blank
    // lines) belongs to the section alone.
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
    using KeyName = std::pair<std::string, std::string>;  // section, key
    using KeyTexts = std::map<KeyName, std::string>;

    explicit IniFile(const std::string& text);

    // Each key's lines by section and key name.
    KeyTexts Keys() const;

    // The text with the lines of `key` in place of the key's own; empty `lines` leave the key out. A key that
    // the file does not have fails the test.
    std::string With(const KeyName& key, const std::string& lines) const;

    std::vector<Piece> pieces;
    std::vector<Section> sections;
};

// What one put leaves out: whole sections, and keys as section and key index.
struct LeftOut
{
    bool Omits(const IniFile::Piece& piece) const;
    bool Omits(const IniFile& file, const IniFile::KeyName& key) const;
    void Add(const IniFile& file, int section, int key);
    void AddSection(const IniFile& file, int section);

    std::set<int> sections;
    std::set<std::pair<int, int>> keys;
    std::string description;
};

std::string Without(const IniFile& file, const LeftOut& leftOut);

// Every key of every section, the headers kept.
LeftOut EveryKey(const IniFile& file);

// Each key and then each section left out in turn. One put leaves out one key, or one section, of as many
// sections as it can, so that no section loses two keys at once and no two sections of a kind go together.
// Numbered sections and keys of one kind share a name without its digits; unless `all`, only the first and
// the last of each kind are taken.
std::vector<LeftOut> LeftOutInTurn(const IniFile& file, bool all);

// Whether FRAME_LEFT_OUT_FULL=1 asks for every section and key rather than the first and last of each kind.
bool FullPass();

// What a key that a put leaves out may hold afterwards.
enum class LeftOutKeys
{
    TakeTheirDefault,  // as `fresh` has it: what a file without any key gives
    OrKeepTheirValue,  // or as before, for an object that keeps what a missing section of its own would set
};

// What `loaded` does not hold as a put of `file` without `leftOut` gives: each key that was put as it was
// put, and each that was left out as `leftOutKeys` says.
std::vector<std::string> NotAsPut(const IniFile& file, const LeftOut& leftOut,
                                  const IniFile::KeyTexts& loaded, const IniFile::KeyTexts& fresh,
                                  LeftOutKeys leftOutKeys);

// Each key whose lines differ between the two, with both.
std::vector<std::string> Changes(const IniFile::KeyTexts& before, const IniFile::KeyTexts& after);

}  // namespace test
