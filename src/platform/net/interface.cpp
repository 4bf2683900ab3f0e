#include "platform/net/interface.h"

#include "platform/io/console.h"
#include "platform/kernel/lifecycle.h"
#include "platform/net/udp_socket.h"
#include "platform/shell/command.h"

#include <cerrno>
#include <cstring>
#include <map>

namespace os {

namespace {

struct Interface
{
    std::uint32_t address = 0;
    bool up = true;
    std::map<std::uint32_t, std::uint32_t> gatewayByDestination;
};

Interface g_interface;

STATUS CheckUsable(std::uint32_t address)
{
    if (!IsStationAddress(address)) {
        return failWith(EINVAL);
    }
    return OpenLink({address, 0}, [](Datagram) {}) ? OK : ERROR;
}

void StartInterface()
{
    const std::string& text = platformConfig().address;
    g_interface = {os::inet_addr(text.c_str())};
    if (!IsStationAddress(g_interface.address)) {
        throw StartError("\"" + text + "\" is not the IPv4 address of a station");
    }
    if (CheckUsable(g_interface.address) != OK) {
        throw StartError("cannot use the address " + text + ": " + errorText(errno));
    }
}

const Service kService{Stage::Io, StartInterface, nullptr};

STATUS AddRoute(std::uint32_t destination, std::uint32_t gateway)
{
    if (destination == kInvalidAddress || gateway == kInvalidAddress) {
        return failWith(EINVAL);
    }
    return g_interface.gatewayByDestination.emplace(destination, gateway).second ? OK : failWith(EEXIST);
}

void ifShow()
{
    os::printf("%s: %s, address %s\n", kInterfaceName, g_interface.up ? "up" : "down",
               DottedAddress(g_interface.address).c_str());
}

SHELL_COMMAND(ifShow, "show the network interface");
SHELL_COMMAND(routeShow, "list the routes that have been added");

}  // namespace

STATUS ifAddrGet(const char* interfaceName, char* address)
{
    if (interfaceName == nullptr || std::strcmp(interfaceName, kInterfaceName) != 0) {
        return failWith(ENXIO);
    }
    inet_ntoa_b(in_addr{g_interface.address}, address);
    return OK;
}

std::uint32_t ifAddress()
{
    return g_interface.address;
}

STATUS ifAddressChange(std::uint32_t address)
{
    if (address != g_interface.address && (CheckUsable(address) != OK || UdpSocket::MoveAll(address) != OK)) {
        return ERROR;
    }
    g_interface.address = address;
    if (clockIsVirtual() && MemoryLanHasPeerAt(address)) {
        logMsg("arp: another station is using my IP address %s!\n", DottedAddress(address).c_str());
    }
    return OK;
}

void ifShutDown()
{
    g_interface.up = false;
}

bool ifIsUp()
{
    return g_interface.up;
}

STATUS routeAdd(const char* destination, const char* gateway)
{
    return AddRoute(hostGetByName(destination), hostGetByName(gateway));
}

STATUS routeNetAdd(const char* network, const char* gateway)
{
    const std::uint32_t address = hostGetByName(network);
    return AddRoute(address == kInvalidAddress ? address : NetworkOf(address), hostGetByName(gateway));
}

void routeShow()
{
    os::printf("%-16s %s\n", "destination", "gateway");
    for (const auto& [destination, gateway] : g_interface.gatewayByDestination) {
        os::printf("%-16s %s\n", DottedAddress(destination).c_str(), DottedAddress(gateway).c_str());
    }
}

STATUS gethostname(char* name, std::size_t size)
{
    if (size < sizeof(kOwnHostName)) {
        return failWith(ENAMETOOLONG);
    }
    std::memcpy(name, kOwnHostName, sizeof(kOwnHostName));
    return OK;
}

std::uint32_t hostGetByName(const char* name)
{
    if (name != nullptr && std::strcmp(name, kOwnHostName) == 0) {
        return g_interface.address;
    }
    if (name != nullptr && std::strcmp(name, "localhost") == 0) {
        return htonl(INADDR_LOOPBACK);
    }
    return os::inet_addr(name);
}

bool sim::HasRoute(std::uint32_t destination)
{
    const auto& routes = g_interface.gatewayByDestination;
    return routes.contains(destination) || routes.contains(NetworkOf(destination));
}

}  // namespace os
