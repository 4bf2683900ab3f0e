/*
 * Runs one effect channel of a bank as a message-driven object whose settings are keyword
 * parameters over a block of stored state. Init comes first: it binds the state, builds the
 * parameters, starts the device part and finds the bank's master and the key. A message then goes
 * to the device part or to its keyword's parameter, and an edit may spread to other paths and the
 * gang before it is flagged for feedback. At each field, fieldCalc fills the structures that
 * getPayload exposes and afterwards hands changed sources to the key. Bank and application events
 * adjust aspect ratio and crops.
 */
#include "mixer/video/transform/channel/te_channel_vid_obj.h"

#include "mixer/application/settings/app_set.h"
#include "mixer/base/logging/debug_output.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/events/event_manager.h"
#include "mixer/core/objects/data_base.h"
#include "mixer/storage/state/state_areas.h"
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/keyer/key_interfaces.h"
#include "mixer/video/transform/master/te_master.h"
#include "platform/io/console.h"

#include <cstdio>

namespace mixer {
namespace {

using Kw = TEChannelKeyword;

constexpr std::uint8_t KwNumber(Kw keyword)
{
    return static_cast<std::uint8_t>(keyword);
}

// Both bounds are inclusive and the fan-out of an edit walks every number between them, so the
// path keywords must stay contiguous in the enumeration.
constexpr std::uint8_t kFirstPath = static_cast<std::uint8_t>(TECommonKeyword::LocatePath);
constexpr std::uint8_t kLastPath = static_cast<std::uint8_t>(TECommonKeyword::PostPath);
constexpr std::uint8_t kKeyCoOffset = 127;  // the key of a channel: co + 127, modulo 256

// Keywords in this range belong to CWuvVtrDev: ParseMessage diverts them before it touches the
// parameter table, and KeywordType reports them as no setting of the channel.
bool IsDevice(std::uint8_t keyword)
{
    return keyword >= KwNumber(Kw::FirstDevice) && keyword <= KwNumber(Kw::LastDevice);
}

bool IsLight(std::uint8_t keyword)
{
    return keyword >= KwNumber(Kw::Light1) && keyword <= KwNumber(Kw::Light4);
}

}  // namespace

// The address of this one shared object is the marker for an unused keyword: KeywordType compares
// pointers with it. A second instance would make unused keywords look operational.
CKWParam& CTEChannelVidObj::UnusedParam()
{
    // Stands in every keyword and list entry of a channel without a parameter of its own; never released.
    static CKWParam kUnusedChanKWParam;
    return kUnusedChanKWParam;
}

CTEChannelVidObj::CTEChannelVidObj() : CWuvVtrDev(static_cast<CVideoObject&>(*this), 0)
{
    m_defaultsWhenForwarded = false;
    m_pChanStateData = &m_channelStandIn;
    m_pKeyerData = &m_channelStandIn.keyer;
    m_pChanBuffer = reinterpret_cast<std::uint8_t*>(&m_channelStandIn.view.mBasic);
    m_lastKeyword = static_cast<std::uint8_t>(TEChannelKeyword::Last);
}

CTEChannelVidObj::~CTEChannelVidObj() = default;

// Failures of the state binding or the device part make the result false, but the setup still runs
// to its end, so the channel is wired up and listening in either case.
bool CTEChannelVidObj::Init(_TCmdDestObj cdCo, CVideoState* state)
{
    CVideoObject::Init(cdCo);
    // Without room the channel works on its stand-in, which no restart keeps.
    bool result = BindState(m_pChanStateData, state, cdCo, "TE CHAN");
    m_pStateData = &m_pChanStateData->view;
    m_pKeyerData = &m_pChanStateData->keyer;
    m_pChanBuffer = reinterpret_cast<std::uint8_t*>(&m_pChanStateData->view.mBasic);
    m_pBuffer = m_pChanBuffer;
    m_stateImage = BytesOf(*m_pChanStateData);

    initChannelKWParams();

    // The channel owns the status through m_pVtrState and lends the device part a raw pointer, so
    // the object must not be replaced while the device part uses it.
    m_pVtrState = std::make_unique<TVtrCtlOperational>();
    if (!CWuvVtrDev::Init(m_pVtrState.get(), cdCo)) {
        SYSTEM_ERROR(" TEChannel : CWuvVtrDev failed to init");
        result = false;
    }
    // The timeline level of the channel is always there: run-state reports reach the panels.
    m_pVtrState->connected = 1;
    m_pVtrState->sessionActive = 1;

    // The bank's master, for gangs, the effect version and the transport; created before the levels start.
    mpTEMaster = FindObject<CTEMaster>({cdCo.cd, CTEMaster::kCo});
    // A missing master is reported but does not change the result. SendTapeMotion then returns
    // false and HandSourcesToKey returns early.
    if (mpTEMaster == nullptr) {
        SYSTEM_ERROR("ERROR in CTEChannelVidObj::init mpTEMaster  returned null");
    }
    // The cast performs the wrap: co 1 gives 128, while co 200 gives 327, which becomes 71.
    const auto keyCo = static_cast<std::uint8_t>(cdCo.co + kKeyCoOffset);
    if (CVideoObject* key =
            CDataBase::GetInstance()->GetVideoObject({cdCo.cd, keyCo}).TryAs<CVideoObject>()) {
        mpKeyIfc = static_cast<CKeyTransiIfc*>(key->GetInterface(CKeyTransiIfc::kInterfaceId));
    }
    ASSERT_TEXT(mpKeyIfc != nullptr, "mpKeyIfc != NULL");
    setGangActive(false);

    // The order is top, bottom, left, right, with bottom and left as the negatives of top and
    // right. These symmetric crops hold until application settings arrive in AppSettingsChanged.
    mTEKeyerFrameInfo.mProductionCrop4x3 = {kScreenUnitsClean4X3Top, -kScreenUnitsClean4X3Top,
                                            -kScreenUnitsClean4X3Right, kScreenUnitsClean4X3Right};
    mTEKeyerFrameInfo.mProductionCrop16by9 = {kScreenUnitsClean16X9Top, -kScreenUnitsClean16X9Top,
                                              -kScreenUnitsClean16X9Right, kScreenUnitsClean16X9Right};
    // The bank event is subscribed for this channel's own cd, while the application event is
    // system-wide and is filtered in its handler.
    Listen<&CTEChannelVidObj::MeSettingsChanged>(cdCo.cd, BankEvent::SettingsAnnounced, this);
    Listen<&CTEChannelVidObj::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
    return result;
}

void CTEChannelVidObj::InitApplicationSettings()
{
    // By now the bank knows its format. A restored channel keeps its values: only the limits and defaults
    // take the format, so that a 16:9 bank keeps 16:9 limits after a restart.
    CMeMisc* misc = CDataBase::GetInstance()->GetVideoObject({m_tCdCo.cd, kMeMiscCo}).TryAs<CMeMisc>();
    // A bank whose CMeMisc cannot be found is treated as 4:3.
    AdoptAspect(misc != nullptr && misc->IsFormat16To9() ? kVideoAspect16x9 : kVideoAspect4x3);
}

// Changes the defaults and the parameters' aspect without writing the current perspective value.
// MeSettingsChanged, which handles a change of format while running, does overwrite it.
void CTEChannelVidObj::AdoptAspect(std::int16_t aspect)
{
    mCurrentAspectRatioType = aspect;
    m_aspectState = aspect;
    SetPerspectiveDefault(aspect == kVideoAspect16x9 ? vIZAspect16x9PerspectiveZDefault
                                                     : vIZAspect4x3PerspectiveZDefault);
    const auto format = static_cast<eVideoAspect>(aspect);
    mCropParam->adoptAspectRatioType(format);
    mShadowCropParam->adoptAspectRatioType(format);
    mPageParam->adoptAspectRatioType(format);
}

// Keyword 0, negative numbers, numbers past the table and device keywords give None, as does a
// slot that still holds the shared unused parameter.
Setting CTEChannelVidObj::KeywordType(int keyword) const
{
    if (keyword <= 0 || keyword >= static_cast<int>(m_kwParams.size()) ||
        IsDevice(static_cast<std::uint8_t>(keyword))) {
        return Setting::None;
    }
    return m_kwParams[static_cast<std::size_t>(keyword)] == &UnusedParam() ? Setting::None
                                                                           : Setting::Operational;
}

// The request flags are independent, so one message can actuate, check, report and drive, in that
// order; feedback therefore already shows the value that the same message has set. A parameter
// that cannot finish alone answers with an owner code, and the channel then completes the work by
// keyword.
void CTEChannelVidObj::ParseMessage(CVideoObjectMsg& msg)
{
    if (Traces(4)) {
        DebugPrint("CTEChannelVidObj::ParseMessage() kw=%x", msg.keyword);
    }
    if (IsDevice(msg.keyword)) {
        CWuvVtrDev::ParseMessage(msg);
        return;
    }
    // The table is indexed by keyword, so this bound has to be checked before ParamOf.
    if (msg.keyword >= m_kwParams.size()) {
        ReportUnknownKeyword(msg, "ParseMessage");
        return;
    }
    CKWParam& param = ParamOf(msg.keyword);
    // Kept as a local because msg is passed on by mutable reference several times below, while the
    // later steps still need the keyword that arrived.
    const std::uint8_t keyword = msg.keyword;
    if (IsActuated(msg)) {
        if (Traces(2)) {
            DebugPrint(" actuate: kw=0x%x \n", keyword);
        }
        OnChannelActuated(msg, param.actuate(msg));
    }
    if (msg.bfd.check) {
        if (Traces(4)) {
            DebugPrint(" check: kw=0x%x \n", keyword);
        }
        // Once set, the request stays set for later messages too; nothing in this method clears
        // it. A check of stored data does not raise it.
        m_clearRequested = m_clearRequested || (msg.bfd.andInit && !msg.bfd.checkStored);
        if (param.check(msg) == KWP_OWNER_HANDLER) {
            if (keyword == KwNumber(Kw::KeyerFrame)) {
                checkKeyerFrameParams(msg);
            } else if (IsLight(keyword)) {
                checkLightParams(msg);
            } else if (keyword == static_cast<std::uint8_t>(TECommonKeyword::Source3D)) {
                check3DSourceParams(msg);
            } else if (keyword == static_cast<std::uint8_t>(TECommonKeyword::Target3D)) {
                check3DTargetParams(msg);
            }
        }
    }
    if (msg.AnyFeedback()) {
        if (Traces(2)) {
            DebugPrint(" feedback: CD=0x%x, C0=0x%x, kw=0x%x \n", msg.tCdCo.cd, msg.tCdCo.co, keyword);
        }
        _TCmdDestObj own = m_tCdCo;
        const int answer = param.feedback(msg, own);
        if (answer == KWP_OWNER_HANDLER) {
            if (keyword == KwNumber(Kw::KeyerFrame)) {
                feedbackKeyerFrameParams(msg);
            } else if (IsLight(keyword)) {
                feedbackLightParams(msg);
            } else if (keyword == static_cast<std::uint8_t>(TECommonKeyword::Source3D)) {
                feedback3DSourceParams(msg);
            } else if (keyword == static_cast<std::uint8_t>(TECommonKeyword::Target3D)) {
                feedback3DTargetParams(msg);
            }
        } else if (answer == KWP_OWNER_OPERATION && keyword == 0) {
            WholeState(msg);
        }
    }
    if (msg.bfd.drive) {
        if (Traces(4)) {
            DebugPrint(" drive: kw=0x%x \n", keyword);
        }
        if (param.drive(msg) == KWP_OWNER_HANDLER) {
            WholeState(msg);
        }
    }
}

// Finishes an edit in a fixed order: first the part that the parameter left to its owner, then the
// other paths of this channel, then the gang, and last the feedback flag.
void CTEChannelVidObj::OnChannelActuated(CVideoObjectMsg& msg, int answer)
{
    const std::uint8_t keyword = msg.keyword;
    if (answer == KWP_OWNER_HANDLER) {
        if (keyword == static_cast<std::uint8_t>(TECommonKeyword::Source3D)) {
            actuate3DSourceParams(msg);
        } else if (keyword == static_cast<std::uint8_t>(TECommonKeyword::Target3D)) {
            actuate3DTargetParams(msg);
        } else if (keyword == KwNumber(Kw::KeyerFrame)) {
            actuateKeyerFrameParams(msg);
        } else if (IsLight(keyword)) {
            actuateLightParams(msg);
        }
    } else if (answer == KWP_OWNER_OPERATION) {
        if (keyword == 0) {
            WholeState(msg);
        } else if (keyword == static_cast<std::uint8_t>(TECommonKeyword::SetDefaults)) {
            // The parameter has already taken the mode from the message, so the mode is read back
            // from it here.
            setDefaults(static_cast<eTESetDefaultMode>(static_cast<int>(*mSetDefaultsParam)));
        } else if (keyword >= static_cast<std::uint8_t>(TECommonKeyword::SpinXSourcePath) &&
                   keyword <= static_cast<std::uint8_t>(TECommonKeyword::SpinZTargetPath) &&
                   m_bApplyEditToAllXFormPaths == 0) {
            // With every path asked the fan-out below reaches the group: a step must land only once.
            if (Traces(2)) {
                DebugPrint("\n SpinX Gang actuate with KW %d ", keyword);
            }
            processSpinPathGang(msg);
        }
    }
    // This runs whatever the parameter answered; the called method itself ignores keywords that
    // are not paths.
    if (m_bApplyEditToAllXFormPaths != 0) {
        processApplyEditToAllXFormPaths(msg);
    }
    // The priority orders the channels: it is each channel's own.
    if (keyword != KwNumber(Kw::ChannelPriority)) {
        processGangEdits(msg);
    }
    setFeedbackBit(keyword);
}

// Applies an edit that was forwarded to this channel. For the channel's own keywords it does not
// call processGangEdits, so such an edit goes no further and two ganged channels cannot send it
// back and forth.
void CTEChannelVidObj::parseForwardedMessage(CVideoObjectMsg& msg)
{
    if (Traces(1)) {
        DebugPrint("CTEChannelVidObj::parseForwardedMessage() ");
    }
    if (msg.keyword >= m_kwParams.size()) {
        ReportUnknownKeyword(msg, "parseForwardedMessage");
        return;
    }
    // Keywords up to the last common one are handled entirely by the base class; what follows
    // concerns the channel's own keywords, and of those just the actuate request.
    if (msg.keyword <= static_cast<std::uint8_t>(TECommonKeyword::Last)) {
        CTECommonVidObj::parseForwardedMessage(msg);
        return;
    }
    if (!msg.bfd.actuate) {
        return;
    }
    if (ParamOf(msg.keyword).actuate(msg) == KWP_OWNER_HANDLER) {
        if (msg.keyword == KwNumber(Kw::KeyerFrame)) {
            actuateKeyerFrameParams(msg);
        } else if (IsLight(msg.keyword)) {
            actuateLightParams(msg);
        }
    }
    // The option is this channel's own, so a forwarded skew or aspect edit can still spread over
    // its paths here.
    if (m_bApplyEditToAllXFormPaths != 0) {
        processApplyEditToAllXFormPaths(msg);
    }
    setFeedbackBit(msg.keyword);
}

// Repeats one path edit on all the other paths. An edit of SkewPath, for example, reaches
// AspectPath and then every path from kFirstPath to kLastPath. The path that was edited is left
// out because its caller has already actuated it, and a relative step would otherwise land twice.
void CTEChannelVidObj::processApplyEditToAllXFormPaths(CVideoObjectMsg& msg)
{
    if (Traces(2)) {
        DebugPrint("\n ApplyEditToAllXFormPaths\n");
    }
    // Reads and answers carry no edit to spread, so they are reported as an error and dropped
    // before any path is touched.
    if (msg.argumentClass == AC_READ || msg.argumentClass == AC_ANSWER) {
        SYSTEM_ERROR("CTEChannelVidObj processApplyEditToAllXFormPaths called w AC_ANSWER or AC_READ");
        return;
    }
    const std::uint8_t keyword = msg.keyword;
    const bool channelPath = keyword == KwNumber(Kw::SkewPath) || keyword == KwNumber(Kw::AspectPath);
    if ((keyword < kFirstPath || keyword > kLastPath) && !channelPath) {
        return;
    }
    for (const Kw path : {Kw::SkewPath, Kw::AspectPath}) {
        if (keyword != KwNumber(path)) {
            // The message still carries the keyword of the original edit while another path's
            // parameter processes it, and the answer is not used.
            ParamOf(KwNumber(path)).actuate(msg);
            setFeedbackBit(KwNumber(path));
        }
    }
    // The counter has 8 bits, so kLastPath must stay below 255 for the loop to end.
    for (std::uint8_t path = kFirstPath; path <= kLastPath; ++path) {
        if (path != keyword) {
            ParamOf(path).actuate(msg);
            setFeedbackBit(path);
        }
    }
}

// Hands out pointers to members, not copies, so the payload is valid only while this channel lives
// and shows whatever the latest fieldCalc wrote.
void CTEChannelVidObj::getPayload(CTEPayload& payload)
{
    payload.mpChannelTransInfo = &mTransInfo;
    payload.mpFrills = &mTEKeyerFrameInfo;
    payload.mpChannelTERef = &mRefData;
}

// The before step must precede any use of the payload in a field, since it brings the transform
// and frill structures up to date with the parameters. An action other than before or after does
// nothing.
void CTEChannelVidObj::fieldCalc(eFieldCalcAction action)
{
    if (action == kFieldCalcBefore) {
        writeValsToTransInfo();
        writeValsToFrills();
    } else if (action == kFieldCalcAfter) {
        updateSourceTargetParameters();
        HandSourcesToKey();
    }
}

void CTEChannelVidObj::HandSourcesToKey()
{
    // Effects of the fifth version and older leave the key's sources alone.
    if (mpTEMaster == nullptr || mpTEMaster->getCurrentEffectFileVersion() <= vIZ_EFF_FileVer5) {
        return;
    }
    const bool back = isBackNear();
    const std::uint32_t fill = back ? m_pKeyerData->mBackVideoSource : m_pKeyerData->mFrontVideoSource;
    const std::uint32_t key = back ? m_pKeyerData->mBackVideoKey : m_pKeyerData->mFrontVideoKey;
    // A change of either input hands over both. When there is no key interface the remembered
    // inputs stay untouched, so the difference is still there to be handed over once an interface
    // exists.
    if (mpKeyIfc == nullptr || (fill == m_lastFillSource && key == m_lastKeySource)) {
        return;
    }
    mpKeyIfc->SetSources(CVideoInputNumber::FromPacked(fill), CVideoInputNumber::FromPacked(key));
    m_lastFillSource = fill;
    m_lastKeySource = key;
    if (back) {
        setFeedbackBit(KwNumber(Kw::FrontVideoSource));
        setFeedbackBit(KwNumber(Kw::FrontVideoKey));
    } else {
        setFeedbackBit(KwNumber(Kw::BackVideoSource));
        setFeedbackBit(KwNumber(Kw::BackVideoKey));
    }
}

// Gives both ordering values in one call: the stored priority as the result and the depth from the
// reference data through the argument.
std::uint16_t CTEChannelVidObj::getPriorityAndZDepth(float& depth) const
{
    depth = mRefData.mDepth;
    return m_pKeyerData->mChannelPriority;
}

// Each handled mode resets its parameters and flags the matching keyword for feedback. The text in
// applied doubles as the sign that a mode was handled here; it stays null for modes passed to the
// base class or ignored.
void CTEChannelVidObj::setDefaults(eTESetDefaultMode mode)
{
    if (Traces(2)) {
        DebugPrint(" CTEChannelVidObj::setDefaults, mode = 0x%x \n", static_cast<unsigned>(mode));
    }
    const char* applied = nullptr;
    switch (mode) {
    case vIZSetDefaultMode_Geom:
        CTECommonVidObj::setDefaults(mode);
        m_keyerFrameParams[1]->setDefault();
        setFeedbackBit(KwNumber(Kw::KeyerFrame));
        applied = "       applied  to vIZSetDefaultMode_Geom\n";
        break;
    case vIZSetDefaultMode_All:
        CTECommonVidObj::setDefaults(mode);
        // The common keywords were reset by the base class just above, so the loop starts at the
        // channel's first own one. Slots without a parameter hold the shared unused one, so no
        // null check is needed.
        for (int keyword = KwNumber(Kw::CropOn); keyword < kChannelKeywords; ++keyword) {
            const auto k = static_cast<Kw>(keyword);
            // The sources and keys are the key's: they keep their values.
            if (k != Kw::FrontVideoSource && k != Kw::BackVideoSource && k != Kw::FrontVideoKey &&
                k != Kw::BackVideoKey) {
                m_kwParams[static_cast<std::size_t>(keyword)]->setDefault();
            }
        }
        // The keyer frame and the lights are lists of parameters behind a single keyword, so their
        // entries are reset one by one in addition to the table.
        for (CKWParam* param : m_keyerFrameParams) {
            param->setDefault();
        }
        for (const auto& light : m_lightParams) {
            for (const int entry : {1, 2, 3, 6, 9, 12, 15, 17}) {
                light[static_cast<std::size_t>(entry)]->setDefault();
            }
        }
        m_pChanStateData->advanced.ClearReserved();
        // Keyword 0 is answered with the whole state, so one flag covers everything that was
        // reset.
        setFeedbackBit(0);
        applied = "       applied  to ALL\n";
        break;
    case vIZSetDefaultMode_Skew:
        // Entry 1 of the keyer frame is the skew and is also reset by the geometry mode; the
        // aspect in entry 3 is not.
        m_keyerFrameParams[1]->setDefault();
        setFeedbackBit(KwNumber(Kw::KeyerFrame));
        applied = "       applied  to vIZSetDefaultMode_Skew\n";
        break;
    case vIZSetDefaultMode_Aspect:
        m_keyerFrameParams[3]->setDefault();
        setFeedbackBit(KwNumber(Kw::KeyerFrame));
        applied = "       applied  to vIZSetDefaultMode_Aspect\n";
        break;
    case vIZSetDefaultMode_DropShadow:
        ParamOf(KwNumber(Kw::ShadowOffset)).setDefault();
        setFeedbackBit(KwNumber(Kw::ShadowOffset));
        applied = "       applied  to vIZSetDefaultMode_DropShadow\n";
        break;
    case vIZSetDefaultMode_DropShadowColor:
        ParamOf(KwNumber(Kw::ShadowColor)).setDefault();
        setFeedbackBit(KwNumber(Kw::ShadowColor));
        applied = "       applied  to vIZSetDefaultMode_DropShadowColor\n";
        break;
    default:
        // The remaining modes from 0 to vIZSetDefaultMode_PostLocate belong to the base class.
        // Values outside that range change nothing.
        if (mode >= 0 && mode <= vIZSetDefaultMode_PostLocate) {
            CTECommonVidObj::setDefaults(mode);
        }
        break;
    }
    if (applied != nullptr && Traces(2)) {
        DebugPrint("%s", applied);
    }
}

// Acts only when the bank's format differs from the aspect held by the channel. An announcement
// about some other setting therefore returns early and does not overwrite a perspective that has
// been adjusted.
void CTEChannelVidObj::MeSettingsChanged()
{
    CMeMisc* misc = CDataBase::GetInstance()->GetEntryVideoObject({m_tCdCo.cd, kMeMiscCo}).TryAs<CMeMisc>();
    if (misc == nullptr) {
        SYSTEM_ERROR("MeMisc not found");
        return;
    }
    const bool format16To9 = misc->IsFormat16To9();
    float z = 0.0F;
    // With 4:3 held and a 16:9 bank this branch is taken; the next announcement finds 16:9 on both
    // sides and falls through to the return.
    if (format16To9 && mCurrentAspectRatioType != kVideoAspect16x9) {
        mCurrentAspectRatioType = kVideoAspect16x9;
        z = vIZAspect16x9PerspectiveZDefault;
    } else if (!format16To9 && mCurrentAspectRatioType == kVideoAspect16x9) {
        mCurrentAspectRatioType = kVideoAspect4x3;
        z = vIZAspect4x3PerspectiveZDefault;
    } else {
        return;
    }
    m_aspectState = mCurrentAspectRatioType;
    // The current value is replaced along with the default, so the picture takes the perspective
    // of the new format at once and a later reset gives the same value.
    m_pStateData->mBasic.mPerspective[2] = z;
    SetPerspectiveDefault(z);
    const auto format = static_cast<eVideoAspect>(mCurrentAspectRatioType);
    mCropParam->setAspectRatioType(format);
    // The crop is reported as part of the keyer frame, which is why that keyword is flagged here,
    // while the shadow crop and the page turn have their own.
    setFeedbackBit(KwNumber(Kw::KeyerFrame));
    mShadowCropParam->setAspectRatioType(format);
    setFeedbackBit(KwNumber(Kw::ShadowCrop));
    mPageParam->setAspectRatioType(format);
    setFeedbackBit(KwNumber(Kw::PageTurnRadius));
}

void CTEChannelVidObj::AppSettingsChanged(int application, const TAppSet* settings, _TCmdDestObj /*target*/)
{
    if (Traces(2)) {
        DebugPrint(" CTEChannelVidObj::AppSettingsChanged \n");
    }
    // The event reaches the channels of every application, so settings meant for another one are
    // ignored, as is a null pointer.
    if (settings == nullptr || application != GetApplication()) {
        return;
    }
    const TProductionCrop& crop4x3 = settings->ProductionCrop4To3;
    const TProductionCrop& crop16x9 = settings->ProductionCrop16To9;
    // These structures take top, bottom, left, right, whereas the limit vectors below take right,
    // left, top, bottom. Swapping the two orders would still compile.
    mTEKeyerFrameInfo.mProductionCrop4x3 = {crop4x3.Top, crop4x3.Bottom, crop4x3.Left, crop4x3.Right};
    mTEKeyerFrameInfo.mProductionCrop16by9 = {crop16x9.Top, crop16x9.Bottom, crop16x9.Left, crop16x9.Right};
    const CVectorF4 limits4x3(crop4x3.Right.Get(), crop4x3.Left.Get(), crop4x3.Top.Get(),
                              crop4x3.Bottom.Get());
    const CVectorF4 limits16x9(crop16x9.Right.Get(), crop16x9.Left.Get(), crop16x9.Top.Get(),
                               crop16x9.Bottom.Get());
    // Limits for both formats are loaded whatever the current one is, so a later change of format
    // finds its limits in place.
    mCropParam->setLimits(kVideoAspect4x3, limits4x3);
    mShadowCropParam->setLimits(kVideoAspect4x3, limits4x3);
    mCropParam->setLimits(kVideoAspect16x9, limits16x9);
    mShadowCropParam->setLimits(kVideoAspect16x9, limits16x9);
}

// The channel writes nothing to the block and returns 0, as RecallExtra does without reading its
// source.
int CTEChannelVidObj::SaveExtra(Block /*dst*/)
{
    if (Traces(3)) {
        DebugPrint("\nCTEChannelVidObj::SaveExtra");
    }
    return 0;
}

int CTEChannelVidObj::RecallExtra(ByteSpan /*src*/, std::uint16_t /*options*/)
{
    if (Traces(3)) {
        DebugPrint("\nCTEChannelVidObj::RecallExtra");
    }
    return 0;
}

// Each cast selects the matching base part, whose address can differ from that of the channel. A
// caller must turn the pointer back into exactly the interface type it asked for, as Init does
// with the key's interface. Unknown numbers give null.
void* CTEChannelVidObj::GetInterface(int number)
{
    if (Traces(4)) {
        DebugPrint("CTEChannelVidObj::GetInterface called");
    }
    switch (number) {
    case CVovVtrIfc::kInterfaceId:
        return static_cast<CVovVtrIfc*>(this);
    case CVovKeyIfc::kInterfaceId:
        return static_cast<CVovKeyIfc*>(this);
    default:
        return nullptr;
    }
}

bool CTEChannelVidObj::OnShowState()
{
    os::printf("\n*** TE CHANNEL ***");
    os::printf("\n         ********CWuvVtrDev::OnShowState()********");
    CWuvVtrDev::OnShowState();
    os::printf("\n\n********CTEChannelVidObj::OnShowState()********");
    m_pChanStateData->view.dump();
    m_pKeyerData->dump();
    m_pChanStateData->advanced.dump();
    const CTEProductionCrop& c43 = mTEKeyerFrameInfo.mProductionCrop4x3;
    const CTEProductionCrop& c169 = mTEKeyerFrameInfo.mProductionCrop16by9;
    os::printf("\n Production Crops\n");
    os::printf("mCurrentAspectRatioType = %d\n", mCurrentAspectRatioType);
    os::printf("mTEKeyerFrameInfo.mProductionCrop4x3.mLeft=   %g\n", double{c43.mLeft});
    os::printf("mTEKeyerFrameInfo.mProductionCrop4x3.mRight=  %g\n", double{c43.mRight});
    os::printf("mTEKeyerFrameInfo.mProductionCrop4x3.mTop=    %g\n", double{c43.mTop});
    os::printf("mTEKeyerFrameInfo.mProductionCrop4x3.mBottom= %g\n", double{c43.mBottom});
    os::printf("mTEKeyerFrameInfo.mProductionCrop16by9.mLeft=  %g\n", double{c169.mLeft});
    os::printf("mTEKeyerFrameInfo.mProductionCrop16by9.mRight= %g\n", double{c169.mRight});
    os::printf("mTEKeyerFrameInfo.mProductionCrop16by9.mTop=   %g\n", double{c169.mTop});
    os::printf("mTEKeyerFrameInfo.mProductionCrop16by9.mBottom=%g\n", double{c169.mBottom});
    os::printf("\n isBackNear == %d\n", isBackNear() ? 1 : 0);
    os::printf(" m_bApplyEditToAllXFormPaths == %d\n", int{m_bApplyEditToAllXFormPaths});
    os::printf("\nOutputRecur strobe Event counter = %u\n", unsigned{mStrobeTypeParam->StrobeCounter()});
    os::printf("OutputRecur  mbORLoopReset = %d\n", int{m_pChanStateData->advanced.mbORLoopReset});
    os::printf("OutputRecur resetLoop KeyframeEvent counter = %u\n",
               unsigned{mLoopResetParam->EventCounter()});
    os::printf("OutputRecur resetLoop onAKeyframe = %d\n", mLoopResetParam->OnAKeyframe() ? 1 : 0);
    os::printf("\nOutputRecur mbORMatteRainbowModeTriggered= %d\n", mbORMatteRainbowModeTriggered ? 1 : 0);
    return true;
}

}  // namespace mixer
