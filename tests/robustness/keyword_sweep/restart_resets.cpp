// The places that a restart puts right by design besides the checks of a start: what the environment file
// does not keep.
#include "keyword_sweep.h"
#include "mixer/application/settings/input_table.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/source_numbers.h"
#include "mixer/devices/pbus/ext_pbus.h"
#include "mixer/devices/umd/umd.h"
#include "mixer/link/rse_session.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/system/diagnosis/diagnose_base.h"
#include "mixer/system/system.h"
#include "mixer/video/sources/video_input.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace mixer::keyword_sweep {

namespace {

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

}  // namespace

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

}  // namespace mixer::keyword_sweep
