#include "mixer/video/transition/resources/resource_handler.h"

#include "mixer/base/logging/error_box.h"
#include "mixer/system/system.h"
#include "mixer/video/bank/me_misc.h"
#include "mixer/video/transition/resources/resource_dve.h"

namespace mixer {
namespace {

template <typename Result, typename... Args>
Result Ask(const CMeMisc* options, Result (CMeMisc::*getter)(Args...) const,
           std::type_identity_t<Args>... args)
{
    return options != nullptr ? (options->*getter)(args...) : Result{};
}

}  // namespace

bool CResourceHandler::Init(_TCmdDestObj cmdDest)
{
    m_pCResourceDve = CResourceDve::GetInstance();
    m_pCResourceDve->Init();
    m_cmdDest = cmdDest;
    return true;
}

CMeMisc* CResourceHandler::GetMeMiscSource() const
{
    return m_pCResourceDve != nullptr ? m_pCResourceDve->GetMeMiscSource(m_cmdDest.cd) : nullptr;
}

CEffectReceiver* CResourceHandler::GetEffectReceiver(int receiver) const
{
    return m_pCResourceDve != nullptr ? m_pCResourceDve->GetEffectReceiver(receiver, m_cmdDest.cd) : nullptr;
}

CEffectParameter* CResourceHandler::GetVideoParameter(int receiver) const
{
    CEffectReceiver* found = GetEffectReceiver(receiver);
    return found != nullptr ? found->GetEffectParameter(CEffectReceiver::kVideo) : nullptr;
}

CTransiDveIfc* CResourceHandler::GetDveInterface(int receiver) const
{
    const CEffectParameter* parameter = GetVideoParameter(receiver);
    return parameter != nullptr ? parameter->GetObjectIfc() : nullptr;
}

CEffectNumber CResourceHandler::GetEffectGroups() const
{
    CEffectNumber numbers;
    if (const CTransiDveIfc* device = GetDveInterface(GetDveResource())) {
        device->GetGroupArchitecture(&numbers);
    }
    return numbers;
}

void CResourceHandler::SetEffectParameter()
{
    for (int number = RECEIVER_EXT_DVE1; number <= RECEIVER_RAM_RECORDER4; ++number) {
        CEffectReceiver* receiver = GetEffectReceiver(number);
        if (number != RECEIVER_NONE && ASSERT_TEXT(receiver != nullptr, "m_pcEffectReceiver")) {
            receiver->SetEffectParameter(number, m_cmdDest.cd);
        }
    }
}

bool CResourceHandler::IsSelected() const
{
    const int resource = GetDveResource();
    return IsExtDveReceiver(resource) || IsDvxReceiver(resource) || resource == RECEIVER_VOV;
}

bool CResourceHandler::IsFxLooped() const
{
    const int resource = GetDveFxLoop();
    return IsExtDveReceiver(resource) || IsDvxReceiver(resource);
}

bool CResourceHandler::GetResourceWipe(std::uint8_t co) const
{
    const CSystem* pCSystem = CSystem::FindInstance();
    return ASSERT(pCSystem) && pCSystem->GetSysOptionWipe(m_cmdDest.cd, co);
}

bool CResourceHandler::SetDveResource(std::uint8_t receiver)
{
    if (CMeMisc* options = GetMeMiscSource()) {
        options->SetSelectDve(receiver);
    }
    return true;
}

bool CResourceHandler::SetDveFxLoop(std::uint8_t receiver)
{
    if (CMeMisc* options = GetMeMiscSource()) {
        options->SetFxOver(receiver);
    }
    return true;
}

std::uint8_t CResourceHandler::GetDveResource() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetSelectDve);
}

std::uint8_t CResourceHandler::GetDveFxLoop() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetFxOver);
}

std::uint8_t CResourceHandler::GetFxSend() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetFxSend);
}

bool CResourceHandler::IsAutoAuxPreview() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::IsAutoAuxPreview);
}

std::uint8_t CResourceHandler::GetAuxPreviewBus() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetAuxPreviewBus);
}

std::uint8_t CResourceHandler::GetDefaultPreview() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetDefaultPreview);
}

std::uint32_t CResourceHandler::GetVIntervalBlack() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetVIntervalBlackHD);
}

std::uint8_t CResourceHandler::GetPgmConnector() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetPgmConnector);
}

std::uint8_t CResourceHandler::GetReplaceAsync() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetReplaceAsync);
}

std::uint8_t CResourceHandler::GetPermKeyPreviewKeyers() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetPermKeyPreviewKeyers);
}

std::uint8_t CResourceHandler::GetLookAhead() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetLookAhead);
}

std::uint8_t CResourceHandler::GetAutoTransitionAbort() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetAutoTransitionAbort);
}

std::uint8_t CResourceHandler::GetFieldDominace() const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetFieldDominace);
}

std::uint8_t CResourceHandler::GetOutputConfig(EMeOutput output) const
{
    return Ask(GetMeMiscSource(), &CMeMisc::GetOutputConfig, output);
}

std::uint8_t CResourceHandler::GetCleanFeed(int feed) const
{
    if (feed == 0) {
        return Ask(GetMeMiscSource(), &CMeMisc::GetReEntryFeed);
    }
    return feed == 1 ? Ask(GetMeMiscSource(), &CMeMisc::GetCleanFeed2) : 0;
}

}  // namespace mixer
