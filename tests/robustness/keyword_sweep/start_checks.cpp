// The checks of the next start, run on what the sweep left, and the findings that they and a restart make.
#include "keyword_sweep.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/objects/data_base.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace mixer::keyword_sweep {

namespace {

// Each line on a line of its own, after a word that says what it is.
template <typename Lines>
std::string Listed(const char* word, const Lines& lines)
{
    // Every entry brings its own line break in front, so the text can be appended to a headline.
    // No lines give an empty text, which NoteCheck reads as "nothing was corrected".
    std::string text;
    for (const std::string& line : lines) {
        text += std::string("\n  ") + word + ": " + line;
    }
    return text;
}

// Where an error entry comes from, so that one fault counts once: its source line, or else its text without
// numbers.
std::string Kind(const std::string& entry)
{
    static const std::regex badKeyword("CHK_[A-Z_]+ for CD=.., CO=.., KW=..");
    static const std::regex place("[a-z_]+\\.cpp(:| line )[0-9]+");
    static const std::regex numbers("(0x)?[0-9a-fA-F]*[0-9][0-9a-fA-F]*");
    std::smatch match;
    // The keyword pattern is tried first, so an entry that holds both is sorted by its keyword.
    // Without either, numbers become '#': "slot 12 at 0x1F" and "slot 7 at 0x2A" are both "slot #
    // at #". A match needs at least one digit, so words made of the letters a to f stay.
    if (std::regex_search(entry, match, badKeyword) || std::regex_search(entry, match, place)) {
        return match.str();
    }
    return std::regex_replace(entry, numbers, "#");
}

}  // namespace

// Runs the range checks object by object, then the consistency checks over all objects, under one
// lock so that every difference comes from the checks. What the checks correct stays in the frame
// afterwards.
KeywordSweep::Corrections KeywordSweep::CheckStoredValues(const std::vector<SweptObject>& objects) const
{
    Corrections corrections;
    Locked([this, &objects, &corrections] {
        // The places are gathered before the first check runs, because some of them depend on the
        // values stored now, such as a display's unknown assignments, which a check may replace.
        std::set<const std::uint8_t*> leftOut = StartResets(objects);
        leftOut.insert(m_setSpeed.begin(), m_setSpeed.end());
        const CDataBase* dataBase = CDataBase::GetInstance();
        std::set<std::string> byRange;
        for (const SweptObject& object : objects) {
            if (const PVideoObject target = dataBase->GetEntryVideoObject(object.address)) {
                // Taken before both range checks, so the lines show their joint effect on this
                // object's own records.
                const StateCopies unchecked = RecordsOf(object.address);
                target->CheckStateDataRange(Setting::Operational);
                target->CheckStateDataRange(Setting::Application);
                byRange.merge(Differences(unchecked, RecordsOf(object.address), leftOut));
            }
        }
        corrections.byRange = Listed("corrected", byRange);
        // This is the baseline for the consistency checks: it already holds the range corrections,
        // which therefore do not count as changes of consistency.
        const StateCopies ranged = CopyAreas();
        CheckConsistence(objects);
        if (Differences(ranged, CopyAreas(), leftOut).empty()) {
            return;
        }
        // Each object's check runs again on the bytes as they were, to name the one that changes them.
        StateCopies before = ranged;
        // The run over all objects has changed the areas, so they go back to the baseline before
        // the search for the object responsible.
        PutBack(ranged);
        for (const SweptObject& object : objects) {
            CheckConsistence({object});
            StateCopies after = CopyAreas();
            const std::set<std::string> lines = Differences(before, after, leftOut);
            if (!lines.empty()) {
                corrections.findings.push_back("the start's consistency check of " + object.name +
                                               " changes what is stored" + Listed("changed", lines));
            }
            // The next object is compared with what this one left, so a change is charged to one
            // object only and not repeated for those after it.
            before = std::move(after);
        }
    });
    return corrections;
}

// A new field rate can put stored times out of range although each was valid when written. A trial
// of the range checks at the old rate tells the cases apart: if it changes nothing, the values
// were in order and are fitted to the new rate here. Otherwise they stay as stored, for the
// NoteCheck that follows.
void KeywordSweep::SettleTimesOfFieldRate(int oldRate)
{
    const int newRate = TBinaryTime::FieldsPerSecond();
    if (newRate == oldRate) {
        return;
    }
    bool settled = false;
    Locked([this, oldRate, newRate, &settled] {
        std::set<const std::uint8_t*> leftOut = StartResets(m_objects);
        leftOut.insert(m_setSpeed.begin(), m_setSpeed.end());
        const StateCopies stored = CopyAreas();
        TBinaryTime::FieldsPerSecondInit(oldRate);
        CheckRanges(m_objects);
        settled = Differences(stored, CopyAreas(), leftOut).empty();
        // The trial is undone whatever its outcome, and the new rate is back in force before the
        // lock is released.
        PutBack(stored);
        TBinaryTime::FieldsPerSecondInit(newRate);
        if (settled) {
            CheckRanges(m_objects);
        }
    });
    if (settled) {
        // Log entries about values that only the new rate put out of range are dropped, so that
        // the next NoteCheck does not count them.
        TakeErrors();
    }
}

void KeywordSweep::CheckRanges(const std::vector<SweptObject>& objects)
{
    const CDataBase* dataBase = CDataBase::GetInstance();
    for (const SweptObject& object : objects) {
        if (const PVideoObject target = dataBase->GetEntryVideoObject(object.address)) {
            target->CheckStateDataRange(Setting::Operational);
            target->CheckStateDataRange(Setting::Application);
        }
    }
}

void KeywordSweep::CheckConsistence(const std::vector<SweptObject>& objects)
{
    const CDataBase* dataBase = CDataBase::GetInstance();
    for (const SweptObject& object : objects) {
        if (const PVideoObject target = dataBase->GetEntryVideoObject(object.address)) {
            target->CheckStateDataConsistence(false);
        }
    }
}

// Takes only what CopyAreas made: the iterator moves on once per area, so there must be a copy for
// each, in the same order. An area whose occupied part has moved or changed its size since then is
// left alone.
void KeywordSweep::PutBack(const StateCopies& copies)
{
    StateCopies::const_iterator copy = copies.begin();
    ForEachArea([&copy](const char*, CStateArea& state) {
        const std::span<std::uint8_t> bytes = state.Occupied();
        if (bytes.data() == copy->live && bytes.size() == copy->bytes.size()) {
            std::ranges::copy(copy->bytes, bytes.begin());
        }
        ++copy;
    });
}

void KeywordSweep::NoteCheck(const std::string& what, const std::vector<SweptObject>& objects)
{
    const Corrections corrections = CheckStoredValues(objects);
    // A field's work can still reach the log while the checks run; it answers what was sent.
    bool rangeSpoke = false;
    for (const std::string& entry : TakeErrors()) {
        // An entry that is passed over as an answer to nonsense still counts here: the range check
        // has spoken, so its correction was not a quiet one.
        rangeSpoke = rangeSpoke || entry.find("CHK_") != entry.npos;
        if (!IsAnswerToNonsense(entry)) {
            Keep(Kind(entry), "check", what + corrections.byRange, entry);
        }
    }
    // A check that corrects a value quietly is shown on request, not yet counted: several do so by
    // design.
    if (m_trace && !rangeSpoke && !corrections.byRange.empty()) {
        const std::string text =
            "the start's range checks after " + what + " change values" + corrections.byRange;
        m_quietCorrections.emplace(QuietKind(what, corrections.byRange), text);
    }
    for (const std::string& finding : corrections.findings) {
        // Only the headline decides the kind; the changed lines below it differ from one value to
        // the next.
        Keep(Kind(finding.substr(0, finding.find('\n'))), "check", what, finding);
    }
}

void KeywordSweep::NoteErrors(const std::string& what, const char* pass, bool nonsenseWasSent)
{
    for (const std::string& entry : TakeErrors()) {
        if (!nonsenseWasSent || !IsAnswerToNonsense(entry)) {
            Keep(Kind(entry), pass, what, entry);
        }
    }
}

// The first entry of a kind is kept with the place where it arose; later ones of the same kind are
// dropped.
void KeywordSweep::Keep(const std::string& kind, const char* pass, const std::string& what,
                        const std::string& entry)
{
    if (!m_errorKinds.contains(kind)) {
        m_errorKinds[kind] = std::string(pass) + " of " + what + ":\n" + entry;
    }
}

void KeywordSweep::ReportErrors()
{
    for (const auto& [kind, first] : m_errorKinds) {
        ADD_FAILURE() << "error log after a " << first;
    }
    m_errorKinds.clear();
    for (const auto& [kind, first] : m_quietCorrections) {
        std::printf("%s\n", first.c_str());
    }
    m_quietCorrections.clear();
}

KeywordSweep::RestartState KeywordSweep::TakeRestartState()
{
    RestartState state;
    Locked([&state] {
        // All objects are taken, even when the sweep was narrowed to a few, because a restart
        // touches the others too. The names come from the same copies under the same lock, while
        // the addresses still fit.
        const std::vector<SweptObject> all = ObjectsThatExist(".*");
        StateCopies copies = CopyAreas();
        state.snapshot = SnapshotOf(copies, SetSpeedBytes());
        state.expected = PlaceNames(copies, RestartResets(all));
    });
    return state;
}

std::vector<std::string> KeywordSweep::RestartFindings(const RestartState& before,
                                                       const RestartState& after) const
{
    std::map<std::string, std::vector<std::string>> byObject;
    for (const std::string& line : Differences(before.snapshot, after.snapshot, true)) {
        // Cuts "... byte 12: 1f -> 20" down to "... byte 12", the form of PlaceNames. It is enough
        // that one of the two states expects the place. A record that is gone has no byte in its
        // line and so is never expected.
        const std::string place = line.substr(0, line.find(':'));
        if (!before.expected.contains(place) && !after.expected.contains(place)) {
            byObject[NameOf(line)].push_back(line);
        }
    }
    std::vector<std::string> findings;
    for (const auto& [name, lines] : byObject) {
        findings.push_back("the restart changes what the sweep left stored in " + name +
                           Listed("changed", lines));
    }
    return findings;
}

std::string KeywordSweep::NameOf(const std::string& line) const
{
    unsigned cd = 0;
    unsigned co = 0;
    const std::size_t at = line.find(" cd ");
    if (at != line.npos && std::sscanf(line.c_str() + at, " cd %x co %x", &cd, &co) == 2) {
        for (const SweptObject& object : m_objects) {
            if (object.address.cd == cd && object.address.co == co) {
                return object.name;
            }
        }
    }
    // An object outside the sweep's selection has no name here, so its record's key stands in.
    return line.substr(0, line.find(" byte "));
}

// Notes that differ only in keyword or values fall together: "ME1 keyword 7" with "byte 12: 1f ->
// 20" gives "ME#" followed by "byte 12". Numbers in the lines stay, so another byte is another
// kind.
std::string KeywordSweep::QuietKind(const std::string& what, const std::string& lines)
{
    static const std::regex number("[0-9]+");
    static const std::regex values(": [0-9a-f]+ -> [0-9a-f]+");
    return std::regex_replace(what.substr(0, what.find(' ')), number, "#") +
           std::regex_replace(lines, values, "");
}

}  // namespace mixer::keyword_sweep
