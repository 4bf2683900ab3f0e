#include "support/mixer/frame_test.h"

#include "mixer/base/containers/static_node.h"
#include "mixer/base/logging/error_box.h"
#include "mixer/core/objects/operation_phase.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/hardware/frame/mainframe_hardware.h"
#include "mixer/startup/entry.h"
#include "mixer/video/tally/tally_keywords.h"
#include "mixer/video/tally/tally_table.h"
#include "platform/io/stream.h"
#include "platform/kernel/clock.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>

namespace test {
namespace {

using mixer::CErrorBox;

constexpr int kFieldsToStart = 100;
constexpr int kFieldsToOptions = 305;
constexpr int kFieldsToAir = 2000;

// "28-12-2026  17:21:29"
constexpr std::size_t kTimeStampLength = 20;

// Parts of the lines that every healthy run leaves in the log.
constexpr std::string_view kRoutineTexts[] = {" created.",
                                              "Reset Ident =>",
                                              "Current SoftwareVersion:",
                                              "new SW-Version detected",
                                              "\tclear VideoObjects",
                                              "CDeviceTable::DeleteInstance"};

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

bool IsRoutine(std::string_view line)
{
    return std::ranges::any_of(kRoutineTexts, [line](std::string_view text) { return Contains(line, text); });
}

// More than a time stamp.
bool HasWords(std::string_view text)
{
    return std::ranges::any_of(text, [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

bool BeginsWithTimeStamp(std::string_view line)
{
    return line.size() > 2 && std::isdigit(static_cast<unsigned char>(line[0])) != 0 && line[2] == '-';
}

// An entry is a time-stamped line with the lines that follow it, or such lines on their own.
void AppendEntries(std::vector<std::string>& entries, const std::string& log)
{
    bool open = false;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // An entry without a line end of its own runs into the next one, which may be routine.
        const std::size_t joint = line.find("    ");
        if (IsRoutine(line) && joint != line.npos && HasWords(line.substr(0, joint)) &&
            !IsRoutine(line.substr(0, joint))) {
            line.erase(joint);
        }
        if (IsRoutine(line)) {
            // The version line has no end of its own, so the next text is appended to it.
            const std::size_t rest =
                Contains(line, "Current SoftwareVersion:") ? line.find("    ") : line.npos;
            if (rest == line.npos || IsRoutine(line.erase(0, rest))) {
                // A new log may begin in the middle of an entry.
                open = open && Contains(line, " created.");
                continue;
            }
        }
        if (open && !BeginsWithTimeStamp(line)) {
            entries.back() += "\n" + line;
        } else if (line.find_first_not_of(' ') != line.npos) {
            entries.push_back(line);
            open = BeginsWithTimeStamp(line);
        }
    }
}

// One of them may hold a lock that the shutdown needs.
void DeleteHaltedTasks()
{
    std::array<os::TASK_ID, 256> tasks{};
    const int count = os::taskIdListGet(tasks.data(), static_cast<int>(tasks.size()));
    for (const os::TASK_ID task : std::span(tasks).first(static_cast<std::size_t>(count))) {
        if (task != os::taskIdSelf()) {
            os::taskDelete(task);
        }
    }
}

std::string WithoutPrefix(const std::string& text, const std::string& prefix)
{
    return text.starts_with(prefix) ? text.substr(prefix.size()) : text;
}

}  // namespace

std::vector<std::string> UnusualEntries(const std::string& log)
{
    std::vector<std::string> entries;
    AppendEntries(entries, log);
    // A time stamp without its text is the head of an entry that a kill or the change to a new log cut off.
    std::erase_if(entries, [](const std::string& entry) {
        return BeginsWithTimeStamp(entry) && entry.find_first_not_of(' ', kTimeStampLength) == entry.npos;
    });
    return entries;
}

void FrameTest::SetUp()
{
    PlatformTest::SetUp();
    panel = std::make_unique<TestPanel>();
    Boot(m_stage);
}

void FrameTest::TearDown()
{
    Shutdown();
    EXPECT_EQ(TakePoolGrowth(), "");
    for (const std::string& entry : TakeErrors()) {
        const auto isIn = [&entry](const std::string& text) { return Contains(entry, text); };
        if (std::ranges::none_of(m_allowed, isIn)) {
            ADD_FAILURE() << "unexpected entry in the error log:\n" << entry;
        }
    }
    CErrorBox::DeleteInstance();
    panel.reset();
    PlatformTest::TearDown();
}

void FrameTest::Boot(Stage stage)
{
    if (stage == Stage::PlatformOnly) {
        return;
    }
    m_running = true;
    if (!m_poolBlocks) {
        m_poolBlocks = mixer::CStaticNode::UsedBlocks();
        m_poolBytes = mixer::CStaticNode::UsedBytes();
    }
    startMixer();
    m_startTick = os::tickGet();
    ASSERT_TRUE(RunUntil([] { return mixer::operationPhase == mixer::OP_NORMAL; }, kFieldsToStart))
        << "the application has not reached normal operation";
    if (stage == Stage::OnAir) {
        WaitUntilOnAir();
        panel->Forget();
    }
}

void FrameTest::WaitUntilOnAir()
{
    const auto onAir = [this] {
        return os::tickGet() - m_startTick >= kFieldsToOptions &&
               mixer::CMainframeHardware::GetInstance()->IsDMABlockTransferEnabled();
    };
    ASSERT_TRUE(RunUntil(onAir, kFieldsToAir)) << "the boards have not come up";
    RunFields(2);

    // The reference is read a few fields after the main board starts, and then once a second; tests begin a
    // second after the boards, as they always have.
    RunSeconds(1);
}

void FrameTest::Shutdown()
{
    if (!std::exchange(m_running, false)) {
        return;
    }
    if (ResetRequested()) {
        DeleteHaltedTasks();
    }
    DestroyMixer();
    CheckPool();
}

// Names the block sizes that have more blocks in use than before.
void FrameTest::CheckPool()
{
    const std::size_t used = mixer::CStaticNode::UsedBytes();
    if (!m_poolBlocks || used <= m_poolBytes) {
        return;
    }
    std::string grown;
    for (const auto& [size, count] : mixer::CStaticNode::UsedBlocks()) {
        const auto before =
            std::ranges::find(*m_poolBlocks, size, &std::pair<std::size_t, std::size_t>::first);
        const std::size_t was = before == m_poolBlocks->end() ? 0 : before->second;
        if (count > was) {
            grown += (grown.empty() ? " " : ", ") + std::to_string(count - was) + " of " +
                     std::to_string(size) + " bytes";
        }
    }
    m_poolGrowth += std::to_string(used - m_poolBytes) +
                    " bytes of the node pool stayed in use when the application went:" + grown + ".\n";
    m_poolBlocks = mixer::CStaticNode::UsedBlocks();
    m_poolBytes = used;
}

std::string FrameTest::TakePoolGrowth()
{
    return std::exchange(m_poolGrowth, {});
}

void FrameTest::Restart(By how, Stage stage)
{
    // The application must not get the chance to finish anything that a reset would cut off.
    if (how != By::Stop) {
        os::platformReset();
    }
    Shutdown();
    CollectErrors();
    if (how != By::Stop) {
        CErrorBox::DeleteInstance();
        how == By::Reset ? Reset() : PowerCycle();
    }
    Boot(stage);
}

void FrameTest::ExpectError(const std::string& text)
{
    CollectErrors();
    const auto claimed =
        std::erase_if(m_errors, [&text](const std::string& entry) { return Contains(entry, text); });
    EXPECT_GT(claimed, 0U) << "no entry in the error log contains \"" << text << '"';
}

void FrameTest::AllowError(const std::string& text)
{
    m_allowed.push_back(text);
}

std::vector<std::string> FrameTest::TakeErrors()
{
    CollectErrors();
    return std::exchange(m_errors, {});
}

void FrameTest::Locked(const std::function<void()>& action)
{
    const mixer::VideoLock lock;
    action();
}

int FrameTest::CheckKeyword(mixer::CVideoObject& object, std::uint8_t keyword, bool init)
{
    mixer::CVideoObjectMsg check;
    check.keyword = keyword;
    check.tCdCo = object.GetCmdDestObj();
    check.bfd.check = true;
    check.bfd.andInit = init;
    Locked([&] { object.ParseMessage(check); });
    return check.result;
}

std::set<int> FrameTest::InputsOnAir()
{
    RunFields(6);
    const Bytes red = panel->Read<Bytes>({mixer::kTallyOverAll, mixer::TallyKeyword::TallyOut});
    std::set<int> inputs;
    for (int input = 1; input <= 20; ++input) {
        const int bit =
            mixer::TallyPlaces()
                .at(mixer::FindTallyPlace({mixer::Cd::Input, static_cast<std::uint8_t>(input)}, 0))
                .bit;
        if ((red.at(1 + bit / 8) >> bit % 8 & 1) != 0) {
            inputs.insert(input);
        }
    }
    return inputs;
}

void FrameTest::CollectErrors()
{
    // Repeats that the log still counts are entries too.
    if (CErrorBox* box = CErrorBox::FindInstance()) {
        box->Flush();
    }
    const std::string log = os::readFile(CErrorBox::kLogFileName).value_or("");
    const std::string backup = os::readFile(CErrorBox::kBackupFileName).value_or("");
    const bool rotated = backup != m_seenBackup;
    AppendEntries(m_errors, rotated ? WithoutPrefix(backup, m_seenLog) + log : WithoutPrefix(log, m_seenLog));
    m_seenLog = log;
    m_seenBackup = backup;
}

}  // namespace test
