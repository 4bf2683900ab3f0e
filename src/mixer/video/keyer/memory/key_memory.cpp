/*
 * Keeps a slot for each input, holding a row of records: an object's address, a size and the data
 * that the object saved. SaveRequest fills the slot that SlotOf finds, and LoadRequest plays it
 * back, possibly on another keyer. RecordsOf parses the stored bytes for both loading and
 * checking, and CheckSlot cuts a damaged slot down to its intact records. Init must have succeeded
 * before CheckKeymemEntries is called, since that uses the frame without a test. The application
 * files are copied by TFTP through a local file.
 */
#include "mixer/video/keyer/memory/key_memory.h"

#include "mixer/application/settings/app_settings.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/recall_modifiers.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/storage/transfer/tftp_copy.h"
#include "mixer/system/system.h"
#include "mixer/video/keyer/key_state.h"
#include "platform/io/console.h"
#include "platform/io/io.h"

#include <algorithm>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint32_t kDebugTransfer = 0x10;
constexpr std::uint32_t kMostRecords = 3;
constexpr int kBlockUnusable = 0x80;
constexpr int kRetries = 3;
constexpr int kTicksBetweenRetries = 3;

struct StoredRecord
{
    _TCmdDestObj cdCo;
    std::span<std::uint8_t> data;
};

bool IsOneOfFour(_TCmdDestObj object, int firstCo)
{
    return object.cd < kBankCount && object.co >= firstCo && object.co < firstCo + kKeyersPerBank;
}

bool IsBankKeyer(_TCmdDestObj object)
{
    return IsOneOfFour(object, BankCo::Key1);
}

bool IsKeyerWipe(_TCmdDestObj object)
{
    // A wipe's address is that of its keyer less a fixed distance; LoadRequest uses the same
    // distance to find the wipe of its destination.
    return IsOneOfFour(object, BankCo::Key1 - CKeyMemory::kKeyerWipeDistance);
}

// The slot's records, up to the first that does not lie within it.
std::vector<StoredRecord> RecordsOf(TKeyMemEntry& slot)
{
    std::vector<StoredRecord> records;
    const TKeyMemEntryHeader& header = slot.entryHeader;
    // The stored size is not relied on: it is cut to the save area, so that no record can reach
    // beyond the slot.
    std::span<std::uint8_t> rest =
        std::span(slot.saveArea).first(std::min<std::size_t>(header.usedSize, slot.saveArea.size()));
    // A count above kMostRecords makes the whole slot read as empty. Otherwise each pass takes a
    // head and its data off the front: with data of 10 and 20 bytes, the second pass starts 10
    // bytes after the first head.
    while (header.storedObjs <= kMostRecords && records.size() < header.storedObjs) {
        ByteReader reader(rest);
        const auto head = reader.Read<TKeyMemRecordHead>();
        reader.Skip(head.size);
        if (!reader.Ok() || head.cdCo == _TCmdDestObj{}) {
            break;
        }
        // The record refers to the slot's own bytes, so the slot must outlive the result.
        records.push_back({head.cdCo, rest.subspan(sizeof head, head.size)});
        rest = rest.last(reader.Remaining());
    }
    return records;
}

bool HasUsableContents(const StoredRecord& record)
{
    // The data can be judged only by the object that it was saved from, so a record whose object
    // does not exist counts as unusable.
    CVideoObject* object = CDataBase::GetInstance()->GetEntryVideoObject(record.cdCo);
    return object != nullptr && object->CheckExtra(record.data, false) != kBlockUnusable;
}

void CheckSlot(TKeyMemEntry& slot, bool checkContents)
{
    std::uint32_t count = 0;
    std::size_t size = 0;
    for (const StoredRecord& record : RecordsOf(slot)) {
        if (checkContents && !HasUsableContents(record)) {
            // Later records go too, since only an unbroken row from the start is kept. If the
            // second of three is unusable, the slot ends with one record.
            break;
        }
        ++count;
        size += sizeof(TKeyMemRecordHead) + record.data.size();
    }
    TKeyMemEntryHeader& header = slot.entryHeader;
    if (count == 0 || count != header.storedObjs || size != header.usedSize) {
        // Keeps the input and sets the count and size to what was found; the other header fields
        // return to their defaults.
        header = {.input = header.input, .storedObjs = count, .usedSize = static_cast<std::uint32_t>(size)};
    }
    // Clears whatever lies behind the last good record, or the whole area if there is none.
    std::fill(slot.saveArea.begin() + size, slot.saveArea.end(), 0);
}

void Recall(CVideoObject& object, const StoredRecord& record, CRecallModifiers modifiers)
{
    // Recalling sets the object's state; driving it afterwards brings that state to the output.
    object.RecallExtra(record.data, modifiers);
    object.DriveState();
}

}  // namespace

constinit const KeywordTable<CKeyMemory> CKeyMemory::kwFuncKeyMem{{0}};

CKeyMemory::CKeyMemory()
{
    UseKeywords(kwFuncKeyMem);
}

void CKeyMemory::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("Keyword not supported");
    ERROR_LOG("%s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co, msg.keyword);
}

std::span<std::uint8_t> CKeyMemory::KeyMemoryFrameBytes()
{
    // Empty until Init has obtained the frame.
    return m_ptKMF != nullptr ? WritableBytesOf(*m_ptKMF) : Block{};
}

bool CKeyMemory::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    m_ptKMF = CApplicationState::GetInstance()->Allocate<TKeyMemFrame>(cdCo);
    if (!ASSERT_TEXT(m_ptKMF != nullptr, "m_ptKMF != NULL")) {
        return false;
    }
    m_ptKMF->header = {};
    // The record count and used size are left alone here, so slots already filled in the allocated
    // area survive; the check below then corrects those that do not add up.
    for (int index = 0; index < kSpareInputIndex; ++index) {
        TKeyMemEntryHeader& header = m_ptKMF->memEntry[index].entryHeader;
        header.input = GetInputCoOfIndex(index);
        header.reserved = {};
        header.spare = UINT32_MAX;
    }
    // With false only the structure is checked, and no other video object is asked.
    CheckKeymemEntries(false);
    return true;
}

void CKeyMemory::CheckKeymemEntries(bool checkContents)
{
    for (TKeyMemEntry& slot : m_ptKMF->memEntry) {
        CheckSlot(slot, checkContents);
    }
}

TKeyMemEntry* CKeyMemory::SlotOf(_TCmdDestObj input, const CVideoObject* object)
{
    const int index = GetInputIndexForTAppset(input.co);
    // A missing frame is refused without a message; the other conditions are asserted. The frame
    // is tested first, so the assertion is not reached without one.
    if (m_ptKMF == nullptr ||
        !ASSERT_TEXT(object != nullptr && input.cd == Cd::Input && index < kSpareInputIndex, "FALSE")) {
        return nullptr;
    }
    return &m_ptKMF->memEntry[index];
}

int CKeyMemory::SaveRequest(_TCmdDestObj source, CVideoObject* object, _TCmdDestObj input)
{
    TKeyMemEntry* slot = SlotOf(input, object);
    if (slot == nullptr) {
        return -1;
    }
    TKeyMemEntryHeader& header = slot->entryHeader;
    // A bank keyer starts the slot afresh and other sources append, so the keyer has to be saved
    // before its wipe. The reverse order would lose the wipe, and LoadRequest expects the keyer in
    // front.
    if (IsBankKeyer(source)) {
        header.usedSize = 0;
        header.storedObjs = 0;
    }
    // At least one byte must remain behind the new head; this also keeps the subspans below within
    // the area.
    if (header.usedSize >= TKeyMemEntry::kSaveAreaSize - sizeof(TKeyMemRecordHead)) {
        return -1;
    }
    const Block free = Block(slot->saveArea).subspan(header.usedSize);
    // The object writes its data behind a gap for the head, whose size field is known only
    // afterwards.
    const int size = object->SaveExtra(free.subspan(sizeof(TKeyMemRecordHead)));
    // The header has not counted the record yet, so earlier records stay valid; after a keyer's
    // failed save the slot is empty.
    if (size <= 0) {
        return -1;
    }
    const TKeyMemRecordHead head{source, static_cast<std::uint32_t>(size)};
    std::ranges::copy(BytesOf(head), free.begin());
    header.usedSize += sizeof head + size;
    ++header.storedObjs;
    return 0;
}

int CKeyMemory::LoadRequest(_TCmdDestObj destination, CVideoObject* keyer, _TCmdDestObj input)
{
    const TKeyMemEntry* slot = SlotOf(input, keyer);
    if (slot == nullptr) {
        return -1;
    }
    // Driving the keyer may save into this very slot.
    TKeyMemEntry copy = *slot;
    // The records point into the copy, which therefore has to live until the last recall.
    const std::vector<StoredRecord> records = RecordsOf(copy);
    // The three results are -1 for a refused request, 0 for an empty slot and 1 for a recall.
    if (records.empty()) {
        return 0;
    }
    // With the americanized layout the memory follows the fill, and brings its key source along.
    CRecallModifiers modifiers;
    modifiers.Set(CRecallModifiers::KeyXptDisable, !CSystem::GetInstance()->IsAmericanizedKey());
    // The first record goes to the given keyer whatever address it was saved under, which lets one
    // keyer take over the memory of another.
    Recall(*keyer, records.front(), modifiers);

    const _TCmdDestObj wipeAddress{destination.cd,
                                   static_cast<std::uint8_t>(destination.co - kKeyerWipeDistance)};
    // Only a bank keyer has its wipe looked up. For another destination the address above is not
    // used, and the wipe records are passed over.
    auto* wipe = IsBankKeyer(destination) ? FindObject<CVideoObject>(wipeAddress) : nullptr;
    for (const StoredRecord& record : std::span(records).subspan(1)) {
        if (wipe != nullptr && IsKeyerWipe(record.cdCo)) {
            Recall(*wipe, record, modifiers);
        }
    }
    return 1;
}

int CKeyMemory::GetApplicationFilesTitle(std::span<char> title, std::uint8_t application) const
{
    // As with any snprintf, the result is the full length of the title, even when the buffer was
    // too small for it.
    return std::snprintf(title.data(), title.size(), "KeyMemory App%i", application);
}

int CKeyMemory::LoadOrSaveApplicationFiles(bool save, std::uint8_t application, const char* server,
                                           const char* path)
{
    const auto* settings = FindObject<CAppSettings>({kAppSettingsCd, m_tCdCo.co});
    // Another application's request, or a missing or stopped application, counts as success with
    // nothing to do.
    if (settings == nullptr || !settings->IsRunning() || application != m_tCdCo.co) {
        return 0;
    }
    const std::string localName = ApplicationRamFiles::PathOf(settings->GetAppName(), kKeyMemoryFileName);
    // The name is simply appended, so path must bring its own separator at the end.
    const std::string remoteName = path + std::string(kKeyMemoryFileName);
    // Saving reads the local file and sends it; loading writes into it.
    const int fd = os::open(localName.c_str(), save ? O_RDONLY : O_WRONLY, 0);
    if (fd < 0) {
        SYSTEM_ERROR("open file failed!");
        ERROR_LOG("locFileName ='%s',locFileName\n", localName.c_str());
        return -1;
    }
    const int copied = appTFTPCopy(server, 0, remoteName, save ? "put" : "get", "binary", fd,
                                   kTicksBetweenRetries, kRetries);
    // Closing stands first so that it also happens after a failed copy. Its result matters when
    // loading, because the file driver installs the slots, or refuses the file, in its Close.
    if (os::close(fd) == os::OK && copied == 0) {
        return 0;
    }
    if (Debugs(kDebugTransfer)) {
        os::printf("ppTFTPCopy of file loc$'%s' -> rem$'%s' failed!\n", localName.c_str(),
                   remoteName.c_str());
    }
    return -1;
}

int CKeyMemory::SaveApplicationFiles(std::uint8_t application, const char* server, const char* path)
{
    return LoadOrSaveApplicationFiles(true, application, server, path);
}

// The file driver checks whatever it takes, asked or not.
int CKeyMemory::LoadApplicationFiles(std::uint8_t application, const char* server, const char* path, bool,
                                     bool)
{
    return LoadOrSaveApplicationFiles(false, application, server, path);
}

bool CKeyMemory::OnShowState()
{
    if (m_ptKMF == nullptr) {
        return false;
    }
    constexpr int kSlotsInFull = 10;
    constexpr std::size_t kBytesOfTheOthers = 24;
    os::printf("%s\nMEMORY HEADER\n", GetName());
    os::printf("inputs:%02x, saveAreaSize=%02x\n\n", m_ptKMF->header.inputs.Get(),
               m_ptKMF->header.saveAreaSize.Get());
    os::printf("ENTRIES:\n");
    for (int index = 0; index < kSpareInputIndex; ++index) {
        const TKeyMemEntry& slot = m_ptKMF->memEntry[index];
        os::printf("Entry=%02x, Inp=%02x, Objects=%02x UsedSize=%04x\n  ", index, slot.entryHeader.input,
                   slot.entryHeader.storedObjs.Get(), slot.entryHeader.usedSize.Get());
        const std::size_t shown = index < kSlotsInFull ? slot.saveArea.size() : kBytesOfTheOthers;
        for (std::size_t i = 0; i < shown; ++i) {
            // Breaks the line after ten bytes in the slots shown in full; the 24 bytes of the
            // others stay on one line.
            os::printf(index < kSlotsInFull && i % 10 == 9 ? "%02x \n  " : "%02x ", slot.saveArea[i]);
        }
        os::printf("\n");
    }
    return true;
}

}  // namespace mixer
