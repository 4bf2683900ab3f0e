/*
 * Checks the services under the framework: message nodes and their addresses, the message pool,
 * event queues, the log, watchdogs and delayed commands. Messages come from a shared pool, are
 * queued at the addressed node and have to be released by whoever takes them out. The tests fill
 * these fixed-size stores to their limit and check what is refused, dropped or kept. Except for
 * the first, which pins how calls fail beforehand, tests of nodes and watchdogs start the
 * framework first.
 */
#include "framework/base/command_delay.h"
#include "framework/base/log.h"
#include "framework/csm/csm_main.h"
#include "framework/csm/csm_msn.h"
#include "framework/csm/csm_pool.h"
#include "framework/csm/event_queue.h"
#include "framework/time/time_services.h"
#include "support/framework/framework_test.h"

#include <gmock/gmock.h>

#include <numeric>

namespace test {
namespace {

using namespace rse;
using testing::ElementsAre;
using testing::HasSubstr;

using MessageSystem = FrameworkTest;

// Post reports kNoMessage rather than kFailed here, and for a watchdog the failure value is 0,
// which is why real timer numbers begin at 1.
TEST_F(MessageSystem, CallsFailCleanlyBeforeItHasStarted)
{
    CsmMsn node;
    CsmAddr addr;
    CsmMsg msg;
    EXPECT_EQ(node.Activate(), kFailed);
    EXPECT_EQ(node.RegisterCep("/a", addr), kFailed);
    EXPECT_EQ(node.ResolveCepByName("/a", addr), kFailed);
    EXPECT_EQ(node.SendMsg(&msg), kFailed);
    EXPECT_EQ(node.Post({}), kNoMessage);
    EXPECT_EQ(TsmAcquireWdogTimer(
                  1, [](os::Arg) { return 0; }, 0),
              0U);
}

TEST_F(MessageSystem, EndPointsGetFreshNumbersUpToNineteenANode)
{
    StartFramework();
    CsmMsn node;
    ASSERT_EQ(node.Activate(), kOk);
    CsmAddr addr;
    const std::string longName(70, 'n');
    ASSERT_EQ(node.RegisterCep(longName.c_str(), addr), kOk);
    // Names are cut to 63 characters on registration, so the first 63 of the 70 find the end
    // point; unregistering by the full name works as well.
    EXPECT_EQ(node.ResolveCepByName(longName.substr(0, 63).c_str(), addr), kOk);
    EXPECT_EQ(addr, CsmAddr(0, node.GetAddr().GetNode(), 1));
    ASSERT_EQ(node.UnregisterCep(longName.c_str()), kOk);
    // Number 1 was given back but is not handed out again. The 19 registrations from 2 to 20 fill
    // the node, even though they share one name.
    for (int cep = 2; cep <= 20; ++cep) {
        ASSERT_EQ(node.RegisterCep("/same", addr), kOk);
        EXPECT_EQ(addr.GetCep(), cep);
    }
    EXPECT_EQ(node.RegisterCep("/one/too/many", addr), kFailed);
    // A refused registration also clears the address, so the number 20 from the last good call
    // does not linger in it.
    EXPECT_TRUE(addr.IsNull());

    node.Deactivate();
    // The name outlives the deactivation, and among equal names the earliest registration, number
    // 2, is found; posting to it fails nevertheless.
    ASSERT_EQ(node.ResolveCepByName("/same", addr), kOk);
    EXPECT_EQ(addr.GetCep(), 2);
    EXPECT_EQ(node.Post({addr}), kFailed);

    // Node numbers wrap without meeting a node that lives.
    for (int i = 0; i < 300; ++i) {
        node.Activate();
        EXPECT_GT(node.GetAddr().GetNode(), 3);
        node.Deactivate();
    }
}

TEST_F(MessageSystem, QueuesServeHigherPrioritiesFirstAndEachInOrder)
{
    StartFramework();
    CsmMsn node;
    node.Activate();
    std::uint32_t code = 0;
    // Message n carries code n and goes to the node's address plus n. Taking from address + 2
    // pulls message 2 out of turn. Of the rest, 1 and 3 come first in sending order, although
    // their priorities are 2 and 255: from 2 upwards priorities share one rank. Then follow 0 and
    // 4 with priority 1.
    for (const std::uint8_t priority : {1, 2, 0, 255, 1}) {
        CsmMsg* msg = node.NeedNewMsg();
        msg->SetPriority(priority);
        msg->SetCode(code);
        node.SendMsg(msg, node.GetAddr().GetAddr() + code++, {}, {});
    }
    node.GetNextMsg(node.GetAddr().GetAddr() + 2)->Release();
    std::vector<int> order;
    while (CsmMsg* msg = node.GetNextMsg()) {
        order.push_back(msg->GetCode());
        msg->Release();
    }
    EXPECT_THAT(order, ElementsAre(1, 3, 0, 4));
}

TEST_F(MessageSystem, ThePoolsHold63MessagesAnd63Blocks)
{
    // Only the pool is set up, not the framework, so nothing else holds a message and the count is
    // exact.
    InitCsmPool();
    std::vector<CsmMsg*> held;
    while (CsmMsg* msg = CsmNewMsg()) {
        held.push_back(msg);
    }
    ASSERT_EQ(held.size(), 63U);

    // In blocks of 1024 bytes this takes 61 of the 63. The 3000 bytes tried next need three and
    // are refused; the 1500 stored later need two and just fit.
    Bytes data(61 * 1024);
    std::iota(data.begin(), data.end(), 0);
    ASSERT_EQ(held[0]->PutContents(data), kOk);
    EXPECT_EQ(held[0]->GetContents(), data);
    EXPECT_EQ(held[1]->PutContents(Bytes(3000)), kFailed);
    // A locked message cannot be released. Once it is unlocked and released it is the only free
    // one, so the next request must return the same pointer.
    held[1]->Lock();
    EXPECT_EQ(held[1]->Release(), kFailed);
    held[1]->Unlock();
    EXPECT_EQ(held[1]->Release(), kOk);
    EXPECT_EQ(CsmNewMsg(), held[1]);

    data.resize(1500);
    ASSERT_EQ(held[1]->PutContents(data), kOk);
    // Reading starts at the first byte after PutContents without a rewind, and at the end there is
    // no room to store another.
    for (const std::uint8_t byte : data) {
        ASSERT_EQ(held[1]->GetNextContentsByte(), byte);
    }
    EXPECT_EQ(held[1]->StoreNextContentsByte(1), kFailed);
}

TEST_F(MessageSystem, TheConsoleAgentSendsWhatIsTypedAndShowsWhatComes)
{
    StartFramework();
    Shell("CsmDumpEnable 1");
    // Typed ahead, because the agent reads it once started and leaves on Q. The order counts: the
    // three-byte message precedes the look-up and fails to send, while the four-byte one follows
    // it and arrives back at the agent.
    TypeOnConsole("3\n1 2 3\nFindAddr=/mta/serial/console;\n4\n0a, 0b, 0c, 0d\n7\nQ\n");
    Shell("StartConsoleMta");
    const std::string log = TakeLog();
    EXPECT_THAT(log, HasSubstr("Console Mta Send msg failed"));
    EXPECT_THAT(log, HasSubstr("Console Mta rcvd msg from:0x00:04:0001"));
    EXPECT_THAT(log, HasSubstr("[Contents]:\t 0x0A, 0x0B, 0x0C, 0x0D,"));
    EXPECT_THAT(log, HasSubstr("msg must be 3, 4 or 5 bytes long"));
    EXPECT_THAT(log, HasSubstr("going away"));
    // The message that could not be sent must have gone back to the pool too.
    EXPECT_EQ(NumOfMsgsInUse(), 0);

    // Five passes (two messages, the look-up, the refused length, the quit), each under the help.
    std::size_t helps = 0;
    for (std::size_t at = log.find("So, what do you want to do?"); at != std::string::npos;
         at = log.find("So, what do you want to do?", at + 1)) {
        ++helps;
    }
    EXPECT_EQ(helps, 5U);
}

TEST_F(MessageSystem, AFullEventQueueKeepsItsOldestEvents)
{
    EventQueue queue;
    // The 31st event, id 30, is the one refused; the queued ids 0 to 29 stay untouched.
    for (std::uint16_t id = 0; id <= 30; ++id) {
        EXPECT_EQ(queue.PostEvent(TaskEvent::Type::UpStreamMsgReceived, id), id < 30 ? kOk : kFailed);
    }
    TaskEvent event;
    for (int id = 0; id < 30; ++id) {
        ASSERT_EQ(queue.PopNextEvent(event), kOk);
        EXPECT_EQ(event.id, id);
    }
    EXPECT_EQ(queue.PopNextEvent(event), kFailed);
}

using Services = FrameworkTest;

TEST_F(Services, AFullLogSaysWhatItLost)
{
    StartLoggingTask();
    RunFields(1);
    const auto write = [](std::size_t length, char character) {
        return logBufferEntry(std::string(length, character).c_str());
    };
    for (int i = 0; i < 19; ++i) {
        write(250, 'a');
    }
    // The 3950 characters expected below fit entries cut to 200 characters: 19 x 200 + 150. The 60
    // of 'b' no longer fit and are lost, although their write returns kOk.
    write(150, 'a');
    EXPECT_EQ(write(60, 'b'), kOk);
    EXPECT_EQ(TakeLog(), std::string(3950, 'a') + "*** buffer overflow - lost characters ***" + '\0');

    // With printing off, overflow works the other way round: the 3960 waiting characters are
    // thrown away, and the new entry is kept behind a notice even though its write returns
    // kFailed.
    logPrintDisable();
    for (int i = 0; i < 20; ++i) {
        write(198, 'a');
    }
    EXPECT_EQ(write(60, 'b'), kFailed);
    EXPECT_EQ(TakeLog(), " *** buffer overflow - cleared *** " + std::string(60, 'b'));
}

TEST_F(Services, WatchdogsAreLentByNumberAndFireOnce)
{
    StartFramework();
    int fired = 0;
    const auto count = [](os::Arg counter) { return ++*reinterpret_cast<int*>(counter); };
    // There are 31 timers, numbered from 1; the 32nd request gets 0.
    for (std::uint32_t id = 1; id <= 32; ++id) {
        EXPECT_EQ(TsmAcquireWdogTimer(5, count, reinterpret_cast<os::Arg>(&fired)), id <= 31 ? id : 0);
    }
    // Timer 1 uses the 5 it was acquired with, timer 2 overrides it with 3, and timer 3 is stopped
    // again. After 4 fields only timer 2 has fired; after 24 the total is 2, so neither has
    // repeated.
    TsmStartWdogTimer(1);
    TsmStartWdogTimer(2, 3);
    TsmStartWdogTimer(3);
    TsmStopWdogTimer(3);
    RunFields(4);
    EXPECT_EQ(fired, 1);
    RunFields(20);
    EXPECT_EQ(fired, 2);
    EXPECT_EQ(TsmReleaseWdogTimer(1), kOk);
    EXPECT_EQ(TsmStartWdogTimer(1), kBadArgument);
}

TEST_F(Services, ADelayedCommandIsFoundOnlyWhileTheWindowIsOpen)
{
    CCommandDelay& delay = *CCommandDelay::GetInstance();
    RunFields(2);
    delay.SetDelay(3, Bytes{1, 2, 3, 4});
    // A second command for a port that already has one does not replace it: the copy on port 5
    // still reads 1, 2, 3, 4.
    delay.SetDelay(3, Bytes{9, 9, 9});
    delay.CopyCmd(5, 3);
    // The window is still open after 6 fields and closed after the 7th. The stored bytes outlast
    // it and can be fetched until SetPortBack.
    RunFields(6);
    EXPECT_EQ(delay.IsCmdDelay(3, 2), 3);
    RunFields(1);
    EXPECT_EQ(delay.IsCmdDelay(3, 2), CCommandDelay::kNoPort);

    Bytes buffer(5);
    EXPECT_EQ(delay.GetMsg(5, buffer), 4);
    EXPECT_THAT(buffer, ElementsAre(1, 2, 3, 4, 0));
    delay.SetPortBack(5);
    EXPECT_FALSE(delay.IsPortDelayed(5));
}

}  // namespace
}  // namespace test
