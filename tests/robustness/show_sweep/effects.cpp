// The steps on the transform engines: the effects of ME1, their keyframes and runs; and on every bank the
// effects locked, renamed, cut, copied and pasted, put and fetched over the file server, and played by the
// bank's transition, with their keyframes edited.
#include "show_sweep.h"

#include "mixer/video/keyer/key_keywords.h"
#include "mixer/video/transform/timelines/level/timeline_if.h"
#include "mixer/video/transition/state/transi_components.h"
#include "mixer/video/transition/state/transi_keywords.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace mixer::show {

Target ShowSweepRun::Master(TEMasterKeyword keyword)
{
    return {Cd::ME1, CTEMaster::kCo, keyword};
}

void ShowSweepRun::EffectStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const auto effect = static_cast<std::uint8_t>(1 + step.r[2] % 4);
    Say("effect " + std::to_string(effect));
    switch (step.op) {
    case Op::EffectStore:
        who.Set(Master(TEMasterKeyword::Store), effect);
        break;
    case Op::EffectRecall:
        who.Set(Master(TEMasterKeyword::RecallRegister), effect);
        break;
    case Op::EffectKeyframe:
        who.Set(Master(TEMasterKeyword::EditCursorTime), static_cast<float>(step.r[3] % 900));
        who.Set(Target{Cd::ME1, 0xA1, 2}, std::uint8_t{1}, 0.5F + static_cast<float>(step.r[4] % 4) / 2);
        who.Set(Master(TEMasterKeyword::InsertAfter));
        break;
    case Op::EffectRun:
        if (step.r[3] % 2 == 0) {
            who.Set(Master(TEMasterKeyword::EditMode), std::uint8_t{0});
            who.Set(Master(TEMasterKeyword::EditCursorTime), 0.0F);
            who.Set(Master(TEMasterKeyword::Run), std::uint8_t{0});
        } else {
            who.Set(Master(TEMasterKeyword::Stop), std::uint8_t{0});
        }
        break;
    case Op::EffectDelete:
        who.Set(Master(TEMasterKeyword::DeleteEffect), effect);
        break;
    default:
        break;
    }
    RunFields(1);
}

// ---- The effects of every bank's transform engine ----

namespace {

constexpr std::size_t kHeaderSize = sizeof(CTEMasterRegHdr);
constexpr std::size_t kNameAt = 20;
constexpr std::size_t kLockAt = 53;
// The effects that the operators work on: a few, so that they meet, and the last one.
constexpr std::uint8_t kEffectPool[] = {0, 1, 2, 3, 4, 5, 6, 7, 99};
// How long the flash writer may take to make the files follow their saves.
constexpr int kSettleFields = 200;

std::string EffectFileName(int effect)
{
    char name[16];
    std::snprintf(name, sizeof name, "eff%03d.qte", effect);
    return name;
}

std::string EffectDevice(std::uint8_t bank, int effect)
{
    return "/TE_EFF" + std::to_string(bank) + "/" + EffectFileName(effect);
}

// An effect whose copy carries no keyframe: its master and channel levels are empty, and so is the global
// level that its enables name, if they name one; keyframes left on global levels that it does not enable go
// with no copy or file of it.
bool CarriesNothing(CTEMaster& master, int effect)
{
    const auto number = static_cast<std::int16_t>(effect);
    for (int level = TEMaster; level <= TEChan4; ++level) {
        if (!master.Level(level)->isEmpty(number)) {
            return false;
        }
    }
    const std::uint16_t enables = master.EffectInfo(effect).Enables;
    for (int level = Global1; level <= Global4; ++level) {
        if (CTEMaster::isLevelEnabledIn(enables, static_cast<eTimelineLevels>(level))) {
            return master.Level(level)->isEmpty(number);
        }
    }
    return true;
}

// An effect's image fetched from the file server as another, but for what a save of the effect under edit
// rewrites in the master's header: the file version and the enables, which the save takes from the master.
// The header is found in the image by what follows its enables up to the end of its name.
bool SameButSavedEnables(const std::string& image, const std::string& other, const std::string& header)
{
    constexpr std::size_t kVersionSize = 4;
    constexpr std::size_t kEnablesAt = 8;
    constexpr std::size_t kAfterEnables = 10;
    if (image.size() != other.size() || header.size() <= kNameAt + CTEMasterRegHdr::kNameSize) {
        return false;
    }
    const std::string tail =
        header.substr(kAfterEnables, kNameAt + CTEMasterRegHdr::kNameSize - kAfterEnables);
    const std::size_t found = image.find(tail);
    if (found == std::string::npos || found < kAfterEnables) {
        return false;
    }
    const std::size_t at = found - kAfterEnables;
    std::string a = image;
    std::string b = other;
    for (std::string* bytes : {&a, &b}) {
        bytes->replace(at, kVersionSize, kVersionSize, '\0');
        bytes->replace(at + kEnablesAt, kAfterEnables - kEnablesAt, kAfterEnables - kEnablesAt, '\0');
    }
    return a == b;
}

}  // namespace

// What a slot holds once the effect in it is saved: nothing, if the effect has no keyframes left.
std::optional<ShowSweepRun::EffectHeader> ShowSweepRun::Saved(const std::optional<EffectHeader>& header)
{
    if (!header || header->Empty() || header->hollow) {
        return std::nullopt;
    }
    return header;
}

std::string ShowSweepRun::EffectHeader::Name() const
{
    const char* name = bytes.data() + kNameAt;
    return std::string(name, strnlen(name, CTEMasterRegHdr::kNameSize));
}

bool ShowSweepRun::EffectHeader::IsLocked() const
{
    return bytes[kLockAt] != 0;
}

bool ShowSweepRun::EffectHeader::SameEffect(const EffectHeader& other) const
{
    constexpr std::size_t kAfterNumber = 8;
    return Empty() == other.Empty() &&
           (Empty() || bytes.substr(kAfterNumber) == other.bytes.substr(kAfterNumber));
}

bool ShowSweepRun::EffectHeader::SameButEnables(const EffectHeader& other) const
{
    constexpr std::size_t kAfterEnables = 10;
    return Empty() == other.Empty() &&
           (Empty() || bytes.substr(kAfterEnables) == other.bytes.substr(kAfterEnables));
}

Target ShowSweepRun::Master(std::uint8_t bank, TEMasterKeyword keyword)
{
    return {bank, CTEMaster::kCo, keyword};
}

// The flash writer makes the files follow the saves a little later: waits until it has.
void ShowSweepRun::SettleEffectFiles(std::uint8_t bank)
{
    for (int field = 0; field < kSettleFields; ++field) {
        bool due = false;
        Locked([bank, &due] {
            const CTEMaster* master = CTEMaster::Find(bank);
            for (int effect = 0; master != nullptr && effect < kTEUserEffects; ++effect) {
                due = due || master->isFlashWriteDue(effect);
            }
        });
        if (!due) {
            return;
        }
        RunFields(1);
    }
    Find("effect files", "the effect files of bank " + std::to_string(bank) + " never followed their saves");
}

// The clock runs while the headers come over the file server, and a memory's recall that was waiting may
// land meanwhile: it ends the edit and saves the effect under edit, which a save empties when the effect has
// no keyframes left. Headers taken before it beside an edit state read after it would put that save on
// the step's account; a shot whose current effect or edit state moved while it was taken is taken again.
// The last of those reads lets the clock run too, and a recall that lands after its answer, in the same
// fields, has its save on the flash by the time the files are read: the state in the frame, which lets no
// clock run, must still be the one read.
std::optional<ShowSweepRun::EffectShot> ShowSweepRun::ShootEffects(std::uint8_t bank)
{
    constexpr int kTries = 4;
    const auto current = [this, bank] { return ReadByte(Master(bank, TEMasterKeyword::RecallRegister)); };
    const auto editing = [this, bank] { return ReadByte(Master(bank, TEMasterKeyword::EditMode)) == 1; };
    EffectShot shot;
    std::optional<std::string> image;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        SettleEffectFiles(bank);
        shot.current = current();
        shot.editing = editing();
        image = m_effectFiles->Get("/tl_eff" + std::to_string(bank) + "/all");
        if (!image || (current() == shot.current && editing() == shot.editing &&
                       EffectState(bank) == std::pair<int, bool>{shot.current, shot.editing})) {
            break;
        }
    }
    if (!image || image->size() != kTEUserEffects * kHeaderSize) {
        Find("effect headers", "the header device of bank " + std::to_string(bank) + " gave " +
                                   (image ? std::to_string(image->size()) + " bytes" : "nothing"));
        return std::nullopt;
    }
    for (int effect = 0; effect < kTEUserEffects; ++effect) {
        shot.headers.push_back({image->substr(static_cast<std::size_t>(effect) * kHeaderSize, kHeaderSize)});
    }
    Locked([bank, &shot] {
        CTEMaster* master = CTEMaster::Find(bank);
        for (int effect = 0; master != nullptr && effect < kTEUserEffects; ++effect) {
            EffectHeader& header = shot.headers[static_cast<std::size_t>(effect)];
            header.hollow = !header.Empty() && CarriesNothing(*master, effect);
        }
    });
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(Root()) / "flash3" / ("TE_EFF" + std::to_string(bank));
    for (int effect = 0; effect < kTEUserEffects; ++effect) {
        const fs::path path = folder / EffectFileName(effect);
        if (fs::exists(path)) {
            std::ifstream stream(path, std::ios::binary);
            std::ostringstream bytes;
            bytes << stream.rdbuf();
            shot.files[effect] = bytes.str();
        }
    }
    return shot;
}

// The bank's current effect and edit state, read in the frame itself: unlike a read over the panel's
// link, this lets no clock run.
std::pair<int, bool> ShowSweepRun::EffectState(std::uint8_t bank)
{
    std::pair<int, bool> state{-1, false};
    Locked([bank, &state] {
        if (const CTEMaster* master = CTEMaster::Find(bank)) {
            state = {master->Oper().mEffectNumber, master->GetEditingState().EditMode == 1};
        }
    });
    return state;
}

// The effects that the step did not name are as they were, headers and files; a slot that is empty has
// no file on the flash, which would bring the effect back at the next start. A locked effect changes only
// once it is unlocked: whatever the step did to it, its header, lock and all, and its file are as they were.
void ShowSweepRun::CheckEffectsAlone(std::uint8_t bank, const EffectShot& before, const EffectShot& after,
                                     const std::set<int>& namedHeaders, const std::set<int>& namedFiles,
                                     int lockSet)
{
    for (int effect = 0; effect < kTEUserEffects; ++effect) {
        const auto e = static_cast<std::size_t>(effect);
        if (effect == lockSet || !before.headers[e].IsLocked()) {
            continue;
        }
        const auto was = before.files.find(effect);
        const auto now = after.files.find(effect);
        const bool sameFile = (was == before.files.end()) == (now == after.files.end()) &&
                              (was == before.files.end() || was->second == now->second);
        if (before.headers[e].bytes != after.headers[e].bytes || !sameFile) {
            Find("effect lock", "locked effect " + std::to_string(effect) + " of bank " +
                                    std::to_string(bank) + " \"" + before.headers[e].Name() +
                                    "\" changed its " + (sameFile ? "header" : "file") +
                                    (after.headers[e].IsLocked() ? "" : " and lost its lock"));
            return;
        }
    }
    // A memory that plays on the bank may recall an effect meanwhile, which saves the effect under edit and
    // ends the edit: the effect recalled is edited by what follows.
    std::set<int> headersNamed = namedHeaders;
    std::set<int> filesNamed = namedFiles;
    if (before.current != after.current) {
        headersNamed.insert({before.current, after.current});
    }
    if (before.editing) {
        headersNamed.insert(before.current);
        filesNamed.insert(before.current);
    }
    const std::string where = " of bank " + std::to_string(bank);
    for (int effect = 0; effect < kTEUserEffects; ++effect) {
        const auto e = static_cast<std::size_t>(effect);
        if (!headersNamed.contains(effect) && before.headers[e].bytes != after.headers[e].bytes) {
            Find("effect outside", "effect " + std::to_string(effect) + where +
                                       " changed its header from \"" + before.headers[e].Name() + "\" to \"" +
                                       after.headers[e].Name() + "\"");
            return;
        }
        const auto was = before.files.find(effect);
        const auto now = after.files.find(effect);
        const bool same = (was == before.files.end()) == (now == after.files.end()) &&
                          (was == before.files.end() || was->second == now->second);
        if (!filesNamed.contains(effect) && !same) {
            Find("effect outside", "the file of effect " + std::to_string(effect) + where + " changed");
            return;
        }
        if (after.headers[e].Empty() && now != after.files.end()) {
            Find("effect file", "effect " + std::to_string(effect) + where + " is empty but has a file");
            return;
        }
    }
}

// An effect of the pool: with `stored`, one that holds something when there is one.
std::uint8_t ShowSweepRun::PoolEffect(const EffectShot& shot, std::uint32_t word, bool stored)
{
    std::vector<std::uint8_t> choice;
    for (const std::uint8_t effect : kEffectPool) {
        if (!stored || !shot.headers[effect].Empty()) {
            choice.push_back(effect);
        }
    }
    if (choice.empty()) {
        return kEffectPool[word % std::size(kEffectPool)];
    }
    return choice[word % choice.size()];
}

// A bank without an effect in the pool gets one first: the store leaves the others as they were and gives
// the effect its file.
bool ShowSweepRun::StoreFirstEffect(const Step& step, std::uint8_t bank, const EffectShot& before)
{
    const bool stored = std::ranges::any_of(
        kEffectPool, [&before](std::uint8_t effect) { return !before.headers[effect].Empty(); });
    if (stored) {
        return false;
    }
    const std::uint8_t effect = kEffectPool[step.r[7] % std::size(kEffectPool)];
    Say("bank " + std::to_string(bank) + " stores its first effect " + std::to_string(effect));
    // The picture's own edit state: a read of it now would let the clock run, and a memory's recall landing
    // meanwhile would part it from the headers.
    const int current = before.current;
    const bool editing = before.editing;
    Operator(step).Set(Master(bank, TEMasterKeyword::Store), effect);
    RunFields(1);
    const std::optional<EffectShot> after = ShootEffects(bank);
    if (!after) {
        return true;
    }
    if (after->headers[effect].Empty() || !after->files.contains(effect)) {
        Find("effect store", "effect " + std::to_string(effect) + " of bank " + std::to_string(bank) +
                                 " is not stored after the store");
        return true;
    }
    // A store in place of an effect under edit saves the edit.
    std::set<int> named{effect};
    if (editing && current < kTEUserEffects) {
        named.insert(current);
    }
    CheckEffectsAlone(bank, before, *after, named, named);
    return true;
}

void ShowSweepRun::EffectAttributeStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::uint8_t bank = Bank(step);
    const std::optional<EffectShot> before = ShootEffects(bank);
    if (!before) {
        return;
    }
    if (StoreFirstEffect(step, bank, *before)) {
        return;
    }
    const std::uint8_t effect = PoolEffect(*before, step.r[2], true);
    const EffectHeader& header = before->headers[effect];
    const bool editing = before->editing;
    Say("bank " + std::to_string(bank) + " effect " + std::to_string(effect) + " \"" + header.Name() + "\"" +
        (header.IsLocked() ? " locked" : "") + (editing ? " editing" : ""));
    std::string name;
    int lock = 0;
    if (step.op == Op::EffectLock) {
        // Mostly the other way round; now and then as it stands.
        lock = step.r[3] % 4 == 0 ? header.IsLocked() : !header.IsLocked();
        Say(lock != 0 ? "lock" : "unlock");
        who.Set(Master(bank, TEMasterKeyword::Lock), effect, lock);
    } else {
        name = "FX" + std::to_string(step.r[3] % 50);
        Say("name " + name);
        who.Set(Master(bank, TEMasterKeyword::EffectName), effect, name);
    }
    RunFields(1);
    const std::optional<EffectShot> after = ShootEffects(bank);
    if (!after) {
        return;
    }
    const EffectHeader& now = after->headers[effect];
    // A memory's recall on the bank that lands in the step's fields ends the edit by saving the effect under
    // edit: the change is then made as without an edit, or refused as within it, and the effect saved.
    const bool editEnded = editing && (!after->editing || after->current != before->current);
    if (step.op == Op::EffectLock) {
        // An edit in progress refuses a change of its lock; a slot that holds nothing keeps no lock, and one
        // without keyframes is emptied by the save that the lock makes.
        const auto lockedRight = [&](bool edited) {
            if (!edited && header.hollow) {
                return now.Empty();
            }
            return now.IsLocked() == (edited || header.Empty() ? header.IsLocked() : lock != 0);
        };
        if (!lockedRight(editing) && !(editEnded && lockedRight(false))) {
            if (!editing && header.hollow) {
                Find("effect lock",
                     "effect " + std::to_string(effect) + " without keyframes is kept by its save");
            } else {
                Find("effect lock", "effect " + std::to_string(effect) +
                                        (now.IsLocked() ? " is" : " is not") + " locked after the lock");
            }
        }
    } else if (!header.Empty()) {
        // A save of an effect that has no keyframes left empties its slot; the effect under edit is saved
        // when the edit ends.
        const bool keptForTheEdit = editing && effect == before->current;
        const std::string expected = header.IsLocked()                  ? header.Name()
                                     : header.hollow && !keptForTheEdit ? "-"
                                                                        : name;
        const bool emptiedByARecall = editEnded && keptForTheEdit && header.hollow && now.Name() == "-";
        if (now.Name() != expected && !emptiedByARecall) {
            Find("effect name", "effect " + std::to_string(effect) + " answers \"" + now.Name() +
                                    "\" where it should answer \"" + expected + "\"");
        }
    }
    CheckEffectsAlone(bank, *before, *after, {effect}, {effect}, step.op == Op::EffectLock ? effect : -1);
}

void ShowSweepRun::EffectClipboardStep(const Step& step)
{
    constexpr std::uint8_t kActions[] = {1, 2, 4, 5, 6, 8, 16};
    TestPanel& who = Operator(step);
    const std::uint8_t bank = Bank(step);
    EffectClipboard& clipboard = m_effectClipboards[BankIndex(bank)];
    const std::optional<EffectShot> before = ShootEffects(bank);
    if (!before) {
        return;
    }
    if (StoreFirstEffect(step, bank, *before)) {
        return;
    }
    const std::uint8_t action = kActions[step.r[2] % std::size(kActions)];
    std::uint8_t source = PoolEffect(*before, step.r[3], action != 1 || step.r[5] % 4 != 0);
    std::uint8_t dest = PoolEffect(*before, step.r[4], step.r[5] % 2 == 0);
    if (dest == source) {
        dest = source == 99 ? kEffectPool[0] : 99;
    }
    if (action == 16) {
        source = clipboard.source;
        dest = clipboard.dest;
    }
    const EffectHeader& sourceHeader = before->headers[source];
    const EffectHeader& destHeader = before->headers[dest];
    Say("bank " + std::to_string(bank) + " action " + std::to_string(action) + " effects " +
        std::to_string(source) + " to " + std::to_string(dest));
    // What the action needs to be done at all: a cut or move needs an effect, a paste something held, an
    // undo something to undo.
    const bool undoable = clipboard.undoable && clipboard.action != 1;
    if (((action == 2 || action == 5 || action == 6) && sourceHeader.Empty()) ||
        (action == 4 && !clipboard.held) || (action == 16 && !undoable)) {
        Say("nothing to do");
        return;
    }
    const std::uint8_t changes = action == 16 ? clipboard.action : action;
    const bool changesSource = changes == 2 || changes == 6 || changes == 8;
    const bool changesDest = changes == 4 || changes == 5 || changes == 6 || changes == 8;
    const bool refused = (changesSource && sourceHeader.IsLocked()) || (changesDest && destHeader.IsLocked());
    if (refused) {
        Say("locked");
    }
    who.Set(Master(bank, TEMasterKeyword::EffectCutCopyPasteSwap), action, bank, source, bank, dest);
    RunFields(1);
    const std::optional<EffectShot> after = ShootEffects(bank);
    if (!after) {
        return;
    }
    std::set<int> named;
    // What each named effect must hold after the action.
    std::map<int, std::optional<EffectHeader>> expected;
    if (!refused) {
        switch (action) {
        case 1:
            clipboard.held = sourceHeader.Empty() ? std::nullopt : std::optional(sourceHeader);
            break;
        case 2:
            clipboard.held = sourceHeader;
            expected[source] = std::nullopt;
            break;
        case 4:
            expected[dest] = Saved(clipboard.held);
            break;
        case 5:
            expected[dest] = Saved(sourceHeader);
            break;
        case 6:
            clipboard.held = sourceHeader;
            expected[dest] = Saved(sourceHeader);
            expected[source] = std::nullopt;
            break;
        case 8:
            clipboard.held = sourceHeader.Empty() ? std::nullopt : std::optional(sourceHeader);
            expected[dest] = Saved(sourceHeader);
            expected[source] = Saved(destHeader);
            break;
        case 16:
            if (changesSource) {
                expected[source] = Saved(clipboard.sourceBefore);
            }
            if (changesDest) {
                expected[dest] = Saved(clipboard.destBefore);
            }
            break;
        default:
            break;
        }
        if (action == 16) {
            clipboard.undoable = false;
        } else {
            clipboard = {clipboard.held, true, action, source, dest, sourceHeader, destHeader};
        }
    }
    // A memory's recall on the bank that lands after the action ends the edit by saving the effect under
    // edit, which gives its header the master's enables.
    const bool editEnded = before->editing && (!after->editing || after->current != before->current);
    for (const auto& [effect, header] : expected) {
        named.insert(effect);
        const EffectHeader& now = after->headers[static_cast<std::size_t>(effect)];
        const bool savedByARecall = editEnded && effect == before->current;
        const bool right =
            header ? now.SameEffect(*header) || (savedByARecall && now.SameButEnables(*header)) : now.Empty();
        if (!right) {
            Find("effect clipboard", "effect " + std::to_string(effect) + " holds \"" + now.Name() +
                                         "\" where it should hold \"" + (header ? header->Name() : "-") +
                                         "\"");
            return;
        }
    }
    CheckEffectsAlone(bank, *before, *after, named, named);
}

// Keyframes of the current effect: deleted, modified alone or in ranges, moved, cut, copied and pasted.
void ShowSweepRun::KeyframeEditStep(const Step& step)
{
    constexpr int kTries = 4;
    TestPanel& who = Operator(step);
    const std::uint8_t bank = Bank(step);
    std::optional<EffectShot> before;
    int current = -1;
    bool recall = false;
    bool recalled = false;
    bool locked = false;
    bool stood = false;
    std::optional<std::string> fileBefore;
    // The keyframes of a locked effect come over the file server, which lets the clock run: a memory's
    // recall landing meanwhile moves the current effect or ends the edit behind the picture's back, and
    // the picture is taken again then.
    for (int attempt = 0; attempt < kTries; ++attempt) {
        before = ShootEffects(bank);
        if (!before) {
            return;
        }
        if (StoreFirstEffect(step, bank, *before)) {
            return;
        }
        const std::pair<int, bool> state = EffectState(bank);
        current = before->current;
        recall = false;
        recalled = false;
        fileBefore.reset();
        Say("bank " + std::to_string(bank) + " effect " + std::to_string(current));
        if (current < 0 || current >= kTEUserEffects ||
            before->headers[static_cast<std::size_t>(current)].Empty()) {
            if (before->editing) {
                Say("editing an empty effect");
                return;
            }
            current = PoolEffect(*before, step.r[2], true);
            if (before->headers[static_cast<std::size_t>(current)].Empty()) {
                Say("nothing stored");
                return;
            }
            recall = true;
        }
        locked = before->headers[static_cast<std::size_t>(current)].IsLocked();
        if (!locked) {
            break;
        }
        // A recall writes the effect's master projection again from the effect's own enables, locked or
        // not, so the file read before the edit is the one of the effect recalled: the step's own recall
        // lands first.
        std::pair<int, bool> expected = state;
        if (recall) {
            Say("recall " + std::to_string(current) + " before its file is read");
            who.Set(Master(bank, TEMasterKeyword::RecallRegister), static_cast<std::uint8_t>(current));
            RunFields(1);
            recalled = true;
            expected = {current, false};
        }
        // A memory that runs recalls its effects on its own, the locked one too, and a recall writes the
        // master projection again from the effect's enables: one that lands between the two reads of the
        // file changes it where no edit did. Only reads between which every memory stood are compared.
        stood = MemoriesStand();
        fileBefore = m_effectFiles->Get(EffectDevice(bank, current));
        if (EffectState(bank) == expected) {
            break;
        }
        Say("a memory's recall landed meanwhile");
    }
    if (recall && !recalled) {
        Say("recall " + std::to_string(current));
        who.Set(Master(bank, TEMasterKeyword::RecallRegister), static_cast<std::uint8_t>(current));
    }
    const auto keyframe = static_cast<std::uint16_t>(1 + step.r[4] % 4);
    // A change of the picture, for the modify to carry over.
    const auto change = [&] {
        who.Set(Target{bank, 0xA1, 2}, std::uint8_t{1}, 0.5F + static_cast<float>(step.r[5] % 4) / 2);
    };
    who.Set(Master(bank, TEMasterKeyword::GoToKeyframe), U16(keyframe));
    switch (step.r[3] % 6) {
    case 0: {
        const auto mode = static_cast<std::uint8_t>(step.r[5] % 2);
        Say("delete keyframe " + std::to_string(keyframe) + " mode " + std::to_string(mode));
        who.Set(Master(bank, TEMasterKeyword::DeleteKeyframe), mode);
        break;
    }
    case 1: {
        const auto mode = static_cast<std::uint8_t>(step.r[5] % 3);
        Say("modify keyframe " + std::to_string(keyframe) + " mode " + std::to_string(mode));
        change();
        who.Set(Master(bank, TEMasterKeyword::Modify), mode);
        break;
    }
    case 2: {
        const auto mode = static_cast<std::uint8_t>(3 + step.r[5] % 2);
        const auto first = static_cast<std::uint16_t>(1 + step.r[6] % 3);
        const auto last = static_cast<std::uint16_t>(first + 1 + step.r[7] % 3);
        Say("modify keyframes " + std::to_string(first) + " to " + std::to_string(last) + " mode " +
            std::to_string(mode));
        change();
        who.Set(Master(bank, TEMasterKeyword::Modify), mode, U16(first), U16(last));
        break;
    }
    case 3: {
        // A keyframe of a new length moves the keyframes behind it.
        const float duration = 30.0F * static_cast<float>(1 + step.r[5] % 20);
        Say("move behind keyframe " + std::to_string(keyframe) + " to a length of " +
            std::to_string(static_cast<int>(duration)));
        who.Set(Master(bank, TEMasterKeyword::KeyframeDuration), duration);
        who.Set(Master(bank, TEMasterKeyword::Modify), std::uint8_t{0});
        break;
    }
    default: {
        constexpr std::uint16_t kModes[] = {1, 2, 4, 8};
        const std::uint16_t mode = kModes[step.r[5] % std::size(kModes)];
        const auto from = static_cast<float>(300 * (step.r[6] % 4));
        const auto to = static_cast<float>(300 * (step.r[7] % 5));
        Say("keyframe clipboard mode " + std::to_string(mode));
        who.Set(Master(bank, TEMasterKeyword::KeyframeCutCopyPaste), U16(mode), from, to);
        break;
    }
    }
    RunFields(1);
    const std::optional<EffectShot> after = ShootEffects(bank);
    if (!after) {
        return;
    }
    if (locked) {
        const std::optional<std::string> fileAfter = m_effectFiles->Get(EffectDevice(bank, current));
        if (!fileBefore || (fileBefore != fileAfter && stood && MemoriesStand())) {
            Find("effect lock", "the keyframes of locked effect " + std::to_string(current) + " changed");
            return;
        }
    }
    // An edit changes the effect in memory; its file follows only a save. The edit opens the effect for
    // editing, and a memory that recalls the bank's effects after that, within the step, ends the edit by
    // saving the effect: an edit found closed again has been saved so.
    const std::set<int> edited = locked ? std::set<int>{} : std::set<int>{current};
    CheckEffectsAlone(bank, *before, *after, edited, after->editing ? std::set<int>{} : edited);
}

// An effect fetched and put back over the file server, into its own slot or another: the effect fetched
// from there is what was put. A put lives in memory until a save, so no file on the flash changes.
void ShowSweepRun::EffectTransferStep(const Step& step)
{
    const std::uint8_t bank = Bank(step);
    const std::optional<EffectShot> before = ShootEffects(bank);
    if (!before) {
        return;
    }
    if (StoreFirstEffect(step, bank, *before)) {
        return;
    }
    if (step.r[2] % 8 == 0) {
        // The header device takes a write and changes nothing.
        Say("bank " + std::to_string(bank) + " headers put back");
        const std::string name = "/tl_eff" + std::to_string(bank) + "/all";
        const std::optional<std::string> image = m_effectFiles->Get(name);
        if (!image || !m_effectFiles->Put(name, *image)) {
            Find("effect transfer", "the headers of bank " + std::to_string(bank) + " could not be put back");
            return;
        }
        const std::optional<EffectShot> after = ShootEffects(bank);
        if (after) {
            CheckEffectsAlone(bank, *before, *after, {}, {});
        }
        return;
    }
    const std::uint8_t source = PoolEffect(*before, step.r[3], true);
    std::uint8_t dest = step.r[4] % 2 == 0 ? source : PoolEffect(*before, step.r[5], step.r[6] % 2 == 0);
    // Now and then another effect goes into a locked one, where its own file would change nothing.
    if (step.r[4] % 4 == 1) {
        std::vector<std::uint8_t> locked;
        for (const std::uint8_t effect : kEffectPool) {
            if (effect != source && before->headers[effect].IsLocked()) {
                locked.push_back(effect);
            }
        }
        if (!locked.empty()) {
            dest = locked[step.r[5] % locked.size()];
        }
    }
    Say("bank " + std::to_string(bank) + " effect " + std::to_string(source) + " put into " +
        std::to_string(dest));
    if (before->headers[source].Empty()) {
        Say("nothing stored");
        return;
    }
    if (before->headers[dest].IsLocked()) {
        // A locked effect takes no file until it is unlocked, its own neither: the put is refused, and every
        // effect stays as it was.
        Say("into a locked one");
        const std::optional<std::string> file = m_effectFiles->Get(EffectDevice(bank, source));
        if (!file) {
            Find("effect transfer", "effect " + std::to_string(source) + " could not be fetched");
            return;
        }
        if (m_effectFiles->Put(EffectDevice(bank, dest), *file) ||
            m_effectFiles->errorText != "the effect is locked") {
            Find("effect transfer", "a put into the locked effect " + std::to_string(dest) +
                                        " was not refused for its lock: " + m_effectFiles->errorText);
            return;
        }
        const std::optional<EffectShot> after = ShootEffects(bank);
        if (after) {
            CheckEffectsAlone(bank, *before, *after, {}, {});
        }
        return;
    }
    const int current = before->current;
    // A memory that runs recalls the effects that it holds on its own, and a recall writes an effect's master
    // projection again from its enables: a file fetched while the effect held a mask that it was not saved
    // with comes back changed so. Only a put and a fetch between which every memory stood are compared.
    const bool stood = MemoriesStand();
    const std::optional<std::string> fetched = m_effectFiles->Get(EffectDevice(bank, source));
    if (!fetched) {
        Find("effect transfer", "effect " + std::to_string(source) + " could not be fetched");
        return;
    }
    if (!m_effectFiles->Put(EffectDevice(bank, dest), *fetched)) {
        Find("effect transfer", "effect " + std::to_string(source) + " could not be put into " +
                                    std::to_string(dest) + ": " + m_effectFiles->errorText);
        return;
    }
    // In another slot the effect carries that slot's number, and in place of the current effect it brings
    // its own enable mask, by which the master marks the ends of the levels: put once more, it must come
    // back as put. A memory's recall on the bank may have made the slot current before the put landed.
    // A locked effect brings its lock along, and the slot then refuses the second put as it refuses any:
    // what comes back is what the first one left.
    std::optional<std::string> put = fetched;
    if (dest != source || dest == current || EffectState(bank).first == dest) {
        put = m_effectFiles->Get(EffectDevice(bank, dest));
        if (!put) {
            Find("effect transfer", "effect " + std::to_string(dest) + " could not be fetched after the put");
            return;
        }
        const bool locked = before->headers[source].IsLocked();
        if (m_effectFiles->Put(EffectDevice(bank, dest), *put) == locked ||
            (locked && m_effectFiles->errorText != "the effect is locked")) {
            Find("effect transfer", "effect " + std::to_string(dest) +
                                        (locked ? ", locked by the put," : "") + " put back gave " +
                                        (locked ? "\"" + m_effectFiles->errorText + "\""
                                                : "an error: " + m_effectFiles->errorText));
            return;
        }
    }
    const std::optional<std::string> back = m_effectFiles->Get(EffectDevice(bank, dest));
    // A memory's recall on the bank that lands meanwhile ends an edit of the slot by saving it, and the save
    // gives its header the master's enables and the present file version; nothing else of it changes.
    const auto savedByARecall = [&before, dest, current](int currentNow, bool editingNow) {
        return before->editing && dest == current && (!editingNow || currentNow != current);
    };
    const auto [currentNow, editingNow] = EffectState(bank);
    if (back != put &&
        !(savedByARecall(currentNow, editingNow) && back && put &&
          SameButSavedEnables(*back, *put, before->headers[source].bytes)) &&
        (!back || !put || (stood && MemoriesStand()))) {
        Find("effect transfer", "effect " + std::to_string(dest) + " fetched is not what was put");
        return;
    }
    const std::optional<EffectShot> after = ShootEffects(bank);
    if (!after) {
        return;
    }
    if (!after->headers[dest].SameEffect(before->headers[source]) &&
        !(savedByARecall(after->current, after->editing) &&
          after->headers[dest].SameButEnables(before->headers[source]))) {
        Find("effect transfer", "effect " + std::to_string(dest) + " holds \"" + after->headers[dest].Name() +
                                    "\" after a put of \"" + before->headers[source].Name() + "\"");
        return;
    }
    CheckEffectsAlone(bank, *before, *after, {dest}, {});
}

// A bank transition runs a stored effect on the bank's first key, through the engine.
void ShowSweepRun::EffectTransitionStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::uint8_t bank = Bank(step);
    const std::optional<EffectShot> before = ShootEffects(bank);
    if (!before) {
        return;
    }
    if (StoreFirstEffect(step, bank, *before)) {
        return;
    }
    const std::uint8_t effect = PoolEffect(*before, step.r[2], true);
    Say("bank " + std::to_string(bank) + " effect " + std::to_string(effect));
    if (before->headers[effect].Empty()) {
        Say("nothing stored");
        return;
    }
    // A recall of another effect ends an edit, which saves the effect edited.
    const int current = before->current;
    const bool editing = before->editing;
    const Target transition{bank, BankCo::Transi, 0};
    const auto transi = [&](TransiKeyword keyword) {
        return Target{transition.cd, transition.co, static_cast<std::uint8_t>(keyword)};
    };
    who.Set(Master(bank, TEMasterKeyword::RecallRegister), effect);
    who.Set(Master(bank, TEMasterKeyword::Enable), U16(0x0001));
    who.Set(Target{bank, BankCo::Key1, KeyKeyword::FillSource}, _TVideoInputNumber{7});
    who.Set(Target{bank, BankCo::Key1, KeyKeyword::VovOn}, 1);
    who.Set(transi(TransiKeyword::NextTrans), Comp::Key1, 1);
    who.Set(transi(TransiKeyword::NextTrans), Comp::BgndA, 0);
    who.Set(transi(TransiKeyword::TransitionType), 0, TransType::Vov);
    who.Set(transi(TransiKeyword::AutoTime), 0, U16(static_cast<int>(10 + step.r[3] % 40)));
    who.Event(transi(TransiKeyword::StartAuto), Comp::Master);
    RunFields(1 + static_cast<int>(step.r[4] % 60));
    const std::optional<EffectShot> after = ShootEffects(bank);
    if (!after) {
        return;
    }
    std::set<int> named;
    if (editing && current != effect && current >= 0 && current < kTEUserEffects) {
        named.insert(current);
    }
    CheckEffectsAlone(bank, *before, *after, named, named);
}

}  // namespace mixer::show
