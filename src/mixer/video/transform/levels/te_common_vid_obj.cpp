/*
 * Serves a transform level's keywords by handing each message to the parameter bound to that
 * keyword and then doing in the owner what the parameter's answer leaves to it. Init must come
 * first: it chooses the record and fills the keyword and binding tables that the message and
 * timeline calls work through. A setting passes from ParseMessage to OnActuated, which fans it out
 * over the paths and lets the master hand it to the gang; other members take it in
 * parseForwardedMessage. Timelines walk the bindings by index, and fieldCalc moves values between
 * the record and the calculation's records.
 */
#include "mixer/video/transform/levels/te_common_vid_obj.h"

#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/transform/master/te_master.h"
#include "platform/io/console.h"

#include <cstdio>

namespace mixer {
namespace {

// Stands in every keyword without a parameter of its own: its operations say so on the console.
CKWParam kUnusedKWParam;
const CTLLevelBindData kUnusedBindData{};

// The loops below step through these ranges by number, so the ten path keywords must stay
// contiguous, 4 to 13, with the source spins 6 to 8 directly ahead of the target spins 9 to 11.
constexpr std::uint8_t kFirstPath = static_cast<std::uint8_t>(TECommonKeyword::LocatePath);
constexpr std::uint8_t kLastPath = static_cast<std::uint8_t>(TECommonKeyword::PostPath);
constexpr std::uint8_t kFirstSpinPath = static_cast<std::uint8_t>(TECommonKeyword::SpinXSourcePath);
constexpr std::uint8_t kLastSpinPath = static_cast<std::uint8_t>(TECommonKeyword::SpinZTargetPath);

}  // namespace

CTECommonVidObj::CTECommonVidObj()
{
    m_pStateData = &m_standIn;
    m_pBuffer = reinterpret_cast<std::uint8_t*>(&m_standIn.mBasic);
    // The parameters have no keyword table: without this the feedback pass would drop every mark.
    m_lastKeyword = static_cast<std::uint8_t>(TECommonKeyword::Last);
}

CTECommonVidObj::~CTECommonVidObj() = default;

bool CTECommonVidObj::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    // Without room the level works on its stand-in, which no restart keeps.
    const bool stored = BindState(m_pStateData, state, cdCo, "TE");
    if (!stored) {
        SYSTEM_ERROR("State allocation error");
    }
    m_pBuffer = reinterpret_cast<std::uint8_t*>(&m_pStateData->mBasic);
    m_stateImage = BytesOf(*m_pStateData);
    Listen<&CTECommonVidObj::MeSettingsChanged>(cdCo.cd, BankEvent::SettingsAnnounced, this);

    // Filling the table with the placeholder lets ParamOf dereference an entry without a null
    // test.
    m_kwParams.assign(kKeywords, &kUnusedKWParam);
    m_bindData.assign(kBindings, kUnusedBindData);
    auto* snapshot = Make<CKWParamSnapshot>(m_pBuffer, static_cast<std::int16_t>(sizeof(CTEBasicData)));
    snapshot->SetAfterCopy([this] { CheckExtraKeywords(false); });
    // Keyword 0 goes in before initKWParams, which copies it into binding 0; the other way round
    // the binding would hold the placeholder.
    m_kwParams[0] = snapshot;
    initKWParams();
    return stored;
}

void CTECommonVidObj::InitApplicationSettings()
{
    // By now the bank knows its format. A restored 16:9 level keeps the perspective it has; only its default
    // follows, so that the next format event finds nothing to change.
    CMeMisc* misc = CDataBase::GetInstance()->GetVideoObject({m_tCdCo.cd, kMeMiscCo}).TryAs<CMeMisc>();
    if (misc != nullptr && misc->IsFormat16To9() && m_aspectState != kVideoAspect16x9) {
        m_aspectState = kVideoAspect16x9;
        SetPerspectiveDefault(vIZAspect16x9PerspectiveZDefault);
    }
}

void CTECommonVidObj::SetPerspectiveDefault(float z)
{
    CVectorF3 def = mPerspectiveParam->Default();
    def[2] = z;
    mPerspectiveParam->SetDefault(def);
}

// Compares by address with the shared placeholder: after initKWParams 15 answers None and 16
// Operational. Keyword 0 answers None although it has a parameter, and before Init the empty table
// makes every keyword None.
Setting CTECommonVidObj::KeywordType(int keyword) const
{
    if (keyword <= 0 || keyword >= static_cast<int>(m_kwParams.size())) {
        return Setting::None;
    }
    return m_kwParams[static_cast<std::size_t>(keyword)] == &kUnusedKWParam ? Setting::None
                                                                            : Setting::Operational;
}

bool CTECommonVidObj::IsActuated(const CVideoObjectMsg& msg) const
{
    // This program is the frame: answers are never taken as settings.
    return msg.bfd.actuate && msg.argumentClass != AC_READ && msg.argumentClass != AC_ANSWER;
}

void CTECommonVidObj::ReportUnknownKeyword(const CVideoObjectMsg& msg, const char* operation) const
{
    SYSTEM_ERROR("   SYSTEM_ERROR in %s", operation);
    os::printf("Keyword not supported %s \n  ...CD=0x%x CO=0x%x KW=0x%x\n", GetName(), m_tCdCo.cd, m_tCdCo.co,
               msg.keyword);
}

void CTECommonVidObj::WholeState(CVideoObjectMsg& msg)
{
    if (Traces(2)) {
        DebugPrint("%s", WholeStateTrace());
    }
    // The image is the whole record, user view included, whereas the snapshot parameter made in
    // Init covers only the CTEBasicData part.
    KwNull(msg, m_stateImage);
}

// One message can ask for several stages. They run as actuate, check, feedback, drive, so the
// feedback comes after the same message's setting and check.
void CTECommonVidObj::ParseMessage(CVideoObjectMsg& msg)
{
    if (Traces(3)) {
        DebugPrint("CTECommonVidObj::ParseMessage() ");
    }
    // ParamOf indexes without a bounds test, so this guards it; before Init the table is empty and
    // each keyword is refused.
    if (msg.keyword >= m_kwParams.size()) {
        ReportUnknownKeyword(msg, "ParseMessage");
        return;
    }
    CKWParam& param = ParamOf(msg.keyword);
    const auto keyword = static_cast<TECommonKeyword>(msg.keyword);
    if (IsActuated(msg)) {
        if (Traces(2)) {
            DebugPrint(" actuate: kw=0x%x \n", msg.keyword);
        }
        OnActuated(msg, param.actuate(msg));
    }
    if (msg.bfd.check) {
        if (Traces(4)) {
            DebugPrint(" check: kw=0x%x \n", msg.keyword);
        }
        // Gathers over many keyword messages until CheckStateDataConsistence uses it. A check with
        // checkStored set does not count as a request.
        m_clearRequested = m_clearRequested || (msg.bfd.andInit && !msg.bfd.checkStored);
        if (param.check(msg) == KWP_OWNER_HANDLER) {
            if (keyword == TECommonKeyword::Source3D) {
                check3DSourceParams(msg);
            } else if (keyword == TECommonKeyword::Target3D) {
                check3DTargetParams(msg);
            }
        }
    }
    if (msg.AnyFeedback()) {
        if (Traces(2)) {
            DebugPrint(" feedback: kw=0x%x \n", msg.keyword);
        }
        _TCmdDestObj own = m_tCdCo;
        const int answer = param.feedback(msg, own);
        if (answer == KWP_OWNER_HANDLER && keyword == TECommonKeyword::Source3D) {
            feedback3DSourceParams(msg);
        } else if (answer == KWP_OWNER_HANDLER && keyword == TECommonKeyword::Target3D) {
            feedback3DTargetParams(msg);
        } else if (answer == KWP_OWNER_OPERATION && keyword == TECommonKeyword::Snapshot) {
            WholeState(msg);
        }
        // The defaults of keyword 16 apply when the setting arrives: a feedback pass, a panel's read among
        // them, must not wipe the level's geometry.
    }
    if (msg.bfd.drive) {
        if (Traces(4)) {
            DebugPrint(" drive: kw=0x%x \n", msg.keyword);
        }
        if (param.drive(msg) == KWP_OWNER_HANDLER) {
            WholeState(msg);
        }
    }
}

// Runs after the parameter has handled the message; the answer says what is left to the owner. The
// gang forwarding and the feedback mark follow whatever the answer, even when nothing was left to
// do.
void CTECommonVidObj::OnActuated(CVideoObjectMsg& msg, int answer)
{
    const auto keyword = static_cast<TECommonKeyword>(msg.keyword);
    if (answer == KWP_OWNER_HANDLER) {
        if (keyword == TECommonKeyword::Source3D) {
            actuate3DSourceParams(msg);
        } else if (keyword == TECommonKeyword::Target3D) {
            actuate3DTargetParams(msg);
        }
    } else if (answer == KWP_OWNER_OPERATION) {
        if (keyword == TECommonKeyword::Snapshot) {
            WholeState(msg);
        } else if (keyword == TECommonKeyword::SetDefaults) {
            setDefaults(static_cast<eTESetDefaultMode>(static_cast<int>(*mSetDefaultsParam)));
        } else if (msg.keyword >= kFirstSpinPath && msg.keyword <= kLastSpinPath &&
                   m_bApplyEditToAllXFormPaths == 0) {
            // With every path asked the fan-out below reaches the group: a step must land only once.
            if (Traces(2)) {
                DebugPrint("\n SpinX Gang actuate with KW %d ", msg.keyword);
            }
            processSpinPathGang(msg);
        }
    }
    if (m_bApplyEditToAllXFormPaths != 0) {
        processApplyEditToAllXFormPaths(msg);
    }
    processGangEdits(msg);
    setFeedbackBit(msg.keyword);
}

// Takes an edit that the master hands on from another member. Unlike OnActuated it does not call
// processGangEdits, so the edit is not sent round the gang again.
void CTECommonVidObj::parseForwardedMessage(CVideoObjectMsg& msg)
{
    if (Traces(1)) {
        DebugPrint("CTECommonVidObj::parseForwardedMessage() ");
    }
    if (msg.keyword > static_cast<std::uint8_t>(TECommonKeyword::Last)) {
        ReportUnknownKeyword(msg, "parseForwardedMessage");
        return;
    }
    if (!msg.bfd.actuate) {
        return;
    }
    const int answer = ParamOf(msg.keyword).actuate(msg);
    const auto keyword = static_cast<TECommonKeyword>(msg.keyword);
    if (answer == KWP_OWNER_HANDLER && keyword == TECommonKeyword::Source3D) {
        actuate3DSourceParams(msg);
    } else if (answer == KWP_OWNER_HANDLER && keyword == TECommonKeyword::Target3D) {
        actuate3DTargetParams(msg);
    } else if (answer == KWP_OWNER_OPERATION && keyword == TECommonKeyword::SetDefaults &&
               m_defaultsWhenForwarded) {
        // The other levels of the gang take the defaults as the edit reaches them, not at a feedback pass.
        setDefaults(static_cast<eTESetDefaultMode>(static_cast<int>(*mSetDefaultsParam)));
    } else if (answer == KWP_OWNER_OPERATION && msg.keyword >= kFirstSpinPath &&
               msg.keyword <= kLastSpinPath && m_bApplyEditToAllXFormPaths == 0) {
        // An edit of a whole spin group reaches the group here too, or the members of the gang would part.
        processSpinPathGang(msg);
    }
    setFeedbackBit(msg.keyword);
    if (m_bApplyEditToAllXFormPaths != 0) {
        processApplyEditToAllXFormPaths(msg);
    }
}

void CTECommonVidObj::processGangEdits(CVideoObjectMsg& msg)
{
    if (msg.argumentClass == AC_ANSWER || msg.argumentClass == AC_READ) {
        SYSTEM_ERROR("processGangEdits called with an answer or a read");
        return;
    }
    if (!m_bGangActive) {
        return;
    }
    // The master hands the edit to the other members of the gang.
    if (CTEMaster* master = FindObject<CTEMaster>({m_tCdCo.cd, CTEMaster::kCo})) {
        // A copy goes out because ParseMessage still uses msg for its later stages. Without a
        // master in the bank the edit stays on this level.
        CVideoObjectMsg forwarded = msg;
        master->forwardGangMessage(forwarded);
    }
}

void CTECommonVidObj::processApplyEditToAllXFormPaths(CVideoObjectMsg& msg)
{
    if (Traces(2)) {
        DebugPrint("\n ApplyEditToAllXFormPaths\n");
    }
    if (msg.argumentClass == AC_ANSWER || msg.argumentClass == AC_READ) {
        SYSTEM_ERROR("processApplyEditToAllXFormPaths called with an answer or a read");
        return;
    }
    if (msg.keyword < kFirstPath || msg.keyword > kLastPath) {
        return;
    }
    for (std::uint8_t path = kFirstPath; path <= kLastPath; ++path) {
        if (path == msg.keyword) {
            continue;
        }
        if (Traces(2)) {
            DebugPrint(" actuate: kw=0x%x \n", path);
        }
        // The message keeps its original keyword; each path parameter was given its own number in
        // initKWParams. An edit of 5 reaches 4 and 6 to 13. The answers are dropped, so a spin
        // path reached here does not start its group as well.
        ParamOf(path).actuate(msg);
        setFeedbackBit(path);
    }
}

void CTECommonVidObj::processSpinPathGang(CVideoObjectMsg& msg)
{
    if (msg.keyword < kFirstSpinPath || msg.keyword > kLastSpinPath) {
        os::printf("Error, invalid keyword in CTECommonVidObj::processSpinPathGang =%d\n", msg.keyword);
        return;
    }
    // The three axes of the source spin, or of the target spin.
    const std::uint8_t first = msg.keyword < kFirstSpinPath + 3 ? kFirstSpinPath : kFirstSpinPath + 3;
    // Keyword 10 gives first = 9, so 9 and 11 are actuated and 10, already done by the caller, is
    // passed over.
    for (std::uint8_t path = first; path < first + 3; ++path) {
        if (path == msg.keyword) {
            continue;
        }
        ParamOf(path).actuate(msg);
        setFeedbackBit(path);
    }
}

int CTECommonVidObj::getFirstBinding(CTLDataID& id, eTLBindDataType& type, CKWParam*& value)
{
    type = eTLBindDataType::kTLSnapshotType;
    id.setKW(0);
    id.setINDX(0);
    value = m_kwParams.empty() ? nullptr : m_kwParams[0];
    m_bindingCount = 0;
    return 0;
}

// Walks the bindings: pass the index last returned to get the next. From 0 the walk runs to 11,
// then gives -2 and leaves the outputs untouched.
int CTECommonVidObj::getNextBinding(CTLDataID& id, eTLBindDataType& type, std::int16_t last, CKWParam*& value,
                                    CKWParam*& path)
{
    // The sum is an int, so last = 32767 gives 32768 and fails the range test instead of wrapping.
    const int next = last + 1;
    // A negative index from a timeline file would read before the table.
    if (next < 0 || next >= static_cast<int>(m_bindData.size())) {
        return -2;
    }
    m_bindingCount = static_cast<std::int16_t>(next);
    const CTLLevelBindData& binding = m_bindData[static_cast<std::size_t>(next)];
    id.setKW(binding.keyword);
    id.setINDX(binding.index);
    type = binding.type;
    value = binding.value;
    path = binding.path;
    return next;
}

int CTECommonVidObj::getBindIndexForFileLoad(std::int16_t index)
{
    if (index < 0) {
        return -2;
    }
    CTLDataID id;
    eTLBindDataType type{};
    CKWParam* value = nullptr;
    CKWParam* path = nullptr;
    // Going one back makes getNextBinding land on index itself: 5 returns 5, 0 returns 0, 12
    // returns -2. The local outputs are discarded, yet m_bindingCount moves.
    return getNextBinding(id, type, static_cast<std::int16_t>(index - 1), value, path);
}

void CTECommonVidObj::getPayload(CTEPayload& payload)
{
    // Pointers into this object, not copies: they hold only while the level exists, and they show
    // each later write.
    payload.mpGlobalTransInfo = &mTransInfo;
    payload.mpGlobalTERef = &mRefData;
}

// The calculation reads through the pointers from getPayload, so without the call ahead of it, it
// would work on the values of an earlier field.
void CTECommonVidObj::fieldCalc(eFieldCalcAction action)
{
    if (action == kFieldCalcBefore) {
        writeValsToTransInfo();
    } else if (action == kFieldCalcAfter) {
        updateSourceTargetParameters();
    }
}

bool CTECommonVidObj::CheckStateDataConsistence(bool correct)
{
    // Only a clear noted in ParseMessage leads to the defaults here; when correct is false the
    // request is dropped, not kept for a later pass.
    if (correct && m_clearRequested) {
        setDefaults(vIZSetDefaultMode_All);
    }
    m_clearRequested = false;
    return true;
}

bool CTECommonVidObj::OnShowState()
{
    os::printf("\n\n********CTECommonVidObj::OnShowState()********");
    m_pStateData->dump();
    os::printf("\n m_bApplyEditToAllXFormPaths == %d\n", int{m_bApplyEditToAllXFormPaths});
    return true;
}

}  // namespace mixer
