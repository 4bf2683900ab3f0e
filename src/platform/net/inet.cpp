#include "platform/net/inet.h"

#include <arpa/inet.h>
#include <cerrno>

namespace os {

std::uint32_t inet_addr(const char* text)
{
    in_addr address{};
    return os::inet_aton(text, &address) == OK ? address.s_addr : kInvalidAddress;
}

STATUS inet_aton(const char* text, in_addr* address)
{
    constexpr int kOctets = 4;
    constexpr int kMaxDigits = 3;

    if (text == nullptr || address == nullptr) {
        return failWith(EINVAL);
    }

    std::uint32_t value = 0;
    for (int index = 0; index < kOctets; ++index) {
        std::uint32_t octet = 0;
        int digits = 0;
        for (; digits < kMaxDigits && *text >= '0' && *text <= '9'; ++digits, ++text) {
            octet = octet * 10 + static_cast<std::uint32_t>(*text - '0');
        }

        const char separator = index == kOctets - 1 ? '\0' : '.';
        if (digits == 0 || octet > 0xFF || *text++ != separator) {
            return failWith(EINVAL);
        }
        value = value << 8 | octet;
    }
    address->s_addr = htonl(value);
    return OK;
}

void inet_ntoa_b(in_addr address, char* text)
{
    ::inet_ntop(AF_INET, &address, text, INET_ADDRSTRLEN);
}

std::string DottedAddress(std::uint32_t address)
{
    char text[INET_ADDR_LEN] = {};
    inet_ntoa_b(in_addr{address}, text);
    return text;
}

std::uint32_t NetworkOf(std::uint32_t address)
{
    const std::uint32_t value = ntohl(address);
    if (IN_CLASSA(value)) {
        return htonl(value & IN_CLASSA_NET);
    }
    return htonl(value & (IN_CLASSB(value) ? IN_CLASSB_NET : IN_CLASSC_NET));
}

void inet_netof_string(const char* address, char* network)
{
    inet_ntoa_b(in_addr{NetworkOf(os::inet_addr(address))}, network);
}

sockaddr_in SocketAddress(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = address;
    return result;
}

bool IsGroupAddress(std::uint32_t address)
{
    return IN_MULTICAST(ntohl(address));
}

bool IsStationAddress(std::uint32_t address)
{
    return address != INADDR_ANY && !IsGroupAddress(address) && !IN_BADCLASS(ntohl(address));
}

}  // namespace os
