// The controller board as a process: brings up the platform, runs the start-up script, and waits to be
// stopped. A hardware reset replaces the process with a new one, so no module keeps anything over it.

#include "frame/options.h"
#include "frame/script.h"
#include "frame/stop_signals.h"
#include "platform/io/console.h"
#include "platform/io/io.h"
#include "platform/kernel/task.h"
#include "platform/net/interface.h"
#include "platform/net/socket.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace frame {
namespace {

// The ports that the application and the installation slave listen on.
constexpr int kPanelPort = 0xB41C;
constexpr int kPingPort = 0xB41E;
constexpr int kHardwarePort = 0xB4E7;
constexpr int kInstallationPort = 0xB49A;

// An installation master may have given the frame another address than the option names.
std::string OwnAddress()
{
    return os::DottedAddress(os::ifAddress());
}

// A module that finds its port taken only logs it and runs on deaf, which is easy to miss.
void RequireFreePorts()
{
    for (const std::uint16_t port : {kPanelPort, kPingPort, kHardwarePort, kInstallationPort}) {
        os::UniqueFd probe(os::socket(AF_INET, SOCK_DGRAM, 0));
        if (os::bind(probe.Get(), os::SocketAddress(os::ifAddress(), port)) == os::OK) {
            continue;
        }
        const char* const reason = os::errorText(errno);
        const std::string line = os::format("cannot listen on %s:%d: %s", OwnAddress().c_str(), port, reason);
        probe.Close();
        os::platformStop();
        throw os::StartError(line);
    }
}

void PrintWhereabouts(const os::PlatformConfig& config)
{
    os::printf("frame " FRAME_VERSION "%s\n", config.cause == os::StartCause::Reset ? ", after a reset" : "");
    os::printf("  files         %s\n", config.root.c_str());
    os::printf("  serial ports  %s\n", os::rootPath("dev").c_str());
    os::printf("  address       %s (UDP: panels %d, installation %d, TFTP %d)\n", OwnAddress().c_str(),
               kPanelPort, kInstallationPort, config.tftpPort);
}

// Throws StartError.
os::StopRequest Run(os::PlatformConfig config)
{
    config.rootTaskPriority = os::kMostUrgentPriority;  // it only waits, and must be heard at once
    os::platformStart(config);
    RequireFreePorts();
    ForwardStopSignals();
    PrintWhereabouts(os::platformConfig());
    StartModules();

    const os::StopRequest request = os::platformAwaitStop(os::WAIT_FOREVER);
    if (request == os::StopRequest::Exit) {
        StopModules();
    }
    os::platformStop();
    return request;
}

// Returns only on failure.
void StartAgain(const std::string& program, std::vector<char*> arguments, os::StartCause thisStart)
{
    if (thisStart != os::StartCause::Reset) {
        arguments.push_back(const_cast<char*>(kAfterResetOption));
    }
    arguments.push_back(nullptr);
    std::fflush(nullptr);
    execv(program.c_str(), arguments.data());
    std::fprintf(stderr, "frame: cannot start %s again: %s\n", program.c_str(), os::errorText(errno));
}

}  // namespace
}  // namespace frame

int main(int argc, char** argv)
{
    os::PlatformConfig config;
    if (const auto exitCode = frame::ParseOptions(argc, argv, config)) {
        return *exitCode;
    }

    frame::CatchStopSignals();
    os::crashReportInstall();
    try {
        // Read now: once the file is rebuilt, the link no longer names it.
        const std::string program = std::filesystem::read_symlink("/proc/self/exe");
        if (frame::Run(config) == os::StopRequest::Exit || frame::HoldStopSignals()) {
            return EXIT_SUCCESS;
        }
        frame::StartAgain(program, {argv, argv + argc}, config.cause);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "frame: %s\n", error.what());
    }
    return EXIT_FAILURE;
}
