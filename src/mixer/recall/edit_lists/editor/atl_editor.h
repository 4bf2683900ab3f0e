// The edit-list editor: the object through which panels build and edit edit lists and the track trees of
// the mix descriptions. The command task only queues each request with its sender's address; the editor's
// own task "tAtlEditor" serves the queue, under the video lock one request at a time, answers each to the
// panel that sent it, and after each batch sends the track data that subscribers are owed. So long answers
// and track rebuilds never hold up the other panels' commands.
//
// Lock order: the video lock, then the queue's semaphore, in both tasks.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/recall/edit_lists/editor/atl_edit_msg.h"
#include "mixer/recall/edit_lists/editor/atl_edit_responder.h"
#include "platform/kernel/semaphore.h"
#include "platform/kernel/task.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace mixer {

inline constexpr _TCmdDestObj kAtlEditorAddress{0x50, 0x01};

enum class AtlEditorKeyword : std::uint8_t
{
    Null = 0,
    TrackRequest = 1,
    TrackResponse = 2,  // the answers
    TrackParentRequest = 3,
    TrackOptionsSet = 4,
    TrackNameSet = 5,
    TrackDataRequest = 6,
    TrackData = 7,  // the answers, with or without details
    TrackObjectDetails = 8,
    Error = 10,  // the answers
    AtlEditStart = 16,
    AtlEdit = 17,  // the answers
    AtlEditStop = 18,
    AtlCursorIndex = 19,
    AtlCursorTime = 20,
    AtlCursor = 21,  // the answers
    TrackAddChild = 22,
    TrackDelete = 23,
    TrackMove = 24,
    TrackCopy = 25,
    TrackInsertKeyframe = 26,
    TrackInsertLoop = 27,
    TrackInsertObject = 28,
    TrackInsertClipboard = 29,
    TrackSnapCursor = 30,
    TrackDeleteObject = 31,
    TrackClipRange = 32,
    TrackKeyframeUpdate = 33,
    TrackObjectModify = 34,
    TrackTransitionModify = 35,
    TrackKeyframeModify = 36,
    TrackTransitionModifyRange = 37,
    TrackKeyframeModifyRange = 38,
    AtlTapeMotion = 48,
    AtlTapePreset = 49,
};

class CAtlEditor : public CVideoObject, public CAtlEditResponder
{
public:
    static constexpr int kTaskPriority = 160;
    static constexpr int kTaskStackSize = 10000;
    static constexpr std::uint8_t kLastKeyword = 49;

    CAtlEditor();
    ~CAtlEditor() override;

    const char* GetName() const override { return "ATL_EDITOR"; }
    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    void ParseMessage(CVideoObjectMsg& msg) override;
    std::uint8_t GetLastKeyword() const override { return kLastKeyword; }
    bool OnShowState() override;

    // Queues a copy of the message; always true.
    bool AppendMsgToMsgBuffer(const CVideoObjectMsg& msg);
    // Serves the oldest request; false when there was none.
    bool ProcessNextMsgFromBuffer();
    void ProcessMsg(TAtlEditMsg& request);
    std::size_t QueuedRequests() const { return m_msgBuffer.size(); }

protected:
    void _TrackResponse(const CTrackResponse& answer) override;
    void _AtlError(const CAtlError& answer) override;
    void _TrackDataResponse(const CTrackDataResponseMsg& answer) override;
    void _TrackObjectDetailsResponse(const CTrackDataResponseMsg& answer) override;
    void _AtlCursor(const CAtlCursor& answer) override;
    void _AtlEditResponse(const CAtlEditResponse& answer) override;
    bool _Subscribe(std::uint8_t* address, int length) override;
    bool _Feedback(std::uint8_t* address, int length) override;

private:
    using Request = void (CAtlEditor::*)(TAtlEditMsg&);
    struct RequestRow
    {
        Request handler = nullptr;
        EArgClass argClass = AC_RESERVED;
    };
    static const KeywordTable<CAtlEditor> kwFuncAtlEditor;
    static const std::array<RequestRow, kLastKeyword + 1> funcAtlEditor;

    enum class SendMode : std::uint32_t
    {
        Requester = 0,
        Feedback = 2,  // track data goes to the subscriber being served
    };

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    void KwNull(CVideoObjectMsg& msg);
    void KwProcessMsg(CVideoObjectMsg& msg);

    static void StartAtlEditorTask(CAtlEditor* editor);
    void AtlEditorTask();
    // Serves the requests queued so far, then the subscriptions.
    void ServeBatch();

    // The course that every request handler follows around its own parsing and calls. `serve` gets the
    // request's bytes and answers false when they do not decode.
    template <typename Body>
    void Serve(TAtlEditMsg& request, const char* handler, const char* parser, Body&& serve);
    void Begin(TAtlEditMsg& request);
    void End();
    // The open answer goes to the requester, or in feedback mode to the subscriber.
    void SendAnswer(bool trackData);
    void SendTrackData(AtlEditorKeyword keyword, const CTrackDataResponseMsg& answer, bool details);

    void Null(TAtlEditMsg&) {}
    void Default(TAtlEditMsg&) {}
    void TrackRequest(TAtlEditMsg& request);
    void TrackParentRequest(TAtlEditMsg& request);
    void TrackOptionsSet(TAtlEditMsg& request);
    void TrackNameSet(TAtlEditMsg& request);
    void TrackDataRequest(TAtlEditMsg& request);
    void TrackObjectDetails(TAtlEditMsg& request);
    void AtlEditStart(TAtlEditMsg& request);
    void AtlEditStop(TAtlEditMsg& request);
    void AtlCursorIndex(TAtlEditMsg& request);
    void AtlCursorTime(TAtlEditMsg& request);
    void TrackAddChild(TAtlEditMsg& request);
    void TrackDelete(TAtlEditMsg& request);
    void TrackMove(TAtlEditMsg& request);
    void TrackCopy(TAtlEditMsg& request);
    void TrackInsertKeyframe(TAtlEditMsg& request);
    void TrackInsertLoop(TAtlEditMsg& request);
    void TrackInsertObject(TAtlEditMsg& request);
    void TrackInsertClipboard(TAtlEditMsg& request);
    void TrackSnapCursor(TAtlEditMsg& request);
    void TrackDeleteObject(TAtlEditMsg& request);
    void TrackClipRange(TAtlEditMsg& request);
    void TrackKeyframeUpdate(TAtlEditMsg& request);
    void TrackObjectModify(TAtlEditMsg& request);
    void TrackTransitionModify(TAtlEditMsg& request);
    void TrackKeyframeModify(TAtlEditMsg& request);
    void TrackTransitionModifyRange(TAtlEditMsg& request);
    void TrackKeyframeModifyRange(TAtlEditMsg& request);
    void AtlTapeMotion(TAtlEditMsg& request);
    void AtlTapePreset(TAtlEditMsg& request);

    os::SEM_ID m_semMsgSignal = nullptr;
    os::SEM_ID m_semMsgBuffer = nullptr;
    std::deque<std::unique_ptr<TAtlEditMsg>> m_msgBuffer;
    TAtlEditMsg* m_pCurrentMsg = nullptr;
    std::uint32_t m_feedbackAddress = 0;  // network order
    SendMode m_sendMode = SendMode::Requester;
    os::TASK_ID m_task = os::ERROR;
};

}  // namespace mixer
