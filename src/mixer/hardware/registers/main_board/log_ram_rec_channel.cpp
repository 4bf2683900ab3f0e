/*
 * Binds one recorder channel to the out, in and meta windows, routes its source and prints where
 * its registers lie. The window pointers cover the whole recorder, while chOut and chIn point at
 * this channel's entry within them. SetSrc works on both the crosspoint and the channel's options,
 * and PrintState accepts windows that are not bound.
 */
#include "mixer/hardware/registers/main_board/log_ram_rec_channel.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

namespace mixer {
namespace {

constexpr std::uint32_t kOutWindow = 0x9000;
constexpr std::uint32_t kInWindow = 0x9800;
constexpr std::uint32_t kMetaWindow = 0x9E00;

template <typename PrintEntry>
void DumpTable(FILE* file, PrintEntry printEntry)
{
    constexpr unsigned kEntriesPerRow = 8;
    // The 256 entries make 32 rows, labelled 00 to f8 by the index of their first entry. The inner
    // loop relies on kEntries being a multiple of the row length.
    for (unsigned row = 0; row < TRamRecClipTables::kEntries; row += kEntriesPerRow) {
        std::fprintf(file, " %02x: |", row);
        for (unsigned entry = row; entry < row + kEntriesPerRow; ++entry) {
            printEntry(entry);
        }
        std::fprintf(file, "\n");
    }
}

}  // namespace

void TLogRamRecChannel::InitPointers(const CLogInOutMap& map, int channel)
{
    // A channel out of range falls back to entry 0 for the windows and leaves src as it was.
    m_channel = 0;
    if (ASSERT_TEXT(channel >= 0 && channel < kRamRecorderChannels, "FALSE")) {
        m_channel = channel;
        src = MakeCrosspoint(map, board_address::kRamRecorderOutputs[channel], "ramrecSrc");
    }
    SetPointerLogInOutMap(rrOut, map, kOutWindow);
    SetPointerLogInOutMap(rrIn, map, kInWindow);
    SetPointerLogInOutMap(rrMeta, map, kMetaWindow);
    // Derived from the window pointer, so this must follow the binding above. The test keeps a
    // missing window from yielding an address that looks valid.
    chOut = rrOut != nullptr ? &rrOut->channel[m_channel] : nullptr;
    chIn = rrIn != nullptr ? &rrIn->channel[m_channel] : nullptr;
}

void TLogRamRecChannel::SetSrc(EVideoInputNumber source)
{
    if (chOut != nullptr) {
        // Black is made by the recorder and not by the crosspoint: the flag is set and white is
        // routed instead. Another source clears the flag, so the two steps must stay together.
        chOut->options.sourceBlack = source == kBlackInput;
    }
    SetOutput(source == kBlackInput ? kWhiteInput : source, src.get());
}

void TLogRamRecChannel::PrintState(FILE* file)
{
    PrintAddress(file, "rrOut ", rrOut);
    // The eight labels cover the words ahead of the channel array; the list must follow the order
    // of the struct's members.
    PrintWords(file, rrOut,
               {"rrOut.videoStandard     ", "rrOut.SODIMMConfig_0    ", "rrOut.SODIMMConfig_1    ",
                "rrOut.spare_0           ", "rrOut.CommandCounter    ", "rrOut.Command           ",
                "rrOut.CommandClipId     ", "rrOut.CommandClipLength "});

    PrintAddress(file, "rrIn  ", rrIn);
    PrintClipTables(file, "rrIn", rrIn != nullptr ? &rrIn->tables : nullptr);
    // The counters and the words after them are printed in two calls, because a reserved word lies
    // between them.
    PrintWords(file, rrIn != nullptr ? &rrIn->ramMappingUpdateCounter : nullptr,
               {"rrIn.ramMappingUpdateCounter", "rrIn.clipLengthUpdateCounter"});
    PrintWords(file, rrIn != nullptr ? &rrIn->framesPerRamAllocUnit : nullptr,
               {"rrIn.framesPerRamAllocUnit  ", "rrIn.numRamAllocationUntits ",
                "rrIn.createdClipID          ", "rrIn.HostMemoryStartAddress ",
                "rrIn.spare_0[0]             "});

    PrintAddress(file, "chOut ", chOut);
    PrintWords(file, chOut,
               {"chOut.TMCCounter  ", "chOut.TMC         ", "chOut.clipId      ", "chOut.mode        ",
                "chOut.options     ", "chOut.speed       ", "chOut.position    ", "chOut.markIn      ",
                "chOut.markOut     ", "chOut.offset      ", "chOut.loopCount   ", "chOut.recordLength"});

    PrintAddress(file, "chIn  ", chIn);
    PrintWords(file, chIn,
               {"chIn.updateCounter    ", "chIn.currentNewClipID ", "chIn.currentState     ",
                "chIn.currentPosition  "});

    PrintCrosspoint(file, src.get(), "src   ");
    PrintClipTables(file, "rrMeta", rrMeta != nullptr ? &rrMeta->tables : nullptr);
}

// The labels name consecutive 32-bit words.
void TLogRamRecChannel::PrintWords(FILE* file, const void* first,
                                   std::initializer_list<const char*> labels) const
{
    const auto* word = static_cast<const std::uint32_t*>(first);
    for (const char* label : labels) {
        // A null pointer is not advanced, so a missing window still prints a line for each label.
        PrintAddress(file, label, word != nullptr ? word++ : nullptr);
    }
}

void TLogRamRecChannel::PrintClipTables(FILE* file, const char* window, const TRamRecClipTables* tables) const
{
    // The tables belong to the whole recorder, so the other channels print just their addresses
    // and do not repeat the contents.
    const bool dump = tables != nullptr && m_channel == 0;

    PrintAddress(file, os::format("%s.ramMapping[...] ", window).c_str(), tables);
    if (dump) {
        DumpTable(file, [&](unsigned n) {
            std::fprintf(file, "%02x.%02x|", tables->ramMapping[n][0], tables->ramMapping[n][1]);
        });
    }

    PrintAddress(file, os::format("%s.clipLength[...] ", window).c_str(),
                 tables != nullptr ? &tables->clipLength : nullptr);
    if (dump) {
        DumpTable(file, [&](unsigned n) {
            std::fprintf(file, "%04x.%02x|", tables->clipLength[n].length.Get(),
                         tables->clipLength[n].kind.Get());
        });
    }
}

}  // namespace mixer
