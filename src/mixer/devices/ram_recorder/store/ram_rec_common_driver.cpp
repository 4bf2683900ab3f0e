/*
 * Drives the RAM recorder through a command block that it writes and a status block that it reads,
 * and keeps the catalogue of clips and stills in step with both. Commands queue up and go out one
 * at a time; CheckFeedback, called again and again, sees from the recorder's counters that one was
 * taken, sends the next and returns what changed as bits. The same catalogue and the store's
 * volatile state give picture transfers their record, frame count and frame address. A put runs
 * from WriteRefusal through WriteHeaderIntoMeta, DrivePixOpenWrite and DrivePixWrite to
 * DrivePixCloseWrite or DrivePixAbortWrite. InitDriver must have run before puts are accepted,
 * because it finds the store.
 */
#include "mixer/devices/ram_recorder/store/ram_rec_common_driver.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/base/time/video_standard.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/devices/ram_recorder/channel/ram_rec_channel.h"
#include "mixer/devices/ram_recorder/pictures/picture_device_ram_rec_qsd.h"
#include "mixer/devices/ram_recorder/pictures/pix_header.h"
#include "mixer/devices/ram_recorder/pictures/ram_rec_file_transfer_support.h"
#include "mixer/devices/ram_recorder/ram_rec_meta.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common.h"
#include "mixer/devices/ram_recorder/store/ram_rec_common_state.h"
#include "mixer/devices/ram_recorder/store/ram_rec_names.h"
#include "mixer/hardware/boards/video_board_parallel_qsd.h"
#include "mixer/hardware/firmware/device_directory.h"
#include "mixer/hardware/firmware/device_file_link.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/hardware/registers/log_in_out_map.h"
#include "mixer/hardware/registers/main_board/log_ram_rec_channel.h"
#include "mixer/video/tally/tally_walk.h"
#include "platform/board/eeprom_driver_factory.h"
#include "platform/board/i2c.h"
#include "platform/board/i2c_driver_ifc.h"
#include "platform/io/console.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/task.h"
#include "platform/net/tftp.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace mixer {
namespace {

constexpr std::uint32_t kCommandDeleteClip = 1;
constexpr std::uint32_t kCommandWriteClip = 3;
// How long a command waits for the recorder to show that it has taken it, in fields.
constexpr std::uint32_t kCommandPatienceFields = 25;

// Tested as a bit, so other bits may stand beside it, while kStateStop is compared with the whole
// word: 0x11 counts as recording, 0x10 as stopped, 0x30 as neither.
constexpr std::uint32_t kStateRecord = 0x01;
constexpr std::uint32_t kStateStop = 0x10;
// When the recorder reports this many allocation units or more, CalculateFreeMem counts nothing
// and the free memory keeps its last value.
constexpr std::uint32_t kFreeTimeBlockLimit = 256;

constexpr const char* kNothingSelectedText = "no clip or still selected for writing";
constexpr const char* kSeveralSelectedText =
    "several stations have selected for writing: put from the station that selected";
constexpr const char* kNoNewClipText = "the recorder made no clip for writing";

constexpr const char* kPictureDeviceName = "DEV_PIX_KP2090-0-0";
constexpr const char* kPictureFileName = "kp2090-0-0";
constexpr const char* kPictureLinkName = "DEV_PIX_RAMREC";
constexpr const char* kPictureLinkFileName = "ramrec";

constexpr std::uint8_t kSpdDevice = 0xA0;
constexpr std::uint16_t kSpdGeometry = 3;  // row bits, column bits, module banks
constexpr std::uint16_t kSpdBankDensity = 31;

// A name from a panel may fill its field without a terminator.
std::string_view FieldText(std::span<const char> field)
{
    // Without a terminator find gives the end of the field, so the whole field is the name and
    // nothing beyond it is read.
    return {field.data(), static_cast<std::size_t>(std::ranges::find(field, '\0') - field.begin())};
}

constexpr std::size_t kKeyMarkerLength = 3;  // "__k"

// The name that a rename gives the key of `fill`: the fill's name, cut to leave room in the field, and "__k".
bool IsKeyNameOf(std::string_view key, std::string_view fill)
{
    const std::string_view stem = fill.substr(0, kRamRecNameSize - 1 - kKeyMarkerLength);
    // The length is compared as well, so that a longer name with the same start does not match:
    // for the fill "LOGO" the key "LOGO__k" has 4 + 3 = 7 characters and fits, while "LOGO2__k"
    // has 8 and does not.
    return key.size() == stem.size() + kKeyMarkerLength && key.starts_with(stem) &&
           (key.ends_with("__k") || key.ends_with("__K"));
}

}  // namespace

CRamRecCommonDriver::CRamRecCommonDriver(const _TCmdDestObj& cmdDest, _TRamRecCommonOperational* operational,
                                         _TRamRecCommonMeta*& meta,
                                         _TRamRecCommonOperationalVolatile* volatileState)
    : CVideoHardwareDriver(cmdDest, "RAMRECCOMMON_DRV"), m_pOperational(operational),
      ptStateVol(volatileState), m_pcFileTransfer(std::make_unique<CRamRecFileTransferSupport>(
                                     RAMREC_FTS_FRAME_BUFFER_COUNT, RAMREC_FTS_MAX_FRAME_SIZE))
{
    if (CLogInOutMap* map = CLogInOutMap::FindInstance()) {
        if (auto* node = map->GetNode<TLogRamRecChannel>({kRamRecCd, kRamRecFirstChannelCo})) {
            m_pCommandBlock = node->rrOut;
            m_pStatusBlock = node->rrIn;
            ptMeta = reinterpret_cast<_TRamRecCommonMeta*>(node->rrMeta);
        }
    }
    // The two blocks stand or fall together, and the catalogue goes with them. Methods that test
    // the command block alone therefore know that the status block was found too.
    if (m_pCommandBlock == nullptr || m_pStatusBlock == nullptr) {
        m_pCommandBlock = nullptr;
        m_pStatusBlock = nullptr;
        ptMeta = nullptr;
    }
    // The parameter is a reference to the caller's own pointer, so the caller sees the same
    // catalogue as this driver, or null when there is no recorder.
    meta = ptMeta;
    // Needs the command block found above, because the module descriptions are written into it.
    InitSODIMM();
    AddPictureDevice();
}

CRamRecCommonDriver::~CRamRecCommonDriver()
{
    // The directory keeps the device beyond this driver; it must not reach back.
    const CMainframeHardware* hardware = CMainframeHardware::FindInstance();
    const CDeviceDirectory* directory = hardware != nullptr ? hardware->GetPixDirectory() : nullptr;
    // The pointer is followed only while the directory still lists this very device under the
    // name; a device that was replaced or removed is left alone.
    if (directory != nullptr && directory->GetDevice(kPictureFileName) == m_pictureDevice &&
        m_pictureDevice != nullptr) {
        m_pictureDevice->ForgetDriver();
    }
}

void CRamRecCommonDriver::AddPictureDevice()
{
    const CMainframeHardware* hardware = CMainframeHardware::FindInstance();
    CDeviceDirectory* directory = hardware != nullptr ? hardware->GetPixDirectory() : nullptr;
    if (directory == nullptr) {
        return;
    }
    auto device = std::make_unique<CPictureDeviceRamRecQsd>(kPictureDeviceName, this);
    // The directory takes over ownership. The pointer kept here serves InitDriver, which adds a
    // link to the device, and the destructor, which cuts the device's tie to this driver.
    m_pictureDevice =
        static_cast<CPictureDeviceRamRecQsd*>(directory->AddDevice(kPictureFileName, std::move(device)));
}

void CRamRecCommonDriver::InitSODIMM()
{
    if (m_pCommandBlock == nullptr) {
        return;
    }
    os::CEepromDriverFactory* factory = os::CEepromDriverFactory::GetInstance();
    if (!ASSERT_TEXT(factory != nullptr, "pEepromDrvFactory")) {
        return;
    }
    constexpr const char* kModules[] = {"sdram1", "sdram2"};
    constexpr const char* kErrors[] = {"ERROR: eeprom for ramrecorder SDRAM1 not accessible.\n",
                                       "ERROR: eeprom for ramrecorder SDRAM2 not accessible.\n"};
    std::uint32_t* words[] = {&m_pCommandBlock->SODIMMConfig_0, &m_pCommandBlock->SODIMMConfig_1};
    for (int module = 0; module < 2; ++module) {
        os::CI2CDriverIfc* eeprom = factory->GetI2CDriverIfc(kModules[module]);
        if (eeprom == nullptr) {
            os::printf("%s", kErrors[module]);
            // A module without an EEPROM driver leaves its word in the command block untouched;
            // the other module is still tried.
            continue;
        }
        std::array<std::uint8_t, 4> description{};
        // Two reads fill one word: three bytes from offset 3 go into description[0] to [2], and
        // the byte at offset 31 goes into description[3].
        if (!eeprom->Read(kSpdDevice, kSpdGeometry, description.data(), 3) ||
            !eeprom->Read(kSpdDevice, kSpdBankDensity, &description[3], 1)) {
            // If either read fails the whole word becomes zero, so that the recorder never gets
            // half a description.
            description = {};
        }
        // The bytes are copied as they lie, so the byte from offset 3 has the lowest address in
        // the word, whatever the processor's byte order.
        std::memcpy(words[module], description.data(), description.size());
    }
}

void CRamRecCommonDriver::InitDriver()
{
    const CMainframeHardware* hardware = CMainframeHardware::FindInstance();
    CDeviceDirectory* directory = hardware != nullptr ? hardware->GetPixDirectory() : nullptr;
    // The flag lets InitDriver run more than once without adding a second link.
    if (m_pictureDevice != nullptr && directory != nullptr && !m_linkAdded) {
        m_linkAdded = true;
        directory->AddDevice(kPictureLinkFileName,
                             std::make_unique<CDeviceFileLink>(kPictureLinkName, m_pictureDevice));
    }
    if (m_pcFileTransfer != nullptr) {
        ASSERT_TEXT(m_pcFileTransfer->Initialize(this),
                    "m_pcFileTransfer->Initialize((CRamRecTransferIfc*)this)");
    }
    // The store stays null until here, and the picture methods test for that: before this point
    // WriteRefusal answers that nothing is selected.
    m_store = FindObject<CRamRecCommon>({kRamRecCd, kRamRecCommonCo});
    for (int index = 0; index < kRamRecChannelCount; ++index) {
        const auto co = static_cast<std::uint8_t>(kRamRecFirstChannelCo + index);
        auto* channel = FindObject<CRamRecChannel>({kRamRecCd, co});
        // Kept by index from 0, not by the channel's co. A channel that does not exist leaves
        // null, for which GetActiveSource gives a default source.
        m_channelStates[static_cast<std::size_t>(index)] =
            channel != nullptr ? channel->GetOperational() : nullptr;
    }
}

bool CRamRecCommonDriver::IsMetaDataReady() const
{
    // Asks the board at backplane address 0. Without hardware or board the answer is false, and
    // CheckFeedback keeps putting off the pairing of fills and keys.
    CMainframeHardware* hardware = CMainframeHardware::FindInstance();
    const CVideoBoardBase* board = hardware != nullptr ? hardware->GetBoardFromBackplaneAddr(0) : nullptr;
    return board != nullptr && board->IsMapReady();
}

void CRamRecCommonDriver::DriveVideoStandard(std::uint8_t standard)
{
    if (m_pCommandBlock != nullptr) {
        m_pCommandBlock->videoStandard = standard;
    }
}

void CRamRecCommonDriver::DriveDeleteClip(std::uint16_t clip)
{
    if (!IsRamRecClip(clip) || m_pCommandBlock == nullptr || ptMeta == nullptr) {
        return;
    }
    // The catalogue entry is emptied at once, before the recorder has even seen the command. In
    // between, IsDeletingClip tells that the clip is still on its way out.
    ptMeta->clips[clip].Clear();
    ptMeta->MarkChanged();
    // The bit waits here until a poll finds changed counters and collects it in
    // CheckCommonCommand.
    m_pendingChanges |= kCommonClipInfo;
    m_lastDeletedClip = clip;
    PostCommand({.code = kCommandDeleteClip, .clip = clip});
}

bool CRamRecCommonDriver::IsDeletingClip(std::uint16_t clip) const
{
    const auto deletes = [clip](const TCommonCommand& command) {
        return command.code == kCommandDeleteClip && command.clip == clip;
    };
    // A delete may be in the command block or still in the queue behind another command, so both
    // are searched. The answer turns false once CheckPostedCommand has let go of the command.
    return (m_postedCommand.has_value() && deletes(*m_postedCommand)) ||
           std::ranges::any_of(m_waitingCommands, deletes);
}

void CRamRecCommonDriver::DriveTransferWriteClip(std::uint16_t fields, std::uint32_t selection)
{
    if (m_pCommandBlock == nullptr) {
        return;
    }
    // The selection number is not written to the recorder. It stays with the queued command and
    // comes back in m_madeForSelection when the command is taken, so that the new clip can be
    // given to the selection that asked for it.
    PostCommand({.code = kCommandWriteClip, .length = fields, .selection = selection});
}

void CRamRecCommonDriver::PostCommand(const TCommonCommand& command)
{
    // Each command goes through the queue, even when the block is free, which keeps the order of
    // posting. With A and B posted in a row, A goes out at once and B waits until a poll finds A
    // taken.
    m_waitingCommands.push_back(command);
    PostNextCommand();
}

// The command block holds one command: a second one written before the recorder has taken the first would
// take its place, and the first would be lost.
void CRamRecCommonDriver::PostNextCommand()
{
    if (m_postedCommand.has_value() || m_waitingCommands.empty() || m_pCommandBlock == nullptr) {
        return;
    }
    const TCommonCommand command = m_waitingCommands.front();
    m_waitingCommands.pop_front();
    m_pCommandBlock->Command = command.code;
    // The operand depends on the code: a delete names its clip, a write gives its length. The word
    // that is not used keeps what an earlier command left there.
    if (command.code == kCommandDeleteClip) {
        m_pCommandBlock->CommandClipId = command.clip;
    } else {
        m_pCommandBlock->CommandClipLength = command.length;
    }
    // Two equal commands in a row leave the code and operand words as they were, and only the
    // counter tells them apart. It goes up last, when code and operand already stand in the block.
    ++m_pCommandBlock->CommandCounter;
    m_postedCommand = command;
    m_postedTick = os::tickGet();
}

// The recorder acts on a new command at its next field and then changes its update counters; a change that
// comes in the field of the command itself came from before it. A recorder that says nothing for a while has
// taken the command all the same.
int CRamRecCommonDriver::CheckPostedCommand(bool countersChanged)
{
    if (!m_postedCommand.has_value()) {
        return 0;
    }
    const std::uint32_t waited = os::tickGet() - m_postedTick;
    // With a command posted at tick 100, a poll at 100 decides nothing, a poll from 101 on takes
    // it as done if the counters changed, and a poll at 125 does so without any change.
    if (waited == 0 || (!countersChanged && waited < kCommandPatienceFields)) {
        return 0;
    }
    // Copied before the reset, because PostNextCommand may put the next command into
    // m_postedCommand straight away. The reset has to come before that call, which does nothing
    // while a command is posted.
    const TCommonCommand taken = *m_postedCommand;
    m_postedCommand.reset();
    PostNextCommand();
    // A delete was reported through m_pendingChanges when it was requested; only a clip write has
    // news at this point, namely that a clip was made.
    if (taken.code != kCommandWriteClip) {
        return 0;
    }
    // Set together with the returned bit: whoever sees kCommonClipWrite finds here which selection
    // the clip belongs to.
    m_madeForSelection = taken.selection;
    return kCommonClipWrite;
}

void CRamRecCommonDriver::DriveDeleteStill(std::uint16_t slot, std::uint8_t isKey)
{
    if (slot > kRamRecLastStill || m_pCommandBlock == nullptr || ptMeta == nullptr) {
        return;
    }
    TRamRecStillRecord& still = ptMeta->stills[slot];
    still.Clear();
    // Both links are cut in this record only. The still number's entry in ptStateVol and the
    // record of a paired still are not touched here.
    still.virtualStill = kRamRecNone;
    still.relation = kRamRecNone;
    still.isKey = 0;
    // Marks the emptied slot to be shown as black. WriteHeaderInto takes the mark away again when
    // a new picture has arrived in the slot.
    still.options = still.options | TRamRecClipRecord::kOutputBlack;
    ptMeta->MarkChanged();
    // The recorder hears nothing of this; the next poll must report it all the same.
    m_updateCounter2 = 0;
    m_lastDeletedStill = slot;
    // Losing a key also concerns the still that it belonged to, so the whole lists are reported;
    // for any other still its own entry is enough.
    m_pendingChanges |= isKey != 0 ? kCommonWholeLists : kCommonStillInfo;
}

int CRamRecCommonDriver::CheckCommonCommand()
{
    // Taken and cleared in one step, so that each requested change is reported once. The status
    // block is used below without a test, because CheckFeedback has made it.
    int result = std::exchange(m_pendingChanges, 0);
    if (CalculateFreeMem()) {
        result |= kCommonFreeMemory;
    }
    return result;
}

bool CRamRecCommonDriver::CalculateFreeMem()
{
    const std::uint32_t blocks = m_pStatusBlock->numRamAllocationUntits;
    // The number comes from the recorder and bounds the loop over the map below, so it is checked
    // before it is used.
    if (blocks >= kFreeTimeBlockLimit || ptStateVol == nullptr) {
        return false;
    }
    std::uint32_t freeBlocks = 0;
    for (std::uint32_t entry = 0; entry < blocks; ++entry) {
        const auto& mapping = m_pStatusBlock->tables.ramMapping[entry];
        // An entry with both bytes zero belongs to no clip or still. The second byte names the
        // owner and the first the place within it, as FrameAddress reads them.
        freeBlocks += mapping[0] == 0 && mapping[1] == 0 ? 1 : 0;
    }
    // Counted in fields, two to a frame: 10 free blocks of 50 frames give 10 * 50 * 2 = 1000. The
    // product is formed in 64 bits and cut to the largest 32-bit value, so that it cannot wrap to
    // a small one.
    const std::uint64_t fields = std::uint64_t{freeBlocks} * m_pStatusBlock->framesPerRamAllocUnit * 2;
    m_freeFields = static_cast<std::uint32_t>(std::min<std::uint64_t>(fields, UINT32_MAX));
    ptStateVol->freeMem = TBinaryTime(m_freeFields).ToBcd();
    // True means that the sum was made, not that it differs from the last one.
    return true;
}

int CRamRecCommonDriver::CheckFeedback()
{
    if (m_pStatusBlock == nullptr || ptMeta == nullptr) {
        return 0;
    }
    int result = 0;
    // Compared for being different, not greater, so that a counter that wraps or starts again
    // still counts as changed.
    const bool countersChanged = m_pStatusBlock->ramMappingUpdateCounter != m_updateCounter1 ||
                                 m_pStatusBlock->clipLengthUpdateCounter != m_updateCounter2 ||
                                 m_pStatusBlock->reserved != m_updateCounter3;
    if (countersChanged) {
        // The counters are noted before the tables are copied. A change that arrives during the
        // copy then still differs at the next poll, and the tables are fetched again; noted
        // afterwards, it would be lost.
        m_updateCounter1 = m_pStatusBlock->ramMappingUpdateCounter;
        m_updateCounter2 = m_pStatusBlock->clipLengthUpdateCounter;
        m_updateCounter3 = m_pStatusBlock->reserved;
        std::memcpy(static_cast<void*>(ptMeta), &m_pStatusBlock->tables, _TRamRecCommonMeta::kCheckedSize);
        result = CheckCommonCommand();
        // Covers just the part that was copied from the recorder, so it has to be formed anew
        // after each copy.
        ptMeta->checksum = os::sysComputeChecksum32(ptMeta, _TRamRecCommonMeta::kCheckedSize);
    }
    // Zero asks for a new pairing of fills and keys. That is so until the board's map is ready for
    // the first time, and again after each picture that a put has brought in, since its name may
    // change the pairs.
    if (m_relationRebuild == 0 && IsMetaDataReady()) {
        ++m_relationRebuild;
        ReconstructRelationTabel();
        result = kCommonWholeLists;
    }
    // The whole lists stand for every list change of this poll, but not for a command that the recorder
    // took: a clip made for a write selection would otherwise reach no selection, and its put be refused.
    return result | CheckPostedCommand(countersChanged);
}

void CRamRecCommonDriver::ReconstructRelationTabel()
{
    if (ptMeta == nullptr || ptStateVol == nullptr) {
        return;
    }
    // The pairs are worked out from the names alone. First the slots with key names are gathered,
    // then the fills, whose old pairs are wiped, and at last each fill looks for a key that is
    // still free.
    std::vector<std::uint16_t> keys;
    for (std::uint16_t slot = 0; slot < kRamRecStillSlots; ++slot) {
        TRamRecStillRecord& still = ptMeta->stills[slot];
        if (still.IsUsed() && IsKeyName(still.Name())) {
            keys.push_back(slot);
            still.isKey = 1;
            ptMeta->MarkChanged();
        }
    }
    std::vector<bool> taken(keys.size(), false);
    std::vector<std::uint16_t> fills;
    for (std::uint16_t slot = 0; slot < kRamRecStillSlots; ++slot) {
        TRamRecStillRecord& fill = ptMeta->stills[slot];
        const std::uint16_t v = fill.virtualStill;
        // A fill without a valid still number has no entry in the table of still numbers to hold
        // its pair, so it takes no part.
        if (!fill.IsUsed() || IsKeyName(fill.Name()) || v > kRamRecLastStill) {
            continue;
        }
        TRamRecVirtualStill& entry = ptStateVol->virtualStills[v];
        // Old pairs go before the search, or a fill whose key was renamed or deleted would keep
        // pointing at it. The still number is tied to its slot at the same time.
        fill.relation = kRamRecNone;
        entry.hwRelation = kRamRecNone;
        entry.hwIdx = slot;
        fills.push_back(slot);
        ptMeta->MarkChanged();
    }
    // A key named after its fill goes to that fill first: "A" must not take the key of "AB" only because
    // the key's name contains it. What remains pairs by containment.
    for (const bool exact : {true, false}) {
        // With fills "A" and "AB" and the key "AB__k", the exact round passes over "A" (5
        // characters against 1 + 3) and gives the key to "AB". In the second round "A" does find
        // itself in "AB__k", but the key is already taken.
        for (const std::uint16_t slot : fills) {
            TRamRecStillRecord& fill = ptMeta->stills[slot];
            if (fill.relation != kRamRecNone) {
                continue;
            }
            for (std::size_t k = 0; k < keys.size(); ++k) {
                TRamRecStillRecord& key = ptMeta->stills[keys[k]];
                if (taken[k] || !(exact ? IsKeyNameOf(key.Name(), fill.Name())
                                        : key.Name().find(fill.Name()) != std::string_view::npos)) {
                    continue;
                }
                taken[k] = true;
                // The pair is written in three places that have to agree: the fill's record, the
                // key's record and the entry of the fill's still number.
                fill.relation = keys[k];
                key.relation = slot;
                ptStateVol->virtualStills[fill.virtualStill].hwRelation = keys[k];
                break;
            }
        }
    }
}

std::uint32_t CRamRecCommonDriver::GetReadPixNumFrames() const
{
    if (ptMeta == nullptr || ptStateVol == nullptr) {
        return 0;
    }
    // kRamRecStillClip in place of a clip number means that a still was selected, which is a
    // single frame.
    if (ReadClip() == kRamRecStillClip) {
        return 1;
    }
    return ptMeta->ClipFrames(ReadClip());
}

// A read keeps to the clip or still that was selected when it started, whatever is selected meanwhile.
std::uint16_t CRamRecCommonDriver::ReadClip() const
{
    // DrivePixOpenRead notes clip and slot and sets the flag; DrivePixCloseRead clears it, after
    // which the current selection counts again.
    return m_reading ? m_readClip : ptStateVol->pixTransferReadClip;
}

std::uint16_t CRamRecCommonDriver::ReadSlot() const
{
    return m_reading ? m_readSlot : ptStateVol->pixTransferReadStill;
}

// A put whose header has come keeps to the slot or clip that it found then, whatever is selected meanwhile.
std::uint16_t CRamRecCommonDriver::WriteStillSlot() const
{
    if (m_store != nullptr && m_store->Put().running) {
        // While a clip is being put, kRamRecStillClip stands in place of a slot, as it does in
        // writeStillSlot. Callers compare with it before they use the result as a slot.
        return m_store->Put().still ? m_store->Put().slot : kRamRecStillClip;
    }
    return ptStateVol->writeStillSlot;
}

std::uint32_t CRamRecCommonDriver::WriteClip() const
{
    if (m_store != nullptr && m_store->Put().running && !m_store->Put().still) {
        return m_store->Put().number;
    }
    // With no clip put running, this is the clip that the recorder made last, from the low 16 bits
    // of its word. The status block is not tested here; GetWritePixNumFrames and
    // GetWriteFrameAddress do that first.
    return m_pStatusBlock->createdClipID & 0xFFFF;
}

std::uint32_t CRamRecCommonDriver::GetWritePixNumFrames() const
{
    if (ptMeta == nullptr || ptStateVol == nullptr || m_pStatusBlock == nullptr) {
        return 0;
    }
    if (WriteStillSlot() != kRamRecStillClip) {
        return 1;
    }
    return ptMeta->ClipFrames(WriteClip());
}

// A raw frame takes 4905 units at 625 lines and 4112 at 525; the block's entry in the map gives the start.
bool CRamRecCommonDriver::FrameAddress(std::uint32_t owner, std::uint32_t index, std::uint32_t& address) const
{
    address = 0;
    if (ptMeta == nullptr || m_pStatusBlock == nullptr) {
        return false;
    }
    const auto standard = static_cast<EVideoStandard>(GetReadStandard());
    const std::uint32_t units =
        standard == EVideoStandard::Sd625_50i                                              ? 4905
        : standard == EVideoStandard::Sd525_59i || standard == EVideoStandard::Sd525_59iLB ? 4112
                                                                                           : 0;
    const std::uint32_t framesPerBlock = m_pStatusBlock->framesPerRamAllocUnit;
    // Any other video standard gives no frame size and fails here; a zero block size must not
    // reach the divisions below.
    if (units == 0 || framesPerBlock == 0) {
        return false;
    }
    const std::uint32_t sequence = index / framesPerBlock;
    const std::uint32_t rest = index % framesPerBlock;
    for (std::uint32_t entry = 0; entry < _TRamRecCommonMeta::kMapEntries; ++entry) {
        const auto& mapping = ptMeta->ramMapping[entry];
        // The blocks of one owner may lie anywhere in the map and in any order, so the entry is
        // searched by owner and sequence.
        if (mapping[1] == owner && mapping[0] == sequence) {
            // With 50 frames to a block, frame 120 is frame 20 of the owner's block 2. If that
            // block is entry 7 of the map, the address at 625 lines is (7 * 50 + 20) * 4905 =
            // 1814850.
            address = (entry * framesPerBlock + rest) * units;
            return true;
        }
    }
    // Address 0 is a real frame of the first block: a frame without a block fails instead.
    return false;
}

bool CRamRecCommonDriver::GetReadFrameAddress(std::uint32_t frame, std::uint32_t& address) const
{
    address = 0;
    if (ptStateVol == nullptr || m_pStatusBlock == nullptr) {
        return false;
    }
    const std::uint32_t clip = ReadClip();
    if (clip == kRamRecStillClip) {
        // All stills share one owner in the map, and the slot serves as the frame index within it.
        return ReadSlot() <= kRamRecLastStill && FrameAddress(kRamRecStillClip, ReadSlot(), address);
    }
    // A read counts from the clip's entry in this table: with 5 there, frame 0 of the transfer is
    // frame 5 of the clip. GetWriteFrameAddress adds nothing, so a put fills the clip from its
    // first block on. The clip is checked first, which keeps other numbers out of the table.
    return IsRamRecClip(clip) && FrameAddress(clip, frame + m_pStatusBlock->tables.reserved[clip], address);
}

bool CRamRecCommonDriver::GetWriteFrameAddress(std::uint32_t frame, std::uint32_t& address) const
{
    address = 0;
    if (ptStateVol == nullptr || m_pStatusBlock == nullptr) {
        return false;
    }
    const std::uint16_t slot = WriteStillSlot();
    if (slot != kRamRecStillClip) {
        return slot <= kRamRecLastStill && FrameAddress(kRamRecStillClip, slot, address);
    }
    // The recorder names the clip being written; only a real clip has blocks.
    const std::uint32_t clip = WriteClip();
    return IsRamRecClip(clip) && FrameAddress(clip, frame, address);
}

_TVideoInputNumber CRamRecCommonDriver::GetActiveSource(std::uint8_t channel) const
{
    // The channel is an index from 0. One out of range, or one that InitDriver did not find, gives
    // a default source instead of a failure.
    const TRamRecChannelOperational* state =
        channel < m_channelStates.size() ? m_channelStates[channel] : nullptr;
    return state != nullptr ? state->source : _TVideoInputNumber{};
}

void CRamRecCommonDriver::MakeTally(int tally, std::uint8_t, const _TCmdDestObj& channel)
{
    const int index = channel.co - kRamRecFirstChannelCo;
    if (m_pStatusBlock == nullptr || index < 0 || index >= kRamRecChannelCount) {
        return;
    }
    const std::uint32_t state = m_pStatusBlock->channel[static_cast<std::size_t>(index)].currentState;
    // The tally goes on to the channel's input only while the channel records or is stopped; in
    // other states the input has no part in it.
    if ((state & kStateRecord) == 0 && state != kStateStop) {
        return;
    }
    std::uint8_t keyword = 0;
    // Fills in the keyword under which the input's own object expects the tally; the keyword that
    // the caller passed is not used.
    const _TCmdDestObj input = GetCoCdOfInput(GetActiveSource(static_cast<std::uint8_t>(index)), keyword);
    if (auto* object = FindObject<CVideoObject>(input)) {
        object->MakeTally(tally, keyword);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Picture transfers

CVideoBoardParallelQSD* CRamRecCommonDriver::MainBoard() const
{
    CMainframeHardware* hardware = CMainframeHardware::FindInstance();
    CVideoBoardBase* board = hardware != nullptr ? hardware->GetBoardFromBackplaneAddr(0) : nullptr;
    // Null when there is no board at this address or it is of another type; the transfer methods
    // below then do nothing.
    return dynamic_cast<CVideoBoardParallelQSD*>(board);
}

int CRamRecCommonDriver::StartReadDmaTransfer(std::uint32_t address) const
{
    if (CVideoBoardParallelQSD* board = MainBoard()) {
        board->StartReadDmaTransfer(address);
    }
    return 0;
}

int CRamRecCommonDriver::StartWriteDmaTransfer(std::uint32_t address) const
{
    if (CVideoBoardParallelQSD* board = MainBoard()) {
        board->StartWriteDmaTransfer(address);
    }
    return 0;
}

void CRamRecCommonDriver::TransferReady() const
{
    if (CVideoBoardParallelQSD* board = MainBoard()) {
        board->StopReadDmaTransfer();
    }
}

int CRamRecCommonDriver::DrivePixOpenRead()
{
    if (m_pCommandBlock == nullptr || m_pStatusBlock == nullptr || ptMeta == nullptr ||
        ptStateVol == nullptr) {
        return -1;
    }
    // Has to come before the slot is read below, since it may change it. The lock is held for this
    // step only, not for the transfer that follows.
    if (m_store != nullptr) {
        const VideoLock lock;
        m_store->ResolveReadStill();
    }
    const std::uint16_t clip = ptStateVol->pixTransferReadClip;
    if (Debugs(0x10)) {
        DebugPrint("PixOpenRead() clip#%d\n", clip);
    }
    const bool clipDue = IsRamRecClip(clip) && ptMeta->ClipFrames(clip) != 0;
    // A still number whose picture was never put or recorded has no slot, or one that holds nothing.
    const std::uint16_t slot = ptStateVol->pixTransferReadStill;
    const bool stillDue =
        clip == kRamRecStillClip && slot <= kRamRecLastStill && ptMeta->stills[slot].IsUsed();
    if (!(clipDue || stillDue)) {
        // A file transfer that reads the picture device passes this on to its client.
        os::taskFailureTextSet(IsRamRecClip(clip)         ? "the clip selected for transfer is empty"
                               : clip == kRamRecStillClip ? "the still selected for transfer is empty"
                                                          : "no clip or still selected for transfer");
        return -1;
    }
    if (m_pcFileTransfer == nullptr) {
        return -1;
    }
    // An open that comes while a read is running leaves that read's clip and slot as they are.
    if (!m_reading) {
        m_reading = true;
        m_readClip = clip;
        m_readSlot = slot;
    }
    return m_pcFileTransfer->ReadDataStart();
}

int CRamRecCommonDriver::DrivePixRead(void* buffer, int size)
{
    return m_pcFileTransfer != nullptr ? m_pcFileTransfer->ReadData(static_cast<char*>(buffer), size, 0) : 0;
}

int CRamRecCommonDriver::DrivePixCloseRead()
{
    m_reading = false;
    return m_pcFileTransfer != nullptr ? m_pcFileTransfer->ReadDataEnd() : -1;
}

const char* CRamRecCommonDriver::WriteRefusal()
{
    const VideoLock lock;
    if (m_store == nullptr) {
        return kNothingSelectedText;
    }
    // More than a question: it also makes the calling station's selection the one in force. The
    // slot and clip tested below are therefore read after it, under the same lock.
    // WriteHeaderIntoMeta calls this with the lock already held, so the lock must allow the same
    // task to take it twice.
    if (!m_store->TakeWriteSelection(os::tftpdClientAddress())) {
        return m_store->StandingSelections() > 1 ? kSeveralSelectedText : kNothingSelectedText;
    }
    const bool clip = ptStateVol != nullptr && ptStateVol->writeStillSlot == kRamRecStillClip;
    // A clip put needs the clip that the recorder made for this selection; a still put does not.
    // Null means that the put may go ahead.
    return clip && m_store->TakenClip() == kRamRecNone ? kNoNewClipText : nullptr;
}

int CRamRecCommonDriver::DrivePixOpenWrite()
{
    // The selection may have lost its slot or clip between the put's start and its header.
    if (m_store == nullptr || !m_store->Put().running) {
        os::taskFailureTextSet(kNothingSelectedText);
        return -1;
    }
    return m_pcFileTransfer != nullptr ? m_pcFileTransfer->WriteDataStart(0) : -1;
}

int CRamRecCommonDriver::DrivePixWrite(const void* data, int size)
{
    return m_pcFileTransfer != nullptr ? m_pcFileTransfer->WriteData(static_cast<const char*>(data), size)
                                       : 0;
}

// Only a picture that has arrived whole changes the catalogue; after a put that failed, the same selection
// can be put again.
int CRamRecCommonDriver::DrivePixCloseWrite()
{
    // Finished before the lock is taken, so that the keywords are not held up while the transfer
    // ends.
    const int result = m_pcFileTransfer != nullptr ? m_pcFileTransfer->WriteDataEnd() : -1;
    if (m_store == nullptr) {
        return result;
    }
    const VideoLock lock;
    if (result < 0) {
        m_store->DropPut();
        return result;
    }
    const CRamRecCommon::TArrivedPut arrived = m_store->FinishPut();
    if (arrived.record == nullptr) {
        // The file server passes this on to its client.
        os::taskFailureTextSet(arrived.refusal);
        // The picture data did arrive, but its still or clip can no longer take it. The put fails
        // and the catalogue stays as it was.
        return -1;
    }
    // Done under the same lock as FinishPut, so that no keyword renames or deletes the record
    // before it is filled.
    WriteHeaderInto(*arrived.record, FieldText(arrived.name));
    return result;
}

int CRamRecCommonDriver::DrivePixAbortWrite()
{
    const int result = m_pcFileTransfer != nullptr ? m_pcFileTransfer->WriteDataAbort() : -1;
    if (m_store != nullptr) {
        const VideoLock lock;
        // The order is that of a failed close: the transfer stops first, then the put lets go of
        // its slot or clip.
        m_store->DropPut();
    }
    return result;
}

const TRamRecClipRecord* CRamRecCommonDriver::ReadRecord() const
{
    if (ptMeta == nullptr || ptStateVol == nullptr) {
        return nullptr;
    }
    const std::uint16_t clip = ReadClip();
    if (clip == kRamRecStillClip) {
        const std::uint16_t slot = ReadSlot();
        // A slot outside the table, such as that of a still number without a picture, gives null.
        // The getters below then answer with an empty text or zero.
        return slot <= kRamRecLastStill ? &ptMeta->stills[slot] : nullptr;
    }
    return clip < ptMeta->clips.size() ? &ptMeta->clips[clip] : nullptr;
}

std::string_view CRamRecCommonDriver::GetClipname() const
{
    const TRamRecClipRecord* record = ReadRecord();
    return record != nullptr ? record->Name() : std::string_view{};
}

std::span<const std::uint8_t> CRamRecCommonDriver::GetClipDate() const
{
    const TRamRecClipRecord* record = ReadRecord();
    return record != nullptr ? record->Date() : std::span<const std::uint8_t>{};
}

std::uint8_t CRamRecCommonDriver::GetClipVersion() const
{
    const TRamRecClipRecord* record = ReadRecord();
    return record != nullptr ? record->version : 0;
}

std::uint32_t CRamRecCommonDriver::GetClipMode() const
{
    const TRamRecClipRecord* record = ReadRecord();
    return record != nullptr ? record->mode.Get() : 0;
}

std::uint32_t CRamRecCommonDriver::GetClipOptions() const
{
    const TRamRecClipRecord* record = ReadRecord();
    return record != nullptr ? record->options.Get() : 0;
}

std::uint32_t CRamRecCommonDriver::GetClipMarkIn() const
{
    const TRamRecClipRecord* record = ReadRecord();
    return record != nullptr ? record->markIn.Get() : 0;
}

std::uint32_t CRamRecCommonDriver::GetClipMarkOut() const
{
    const TRamRecClipRecord* record = ReadRecord();
    return record != nullptr ? record->markOut.Get() : 0;
}

std::uint32_t CRamRecCommonDriver::GetClipOffset() const
{
    const TRamRecClipRecord* record = ReadRecord();
    return record != nullptr ? record->offset.Get() : 0;
}

std::uint32_t CRamRecCommonDriver::GetClipLoopCount() const
{
    const TRamRecClipRecord* record = ReadRecord();
    return record != nullptr ? record->loopCount.Get() : 0;
}

std::string_view CRamRecCommonDriver::GetClipRemark() const
{
    const TRamRecClipRecord* record = ReadRecord();
    return record != nullptr ? record->Remark() : std::string_view{};
}

// Runs in the task of the file transfer, beside the keywords that rename and delete the same records. The
// header waits for the picture: only a put that arrives whole changes the record.
void CRamRecCommonDriver::WriteHeaderIntoMeta(const CPixHeader& header)
{
    const VideoLock lock;
    if (ptMeta == nullptr) {
        return;
    }
    if (ptStateVol == nullptr || m_pStatusBlock == nullptr) {
        os::printf(" CRamRecCommonBaseDriver::WriteHeaderIntoMeta kein ptStateVol pointer\n");
        return;
    }
    if (m_store == nullptr) {
        return;
    }
    // The clip must still be the new one; a still selection looks for its slot again.
    if (WriteRefusal() != nullptr) {
        // Nothing is reported from here. As no put is running, DrivePixOpenWrite fails and hands
        // the reason to the client.
        m_store->EndWriteSelection();
        return;
    }
    if (m_store->BeginPut(m_store->TakenClip())) {
        // Kept only for a put that was accepted; WriteHeaderInto copies it into the record when
        // the picture is complete.
        m_putHeader = header;
    }
}

void CRamRecCommonDriver::WriteHeaderInto(TRamRecClipRecord& record, std::string_view name)
{
    const CPixHeader& header = m_putHeader;
    // The name comes from the put, not from the file's header.
    record.SetName(name);
    // The year is stored low byte first: 2024 is 0x07E8 and becomes 0xE8, 0x07 after day and
    // month.
    const std::array<std::uint8_t, TRamRecClipRecord::kDateSize> date{
        header.day,
        header.month,
        static_cast<std::uint8_t>(header.year & 0xFF),
        static_cast<std::uint8_t>(header.year >> 8),
        header.hour,
        header.minute,
        header.second};
    std::ranges::copy(date, record.Date().begin());
    record.version = header.version;
    record.mode = header.mode;
    // The slot or clip holds a picture now, so a black mark must not stay, whether it came with
    // the file or from an earlier delete.
    record.options = header.options & ~TRamRecClipRecord::kOutputBlack;
    record.position = header.position;
    record.markIn = header.markIn;
    record.markOut = header.markOut;
    record.offset = header.offset;
    record.loopCount = header.loopCount;
    ptMeta->MarkChanged();
    // Makes the next poll pair fills and keys again, because the new name may belong to either.
    m_relationRebuild = 0;
}

bool CRamRecCommonDriver::OnShowState()
{
    os::printf("******* CRamRecCommonBaseDriver *******\n");
    os::printf("this=%p, ptMeta=%p\n", static_cast<void*>(this), static_cast<void*>(ptMeta));
    if (ptMeta == nullptr) {
        return true;
    }
    os::printf("\n\nptMeta.ramMapping[...] \n");
    for (std::size_t entry = 0; entry < _TRamRecCommonMeta::kMapEntries; ++entry) {
        os::printf("%02x.%02x|%s", ptMeta->ramMapping[entry][0], ptMeta->ramMapping[entry][1],
                   entry % 8 == 7 ? "\n" : "");
    }
    os::printf("\n\nptMeta.clipLength[...] \n");
    for (std::size_t entry = 0; entry < _TRamRecCommonMeta::kMapEntries; ++entry) {
        const std::uint16_t word = ptMeta->clipLength[entry];
        // One word carries two values: the length under the mask, and the top three bits, printed
        // after the point. A word of 0x6010, for example, shows 3 there.
        os::printf("%04x.%02x|%s", word & _TRamRecCommonMeta::kClipLengthMask, word >> 13,
                   entry % 8 == 7 ? "\n" : "");
    }
    os::printf("\n\nptMeta.trimInfo[...] \n");
    for (std::size_t entry = 0; entry < _TRamRecCommonMeta::kMapEntries; ++entry) {
        os::printf("%02x|%s", ptMeta->trimInfo[entry], entry % 8 == 7 ? "\n" : "");
    }
    os::printf("\n\nptMeta.checksum %x\n", ptMeta->checksum.Get());
    return true;
}

}  // namespace mixer
