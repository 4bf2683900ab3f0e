// The fixture of the memory edit and play tests: the first bank's memory with its bank in register 5, edited
// and played by a panel, and the names of the edit operations of its element keyword.
#pragma once

#include "mixer/application/control/app_control_keywords.h"
#include "mixer/application/settings/app_settings_keywords.h"
#include "mixer/core/feedback/warning_target.h"
#include "mixer/core/scheduling/field_slices.h"
#include "mixer/core/scheduling/video_lock.h"
#include "mixer/recall/memories/editing/memo_clipboard.h"
#include "mixer/recall/memories/object/memo.h"
#include "mixer/recall/sequences/elements/element_kinds.h"
#include "mixer/recall/sequences/keyframes/seq_trackframe.h"
#include "mixer/recall/sequences/structure/seq_start_end_symbol.h"
#include "mixer/system/system.h"
#include "mixer/system/system_keywords.h"
#include "platform/io/console.h"
#include "platform/io/directory.h"
#include "platform/net/inet.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <gmock/gmock.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace mixer::test_memo {

using test::Bytes;
using test::Target;
using ::testing::ElementsAre;

constexpr _TCmdDestObj kMe1Memo{1, kMemoCo};
constexpr _TCmdDestObj kMe2Memo{2, kMemoCo};
constexpr Target kSelect{kMe1Memo, MemoKeyword::Select};
constexpr Target kOperation{kMe1Memo, MemoKeyword::Operation};
constexpr Target kStore{kMe1Memo, MemoKeyword::StoreSnapshot};
constexpr Target kElement{kMe1Memo, MemoKeyword::SequenceObject};
constexpr Target kUndoEdit{kMe1Memo, MemoKeyword::UndoEdit};
constexpr Target kCursorIndex{kMe1Memo, MemoKeyword::CursorIndex};
constexpr Target kProgram{1, 1, 1};  // ME1's crossbar, program

// Keyword 33's edit operations.
constexpr std::uint8_t kInsert = 1;
constexpr std::uint8_t kDelete = 3;
constexpr std::uint8_t kCut = 5;
constexpr std::uint8_t kCopy = 6;
constexpr std::uint8_t kPaste = 7;
constexpr std::uint8_t kInsertAfter = 8;

inline std::uint16_t IndexOf(const Bytes& answer)
{
    return static_cast<std::uint16_t>(answer.at(0) | answer.at(1) << 8);
}

// ME1 holds its bank in register 5, which is also its preset.
class MemoEditTest : public test::FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        memo = CMemo::GetMemo(kMe1Memo.cd, kMe1Memo.co);
        ASSERT_NE(memo, nullptr);
        panel->Set(kProgram, 5);
        RunFields(2);
        panel->Event(kStore, 5, 0xFE, 0xFF);
        RunFields(2);
        Preset(5);
    }

    TMemo& Record() { return const_cast<TMemo&>(memo->State()); }

    // The register brought to the bank's preset.
    void Preset(std::uint8_t reg)
    {
        panel->Set(kSelect, CMemo::MEMO_PRESET, reg);
        RunFields(2);
        ASSERT_EQ(Record().prstRegisterIndex, reg);
    }

    // A long register is read in slices: the edit begins when the read is done.
    void Edit()
    {
        panel->Set(kOperation, OP_MODE_EDIT);
        RunFields(2);
        for (int fields = 0; CFieldSlices::Busy() && fields < 1000; ++fields) {
            RunFields(1);
        }
        ASSERT_EQ(Record().operationMode, OP_MODE_EDIT);
    }

    // The kinds of the track's elements, as a run of requests reads them.
    std::vector<std::uint8_t> Kinds()
    {
        std::vector<std::uint8_t> kinds;
        for (std::uint16_t index = 0; index < Record().numSeqObjects.Get(); ++index) {
            const std::vector<Bytes> answers = panel->ReadAll(kElement, index);
            if (!answers.empty()) {
                kinds.push_back(answers.front().at(3));
            }
        }
        return kinds;
    }

    // The answers that the panels heard for keyword 33.
    std::vector<Bytes> HeardEdits() const
    {
        std::vector<Bytes> heard;
        for (const test::Message& message : panel->Heard(kElement)) {
            heard.push_back(message.value);
        }
        return heard;
    }

    std::uint16_t IndexOfKind(std::uint8_t kind)
    {
        const std::vector<std::uint8_t> kinds = Kinds();
        const auto at = std::ranges::find(kinds, kind);
        return static_cast<std::uint16_t>(at - kinds.begin());
    }

    // The register, opened for an edit, gets a wait before its end and the effect duration.
    void EditWithWait(std::uint8_t reg, const TBinaryTime& duration)
    {
        Preset(reg);
        Edit();
        panel->Event(kElement, IndexOfKind(SeqObjKind::SequenceEnd), kInsert, SeqObjKind::WaitTime,
                     test::U32(10));
        RunFields(2);
        const BcdTime effect = duration.ToBcd();
        panel->Set({kMe1Memo, MemoKeyword::EffectDuration}, effect[0], effect[1], effect[2], effect[3]);
        RunFields(2);
    }

    CMemo* memo = nullptr;
};

}  // namespace mixer::test_memo
