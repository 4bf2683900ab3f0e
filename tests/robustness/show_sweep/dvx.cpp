// The steps on the DVx effect store: the work buffer saved as an effect, effects renamed, protected,
// deleted, copied, moved and swapped, and selected for play or edit, by either operator.
#include "show_sweep.h"

#include "mixer/devices/dvx/dvx_channel.h"
#include "mixer/devices/dvx/dvx_common.h"
#include "mixer/devices/dvx/dvx_effect.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mixer::show {
namespace {

Target DVx(DVxCommonKeyword keyword)
{
    return {kDVxCd, kDVxCommonCo, keyword};
}

// Byte 0 of the answer is the effect number, so the header byte at offset 78 stands at 79. An
// empty or short answer counts as unprotected.
bool DVxProtected(const Bytes& info)
{
    return info.size() > 79 && (info[1 + 78] & 1) != 0;
}

// The name starts behind the number and four header bytes and fills at most 64 bytes: 5 + 64 = 69
// = 1 + 68, the size asked for here. strnlen copes with a name that fills the field without a
// terminator. The "?" of a short answer cannot equal a name the steps give, as those begin with
// "Fx".
std::string DVxName(const Bytes& info)
{
    if (info.size() < 1 + 68) {
        return "?";
    }
    const char* text = reinterpret_cast<const char*>(info.data() + 5);
    return {text, ::strnlen(text, 64)};
}

// Gives the path without Root(), unlike DVxFolder(). The number is padded to three digits, so
// effect 7 is effct007.dvx.
std::string DVxFile(int effect)
{
    char name[32];
    std::snprintf(name, sizeof name, "effct%03d.dvx", effect);
    return "/appdisk/app0/dvx/" + std::string(name);
}

}  // namespace

std::string ShowSweepRun::DVxFolder() const
{
    return Root() + "/appdisk/app0/dvx/";
}

// The effect files, by effect number.
std::map<int, std::string> ShowSweepRun::DVxFiles() const
{
    std::map<int, std::string> files;
    namespace fs = std::filesystem;
    std::error_code error;
    // With the error code passed in, a folder that cannot be opened yields no entries instead of
    // throwing, and the store reads as empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(DVxFolder(), error)) {
        const std::string name = entry.path().filename().string();
        // Twelve characters are five of "effct", three for the number and four of ".dvx". atoi
        // starts behind the prefix and stops at the dot, so effct007.dvx becomes key 7.
        if (name.size() == 12 && name.starts_with("effct") && name.ends_with(".dvx")) {
            std::ifstream stream(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << stream.rdbuf();
            files[std::atoi(name.c_str() + 5)] = bytes.str();
        }
    }
    return files;
}

// The effect information of keyword 21: number, effect header, five line headers, more, has file.
Bytes ShowSweepRun::DVxInfo(std::uint8_t effect)
{
    // No answer becomes empty bytes, which the readers of the information tell by their size
    // checks.
    const std::vector<Bytes> answers = panel->ReadAll(DVx(DVxCommonKeyword::GetDVxEffectInfo), effect);
    return answers.empty() ? Bytes{} : answers.front();
}

// Reports each effect below the work buffer's number whose file appeared, vanished or changed its
// bytes, unless the step named it. A caller that expects no change at all passes an empty set.
void ShowSweepRun::CheckDVxFilesOutside(const std::map<int, std::string>& before,
                                        const std::map<int, std::string>& after, const std::set<int>& named)
{
    for (int effect = 0; effect < kDVxWorkBuffer; ++effect) {
        if (named.contains(effect)) {
            continue;
        }
        const auto was = before.find(effect);
        const auto is = after.find(effect);
        // The first half compares presence. The second half is reached only when both maps agree
        // on that, so a found "was" means that "is" can be dereferenced too.
        if ((was == before.end()) != (is == after.end()) ||
            (was != before.end() && was->second != is->second)) {
            Find("outside the operation", "the file of DVx effect " + std::to_string(effect) +
                                              " changed, which the step did not name");
        }
    }
}

// Each operation follows one pattern: snapshot the files, send the command, run fields so that it
// takes effect, then compare answers and files with the snapshot. The set of named effects holds
// those whose files may differ; a case widens or empties it by what the command may touch.
void ShowSweepRun::DVxStep(const Step& step)
{
    TestPanel& who = Operator(step);
    const std::map<int, std::string> before = DVxFiles();
    std::vector<int> stored;
    for (const auto& [effect, bytes] : before) {
        stored.push_back(effect);
    }
    const auto any = [&step](int word) { return static_cast<std::uint8_t>(step.r[word] % 12); };
    // Three of four values of r[2] pick an effect that has a file. The rest, and every step on an
    // empty store, take a number from 0 to 11 that may have none, so commands on missing effects
    // are tried as well.
    const std::uint8_t effect = !stored.empty() && step.r[2] % 4 != 0
                                    ? static_cast<std::uint8_t>(stored[Pick(step.r[3], stored.size())])
                                    : any(3);
    // This can be the same number as the first effect; the save skips that case and the move
    // allows for it below.
    const std::uint8_t second = any(4);
    const std::string name = "Fx" + std::to_string(step.r[5] % 1000);
    std::set<int> named = {effect};
    // Read before the command goes out, since the protection that stood then decides what the
    // command may change.
    const Bytes info = DVxInfo(effect);
    const bool has = before.contains(effect);
    switch (step.op) {
    case Op::DVxSave: {
        Say("the work buffer named " + name + " as effect " + std::to_string(effect) +
            (DVxProtected(info) ? ", which is protected" : ""));
        // The name goes to the work buffer ahead of the save, because the check below expects the
        // saved effect to carry it.
        who.Set(DVx(DVxCommonKeyword::DVxEffectIdent), std::uint8_t{kDVxWorkBuffer}, name);
        // The group is set on a third of the saves: r[6] = 6 gives group 3, r[6] = 9 gives group
        // 1.
        if (step.r[6] % 3 == 0) {
            const std::uint8_t group = step.r[6] % 2 == 0 ? 3 : 1;
            who.Set(DVx(DVxCommonKeyword::ArchitectureGroup), group, group, std::uint8_t{0}, std::uint8_t{0});
        }
        who.Set(DVx(DVxCommonKeyword::SaveDVxEffect), effect);
        if (step.r[7] % 4 == 0 && second != effect) {
            // The other operator's save in the same field finds the save under way: it is saved as well, or
            // refused, and changes nothing else.
            Say("the other operator saves it as effect " + std::to_string(second) + " in the same field");
            OtherOperator(step).Set(DVx(DVxCommonKeyword::SaveDVxEffect), second);
            named.insert(second);
        }
        RunFields(6);
        const std::map<int, std::string> after = DVxFiles();
        const Bytes saved = DVxInfo(effect);
        if (DVxProtected(info)) {
            // A protected effect must keep its file byte for byte. Taking it out of the named set
            // hands that check to CheckDVxFilesOutside.
            named.erase(effect);
        } else if (!after.contains(effect) || DVxName(saved) != name) {
            Find("dvx", "effect " + std::to_string(effect) + " answers " + DVxName(saved) +
                            " after the work buffer named " + name + " was saved there");
        }
        CheckDVxFilesOutside(before, after, named);
        CheckHeardIsRead(DVx(DVxCommonKeyword::GetCurrentState));
        return;
    }
    case Op::DVxRename: {
        Say("effect " + std::to_string(effect) + " as " + name);
        who.Set(DVx(DVxCommonKeyword::DVxEffectIdent), effect, name);
        RunFields(4);
        const std::vector<Bytes> answers = panel->ReadAll(DVx(DVxCommonKeyword::DVxEffectIdent), effect);
        // The new name must be answered even for an effect that is protected or has no file; the
        // file is judged apart from this, below.
        if (answers.empty() || answers.front() != Pack(effect, name)) {
            Find("dvx", "effect " + std::to_string(effect) + " does not answer its new name " + name);
        }
        const std::map<int, std::string> after = DVxFiles();
        if (!has || DVxProtected(info)) {
            // With no file, or with protection, the rename may not touch the folder, so nothing is
            // excused from the comparison.
            named.clear();
        } else if (!after.contains(effect) ||
                   ReadGzipped(DVxFile(effect)).find(name + '\0') == std::string::npos) {
            Find("dvx", "the file of effect " + std::to_string(effect) + " does not hold the name " + name);
        }
        CheckDVxFilesOutside(before, after, named);
        return;
    }
    case Op::DVxProtect: {
        const std::uint8_t flag = step.r[6] % 2;
        Say(std::string(flag ? "protect" : "unprotect") + " effect " + std::to_string(effect));
        who.Set(DVx(DVxCommonKeyword::DeleteProtect), effect, flag);
        RunFields(3);
        // The flag is judged only for an effect that had a file. For one without, the check is
        // that no file comes into being.
        if (has && DVxProtected(DVxInfo(effect)) != (flag != 0)) {
            Find("dvx", "effect " + std::to_string(effect) + " does not answer its protection");
        }
        if (!has) {
            named.clear();
        }
        CheckDVxFilesOutside(before, DVxFiles(), named);
        return;
    }
    case Op::DVxFileOperation: {
        const int operation = static_cast<int>(step.r[6] % 4);
        static constexpr const char* kNames[] = {"delete", "copy", "move", "swap"};
        Say(std::string(kNames[operation]) + " effect " + std::to_string(effect) +
            (operation == 0 ? "" : " and " + std::to_string(second)));
        switch (operation) {
        case 0:
            who.Set(DVx(DVxCommonKeyword::DeleteDVxEffect), effect);
            break;
        case 1:
            who.Set(DVx(DVxCommonKeyword::CopyDVxEffect), effect, second);
            break;
        case 2:
            who.Set(DVx(DVxCommonKeyword::MoveDVxEffect), effect, second);
            break;
        default:
            who.Set(DVx(DVxCommonKeyword::SwapDVxEffects), effect, second);
            break;
        }
        RunFields(6);
        const std::map<int, std::string> after = DVxFiles();
        if (operation != 0) {
            named.insert(second);
        }
        // An absent file is an empty optional, which differs from a file of no bytes, so both
        // presence and contents are compared at once.
        const auto file = [](const std::map<int, std::string>& files, int number) {
            const auto found = files.find(number);
            return found == files.end() ? std::optional<std::string>{} : found->second;
        };
        // The expected files are worked out from the snapshot alone. The empty first value already
        // fits a delete, whose second effect is not compared.
        std::optional<std::string> expectFirst;
        std::optional<std::string> expectSecond = file(before, second);
        switch (operation) {
        case 0:
            break;
        case 1:
            // Copying an effect that has no file is expected to leave the second as it was, not to
            // remove it.
            expectFirst = file(before, effect);
            expectSecond = has ? file(before, effect) : file(before, second);
            break;
        case 2:
            // Moving effect 3 to 5 should leave 3 without a file and 5 with the old bytes of 3. A
            // move onto itself, or of a missing effect, changes nothing.
            expectFirst = has && effect != second ? std::nullopt : file(before, effect);
            expectSecond = has ? file(before, effect) : file(before, second);
            break;
        default:
            // A swap carries absence over too: with a file at 3 and none at 5, the file ends at 5
            // and 3 has none.
            expectFirst = file(before, second);
            expectSecond = file(before, effect);
            break;
        }
        if (file(after, effect) != expectFirst || (operation != 0 && file(after, second) != expectSecond)) {
            Find("dvx", std::string("the files of the ") + kNames[operation] + " are not where it puts them");
        }
        CheckDVxFilesOutside(before, after, named);
        for (const int number : named) {
            const Bytes now = DVxInfo(static_cast<std::uint8_t>(number));
            // The last byte is the has-file flag. At least two bytes are needed, or the effect
            // number itself would be taken for it.
            if (now.size() >= 2 && now.back() != (after.contains(number) ? 1 : 0)) {
                Find("dvx", "effect " + std::to_string(number) + " answers has-file " +
                                std::to_string(now.back()) + " against its folder");
            }
        }
        return;
    }
    case Op::DVxSelect: {
        const bool edit = step.r[6] % 3 == 0;
        Say(std::string(edit ? "edit" : "play") + " effect " + std::to_string(effect));
        // The store is one of the objects that a bank's memory holds: a memory that runs meanwhile may recall
        // its last played and edited effects, and play the one it recalls, over the selection.
        const bool stand = MemoriesStand();
        who.Set(DVx(edit ? DVxCommonKeyword::LoadEditDVxEffect : DVxCommonKeyword::LoadPlayDVxEffect),
                effect);
        RunFields(3);
        const std::vector<Bytes> state = panel->ReadAll(DVx(DVxCommonKeyword::GetCurrentState));
        // The state answer has three bytes: the played effect, the edited effect, and 1 after a
        // play or 2 after an edit. It is judged only if the memories stood both before the command
        // and after the read.
        if (stand && MemoriesStand() &&
            (state.empty() || state.front().size() != 3 || state.front()[edit ? 1 : 0] != effect ||
             state.front()[2] != (edit ? 2 : 1))) {
            Find("dvx", "the store does not answer the selection of effect " + std::to_string(effect));
        }
        // Each read takes a field of its own, and a running memory may recall the store in any field and play
        // its last played effect: the channel is read before and after the store, and judged when both of its
        // answers name the same effect.
        const Target channelEffectNo{kDVxCd, DVxCoTable[0], DVxChannelKeyword::EffectNo};
        const std::vector<Bytes> channelEffect = panel->ReadAll(channelEffectNo);
        const std::vector<Bytes> current = panel->ReadAll(DVx(DVxCommonKeyword::GetCurrentEffectNo));
        const std::vector<Bytes> channelAfter = panel->ReadAll(channelEffectNo);
        // A missing answer is reported in any case. Channel answers 4 and 5 around the store's 5
        // are not judged, as the effect changed between the reads; 4 and 4 around a 5 are
        // reported.
        if (channelEffect.empty() || channelAfter.empty() || current.empty() || current.front().empty() ||
            (channelEffect.front() == channelAfter.front() &&
             channelEffect.front() != Bytes{current.front()[0]})) {
            Find("dvx", "channel 1 answers another effect than the store says it plays");
        }
        CheckHeardIsRead(DVx(DVxCommonKeyword::GetCurrentEffectNo));
        // Selecting for play or edit may change no file, not even that of the selected effect.
        CheckDVxFilesOutside(before, DVxFiles(), {});
        return;
    }
    default:
        return;
    }
}

}  // namespace mixer::show
