// The `frame` program on real sockets and real time, against curl and a TFTP client of the test's own: every
// name that its file server lists is fetched alone, many at once and under a flood of panel datagrams, and
// puts break off, are empty, too large or meet each other. Each transfer ends in bounded time, whole or with
// an error packet that gives its reason, and the frame goes on; its error log holds no more than the refusals
// that the frame logs by design.
#include "mixer/storage/state/state_record.h"
#include "mixer/video/buses/bus_keywords.h"
#include "support/frame_process.h"
#include "support/mixer/frame_test.h"
#include "support/mixer/host_panel.h"
#include "support/platform_test.h"

#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <thread>

namespace test {
namespace {

using namespace mixer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* kFramePort = "16971";
constexpr const char* kOnAir = "DMA block transfer enabled.";
constexpr const char* kApplication = "/appli/default/appli.ini";
constexpr const char* kFpga = "/lca/kp6182-0-0";
constexpr Target kProgram{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Program};
constexpr Target kPreset{Cd::ME1, BankCo::Crossbar, CrossbarKeyword::Preset};
constexpr int kCurlSeconds = 20;
constexpr std::uint8_t kCommandTraceCo = 0x10;
constexpr std::size_t kBlock = 512;
// Below the server's limit of transfers at once, so that none is refused for that.
constexpr std::size_t kAtOnce = 8;
// curl's exit codes for the error packets of a TFTP server.
constexpr int kFirstRefusal = 68;
constexpr int kLastRefusal = 74;

// The state areas move with what the frame does, on their own and with every put of a file; the other files
// stand still while only crosspoints change.
bool IsLiveState(const std::string& name)
{
    return name.ends_with("_mf.bin") || name.ends_with("/state.bin");
}

struct Fetched
{
    int exitCode = -1;
    std::string bytes;
    double seconds = 0;
};

Fetched CurlGet(const std::string& url, const std::string& file)
{
    const Clock::time_point start = Clock::now();
    std::remove(file.c_str());
    Fetched fetched;
    fetched.exitCode = Curl({"--output", file, url}, kCurlSeconds);
    fetched.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    fetched.bytes = HostFile(file);
    return fetched;
}

bool EndedRightly(int exitCode)
{
    return exitCode == 0 || (exitCode >= kFirstRefusal && exitCode <= kLastRefusal);
}

// A TFTP client that can be slow, go away in the middle, and tells the reason of a refusal.
class Client
{
public:
    struct Result
    {
        bool whole = false;
        int errorCode = -1;
        std::string reason;
        std::string bytes;
    };

    explicit Client(const std::string& address) : m_socket(socket(AF_INET, SOCK_DGRAM, 0))
    {
        m_server.sin_family = AF_INET;
        m_server.sin_port = htons(static_cast<std::uint16_t>(std::stoi(kFramePort)));
        m_server.sin_addr.s_addr = inet_addr(address.c_str());
    }
    ~Client() { close(m_socket); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // Sends `stopAfter` blocks at most (0: all), waiting `pause` before each. `opened` runs once the server
    // has taken the request, before the first block goes.
    Result Put(const std::string& name, const std::string& contents, std::size_t stopAfter = 0,
               milliseconds pause = milliseconds(0), const std::function<void()>& opened = nullptr)
    {
        Result result;
        Drain();
        Sent last{m_server, Request(2, name)};
        SendTo(last.to, last.packet);
        sockaddr_in partner{};
        for (std::uint16_t block = 0;;) {
            std::string packet;
            if (!Receive(packet, partner, last) || !Answer(packet, result)) {
                return result;
            }
            if (Word(packet, 0) != 4 || Word(packet, 2) != block) {
                continue;
            }
            if (block == 0 && opened) {
                opened();
            }
            // The block before this acknowledgement was the last when it was short.
            const std::size_t sent = std::size_t{block} * kBlock;
            if (sent > contents.size()) {
                result.whole = true;
                return result;
            }
            if (stopAfter != 0 && block == stopAfter) {
                return result;
            }
            std::this_thread::sleep_for(pause);
            ++block;
            last = {partner, Numbered(3, block) + contents.substr(sent, kBlock)};
            SendTo(last.to, last.packet);
        }
    }

    Result Get(const std::string& name)
    {
        Result result;
        Drain();
        Sent last{m_server, Request(1, name)};
        SendTo(last.to, last.packet);
        sockaddr_in partner{};
        for (std::uint16_t block = 1;;) {
            std::string packet;
            if (!Receive(packet, partner, last) || !Answer(packet, result)) {
                return result;
            }
            if (Word(packet, 0) != 3 || Word(packet, 2) != block) {
                continue;
            }
            result.bytes += packet.substr(4);
            last = {partner, Numbered(4, block)};
            SendTo(last.to, last.packet);
            ++block;
            if (packet.size() < 4 + kBlock) {
                result.whole = true;
                return result;
            }
        }
    }

private:
    struct Sent
    {
        sockaddr_in to;
        std::string packet;
    };

    static std::string Numbered(int opcode, std::uint16_t number)
    {
        return {'\0', static_cast<char>(opcode), static_cast<char>(number >> 8), static_cast<char>(number)};
    }

    static std::string Request(int opcode, const std::string& name)
    {
        return std::string{'\0', static_cast<char>(opcode)} + name + std::string("\0octet\0", 7);
    }

    static int Word(const std::string& packet, std::size_t at)
    {
        if (packet.size() < at + 2) {
            return -1;
        }
        return static_cast<std::uint8_t>(packet[at]) << 8 | static_cast<std::uint8_t>(packet[at + 1]);
    }

    // False for an error packet, which ends the transfer.
    static bool Answer(const std::string& packet, Result& result)
    {
        if (Word(packet, 0) != 5) {
            return true;
        }
        result.errorCode = Word(packet, 2);
        result.reason = packet.substr(4, packet.find('\0', 4) - 4);
        return false;
    }

    void SendTo(const sockaddr_in& to, const std::string& packet) const
    {
        sendto(m_socket, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }

    // What the server still sent for a transfer that this client gave up.
    void Drain() const
    {
        std::string packet;
        sockaddr_in from{};
        while (Receive(packet, from, 0)) {
        }
    }

    // As a TFTP peer does, sends the last packet again after each spell of silence, a few times: a frame
    // that the host holds up answers late. False when it stays silent.
    bool Receive(std::string& packet, sockaddr_in& from, const Sent& last) const
    {
        constexpr int kRepeats = 5;
        for (int repeat = 0; repeat < kRepeats; ++repeat) {
            if (Receive(packet, from)) {
                return true;
            }
            SendTo(last.to, last.packet);
        }
        return Receive(packet, from);
    }

    // False after `timeoutMs` of silence.
    bool Receive(std::string& packet, sockaddr_in& from, int timeoutMs = 3000) const
    {
        pollfd ready{m_socket, POLLIN, 0};
        if (poll(&ready, 1, timeoutMs) != 1) {
            return false;
        }
        char buffer[1024];
        socklen_t length = sizeof(from);
        const ssize_t count =
            recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
        packet.assign(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        return count >= 0;
    }

    int m_socket = -1;
    sockaddr_in m_server{};
};

// A slow put that stands still once the server has taken its request, until the test lets it go on: another
// put of the same file meets it while it runs, however fast or slow the host is.
class HeldPut
{
public:
    HeldPut(const std::string& address, const std::string& name, const std::string& contents)
        : m_result(std::async(std::launch::async, [this, address, name, contents] {
              return Client(address).Put(name, contents, 0, milliseconds(10), [this] {
                  m_opened.set_value();
                  m_goOn.wait();
              });
          }))
    {
    }
    ~HeldPut() { LetGo(); }
    HeldPut(const HeldPut&) = delete;
    HeldPut& operator=(const HeldPut&) = delete;

    // Whether the server took the request; a ceiling on the host's clock ends only a failure.
    bool AwaitOpened()
    {
        return m_openedSeen.wait_for(milliseconds(FrameProcess::kPatienceMs)) == std::future_status::ready;
    }

    Client::Result Finish()
    {
        LetGo();
        return m_result.get();
    }

private:
    void LetGo()
    {
        if (!m_letGo) {
            m_letGoPromise.set_value();
            m_letGo = true;
        }
    }

    std::promise<void> m_opened;
    std::future<void> m_openedSeen = m_opened.get_future();
    std::promise<void> m_letGoPromise;
    std::shared_future<void> m_goOn = m_letGoPromise.get_future().share();
    bool m_letGo = false;
    std::future<Client::Result> m_result;  // last: its thread uses the members above
};

// A second panel that sends crosspoints as fast as the host lets it, until it is destroyed.
class Flood
{
public:
    Flood(const std::string& address, const std::string& frame) : m_panel(address, frame)
    {
        m_thread = std::thread([this] {
            for (int source = 1; m_running; source = source % 10 + 1) {
                m_panel.Send({ArgClass::Absolute, kPreset, Pack(std::uint8_t(source))});
                ++m_sent;
            }
        });
    }
    ~Flood()
    {
        m_running = false;
        m_thread.join();
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    long Sent() const { return m_sent; }

private:
    HostPanel m_panel;
    std::atomic<bool> m_running = true;
    std::atomic<long> m_sent = 0;
    std::thread m_thread;
};

class RealFrameFileServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = std::make_unique<FrameProcess>(Root(), m_address,
                                                 std::vector<std::string>{"--tftp-port", kFramePort});
        ASSERT_TRUE(m_frame->WaitUntilReady()) << m_frame->Output();
        ASSERT_TRUE(m_panel.Connect()) << m_frame->Output();
        // The device files answer once the boards are up, and the application follows the standard that the
        // boards run a moment later.
        ASSERT_TRUE(m_frame->Output().find(kOnAir) != std::string::npos || m_frame->WaitFor(kOnAir))
            << m_frame->Output();
        m_application = Settled(kApplication);
        ASSERT_TRUE(m_application.starts_with("DEVICE:JX48\r\nAPPLI_MF\r\n")) << m_application;
    }

    // The log holds only the refusals that the test asked for.
    void TearDown() override
    {
        std::vector<std::string> entries = UnusualEntries(HostFile(Root() + "/ramdisk/error.log"));
        std::erase_if(entries, [this](const std::string& entry) {
            return std::ranges::any_of(
                m_expectedErrors, [&](const std::string& text) { return entry.find(text) != entry.npos; });
        });
        EXPECT_THAT(entries, testing::IsEmpty());
    }

    std::string Root() const { return m_folder.Path() + "/root"; }

    std::string Url(const std::string& name) const
    {
        return "tftp://" + m_address + ":" + kFramePort + (name.starts_with('/') ? "" : "/") + name;
    }

    Fetched Fetch(const std::string& name, const std::string& file = "fetched")
    {
        return CurlGet(Url(name), m_folder.Path() + "/" + file);
    }

    // The file once two fetches a second of the frame's own apart agree.
    std::string Settled(const std::string& name)
    {
        constexpr int kFieldsASecond = 50;
        std::string last = Fetch(name).bytes;
        for (int tries = 0; tries < 20; ++tries) {
            m_frame->AwaitFields(kFieldsASecond);
            std::string next = Fetch(name).bytes;
            if (next == last) {
                break;
            }
            last = std::move(next);
        }
        return last;
    }

    // What the server lists, and the entries of the listed names that are directories of devices.
    std::vector<std::string> ListedNames()
    {
        std::vector<std::string> names;
        std::istringstream listing(m_frame->Shell("tftpdShow"));
        for (std::string line; std::getline(listing, line);) {
            if (line.starts_with("  ") && line.size() > 2) {
                names.push_back(line.substr(2));
            }
        }
        for (const std::string& name : std::vector(names)) {
            std::istringstream entries(m_frame->Shell("ls \"" + name + "\""));
            std::vector<std::string> below;
            for (std::string line; std::getline(entries, line);) {
                if (line.starts_with("value = 0 ")) {
                    names.insert(names.end(), below.begin(), below.end());
                } else if (!line.empty() && line.find_first_of(" :=") == std::string::npos) {
                    below.push_back(name + "/" + line);
                }
            }
        }
        return names;
    }

    // Every transfer has ended, so that what follows meets none of them. A transfer that its client left
    // ends on the server's own time-outs, in the frame's time.
    bool AwaitNoTransfers()
    {
        constexpr int kTransferEndSeconds = 15;
        return m_frame->Within(kTransferEndSeconds, [this] {
            if (m_frame->Shell("tftpdShow").find("0 transfers running") != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(100));
            return false;
        });
    }

    std::optional<int> Program()
    {
        const std::optional<Message> answer = m_panel.Read(kProgram);
        return answer && answer->value.size() >= 1 ? std::optional<int>(answer->value[0]) : std::nullopt;
    }

    bool SwitchProgram(int source)
    {
        m_panel.Send({ArgClass::Absolute, kProgram, Pack(std::uint8_t(source))});
        return ProgramBecomes(source);
    }

    // Feedback of an earlier source may still be on its way; a switch reaches the bus within a few fields.
    bool ProgramBecomes(int source)
    {
        constexpr int kSwitchSeconds = 1;
        return m_frame->Within(kSwitchSeconds, [&] {
            if (Program() == source) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(20));
            return false;
        });
    }

    TemporaryFolder m_folder;
    std::string m_address = FrameProcess::UniqueAddress(0);
    HostPanel m_panel{FrameProcess::UniqueAddress(1), m_address};
    std::unique_ptr<FrameProcess> m_frame;
    std::string m_application;
    std::vector<std::string> m_expectedErrors;
};

TEST_F(RealFrameFileServerTest, EveryListedNameIsFetchedWholeOrRefusedAloneManyAtOnceAndUnderAFlood)
{
    std::vector<std::string> names = ListedNames();
    ASSERT_THAT(names, testing::IsSupersetOf({kFpga, "/state_mf.bin", kApplication, "/pix/ramrec",
                                              "/appfiles/tmem_me0", "reglst.bin", "/TE_EFF", "/tl_eff"}))
        << m_frame->Output();
    // The transform engine's devices take a name behind their own, which begins with the bank's digit; they
    // refuse and log a name without it.
    names.push_back("/tl_eff1");
    m_expectedErrors = {"illegal object file name!", "spec. filedriver Open() failure!"};

    std::map<std::string, Fetched> alone;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Fetched fetched = Fetch(name);
        EXPECT_TRUE(EndedRightly(fetched.exitCode)) << "curl ended with " << fetched.exitCode;
        if (fetched.exitCode != 0) {
            const Client::Result refused = Client(m_address).Get(name);
            EXPECT_FALSE(refused.whole);
            EXPECT_THAT(refused.reason, testing::Not(testing::AnyOf("", "Read error", "File refused",
                                                                    "Cannot open the file")))
                << "an error packet with the frame's reason";
        }
        alone[name] = fetched;
    }
    EXPECT_EQ(alone[kFpga].exitCode, 0);
    EXPECT_EQ(alone[kFpga].bytes, "") << "an FPGA gives nothing back";
    EXPECT_TRUE(alone[kApplication].bytes == m_application);
    EXPECT_EQ(alone["/tl_eff1"].exitCode, 0);
    // Such a device keeps the last name that it took until the transform engine makes it anew, as a put
    // application file does: its bare name has no fixed answer from here on.
    std::erase_if(names, [](const std::string& name) { return name == "/TE_EFF" || name == "/tl_eff"; });

    // Many at once while the application file is put back slowly; in the later rounds a second panel
    // floods the frame with crosspoints.
    const std::string& application = m_application;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::unique_ptr<Flood> flood =
            round == 0 ? nullptr : std::make_unique<Flood>(FrameProcess::UniqueAddress(2), m_address);
        auto put = std::async(std::launch::async, [&] {
            return Client(m_address).Put(kApplication, application, 0, milliseconds(2));
        });
        for (std::size_t first = 0; first < names.size(); first += kAtOnce) {
            std::vector<std::future<Fetched>> batch;
            for (std::size_t index = first; index < std::min(names.size(), first + kAtOnce); ++index) {
                batch.push_back(std::async(std::launch::async, [&, index] {
                    return Fetch(names[index], "many" + std::to_string(index));
                }));
            }
            for (std::size_t index = first; index < first + batch.size(); ++index) {
                const std::string& name = names[index];
                const Fetched fetched = batch[index - first].get();
                SCOPED_TRACE(name);
                EXPECT_LT(fetched.seconds, kCurlSeconds);
                if (name == kApplication && fetched.exitCode != 0) {
                    EXPECT_TRUE(EndedRightly(fetched.exitCode)) << "refused while it is put";
                    continue;
                }
                EXPECT_EQ(fetched.exitCode, alone[name].exitCode);
                if (IsLiveState(name)) {
                    EXPECT_EQ(fetched.bytes.size(), alone[name].bytes.size());
                } else {
                    EXPECT_TRUE(fetched.bytes == alone[name].bytes) << fetched.bytes.size() << " bytes";
                }
            }
        }
        const Client::Result stored = put.get();
        EXPECT_TRUE(stored.whole) << stored.reason;
        if (flood != nullptr) {
            EXPECT_GT(flood->Sent(), 1000);
        }
    }

    EXPECT_TRUE(AwaitNoTransfers());
    EXPECT_TRUE(Fetch(kApplication).bytes == application);
    EXPECT_TRUE(SwitchProgram(4)) << "the frame answers on";
    EXPECT_EQ(m_frame->Stop(), 0);
}

TEST_F(RealFrameFileServerTest, APutIsStoredWholeOrRefusedWithItsReason)
{
    const std::string& application = m_application;
    ASSERT_GT(application.size(), 20 * kBlock);
    std::string edited = application;
    const std::size_t name = edited.find("EfctNo1\"");
    ASSERT_NE(name, std::string::npos);
    edited.replace(name, 7, "Edited1");

    // Broken off half-way, empty, or ended inside its header: the file stays as it was.
    Client client(m_address);
    EXPECT_FALSE(client.Put(kApplication, edited, edited.size() / kBlock / 2).whole);
    ASSERT_TRUE(AwaitNoTransfers());
    EXPECT_TRUE(Fetch(kApplication).bytes == application);
    for (const std::string& cut : {std::string(), application.substr(0, 20)}) {
        SCOPED_TRACE(cut.size());
        const Client::Result refused = client.Put(kApplication, cut);
        EXPECT_FALSE(refused.whole);
        EXPECT_EQ(refused.reason, "received header incomplete");
    }
    EXPECT_TRUE(Fetch(kApplication).bytes == application);

    // Two puts of one file: the second is refused while the first runs, and the first is stored.
    HeldPut slow(m_address, kApplication, edited);
    EXPECT_TRUE(slow.AwaitOpened());
    const Client::Result meeting = client.Put(kApplication, application);
    EXPECT_FALSE(meeting.whole);
    EXPECT_EQ(meeting.reason, "Open Object File blocked / already opened!");
    EXPECT_TRUE(slow.Finish().whole);
    ASSERT_TRUE(AwaitNoTransfers());
    EXPECT_TRUE(Fetch(kApplication).bytes == edited);

    // The video state: too large, and two at once. A whole one brings its crosspoints back.
    ASSERT_TRUE(SwitchProgram(3));
    const std::string state = Fetch("/state_mf.bin").bytes;
    ASSERT_GT(state.size(), kBlock);
    ASSERT_TRUE(SwitchProgram(5));
    const Client::Result large = client.Put("/state_mf.bin", state + std::string(1000, 'x'));
    EXPECT_FALSE(large.whole);
    EXPECT_EQ(large.reason, "illegal file size!");
    m_expectedErrors.push_back(large.reason);
    EXPECT_FALSE(ProgramBecomes(3));
    HeldPut slowState(m_address, "/state_mf.bin", state);
    EXPECT_TRUE(slowState.AwaitOpened());
    const Client::Result meetingState = client.Put("/state_mf.bin", state);
    EXPECT_FALSE(meetingState.whole);
    EXPECT_EQ(meetingState.reason, "Open Object File blocked / already opened!");
    EXPECT_TRUE(slowState.Finish().whole);
    EXPECT_TRUE(ProgramBecomes(3));

    // The other kinds of file, empty and with far too much behind them, are refused with their reasons and
    // stay as they were.
    m_expectedErrors.push_back("CRamRecFileDriver::Write transfer size is bigger than buffer");
    for (const char* other : {"/appfiles/tmem_me0", "/appli/default/keymem.bin", "/appli/default/state.bin",
                              "/rr_meta.bin", "/pix/ramrec", "reglst.bin"}) {
        SCOPED_TRACE(other);
        const std::string before = Fetch(other).bytes;
        for (const std::string& contents : {std::string(), before + std::string(300 * 1024, 'x')}) {
            const Client::Result refused = client.Put(other, contents);
            EXPECT_FALSE(refused.whole) << contents.size();
            EXPECT_THAT(refused.reason, testing::Not(testing::AnyOf("", "File refused", "Write error")))
                << contents.size();
        }
        if (!IsLiveState(other)) {
            EXPECT_TRUE(Fetch(other).bytes == before);
        }
    }

    // An FPGA that a put leaves without its configuration is refused, and the board loads it again.
    const Client::Result fpga = client.Put(kFpga, "");
    EXPECT_FALSE(fpga.whole);
    EXPECT_EQ(fpga.reason, "EOF detected before DONE");
    EXPECT_TRUE(m_frame->WaitFor("LCA reloaded : DEV_LCA_KP6182-0-0")) << m_frame->Output();
    EXPECT_TRUE(m_frame->WaitFor("starting video processing : Board_QSD_MAIN")) << m_frame->Output();

    EXPECT_TRUE(AwaitNoTransfers());
    EXPECT_TRUE(SwitchProgram(6)) << "the frame answers on";
    EXPECT_EQ(m_frame->Stop(), 0);
}

// The records of an area file, with the command trace's blanked: it records every command that comes.
std::string WithoutTheTrace(std::string file)
{
    constexpr std::size_t kHeaderSize = 58;
    if (file.size() < kHeaderSize) {
        return file;
    }
    std::span bytes(reinterpret_cast<std::uint8_t*>(file.data()) + kHeaderSize, file.size() - kHeaderSize);
    for (const mixer::StateRecord& record : mixer::WalkStateRecords(bytes).records) {
        if (record.cd == mixer::Cd::System && record.co == kCommandTraceCo) {
            std::ranges::fill(record.data, 0);
        }
    }
    return file;
}

// What the frame hands out and takes back unchanged leaves every record as it was.
TEST_F(RealFrameFileServerTest, AFileFetchedAndPutBackUnchangedChangesNoRecord)
{
    Client client(m_address);
    const struct
    {
        const char* put;
        const char* records;
    } cases[] = {{"/state_mf.bin", "/state_mf.bin"}, {kApplication, "/appli_mf.bin"}};
    for (const auto& [put, records] : cases) {
        SCOPED_TRACE(put);
        const std::string before = WithoutTheTrace(Settled(records));
        ASSERT_TRUE(client.Put(put, Fetch(put).bytes).whole);
        ASSERT_TRUE(AwaitNoTransfers());
        const std::string after = WithoutTheTrace(Settled(records));
        ASSERT_EQ(after.size(), before.size());
        std::string changed;
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (after[i] != before[i]) {
                changed += " " + std::to_string(i);
            }
        }
        EXPECT_EQ(changed, "") << "bytes that changed";
    }
    EXPECT_EQ(m_frame->Stop(), 0);
}

}  // namespace
}  // namespace test
