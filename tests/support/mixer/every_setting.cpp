/*
 * Gathers an absolute message for each matching keyword while holding the video-object lock, then
 * sends them through the panel in batches once the lock is released, and finally runs two fields.
 */
#include "support/mixer/every_setting.h"

#include "mixer/core/objects/data_base.h"
#include "mixer/core/objects/video_object.h"
#include "support/mixer/frame_test.h"

#include <algorithm>
#include <cstdio>

namespace test {
namespace {

constexpr std::size_t kMessagesToADatagram = 20;

}  // namespace

void SetEverySetting(TestPanel& panel, mixer::Setting kind, const Bytes& value,
                     const std::function<bool(Target)>& skip)
{
    std::vector<Message> messages;
    FrameTest::Locked([&] {
        for (mixer::CVideoObject* object : mixer::CDataBase::GetInstance()->VideoObjects()) {
            for (int keyword = 1; keyword <= object->GetLastKeyword(); ++keyword) {
                const Target target{object->GetCmdDestObj(), keyword};
                // `skip` is asked only about keywords of the wanted kind, and it runs with the
                // lock held.
                if (object->KeywordType(keyword) == kind && !skip(target)) {
                    messages.push_back({ArgClass::Absolute, target, value});
                }
            }
        }
    });
    std::printf("%zu settings set\n", messages.size());
    for (auto first = messages.begin(); first < messages.end();) {
        // The last batch takes what is left, so 45 messages go out as 20, 20 and 5.
        const auto last = first + std::min<std::ptrdiff_t>(kMessagesToADatagram, messages.end() - first);
        panel.SendRun({first, last});
        first = last;
    }
    FrameTest::RunFields(2);
}

}  // namespace test
