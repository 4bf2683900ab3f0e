// What the service engineer sees of the wipes: their state, the message trace and the shell commands.
#include "mixer/video/wipe/object/wipe_base.h"

#include "mixer/base/logging/pager.h"
#include "mixer/video/wipe/drivers/wipe_driver.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

// Typed as the value, this asks for the current setting to be printed. It follows that 999 itself
// cannot be set as an adjustment.
constexpr int kShowValue = 999;

// The numbers of WipeTrc. 1 to 8 are the two wipes of each bank.
constexpr int kTraceNone = 0;
constexpr int kLastTracedWipe = 2 * kBankCount;
constexpr int kTraceReservedClass = 9;  // as 0 stands for all classes

// Indexed by the argument class of a message, so the order must follow the AC_ values. All names
// are padded to seven characters to keep the data bytes behind them aligned in the trace.
constexpr const char* kArgClassNames[] = {"RESERVD", "ABS    ", "INCR   ", "READ   ",
                                          "ANSWER ", "ABS INT", "INC INT", "EVENT  "};

constexpr char kHelp[] = "-------------------------------------------------------------------------------\n"
                         "WipeShowVersion                       shows the compilation time\n"
                         "WipeAssignWipe [logWipe][me][Wipe]    assign a wipe*\n"
                         "WipeAssignMattes                      assign all wipe mattes*\n"
                         "WipeSetHAdjust [value(info=999)]      set the horizontal pattern adjustment)\n"
                         "WipeSetVAdjust [value(info=999)]      set the vertical pattern adjustment)\n"
                         "WipeTrc [no][kw][ac]                  shows all msg with specified keyword\n"
                         "WipeClearState                        clear the wipe state after next start up\n"
                         "\n* for detailed help type command without parameters\n"
                         "# parameter is a option\n"
                         "WipeAllowAllPattern [on]              Allows all pattern no (1=on, 0=off)\n"
                         "-------------------------------------------------------------------------------\n";

// The numbers explained here are decoded by TracedAddress and TraceMessage, so a change to either
// has to be made in this text as well.
constexpr char kTraceHelp[] = "WipeTrc [no][kw][ac]  :  shows all msg with specified keyword\n"
                              "wipe number --------------------------------------\n"
                              "   no = 1 => pp  wipe1     no = 5 => me2 wipe1\n"
                              "   no = 2 => pp  wipe2     no = 6 => me2 wipe2\n"
                              "   no = 3 => me1 wipe1     no = 7 => me3 wipe1\n"
                              "   no = 4 => me1 wipe2     no = 8 => me3 wipe2\n"
                              "                           no = 9 => all wipes\n"
                              "keyword ------------------------------------------\n"
                              "   kw = x => spec KW       kw = 0 => all keywords\n"
                              "argument class -----------------------------------\n"
                              "   ac = 9 => RESERVD       ac = 4 => ANSWER \n"
                              "   ac = 1 => ABS           ac = 5 => ABS INT\n"
                              "   ac = 2 => INCR          ac = 6 => INC INT\n"
                              "   ac = 3 => READ          ac = 7 => EVENT  \n"
                              "                           ac = 0 => all classes\n"
                              "Flags: A=Acutuate C=Check D=Drive U=FB-Unicast M=FB_Multicast\n";

// One field of a status line. The number of digits is the least number of hexadecimal digits
// shown, with zeros in front.
struct Shown
{
    const char* label = "";
    int digits = 0;
    int value = 0;
};

// Each value ends in the 15th column of its field.
void PrintLine(std::initializer_list<Shown> fields)
{
    constexpr int kFieldWidth = 15;
    const char* separator = "";
    for (const auto& [label, digits, value] : fields) {
        // The label is padded to what the digits leave of the 15 columns. For pattern 41 with four
        // digits, patNo fills 11 columns and 0029 the last four. The stars take their widths from
        // the arguments, so label and value must stay in this order.
        os::printf("%s%-*s%0*x", separator, kFieldWidth - digits, label, digits,
                   static_cast<unsigned>(value));
        // Set only after the first field, so that a line does not begin with a colon.
        separator = " : ";
    }
    os::printf("\n");
}

void PrintPatternAndEdge(const _TWipe& w)
{
    PrintLine({{"patNo", 4, w.patternNo},
               {"patNoComb", 4, w.patternNoCombine},
               {"patNoUser", 4, w.patternNoUser},
               {"patMemOn", 1, w.patternMemoryOn}});
    PrintLine({{"softOn", 1, w.softnessOn}, {"soft", 4, w.softness}, {"softSym", 4, w.softnessSymetry}});
    PrintLine({{"brdOn", 1, w.borderOn},
               {"VidbrdOn", 1, w.videoInBorderOn},
               {"brdWidth", 4, w.borderWidth},
               {"brdOpac", 4, w.borderOpacity}});
    PrintLine({{"rotOn", 1, w.rotationOn},
               {"rotMode", 2, w.rotationMode},
               {"rotCouple", 4, w.rotationCouple},
               {"rotAngle", 4, w.rotationAngle}});
    PrintLine({{"rotSpeed", 4, w.rotationSpeed}});
    PrintLine(
        {{"posOn", 1, w.positionOn}, {"extPosOn", 2, w.extPositionOn}, {"posCouple", 2, w.positionCouple}});
    PrintLine({{"posH", 4, w.positionH}, {"posV", 4, w.positionV}});
}

void PrintModifiers(const _TWipe& w)
{
    // Packs both shapes into one four-digit field, the vertical one in the upper byte. A shape of
    // 2 with a vertical shape of 3 prints as 0302.
    const auto shapes = static_cast<std::int16_t>(w.modulationShape | w.modulationShapeV << 8);
    PrintLine({{"bendSize", 4, w.bendSize}, {"bendClip", 4, w.bendClip}, {"multiOn", 1, w.multiOn}});
    PrintLine({{"limSize", 4, w.limitSize}, {"limClip", 4, w.limitClip}, {"limitOn", 1, w.limitOn}});
    PrintLine({{"oMulti", 4, w.splitOffset},
               {"hMulti", 4, w.hMulti},
               {"vMulti", 4, w.vMulti},
               {"xMulti", 4, w.xMulti}});
    PrintLine({{"aspectOn", 2, w.aspectOn},
               {"ratio", 4, w.ratio},
               {"stretchH", 4, w.stretchH},
               {"stretchV", 4, w.stretchV}});
    PrintLine({{"modOn", 1, w.modulationOn}});
    PrintLine({{"modDir", 2, w.modulationDirection},
               {"modLock", 2, w.modulationLock},
               {"modMulti", 4, w.modulationMulti},
               {"modShape", 4, shapes}});
    PrintLine({{"modShift", 4, w.modulationShift},
               {"modSpeed", 4, w.modulationSpeed},
               {"modFreq", 4, w.modulationFrequency},
               {"modAmpl", 4, w.modulationAmplitude}});
    PrintLine({{"mtxModifOn", 1, w.matrixModifOn},
               {"mtxHMulti", 4, w.matrixHMulti},
               {"mtxVMulti", 4, w.matrixVMulti},
               {"mtxBlkSize", 4, w.matrixBlockSize}});
    PrintLine({{"combOn", 1, w.combineOn}, {"combMode", 2, w.combineMode}, {"combine", 4, w.combine}});
    PrintLine({{"normalRev", 1, w.normalReverse},
               {"reverse", 1, w.reverse},
               {"dirWipe", 1, w.directionWipe},
               {"textureOn", 1, w.textureOn}});
    PrintLine({{"format16:9", 1, w.format16To9}});
}

// Shared by the two adjustment commands. The setting is taken by reference, so any value but 999
// replaces the member directly and nothing is printed.
int ShowOrSet(const char* name, int& setting, int value)
{
    if (value == kShowValue) {
        os::printf("%s = %i\n", name, setting);
    } else {
        setting = value;
    }
    return 0;
}

// 0, for all wipes, unless the number names one.
int TracedAddress(int no)
{
    // The 9 that the help gives for all wipes needs no case of its own: it lies above the last
    // wipe and so ends here with 0.
    if (no < 1 || no > kLastTracedWipe) {
        return 0;
    }
    // Odd numbers are the first wipe of a bank and even ones the second. For 3, (3 - 1) / 2 gives
    // bank 1 and wipe 1; for 6, (6 - 1) / 2 gives bank 2 and wipe 2.
    const auto bank = static_cast<std::uint8_t>((no - 1) / 2);
    return _TCmdDestObj{bank, no % 2 == 1 ? BankCo::Wipe1 : BankCo::Wipe2}.Word();
}

int g_nWipeTraceLevel = 0;

int WipeTrace(int level)
{
    // The assignment also yields the result, so the command returns the level just set.
    return g_nWipeTraceLevel = level;
}
SHELL_COMMAND(WipeTrace, "level  set the trace level of the wipes");

// The help names these two. This frame's generators and mattes are hard-wired, so they have nothing to do.
SHELL_COMMAND_AS(
    "WipeAssignWipe", +[](int, int, int) { return 0; }, "no effect on this frame");
// The plus sign turns the lambda, which captures nothing, into an ordinary function pointer. The
// parameters still matter: WipeAssignWipe above takes the three numbers its help line describes,
// this one takes none.
SHELL_COMMAND_AS(
    "WipeAssignMattes", +[] { return 0; }, "no effect on this frame");

}  // namespace

bool CWipeBase::OnShowState()
{
    os::printf("-------------------------------------------------------------------\n");
    PrintPatternAndEdge(*m_ptWipe);
    PrintLine({{"patSize", 4, m_ptWipe->size},
               {"tranSize", 4, m_transiSize.tranSize},
               {"tranClip", 4, m_transiSize.tranClip}});
    PrintLine({{"patternKey", 4, m_transiSize.patternKey}});
    PrintModifiers(*m_ptWipe);
    // The registers are a second page, shown only if the engineer does not quit after the first.
    // The command reports success either way.
    if (!PressQEnterToQuit()) {
        os::printf("\nRegister settings\n\n");
        m_pcWipeDrv->OnShowState();
    }
    return true;
}

// Each wipe compares the message with the filters set by WipeTrc and prints it only if address,
// keyword and class all pass. After WipeTrc 3 0 1, that leaves the messages of class ABS, with any
// keyword, to the first wipe of bank 1.
void CWipeBase::TraceMessage(const CVideoObjectMsg& msg) const
{
    if (m_traceCdCo == kTraceOff) {
        return;
    }
    // A filter of 0 lets everything through. That is why switching the trace off needs the
    // separate value kTraceOff, tested above.
    const auto passes = [](int filter, int value) { return filter == 0 || filter == value; };
    // Without this translation the reserved class could not be selected, since its own number
    // would read as all classes.
    const int argClass = msg.argumentClass == AC_RESERVED ? kTraceReservedClass : int{msg.argumentClass};
    if (passes(m_traceCdCo, m_tCdCo.Word()) && passes(m_traceKw, msg.keyword) &&
        passes(m_traceAc, argClass)) {
        PrintMessage(msg);
    }
}

void CWipeBase::PrintMessage(const CVideoObjectMsg& msg)
{
    // A flag that is not set leaves a blank, so each letter keeps its column from one line to the
    // next.
    const auto letter = [](bool set, char name) { return set ? name : ' '; };
    const TMsgFlags& flags = msg.bfd;
    // A class beyond the table is printed as ILLEGAL instead of being used as an index.
    os::printf("cd co %02x, %02x KW %02x  %c%c%c%c%c   %s  ", msg.tCdCo.cd, msg.tCdCo.co, msg.keyword,
               letter(flags.check, 'C'), letter(flags.actuate, 'A'), letter(flags.drive, 'D'),
               letter(flags.feedbackUnicast, 'U'), letter(flags.feedbackMulticast, 'M'),
               msg.argumentClass < std::size(kArgClassNames) ? kArgClassNames[msg.argumentClass] : "ILLEGAL");
    // Only a message that sets something has its data printed. For the others the span is empty
    // and the loop does not run.
    for (const std::uint8_t byte : flags.actuate ? msg.data : ByteSpan()) {
        os::printf("%02x ", byte);
    }
    os::printf("\n");
}

int CWipeBase::WipeHelp()
{
    os::print(kHelp);
    return 0;
}
SHELL_COMMAND_AS("WipeHelp", &CWipeBase::WipeHelp, "list the commands of the wipes");

int CWipeBase::WipeShowVersion()
{
    // Both macros are filled in when this source file is compiled, so the time shown is that of
    // this file and does not move when only other wipe sources are rebuilt.
    os::printf("Compilation time : %s - %s\n", __DATE__, __TIME__);
    return 0;
}
SHELL_COMMAND_AS("WipeShowVersion", &CWipeBase::WipeShowVersion, "print when the wipes were compiled");

int CWipeBase::WipeClearState()
{
    os::printf("ok, the state will be cleared as soon as posible after next\nstart up.\n");
    // Only leaves a note for a later start. The wipes keep their present state while the program
    // goes on running.
    s_clearState = true;
    return 0;
}
SHELL_COMMAND_AS("WipeClearState", &CWipeBase::WipeClearState,
                 "give all wipes their defaults at each further start");

int CWipeBase::WipeSetHAdjust(int value)
{
    // With 999 this prints the present adjustment; any other number becomes the new one.
    return ShowOrSet("positionAdjustH", m_positionAdjustH, value);
}
SHELL_COMMAND_AS("WipeSetHAdjust", &CWipeBase::WipeSetHAdjust,
                 "value  set the horizontal adjustment; 999 prints it");

int CWipeBase::WipeSetVAdjust(int value)
{
    return ShowOrSet("positionAdjustV", m_positionAdjustV, value);
}
SHELL_COMMAND_AS("WipeSetVAdjust", &CWipeBase::WipeSetVAdjust,
                 "value  set the vertical adjustment; 999 prints it");

int CWipeBase::WipeAllowAllPattern(int on)
{
    m_allowAllPattern = static_cast<std::uint8_t>(on);
    return 0;
}
SHELL_COMMAND_AS("WipeAllowAllPattern", &CWipeBase::WipeAllowAllPattern,
                 "on  no effect: this frame takes any pattern number");

// A number of 0 has two meanings, depending on whether a trace is running: it stops a running one,
// and otherwise prints the help. WipeTrc 9 with no keyword or class, that is 0 for both, traces
// every message to every wipe.
int CWipeBase::WipeTrc(int no, int kw, int ac)
{
    const bool on = no != kTraceNone;
    // Has to be asked before m_traceCdCo is overwritten below; afterwards it would be off in
    // either case, and stopping a trace would print the help as well.
    if (!on && m_traceCdCo == kTraceOff) {
        os::print(kTraceHelp);
    }
    // Tracing all wipes gives address 0, which is a filter in its own right and not the same as
    // off.
    m_traceCdCo = on ? TracedAddress(no) : kTraceOff;
    m_traceKw = on ? kw : 0;
    m_traceAc = on ? ac : 0;
    return 0;
}
SHELL_COMMAND_AS("WipeTrc", &CWipeBase::WipeTrc,
                 "[no] [kw] [ac]  print the messages to a wipe; alone: stop, or explain");

}  // namespace mixer
