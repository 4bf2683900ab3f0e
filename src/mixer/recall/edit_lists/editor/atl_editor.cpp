/*
 * Carries a panel's request from the command task to the editor's own task, and the answers back
 * to the panel. KwProcessMsg copies the message and its sender into m_msgBuffer and gives a
 * signal; AtlEditorTask wakes, and ServeBatch takes the requests out one by one until none is
 * left. ProcessMsg picks the handler by keyword, and between Begin and End m_pCurrentMsg names the
 * request whose sender the answers go to. With the queue empty, the subscriptions are sent, and
 * _Feedback gives their track data its address.
 */
#include "mixer/recall/edit_lists/editor/atl_editor.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/messaging/command_sender.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/scheduling/application_tasks.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/edit_lists/advanced_timeline.h"
#include "mixer/recall/mix_description/tree/track_data_subscription.h"
#include "mixer/recall/mix_description/tree/track_id_index.h"
#include "mixer/recall/sequences/tracks/track_data_response.h"
#include "platform/io/console.h"

#include <memory>
#include <vector>

namespace mixer {
namespace {

constexpr int kPhasePollTicks = 5;
constexpr int kSignalTimeoutTicks = 2;
constexpr std::size_t kAddressLength = sizeof(std::uint32_t);
constexpr std::uint16_t kOneRecord = 1;

// A video that follows a cursor moved far catches up over several fields. A cursor move is followed from
// where the video stands, and a read takes nothing from it; every other request waits for the video to come
// to its cursor, which it then does at once: an edit changes the track under the follow, a store takes the
// bank's picture, a tape motion starts from the cursor.
bool ActsOnThePicture(AtlEditorKeyword keyword)
{
    // A keyword not named here counts as acting on the picture, so a new read or cursor request
    // needs its own case to leave the follows running.
    switch (keyword) {
    case AtlEditorKeyword::Null:
    case AtlEditorKeyword::TrackRequest:
    case AtlEditorKeyword::TrackParentRequest:
    case AtlEditorKeyword::TrackDataRequest:
    case AtlEditorKeyword::TrackObjectDetails:
    case AtlEditorKeyword::AtlCursorIndex:
    case AtlEditorKeyword::AtlCursorTime:
    case AtlEditorKeyword::TrackSnapCursor:
        return false;
    default:
        return true;
    }
}

}  // namespace

// The command task's side: a request is only queued here, and funcAtlEditor decides later which
// handler serves it, so a new request needs a row in both tables. The answer keywords 2, 7, 10, 17
// and 21 have none.
constinit const KeywordTable<CAtlEditor> CAtlEditor::kwFuncAtlEditor{
    {AtlEditorKeyword::Null, Setting::Operational, &CAtlEditor::KwNull},
    {AtlEditorKeyword::TrackRequest, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackParentRequest, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackOptionsSet, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackNameSet, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackDataRequest, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackObjectDetails, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::AtlEditStart, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::AtlEditStop, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::AtlCursorIndex, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::AtlCursorTime, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackAddChild, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackDelete, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackMove, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackCopy, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackInsertKeyframe, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackInsertLoop, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackInsertObject, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackInsertClipboard, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackSnapCursor, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackDeleteObject, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackClipRange, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackKeyframeUpdate, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackObjectModify, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackTransitionModify, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackKeyframeModify, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackTransitionModifyRange, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::TrackKeyframeModifyRange, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::AtlTapeMotion, Setting::Operational, &CAtlEditor::KwProcessMsg},
    {AtlEditorKeyword::AtlTapePreset, Setting::Operational, &CAtlEditor::KwProcessMsg},
};

// Indexed by the keyword itself, so it has 50 rows for 0 to 49, and the numbers without a request,
// such as 9 or 39 to 47, need rows too.
const std::array<CAtlEditor::RequestRow, CAtlEditor::kLastKeyword + 1> CAtlEditor::funcAtlEditor = [] {
    std::array<RequestRow, kLastKeyword + 1> rows{};
    // Fills every row first: ProcessMsg calls through the row unchecked, and a null member pointer
    // there would be undefined behaviour.
    rows.fill({&CAtlEditor::Default, AC_RESERVED});
    const auto set = [&rows](AtlEditorKeyword keyword, Request handler, EArgClass argClass) {
        rows[static_cast<std::size_t>(keyword)] = {handler, argClass};
    };
    set(AtlEditorKeyword::Null, &CAtlEditor::Null, AC_RESERVED);
    set(AtlEditorKeyword::TrackRequest, &CAtlEditor::TrackRequest, AC_READ);
    set(AtlEditorKeyword::TrackParentRequest, &CAtlEditor::TrackParentRequest, AC_READ);
    set(AtlEditorKeyword::TrackOptionsSet, &CAtlEditor::TrackOptionsSet, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackNameSet, &CAtlEditor::TrackNameSet, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackDataRequest, &CAtlEditor::TrackDataRequest, AC_READ);
    set(AtlEditorKeyword::TrackObjectDetails, &CAtlEditor::TrackObjectDetails, AC_READ);
    set(AtlEditorKeyword::AtlEditStart, &CAtlEditor::AtlEditStart, AC_ABSOLUTE);
    set(AtlEditorKeyword::AtlEditStop, &CAtlEditor::AtlEditStop, AC_ABSOLUTE);
    set(AtlEditorKeyword::AtlCursorIndex, &CAtlEditor::AtlCursorIndex, AC_ABSOLUTE);
    set(AtlEditorKeyword::AtlCursorTime, &CAtlEditor::AtlCursorTime, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackAddChild, &CAtlEditor::TrackAddChild, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackDelete, &CAtlEditor::TrackDelete, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackMove, &CAtlEditor::TrackMove, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackCopy, &CAtlEditor::TrackCopy, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackInsertKeyframe, &CAtlEditor::TrackInsertKeyframe, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackInsertLoop, &CAtlEditor::TrackInsertLoop, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackInsertObject, &CAtlEditor::TrackInsertObject, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackInsertClipboard, &CAtlEditor::TrackInsertClipboard, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackSnapCursor, &CAtlEditor::TrackSnapCursor, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackDeleteObject, &CAtlEditor::TrackDeleteObject, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackClipRange, &CAtlEditor::TrackClipRange, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackKeyframeUpdate, &CAtlEditor::TrackKeyframeUpdate, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackObjectModify, &CAtlEditor::TrackObjectModify, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackTransitionModify, &CAtlEditor::TrackTransitionModify, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackKeyframeModify, &CAtlEditor::TrackKeyframeModify, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackTransitionModifyRange, &CAtlEditor::TrackTransitionModifyRange, AC_ABSOLUTE);
    set(AtlEditorKeyword::TrackKeyframeModifyRange, &CAtlEditor::TrackKeyframeModifyRange, AC_ABSOLUTE);
    set(AtlEditorKeyword::AtlTapeMotion, &CAtlEditor::AtlTapeMotion, AC_ABSOLUTE);
    set(AtlEditorKeyword::AtlTapePreset, &CAtlEditor::AtlTapePreset, AC_ABSOLUTE);
    return rows;
}();

CAtlEditor::CAtlEditor()
{
    UseKeywords(kwFuncAtlEditor);
    SetDebug(0);
    // Binary, so several gives before the task wakes leave one signal; ServeBatch therefore
    // empties the queue instead of serving one request per signal.
    m_semMsgSignal = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_EMPTY);
    m_semMsgBuffer = os::semBCreate(os::SEM_Q_PRIORITY, os::SEM_FULL);
    m_task = SpawnTask("tAtlEditor", kTaskPriority, 0, kTaskStackSize, [this] { StartAtlEditorTask(this); });
    if (m_task == os::ERROR) {
        SYSTEM_ERROR("Can't spawn AtlEditorTask.\n");
    }
}

// The task goes first, so that it serves no request while the timelines and semaphores it uses are
// torn down. The subscriptions end later, in the responder base's destructor, which runs after
// this body.
CAtlEditor::~CAtlEditor()
{
    if (m_task != os::ERROR) {
        CFieldSlices::ServesRequests(0);
        os::taskDelete(std::exchange(m_task, os::ERROR));
    }
    // The edit timelines are the editor's: the ones that no edit stop ended go with it.
    const std::vector<CAdvancedTimeline*> timelines = CAdvancedTimeline::Timelines();
    // Walks its own copy of the list, since timelines are deleted on the way; one that does not
    // allow an edit stop is left alone.
    for (CAdvancedTimeline* timeline : timelines) {
        if (timeline->AllowEditStop()) {
            delete timeline;
        }
    }
    os::semDelete(m_semMsgSignal);
    os::semDelete(m_semMsgBuffer);
}

bool CAtlEditor::Init(_TCmdDestObj cdCo, CVideoState*)
{
    CVideoObject::Init(cdCo);
    if (Traces(2)) {
        DebugPrint("initialize CAtlEditor...\r\n");
    }
    return true;
}

void CAtlEditor::ParseMessage(CVideoObjectMsg& msg)
{
    CVideoObject::ParseMessage(msg);
}

void CAtlEditor::OnUnsupportedKeyword(const CVideoObjectMsg& msg)
{
    SYSTEM_ERROR("atl editor - keyword not supported\r\n");
    ERROR_LOG("atl editor keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\r\n", GetName(), m_tCdCo.cd,
              m_tCdCo.co, msg.keyword);
}

bool CAtlEditor::OnShowState()
{
    os::printf("\n----------------------------  ATL Editor state ---------------------------------");
    os::printf("\n Command Destination CD = %#x, Command Object CO = %#x", m_tCdCo.cd, m_tCdCo.co);
    os::printf("\n-------------------------------------------------------------------------------\n");
    return true;
}

void CAtlEditor::KwNull(CVideoObjectMsg& msg)
{
    KwDefault(msg);
}

// An actuate and a check are handled independently: a request with both bits is queued and gets
// CHK_NONE, a check alone is answered without queueing.
void CAtlEditor::KwProcessMsg(CVideoObjectMsg& msg)
{
    // The editor's own answers coming back are no requests.
    if (msg.bfd.actuate && msg.argumentClass != AC_ANSWER) {
        AppendMsgToMsgBuffer(msg);
        os::semGive(m_semMsgSignal);
    }
    if (msg.bfd.check) {
        msg.result = CHK_NONE;
    }
}

// The sender is settled now, because the request is served later in another task: a socket message
// carries its address, any other takes the message box's, and without a box it stays 0.
bool CAtlEditor::AppendMsgToMsgBuffer(const CVideoObjectMsg& msg)
{
    std::uint32_t sender = 0;
    if (msg.bfd.fromSocket) {
        sender = msg.senderAddr.sin_addr.s_addr;
    } else if (const CMsgBox* box = CMsgBox::GetInstance()) {
        sender = box->GetSenderAddress();
    }
    auto request = std::make_unique<TAtlEditMsg>(msg, sender);
    os::semTake(m_semMsgBuffer, os::WAIT_FOREVER);
    m_msgBuffer.push_back(std::move(request));
    os::semGive(m_semMsgBuffer);
    return true;
}

// The semaphore covers taking the request out, not serving it. The local pointer owns the request
// until ProcessMsg returns, so nothing may keep its address beyond that.
bool CAtlEditor::ProcessNextMsgFromBuffer()
{
    std::unique_ptr<TAtlEditMsg> request;
    os::semTake(m_semMsgBuffer, os::WAIT_FOREVER);
    if (!m_msgBuffer.empty()) {
        request = std::move(m_msgBuffer.front());
        m_msgBuffer.pop_front();
    }
    os::semGive(m_semMsgBuffer);
    if (request == nullptr) {
        return false;
    }
    ProcessMsg(*request);
    return true;
}

void CAtlEditor::ProcessMsg(TAtlEditMsg& request)
{
    const std::uint8_t keyword = request.Msg().keyword;
    os::printf("CAtlEditor::ProcessMsg for keyword: %02x called...\n", keyword);
    // Must come before the table is indexed: 49 is the last valid row, and 50 would read past the
    // end.
    if (keyword > kLastKeyword) {
        SYSTEM_ERROR("CAtlEditor::ProcessMsg - keyword not supported\n");
        ERROR_LOG("CAtlEditor::ProcessMsg - keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\r\n",
                  GetName(), m_tCdCo.cd, m_tCdCo.co, keyword);
        return;
    }
    const RequestRow& row = funcAtlEditor[keyword];
    // A request of the wrong argument class is dropped without an answer: TrackRequest sent as
    // AC_ABSOLUTE ends here, as its row says AC_READ. Rows with AC_RESERVED take any class.
    if (row.argClass != AC_RESERVED && request.Msg().argumentClass != row.argClass) {
        return;
    }
    // Comes after the checks, so a dropped request leaves the follows running, and before the
    // handler, which then works with the video at its cursor.
    if (ActsOnThePicture(static_cast<AtlEditorKeyword>(keyword))) {
        CAdvancedTimeline::CompleteFollows();
    }
    (this->*row.handler)(request);
}

// The task entry: runs the editor that it was spawned for.
void CAtlEditor::StartAtlEditorTask(CAtlEditor* editor)
{
    editor->AtlEditorTask();
}

void CAtlEditor::AtlEditorTask()
{
    // A big edit list's request gives the fields their time as a panel's does.
    CFieldSlices::ServesRequests(os::taskIdSelf());
    // Requests that arrive before this phase stay queued, and their signal stays given, so they
    // are served once the loop starts.
    while (operationPhase < OP_SPAWN_AND_START_TASKS) {
        os::taskDelay(kPhasePollTicks);
    }
    for (;;) {
        if (os::semTake(m_semMsgSignal, kSignalTimeoutTicks) != os::OK) {
            continue;
        }
        os::printf("CAtlEditor::AtlEditorTask: Got signal to run ...\n");
        ServeBatch();
    }
}

// Each request runs under the video lock, since the trees, timelines and subscriptions it changes, and the
// command sender it answers through, are also the command and periodic tasks'. Between two requests the lock
// is free, so a long queue never holds those tasks up. The search indexes that a request let go of are freed
// after its lock, where their thousands of entries hold nobody up.
void CAtlEditor::ServeBatch()
{
    for (;;) {
        // Declared before the lock because locals are destroyed in reverse order: the lock is
        // released first and the indexes are freed after it, on the return path too. Swapping the
        // two lines would free them under the lock.
        std::vector<std::shared_ptr<void>> dropped;
        const VideoLock lock;
        // The round that finds the queue empty ends the batch: three queued requests take three
        // rounds, and the fourth sends the subscriptions. Requests that arrive between rounds join
        // the batch, so subscribers wait until the queue runs dry.
        if (m_msgBuffer.empty()) {
            CAdvancedTimeline::SubscriptionRegistry()->SendSubscriptions();
            dropped = CTrackIdIndexes::TakeDropped();
            return;
        }
        os::printf("CAtlEditor::AtlEditorTask: call ProcessNextMsgFromBuffer...\n");
        ProcessNextMsgFromBuffer();
        dropped = CTrackIdIndexes::TakeDropped();
    }
}

// Serve calls this before the handler's body and End after it. The mode is set back as well, so a
// feedback address left from the subscriptions cannot draw a request's track data to a subscriber.
void CAtlEditor::Begin(TAtlEditMsg& request)
{
    m_pCurrentMsg = &request;
    m_sendMode = SendMode::Requester;
}

// The request is destroyed soon after, so the pointer must not outlast it; from here the answers
// that need a requester are dropped.
void CAtlEditor::End()
{
    m_pCurrentMsg = nullptr;
}

// Sends what New and the appends have composed. Only track data in feedback mode goes to the
// subscriber; anything else goes to the requester, and with no request open it is not sent.
void CAtlEditor::SendAnswer(bool trackData)
{
    if (trackData && m_sendMode == SendMode::Feedback) {
        m_pCommandSender->DoSendTo(m_feedbackAddress);
    } else if (m_pCurrentMsg != nullptr) {
        m_pCommandSender->DoSendTo(m_pCurrentMsg->SenderAddress());
    }
}

void CAtlEditor::_TrackResponse(const CTrackResponse& answer)
{
    if (m_pCurrentMsg == nullptr) {
        return;
    }
    // The fields from the track id to the name length take 4 + 4 + 2 + 1 + 2 + 1 = 14 bytes, the
    // record's kFixedTrackData; a name of 5 characters makes 19.
    m_pCommandSender->New(AC_ANSWER, m_tCdCo, AtlEditorKeyword::TrackResponse, answer.treeId, kOneRecord,
                          answer.trackId, answer.parentId, answer.childCount, answer.trackType,
                          answer.options, answer.nameLength);
    m_pCommandSender->Append(
        ByteSpan(reinterpret_cast<const std::uint8_t*>(answer.name.data()), answer.nameLength));
    SendAnswer(false);
}

void CAtlEditor::_AtlError(const CAtlError& answer)
{
    os::printf("CAtlEditor::_AtlError.\n");
    if (m_pCurrentMsg == nullptr) {
        return;
    }
    // The keyword of the failed request goes along, so the panel can tell which kind of request
    // the code belongs to.
    m_pCommandSender->New(AC_ANSWER, m_tCdCo, AtlEditorKeyword::Error, answer.a, m_pCurrentMsg->Msg().keyword,
                          answer.b, answer.c, answer.code);
    SendAnswer(false);
}

void CAtlEditor::SendTrackData(AtlEditorKeyword keyword, const CTrackDataResponseMsg& answer, bool details)
{
    if (answer.response.Start() == CTrackDataResponse::kNone) {
        return;
    }
    m_pCommandSender->New(AC_ANSWER, m_tCdCo, keyword, answer.atlId, kOneRecord);
    answer.response.Compose(*m_pCommandSender, details);
    // Details count as an ordinary answer here, so they go to the requester even in feedback mode.
    SendAnswer(!details);
}

void CAtlEditor::_TrackDataResponse(const CTrackDataResponseMsg& answer)
{
    os::printf("CAtlEditor::_TrackDataResponse.\n");
    // Unlike the other answers, track data may come with no request open, as long as _Feedback has
    // given an address.
    if (m_pCurrentMsg == nullptr && m_sendMode != SendMode::Feedback) {
        return;
    }
    SendTrackData(AtlEditorKeyword::TrackData, answer, false);
}

void CAtlEditor::_TrackObjectDetailsResponse(const CTrackDataResponseMsg& answer)
{
    if (m_pCurrentMsg == nullptr) {
        return;
    }
    SendTrackData(AtlEditorKeyword::TrackData, answer, true);
}

void CAtlEditor::_AtlCursor(const CAtlCursor& answer)
{
    if (m_pCurrentMsg == nullptr) {
        return;
    }
    m_pCommandSender->New(AC_ANSWER, m_tCdCo, AtlEditorKeyword::AtlCursor, answer.atlId, answer.trackId,
                          answer.objectId, answer.objectStartTime, answer.cursorTime);
    SendAnswer(false);
}

void CAtlEditor::_AtlEditResponse(const CAtlEditResponse& answer)
{
    if (m_pCurrentMsg == nullptr) {
        return;
    }
    m_pCommandSender->New(AC_ANSWER, m_tCdCo, AtlEditorKeyword::AtlEdit, answer.atlId, answer.cd, answer.co,
                          answer.reg);
    SendAnswer(false);
}

bool CAtlEditor::_Subscribe(std::uint8_t* address, int length)
{
    // A larger buffer is accepted, with its first four bytes written; on false it is left as it
    // was.
    if (m_pCurrentMsg == nullptr || address == nullptr || length < static_cast<int>(kAddressLength)) {
        return false;
    }
    const std::uint32_t sender = m_pCurrentMsg->SenderAddress();
    std::memcpy(address, &sender, kAddressLength);
    return true;
}

bool CAtlEditor::_Feedback(std::uint8_t* address, int length)
{
    // Refused while a request is open, so the mode that Begin set holds until End.
    if (m_pCurrentMsg != nullptr) {
        return false;
    }
    // This is also how feedback is switched off: a null address, or any length but 4, puts the
    // mode back to the requester, and the false is then no failure.
    if (address == nullptr || length != static_cast<int>(kAddressLength)) {
        m_sendMode = SendMode::Requester;
        return false;
    }
    std::memcpy(&m_feedbackAddress, address, kAddressLength);
    m_sendMode = SendMode::Feedback;
    return true;
}

}  // namespace mixer
