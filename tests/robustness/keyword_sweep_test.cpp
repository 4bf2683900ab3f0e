// Every object of the frame gets every keyword in every argument class, with empty, short, extreme and random
// values, while fields run. Nothing may crash, hang or trip a sanitizer; reads alone must leave every state
// record as it was; and a restart must accept whatever the sweep left stored, and keep it: a stored byte that
// the restart changes fails the sweep, unless the start or the environment file sets it afresh by design.
//
//     FRAME_SWEEP_ROUNDS=20 FRAME_SWEEP_SEED=random build/asan/bin/robustness_tests --gtest_filter='*Sweep*'
//
// The seed of a run is printed with every failure, so a failing run can be repeated with FRAME_SWEEP_SEED.
// Each object draws values of its own, so FRAME_SWEEP_OBJECTS='ME1_TE_.*' repeats a finding on the objects
// whose names match, in a fraction of the time. FRAME_SWEEP_TRACE=1 names each object as its writes begin,
// and shows the first values that the start's range checks correct without a word.
#include "mixer/application/settings/app_set.h"
#include "mixer/application/settings/app_settings.h"
#include "mixer/application/settings/input_table.h"
#include "mixer/base/time/binary_time.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/devices/aux_panel/aux_cp.h"
#include "mixer/devices/editor/vsd_ctl.h"
#include "mixer/devices/external_dve/ext_dve.h"
#include "mixer/devices/gpi/gpi.h"
#include "mixer/devices/gpo/gpo.h"
#include "mixer/devices/pbus/ext_pbus.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/umd/umd.h"
#include "mixer/devices/umd/umd_assignments.h"
#include "mixer/devices/vtr_emulation/vtr_emulation.h"
#include "mixer/link/rse_session.h"
#include "mixer/link/ser_port.h"
#include "mixer/recall/memories/memo_keywords.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/startup/catalogue.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/storage/state/state_record.h"
#include "mixer/system/diagnosis/diagnose_base.h"
#include "mixer/system/environment/environment_keywords.h"
#include "mixer/system/environment/mf_environment.h"
#include "mixer/system/system.h"
#include "mixer/system/system_keywords.h"
#include "mixer/transport/vtr_ctl_operational.h"
#include "mixer/transport/vtr_ifc.h"
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/buses/aux_crosspoint.h"
#include "mixer/video/buses/bus_keywords.h"
#include "mixer/video/keyer/external/extern_key.h"
#include "mixer/video/keyer/matte/color_object.h"
#include "mixer/video/keyer/memory/key_memory.h"
#include "mixer/video/keyer/memory/key_memory_frame.h"
#include "mixer/video/keyer/object/key.h"
#include "mixer/video/picture/background/color_background.h"
#include "mixer/video/picture/correction/aux_bus_correction.h"
#include "mixer/video/picture/correction/bus_correction.h"
#include "mixer/video/picture/correction/rgb_bus_correction.h"
#include "mixer/video/picture/effects/mont_proc_state.h"
#include "mixer/video/picture/effects/mp_mont_proc.h"
#include "mixer/video/picture/scaler/scaler.h"
#include "mixer/video/picture/scaler/scaler_state.h"
#include "mixer/video/sources/video_input.h"
#include "mixer/video/transform/channel/te_channel_vid_obj.h"
#include "mixer/video/transform/master/te_master.h"
#include "mixer/video/transition/object/transi.h"
#include "mixer/video/transition/resources/effect_receiver.h"
#include "mixer/video/transition/state/transi_state.h"
#include "mixer/video/wipe/object/wipe_base.h"
#include "mixer/video/wipe/object/wipe_state.h"
#include "support/mixer/frame_test.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string_view>

namespace mixer {
namespace {

using namespace test;

// Keywords whose job is to take the frame down; they are left out. Loading an environment resets the frame
// once the operator has confirmed, which the sweep may well do.
const std::set<std::pair<std::uint16_t, std::uint8_t>> kStopsTheFrame = {
    {kSystemObject.Word(), static_cast<std::uint8_t>(SystemKeyword::Reset)},
    {kEnvironmentObject.Word(), static_cast<std::uint8_t>(EnvironmentKeyword::LoadEnvironment)},
};

// Reads that act by design, left out of the read pass: a memory answers an element of its sequence only in
// edit mode, and enters it first.
bool ReadActs(const _TCmdDestObj address, int keyword)
{
    const bool memory =
        (address.cd < MAX_ME && address.co == kMemoCo) || (address.cd == CD_APP_MEMO && address.co == 0);
    return memory && keyword == static_cast<int>(MemoKeyword::SequenceObject);
}

// What the frame rightly logs when a panel sends nonsense. Nothing else may appear, and nothing at all after
// the restart.
constexpr std::string_view kAnswersToNonsense[] = {
    // The actuator: classes that carry no value, indexes beyond their array, all interpolators busy, blank
    // names, bank outputs for a bus that takes none.
    "actuate.cpp line",
    "argument class not supported",
    "illegal index",
    "Interpolator allocation error",
    "BNameString() \"FALSE\"",
    "\"extended || ignoreFF\"",
    // Values that do not parse, or name what does not exist.
    "illegal message format",
    "illegal argument class",
    "KwCoupledTo",
    "can't parse TByte",
    "can't parse String",
    "in ParseSequenceObjectMsg",  // a sequence element whose fields do not parse
    "can't parse TUInt",
    "memo - parse",  // a memory's message that does not parse, and the log line that follows it
    "memo - store modify all keyframes",  // a change of all keyframes whose selection captures nothing
    "parser error",
    "register failed",  // a memory's register keyword for a register that is not there or is protected
    "Copy local remote failed",  // a copy between memories with codes that name no register or memory
    "Memo is not in operation mode STOP",
    "no free register",
    "copy can't overwrite register",
    "Can't get file info of register",
    "Can't change names",
    "in CMemo::RenameFile.",
    "I_AM cmd wrong",
    "illegal path",
    "MF Misc - ",
    "Illegal color!",
    "illegal user wipe",
    "illegal value (a)",
    "\"patternNo > 0\"",
    "anonymous panel connected, type not known",
    "ActuateCommand() \"FALSE\"",          // a trigger command longer than its field
    "in OnUnsupportedKeyword()",           // a stored trigger command for a keyword beyond its object's last
    "msg.byteCount <= sizeof(cmdBuffer)",  // a delayed command longer than its buffer is cut
    "misplaced coupled mode",              // a state image with the key bus apart from a coupled fill
    "in SetApplication():",                // one co of every cd given to an application
    "open environment file failed!",       // a store of the environment before any has been saved
    "atl_editor_requests.cpp line",        // an edit-list request that does not decode names its parser
    "Failed: CutCopyPasteSwap",            // an effect action on effects that do not allow it
    "illegal co=",                         // an effects device's fill that names a bank output with no key,
    "CoupleKey() \"FALSE\"",               // and the assertion that goes with it
    "CoupleFillList() \"FALSE\"",
    "TEMaster::copyEffect ERROR",
    // The scaler settings have numbers without a keyword below their last one.
    "Keyword not supported INSCALER_SETS",
    "Keyword not supported OUTSCALER_SETS",
    "  ...CD=0x4a CO=0xe0 KW=",
    "  ...CD=0x4b CO=0xe0 KW=",
};

bool IsAnswerToNonsense(const std::string& entry)
{
    return std::ranges::any_of(kAnswersToNonsense,
                               [&entry](std::string_view text) { return entry.find(text) != entry.npos; });
}

// Room for the messages of one datagram, below what the frame receives.
constexpr std::size_t kDatagramRoom = 1300;

constexpr ArgClass kWriteClasses[] = {ArgClass::Reserved,
                                      ArgClass::Absolute,
                                      ArgClass::Increment,
                                      ArgClass::Answer,
                                      ArgClass::AbsoluteInterpolated,
                                      ArgClass::IncrementInterpolated,
                                      ArgClass::Event};

int EnvironmentNumber(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// A fixed seed by default, so that a run in CI finds the same as the one before it; "random" for a new one.
unsigned SweepSeed()
{
    const char* text = std::getenv("FRAME_SWEEP_SEED");
    if (text == nullptr || *text == '\0') {
        return 1;
    }
    if (std::string_view(text) == "random") {
        return std::random_device{}();
    }
    return static_cast<unsigned>(std::strtoul(text, nullptr, 0));
}

struct SweptObject
{
    _TCmdDestObj address;
    std::string name;
    int lastKeyword = 0;
};

// The objects whose names match `pattern`. The caller holds the lock.
std::vector<SweptObject> ObjectsThatExist(const char* pattern)
{
    const std::regex names(pattern);
    std::vector<SweptObject> objects;
    const CDataBase* dataBase = CDataBase::GetInstance();
    for (const CatalogueEntry& entry : Catalogue()) {
        const PMessageTarget target = dataBase->GetEntryMsgTarget(entry.address);
        if (target && std::regex_match(entry.name, names)) {
            objects.push_back({entry.address, entry.name, target->GetLastKeyword()});
        }
    }
    return objects;
}

// Values of every shape that a keyword may meet: the fixed ones in turn, then random ones.
class ValueSource
{
public:
    explicit ValueSource(unsigned seed) : m_random(seed) {}

    static const std::vector<Bytes>& Fixed()
    {
        static const std::vector<Bytes> values = [] {
            std::vector<Bytes> fixed = {
                {},
                {0x00},
                {0x01},
                {0x7F},
                {0x80},
                {0xFF},
                {0x00, 0x00},
                {0xFF, 0xFF},
                {0xFF, 0x7F},
                {0x00, 0x80},
                {0x01, 0x00, 0x00},
                {0x00, 0x00, 0x00, 0x00},
                {0xFF, 0xFF, 0xFF, 0xFF},
                {0xFF, 0xFF, 0xFF, 0x7F},
                {0x00, 0x00, 0x00, 0x80},
                Pack(std::numeric_limits<float>::quiet_NaN()),
                Pack(std::numeric_limits<float>::infinity()),
                Pack(-std::numeric_limits<float>::infinity()),
                Pack(-1e30f),
                Pack(std::numeric_limits<float>::denorm_min()),
                Bytes{0xFF, 'A', 'B'},       // a length that runs past the value
                Pack(std::string(16, 'N')),  // a name that fills its field
                Pack(std::string(40, 'L')),  // and one that is too long for any
                Bytes(31, 0xFF),             // the first long form
                Bytes(250, 0x80),
            };
            return fixed;
        }();
        return values;
    }

    Bytes Next(std::size_t turn)
    {
        const std::vector<Bytes>& fixed = Fixed();
        if (turn % 2 == 0) {
            return fixed[(turn / 2 + m_random()) % fixed.size()];
        }
        return Random();
    }

    Bytes Random()
    {
        // Short values are the common case; now and then one is long.
        const std::size_t size = m_random() % 8 == 0 ? m_random() % 300 : m_random() % 12;
        Bytes value(size);
        const int kind = static_cast<int>(m_random() % 3);
        for (std::uint8_t& byte : value) {
            const std::uint32_t r = m_random();
            byte = kind == 0 ? static_cast<std::uint8_t>(r)
                             : static_cast<std::uint8_t>(r % 4 == 0 ? 0xFF : r % 3);
        }
        return value;
    }

    std::uint32_t operator()() { return m_random(); }

private:
    std::mt19937 m_random;
};

// Records every command it is handed, reads too: that is its job.
constexpr _TCmdDestObj kCommandTrace{Cd::System, 0x10};

// A transition works out its look-ahead amounts whenever they are asked for.
bool IsLookAhead(const StateRecord& record, std::size_t offset)
{
    constexpr std::size_t first = offsetof(_TTransi, videoComponentPrev);
    constexpr std::size_t end = first + sizeof(_TTransi::videoComponentPrev);
    return record.co == BankCo::Transi && record.cd <= Cd::ME3 && record.data.size() == sizeof(_TTransi) &&
           offset >= first && offset < end;
}

// An input's uncalibrated flags say whether its corrections change the picture, and every answer about them
// works them out afresh before it is sent: a read may bring a flag up to date.
bool IsUncalibratedFlag(const StateRecord& record, std::size_t offset)
{
    constexpr std::size_t procAmp = offsetof(_TVidInp, correction) + offsetof(_TColCorr, corrUncalibrate);
    constexpr std::size_t rgb = offsetof(_TVidInp, rgb) + offsetof(_TRgbCorr, uncalibrate);
    return record.cd == Cd::Input && record.data.size() == sizeof(_TVidInp) &&
           (offset == procAmp || (offset >= rgb && offset < rgb + sizeof(_TRgbCorr::uncalibrate)));
}

// A VTR-style device copies its commanded speed into its state block just before each answer of its state.
std::set<const std::uint8_t*> SetSpeedBytes()
{
    std::set<const std::uint8_t*> bytes;
    const CDataBase* dataBase = CDataBase::GetInstance();
    for (const CatalogueEntry& entry : Catalogue()) {
        const PVideoObject object = dataBase->GetEntryVideoObject(entry.address);
        const auto* device = object ? dynamic_cast<const CVtrIfc*>(object.Get()) : nullptr;
        const TVtrCtlOperational* state = device != nullptr ? device->GetState() : nullptr;
        if (state != nullptr) {
            const auto* first = reinterpret_cast<const std::uint8_t*>(&state->setSpeed);
            for (std::size_t i = 0; i < sizeof(state->setSpeed); ++i) {
                bytes.insert(first + i);
            }
        }
    }
    return bytes;
}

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

// A display takes any code whose first byte is 0xFF, but only 0x00FF stands for nothing.
void AddUnknownAssignments(std::set<const std::uint8_t*>& places, _TCmdDestObj address)
{
    unsigned size = 0;
    auto* umd = static_cast<TEnvUmd*>(CEnvironmentState::GetInstance()->GetDataPointer(address, &size));
    if (umd == nullptr || size < sizeof(TEnvUmd)) {
        return;
    }
    for (const Le<std::uint16_t>& code : umd->assignment) {
        if ((code & 0xFF) == 0xFF && code != kUmdNothing) {
            AddPlaces(places, code);
        }
    }
}

// A transition starts unlayered, out of any via-black phase, with its countdowns at 0, its preview mode at 1
// and its fourth keyer as non-return, and the program bank's third keyer is never layered. A family frame's
// transition also forgets its limit, and puts its first background fully on and the second off.
void AddTransitionResets(std::set<const std::uint8_t*>& places, const CTransi& transition)
{
    const _TCmdDestObj address = transition.GetCmdDestObj();
    unsigned size = 0;
    const auto* state =
        static_cast<const _TTransi*>(CVideoState::GetInstance()->GetDataPointer(address, &size));
    if (state == nullptr || size < sizeof(_TTransi)) {
        return;
    }
    AddPlaces(places, state->layered);
    AddPlaces(places, state->blackPsttPhase);
    AddPlaces(places, state->countdown);
    AddPlaces(places, state->thePvwMode);
    AddPlaces(places, state->Key4NonReturn);
    if (address.cd == Cd::PP) {
        AddPlaces(places, state->nonLayeredKey3);
    }
    if (transition.IsMerloMf()) {
        AddPlaces(places, state->limit);
        AddPlaces(places, state->limitOn);
        AddPlaces(places, state->videoComponentAmount[Comp::BgndA]);
        AddPlaces(places, state->videoComponentAmount[Comp::BgndB]);
    }
}

// An aux bus that the options leave out shows black. One that a permanent input holds hands it to the object
// that uses the bus, through that object's keyword: whatever the object keeps of it in its record follows,
// and so do the sources of the other aux buses that the object uses.
void AddAuxBusResets(std::set<const std::uint8_t*>& places, const CAuxCrosspoint& aux)
{
    const _TCmdDestObj address = aux.GetCmdDestObj();
    CStateArea& operational = *CVideoState::GetInstance();
    if (!CSystem::GetInstance()->GetSysOptionAuxBus(static_cast<std::uint8_t>(address.co - 1))) {
        AddPlaces(places, operational, address, &TAuxCrspOperational::source);
    }
    const _TCmdDestObj user = aux.GetUser();
    if (!aux.IsSourceLocked() || user == _TCmdDestObj{}) {
        return;
    }
    unsigned size = 0;
    const auto* record = static_cast<const std::uint8_t*>(operational.GetDataPointer(user, &size));
    for (unsigned i = 0; record != nullptr && i < size; ++i) {
        places.insert(record + i);
    }
    for (int co = 1; co <= kAuxBusCount; ++co) {
        const auto* other = FindObject<CAuxCrosspoint>({kAuxBusCd, static_cast<std::uint8_t>(co)});
        if (other != nullptr && other->GetUser() == user) {
            AddPlaces(places, operational, other->GetCmdDestObj(), &TAuxCrspOperational::source);
            AddPlaces(places, operational, other->GetCmdDestObj(), &TAuxCrspOperational::extNum);
        }
    }
}

// An application enables every kind of device again at every start and leaves multi-mix mode, and the default
// application takes back its name.
void AddApplicationResets(std::set<const std::uint8_t*>& places, CAppSettings& application)
{
    const TAppSet* settings = application.GetSettingsBeginAddr();
    if (settings == nullptr) {
        return;
    }
    for (const std::uint8_t* flag :
         {&settings->GpiEnable, &settings->EditEnable, &settings->VtrEnable, &settings->GpoEnable,
          &settings->AuxEnable, &settings->MerloMultiMixMode}) {
        places.insert(flag);
    }
    if (application.GetCmdDestObj().co == kDefaultApplication) {
        AddPlaces(places, settings->Name);
    }
}

// What the checks of a start put right by design, though a keyword may leave it otherwise: a transition
// resets its countdowns and some modes; an application enables its devices again; a memory forgets the
// duration of its effect, starts with its device part stopped and builds its define-memo list anew from the
// objects of its application; an aux bus shows black or its permanent input as its options say; a display
// assignment that is neither "nothing" nor a known one becomes "nothing". The caller holds the lock.
std::set<const std::uint8_t*> StartResets(const std::vector<SweptObject>& objects)
{
    std::set<const std::uint8_t*> places;
    CStateArea& operational = *CVideoState::GetInstance();
    const CDataBase* dataBase = CDataBase::GetInstance();
    for (const SweptObject& object : objects) {
        const PVideoObject target = dataBase->GetEntryVideoObject(object.address);
        CVideoObject* found = target ? target.Get() : nullptr;
        if (const auto* transition = dynamic_cast<const CTransi*>(found)) {
            AddTransitionResets(places, *transition);
        } else if (dynamic_cast<const CMemo*>(found) != nullptr) {
            AddPlaces(places, operational, object.address, &TMemo::vtrCtl);
            AddPlaces(places, operational, object.address, &TMemo::memoStateVersion);
            AddPlaces(places, operational, object.address, &TMemo::effectDuration);
            AddPlaces(places, operational, object.address, &TMemo::numDefineMemoObjects);
            AddPlaces(places, operational, object.address, &TMemo::defineMemo);
        } else if (const auto* aux = dynamic_cast<const CAuxCrosspoint*>(found)) {
            AddAuxBusResets(places, *aux);
        } else if (dynamic_cast<const CUmd*>(found) != nullptr) {
            AddUnknownAssignments(places, object.address);
        } else if (auto* application = dynamic_cast<CAppSettings*>(found)) {
            AddApplicationResets(places, *application);
        }
    }
    return places;
}

// The environment file keeps every setting of an external source, only the key data of a source that carries
// key data, and nothing of the others: each environment load gives the rest its default, and a source's names
// become the object's own when that leaves them empty.
void AddEnvironmentDefaults(std::set<const std::uint8_t*>& places, _TCmdDestObj address)
{
    unsigned size = 0;
    auto* env =
        static_cast<const _TVidInpEnv*>(CEnvironmentState::GetInstance()->GetDataPointer(address, &size));
    if (address.cd != Cd::Input || env == nullptr || size < sizeof(_TVidInpEnv) ||
        IsExternalSource(address.co)) {
        return;
    }
    const auto* first = reinterpret_cast<const std::uint8_t*>(env);
    const auto* keyData = reinterpret_cast<const std::uint8_t*>(&env->keyCoupled);
    const auto* keyDataEnd = reinterpret_cast<const std::uint8_t*>(&env->videoIdent);
    const bool keepsKeyData = InputContainsAmericanizeKeyData(address.co);
    for (const std::uint8_t* byte = first; byte != first + sizeof(_TVidInpEnv); ++byte) {
        if (!keepsKeyData || byte < keyData || byte >= keyDataEnd) {
            places.insert(byte);
        }
    }
}

// The environment file holds a text's characters and nothing else. Reading it back fills the field past them
// with blanks, an empty text takes its default, and a character that the file cannot hold was written as '_':
// one that is not printable, and a double quote where the reader would take it for a quote of the value's
// own. A text goes in quotes when it holds a blank or a semicolon, and always where it may hold line ends.
enum class Quoted
{
    IfNeeded,
    Always
};

void AddFileText(std::set<const std::uint8_t*>& places, std::span<const char> field,
                 Quoted quoted = Quoted::IfNeeded)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(field.data());
    const std::size_t length = std::min<std::size_t>(first[0], field.size() - 1);
    const std::string_view text(field.data() + 1, length);
    const bool inQuotes = quoted == Quoted::Always || text.find_first_of(" ;") != text.npos;
    for (std::size_t i = 1; i < field.size(); ++i) {
        const bool printable = first[i] >= ' ' && first[i] < 0x80;
        const bool heldQuote = first[i] != '"' || (!inQuotes && i != 1);
        if (length == 0 || i > length || !printable || !heldQuote) {
            places.insert(first + i);
        }
    }
    if (length == 0) {
        places.insert(first);
    }
}

template <typename Record, typename Field>
void AddFileText(std::set<const std::uint8_t*>& places, _TCmdDestObj address, Field Record::*field,
                 Quoted quoted = Quoted::IfNeeded)
{
    unsigned size = 0;
    const auto* record =
        static_cast<const Record*>(CEnvironmentState::GetInstance()->GetDataPointer(address, &size));
    if (record != nullptr && size >= sizeof(Record)) {
        AddFileText(places, std::span<const char>(record->*field), quoted);
    }
}

// The texts of the environment records, as the file keeps them: the Type setting of each session, and the
// names of the sources, the frame, the displays, the P-bus machines and the diagnosis. The caller holds the
// lock.
void AddEnvironmentTexts(std::set<const std::uint8_t*>& places, _TCmdDestObj address)
{
    const PVideoObject target = CDataBase::GetInstance()->GetEntryVideoObject(address);
    if (const auto* session = target ? dynamic_cast<const CRseSession*>(target.Get()) : nullptr) {
        for (const std::span<const char> type : session->TypeSettings()) {
            if (!type.empty()) {
                AddFileText(places, type);
            }
        }
    }
    CEnvironmentState& environment = *CEnvironmentState::GetInstance();
    unsigned size = 0;
    const void* record = environment.GetDataPointer(address, &size);
    if (address.cd == Cd::Input) {
        AddFileText(places, address, &_TVidInpEnv::videoIdent);
        AddFileText(places, address, &_TVidInpEnv::longIdent);
    } else if (address == _TCmdDestObj{Cd::System, 1}) {
        AddFileText(places, address, &_TSystemEnvironment::deviceName, Quoted::Always);
    } else if (dynamic_cast<const CUmd*>(target.Get()) != nullptr && size >= sizeof(TEnvUmd)) {
        for (const UmdText& text : static_cast<const TEnvUmd*>(record)->constString) {
            AddFileText(places, text);
        }
    } else if (dynamic_cast<const CExtPBus*>(target.Get()) != nullptr && size >= sizeof(TEnvExtPBus)) {
        const auto* pBus = static_cast<const TEnvExtPBus*>(record);
        AddFileText(places, pBus->triggerNames);
        for (const PBusName& name : pBus->machineNames) {
            AddFileText(places, name);
        }
    } else if (dynamic_cast<const CDiagnoseBase*>(target.Get()) != nullptr && size >= sizeof(_TEnvDiagnose)) {
        const auto* diagnosis = static_cast<const _TEnvDiagnose*>(record);
        AddFileText(places, diagnosis->AssetTag, Quoted::Always);
        AddFileText(places, diagnosis->Contact, Quoted::Always);
        AddFileText(places, diagnosis->Location, Quoted::Always);
        for (const _TEnvDiagnose::TrapTarget& trapTarget : diagnosis->trapTargets) {
            AddFileText(places, trapTarget.Community, Quoted::Always);
        }
    }
}

// A bank's options take the application's global settings afresh whenever those are given out, a start too:
// asynchronous replace, the key option, the black of the vertical interval, the aux preview bus and its mode,
// the field dominance and the picture format. When that changes the format, each transform level of the bank
// takes the perspective of the new format, each channel turns its crop, shadow crop and page turn to it, and
// each wipe of the bank takes the format.
void AddGlobalSettingResets(std::set<const std::uint8_t*>& places, CMeMisc& misc)
{
    const _TCmdDestObj address = misc.GetCmdDestObj();
    CStateArea& operational = *CVideoState::GetInstance();
    unsigned size = 0;
    const auto* state = static_cast<const _TMeMisc*>(operational.GetDataPointer(address, &size));
    if (state == nullptr || size < sizeof(_TMeMisc)) {
        return;
    }
    for (const std::uint8_t* flag :
         {&state->replaceAsync, &state->dskOptionEnable, &state->vIntervalBlack, &state->myAuxPvwBus,
          &state->autoAuxPvw, &state->fieldDominance, &state->format16To9}) {
        places.insert(flag);
    }
    AddPlaces(places, state->vIntervalBlackHd);
    AddPlaces(places, state->vIntervalBlackHd2);
    const TAppSet* settings = FindAppSet(misc.GetApplication());
    if (settings == nullptr || settings->Format16To9 == state->format16To9) {
        return;
    }
    for (const std::uint8_t wipe : {0x10, 0x11, 0x18, 0x19, 0x1A, 0x1B}) {
        AddPlaces(places, operational, {address.cd, wipe}, &_TWipe::format16To9);
    }
    for (std::uint8_t level = 0; level < 4; ++level) {
        const _TCmdDestObj channel{address.cd, static_cast<std::uint8_t>(0xA1 + level)};
        const _TCmdDestObj global{address.cd, static_cast<std::uint8_t>(0xB1 + level)};
        for (const _TCmdDestObj view : {channel, global}) {
            const auto* record =
                static_cast<const CTEBasicDataPlusUserView*>(operational.GetDataPointer(view, &size));
            if (record != nullptr && size >= sizeof(CTEBasicDataPlusUserView)) {
                AddPlaces(places, record->mBasic.mPerspective[2]);
            }
        }
        const auto* levelState =
            static_cast<const TTEChannelState*>(operational.GetDataPointer(channel, &size));
        if (levelState != nullptr && size >= sizeof(TTEChannelState)) {
            AddPlaces(places, levelState->keyer.mFrameParams.mCropPos);
            AddPlaces(places, levelState->advanced.mShadowCropRightLeftTopBottom);
            AddPlaces(places, levelState->advanced.mPageTurnRadiusAngleOffset);
        }
    }
}

// A start enables every kind of device in the application again, and the devices take that over: the general
// purpose inputs and outputs, the edit controllers, the VTR emulations and the aux panels. A serial port is
// enabled at every start, and an output's level is what its triggers last drove, which no keyword sets. The
// caller holds the lock.
void AddDeviceEnables(std::set<const std::uint8_t*>& places, _TCmdDestObj address, const CVideoObject* found)
{
    CStateArea& operational = *CVideoState::GetInstance();
    if (dynamic_cast<const CGPO*>(found) != nullptr) {
        AddPlaces(places, operational, address, &TGpo::enabled);
        AddPlaces(places, operational, address, &TGpo::status);
    } else if (dynamic_cast<const CVtrEmulation*>(found) != nullptr) {
        AddPlaces(places, operational, address, &TOpVtrEmulation::enable);
    } else if (dynamic_cast<const CAuxCp*>(found) != nullptr) {
        AddPlaces(places, operational, address, &TOpAuxCp::enable);
    } else if (dynamic_cast<const CSerPort*>(found) != nullptr) {
        AddPlaces(places, operational, address, &_TSerPort::enable);
    } else if (dynamic_cast<const CGPI*>(found) != nullptr) {
        AddPlaces(places, operational, address, &TGpi::enable);
    } else if (dynamic_cast<const CVsdCtl*>(found) != nullptr) {
        AddPlaces(places, operational, address, &TOpVsdCtl::enable);
    }
}

// Every colour generator takes the limit of the application's colour limiter, and whether it is on, at every
// start: those of the wipes, the colour backgrounds and the monitoring processor, and a keyer's fill and
// border. A limited generator then works out anew whether each of its colours is legal, and with the limiter
// on it writes the legal colour back; a super black colour stays as it is.
void AddColorLimits(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    if (auto* colors = dynamic_cast<CColorObject*>(found)) {
        _TColorMatte& block = colors->ColorBlock();
        AddPlaces(places, block.limit);
        AddPlaces(places, block.limitOn);
        const TAppSet* settings = FindAppSet(found->GetApplication());
        for (std::size_t color = 0; color < block.tMatte.size(); ++color) {
            const _TMatte& matte = block.tMatte[color];
            if (block.illegal[color] == MATTE_SUPER_BLACK && matte.chroma == 0 && matte.lum == 0) {
                continue;
            }
            AddPlaces(places, block.illegal[color]);
            if (settings != nullptr && settings->ColorLimitOn != 0) {
                AddPlaces(places, matte);
            }
        }
    } else if (dynamic_cast<const CKey*>(found) != nullptr) {
        CStateArea& operational = *CVideoState::GetInstance();
        unsigned size = 0;
        const auto* key = static_cast<const _TKey*>(operational.GetDataPointer(address, &size));
        for (const _TColorMatte* matte : {&key->fillColGen, &key->borderColGen}) {
            if (key != nullptr && size >= sizeof(_TKey)) {
                AddPlaces(places, matte->limit);
                AddPlaces(places, matte->limitOn);
            }
        }
    }
}

// The standard on the switcher's side of a converter, the output of an input scaler and the input of an
// output scaler, follows the system's whenever the genlock starts, and so at every start.
void AddScalerStandard(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    if (dynamic_cast<const CScaler*>(found) == nullptr) {
        return;
    }
    CStateArea& application = *CApplicationState::GetInstance();
    if (address.cd == kInputScalerCd) {
        AddPlaces(places, application, address, &_TScalerApplication::outputVideoStandard);
    } else if (address.cd == kOutputScalerCd) {
        AddPlaces(places, application, address, &_TScalerApplication::inputVideoStandard);
    }
}

// A memory's drive at the start reads its program register into the player, which tells the memory the
// register's elements, the element under the cursor and the times anew. Where the application's field
// dominance is set, the settings that a start gives out turn the memory's undo off.
void AddMemoryResets(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    auto* memory = dynamic_cast<CMemo*>(found);
    if (memory == nullptr) {
        return;
    }
    CStateArea& operational = *CVideoState::GetInstance();
    AddPlaces(places, operational, address, &TMemo::seqObjectIndex);
    AddPlaces(places, operational, address, &TMemo::cursorTimecode);
    AddPlaces(places, operational, address, &TMemo::seqObject);
    AddPlaces(places, operational, address, &TMemo::numSeqObjects);
    AddPlaces(places, operational, address, &TMemo::totalTimecode);
    const TAppSet* settings = FindAppSet(memory->GetApplication());
    if (settings != nullptr && settings->FieldDominance != 0) {
        AddPlaces(places, operational, address, &TMemo::undoEnable);
    }
}

// Each wipe takes its bank's picture format whenever the bank's settings are given out, a start too; and a
// wipe that rotates on and on turns its angle every field, so the restart finds it further on.
void AddWipeResets(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    if (dynamic_cast<const CWipeBase*>(found) == nullptr) {
        return;
    }
    CStateArea& operational = *CVideoState::GetInstance();
    AddPlaces(places, operational, address, &_TWipe::format16To9);
    unsigned size = 0;
    const auto* wipe = static_cast<const _TWipe*>(operational.GetDataPointer(address, &size));
    if (wipe != nullptr && size >= sizeof(_TWipe) && wipe->rotationMode == WIPE_ROTATION_CONTINUOUS) {
        AddPlaces(places, wipe->rotationAngle);
    }
}

// A bus's correction, its proc amp and its RGB one alike, and an aux bus's proc amp, works out at each drive,
// and so at every start, whether it or the input on the bus corrects the picture.
void AddBusCorrectionFlags(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    unsigned size = 0;
    const void* record = CVideoState::GetInstance()->GetDataPointer(address, &size);
    if (record == nullptr) {
        return;
    }
    if (dynamic_cast<const CBusCorrection*>(found) != nullptr ||
        dynamic_cast<const CAuxBusCorrection*>(found)) {
        const auto* buses = static_cast<const _TColCorr*>(record);
        for (unsigned bus = 0; bus < size / sizeof(_TColCorr); ++bus) {
            AddPlaces(places, buses[bus].corrUncalibrate);
        }
    } else if (dynamic_cast<const CRgbBusCorrection*>(found) != nullptr) {
        const auto* buses = static_cast<const _TRgbCorr*>(record);
        for (unsigned bus = 0; bus < size / sizeof(_TRgbCorr); ++bus) {
            AddPlaces(places, buses[bus].uncalibrate);
        }
    }
}

// A transition starts with program and preset not swapped. An external DVE starts its tape part afresh,
// marks and all, and a RAM recorder channel's timecode is the position that its recorder reports.
void AddDeviceAndTransitionInits(std::set<const std::uint8_t*>& places, _TCmdDestObj address,
                                 CVideoObject* found)
{
    if (dynamic_cast<const CTransi*>(found) != nullptr) {
        AddPlaces(places, *CVideoState::GetInstance(), address, &_TTransi::pgmPstSwapped);
    } else if (const auto* dve = dynamic_cast<const CExtDve*>(found)) {
        AddPlaces(places, dve->State().vtr);
    } else if (const auto* channel = dynamic_cast<const CRamRecChannel*>(found)) {
        AddPlaces(places, channel->State().vtrCtl.tc);
    }
}

// A transition works out anew at the start what follows from what is on air. Its first drive computes the
// amount of the whole transition from the transition value, once that is not 0, along a reference point that
// is not stored and so starts at 0. The returns of its effect devices clear its effect components while the
// bank loops none of them. And a transform effect that orders its channels by depth hands the keyers that it
// feeds their priorities in both lists again, as long as keyer 3 is not layered and keyer 4 does not return.
void AddTransitionFromOnAir(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    auto* transition = dynamic_cast<CTransi*>(found);
    unsigned size = 0;
    const auto* state =
        static_cast<const _TTransi*>(CVideoState::GetInstance()->GetDataPointer(address, &size));
    if (transition == nullptr || state == nullptr || size < sizeof(_TTransi)) {
        return;
    }
    CTransiCoreParam& param = *transition->GetTransiCoreParam();
    const bool follows = state->Architecture == TransiArchitecture::Standard ||
                         state->Architecture == TransiArchitecture::Extended;
    if (state->transition != 0 && follows) {
        AddPlaces(places, state->videoComponentAmount[Comp::Whole]);
    }
    if (!param.GetResourceHandler()->IsFxLooped()) {
        AddPlaces(places, state->FxComponenten);
    }
    const CTEMaster* master = CTEMaster::Find(address.cd);
    const bool byDepth = master != nullptr && master->EffectInfo(kTEDefaultEffect).UsePriorities != 0;
    if (!byDepth || state->nonLayeredKey3 == 0 || state->Key4NonReturn == 0) {
        return;
    }
    for (int keyer = 0; keyer < KEY_COUNT; ++keyer) {
        if (param.GetVovOn(keyer) != 0) {
            AddPlaces(places, state->keyPriority[keyer]);
            AddPlaces(places, state->keyPriorityPrev[keyer]);
        }
    }
}

// A transform channel remembers only in itself what it last handed to its keyer, so after a start it hands
// the sources of its facing side over once more; a keyer that takes its sources from the channel takes them
// split, as long as its bank can time them.
void AddVovSources(std::set<const std::uint8_t*>& places, _TCmdDestObj address)
{
    unsigned size = 0;
    const auto* key = static_cast<const _TKey*>(CVideoState::GetInstance()->GetDataPointer(address, &size));
    if (key == nullptr || size < sizeof(_TKey) || key->vovOn == 0 || key->useVovSource == 0) {
        return;
    }
    AddPlaces(places, key->fillSource);
    AddPlaces(places, key->keySource);
    AddPlaces(places, key->coupledMode);
}

// An external DVE drives its sends when it is driven, a start too: each aux bus that its environment names
// as a send takes the DVE's source for it, with the further sources for the near fill and key.
void AddDveSends(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    unsigned size = 0;
    const auto* env = static_cast<const TExtDveEnvironment*>(
        CEnvironmentState::GetInstance()->GetDataPointer(address, &size));
    if (dynamic_cast<const CExtDve*>(found) == nullptr || env == nullptr ||
        size < sizeof(TExtDveEnvironment)) {
        return;
    }
    CStateArea& operational = *CVideoState::GetInstance();
    for (const std::uint8_t aux : {env->auxBusVideo1, env->auxBusKey1, env->auxBusVideo2, env->auxBusKey2}) {
        if (aux >= 1 && aux <= kAuxBusCount) {
            const _TCmdDestObj bus{kAuxBusCd, aux};
            AddPlaces(places, operational, bus, &TAuxCrspOperational::source);
            AddPlaces(places, operational, bus, &TAuxCrspOperational::extNum);
        }
    }
}

// A bank's transition hands the amount of each of its misc components, at each drive and so at every start,
// to the device that the component's misc function names; an external DVE takes it as its control.
void AddDveControl(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    auto* dve = dynamic_cast<CExtDve*>(found);
    if (dve == nullptr) {
        return;
    }
    CStateArea& operational = *CVideoState::GetInstance();
    for (std::uint8_t bank = Cd::PP; bank <= Cd::ME3; ++bank) {
        unsigned size = 0;
        const auto* transition =
            static_cast<const _TTransi*>(operational.GetDataPointer({bank, BankCo::Transi}, &size));
        if (transition != nullptr && size >= sizeof(_TTransi) &&
            std::ranges::any_of(transition->miscFct, [address](std::uint8_t function) {
                return IsExtDveReceiver(function) && function == address.co;
            })) {
            AddPlaces(places, dve->State().control);
        }
    }
}

// A wipe of the program/preset bank or of bank 1 whose texture is on makes itself, at each drive and so at
// every start, the source of the first colour background's store.
void AddTextureSource(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    if (dynamic_cast<const CWipeBase*>(found) == nullptr || address.cd > Cd::ME1) {
        return;
    }
    CStateArea& operational = *CVideoState::GetInstance();
    unsigned wipeSize = 0;
    unsigned backgroundSize = 0;
    const auto* wipe = static_cast<const _TWipe*>(operational.GetDataPointer(address, &wipeSize));
    const auto* background =
        static_cast<const _TColBgd*>(operational.GetDataPointer(kColorBackground1, &backgroundSize));
    if (wipe != nullptr && wipeSize >= sizeof(_TWipe) && wipe->textureOn == 1 && background != nullptr &&
        backgroundSize >= sizeof(_TColBgd)) {
        AddPlaces(places, background->store.source);
    }
}

// The same for an external keyer, whose key and fill sends are aux buses that its environment names.
void AddExternKeySends(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    unsigned size = 0;
    const auto* env =
        static_cast<const _TExternKeyEnv*>(CEnvironmentState::GetInstance()->GetDataPointer(address, &size));
    if (dynamic_cast<const CExternKey*>(found) == nullptr || env == nullptr ||
        size < sizeof(_TExternKeyEnv)) {
        return;
    }
    CStateArea& operational = *CVideoState::GetInstance();
    for (const std::uint8_t aux : {env->auxBusKey, env->auxBusFill}) {
        if (aux >= 1 && aux <= kAuxBusCount) {
            const _TCmdDestObj bus{kAuxBusCd, aux};
            AddPlaces(places, operational, bus, &TAuxCrspOperational::source);
            AddPlaces(places, operational, bus, &TAuxCrspOperational::extNum);
        }
    }
}

// An aux bus that a permanent input holds shows that input alone. One that is coupled to another bus, or
// that shows a bank's link, follows what the other bus or the link's owner drives at the start.
void AddFollowingAuxBus(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    const auto* aux = dynamic_cast<const CAuxCrosspoint*>(found);
    unsigned size = 0;
    CStateArea& operational = *CVideoState::GetInstance();
    const auto* state = static_cast<const TAuxCrspOperational*>(operational.GetDataPointer(address, &size));
    if (aux == nullptr || state == nullptr || size < sizeof(TAuxCrspOperational)) {
        return;
    }
    if (aux->IsSourceLocked()) {
        AddPlaces(places, state->extNum);
        return;
    }
    // The coupling lies in the application's settings, not in a record of its own.
    const TAppSet* settings = FindAppSet(aux->GetApplication());
    const bool coupled = settings != nullptr && address.co >= 1 && address.co <= kAuxBusCount &&
                         !(settings->auxBus[address.co - 1].coupled.cdCo == _TCmdDestObj{});
    if (coupled || state->source[0].IsExtended()) {
        AddPlaces(places, state->source);
        AddPlaces(places, state->extNum);
    }
}

// Whether an effects processor takes an announced source for its own: both name outputs of one bank, and both
// its main outputs (the crossbar's, or a first keyword) or both a keyer's key output.
bool SharesBankLink(const _TVideoInputNumber& own, const _TVideoInputNumber& announced)
{
    constexpr std::uint8_t kMainKeyword = 1;
    constexpr std::uint8_t kKeyKeyword = 2;
    const auto main = [](const _TVideoInputNumber& source) {
        return source.tCdCo.co == BankCo::Crossbar || source.keyword == kMainKeyword;
    };
    const auto key = [](const _TVideoInputNumber& source) {
        return source.tCdCo.co != BankCo::Crossbar && source.keyword == kKeyKeyword;
    };
    return own.IsExtended() && announced.IsExtended() && own.tCdCo.cd == announced.tCdCo.cd &&
           ((main(own) && main(announced)) || (key(own) && key(announced)));
}

// Every aux bus, and every other object of the effects processors' own cd, announces its source when it is
// driven, a start too; an effects processor whose source shares a bank's link with an announced one takes
// that source.
void AddFollowingProcessor(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    unsigned size = 0;
    const auto* state =
        static_cast<const _TMontProc*>(CVideoState::GetInstance()->GetDataPointer(address, &size));
    if (dynamic_cast<const CMpMontProc*>(found) == nullptr || state == nullptr || size < sizeof(_TMontProc)) {
        return;
    }
    const CDataBase* dataBase = CDataBase::GetInstance();
    for (const CatalogueEntry& entry : Catalogue()) {
        const bool announces = entry.address.cd == kAuxBusCd || entry.address.cd == address.cd;
        const PVideoObject other = announces ? dataBase->GetEntryVideoObject(entry.address) : PVideoObject{};
        CBusMaster* bus = other && entry.address != address ? other->GetBusMaster() : nullptr;
        if (bus != nullptr && SharesBankLink(state->source, bus->GetVideoSource(0))) {
            AddPlaces(places, state->source);
            return;
        }
    }
}

// A keyer, or an external keyer, whose key comes from the table takes at each drive, a start too, the key
// that the fill's input names.
void AddTableKeys(std::set<const std::uint8_t*>& places, _TCmdDestObj address, CVideoObject* found)
{
    unsigned size = 0;
    const void* record = CVideoState::GetInstance()->GetDataPointer(address, &size);
    if (record == nullptr) {
        return;
    }
    if (dynamic_cast<const CKey*>(found) != nullptr && size >= sizeof(_TKey)) {
        const auto* key = static_cast<const _TKey*>(record);
        if (key->coupledMode == COUPLED_MODE_TABLE && !key->fillSource.IsExtended()) {
            AddPlaces(places, key->keySource);
        }
    } else if (dynamic_cast<const CExternKey*>(found) != nullptr && size >= sizeof(_TExternKey)) {
        const auto* key = static_cast<const _TExternKey*>(record);
        if (key->Coupled == _TExternKey::COUPLED_MODE_TABLE && !key->FillSrc.IsExtended()) {
            AddPlaces(places, key->KeySrc);
        }
    }
}

// What the start of an object sets afresh, whatever was stored: the frame's environment forgets that its
// automatic standard prefers HD; each slot of a key memory has its reserved word all ones again; a P-bus lets
// commands reach every machine again, through the whole of its record; a keyer starts with no preview and no
// alignment, and its alignment cursor at its first size. The caller holds the lock.
void AddInitResets(std::set<const std::uint8_t*>& places, _TCmdDestObj address)
{
    const PVideoObject target = CDataBase::GetInstance()->GetEntryVideoObject(address);
    CVideoObject* found = target ? target.Get() : nullptr;
    if (const auto* environment = dynamic_cast<const CMfEnvironment*>(found)) {
        if (environment->GetEnvironment() != nullptr) {
            AddPlaces(places, environment->GetEnvironment()->autoStandardPreselectIsHD);
        }
    } else if (auto* keyMemory = dynamic_cast<CKeyMemory*>(found)) {
        if (const TKeyMemFrame* frame = keyMemory->GetKeyMemoryFramePtr()) {
            for (const TKeyMemEntry& slot : frame->memEntry) {
                AddPlaces(places, slot.entryHeader.spare);
            }
        }
    } else if (dynamic_cast<const CExtPBus*>(found) != nullptr) {
        AddPlaces(places, *CApplicationState::GetInstance(), address, &TOpExtPBus::sendMask);
        AddPlaces(places, *CApplicationState::GetInstance(), address, &TOpExtPBus::spare);
    } else if (auto* misc = dynamic_cast<CMeMisc*>(found)) {
        AddGlobalSettingResets(places, *misc);
    } else if (dynamic_cast<const CKey*>(found) != nullptr) {
        CStateArea& operational = *CVideoState::GetInstance();
        AddVovSources(places, address);
        // The key mode in force is worked out anew from the mode and the sources at each drive.
        AddPlaces(places, operational, address, &_TKey::keyModeDisplay);
        AddPlaces(places, operational, address, &_TKey::autoCurSize);
        AddPlaces(places, operational, address, &_TKey::autoAlign);
        AddPlaces(places, operational, address, &_TKey::keyPreview);
        AddPlaces(places, operational, address, &_TKey::maskPreview);
    }
    AddDeviceEnables(places, address, found);
    AddColorLimits(places, address, found);
    AddScalerStandard(places, address, found);
    AddMemoryResets(places, address, found);
    AddWipeResets(places, address, found);
    AddBusCorrectionFlags(places, address, found);
    AddDeviceAndTransitionInits(places, address, found);
    AddTransitionFromOnAir(places, address, found);
    AddTableKeys(places, address, found);
    AddDveSends(places, address, found);
    AddDveControl(places, address, found);
    AddTextureSource(places, address, found);
    AddExternKeySends(places, address, found);
    AddFollowingAuxBus(places, address, found);
    AddFollowingProcessor(places, address, found);
    // A VTR-style device part starts with no tape-motion command and as neither connected nor in an active
    // session, until its device says otherwise.
    const auto* device = dynamic_cast<const CVtrIfc*>(found);
    if (const TVtrCtlOperational* state = device != nullptr ? device->GetState() : nullptr) {
        AddPlaces(places, state->tmcState);
        AddPlaces(places, state->connected);
        AddPlaces(places, state->sessionActive);
    }
}

// What a restart puts right by design besides the checks of a start: what the environment file does not keep.
// The caller holds the lock.
std::set<const std::uint8_t*> RestartResets(const std::vector<SweptObject>& objects)
{
    std::set<const std::uint8_t*> places = StartResets(objects);
    for (const SweptObject& object : objects) {
        AddEnvironmentDefaults(places, object.address);
        AddEnvironmentTexts(places, object.address);
        AddInitResets(places, object.address);
    }
    return places;
}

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
StateCopies CopyAreas()
{
    StateCopies copies;
    ForEachArea([&copies](const char* area, CStateArea& state) {
        const std::span<const std::uint8_t> bytes = state.Occupied();
        copies.push_back({area, bytes.data(), Bytes(bytes.begin(), bytes.end())});
    });
    return copies;
}

// The records of one object. The caller holds the lock.
StateCopies RecordsOf(_TCmdDestObj address)
{
    StateCopies copies;
    ForEachArea([&copies, address](const char* area, CStateArea& state) {
        unsigned size = 0;
        const auto* data = static_cast<const std::uint8_t*>(state.GetDataPointer(address, &size));
        if (data != nullptr) {
            const std::uint8_t* record = data - sizeof(StateRecordHeader);
            copies.push_back({area, record, Bytes(record, data + size)});
        }
    });
    return copies;
}

// The records of the copies, by area, address and place in the chain where an address has several. The bytes
// that the frame works out afresh on every look, and those at the places left out, count as 0.
using Snapshot = std::map<std::string, Bytes>;

// Calls `action(key, record, live)` for each record of the copies, `live` being where its data lie in the
// frame.
template <typename Action>
void ForEachRecord(StateCopies& copies, const Action& action)
{
    for (StateCopy& copy : copies) {
        std::map<std::uint16_t, int> seen;
        for (const StateRecord& record : WalkStateRecords(copy.bytes).records) {
            const _TCmdDestObj address{record.cd, record.co};
            if (address == kCommandTrace) {
                continue;
            }
            std::ostringstream key;
            key << copy.area << " cd " << std::hex << int{record.cd} << " co " << int{record.co};
            if (const int place = seen[address.Word()]++; place > 0) {
                key << " #" << std::dec << place;
            }
            action(key.str(), record, copy.live + (record.data.data() - copy.bytes.data()));
        }
    }
}

Snapshot SnapshotOf(StateCopies copies, const std::set<const std::uint8_t*>& leftOut)
{
    Snapshot snapshot;
    ForEachRecord(copies, [&snapshot, &leftOut](const std::string& key, const StateRecord& record,
                                                const std::uint8_t* live) {
        Bytes bytes(record.data.begin(), record.data.end());
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const bool recomputed =
                IsLookAhead(record, i) || IsUncalibratedFlag(record, i) || leftOut.contains(live + i);
            bytes[i] = recomputed ? 0 : bytes[i];
        }
        snapshot[key] = std::move(bytes);
    });
    return snapshot;
}

// The places as the lines of `Differences` name them, without their values.
std::set<std::string> PlaceNames(StateCopies& copies, const std::set<const std::uint8_t*>& places)
{
    std::set<std::string> names;
    ForEachRecord(copies, [&names, &places](const std::string& key, const StateRecord& record,
                                            const std::uint8_t* live) {
        for (std::size_t i = 0; i < record.data.size(); ++i) {
            if (places.contains(live + i)) {
                names.insert(key + " byte " + std::to_string(i));
            }
        }
    });
    return names;
}

Snapshot TakeSnapshot()
{
    Snapshot snapshot;
    FrameTest::Locked([&snapshot] { snapshot = SnapshotOf(CopyAreas(), SetSpeedBytes()); });
    return snapshot;
}

// What a slow counter moves shows in its low byte long before its high byte turns over, so the other byte of
// a 16-bit field counts as moving too.
std::set<std::string> WithWholeWords(const std::set<std::string>& moving)
{
    std::set<std::string> words = moving;
    for (const std::string& line : moving) {
        const std::size_t at = line.rfind(' ') + 1;
        const int offset = std::stoi(line.substr(at));
        words.insert(line.substr(0, at) + std::to_string(offset ^ 1));
    }
    return words;
}

// One line for each byte that differs, with the two values if asked for.
std::set<std::string> Differences(const Snapshot& before, const Snapshot& after, bool values = false)
{
    std::set<std::string> lines;
    for (const auto& [key, bytes] : before) {
        const auto found = after.find(key);
        if (found == after.end()) {
            lines.insert(key + ": gone");
            continue;
        }
        const Bytes& now = found->second;
        for (std::size_t i = 0; i < std::min(bytes.size(), now.size()); ++i) {
            if (bytes[i] != now[i]) {
                std::ostringstream line;
                line << key << " byte " << i;
                if (values) {
                    line << ": " << std::hex << int{bytes[i]} << " -> " << int{now[i]};
                }
                lines.insert(line.str());
            }
        }
    }
    return lines;
}

// The same, between two copies: a snapshot is made only where the bytes differ at all.
std::set<std::string> Differences(const StateCopies& before, const StateCopies& after,
                                  const std::set<const std::uint8_t*>& leftOut)
{
    if (before == after) {
        return {};
    }
    return Differences(SnapshotOf(before, leftOut), SnapshotOf(after, leftOut), true);
}

// Each line on a line of its own, after a word that says what it is.
template <typename Lines>
std::string Listed(const char* word, const Lines& lines)
{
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
    if (std::regex_search(entry, match, badKeyword) || std::regex_search(entry, match, place)) {
        return match.str();
    }
    return std::regex_replace(entry, numbers, "#");
}

class KeywordSweep : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        m_seed = SweepSeed();
        m_rounds = std::max(1, EnvironmentNumber("FRAME_SWEEP_ROUNDS", 1));
        m_trace = EnvironmentNumber("FRAME_SWEEP_TRACE", 0) != 0;
        // A bad stored value is then logged with its keyword.
        Shell("global_LogDetailedCheckResults = 2");
        std::printf("keyword sweep: seed %u, %d round(s); repeat with FRAME_SWEEP_SEED=%u\n", m_seed,
                    m_rounds, m_seed);
        Locked([this] {
            const char* only = std::getenv("FRAME_SWEEP_OBJECTS");
            m_objects = ObjectsThatExist(only != nullptr && *only != '\0' ? only : ".*");
            m_setSpeed = SetSpeedBytes();
        });
    }

    // Sends the messages in as few datagrams as fit.
    void Send(const std::vector<Message>& messages)
    {
        std::vector<Message> batch;
        std::size_t size = 0;
        for (const Message& message : messages) {
            const std::size_t length = Encode(message).size();
            if (ResetRequested()) {
                return;
            }
            if (size + length > kDatagramRoom && !batch.empty()) {
                panel->SendRun(batch);
                batch.clear();
                size = 0;
            }
            batch.push_back(message);
            size += length;
        }
        if (!batch.empty()) {
            panel->SendRun(batch);
        }
        m_sent += messages.size();
    }

    // Each object draws from a source of its own, so that the values one object gets do not depend on how
    // many objects come before it: a new object leaves the findings of the others as they were.
    ValueSource ValuesFor(const SweptObject& object, int round, unsigned pass) const
    {
        std::seed_seq seeds{m_seed, static_cast<unsigned>(round), pass,
                            static_cast<unsigned>(object.address.Word())};
        std::uint32_t seed = 0;
        seeds.generate(&seed, &seed + 1);
        return ValueSource(seed);
    }

    // Reads every keyword of every object, bare and with a selector.
    void ReadEverything(int round)
    {
        for (const SweptObject& object : m_objects) {
            ValueSource values = ValuesFor(object, round, 0);
            std::vector<Message> reads;
            for (int keyword = 0; keyword <= object.lastKeyword; ++keyword) {
                if (ReadActs(object.address, keyword)) {
                    continue;
                }
                const Target target(object.address, keyword);
                reads.push_back({ArgClass::Read, target, {}});
                reads.push_back({ArgClass::Read, target, Bytes(1, static_cast<std::uint8_t>(values()))});
                reads.push_back({ArgClass::Read, target, values.Random()});
            }
            Send(reads);
            ASSERT_FALSE(ResetRequested()) << "a read of " << object.name << " reset the frame";
            NoteErrors(object.name, "read");
            RunFields(1);
            panel->Forget();
        }
    }

    void WriteEverything(int round)
    {
        for (const SweptObject& object : m_objects) {
            if (m_trace) {
                std::printf("keyword sweep: writes to %s in round %d\n", object.name.c_str(), round);
                std::fflush(stdout);
            }
            ValueSource values = ValuesFor(object, round, 1);
            const int fieldRate = TBinaryTime::FieldsPerSecond();
            std::size_t turn = static_cast<std::size_t>(round);
            for (int keyword = 0; keyword <= object.lastKeyword; ++keyword) {
                if (kStopsTheFrame.contains({object.address.Word(), static_cast<std::uint8_t>(keyword)})) {
                    continue;
                }
                const Target target(object.address, keyword);
                std::vector<Message> messages;
                for (const ArgClass argClass : kWriteClasses) {
                    messages.push_back({argClass, target, values.Next(turn++)});
                    messages.push_back({argClass, target, values.Next(turn++)});
                }
                Send(messages);
                ASSERT_FALSE(ResetRequested()) << object.name << " keyword " << keyword << " reset the frame";
                const std::string what = object.name + " keyword " + std::to_string(keyword);
                NoteErrors(what, "write");
                NoteCheck(what, {object});
            }
            RunFields(1);
            NoteErrors(object.name + " and a field", "write");
            SettleTimesOfFieldRate(fieldRate);
            NoteCheck(object.name + " and a field, in any object", m_objects);
            panel->Forget();
        }
    }

    // What the checks of the next start put right, as lines that say where and from what to what.
    struct Corrections
    {
        std::string byRange;                // the range checks log each bad value with its keyword
        std::vector<std::string> findings;  // what the consistency checks change, one entry for each object
    };

    // Runs the checks of the next start on what the objects now hold, in its order: each value within its
    // range, then the values of an object agreeing with each other. The lock is held throughout, so that no
    // field moves a value in between.
    Corrections CheckStoredValues(const std::vector<SweptObject>& objects) const
    {
        Corrections corrections;
        Locked([this, &objects, &corrections] {
            std::set<const std::uint8_t*> leftOut = StartResets(objects);
            leftOut.insert(m_setSpeed.begin(), m_setSpeed.end());
            const CDataBase* dataBase = CDataBase::GetInstance();
            std::set<std::string> byRange;
            for (const SweptObject& object : objects) {
                if (const PVideoObject target = dataBase->GetEntryVideoObject(object.address)) {
                    const StateCopies unchecked = RecordsOf(object.address);
                    target->CheckStateDataRange(Setting::Operational);
                    target->CheckStateDataRange(Setting::Application);
                    byRange.merge(Differences(unchecked, RecordsOf(object.address), leftOut));
                }
            }
            corrections.byRange = Listed("corrected", byRange);
            const StateCopies ranged = CopyAreas();
            CheckConsistence(objects);
            if (Differences(ranged, CopyAreas(), leftOut).empty()) {
                return;
            }
            // Each object's check runs again on the bytes as they were, to name the one that changes them.
            StateCopies before = ranged;
            PutBack(ranged);
            for (const SweptObject& object : objects) {
                CheckConsistence({object});
                StateCopies after = CopyAreas();
                const std::set<std::string> lines = Differences(before, after, leftOut);
                if (!lines.empty()) {
                    corrections.findings.push_back("the start's consistency check of " + object.name +
                                                   " changes what is stored" + Listed("changed", lines));
                }
                before = std::move(after);
            }
        });
        return corrections;
    }

    // A new standard leaves the stored times as they were, and the start's range check clears (and logs) each
    // that the new field rate cannot hold, such as a mark of 27 frames at 625 lines. That is by design when
    // the old rate would have kept every value: then the check runs once here, at the new rate, and its log
    // goes. Otherwise the values stay as they are, for the check that follows to report.
    void SettleTimesOfFieldRate(int oldRate)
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
            PutBack(stored);
            TBinaryTime::FieldsPerSecondInit(newRate);
            if (settled) {
                CheckRanges(m_objects);
            }
        });
        if (settled) {
            TakeErrors();
        }
    }

    // Whether an automatic transition or a memory's play is under way. What one moves while the reads run is
    // not their doing; a memory that waits for a GPI or a time moves nothing.
    static bool SomethingPlays()
    {
        bool plays = false;
        Locked([&plays] {
            const CDataBase* dataBase = CDataBase::GetInstance();
            for (const CatalogueEntry& entry : Catalogue()) {
                const PVideoObject target = dataBase->GetEntryVideoObject(entry.address);
                CVideoObject* found = target ? target.Get() : nullptr;
                if (auto* transition = dynamic_cast<CTransi*>(found)) {
                    const CTransiCoreParam* param = transition->GetTransiCoreParam();
                    plays =
                        plays || (param != nullptr && (param->GetAutoRun() || param->GetDskAutoRun() != 0));
                } else if (auto* memory = dynamic_cast<CMemo*>(found)) {
                    const TMemo& state = memory->MemoState();
                    const bool playing = state.operationMode == OP_MODE_CUT ||
                                         state.operationMode == OP_MODE_AUTO ||
                                         state.operationMode == OP_MODE_FADE;
                    plays = plays || (playing && state.waitStatus == WAIT_STATE_RUNNING);
                }
            }
        });
        return plays;
    }

    // Lets what the writes started come to its end, as far as it ends by itself.
    static void Settle()
    {
        constexpr int kLongestPlaySeconds = 60;
        RunSeconds(1);
        for (int second = 0; second < kLongestPlaySeconds && SomethingPlays(); ++second) {
            RunSeconds(1);
        }
    }

    static void CheckRanges(const std::vector<SweptObject>& objects)
    {
        const CDataBase* dataBase = CDataBase::GetInstance();
        for (const SweptObject& object : objects) {
            if (const PVideoObject target = dataBase->GetEntryVideoObject(object.address)) {
                target->CheckStateDataRange(Setting::Operational);
                target->CheckStateDataRange(Setting::Application);
            }
        }
    }

    // The check of how the values of each object agree, as the start runs it after the range checks.
    static void CheckConsistence(const std::vector<SweptObject>& objects)
    {
        const CDataBase* dataBase = CDataBase::GetInstance();
        for (const SweptObject& object : objects) {
            if (const PVideoObject target = dataBase->GetEntryVideoObject(object.address)) {
                target->CheckStateDataConsistence(false);
            }
        }
    }

    // Gives the areas the bytes of the copies, where they still have room for them.
    static void PutBack(const StateCopies& copies)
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

    // Runs the checks of the next start, and keeps what they log and what a consistency check changes.
    void NoteCheck(const std::string& what, const std::vector<SweptObject>& objects)
    {
        const Corrections corrections = CheckStoredValues(objects);
        // A field's work can still reach the log while the checks run; it answers what was sent.
        bool rangeSpoke = false;
        for (const std::string& entry : TakeErrors()) {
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
            Keep(Kind(finding.substr(0, finding.find('\n'))), "check", what, finding);
        }
    }

    // Keeps the first object and pass at which each kind of entry turned up.
    void NoteErrors(const std::string& what, const char* pass, bool nonsenseWasSent = true)
    {
        for (const std::string& entry : TakeErrors()) {
            if (!nonsenseWasSent || !IsAnswerToNonsense(entry)) {
                Keep(Kind(entry), pass, what, entry);
            }
        }
    }

    void Keep(const std::string& kind, const char* pass, const std::string& what, const std::string& entry)
    {
        if (!m_errorKinds.contains(kind)) {
            m_errorKinds[kind] = std::string(pass) + " of " + what + ":\n" + entry;
        }
    }

    void ReportErrors()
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

    // What is stored, and the places that a restart resets by design, in every object.
    struct RestartState
    {
        Snapshot snapshot;
        std::set<std::string> expected;
    };

    static RestartState TakeRestartState()
    {
        RestartState state;
        Locked([&state] {
            const std::vector<SweptObject> all = ObjectsThatExist(".*");
            StateCopies copies = CopyAreas();
            state.snapshot = SnapshotOf(copies, SetSpeedBytes());
            state.expected = PlaceNames(copies, RestartResets(all));
        });
        return state;
    }

    // What the restart changed, one finding for each object, with every byte that moved and what it held
    // before and after.
    std::vector<std::string> RestartFindings(const RestartState& before, const RestartState& after) const
    {
        std::map<std::string, std::vector<std::string>> byObject;
        for (const std::string& line : Differences(before.snapshot, after.snapshot, true)) {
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

    // The object whose record a line of a snapshot names.
    std::string NameOf(const std::string& line) const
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
        return line.substr(0, line.find(" byte "));
    }

    // The object's name without its number, and the places without their values.
    static std::string QuietKind(const std::string& what, const std::string& lines)
    {
        static const std::regex number("[0-9]+");
        static const std::regex values(": [0-9a-f]+ -> [0-9a-f]+");
        return std::regex_replace(what.substr(0, what.find(' ')), number, "#") +
               std::regex_replace(lines, values, "");
    }

    unsigned m_seed = 0;
    int m_rounds = 1;
    bool m_trace = false;  // names each object as its writes begin, for a run that hangs
    std::size_t m_sent = 0;
    std::vector<SweptObject> m_objects;
    std::set<const std::uint8_t*> m_setSpeed;  // the devices keep their state where the start put it
    std::map<std::string, std::string> m_errorKinds;
    std::map<std::string, std::string> m_quietCorrections;  // the first of each kind
};

TEST_F(KeywordSweep, NoKeywordValueCrashesReadsChangeNothingAndARestartKeepsWhatWasStored)
{
    SCOPED_TRACE("FRAME_SWEEP_SEED=" + std::to_string(m_seed));
    if (std::getenv("FRAME_SWEEP_OBJECTS") == nullptr) {
        ASSERT_GT(m_objects.size(), 400U);
    }
    for (int round = 0; round < m_rounds; ++round) {
        // What moves by itself while as many fields run as the reads take is no finding.
        Settle();
        const Snapshot settled = TakeSnapshot();
        RunFields(static_cast<int>(m_objects.size()) + 2);
        const Snapshot before = TakeSnapshot();
        const std::set<std::string> moving = WithWholeWords(Differences(settled, before));

        ReadEverything(round);
        if (HasFatalFailure()) {
            return;
        }
        RunFields(2);
        std::vector<std::string> changed;
        std::ranges::set_difference(Differences(before, TakeSnapshot()), moving, std::back_inserter(changed));
        EXPECT_THAT(changed, testing::IsEmpty()) << "reads changed these bytes in round " << round;
        if (!moving.empty()) {
            std::printf("%zu bytes moved by themselves in round %d, e.g. %s\n", moving.size(), round,
                        moving.begin()->c_str());
        }

        WriteEverything(round);
        if (HasFatalFailure()) {
            return;
        }
        NoteCheck("the end of round " + std::to_string(round), m_objects);
    }
    ReportErrors();
    std::printf("keyword sweep: %zu messages to %zu objects\n", m_sent, m_objects.size());

    // Whatever is in force now must pass the check of the next start.
    Settle();
    RunSeconds(1);
    NoteErrors("the last fields", "run");
    const RestartState beforeRestart = TakeRestartState();
    Restart();
    NoteErrors("the restart", "check", false);
    ReportErrors();
    for (const std::string& finding : RestartFindings(beforeRestart, TakeRestartState())) {
        ADD_FAILURE() << finding;
    }
}

}  // namespace
}  // namespace mixer
