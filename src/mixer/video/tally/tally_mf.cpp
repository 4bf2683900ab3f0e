/*
 * Works out which sources are on air by walking from seeded outputs back through the objects that
 * feed them. A field tick turns pending changes into one semaphore give, which wakes TallyTask.
 * For each tally object and enabled colour a pass clears the marks, seeds them, lets the video
 * objects walk on through SetTally, and turns the marks into output bits. The marks are shared by
 * the passes, so each result must be taken before the next pass. A new trigger abandons the
 * calculation and starts it again; a finished one goes to the tally objects under the video lock.
 */
#include "mixer/video/tally/tally_mf.h"

#include "mixer/application/settings/app_settings.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/options/sys_config.h"
#include "mixer/hardware/registers/input_patch_panel_tab.h"
#include "mixer/system/system.h"
#include "mixer/video/bank/control/me_ctrl.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "mixer/video/tally/tally.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

#include <algorithm>

namespace mixer {
namespace {

// The half bank comes after the full ones. Loops up to kBankCount leave it out, those up to
// kTallyBankCount take it in.
constexpr int kHalfBank = kBankCount;

// The inputs above this one have no connector to be patched to.
constexpr std::uint8_t kLastPatchedInput = 90;

// The summary bits, which tally boxes use: by bank, and by keyer of the program/preset bank.
constexpr int kFirstBankOnAirBit = 32;
// The bits follow no formula, so they are listed by bank. 36 lies between the program bits, which
// start at 32, and the keyer bits, which start at 37.
constexpr std::array<int, kBankCount> kBackgroundOnAirBits{36, 71, 74, 77};
constexpr int kFirstKeyerOnAirBit = 37;
constexpr int kSummarisedKeyers = 3;

// Room for the objects without a place that a busy pass walks through, so that passes seldom allocate.
constexpr std::size_t kWalkedWithoutPlaceReserve = 64;

// Taking the semaphore uses the trigger up. Whoever gets true has to start the calculation again,
// since nothing else will wake the task for that change.
bool NewTriggerArrived()
{
    return os::semTake(semBCalcTally, os::NO_WAIT) == os::OK;
}

bool CheckAuxNumber(int aux)
{
    const bool valid = aux >= 1 && aux <= kAuxBusCount;
    if (!valid) {
        SYSTEM_ERROR("illegal aux bus number");
    }
    return valid;
}

// An input lights the lamp of the connector that it is patched to.
int OutputBitOf(const TTallyPlace& place)
{
    if (place.object.cd != Cd::Input || place.object.co > kLastPatchedInput) {
        return place.bit;
    }
    // With input 5 patched to connector 12, the bit of input 12 is set. An input patched to
    // something that is not external has no lamp. The lookup relies on the table having a place
    // for each external input.
    const std::uint8_t physical = CInputPatchPanelTab::GetInstance()->GetPhysInput(place.object.co);
    return IsExternalSource(physical)
               ? TallyPlaces()[FindTallyPlace({Cd::Input, physical}, kTallyWholeObject)].bit
               : TTallyPlace::kNoBit;
}

void CalcTally()
{
    // The shell can call this while no CTallyMf exists, and the handle is null then. The semaphore
    // is binary, so several gives before the next take start one calculation.
    if (semBCalcTally != nullptr) {
        os::semGive(semBCalcTally);
    }
}
SHELL_COMMAND(CalcTally, "calculate the tally again");

}  // namespace

CTallyMf::CTallyMf()
{
    SetDebug(kDefaultDebugMask);
    m_walkedWithoutPlace.reserve(kWalkedWithoutPlaceReserve);
    semBCalcTally = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY);
    CVideoObject::SetTallySink(this);
    Listen<&CTallyMf::DriveTally>(SystemEvent::FieldTick, this);
    Listen<&CTallyMf::SysOptionsChanged>(SystemEvent::SysOptionsChanged, this);
}

CTallyMf::~CTallyMf()
{
    CVideoObject::SetTallySink(nullptr);
    // The handle is null before the semaphore is deleted, so CalcTally finds either a live
    // semaphore or none.
    os::semDelete(std::exchange(semBCalcTally, nullptr));
}

void CTallyMf::DriveTally()
{
    // However many changes set the flag during a field, they cost one calculation. The flag is
    // cleared before the give, so a later change counts for the next tick.
    if (std::exchange(public_TriggerTally, false)) {
        CalcTally();
    }
}

void CTallyMf::SysOptionsChanged()
{
    const CSystem& system = *CSystem::GetInstance();
    m_tallyOptAvailable = system.GetSOVecIdx(SysOption::TALLY) != 0;
    for (int bank = 0; bank < kBankCount; ++bank) {
        // Relies on the options of the banks being numbered without gaps in bank order.
        m_logMeAvailable[bank] = system.GetSOVecIdx(SysOption::PP__PRSNT + bank) != 0;
    }
    m_logMeAvailable[kHalfBank] = CSysConfig::GetInstance()->GetSysOptionHalfME();
    public_TriggerTally = true;
}

int CTallyMf::GetTallyObjIndex(_TCmdDestObj object, std::uint8_t keyword) const
{
    const int place = FindTallyPlace(object, keyword);
    if (place < 0 && Traces()) {
        DebugPrint("CTallyMf::GetTallyObjIndex() : not found cd=0x%-2.2x co=0x%-2.2x kw=0x%-2.2x\n",
                   object.cd, object.co, keyword);
    }
    return place;
}

// True tells the caller to walk on to its own sources, which happens at most once a pass for a
// place. This keeps shared sources from being walked repeatedly and ends the walk where banks feed
// each other in a circle.
bool CTallyMf::SetTally(_TCmdDestObj object, std::uint8_t keyword)
{
    const int place = GetTallyObjIndex(object, keyword);
    if (place < 0) {
        return WalkWithoutPlace(object, keyword);
    }

    Mark& mark = m_marks[place];
    if (!mark.included || (object.cd < kTallyBankCount && !m_logMeAvailable[object.cd])) {
        if (!mark.included && Traces()) {
            DebugPrint("CTallyMf::SetTally: not assigned\n");
        }
        // Takes back a seed as well, so a bank that is not available or a place that is not
        // included stays dark even if it was asked for from outside.
        mark.onAir = false;
        return false;
    }
    // A place that is on air but not walked has merely been seeded. It has to get past this check,
    // or the walk would end where it starts.
    if (mark.onAir && mark.walked) {
        if (Traces()) {
            DebugPrint("CTallyMf::SetTally: already calculated\n");
        }
        return false;
    }
    mark.onAir = true;
    mark.walked = true;
    return true;
}

// An object without a place of its own is walked through once a pass, as one with a place is: a second visit
// would only walk the same sources again. A special bus is one such: the callers that reach it mark its
// place, which is under its input keyword, and it walks on as the object as a whole.
bool CTallyMf::WalkWithoutPlace(_TCmdDestObj object, std::uint8_t keyword)
{
    // The keyword sits above the object's 16 bits, so the same object counts separately for each
    // keyword. Word 0x1234 with keyword 0x05 gives 0x051234.
    const std::uint32_t key = object.Word() | std::uint32_t{keyword} << 16;
    if (std::ranges::find(m_walkedWithoutPlace, key) != m_walkedWithoutPlace.end()) {
        if (Traces()) {
            DebugPrint("CTallyMf::SetTally: already calculated\n");
        }
        return false;
    }
    if (Traces()) {
        DebugPrint("CTallyMf::SetTally: object %04x / kw %02x not known\n", object.Word(), keyword);
    }
    m_walkedWithoutPlace.push_back(key);
    return true;
}

bool CTallyMf::NodeInclude(_TCmdDestObj object, std::uint8_t keyword, bool include)
{
    const int place = GetTallyObjIndex(object, keyword);
    if (place >= 0) {
        // Lasts beyond the current pass, as RunPass keeps this flag when it clears the others. No
        // calculation is asked for here.
        m_marks[place].included = include;
    }
    return place >= 0;
}

TTallyIn* CTallyMf::GetTallyInPtr(std::uint8_t tally)
{
    return tally < m_tallyIn.size() ? &m_tallyIn[tally] : nullptr;
}

// Stops the bus from being a starting point in MakeTally. It can still light up when the walk from
// another seed reaches it. An illegal number is reported and otherwise ignored.
int CTallyMf::DisableAuxBusTallyFromExtern(int aux, bool disable)
{
    if (CheckAuxNumber(aux)) {
        m_extAuxDisabled[aux - 1] = disable;
    }
    return 0;
}

bool CTallyMf::AuxBusIsOnAir(int aux) const
{
    return CheckAuxNumber(aux) && IsOnAir({kAuxBusCd, static_cast<std::uint8_t>(aux)}, kTallyWholeObject);
}

// Answers from the marks of the latest pass, which belong to one tally object and one colour. The
// answer therefore depends on when it is asked.
bool CTallyMf::IsOnAir(_TCmdDestObj object, std::uint8_t keyword) const
{
    const int place = FindTallyPlace(object, keyword);
    return place >= 0 && m_marks[place].onAir;
}

bool CTallyMf::IsOutputOnAir(int bank, std::uint8_t output) const
{
    return IsOnAir({static_cast<std::uint8_t>(bank), BankCo::Transi}, output);
}

bool CTallyMf::ApplicationRuns() const
{
    return m_pcAppSettings != nullptr && m_pcAppSettings->IsRunning();
}

void CTallyMf::TallyTask()
{
    PassStartBarrier();
    FindObjects();
    while (os::semTake(semBCalcTally, os::WAIT_FOREVER) == os::OK) {
        // Calculate returns false when a trigger came in between. It then begins again from empty
        // outputs, so a half-finished result is never dispatched.
        while (!Calculate()) {
        }
        DispatchOutput();
    }
}

void CTallyMf::FindObjects()
{
    m_pcAppSettings = FindObject<CAppSettings>({kAppSettingsCd, kDefaultApplication});
    ASSERT_TEXT(m_pcAppSettings != nullptr, "m_pcAppSettings[app] != NULL");
    for (std::uint8_t app = 0; app < kTallyObjectCount; ++app) {
        m_pcTally[app] = FindObject<CTally>({kTallyCd, app});
        ASSERT(m_pcTally[app] != NULL);
    }
    for (int aux = 1; aux <= kAuxBusCount; ++aux) {
        // A bus that is not found stays null here, and MakeMonTally passes over it.
        m_auxBuses[aux - 1] = FindAuxBus(aux);
    }
}

bool CTallyMf::Calculate()
{
    // Clearing first makes a repeated calculation start afresh. Without the tally option the empty
    // arrays count as a finished result, so the lamps are switched off rather than left as they
    // were.
    m_tallyOut = {};
    if (!m_tallyOptAvailable) {
        return true;
    }
    for (int tally = 0; tally < kTallyObjectCount; ++tally) {
        // The trigger is checked even when no application runs, and before each object, so that a
        // change does not wait for the remaining objects.
        if (NewTriggerArrived() || (ApplicationRuns() && !CalculateTallyObject(tally))) {
            return false;
        }
    }
    if (ApplicationRuns()) {
        ReportBanksOnAir();
    }
    return true;
}

bool CTallyMf::CalculateTallyObject(int tally)
{
    TTallyIn& tallyIn = m_tallyIn[tally];
    tallyIn.application = kDefaultApplication;
    for (int colour = 0; colour < kNumTallyColors; ++colour) {
        // A colour that is not enabled keeps the empty output that Calculate left.
        if (tallyIn.enable[colour]) {
            if (NewTriggerArrived()) {
                return false;
            }
            RunPass(tally, colour);
        }
        // Yellow has no seeds from outside: it starts from the banks that are red.
        if (colour == TALLY_TYPE_RED) {
            tallyIn.tallyExtern[TALLY_TYPE_YELLOW] = {};
            // NoteRedBanks reads the marks that red's pass has just left. If red was not enabled
            // these are older marks, but yellow is then disabled too and does not use them.
            tallyIn.enable[TALLY_TYPE_YELLOW] = tallyIn.enable[TALLY_TYPE_RED];
            NoteRedBanks();
        }
    }
    return true;
}

// The order matters: seeds are marked before the walk, and monitors and outputs are read after it,
// when the marks are complete.
void CTallyMf::RunPass(int tally, int colour)
{
    for (Mark& mark : m_marks) {
        // Clears onAir and walked but carries included over, which NodeInclude has set.
        mark = {.included = mark.included};
    }
    m_walkedWithoutPlace.clear();
    GetExternTally(m_tallyIn[tally], colour);
    if (colour == TALLY_TYPE_YELLOW) {
        MakeLookAheadTally();
    } else {
        MakeTally(colour);
    }
    MakeMonTally(m_tallyIn[tally], m_tallyOut[tally][colour]);
    UpdateOutput(m_tallyOut[tally][colour]);
}

void CTallyMf::GetExternTally(const TTallyIn& tallyIn, int colour)
{
    const CDataBase& dataBase = *CDataBase::GetInstance();
    for (int place = 0; place < kTallySeedCount; ++place) {
        // Any one of the three sources is enough. The seeds are the first places of the table, so
        // a seed number is also a place number. Objects outside the application are not seeded.
        const bool seeded = tallyIn.tallyExtern[colour][place] != 0 ||
                            tallyIn.tallyIntern[colour][place] != 0 || tallyIn.tallyIndex[colour][place] != 0;
        if (seeded &&
            dataBase.GetEntryWithApplicationMask(TallyPlaces()[place].object, tallyIn.application)) {
            m_marks[place].Seed();
        }
    }
}

void CTallyMf::MakeTally(int colour)
{
    for (int place = 0; place < kTallySeedCount; ++place) {
        const _TCmdDestObj object = TallyPlaces()[place].object;
        if (object.cd != kAuxBusCd || !m_extAuxDisabled[object.co - 1]) {
            MakeTallyExtension(colour, place);
        } else if (Traces()) {
            DebugPrint("Skip ExtTallyCall for index=%02x\n", place);
        }
    }
}

void CTallyMf::MakeLookAheadTally()
{
    for (std::uint8_t bank = 0; bank < kTallyBankCount; ++bank) {
        if (m_bankIsRed[bank] && (bank != kHalfBank || m_logMeAvailable[kHalfBank])) {
            // Yellow starts at the look-ahead output of each red bank. The mark has to be seeded
            // first, because MakeTallyExtension ignores places that are not on air.
            const int place = FindTallyPlace({bank, BankCo::Transi}, BankOutput::LookAhead);
            m_marks[place].Seed();
            MakeTallyExtension(TALLY_TYPE_YELLOW, place);
        }
    }
}

void CTallyMf::MakeTallyExtension(int colour, int place)
{
    // A seeded place may already have been reached from an earlier seed, and its sources are then
    // marked.
    if (!m_marks[place].onAir || m_marks[place].walked) {
        return;
    }
    auto* object = FindObject<CVideoObject>(TallyPlaces()[place].object);
    if (ASSERT_TEXT(object != nullptr, "FALSE")) {
        object->MakeTally(colour, TallyPlaces()[place].keyword);
    }
}

void CTallyMf::NoteRedBanks()
{
    // Any of the three outputs makes a bank red. This has to run before another pass clears the
    // marks.
    for (int bank = 0; bank < kTallyBankCount; ++bank) {
        m_bankIsRed[bank] = IsOutputOnAir(bank, BankOutput::Program) ||
                            IsOutputOnAir(bank, BankOutput::CleanFeed) ||
                            IsOutputOnAir(bank, BankOutput::Background);
    }
}

// A monitor on an aux bus gets the tally of the source that it shows.
void CTallyMf::MakeMonTally(const TTallyIn& tallyIn, tTallyBitArray& out) const
{
    for (const CAuxCrosspoint* bus : m_auxBuses) {
        if (bus == nullptr || bus->GetApplication() != tallyIn.application) {
            continue;
        }
        // The lookup below needs what GetCoCdOfInput leaves in the keyword as well as the object
        // it returns, since one object can have several places.
        std::uint8_t keyword = kTallyWholeObject;
        const _TCmdDestObj provider = GetCoCdOfInput(bus->getVideoSource(), keyword);
        const int place = FindTallyPlace(provider, keyword);
        if (place >= 0 && m_marks[place].onAir) {
            out.Set(MonitorTallyBit(bus->GetCmdDestObj().co));
        } else if (place < 0 && Traces()) {
            DebugPrint("  -no tallyobj available for input source=%08x\n", bus->getVideoSource().Packed());
        }
    }
}

void CTallyMf::UpdateOutput(tTallyBitArray& out) const
{
    // Bits are set and never cleared here, so the monitor bits already in the array survive and
    // the order of the steps below does not matter.
    const auto setIf = [&out](bool on, int bit) {
        if (on && bit != TTallyPlace::kNoBit) {
            out.Set(bit);
        }
    };
    for (int place = 0; place < NUMBER_OF_TALLY_OBJECTS; ++place) {
        if (m_marks[place].onAir) {
            // A seed that was never walked, such as a disabled aux bus, gives no lamp.
            setIf(m_marks[place].walked, OutputBitOf(TallyPlaces()[place]));
        }
    }
    for (int bank = 0; bank < kBankCount; ++bank) {
        // The clean feed counts for both summary bits. For bank 1 it sets 33 and 71, while the
        // background alone sets 71.
        const bool clean = IsOutputOnAir(bank, BankOutput::CleanFeed);
        setIf(clean || IsOutputOnAir(bank, BankOutput::Program), kFirstBankOnAirBit + bank);
        setIf(clean || IsOutputOnAir(bank, BankOutput::Background), kBackgroundOnAirBits[bank]);
    }
    for (std::uint8_t keyer = 0; keyer < kSummarisedKeyers; ++keyer) {
        const _TCmdDestObj key{Cd::PP, static_cast<std::uint8_t>(BankCo::Key1 + keyer)};
        setIf(IsOnAir(key, KeyerOutput::FillBus) || IsOnAir(key, KeyerOutput::KeyBus),
              kFirstKeyerOnAirBit + keyer);
    }
}

void CTallyMf::ReportBanksOnAir() const
{
    for (int bank = 0; bank < kBankCount; ++bank) {
        // Looks at red in each of the tally objects, so it does not depend on the sum that
        // DispatchOutput makes later. The summary bits must already be set by UpdateOutput.
        const bool onAir = std::ranges::any_of(m_tallyOut, [bank](const Outputs& out) {
            return out[TALLY_TYPE_RED][kFirstBankOnAirBit + bank];
        });
        CMeCtrl::SetMeOnAir(bank, kDefaultApplication, onAir);
    }
}

void CTallyMf::DispatchOutput()
{
    // Without a running application nothing is passed on, and the tally objects keep their last
    // arrays.
    if (!ApplicationRuns()) {
        return;
    }
    // The sum has to be complete before the second loop, which refreshes this object first. That
    // the loop also combines it with itself changes nothing.
    Outputs& overAll = m_tallyOut[kTallyOverAll.co];
    for (const Outputs& out : m_tallyOut) {
        for (int colour = 0; colour < kNumTallyColors; ++colour) {
            overAll[colour] |= out[colour];
        }
    }
    for (int tally = 0; tally < kTallyObjectCount; ++tally) {
        if (!ASSERT_TEXT(m_pcTally[tally] != nullptr, "m_pcTally[tally] != __null")) {
            return;
        }
        // The lock is held for one object at a time, so other users of the video objects can get
        // in between.
        const VideoLock lock;
        const Outputs& out = m_tallyOut[tally];
        m_pcTally[tally]->RefreshTally(&out[TALLY_TYPE_RED], &out[TALLY_TYPE_GREEN], &out[TALLY_TYPE_YELLOW]);
    }
}

bool CTallyMf::OnShowState()
{
    constexpr int kPlacesPerLine = 6;
    os::printf("\n------- TALLY STATE -------");
    for (int place = 0; place < NUMBER_OF_TALLY_OBJECTS; ++place) {
        const auto* object = FindObject<CVideoObject>(TallyPlaces()[place].object);
        const Mark& mark = m_marks[place];
        // The three digits are included, walked and onAir, as the latest pass left them. 110 would
        // be impossible after SetTally, which sets walked together with onAir.
        os::printf("%s%-10.10s %1x%1x%1x |", place % kPlacesPerLine == 0 ? "\n" : "",
                   object != nullptr ? object->GetName() : "---", mark.included, mark.walked, mark.onAir);
    }
    os::printf("\nExtAuxDisabled1...15 ");
    for (const bool disabled : m_extAuxDisabled) {
        os::printf("%02x ", disabled);
    }
    os::printf("\nm_tallyOptAvailable=%x | log M/E available (PP,ME1,2,3,MEH)=", m_tallyOptAvailable);
    for (const bool available : m_logMeAvailable) {
        os::printf("%x", available);
    }
    os::printf("\n");
    return true;
}

}  // namespace mixer
