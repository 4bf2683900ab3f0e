/*
 * Cuts the text of a settings file into pieces whose texts, joined in order, give it back byte for
 * byte. The pieces refer to sections and keys by index, so the two vectors belong together.
 * LeftOutInTurn plans which indexes each put drops, Without joins the pieces that remain, and
 * NotAsPut compares what was loaded by name, as another file has indexes of its own.
 */
#include "support/mixer/ini_sections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <regex>

namespace test {
namespace {

// Drops digits wherever they stand, so "Key12" and "Key3" are both of kind "Key".
std::string Kind(const std::string& name)
{
    std::string kind;
    std::ranges::copy_if(name, std::back_inserter(kind), [](char c) { return c < '0' || c > '9'; });
    return kind;
}

// Of each kind, all or only the first and the last, in the order of the file.
std::vector<int> Chosen(const std::vector<std::string>& names, bool all)
{
    // Grouping by kind loses the file's order, which the sort at the end restores. Names A1, B,
    // A2, A3 give 0, 1 and 3, or all four indexes with `all`.
    std::map<std::string, std::vector<int>> kinds;
    for (int i = 0; i < std::ssize(names); ++i) {
        kinds[Kind(names[i])].push_back(i);
    }
    std::vector<int> chosen;
    for (const auto& [kind, indexes] : kinds) {
        if (all) {
            chosen.insert(chosen.end(), indexes.begin(), indexes.end());
        } else {
            chosen.push_back(indexes.front());
            if (indexes.size() > 1) {
                chosen.push_back(indexes.back());
            }
        }
    }
    std::ranges::sort(chosen);
    return chosen;
}

LeftOut& Round(std::vector<LeftOut>& puts, std::size_t round)
{
    // Grows by one entry at most, so `round` may not exceed the current size. The returned
    // reference is good only until the next growth.
    if (round == puts.size()) {
        puts.emplace_back();
    }
    return puts[round];
}

std::string Named(const IniFile::KeyName& key)
{
    return key.first + "." + key.second;
}

}  // namespace

IniFile::IniFile(const std::string& text)
{
    static const std::regex keyLine("[A-Za-z_][A-Za-z0-9_/]*[ \t]*=.*");
    static const std::regex headerLine("[ \t]*\\[([^\\]]*)\\].*");
    bool inKey = false;
    for (std::size_t begin = 0; begin < text.size();) {
        // Without a last newline find gives npos, and the min then makes `end` the size of the
        // text. Empty text never enters the loop, so size() - 1 cannot wrap.
        const std::size_t end = std::min(text.find('\n', begin), text.size() - 1) + 1;
        const std::string line = text.substr(begin, end - begin);
        const std::string bare = line.substr(0, line.find_first_of("\r\n"));
        begin = end;
        // Taken before a header adds its section, hence the + 1 below; it is -1 until the first
        // header.
        const int section = static_cast<int>(sections.size()) - 1;
        std::smatch match;
        if (std::regex_match(bare, match, headerLine)) {
            sections.push_back({match[1].str(), {}});
            pieces.push_back({section + 1, -1, line});
            inKey = false;
        } else if (section >= 0 && std::regex_match(bare, keyLine)) {
            std::vector<std::string>& keys = sections.back().keys;
            keys.push_back(bare.substr(0, bare.find_first_of(" \t=")));
            pieces.push_back({section, static_cast<int>(keys.size()) - 1, line});
            inKey = true;
        } else if (inKey && bare.find_first_not_of(" \t") != std::string::npos) {
            // inKey holds only while the last piece is a key's, so the line joins that key. A
            // blank line ends the key, and indented text after it goes to the section.
            pieces.back().text += line;
        } else {
            pieces.push_back({section, -1, line});
            inKey = false;
        }
    }
}

IniFile::KeyTexts IniFile::Keys() const
{
    KeyTexts keys;
    for (const Piece& piece : pieces) {
        if (piece.key >= 0) {
            // A key that occurs twice keeps its last text here, whereas With replaces each
            // occurrence.
            keys[{sections[piece.section].name, sections[piece.section].keys[piece.key]}] = piece.text;
        }
    }
    return keys;
}

std::string IniFile::With(const KeyName& key, const std::string& lines) const
{
    std::string text;
    bool found = false;
    for (const Piece& piece : pieces) {
        const bool isKey = piece.key >= 0 && sections[piece.section].name == key.first &&
                           sections[piece.section].keys[piece.key] == key.second;
        text += isKey ? lines : piece.text;
        found |= isKey;
    }
    if (!found) {
        ADD_FAILURE() << "the file has no key " << Named(key);
    }
    return text;
}

bool LeftOut::Omits(const IniFile::Piece& piece) const
{
    // Headers and blank lines have key -1, which EveryKey and LeftOutInTurn never put in `keys`,
    // so they go only with their whole section.
    return sections.contains(piece.section) || keys.contains({piece.section, piece.key});
}

bool LeftOut::Omits(const IniFile& file, const IniFile::KeyName& key) const
{
    const auto named = [&file, &key](int section) { return file.sections[section].name == key.first; };
    return std::ranges::any_of(sections, named) ||
           std::ranges::any_of(keys, [&file, &key, &named](const std::pair<int, int>& place) {
               return named(place.first) && file.sections[place.first].keys[place.second] == key.second;
           });
}

void LeftOut::Add(const IniFile& file, int section, int key)
{
    keys.insert({section, key});
    description += " " + file.sections[section].name + "." + file.sections[section].keys[key];
}

void LeftOut::AddSection(const IniFile& file, int section)
{
    sections.insert(section);
    description += " [" + file.sections[section].name + "]";
}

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

LeftOut EveryKey(const IniFile& file)
{
    LeftOut leftOut{.description = " every key"};
    for (const IniFile::Piece& piece : file.pieces) {
        if (piece.key >= 0) {
            leftOut.keys.insert({piece.section, piece.key});
        }
    }
    return leftOut;
}

std::vector<LeftOut> LeftOutInTurn(const IniFile& file, bool all)
{
    std::vector<std::string> names;
    for (const IniFile::Section& section : file.sections) {
        names.push_back(section.name);
    }
    const std::vector<int> sections = Chosen(names, all);

    std::vector<LeftOut> puts;
    for (const int section : sections) {
        const std::vector<int> keys = Chosen(file.sections[section].keys, all);
        // The nth chosen key of each section goes into put n, so there are as many key puts as the
        // largest choice has keys.
        for (std::size_t round = 0; round < keys.size(); ++round) {
            Round(puts, round).Add(file, section, keys[round]);
        }
    }
    std::map<std::string, std::size_t> seen;
    // Section puts follow the key puts, counted per kind: of Key1, Key3 and Wipe, the first drops
    // Key1 and Wipe, the second Key3. Each count rises by one, so Round is never asked to skip an
    // entry.
    const std::size_t first = puts.size();
    for (const int section : sections) {
        Round(puts, first + seen[Kind(file.sections[section].name)]++).AddSection(file, section);
    }
    return puts;
}

bool FullPass()
{
    const char* full = std::getenv("FRAME_LEFT_OUT_FULL");
    return full != nullptr && std::string(full) == "1";
}

std::vector<std::string> NotAsPut(const IniFile& file, const LeftOut& leftOut,
                                  const IniFile::KeyTexts& loaded, const IniFile::KeyTexts& fresh,
                                  LeftOutKeys leftOutKeys)
{
    std::vector<std::string> wrong;
    for (const auto& [key, text] : file.Keys()) {
        const auto found = loaded.find(key);
        if (found == loaded.end()) {
            wrong.push_back(Named(key) + " is gone");
            continue;
        }
        if (!leftOut.Omits(file, key)) {
            if (found->second != text) {
                wrong.push_back(Named(key) + " was put as " + text + " and is " + found->second);
            }
            continue;
        }
        // A key that `fresh` lacks has no default to match, so it passes only by keeping its old
        // text under OrKeepTheirValue.
        const auto cleared = fresh.find(key);
        const bool isDefault = cleared != fresh.end() && found->second == cleared->second;
        const bool kept = leftOutKeys == LeftOutKeys::OrKeepTheirValue && found->second == text;
        if (!isDefault && !kept) {
            wrong.push_back(Named(key) + " was left out and is " + found->second);
        }
    }
    return wrong;
}

std::vector<std::string> Changes(const IniFile::KeyTexts& before, const IniFile::KeyTexts& after)
{
    std::vector<std::string> changes;
    // Goes through `before` only, so a key that just `after` has is not reported.
    for (const auto& [key, text] : before) {
        const auto found = after.find(key);
        if (found == after.end() || found->second != text) {
            changes.push_back(Named(key) + ": " + text + " -> " +
                              (found == after.end() ? "gone" : found->second));
        }
    }
    return changes;
}

}  // namespace test
