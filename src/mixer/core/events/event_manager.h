// A numbered broadcast point: one for the system and one for each bank. Whoever notices a change triggers an
// event, and its listeners run at once, the latest registered first. A listener is a member function that
// declares as many of the three arguments as it needs, in their real types:
//
//     Listen<&CKey::AppSettingsChanged>(SystemEvent::AppSettingsChanged, this);
//     Trigger(m_tCdCo.cd, BankEvent::WipeBorderOn, 1, m_tCdCo, m_state->borderOn);
//
// There is no lock: events are triggered under the video-object lock, and listeners register at start-up.
#pragma once

#include "mixer/core/events/event_argument.h"
#include "mixer/core/events/events.h"
#include "mixer/core/objects/object.h"

#include <array>
#include <utility>
#include <vector>

namespace mixer {

using EventArguments = std::array<EventArgument, 3>;

// A member function bound to its object.
struct Listener
{
    void (*call)(void* target, const EventArguments& arguments) = nullptr;
    void* target = nullptr;
    const CObject* object = nullptr;  // for its name; null for a listener that is no CObject

    template <auto Method, typename T>
    static Listener Of(T* target)
    {
        Listener listener{&Thunk<Method, T>, target};
        if constexpr (std::is_convertible_v<T*, const CObject*>) {
            listener.object = target;
        }
        return listener;
    }

    bool operator==(const Listener&) const = default;

private:
    template <auto Method, typename T>
    static void Thunk(void* target, const EventArguments& arguments)
    {
        Invoke(*static_cast<T*>(target), Method, arguments);
    }

    template <typename T, typename Owner, typename Result, typename... Params>
    static void Invoke(T& target, Result (Owner::*method)(Params...), const EventArguments& arguments)
    {
        static_assert(sizeof...(Params) <= std::tuple_size_v<EventArguments>);
        [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            (target.*method)(arguments[I].template As<std::remove_cvref_t<Params>>()...);
        }
        (std::index_sequence_for<Params...>{});
    }
};

class CEventManager : public CObject
{
public:
    static constexpr unsigned kSystem = 13;
    static constexpr unsigned kManagerCount = 14;

    enum Result
    {
        Done = 0,
        Undefined = 1,
        AlreadyDefined = 2,
        Illegal = 3,
        NoRoom = 4
    };

    static CEventManager* CreateInstance(unsigned number, int events, int functions);
    // Creates a missing manager, so it fails only for an illegal number.
    static CEventManager* GetInstance(unsigned number = kSystem);
    static CEventManager* FindInstance(unsigned number = kSystem);
    static void DeleteInstance(unsigned number);

    CEventManager(int events, int functions);

    const char* GetName() const override { return "EVNTMNG"; }
    bool OnShowState() override;

    void SetCallingDepth(int depth) { m_nMaxCallingDepth = depth; }
    Result DefineEvent(int event);
    Result CallByEvent(int event, const Listener& listener);
    Result DeleteFunction(int event, const Listener& listener);
    void TriggerEvent(int event, EventArgument a = {}, EventArgument b = {}, EventArgument c = {});

private:
    struct Event
    {
        bool defined = false;
        std::vector<Listener> listeners;  // the latest first
    };

    Result CheckDefined(int event) const;

    int m_nInstance = 0;
    int m_nMaxEvents = 0;
    int m_nMaxFunctions = 0;
    int m_nDefinedEvents = 0;
    int m_nFunctions = 0;
    int m_nCallingDepth = 0;
    int m_nMaxCallingDepth = 15;
    std::vector<Event> m_events;
};

template <auto Method, typename T>
void Listen(SystemEvent event, T* target)
{
    CEventManager::GetInstance()->CallByEvent(static_cast<int>(event), Listener::Of<Method>(target));
}

template <auto Method, typename T>
void Listen(unsigned bank, BankEvent event, T* target)
{
    if (CEventManager* manager = CEventManager::GetInstance(bank)) {
        manager->CallByEvent(static_cast<int>(event), Listener::Of<Method>(target));
    }
}

// Only for listeners that go before shutdown; the managers forget all others when they are deleted.
template <auto Method, typename T>
void StopListening(SystemEvent event, T* target)
{
    if (CEventManager* manager = CEventManager::FindInstance()) {
        manager->DeleteFunction(static_cast<int>(event), Listener::Of<Method>(target));
    }
}

void Trigger(SystemEvent event, EventArgument a = {}, EventArgument b = {}, EventArgument c = {});
void Trigger(unsigned bank, BankEvent event, EventArgument a = {}, EventArgument b = {},
             EventArgument c = {});

// Creates the system's managers and defines their events; and deletes them all again.
void InstallEventManagers();
void DeleteEventManagers();

}  // namespace mixer
