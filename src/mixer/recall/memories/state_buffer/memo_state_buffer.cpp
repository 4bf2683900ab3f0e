// The memory state buffer's registry: the trees, the registration of every video object with its tracks and
// slot, the misc groups, the define-memo ids and the lookups.
#include "mixer/recall/memories/memo_state_buffer.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/base/logging/pager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/recall/memories/memo_state.h"
#include "mixer/recall/memories/state_records/memo_state_kinds.h"
#include "mixer/recall/mix_description/nodes/mix_descr_object.h"
#include "mixer/recall/mix_description/nodes/mix_descr_track.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"

#include <algorithm>
#include <string>
#include <utility>

namespace mixer {
namespace {

// The video objects that no memory records: the memories themselves.
constexpr std::uint8_t kNoRecordCd = 0x1E;
// On a bank's cd the memory is one co among the bank's objects, so Init tests this value together
// with the cd. The same co on a cd beyond the banks is registered like any other object.
constexpr std::uint8_t kBankMemoCo = 0x0E;

// Indexed by the bank number in the constructor and directly by the cd in GroupName, so the order
// must follow the cds and kLastBankCd must stay below kMemoBanks.
constexpr const char* kBankGroups[kMemoBanks] = {"PP", "ME1", "ME2", "ME3"};
constexpr const char* kMiscInternal = "MISC INT";
constexpr const char* kMiscExternal = "MISC EXT";
constexpr const char* kMisc = "MISC";
constexpr int kShowLinesPerPage = 20;
constexpr std::uint32_t kDebugCalls = 0x1000;
constexpr std::uint32_t kDebugIds = 0x10;

// A slot holds a block with at least one spare byte, in steps of 16.
constexpr int SlotSize(int blockSize)
{
    // A block of 15 bytes gets a slot of 16, one of 16 gets 32. Size 0 marks an object without a
    // storable state and takes no room at all.
    return blockSize == 0 ? 0 : (blockSize + 16) & ~15;
}

// Both ends belong to the range, so a single co is written with first equal to last.
struct CoRange
{
    std::uint8_t first;
    std::uint8_t last;
};

// One cd's entry of a misc table: the co values, in ascending ranges.
struct MiscEntry
{
    std::uint8_t cd;
    std::span<const CoRange> cos;
};

// The co lists of the misc tables, by what the objects are.
constexpr CoRange coAuxBusInt[] = {{0x01, 0x30}};
// A co in one of the gaps, such as 0x61, matches no table and ends up in the group MISC through
// the fallback in GroupName.
constexpr CoRange coVideoIn[] = {{0x00, 0x60}, {0x80, 0x8E}, {0x90, 0x92}, {0x98, 0x99}, {0xA0, 0xA4},
                                 {0xB0, 0xB4}, {0xB8, 0xBD}, {0xC0, 0xCB}, {0xD0, 0xF8}};
constexpr CoRange coColGen[] = {{0x01, 0x03}};
constexpr CoRange coDVxChan[] = {{0x10, 0x13}, {0x18, 0x18}, {0x20, 0x20}};
constexpr CoRange coStore[] = {{0x01, 0x03}, {0x10, 0x15}, {0x20, 0x21}};
constexpr CoRange coVtrCtrlInt[] = {{0x10, 0x15}, {0x20, 0x20}};
constexpr CoRange coAuxCorr[] = {{0x01, 0x30}};
constexpr CoRange coAuxBusExt[] = {{0x91, 0x9F}};
constexpr CoRange coDVEChan[] = {{0x01, 0x04}};
constexpr CoRange coVtrCtrl[] = {{0x01, 0x04}};
constexpr CoRange coEABusName[] = {{0x90, 0x90}};
constexpr CoRange coGPI[] = {{0x01, 0x20}, {0x81, 0x86}};
constexpr CoRange coGPO[] = {{0x01, 0x86}};
constexpr CoRange coPort[] = {{0x01, 0x0F}, {0x21, 0x26}};
constexpr CoRange coTally[] = {{0x00, 0x04}};
constexpr CoRange coAuxCp[] = {{0x01, 0x0A}, {0x21, 0x2A}};
constexpr CoRange coUMD[] = {{0x01, 0x01}};
constexpr CoRange coXBarIdent[] = {{0x01, 0x01}};
constexpr CoRange coExtAuxBus[] = {{0x01, 0x01}};
constexpr CoRange coEditCtrl[] = {{0x01, 0x04}};
constexpr CoRange coMainframe[] = {{0x01, 0x02}, {0x10, 0x11}};
constexpr CoRange coDiagnose[] = {{0x04, 0x05}, {0x10, 0x10}};
constexpr CoRange coQuiver[] = {{0x01, 0x01}};
constexpr CoRange coSubsTab[] = {{0x01, 0x0F}};
constexpr CoRange coPBus[] = {{0x01, 0x01}};
constexpr CoRange coESAM[] = {{0x01, 0x01}};
constexpr CoRange coAutoCtrl[] = {{0x01, 0x02}};
constexpr CoRange coVtrEmu[] = {{0x01, 0x05}};
constexpr CoRange coVtrEmuSet[] = {{0x01, 0x01}};
constexpr CoRange coInputScaler[] = {{0x01, 0x1E}, {0xE0, 0xE0}};
constexpr CoRange coOutputScaler[] = {{0x01, 0x0C}, {0xE0, 0xE0}};
constexpr CoRange coAtlEditor[] = {{0x01, 0x01}};
constexpr CoRange coTimelinesView1[] = {{0x01, 0x01}};

// Each cd may stand once in a table, because InTable looks no further than the first match. The
// same cd may stand in several tables as long as the co ranges stay apart: cd 0x10 is internal for
// co 0x01 to 0x30, external for 0x91 to 0x9F and other for 0x90.
const MiscEntry coMiscInt[] = {
    {0x10, coAuxBusInt}, {0x11, coVideoIn},    {0x12, coColGen},  {0x13, coDVxChan},
    {0x14, coStore},     {0x1D, coVtrCtrlInt}, {0x25, coAuxCorr},
};
const MiscEntry coMiscExt[] = {{0x10, coAuxBusExt}, {0x13, coDVEChan}, {0x1D, coVtrCtrl}};
const MiscEntry coMisc[] = {
    {0x10, coEABusName},
    {0x15, coGPI},
    {0x16, coGPO},
    {0x17, coPort},
    {0x18, coTally},
    {0x19, coAuxCp},
    {0x1A, coUMD},
    {0x1B, coXBarIdent},
    {0x1C, coExtAuxBus},
    {0x1F, coEditCtrl},
    {0x22, coMainframe},
    {0x30, coDiagnose},
    {0x42, coQuiver},
    {0x43, coSubsTab},
    {0x44, coPBus},
    {0x45, coESAM},
    {0x46, coAutoCtrl},
    {0x47, coVtrEmu},
    {0x48, coVtrEmuSet},
    {0x4A, coInputScaler},
    {0x4B, coOutputScaler},
    {0x50, coAtlEditor},
    {0x53, coTimelinesView1},
};

// Finds the entry by cd first and then tests co against its ranges. The cdco 0x10/0x95 fails in
// coMiscInt, though the cd is listed there, and passes in coMiscExt.
bool InTable(std::span<const MiscEntry> table, _TCmdDestObj cdco)
{
    const auto entry =
        std::find_if(table.begin(), table.end(), [&](const MiscEntry& e) { return e.cd == cdco.cd; });
    if (entry == table.end()) {
        return false;
    }
    return std::any_of(entry->cos.begin(), entry->cos.end(),
                       [&](const CoRange& range) { return cdco.co >= range.first && cdco.co <= range.last; });
}

// This text is the key of an object within its group: Register names the node with it and
// MixerDescription searches by it, so both must go on using the same format. Cd 0x10, co 0x95
// gives CD10CO95.
std::string ObjectName(_TCmdDestObj cdco)
{
    return os::format("CD%02xCO%02x", cdco.cd, cdco.co);
}

}  // namespace

CMemoStateBuffer* CMemoStateBuffer::s_instance = nullptr;
int CMemoStateBuffer::m_benchmark = 0;

// With create 0 this is a plain lookup that may return null, as Benchmark expects. The instance
// lives until DeleteInstance.
CMemoStateBuffer* CMemoStateBuffer::GetInstance(std::uint8_t create)
{
    if (s_instance == nullptr && create != 0) {
        s_instance = new CMemoStateBuffer();
        ASSERT_TEXT(s_instance != nullptr, "m_pTheInstance != NULL");
    }
    return s_instance;
}

void CMemoStateBuffer::DeleteInstance()
{
    // The pointer is cleared before the destructor runs, so whatever the teardown calls gets null
    // from GetInstance(0) instead of a half-destroyed buffer. A second call deletes null, which
    // does nothing.
    delete std::exchange(s_instance, nullptr);
}

// Builds one tree of the whole mixer and one smaller tree for each bank, whose nodes are made from
// the groups of the whole tree. The groups must therefore exist first: the two misc groups are
// created ahead of the loop, but join the root after it so that they follow the banks.
CMemoStateBuffer::CMemoStateBuffer()
{
    m_root = new CMixDescrObject("JX48", kMixerTreeId);
    CMixDescrNode::CatalogTree(m_root);
    auto* miscInternal = new CMixDescrObject(kMiscInternal);
    auto* miscExternal = new CMixDescrObject(kMiscExternal);
    for (int bank = 0; bank < kMemoBanks; ++bank) {
        auto* group = new CMixDescrObject(kBankGroups[bank]);
        m_root->AppendToSubtree(group);
        const std::string treeName = std::string("JX48") + kBankGroups[bank];
        auto* tree =
            new CMixDescrObject(treeName.c_str(), kFirstBankTreeId + static_cast<std::uint32_t>(bank));
        tree->AppendToSubtree(new CMixDescrObject(kBankGroups[bank], *group));
        tree->AppendToSubtree(new CMixDescrObject(kMiscInternal, *miscInternal));
        tree->AppendToSubtree(new CMixDescrObject(kMiscExternal, *miscExternal));
        CMixDescrNode::CatalogTree(tree);
        m_banks[static_cast<std::size_t>(bank)] = tree;
    }
    m_root->AppendToSubtree(miscInternal);
    m_root->AppendToSubtree(miscExternal);
    m_root->AppendToSubtree(new CMixDescrObject(kMisc));
    CMixDescrNode::CatalogTree(nullptr);
    FixTrees();
}

// Has to run again whenever the trees have grown: the constructor calls it for the bare groups,
// Init once more when the objects and their tracks hang below them.
void CMemoStateBuffer::FixTrees()
{
    CMixDescrNode::FixSubtree(m_root);
    for (CMixDescrObject* tree : m_banks) {
        CMixDescrNode::FixSubtree(tree);
    }
}

// The trees stay catalogued until the last memory goes at the frame's end. The editor's trees and the
// timelines that go after it may refer to their nodes or show the children of their groups: those let go
// first, or their walks would go on into freed nodes.
CMemoStateBuffer::~CMemoStateBuffer()
{
    // The bank trees go before the root, since their nodes were made from groups that the root
    // tree owns.
    for (CMixDescrObject* tree : m_banks) {
        CMixDescrNode::UnlinkReferencesInto(tree);
        CMixDescrNode::DeleteTree(tree);
    }
    CMixDescrNode::UnlinkReferencesInto(m_root);
    CMixDescrNode::DeleteTree(m_root);
}

CMixDescrObject* CMemoStateBuffer::GetMixerME(int bank) const
{
    return bank >= 0 && bank < kMemoBanks ? m_banks[static_cast<std::size_t>(bank)] : nullptr;
}

bool CMemoStateBuffer::IsMiscInt(_TCmdDestObj cdco) const
{
    return InTable(coMiscInt, cdco);
}

bool CMemoStateBuffer::IsMiscExt(_TCmdDestObj cdco) const
{
    return InTable(coMiscExt, cdco);
}

bool CMemoStateBuffer::IsMisc(_TCmdDestObj cdco) const
{
    return InTable(coMisc, cdco);
}

// Gives a group for every cdco, with MISC as the fallback, whether or not IsMisc knows the object.
// As the tables do not overlap, the order of the two misc tests does not change the result.
const char* CMemoStateBuffer::GroupName(_TCmdDestObj cdco) const
{
    if (cdco.cd <= kLastBankCd) {
        return kBankGroups[cdco.cd];
    }
    if (IsMiscExt(cdco)) {
        return kMiscExternal;
    }
    return IsMiscInt(cdco) ? kMiscInternal : kMisc;
}

// Goes down as far as it can and reports no error; the caller reads the outcome from the cursor's
// level. Register takes 2 as standing on the group and 3 as standing on an object.
CMixDescrPtr CMemoStateBuffer::MixerDescription(int cd, int co, std::uint8_t seekObject)
{
    CMixDescrPtr cursor(m_root, 1);
    const bool coInRange = co >= 0 && co <= 0xFF;
    // A bank's group follows from the cd alone, so a co out of range, such as -1, is accepted
    // there. Beyond the banks the co decides between the misc groups and must be valid.
    if (cd < 0 || cd > 0xFF || (cd > kLastBankCd && !coInRange)) {
        return cursor;
    }
    // The 0 put in for a missing co can only occur for a bank, where GroupName ignores it. The
    // search for the object below tests coInRange again, so that co 0 is not looked up by mistake.
    const _TCmdDestObj cdco{static_cast<std::uint8_t>(cd), static_cast<std::uint8_t>(coInRange ? co : 0)};
    CMixDescrNode* group = m_root->GetSubtree(GroupName(cdco));
    if (group == nullptr) {
        return cursor;
    }
    cursor.Down(group);
    if (seekObject != 0 && coInRange) {
        if (CMixDescrNode* object = group->GetSubtree(ObjectName(cdco).c_str()); object != nullptr) {
            cursor.Down(object);
        }
    }
    return cursor;
}

void CMemoStateBuffer::Init()
{
    // A second pass would append every object's node to the trees again, so a repeated call
    // returns at once.
    if (m_initialised != 0 || !m_copyBlock.empty()) {
        return;
    }
    m_initialised = 1;
    m_records.Cleanup();
    m_copyBlock.clear();
    const CDataBase* dataBase = CDataBase::FindInstance();
    if (dataBase == nullptr) {
        return;
    }
    for (CVideoObject* object : dataBase->VideoObjects()) {
        const _TCmdDestObj cdco = object->GetCmdDestObj();
        ASSERT_TEXT(cdco.Word() != 0, "pVideoObject->GetCmdDestObj ().cocd != 0x0000");
        if (cdco.cd == kNoRecordCd || (cdco.cd <= kLastBankCd && cdco.co == kBankMemoCo)) {
            continue;
        }
        Register(object, cdco);
        // While this call runs, the object can report its values through BeginRegister and
        // RegisterAnalog, which work on the record that Register has just left in m_registering.
        object->PrepareInterpolation(this);
        // Comes after the object has registered its analog values, because it works on the subtree
        // that those have filled. It needs the state's length, so a record without a storable
        // state is passed over.
        if (m_registering != nullptr && m_registering->m_pDescription != nullptr &&
            m_registering->m_stateBufferSize != 0) {
            m_registering->m_pDescription->FillSubtreeWithBinaryTracks(
                static_cast<std::uint32_t>(m_registering->StateLength()));
        }
        // From here on a late registration call finds no record and is ignored, rather than adding
        // tracks to the wrong object.
        m_registering = nullptr;
    }
    FixTrees();
    // The slots can be handed out only now, when the block size of every record is known.
    Allocate();
}

// Ties the record to its object, its live state and its node in the mixer tree, and makes it the
// target of the registration calls that follow.
CMemoStateBuffer& CMemoStateBuffer::Register(CVideoObject* object, _TCmdDestObj cdco)
{
    CMemoStateCdco& record = m_records.SetCdco(cdco);
    m_registering = &record;
    record.m_pObject = object;
    unsigned size = 0;
    CVideoState* state = CVideoState::FindInstance();
    void* data = state == nullptr ? nullptr : state->GetDataPointer(cdco, &size);
    record.m_pState = static_cast<std::uint8_t*>(data);
    // A state too large for a keyframe entry could never be stored.
    const bool fits = size + kStateBlockHeader <= 0xFFFF;
    // The size counts the header as well and must fit into 16 bits. With 0 the record gets no slot
    // in Allocate, and RecallEntry then turns its entries away.
    record.m_stateBufferSize =
        data != nullptr && fits ? static_cast<std::uint16_t>(size + kStateBlockHeader) : 0;
    // The tables share no cdco, so at most one flag is set. An object may have none and still hang
    // in the group MISC.
    record.m_miscFlags = static_cast<std::uint8_t>((IsMiscInt(cdco) ? MiscFlag::Internal : 0) |
                                                   (IsMiscExt(cdco) ? MiscFlag::External : 0) |
                                                   (IsMisc(cdco) ? MiscFlag::Other : 0));
    // Asks for the group alone, as the object's node is about to be made.
    CMixDescrPtr cursor = MixerDescription(cdco.cd, cdco.co, 0);
    // Without a group the record keeps no description. It can still be recalled: TakeEntry then
    // copies the entry's whole state instead of single tracks.
    if (cursor.Level() != 2) {
        return *this;
    }
    auto* node = new CMixDescrCdcoObject(cdco, ObjectName(cdco).c_str());
    cursor.Append(node);
    // Level 3 shows that the tree has taken the node, which then belongs to it. Otherwise the node
    // is still owned here and must be deleted.
    if (cursor.Level() == 3) {
        record.m_pDescription = node;
    } else {
        delete node;
    }
    return *this;
}

// Replaces the base address that Register found. RegisterAnalog measures its offsets from it, and
// the live state is compared there, so it must point to the start of the object's state. A null
// base makes RegisterAnalog ignore the values.
int CMemoStateBuffer::BeginRegister(const void* state)
{
    if (m_registering != nullptr) {
        m_registering->m_pState = static_cast<std::uint8_t*>(const_cast<void*>(state));
    }
    return 0;
}

// The value is passed by reference for its address, not its content: the distance from the state's
// start becomes the track's offset. A value 0x12 bytes into the state becomes the track INT0012.
int CMemoStateBuffer::RegisterAnalog(const Le<std::int16_t>& value, Keyword keyword, std::uint16_t index)
{
    CMemoStateCdco* record = m_registering;
    if (record == nullptr || record->m_pDescription == nullptr || record->m_pState == nullptr) {
        return 0;
    }
    // In a state of 10 bytes, a value of two bytes is accepted up to offset 8; at 9 its second
    // byte would lie outside and it is refused.
    const std::ptrdiff_t offset = reinterpret_cast<const std::uint8_t*>(&value) - record->m_pState;
    // A track beyond the block would reach past every image of it.
    if (offset < 0 || offset + static_cast<std::ptrdiff_t>(sizeof(value)) > record->StateLength()) {
        SYSTEM_ERROR("cd %02x co %02x registers a value outside its state", record->m_cdco.cd,
                     record->m_cdco.co);
        return 0;
    }
    const auto at = static_cast<std::uint32_t>(offset);
    record->m_pDescription->AppendToSubtree(
        new CMixDescrTrackInt16(keyword.number, index, at, os::format("INT%04x", at).c_str()));
    return 0;
}

// Nothing is left to close here, since Init itself fills the remaining tracks and resets
// m_registering.
int CMemoStateBuffer::EndRegister()
{
    return 0;
}

// Adds up the slots first and hands them out in a second walk, because the pointers go into
// m_copyBlock and would dangle if it grew in between. Block sizes 20, 0 and 40 need 32 + 0 + 48 =
// 80 bytes, with slots at offsets 0 and 32.
void CMemoStateBuffer::Allocate()
{
    m_copyBlock.clear();
    std::size_t total = 0;
    ForAllVideoObjects([&](CMemoStateCdco& record) {
        total += static_cast<std::size_t>(SlotSize(record.m_stateBufferSize));
        return true;
    });
    if (total == 0) {
        return;
    }
    // The zeros matter: a stored length of 0 tells TakeEntry that the slot holds no block yet, so
    // it fills in the live state before it copies tracks.
    m_copyBlock.assign(total, 0);
    std::uint8_t* cursor = m_copyBlock.data();
    ForAllVideoObjects([&](CMemoStateCdco& record) {
        if (record.m_stateBufferSize != 0) {
            record.m_pBuffer = cursor;
            cursor += SlotSize(record.m_stateBufferSize);
        }
        return true;
    });
}

// Visitors may use m_pObject without a test, since records without an object are passed over. Such
// records can exist, as RecallEntry creates one for any cdco that it looks up.
void CMemoStateBuffer::ForAllVideoObjects(FunctionRef<bool(CMemoStateCdco&)> visitor) const
{
    m_records.Forward([&](CMemoStateCdco& record) { return record.m_pObject == nullptr || visitor(record); });
}

// RecallEntry notes here the default memory that took over a bank's objects. A bank out of range
// gives an empty cdco.
_TCmdDestObj CMemoStateBuffer::MEinUse(int bank) const
{
    return bank >= 0 && bank < kMemoBanks ? m_meInUse[static_cast<std::size_t>(bank)] : _TCmdDestObj{};
}

void CMemoStateBuffer::TraceCall(const char* signature) const
{
    if (GetDebugLevel() > 1 && (GetDebug() & kDebugCalls) != 0) {
        os::printf("%s\n", signature);
    }
}

bool CMemoStateBuffer::TracesIds() const
{
    return GetDebugLevel() > 1 && (GetDebug() & kDebugIds) != 0;
}

// An id is a single bit, so that records can hold the sets of several memories in one mask; 32 ids
// can be in use at once. The lowest free bit is taken: with 0x0B in use the id is 0x04 and the
// mask becomes 0x0F.
std::uint32_t CMemoStateBuffer::AllocDefineMemoId()
{
    TraceCall("TUInt32 CMemoStateBuffer::AllocDefineMemoId ()");
    if (TracesIds()) {
        os::printf("m_defineMemoBitmask: %x\r\n", m_defineMemoBitmask);
    }
    std::uint32_t id = 0;
    // When all bits are taken, the shift finally pushes the bit out to 0, the loop ends and the
    // caller gets the id 0, which stands for none.
    for (std::uint32_t bit = 1; bit != 0 && id == 0; bit <<= 1) {
        if ((m_defineMemoBitmask & bit) == 0) {
            m_defineMemoBitmask |= bit;
            id = bit;
        }
    }
    if (TracesIds()) {
        os::printf("new m_defineMemoBitmask: %x\r\n", m_defineMemoBitmask);
    }
    return id;
}

// Without release only the memory's set of objects is emptied, while its application marks and its
// id stay valid for a new definition.
CMemoStateBuffer& CMemoStateBuffer::ClearDefineMemo(std::uint32_t id, std::uint8_t release)
{
    TraceCall("CMemoStateBuffer &CMemoStateBuffer::ClearDefineMemo (unsigned int, unsigned char)");
    if (TracesIds()) {
        os::printf("Remove Define Memo Id: %x from tree...\r\n", id);
    }
    ForAllVideoObjects([&](CMemoStateCdco& record) {
        record.RemoveDefineMemo(id);
        if (release != 0) {
            record.RemoveApplication(id);
        }
        return true;
    });
    // The id becomes free only after every record has dropped it; otherwise the next memory to get
    // this bit would start with the old one's objects.
    if (release != 0) {
        m_defineMemoBitmask &= ~id;
    }
    return *this;
}

// Unlike ClearDefineMemo, this drops the application marks in either case; release decides only
// whether the id itself is given back.
CMemoStateBuffer& CMemoStateBuffer::ClearApplication(std::uint32_t id, std::uint8_t release)
{
    TraceCall("CMemoStateBuffer &CMemoStateBuffer::ClearApplication (unsigned int, unsigned char)");
    if (TracesIds()) {
        os::printf("Remove application Id: %x from tree...\r\n", id);
    }
    ForAllVideoObjects([&](CMemoStateCdco& record) {
        record.RemoveDefineMemo(id);
        record.RemoveApplication(id);
        return true;
    });
    if (release != 0) {
        m_defineMemoBitmask &= ~id;
    }
    return *this;
}

// Adds or removes the internal misc objects as a block and leaves the rest of the memory's set
// untouched.
CMemoStateBuffer& CMemoStateBuffer::DefineMemoMiscInt(std::uint32_t id, std::uint8_t add)
{
    ForAllVideoObjects([&](CMemoStateCdco& record) {
        if (record.IsMiscInt()) {
            add != 0 ? record.AddDefineMemo(id) : record.RemoveDefineMemo(id);
        }
        return true;
    });
    return *this;
}

CMemoStateBuffer& CMemoStateBuffer::DefineMemoMiscExt(std::uint32_t id, std::uint8_t add)
{
    ForAllVideoObjects([&](CMemoStateCdco& record) {
        if (record.IsMiscExt()) {
            add != 0 ? record.AddDefineMemo(id) : record.RemoveDefineMemo(id);
        }
        return true;
    });
    return *this;
}

// Lists the objects of the application that are not yet in the define memo, at most count of them,
// and returns how many it found. With write 0 or without entries it only counts and changes no
// record. If three objects qualify and count is 10, the result is 3.
int CMemoStateBuffer::AssignApplicationToDefineMemo(_TCmdDestObj memo, std::uint32_t applicationMask,
                                                    std::uint32_t id, TDefineMemo* entries, int count,
                                                    std::uint8_t write)
{
    TraceCall(
        "int CMemoStateBuffer::AssignApplicationToDefineMemo (_TCmdDestObj, unsigned int, unsigned int, "
        "TDefineMemo *, int, unsigned char)");
    int left = count;
    TDefineMemo* entry = entries;
    ForAllVideoObjects([&](CMemoStateCdco& record) {
        // Once the list is full the walk still runs to its end, but the remaining records are
        // neither listed nor added.
        if (!record.IsInsideApplication(applicationMask) || record.IsInsideDefineMemo(id) || left <= 0) {
            return true;
        }
        if (write != 0 && entry != nullptr) {
            entry->cd = record.m_cdco.cd;
            entry->co = record.m_cdco.co;
            // A bank memory's list holds the misc objects without taking them into its set.
            if (memo.cd != kDefaultMemoCd && record.m_cdco.cd > kLastBankCd) {
                // As the object stays out of the set, a further call with the same id lists it
                // again.
                entry->included = 0;
            } else {
                record.AddDefineMemo(id);
                entry->included = 1;
            }
            ++entry;
        }
        --left;
        return true;
    });
    return count - left;
}

void CMemoStateBuffer::Show()
{
    int lines = 0;
    // The texts are collected before the first one is printed, so no walk over the records is open
    // while the shell waits for a key.
    for (const std::string& text : ShowLines()) {
        os::print(text);
        // Each record counts as two lines, so the prompt comes after every eleventh record, when
        // the count reaches 22.
        lines += 2;
        if (lines > kShowLinesPerPage) {
            lines = 0;
            if (PressQEnterToQuit()) {
                return;
            }
        }
    }
}

std::vector<std::string> CMemoStateBuffer::ShowLines() const
{
    std::vector<std::string> lines;
    ForAllVideoObjects([&](CMemoStateCdco& record) {
        lines.push_back(record.ShowText());
        return true;
    });
    return lines;
}

void CMemoStateBuffer::ShowMixer() const
{
    if (m_root != nullptr) {
        CMixDescrNode::PrintTree(m_root);
    }
}

// Times the lookup of every registered object and checks that it leads back to the same object:
// mode 0 uses this buffer's own DefineMemo, any other mode the data base. The first mismatch ends
// the run, and the ticks are printed even then.
void CMemoStateBuffer::Benchmark(int repetitions, int mode)
{
    CMemoStateBuffer* buffer = GetInstance(0);
    if (buffer == nullptr) {
        return;
    }
    m_benchmark = mode;
    const std::uint32_t start = os::tickGet();
    const CDataBase* dataBase = CDataBase::FindInstance();
    for (int round = 0; round < repetitions; ++round) {
        // Walks the records directly rather than through ForAllVideoObjects, which does not hand
        // back the result that stops the rounds.
        const bool good = buffer->m_records.Forward([&](CMemoStateCdco& record) {
            if (record.m_pObject == nullptr) {
                return true;
            }
            const _TCmdDestObj cdco = record.m_pObject->GetCmdDestObj();
            // Mode 0 looks up each object twice and the other modes once, which matters when their
            // times are compared.
            const bool same =
                m_benchmark == 0
                    ? buffer->DefineMemo(cdco) != nullptr &&
                          buffer->DefineMemo(cdco)->m_pObject == record.m_pObject
                    : dataBase != nullptr && dataBase->GetVideoObject(cdco, true).Get() == record.m_pObject;
            if (!same) {
                os::printf("CMemoStateBuffer::Process: Benchmark failed.\n");
            }
            return same;
        });
        if (!good) {
            break;
        }
    }
    os::printf("CMemoStateBuffer::Benchmark: %d.\n", static_cast<int>(os::tickGet() - start));
}

}  // namespace mixer
