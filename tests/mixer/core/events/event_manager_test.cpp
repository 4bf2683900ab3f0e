/*
 * Registers member functions for an event, triggers it and looks at who was called, in which order
 * and with what. The listeners are Recorder objects that either note their id in a shared list,
 * store the arguments or trigger the event again. Every test uses a manager of its own, in which
 * the event is defined before anything is attached to it.
 */
#include "mixer/core/events/event_manager.h"

#include "support/mixer/frame_test.h"

namespace mixer {
namespace {

using testing::ElementsAre;

constexpr int kEvent = 2;

struct Recorder
{
    void Note() { order->push_back(id); }

    // Stores the value behind the pointer, so the test can tell that the address arrived intact.
    void Take(_TCmdDestObj object, const int* address, _TVideoInputNumber input)
    {
        cdCo = object;
        value = *address;
        source = input;
    }

    void Recurse()
    {
        // Counts before it triggers again, so the value ends as the number of levels entered.
        ++value;
        manager->TriggerEvent(kEvent);
    }

    CEventManager* manager = nullptr;
    std::vector<int>* order = nullptr;
    int id = 0;
    _TCmdDestObj cdCo;
    int value = 0;
    _TVideoInputNumber source;
};

class EventManagerTest : public test::FrameTest
{
protected:
    EventManagerTest() : FrameTest(Stage::Started) { manager.DefineEvent(kEvent); }

    // The second number is the room for listeners: the fourth one registered below is refused with
    // an error.
    CEventManager manager{4, 3};
};

TEST_F(EventManagerTest, TheLatestListenerRunsFirstUntilTheTableIsFull)
{
    std::vector<int> order;
    Recorder listeners[] = {
        {&manager, &order, 1}, {&manager, &order, 2}, {&manager, &order, 3}, {&manager, &order, 4}};
    for (Recorder& listener : listeners) {
        manager.CallByEvent(kEvent, Listener::Of<&Recorder::Note>(&listener));
    }
    ExpectError("Too many functions");
    manager.TriggerEvent(kEvent);
    manager.DeleteFunction(kEvent, Listener::Of<&Recorder::Note>(&listeners[1]));
    manager.TriggerEvent(kEvent);
    // The fourth listener never runs. The first trigger gives 3, 2, 1, and the second, after
    // listener 2 was deleted, gives 3, 1.
    EXPECT_THAT(order, ElementsAre(3, 2, 1, 3, 1));
}

TEST_F(EventManagerTest, ArgumentsArriveInTheirOwnTypes)
{
    Recorder listener;
    const int settings = 42;
    const _TVideoInputNumber output{kExtendedInput, {1, 0x20}, 2};
    manager.CallByEvent(kEvent, Listener::Of<&Recorder::Take>(&listener));
    manager.TriggerEvent(kEvent, _TCmdDestObj{0x11, 7}, &settings, output);
    EXPECT_EQ(listener.cdCo, (_TCmdDestObj{0x11, 7}));
    EXPECT_EQ(listener.value, 42);
    EXPECT_EQ(listener.source, output);
}

TEST_F(EventManagerTest, ARunawayRecursionStopsAtSixteenLevels)
{
    // The order list stays null here, so Note must not be attached to this listener.
    Recorder listener{&manager};
    manager.CallByEvent(kEvent, Listener::Of<&Recorder::Recurse>(&listener));
    manager.TriggerEvent(kEvent);
    // Nothing in the handler ends the recursion. The manager does, after 16 nested calls, and logs
    // an error.
    EXPECT_EQ(listener.value, 16);
    ExpectError("FALSE");
}

}  // namespace
}  // namespace mixer
