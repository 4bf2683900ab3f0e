#include "framework/console/console_mta.h"

#include "framework/base/hex_bytes.h"
#include "framework/base/tasks.h"

#include <algorithm>
#include <cstdio>

namespace rse {

namespace {

constexpr TaskSpec kConsoleTask{"tCnsleMta", 95, 10000};
constexpr const char* kConsoleCepName = "/mta/serial/console";
constexpr std::uint32_t kConsoleDataCode = 1;
constexpr std::size_t kMaxData = 255;

ConsoleMta* pConsole_mta = nullptr;

void ConsoleMtaMain()
{
    os::printf("\n%s", std::string(56, '-').c_str());
    os::printf("\n Wilkommen to the Console Message Transport Agent");
    if (pConsole_mta != nullptr) {
        return;
    }
    pConsole_mta = new ConsoleMta;
    if (pConsole_mta->Init() == kOk) {
        pConsole_mta->Run();
    }
    os::printf("The Console Mta application is going away. Aghhhhh!\n");
}

// Without the blanks around it and the closing semicolon.
std::string Trimmed(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    const std::size_t last = line.find_last_not_of(" \t\r;");
    return last == std::string::npos ? "" : line.substr(first, last - first + 1);
}

RetVal RefuseLength()
{
    os::printf("msg must be 3, 4 or 5 bytes long, nothing else. Select again");
    return kBadArgument;
}

}  // namespace

os::TASK_ID StartConsoleMta()
{
    const os::TASK_ID task = SpawnTask(kConsoleTask, ConsoleMtaMain);
    if (task == os::ERROR) {
        os::printf("taskspawn of CnsleMta failed\n");
    }
    return task;
}
SHELL_COMMAND(StartConsoleMta, "send messages of the message system from the console");

RetVal ConsoleMta::Init()
{
    m_node.SetEventNoticeType(CsmNode::EventNoticeType::None);
    m_node.Activate();
    if (m_node.RegisterCep(kConsoleCepName, m_addr) != kOk) {
        os::printf("\n*****ERROR:Could not register Console MTA CEP");
        m_addr = {};
    }
    return kOk;
}

RetVal ConsoleMta::Shutdown()
{
    m_quit = true;
    return kOk;
}

RetVal ConsoleMta::EventLoop()
{
    os::printf("\nConsole MTA is running");
    RetVal result = kOk;
    while (!m_quit) {
        result = HandleInputFromUser();
        HandleMsgNotify();
    }
    // Nobody reads the node from now on, so it must not collect the pool's messages.
    m_node.Deactivate();
    m_node.FlushMsgs();
    return result;
}

RetVal ConsoleMta::HandleMsgNotify()
{
    while (CsmMsg* msg = m_node.GetNextMsg()) {
        RcvMsg(*msg);
        msg->Release();
    }
    return kOk;
}

// Each pass begins with the help, so that it stays in view above the prompt.
RetVal ConsoleMta::HandleInputFromUser()
{
    PrintHelp();
    DisplayPrompt();
    std::string line;
    const std::string command = os::readLine(line) ? Trimmed(line) : "Q";
    if (command == "Q" || command == "q") {
        os::printf("\nQuitting");
        return Shutdown();
    }
    if (command == "H" || command == "h") {
        PrintHelp();
        return kOk;
    }
    if (command.empty()) {
        return kOk;
    }
    if (command.find_first_not_of("0123456789") != std::string::npos) {
        return RunCommand(command);
    }
    return command == "3" || command == "4" || command == "5" ? SendTypedMsg(command[0] - '0')
                                                              : RefuseLength();
}

RetVal ConsoleMta::SendTypedMsg(std::size_t length)
{
    std::string line;
    os::readLine(line);
    const std::vector<std::uint8_t> bytes = ParseHexBytes(line, kMaxData);
    return bytes.size() == length ? SendMsg(m_destAddr, bytes) : RefuseLength();
}

RetVal ConsoleMta::RunCommand(const std::string& command)
{
    const std::size_t equals = command.find('=');
    const std::string verb = command.substr(0, equals);
    const std::string argument = equals != std::string::npos ? Trimmed(command.substr(equals + 1)) : "";
    unsigned number = 0;
    if (verb == "Announce") {
        os::printf("\n%s is at %8X\n", kConsoleCepName, m_addr.GetAddr());
        return kOk;
    }
    if (verb == "FindAddr") {
        return FindAddr(argument);
    }
    if (std::sscanf(verb.c_str(), "SendMsg(#%u)", &number) == 1 && number < kPredefinedMsgs) {
        return SendMsg(m_destAddr, m_predefined[number]);
    }
    if (std::sscanf(verb.c_str(), "SendMsg(%x)", &number) == 1) {
        return SendMsg(number, ParseHexBytes(argument, kMaxData));
    }
    if (std::sscanf(verb.c_str(), "DefMsg(%u)", &number) == 1 && number < kPredefinedMsgs) {
        m_predefined[number] = ParseHexBytes(argument, kMaxData);
        return kOk;
    }
    os::printf("\nI don't know what that is. Try again\n");
    return kBadArgument;
}

// What is found also becomes the destination.
RetVal ConsoleMta::FindAddr(const std::string& name)
{
    CsmAddr addr;
    const RetVal result = m_node.ResolveCepByName(name.c_str(), addr);
    if (result == kOk) {
        SetDestAddr(addr);
        os::printf("\n%s is at %8X\n", name.c_str(), addr.GetAddr());
    }
    return result;
}

RetVal ConsoleMta::SendMsg(const CsmAddr& dest, ByteSpan data)
{
    if (m_node.Post({dest, m_addr, CSM_MSG_TYPE_BINARY_DATA, kConsoleDataCode},
                    data.first(std::min(data.size(), kMaxData))) != kOk) {
        os::printf("\nConsole Mta Send msg failed\n");
        return kFailed;
    }
    os::printf("\nConsole Mta sent msg to::0x%2.2x:%2.2x:%4.4x", dest.GetDomain(), dest.GetNode(),
               dest.GetCep());
    return kOk;
}

RetVal ConsoleMta::RcvMsg(const CsmMsg& msg)
{
    const CsmAddr& source = msg.GetSourceAddr();
    os::printf("\nConsole Mta rcvd msg from:0x%2.2x:%2.2x:%4.4x", source.GetDomain(), source.GetNode(),
               source.GetCep());
    DumpCsmMsg(&msg);
    return kOk;
}

void ConsoleMta::PrintHelp()
{
    os::print("\nUse this MTA exchange messages with any other address in"
              "\nthe CSM system."
              "\nUse the following commands while this MTA is active:\n"
              "--> All commands are terminated with a \";\" character"
              "\n \"Announce\" to annouce the console MTA to rest of CSM"
              "\n\t This will get a CSM address so we can send and receive msgs"
              "\n \"FindAddr=\" followed by name of connection-end-point in ASCII"
              "\n\t then use that address in the SendMsg <address> field"
              "\n \"SendMsg(address)=\" followed by hex bytes separated by commas"
              "\n \"SendMsg(#msg number)\" to send a predefined message"
              "\n \"DefMsg(msg#)=\" followed by hex bytes separated by commas"
              "\n\"H\" to get help with commands. You'll get this message."
              "\n\"Q\" to quit the Console MTA."
              "\n> Use the following commands when this MTA is not active:\n"
              "\n\"StartConsoleMta\" starts up the console MTA again"
              "\n\n So, what do you want to do?\n");
}

void ConsoleMta::DisplayPrompt()
{
    os::print("Enter a command -or- \"H\" for help, \"Q\" to quit"
              "\nAll values are space separated Hex values"
              "\nEnter length of new msg: 3, 4 or 5\n");
}

}  // namespace rse
