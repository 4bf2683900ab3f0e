#include "mixer/core/objects/data_base.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/startup_record.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/kernel/task.h"

#include <algorithm>
#include <string>

namespace mixer {
namespace {

using Entry = CDataBase::SDataBaseEntry;

constexpr std::uint32_t kDebugLookups = 0x08;
constexpr std::uint32_t kDebugRegistration = 0x1000;
constexpr int kTracePauseTicks = 30;
constexpr int kLastBankCo = 180;

constexpr _TCmdDestObj kAppControl{0x22, 2};
constexpr std::uint8_t kAppliTableKeyword = 17;

bool IsA(const Entry& entry, int type)
{
    return (entry.runtimeType & type) == type;
}

bool IsShared(const Entry& entry)
{
    return entry.application == kSharedApplication;
}

bool Offers(const Entry& entry, std::uint16_t application, std::uint16_t attribute)
{
    const auto end = std::ranges::find(entry.attributes, 0);
    return (entry.application == application || IsShared(entry)) &&
           std::find(entry.attributes.begin(), end, attribute) != end;
}

PDataBaseEntry ObjectOf(const Entry* entry)
{
    return entry != nullptr ? entry->entry.get() : nullptr;
}

template <typename T>
T* ObjectOf(const Entry* entry, int type)
{
    return entry != nullptr && IsA(*entry, type) ? static_cast<T*>(entry->entry.get()) : nullptr;
}

bool Describe(const Entry* entry, _TCmdDestObj& cdCo, std::uint16_t& application)
{
    if (entry == nullptr) {
        return false;
    }
    cdCo = entry->cmdDestObj;
    application = entry->application;
    return true;
}

void Move(Entry& entry, std::uint16_t application)
{
    entry.application = application;
    entry.entry->SetApplication(application);
}

void PrintRule()
{
    os::printf("%s\n", std::string(80, '-').c_str());
}

void PrintHeading(const char* title)
{
    os::printf("\n");
    PrintRule();
    os::printf("                        %s\n", title);
    PrintRule();
    os::printf("No   CD  CO  TYPE  APP  ATT0  ATT1  ATT2  ATT3  ATT4   Ptr      Name        \n");
}

void PrintEntry(int number, const Entry& entry)
{
    os::printf("%3i. %2x  %2x  %4x%5i", number, entry.cmdDestObj.cd, entry.cmdDestObj.co, entry.runtimeType,
               entry.application);
    for (const std::uint16_t attribute : entry.attributes) {
        os::printf(" %5i", attribute);
    }
    os::printf("  %8p  %s\n", static_cast<void*>(entry.entry.get()), entry.entry->GetName());
}

}  // namespace

CDataBase::CDataBase()
{
    SetDebug(kDefaultDebugMask);
    // The lookup table points into this vector, which must therefore never move.
    m_entries.reserve(E_MAX_VID_OBJECTS);
}

// A destructor that looks for a neighbour must not find one that is gone, so lookups end first.
CDataBase::~CDataBase()
{
    m_table = {};
    m_numbersUnique = false;
    m_videoObjects.clear();
    m_messageTargets.clear();
    std::vector<Entry> entries = std::exchange(m_entries, {});
    for (Entry& entry : entries) {
        entry.entry.reset();
    }
}

int CDataBase::Register(_TCmdDestObj cdCo, const char* name, std::unique_ptr<CDataBaseEntry> entry,
                        std::uint16_t application, const Attributes& attributes)
{
    if (entry == nullptr) {
        SYSTEM_ERROR("pointer equal NULL");
        return -1;
    }
    const int index = GetVideoObjectCount();
    if (index >= E_MAX_VID_OBJECTS) {
        SYSTEM_ERROR("array too small");
        return -1;
    }
    CDataBaseEntry& object = *entry;
    // The table does not know it until it is made again.
    m_numbersUnique = false;
    m_entries.push_back({index, cdCo, std::move(entry), object.GetRuntimeType(), application, attributes});
    if (auto* videoObject = ObjectOf<CVideoObject>(&m_entries.back(), RT_VIDEO_OBJECT)) {
        m_videoObjects.push_back(videoObject);
    }
    if (auto* target = ObjectOf<CMessageTarget>(&m_entries.back(), RT_MESSAGE_TARGET)) {
        m_messageTargets.push_back(target);
    }
    object.SetName(name);
    object.SetApplication(application);
    object.SetDBIndex(static_cast<std::int16_t>(index));
    return index;
}

void CDataBase::EndRegister()
{
    if (m_debugLevel > 1 && Debugs(kDebugRegistration)) {
        DebugPrint("%s\n", "void CDataBase::EndRegister ()");
    }
    GenerateLookupTable();
}

void CDataBase::GenerateLookupTable()
{
    m_table = {};
    m_numbersUnique = true;
    for (Entry& entry : m_entries) {
        auto& row = m_table[entry.cmdDestObj.cd];
        row.resize(std::max<std::size_t>(row.size(), entry.cmdDestObj.co + 1));
        m_numbersUnique = m_numbersUnique && row[entry.cmdDestObj.co] == nullptr;
        row[entry.cmdDestObj.co] = &entry;
    }
}

bool CDataBase::InitAllObjects(CVideoState* pcVideoState)
{
    if (!ASSERT_TEXT(pcVideoState != nullptr, "pcVideoState != NULL")) {
        return false;
    }
    bool allDone = true;
    for (const Entry& entry : m_entries) {
        const char* name = entry.entry->GetName();
        if (os::sysDebugLevel > 2) {
            DebugPrint("STRC-%s->Init\n", name);
            os::taskDelay(kTracePauseTicks);
        }
        StartupRecord::Get().SetSubStep("%s->Init", name);
        if (auto* object = ObjectOf<CVideoObject>(&entry, RT_VIDEO_OBJECT)) {
            allDone &= object->Init(entry.cmdDestObj, pcVideoState);
        } else if (IsA(entry, RT_MESSAGE_TARGET)) {
            allDone &= entry.entry->Init(entry.cmdDestObj);
        }
    }
    return allDone;
}

Entry* CDataBase::Find(_TCmdDestObj cdCo) const
{
    const auto& row = m_table[cdCo.cd];
    return cdCo.co < row.size() ? row[cdCo.co] : nullptr;
}

const Entry* CDataBase::FindTraced(_TCmdDestObj cdCo, const char* operation) const
{
    const Entry* entry = Find(cdCo);
    if (entry == nullptr && Debugs(kDebugLookups)) {
        os::printf("%s Cd=0x%x Co=0x%x not found !!!\n", operation, cdCo.cd, cdCo.co);
    } else if (DebugsDetail(kDebugLookups)) {
        os::printf("%s Cd=0x%x Co=0x%x\n", operation, cdCo.cd, cdCo.co);
    }
    return entry;
}

void CDataBase::ReportMissing(_TCmdDestObj cdCo) const
{
    os::printf("\nDBEntry CD:%02x CO:%02x not found in database (maxPos:%d).", cdCo.cd, cdCo.co,
               GetVideoObjectCount());
    ASSERT_FAILED("FALSE");
}

PDataBaseEntry CDataBase::GetEntry(_TCmdDestObj cdCo) const
{
    return ObjectOf(FindTraced(cdCo, "Database::GetEntry"));
}

PMessageTarget CDataBase::GetEntryMsgTarget(_TCmdDestObj cdCo) const
{
    return ObjectOf<CMessageTarget>(FindTraced(cdCo, "Database::GetEntry"), RT_MESSAGE_TARGET);
}

PVideoObject CDataBase::GetEntryVideoObject(_TCmdDestObj cdCo) const
{
    return ObjectOf<CVideoObject>(FindTraced(cdCo, "Database::GetEntry"), RT_VIDEO_OBJECT);
}

PDataBaseEntry CDataBase::GetEntryWithApplicationMask(_TCmdDestObj cdCo, std::uint16_t application) const
{
    const Entry* entry = FindTraced(cdCo, "Database->Get");
    if (entry != nullptr && entry->application != application) {
        if (Debugs(kDebugLookups)) {
            os::printf("Database->Get Cd=0x%x Co=0x%x has not the right AppNo !!!\n", cdCo.cd, cdCo.co);
        }
        return nullptr;
    }
    return ObjectOf(entry);
}

PVideoObject CDataBase::GetVideoObject(_TCmdDestObj cdCo, bool noCheck) const
{
    const Entry* entry = Find(cdCo);
    auto* object = ObjectOf<CVideoObject>(entry, RT_VIDEO_OBJECT);
    if (entry != nullptr && object == nullptr) {
        ASSERT_FAILED("FALSE");
        if (!noCheck) {
            ERROR_LOG("Database->Get Cd=0x%x Co=0x%x\n", cdCo.cd, cdCo.co);
        }
    }
    return object;
}

PDataBaseEntry CDataBase::GetEntryCdCo(_TCmdDestObj cdCo) const
{
    const Entry* entry = FindTraced(cdCo, "Database::GetEntryCdCo");
    if (entry == nullptr) {
        ReportMissing(cdCo);
    }
    return ObjectOf(entry);
}

PDataBaseEntry CDataBase::GetEntry(_TCmdDestObj cdCo, std::uint16_t attribute) const
{
    const Entry* entry = FindTraced(cdCo, "Database->GetEntry");
    if (entry != nullptr && std::ranges::count(entry->attributes, attribute) > 0) {
        return ObjectOf(entry);
    }
    if (entry != nullptr && DebugsSummary(kDebugLookups)) {
        os::printf("Database->Get Cd=0x%x Co=0x%x has not the required attribute\n", cdCo.cd, cdCo.co);
    }
    os::printf("\nDBEntry CD:%02x CO:%02x attrib:%x not found in database (maxPos:%d).", cdCo.cd, cdCo.co,
               attribute, GetVideoObjectCount());
    ASSERT_FAILED("FALSE");
    return nullptr;
}

std::uint16_t CDataBase::GetApplication(_TCmdDestObj cdCo) const
{
    const Entry* entry = FindTraced(cdCo, "Database->GetApplication");
    if (entry == nullptr) {
        ReportMissing(cdCo);
        return kSharedApplication;
    }
    return entry->application;
}

bool CDataBase::BelongToSameAppli(_TCmdDestObj first, _TCmdDestObj second) const
{
    const Entry* a = Find(first);
    const Entry* b = Find(second);
    return a == nullptr || b == nullptr || IsShared(*a) || IsShared(*b) || a->application == b->application;
}

bool CDataBase::BelongToSameAppliME(std::uint8_t firstCd, std::uint8_t secondCd) const
{
    for (std::uint8_t co = 1; co <= kLastBankCo; ++co) {
        if (!BelongToSameAppli({firstCd, co}, {secondCd, co})) {
            return false;
        }
    }
    return true;
}

const Entry* CDataBase::Scan(int& position, Filter wanted) const
{
    while (position >= 0 && position < GetVideoObjectCount()) {
        const Entry& entry = m_entries[position++];
        if (wanted(entry)) {
            return &entry;
        }
    }
    return nullptr;
}

PDataBaseEntry CDataBase::GetEntryWithType(int type, int& position) const
{
    return ObjectOf(Scan(position, [&](const Entry& entry) { return IsA(entry, type); }));
}

PDataBaseEntry CDataBase::GetEntryWithAppNo(int application, int& position) const
{
    return ObjectOf(Scan(position, [&](const Entry& entry) { return entry.application == application; }));
}

PDataBaseEntry CDataBase::GetEntryWithAppNoAndRT(int application, int type, int& position) const
{
    return ObjectOf(Scan(position, [&](const Entry& entry) {
        return entry.application == application && entry.runtimeType == type;
    }));
}

PVideoObject CDataBase::GetVideoObject(int& position) const
{
    return static_cast<CVideoObject*>(GetEntryWithType(RT_VIDEO_OBJECT, position).Get());
}

bool CDataBase::GetVideoObjectData(int& position, _TCmdDestObj& cdCo, std::uint16_t& application) const
{
    return Describe(Scan(position, [](const Entry& entry) { return IsA(entry, RT_VIDEO_OBJECT); }), cdCo,
                    application);
}

bool CDataBase::GetEntryData(int& position, _TCmdDestObj filter, _TCmdDestObj& cdCo,
                             std::uint16_t& application) const
{
    // One object asked for by its number is looked up, where a walk over every entry would find it: a load
    // of an application asks for each of its hundreds of resources so. The table knows each number once
    // when no two objects share one; until it is made, or where two do, the walk finds them all.
    if (filter.cd != kAny && filter.co != kAny && m_numbersUnique) {
        const Entry* entry = position == 0 ? Find(filter) : nullptr;
        position = GetVideoObjectCount();
        return Describe(entry != nullptr && !IsShared(*entry) ? entry : nullptr, cdCo, application);
    }
    const auto matches = [&](const Entry& entry) {
        return !IsShared(entry) && (filter.cd == kAny || filter.cd == entry.cmdDestObj.cd) &&
               (filter.co == kAny || filter.co == entry.cmdDestObj.co);
    };
    return Describe(Scan(position, matches), cdCo, application);
}

PDataBaseEntry CDataBase::GetEntryWithIndex(int index) const
{
    return ObjectOf(index >= 0 && index < GetVideoObjectCount() ? &m_entries[index] : nullptr);
}

int CDataBase::GetCount(std::uint16_t application, std::uint16_t attribute) const
{
    const auto count = static_cast<int>(std::ranges::count_if(
        m_entries, [&](const Entry& entry) { return Offers(entry, application, attribute); }));
    if (Debugs(kDebugLookups)) {
        os::printf("CDataBase::GetCount = %i\n", count);
    }
    return count;
}

PDataBaseEntry CDataBase::GetEntry(std::uint16_t application, std::uint16_t attribute, int number) const
{
    int seen = 0;
    for (const Entry& entry : m_entries) {
        if (Offers(entry, application, attribute) && ++seen == number) {
            return ObjectOf(&entry);
        }
    }
    os::printf("\nDBEntry app:%d attrib:%x index:%d not found in database (maxIndex:%d).", application,
               attribute, number, GetVideoObjectCount());
    ASSERT_FAILED("FALSE");
    return nullptr;
}

std::vector<const Entry*> CDataBase::GetApplicationTable(int application) const
{
    std::vector<const Entry*> table;
    for (const Entry& entry : m_entries) {
        if (entry.application == application) {
            table.push_back(&entry);
        }
    }
    return table;
}

void CDataBase::MoveAll(std::uint16_t application, Filter wanted)
{
    for (Entry& entry : m_entries) {
        if (!IsShared(entry) && wanted(entry)) {
            Move(entry, application);
        }
    }
}

bool CDataBase::SetApplication(_TCmdDestObj cdCo, std::uint16_t application)
{
    if (cdCo.cd == kAny && cdCo.co != kAny) {
        SYSTEM_ERROR("   SYSTEM_ERROR");
        return false;
    }
    if (cdCo.co == kAny || cdCo.cd < kBankCount) {
        MoveAll(application,
                [&](const Entry& entry) { return cdCo.cd == kAny || entry.cmdDestObj.cd == cdCo.cd; });
        return true;
    }
    Entry* entry = Find(cdCo);
    if (entry == nullptr || IsShared(*entry)) {
        if (Debugs(kDebugLookups)) {
            os::printf("Database->SetApplication Cd=0x%x Co=0x%x %s\n", cdCo.cd, cdCo.co,
                       entry == nullptr ? "not found !!!" : "has no application");
        }
        return false;
    }
    Move(*entry, application);
    return true;
}

bool CDataBase::SetApplication()
{
    os::printf("CDataBase::SetApplication() : driving all objects\n");
    for (Entry& entry : m_entries) {
        if (IsShared(entry)) {
            continue;
        }
        Move(entry, entry.application);
        if (auto* object = ObjectOf<CVideoObject>(&entry, RT_VIDEO_OBJECT)) {
            object->InitApplicationSettings();
        }
    }
    return true;
}

void CDataBase::SetThisApplicationToDefault(std::uint16_t application)
{
    if (ASSERT_TEXT(application != kSharedApplication, "FALSE")) {
        MoveAll(kDefaultApplication, [&](const Entry& entry) { return entry.application == application; });
    }
}

void CDataBase::FeedbackAppliTable() const
{
    if (const PMessageTarget control = GetEntryMsgTarget(kAppControl)) {
        control->SetFeedbackBit(kAppliTableKeyword);
    }
}

bool CDataBase::OnShowState()
{
    PrintDataBaseContents();
    return true;
}

void CDataBase::PrintDataBaseContents() const
{
    int number = 0;
    PrintHeading("DataBase Contents");
    for (const Entry& entry : m_entries) {
        PrintEntry(number++, entry);
    }
    PrintHeading("DataBase Contents Sorted");
    for (const auto& row : m_table) {
        for (const Entry* entry : row) {
            if (entry != nullptr) {
                PrintEntry(number++, *entry);
            }
        }
    }
    PrintRule();
    os::printf("currentAppNo=%d\n", m_currentAppNo);
    PrintRule();
}

}  // namespace mixer
