#include "frame/options.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace frame {
namespace {

constexpr int kUsageError = 2;

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, os::PlatformConfig& config)
{
    CLI::App program("The frame of a video production switcher, on simulated boards.\n"
                     "Standard input is its shell: `help` lists the commands and `exit` stops it.",
                     "frame");
    const CLI::Validator isPort = CLI::Range(1, UINT16_MAX).description("");
    bool afterReset = false;

    program.set_version_flag("--version", "frame " FRAME_VERSION);
    program.option_defaults()->always_capture_default()->take_last();
    program.add_option("--root", config.root, "Folder of the drives and memories; furnished when new")
        ->type_name("DIR");
    program.add_option("--address", config.address, "The frame's address; one that this host has")
        ->type_name("IP")
        ->check(CLI::Validator(CLI::ValidIPV4).description(""));
    program.add_option("--tftp-port", config.tftpPort, "Port of the frame's file server")
        ->type_name("N")
        ->check(isPort);
    program
        .add_option("--tftp-peer-port", config.tftpPeerPort, "Port of the file servers that the frame calls")
        ->type_name("N")
        ->check(isPort);
    program.add_flag(kAfterResetOption, afterReset)->group("");

    try {
        program.parse(argc, argv);
    } catch (const CLI::Success& answer) {
        return program.exit(answer);
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "frame: %s (see --help)\n", error.what());
        return kUsageError;
    }
    config.cause = afterReset ? os::StartCause::Reset : os::StartCause::PowerUp;
    return std::nullopt;
}

}  // namespace frame
