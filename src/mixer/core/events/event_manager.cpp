#include "mixer/core/events/event_manager.h"

#include "mixer/base/logging/error_box.h"
#include "platform/io/console.h"

#include <algorithm>
#include <string>

namespace mixer {
namespace {

constexpr int kSystemEvents = 50;
constexpr int kSystemFunctions = 2500;
constexpr int kBankEvents = 32;
constexpr int kBankFunctions = 256;
constexpr std::size_t kNamesPerLine = 6;

std::array<CEventManager*, CEventManager::kManagerCount> m_pTheInstance{};

void DefineEvents(CEventManager& manager, int first, int last)
{
    for (int event = first; event <= last; ++event) {
        manager.DefineEvent(event);
    }
}

template <typename Event>
void DefineEvents(CEventManager& manager, Event first, Event last)
{
    DefineEvents(manager, static_cast<int>(first), static_cast<int>(last));
}

}  // namespace

CEventManager* CEventManager::CreateInstance(unsigned number, int events, int functions)
{
    if (number >= kManagerCount) {
        SYSTEM_ERROR("Create CEventManager failed");
        return nullptr;
    }
    CEventManager*& manager = m_pTheInstance[number];
    if (manager != nullptr) {
        SYSTEM_ERROR("instance always exist");
        return manager;
    }
    manager = new CEventManager(events, functions);
    manager->m_nInstance = static_cast<int>(number);
    return manager;
}

CEventManager* CEventManager::GetInstance(unsigned number)
{
    if (number >= kManagerCount) {
        SYSTEM_ERROR("Illegal instance");
        return nullptr;
    }
    CEventManager* manager = m_pTheInstance[number];
    return manager != nullptr ? manager : CreateInstance(number, kSystemEvents, kSystemFunctions);
}

CEventManager* CEventManager::FindInstance(unsigned number)
{
    return number < kManagerCount ? m_pTheInstance[number] : nullptr;
}

void CEventManager::DeleteInstance(unsigned number)
{
    if (number < kManagerCount) {
        delete std::exchange(m_pTheInstance[number], nullptr);
    }
}

CEventManager::CEventManager(int events, int functions)
    : m_nMaxEvents(events), m_nMaxFunctions(functions), m_events(events + 1)
{
}

CEventManager::Result CEventManager::DefineEvent(int event)
{
    const bool inRange = event >= 1 && event <= m_nMaxEvents;
    if (!inRange || m_events[event].defined) {
        SYSTEM_ERROR("Illegal event");
        return inRange ? AlreadyDefined : Illegal;
    }
    m_events[event].defined = true;
    ++m_nDefinedEvents;
    return Done;
}

CEventManager::Result CEventManager::CheckDefined(int event) const
{
    if (event < 0 || event > m_nMaxEvents) {
        SYSTEM_ERROR("Illegal event");
        return Illegal;
    }
    if (!m_events[event].defined) {
        SYSTEM_ERROR("Undefined event");
        return Undefined;
    }
    return Done;
}

CEventManager::Result CEventManager::CallByEvent(int event, const Listener& listener)
{
    if (const Result refusal = CheckDefined(event); refusal != Done) {
        return refusal;
    }
    if (m_nFunctions >= m_nMaxFunctions) {
        SYSTEM_ERROR("Too many functions");
        os::printf("Too many functions");
        return NoRoom;
    }
    auto& listeners = m_events[event].listeners;
    listeners.insert(listeners.begin(), listener);
    ++m_nFunctions;
    return Done;
}

CEventManager::Result CEventManager::DeleteFunction(int event, const Listener& listener)
{
    if (const Result refusal = CheckDefined(event); refusal != Done) {
        return refusal;
    }
    if (m_nFunctions == 0) {
        SYSTEM_ERROR("No functions");
        return NoRoom;
    }
    auto& listeners = m_events[event].listeners;
    if (const auto found = std::ranges::find(listeners, listener); found != listeners.end()) {
        listeners.erase(found);
        --m_nFunctions;
    }
    return Done;
}

void CEventManager::TriggerEvent(int event, EventArgument a, EventArgument b, EventArgument c)
{
    if (event < 0 || event > m_nMaxEvents) {
        SYSTEM_ERROR("Illegal event");
        return;
    }
    if (!ASSERT_TEXT(m_nCallingDepth <= m_nMaxCallingDepth, "FALSE")) {
        return;
    }
    const EventArguments arguments{a, b, c};
    const auto& listeners = m_events[event].listeners;
    ++m_nCallingDepth;
    // By index, because a listener may change the list.
    for (std::size_t i = 0; i < listeners.size(); ++i) {
        listeners[i].call(listeners[i].target, arguments);
    }
    --m_nCallingDepth;
}

bool CEventManager::OnShowState()
{
    os::printf("\n----  CEventManager Instance %i  ------------------------------------------\n",
               m_nInstance);
    for (int event = 1; event <= m_nMaxEvents; ++event) {
        if (!m_events[event].defined) {
            continue;
        }
        os::printf("Defined Event: %i\n     ", event);
        std::size_t printed = 0;
        for (const Listener& listener : m_events[event].listeners) {
            os::printf("%-12s", listener.object != nullptr ? listener.object->GetName() : "-");
            if (++printed % kNamesPerLine == 0) {
                os::printf("\n     ");
            }
        }
        os::printf("\n");
    }
    os::printf("\nDef. events: %i (max %i)       Def. functions %i (max %i)\n", m_nDefinedEvents,
               m_nMaxEvents - 1, m_nFunctions, m_nMaxFunctions - 1);
    os::printf("%s\n", std::string(74, '-').c_str());
    return true;
}

void Trigger(SystemEvent event, EventArgument a, EventArgument b, EventArgument c)
{
    if (CEventManager* manager = CEventManager::FindInstance()) {
        manager->TriggerEvent(static_cast<int>(event), a, b, c);
    }
}

void Trigger(unsigned bank, BankEvent event, EventArgument a, EventArgument b, EventArgument c)
{
    if (CEventManager* manager = CEventManager::FindInstance(bank)) {
        manager->TriggerEvent(static_cast<int>(event), a, b, c);
    }
}

void InstallEventManagers()
{
    CEventManager& system =
        *CEventManager::CreateInstance(CEventManager::kSystem, kSystemEvents, kSystemFunctions);
    DefineEvents(system, SystemEvent::FieldTick, SystemEvent::AutoTransitionStarted);
    system.DefineEvent(static_cast<int>(SystemEvent::MemoryRecalled));
    DefineEvents(system, SystemEvent::TallyRefreshed, SystemEvent::Spare27);

    for (unsigned bank = 0; bank < kBankCount; ++bank) {
        DefineEvents(*CEventManager::CreateInstance(bank, kBankEvents, kBankFunctions),
                     BankEvent::TransitionPreview, BankEvent::WipeVideoInBorderOn);
    }

    // For a half bank behind the full ones, which this frame does not have.
    CEventManager& halfBank = *CEventManager::CreateInstance(kBankCount, kBankEvents, kBankFunctions);
    for (const BankEvent event :
         {BankEvent::TransitionPreview, BankEvent::KeyPreview, BankEvent::SwapProgramPreset,
          BankEvent::AdditiveKey, BankEvent::SettingsAnnounced, BankEvent::KeyModeDriven}) {
        halfBank.DefineEvent(static_cast<int>(event));
    }
}

void DeleteEventManagers()
{
    for (unsigned number = 0; number < CEventManager::kManagerCount; ++number) {
        CEventManager::DeleteInstance(number);
    }
}

}  // namespace mixer
