// The keyword sweep's fixture and what it is made of: the keywords it leaves out, the values it draws, the
// copies of the stored state that show what moved, and the places that a start or a restart sets afresh by
// design. The test that runs it, and how to repeat a finding, are in keyword_sweep_test.cpp. Everything here
// runs in the test's own task, and the functions that read the state areas want the lock held.
#pragma once

#include "mixer/storage/state/state_areas.h"
#include "support/mixer/frame_test.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace mixer::keyword_sweep {

using namespace test;

// Keywords whose job is to take the frame down; they are left out. Loading an environment resets the frame
// once the operator has confirmed, which the sweep may well do.
extern const std::set<std::pair<std::uint16_t, std::uint8_t>> kStopsTheFrame;

// Reads that act by design, left out of the read pass: a memory answers an element of its sequence only in
// edit mode, and enters it first.
bool ReadActs(const _TCmdDestObj address, int keyword);

// Whether an entry of the error log is one that the frame rightly makes when a panel sends nonsense.
bool IsAnswerToNonsense(const std::string& entry);

// Room for the messages of one datagram, below what the frame receives.
constexpr std::size_t kDatagramRoom = 1300;

constexpr ArgClass kWriteClasses[] = {ArgClass::Reserved,
                                      ArgClass::Absolute,
                                      ArgClass::Increment,
                                      ArgClass::Answer,
                                      ArgClass::AbsoluteInterpolated,
                                      ArgClass::IncrementInterpolated,
                                      ArgClass::Event};

struct SweptObject
{
    _TCmdDestObj address;
    std::string name;
    int lastKeyword = 0;
};

// The objects whose names match `pattern`. The caller holds the lock.
std::vector<SweptObject> ObjectsThatExist(const char* pattern);

// Values of every shape that a keyword may meet: the fixed ones in turn, then random ones.
class ValueSource
{
public:
    explicit ValueSource(unsigned seed) : m_random(seed) {}

    static const std::vector<Bytes>& Fixed();
    Bytes Next(std::size_t turn);
    Bytes Random();
    std::uint32_t operator()() { return m_random(); }

private:
    std::mt19937 m_random;
};

// A VTR-style device copies its commanded speed into its state block just before each answer of its state.
std::set<const std::uint8_t*> SetSpeedBytes();

// The bytes of a field, for a set of places.
template <typename Field>
void AddPlaces(std::set<const std::uint8_t*>& places, const Field& field)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(&field);
    for (std::size_t i = 0; i < sizeof(Field); ++i) {
        places.insert(first + i);
    }
}

// The same for a field of the record of `address`.
template <typename Record, typename Field>
void AddPlaces(std::set<const std::uint8_t*>& places, CStateArea& area, _TCmdDestObj address,
               Field Record::*field)
{
    unsigned size = 0;
    const auto* record = static_cast<const Record*>(area.GetDataPointer(address, &size));
    if (record != nullptr && size >= sizeof(Record)) {
        AddPlaces(places, record->*field);
    }
}

// What the checks of a start put right by design, though a keyword may leave it otherwise: a transition
// resets its countdowns and some modes; an application enables its devices again; a memory forgets the
// duration of its effect, starts with its device part stopped and builds its define-memo list anew from the
// objects of its application; an aux bus shows black or its permanent input as its options say; a display
// assignment that is neither "nothing" nor a known one becomes "nothing". The caller holds the lock.
std::set<const std::uint8_t*> StartResets(const std::vector<SweptObject>& objects);

// What a restart puts right by design besides the checks of a start: what the environment file does not keep.
// The caller holds the lock.
std::set<const std::uint8_t*> RestartResets(const std::vector<SweptObject>& objects);

// What the start of an object sets afresh, whatever was stored: the frame's environment forgets that its
// automatic standard prefers HD; each slot of a key memory has its reserved word all ones again; a P-bus lets
// commands reach every machine again, through the whole of its record; a keyer starts with no preview and no
// alignment, and its alignment cursor at its first size. The caller holds the lock.
void AddInitResets(std::set<const std::uint8_t*>& places, _TCmdDestObj address);

// The three areas that hold settings, by name.
template <typename Action>
void ForEachArea(const Action& action)
{
    action("operational", *CVideoState::GetInstance());
    action("application", *CApplicationState::GetInstance());
    action("environment", *CEnvironmentState::GetInstance());
}

// Bytes of the areas that hold settings, copied as they stood: a whole area, or one record with its header.
// `live` is where they lie in the frame.
struct StateCopy
{
    const char* area = "";
    const std::uint8_t* live = nullptr;
    Bytes bytes;

    bool operator==(const StateCopy&) const = default;
};

using StateCopies = std::vector<StateCopy>;

// A copy is cheap next to a snapshot, and tells at once whether anything moved. The caller holds the lock.
StateCopies CopyAreas();

// The records of one object. The caller holds the lock.
StateCopies RecordsOf(_TCmdDestObj address);

// The records of the copies, by area, address and place in the chain where an address has several. The bytes
// that the frame works out afresh on every look, and those at the places left out, count as 0.
using Snapshot = std::map<std::string, Bytes>;

Snapshot SnapshotOf(StateCopies copies, const std::set<const std::uint8_t*>& leftOut);

// The places as the lines of `Differences` name them, without their values.
std::set<std::string> PlaceNames(StateCopies& copies, const std::set<const std::uint8_t*>& places);

// What is stored now, as the reads find it.
Snapshot TakeSnapshot();

// What a slow counter moves shows in its low byte long before its high byte turns over, so the other byte of
// a 16-bit field counts as moving too.
std::set<std::string> WithWholeWords(const std::set<std::string>& moving);

// One line for each byte that differs, with the two values if asked for.
std::set<std::string> Differences(const Snapshot& before, const Snapshot& after, bool values = false);

// The same, between two copies: a snapshot is made only where the bytes differ at all.
std::set<std::string> Differences(const StateCopies& before, const StateCopies& after,
                                  const std::set<const std::uint8_t*>& leftOut);

// Sends every keyword of the objects found, reads first and then writes, and keeps the first finding of each
// kind: an error entry, a byte that a read moved, a value that the next start corrects.
class KeywordSweep : public FrameTest
{
protected:
    void SetUp() override;

    // Sends the messages in as few datagrams as fit.
    void Send(const std::vector<Message>& messages);

    // Each object draws from a source of its own, so that the values one object gets do not depend on how
    // many objects come before it: a new object leaves the findings of the others as they were.
    ValueSource ValuesFor(const SweptObject& object, int round, unsigned pass) const;

    // Reads every keyword of every object, bare and with a selector.
    void ReadEverything(int round);

    void WriteEverything(int round);

    // What the checks of the next start put right, as lines that say where and from what to what.
    struct Corrections
    {
        std::string byRange;                // the range checks log each bad value with its keyword
        std::vector<std::string> findings;  // what the consistency checks change, one entry for each object
    };

    // Runs the checks of the next start on what the objects now hold, in its order: each value within its
    // range, then the values of an object agreeing with each other. The lock is held throughout, so that no
    // field moves a value in between.
    Corrections CheckStoredValues(const std::vector<SweptObject>& objects) const;

    // A new standard leaves the stored times as they were, and the start's range check clears (and logs) each
    // that the new field rate cannot hold, such as a mark of 27 frames at 625 lines. That is by design when
    // the old rate would have kept every value: then the check runs once here, at the new rate, and its log
    // goes. Otherwise the values stay as they are, for the check that follows to report.
    void SettleTimesOfFieldRate(int oldRate);

    // Whether an automatic transition or a memory's play is under way. What one moves while the reads run is
    // not their doing; a memory that waits for a GPI or a time moves nothing.
    static bool SomethingPlays();

    // Whether the application loader has a load or store to carry out: from the moment its request is handed
    // in until its run is over, whether or not its task has taken it up yet.
    static bool TransferRuns();

    // Lets what the writes started come to its end, as far as it ends by itself, and an application's load
    // or store always.
    static void Settle();

    static void CheckRanges(const std::vector<SweptObject>& objects);

    // The check of how the values of each object agree, as the start runs it after the range checks.
    static void CheckConsistence(const std::vector<SweptObject>& objects);

    // Gives the areas the bytes of the copies, where they still have room for them.
    static void PutBack(const StateCopies& copies);

    // Runs the checks of the next start, and keeps what they log and what a consistency check changes.
    void NoteCheck(const std::string& what, const std::vector<SweptObject>& objects);

    // Keeps the first object and pass at which each kind of entry turned up.
    void NoteErrors(const std::string& what, const char* pass, bool nonsenseWasSent = true);

    void Keep(const std::string& kind, const char* pass, const std::string& what, const std::string& entry);

    void ReportErrors();

    // What is stored, and the places that a restart resets by design, in every object.
    struct RestartState
    {
        Snapshot snapshot;
        std::set<std::string> expected;
    };

    static RestartState TakeRestartState();

    // What the restart changed, one finding for each object, with every byte that moved and what it held
    // before and after.
    std::vector<std::string> RestartFindings(const RestartState& before, const RestartState& after) const;

    // The object whose record a line of a snapshot names.
    std::string NameOf(const std::string& line) const;

    // The object's name without its number, and the places without their values.
    static std::string QuietKind(const std::string& what, const std::string& lines);

    unsigned m_seed = 0;
    int m_rounds = 1;
    bool m_trace = false;  // names each object as its writes begin, for a run that hangs
    std::size_t m_sent = 0;
    std::vector<SweptObject> m_objects;
    std::set<const std::uint8_t*> m_setSpeed;  // the devices keep their state where the start put it
    std::map<std::string, std::string> m_errorKinds;
    std::map<std::string, std::string> m_quietCorrections;  // the first of each kind
};

}  // namespace mixer::keyword_sweep
