/*
 * Ties the register nodes of the frame into one tree and gives access to it from the top. Binding
 * goes downwards: InitPointers passes a bank, aux or channel number, or an address, to the nodes
 * it calls, and these attach their own registers. Lookup goes the same way, with Find choosing a
 * node by the object's cd and co and leaving objects inside a bank to that bank's own Find.
 * Children and PrintState go through the nodes by name, the first for walks over the tree, the
 * second for a readable dump.
 */
#include "mixer/hardware/registers/log_mixer.h"

#include "mixer/hardware/registers/node_addresses.h"
#include "platform/io/console.h"

#include <span>

namespace mixer {
namespace {

// Indexed from 0 while the object numbers count from 1: co 2 finds logBgd[1], which is bound at
// 0x81A0.
constexpr std::array<std::uint32_t, 3> bgdMatteAddrOffsetTab{0x8180, 0x81A0, 0x81C0};

// A template because a span of a derived node class does not convert to a span of TLogInOutMap.
template <typename Node, std::size_t Count>
void PrintSection(FILE* file, const char* heading, std::span<Node, Count> nodes)
{
    std::fprintf(file, "\n// %s:\n", heading);
    for (Node& node : nodes) {
        node.PrintState(file);
    }
}

void PrintSection(FILE* file, const char* heading, TLogInOutMap& node)
{
    PrintSection(file, heading, std::span(&node, 1));
}

}  // namespace

std::vector<TLogInOutMap::Child> TLogMixer::Children()
{
    // The entries point at members of this object, so the list is of use no longer than the object
    // itself.
    std::vector<Child> children;
    AddNumbered(children, logME, "logME");
    AddNumbered(children, logAux, "logAux");
    AddNumbered(children, logBgd, "logBgd");
    children.insert(children.end(), {{&logFpgaControl, "logFpgaControl"},
                                     {&logGenlock, "logGenlock"},
                                     {&logHotlink, "logHotlink"},
                                     {&logAsync, "logAsync"},
                                     {&logVideoChange, "logVideoChange"},
                                     {&logCrsbarInit, "logCrsbarInit"},
                                     {&logFxProc, "logFxProc"},
                                     {&logSignature, "logSignature"}});
    AddNumbered(children, logRRecCh, "logRRecCh");
    AddNumbered(children, logVStore, "logVStore");
    return children;
}

void TLogMixer::InitPointers(const CLogInOutMap& map)
{
    for (int bank = 0; bank < kMappedBanks; ++bank) {
        logME[bank].InitPointers(map, bank);
    }
    // Banks and channels are passed on from 0, but TLogAux takes numbers from 1, so logAux[0]
    // becomes aux 1.
    for (int aux = 0; aux < kMappedAuxBuses; ++aux) {
        logAux[aux].InitPointers(map, aux + 1);
    }
    for (std::size_t matte = 0; matte < logBgd.size(); ++matte) {
        logBgd[matte].InitPointers(map, bgdMatteAddrOffsetTab[matte]);
    }
    for (int channel = 0; channel < kRamRecorderChannels; ++channel) {
        logRRecCh[channel].InitPointers(map, channel);
    }
    logFpgaControl.InitPointers(map);
    logGenlock.InitPointers(map);
    logAsync.InitPointers(map);
    logVideoChange.InitPointers(map);
}

TLogInOutMap* TLogMixer::Find(_TCmdDestObj object)
{
    using namespace node_address;
    if (object.cd < kMappedBanks) {
        return logME[object.cd].Find(object.co);
    }
    // These three are matched on the whole object and ahead of the switch, so that they win over a
    // range with the same cd.
    if (object == kAsyncDetector) {
        return &logAsync;
    }
    if (object == kEffectsProcessor) {
        return &logFxProc;
    }
    if (object == kGlobalEffectsChannel) {
        return &logFxProc.dvxChannel[TLogFxProc::kGlobalChannel];
    }

    // Negative for a co below kFirstChannel, hence a signed type.
    const int channel = object.co - kFirstChannel;
    switch (object.cd) {
    case kAuxBuses:
        return Element(logAux, object.co - 1);
    case kColorBackgrounds:
        return Element(logBgd, object.co - 1);
    case kEffects:
        // The array also holds the global channel, which is reached through its own object above,
        // so an index from kChannels up gives null here.
        return channel < kChannels ? Element(logFxProc.dvxChannel, channel) : nullptr;
    case kRamRecorder:
        return Element(logRRecCh, channel);
    default:
        return nullptr;
    }
}

void TLogMixer::PrintState(FILE* file)
{
    PrintSection(file, "M/Es", std::span(logME).first(kEquippedBanks));
    // Goes to the console even when the dump itself goes to a file.
    os::printf("\n*** change source code in tlgiomap TLogMixer::PrintState()\n*** to see other ME's\n\n");
    PrintSection(file, "AUX busses", std::span(logAux));
    PrintSection(file, "BGD matte", std::span(logBgd));
    PrintSection(file, "FPGAControl", logFpgaControl);
    PrintSection(file, "Genlock", logGenlock);
    PrintSection(file, "Hotlink", logHotlink);
    PrintSection(file, "ASYNC", logAsync);
    PrintSection(file, "Video change", logVideoChange);
    PrintSection(file, "LogRamRecChannels", std::span(logRRecCh));
}

}  // namespace mixer
