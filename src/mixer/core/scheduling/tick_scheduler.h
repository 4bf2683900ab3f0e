// Runs small jobs after a number of ticks, once or periodically. A job is a member function, or a plain one,
// that declares up to three arguments in their real types:
//
//     CTickScheduler::GetInstance()->ScheduleAfter<&CGPO::EndPulse>(ticks, m_pulseJob, this, line);
//
// Jobs run in the periodic task under the video-object lock, in the order in which they were entered, and
// must not wait for long. Any task may enter and stop them: the lists change without a platform call in
// between.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/events/event_manager.h"

#include <list>
#include <string>

namespace mixer {

// Names a job. It is never used twice, so the id of a job that has ended is harmless.
class JobId
{
public:
    JobId() = default;

    // Whether the id has been filled and not stopped since. The end of a one-shot job does not empty it.
    explicit operator bool() const { return m_serial != 0; }
    bool operator==(const JobId&) const = default;

private:
    friend class CTickScheduler;

    std::uint64_t m_serial = 0;
};

enum class FirstRun
{
    NextTick,
    AfterPeriod
};

class CTickScheduler : public CObject, public Singleton<CTickScheduler>
{
public:
    using Arg = EventArgument;

    CTickScheduler();
    ~CTickScheduler() override;

    const char* GetName() const override { return "SCHEDULER"; }
    bool OnShowState() override;

    // All give 0, or -1 when memory has run out; then the id stays as it was. A delay of 0 means the next
    // pass.
    template <auto Method, typename T>
    int ScheduleAfter(std::uint32_t ticks, JobId& id, T* object, Arg p1 = {}, Arg p2 = {}, Arg p3 = {})
    {
        return Enter({Listener::Of<Method>(object), {p1, p2, p3}, vTicks, ticks}, id);
    }

    template <auto Method, typename T>
    int ScheduleAfter(std::uint32_t ticks, T* object, Arg p1 = {}, Arg p2 = {}, Arg p3 = {})
    {
        JobId unused;
        return ScheduleAfter<Method>(ticks, unused, object, p1, p2, p3);
    }

    template <auto Method, typename T>
    int RunBlink(std::uint32_t period, JobId& id, FirstRun first, T* object, Arg p1 = {}, Arg p2 = {},
                 Arg p3 = {})
    {
        return Enter({Listener::Of<Method>(object), {p1, p2, p3}, StartOf(period, first), period, true}, id);
    }

    // The same for plain functions.
    template <auto Function>
    int ScheduleFunctionAfter(std::uint32_t ticks, JobId& id, Arg p1 = {}, Arg p2 = {}, Arg p3 = {})
    {
        return Enter({{&CallFunction<Function>}, {p1, p2, p3}, vTicks, ticks}, id);
    }

    template <auto Function>
    int RunFunctionBlink(std::uint32_t period, JobId& id, FirstRun first, Arg p1 = {}, Arg p2 = {},
                         Arg p3 = {})
    {
        return Enter({{&CallFunction<Function>}, {p1, p2, p3}, StartOf(period, first), period, true}, id);
    }

    // Stops a job of either kind, also from inside it, and empties the id. 0 also for an empty id; -1, and no
    // change, for a job that has ended. An object that goes before the scheduler stops its jobs first.
    int StopBlink(JobId& id);

    // Counts a job's delay from now. -1 when there is no such job.
    int Retrigger(JobId id);

    // One pass over the jobs; called on every field tick.
    void Execute();

    static void TickForScheduler() { ++vTicks; }
    static std::uint32_t TickGet() { return vTicks; }

    // Counted by the clock interrupt. It wraps.
    static inline std::uint32_t vTicks = 0;

private:
    enum class EState
    {
        Idle = 0,
        Running = 1,
        Cancelled = 2
    };

    struct SJoblistElement
    {
        Listener job;
        EventArguments arguments{};
        std::uint32_t startTick = 0;
        std::uint32_t ticks = 0;
        bool periodic = false;
        EState state = EState::Idle;
        JobId id;
    };

    template <auto Function>
    static void CallFunction(void*, const EventArguments& arguments)
    {
        [&]<typename Result, typename... Params, std::size_t... I>(Result (*)(Params...),
                                                                   std::index_sequence<I...>) {
            Function(arguments[I].template As<std::remove_cvref_t<Params>>()...);
        }(Function, ParameterIndexes(Function));
    }

    template <typename Result, typename... Params>
    static std::index_sequence_for<Params...> ParameterIndexes(Result (*)(Params...))
    {
        return {};
    }

    static std::uint32_t StartOf(std::uint32_t period, FirstRun first)
    {
        return first == FirstRun::AfterPeriod ? vTicks : vTicks - period;
    }

    int AllocateElements(int count);
    bool HaveFreeElement();
    int Enter(const SJoblistElement& element, JobId& id);
    SJoblistElement* Find(JobId id);
    void Run(SJoblistElement& element);
    bool Traces(std::uint32_t level) const;
    static std::string Describe(const SJoblistElement& element);

    // Elements move between the two lists, so entering a job allocates only when the pool has to grow.
    std::list<SJoblistElement> m_queue;
    std::list<SJoblistElement> m_free;
    std::size_t m_maxScheduled = 0;
    int m_outOfResourcesCounter = 0;
    bool m_outOfResources = false;
};

}  // namespace mixer
