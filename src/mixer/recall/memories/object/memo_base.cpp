/*
 * Sets up a memory's state record and register list slot, screens incoming keywords, and answers
 * lookups in the register list. Init must succeed before the record is the one from the state
 * area; until then m_ptMemo points at a member that stands in for it. A message passes the keyword
 * limit and the answer filter in ParseMessage before the video object handles it, and KwDefault
 * passes the tape keywords on to the device part. The register list is one static block shared by
 * the memories, each holding a pointer to its own slot.
 */
#include "mixer/recall/memories/object/memo_base.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/memories/object/register_list_file.h"
#include "mixer/storage/files/object_file.h"
#include "mixer/storage/state/state_area.h"
#include "mixer/storage/state/state_areas.h"
#include "platform/io/console.h"
#include "platform/net/tftp.h"

#include <algorithm>
#include <cstring>

namespace mixer {
namespace {

constexpr std::uint32_t kMemoTrace = 0x8000;

// The lengths of a message's header in front of its value: a header byte, or three with a long length, and
// cd, co and keyword.
constexpr std::size_t kShortHeader = 4;
constexpr std::size_t kLongHeader = 6;
// A first byte whose low five bits are all set announces the long header; the upper three bits
// play no part in the test.
constexpr std::uint8_t kLongLengthMark = 31;

// One block for all memories, made by the first that initialises, and published by the memory with cd 0.
TRegisterListBlock& SharedRegisterList()
{
    static TRegisterListBlock block{};
    return block;
}

}  // namespace

// CVideoObject comes first in the base list, so it is already constructed when the device part
// receives the reference to it.
CMemoBase::CMemoBase() : CWuvVtrDev(static_cast<CVideoObject&>(*this), 0)
{
    SetDebug(0);
    m_pDataBase = CDataBase::GetInstance();
}

CMemoBase::~CMemoBase() = default;

std::span<std::uint8_t> CMemoBase::RegisterListBlock()
{
    return WritableBytesOf(SharedRegisterList());
}

bool CMemoBase::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    if (TraceOn()) {
        os::printf("initialize Memo...\n");
    }
    CVideoObject::Init(cdCo);

    // The slot is emptied on each Init, so entries from an earlier initialisation do not survive.
    m_ptRegisterList = &SharedRegisterList()[RegisterListSlot(cdCo.cd)];
    *m_ptRegisterList = {};
    // The file pointer is static: once the block is published, a second Init of cd 0 does not
    // publish it again.
    if (cdCo.cd == 0 && m_pRegisterListFile == nullptr) {
        m_pRegisterListFile = PublishRegisterList(RegisterListBlock());
    }

    m_pcGlobalEventMgr = CEventManager::FindInstance();
    if (!ASSERT(m_pcGlobalEventMgr != nullptr)) {
        return false;
    }

    TMemo* const record = AllocateState<TMemo>(state, cdCo, "Memo");
    if (record == nullptr) {
        SYSTEM_ERROR("memo - state allocation error\n");
        ERROR_LOG("state allocation error for memo cd %02x co %02x\n", cdCo.cd, cdCo.co);
        return false;
    }
    m_ptMemo = record;

    m_ptMemo->vtrCtl = {};
    if (!CWuvVtrDev::Init(&m_ptMemo->vtrCtl, cdCo)) {
        SYSTEM_ERROR("memo - vtrctl init error\n");
        ERROR_LOG("vtrctl init error for memo cd %02x co %02x\n", cdCo.cd, cdCo.co);
        return false;
    }
    ResetDevicePart();
    m_initialised = true;
    return true;
}

// A memory is always there for the device part: connected, with a session.
void CMemoBase::ResetDevicePart()
{
    m_ptMemo->vtrCtl = {};
    m_ptMemo->vtrCtl.tmcState = VTRCTL_STOP;
    m_ptMemo->vtrCtl.connected = 1;
    m_ptMemo->vtrCtl.sessionActive = 1;
}

bool CMemoBase::CheckStateDataConsistence(bool /*correct*/)
{
    // The device state is rebuilt, not checked, so the result is true whatever the record held.
    ResetDevicePart();
    return true;
}

int CMemoBase::RecallExtra(ByteSpan src, std::uint16_t /*options*/)
{
    // A block of another size is not copied at all: the record stays as it is, the define-memo
    // feedback is raised and 0 is returned.
    if (src.size() != sizeof(TMemo)) {
        SetFeedbackBit(MemoKeyword::DefineMemo);
        return 0;
    }
    return RecallBlock(src, WritableBytesOf(*m_ptMemo), kNoFill);
}

void CMemoBase::ParseMessage(CVideoObjectMsg& msg)
{
    if (msg.keyword > static_cast<std::uint8_t>(MemoKeyword::Last)) {
        SYSTEM_ERROR("memo - keyword not supported\n");
        ERROR_LOG("%02x %02x: kw %02x not supported.\n", m_tCdCo.cd, m_tCdCo.co, msg.keyword);
        return;
    }
    // This frame is the mainframe: answers are for the panels, not for it.
    if (msg.argumentClass == AC_ANSWER) {
        return;
    }
    // An actuating message that asks for no feedback still marks its keyword for feedback; reads
    // are exempt.
    if (msg.bfd.actuate && msg.argumentClass != AC_READ && !msg.AnyFeedback()) {
        SetFeedbackBit(msg.keyword);
    }
    if (TraceOn()) {
        TraceReceive(msg);
    }
    CVideoObject::ParseMessage(msg);
}

void CMemoBase::TraceReceive(const CVideoObjectMsg& msg) const
{
    // A 10-byte command starting with 0x1F has the long header and traces 4 argument bytes;
    // starting with 0x05 it would trace 6.
    const std::size_t header =
        !msg.command.empty() && (msg.command[0] & 0x1F) == kLongLengthMark ? kLongHeader : kShortHeader;
    const int arguments = msg.command.empty()
                              ? static_cast<int>(msg.GetDataSize())
                              : static_cast<int>(msg.command.size()) - static_cast<int>(header);
    const TMsgFlags& f = msg.bfd;
    // Packs the flags into one number for the trace: actuate and drive together print as 090.
    const unsigned flags =
        (f.fromSocket ? 0x001U : 0) | (f.fieldDelay ? 0x002U : 0) | (f.timeStamp ? 0x004U : 0) |
        (f.specialAction ? 0x008U : 0) | (f.actuate ? 0x010U : 0) | (f.feedbackUnicast ? 0x020U : 0) |
        (f.feedbackMulticast ? 0x040U : 0) | (f.drive ? 0x080U : 0) | (f.check ? 0x100U : 0);
    os::printf("\nMemo %02x %02x: kw = %02x, len = %d, ac = %d, bfd = %03x.\n", m_tCdCo.cd, m_tCdCo.co,
               msg.keyword, arguments, msg.argumentClass, flags);
}

void CMemoBase::KwDefault(CVideoObjectMsg& msg)
{
    if (msg.keyword >= kFirstVtrKeyword && msg.keyword <= kLastVtrKeyword) {
        CWuvVtrDev::ParseMessage(msg);
        return;
    }
    CVideoObject::KwDefault(msg);
}

// The first 172 bytes and the last 392: the define-memo list follows under its own keyword.
void CMemoBase::KwNull(CVideoObjectMsg& msg)
{
    std::array<std::uint8_t, TMemo::kImageSize> image{};
    const ByteSpan head = m_ptMemo->Head();
    const ByteSpan tail = m_ptMemo->Tail();
    // The first copy returns the position after the head, so the tail follows it without a gap.
    std::ranges::copy(tail, std::ranges::copy(head, image.begin()).out);
    if (msg.AnyFeedback()) {
        SetFeedbackBit(MemoKeyword::DefineMemo);
    }
    CVideoObject::KwNull(msg, image);
}

int CMemoBase::KwCheckReturn(CVideoObjectMsg& msg, int result)
{
    // Results rank by value and the highest stays, except that CHK_NONE gives way to any result,
    // even a lower one.
    if (result > msg.result || msg.result == CHK_NONE) {
        msg.result = result;
    }
    return msg.result;
}

bool CMemoBase::TraceOn() const
{
    return DebugsDetail(kMemoTrace);
}

bool CMemoBase::IfTrace(const char* function, const char* condition, bool value) const
{
    if (TraceOn()) {
        constexpr std::size_t kShown = 40;
        char text[kShown + 1] = {};
        // 37 characters and three dots make exactly 40, so a shortened condition still fits the
        // buffer with its terminator.
        if (std::strlen(condition) > kShown) {
            std::snprintf(text, sizeof text, "%.37s...", condition);
        } else {
            std::snprintf(text, sizeof text, "%s", condition);
        }
        os::printf("%s: if (%d) (%s)\n", function, value ? 1 : 0, text);
    }
    return value;
}

const TRegisterListEntry* CMemoBase::RegisterListEntry(std::uint8_t reg) const
{
    // The list pointer is null until Init has run, so callers must expect null here as well as for
    // a number that is no user register.
    if (m_ptRegisterList == nullptr || !isUserRegister(reg)) {
        return nullptr;
    }
    return &(*m_ptRegisterList)[reg];
}

std::uint8_t CMemoBase::GetRegisterType(std::uint8_t reg) const
{
    const TRegisterListEntry* const entry = RegisterListEntry(reg);
    // An invalid number or an uninitialised list reads as an empty register, so callers cannot
    // tell these cases apart.
    return entry != nullptr ? entry->type : static_cast<std::uint8_t>(REG_TYPE_EMPTY);
}

bool CMemoBase::GetRegisterIndex(std::string_view name, std::uint8_t& index) const
{
    if (m_ptRegisterList == nullptr) {
        return false;
    }
    for (std::uint8_t reg = 0; reg < MEMO_USER_REGISTERS; ++reg) {
        const auto& longName = (*m_ptRegisterList)[reg].longName;
        // The length is bounded by the array, so a name that fills it without a terminator is
        // still compared correctly. An empty search name matches the first entry without a long
        // name.
        const std::string_view stored(longName.data(), strnlen(longName.data(), longName.size()));
        if (stored == name) {
            index = reg;
            return true;
        }
    }
    // When nothing matches, index keeps the value the caller gave it.
    return false;
}

}  // namespace mixer
