/*
 * Sends a fixed series of commands to one keyer through the internal entry of the message box,
 * with multicast routing. The shell command looks up the registered instance, which composes and
 * delivers the messages one by one under the video lock. An instance must exist beforehand,
 * because the shell command does not create one.
 */
#include "mixer/system/environment/software_selftest.h"

#include "mixer/core/messaging/command_composer.h"
#include "mixer/core/messaging/msg_box.h"
#include "mixer/core/scheduling/video_lock.h"
#include "platform/io/console.h"
#include "platform/shell/command.h"

namespace mixer {
namespace {

struct TestCommand
{
    EArgClass argClass;
    std::uint8_t keyword;
    std::uint16_t value;
    // Number of bytes of value that are sent; 0x210 does not fit in one byte and so needs 2.
    std::size_t valueSize = 1;
};

constexpr _TCmdDestObj kTestedKeyer{Cd::PP, BankCo::Key1};

constexpr TestCommand kTestCommands[] = {
    {AC_ABSOLUTE, 1, 4}, {AC_ABSOLUTE, 2, 0x10},           {AC_ABSOLUTE, 3, 0x15}, {AC_ABSOLUTE, 4, 2},
    {AC_ABSOLUTE, 5, 1}, {AC_INCREMENT_INTP, 8, 0x210, 2}, {AC_ABSOLUTE, 6, 1},
};

}  // namespace

CSoftwareSelftest::CSoftwareSelftest()
{
    if (s_instance != nullptr) {
        os::print("\nOnly one instance of CSoftwareTest allowed !!!\n");
    } else {
        s_instance = this;
    }
}

CSoftwareSelftest::~CSoftwareSelftest()
{
    // A rejected second object must not unregister the first.
    if (s_instance == this) {
        s_instance = nullptr;
    }
}

CSoftwareSelftest* CSoftwareSelftest::GetInstance()
{
    return s_instance != nullptr ? s_instance : new CSoftwareSelftest();
}

void CSoftwareSelftest::Start()
{
    if (const CSoftwareSelftest* selftest = FindInstance()) {
        selftest->StartSelftest();
    } else {
        os::print("\nNo instance from CSoftwareSelftest exists !!!\n");
    }
}

void CSoftwareSelftest::StartSelftest() const
{
    const VideoLock lock;
    CCommandComposer composer;
    for (const TestCommand& command : kTestCommands) {
        // Sending the value 4 as one byte relies on its low byte standing first.
        const ByteSpan value = BytesOf(command.value).first(command.valueSize);
        const ByteSpan message = composer.NewComplete(command.argClass, kTestedKeyer, command.keyword, value);
        CMsgBox::GetInstance()->RecvMsgFromIntern(message, Route::Multicast);
    }
}

SHELL_COMMAND_AS("Selftest", &CSoftwareSelftest::Start, "send a few commands to keyer 1 of the program bank");

}  // namespace mixer
