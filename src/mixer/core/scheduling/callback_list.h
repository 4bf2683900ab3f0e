// Member functions, each with three stored arguments, that their owner calls in the order in which they were
// added. A callback may add and delete callbacks. No lock: the owner uses the list from one task at a time.
#pragma once

#include "mixer/core/events/event_manager.h"

#include <list>
#include <string>

namespace mixer {

class CCallbackList : public CObject
{
public:
    explicit CCallbackList(const char* name = "callbacklist") : m_name(name) {}

    const char* GetName() const override { return m_name.c_str(); }
    bool OnShowState() override;

    // Gives the callback's id, which is never 0.
    template <auto Method, typename T>
    unsigned Add(T* object, EventArgument p1 = {}, EventArgument p2 = {}, EventArgument p3 = {})
    {
        return Add(Listener::Of<Method>(object), {p1, p2, p3});
    }

    unsigned Add(const Listener& callback, const EventArguments& arguments = {});

    // False for an unknown id.
    bool Delete(unsigned id);

    // The arguments given here replace as many of the stored ones.
    void CallCallbacks(std::initializer_list<EventArgument> leading = {});

private:
    struct ListStruct
    {
        unsigned id = 0;
        Listener callback;
        EventArguments arguments{};
        bool deleted = false;  // stays in the list while a pass is running
    };

    void PurgeDeletedCallbacks();
    static std::string GetFuncName(const Listener& callback);

    std::string m_name;
    std::list<ListStruct> m_records;
    unsigned m_lastId = 0;
    int m_callDepth = 0;
};

}  // namespace mixer
