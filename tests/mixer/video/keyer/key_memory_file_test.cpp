// The key-memory store and its file, with a mask store standing for any object that can save itself.
#include "mixer/core/objects/data_base.h"
#include "mixer/video/keyer/memory/key_memory.h"
#include "mixer/video/keyer/stores/mask_store.h"
#include "support/mixer/frame_test.h"
#include "support/tftp_peer.h"

#include <cstring>

namespace mixer {
namespace {

constexpr const char* kFile = "/appli/default/keymem.bin";
constexpr _TCmdDestObj kStore{Cd::ME1, kMaskStoreCo};
constexpr test::Target kPosition{kStore, MaskStoreKeyword::PositionH};

// PositionH is the mark by which a slot is known. Save sets it in the live mask store and files
// that store under an input; Recalled loads a slot back into the same store and reads the position
// there.
class KeyMemoryFileTest : public test::FrameTest
{
protected:
    static CKeyMemory& Memory() { return *FindObject<CKeyMemory>({kKeyMemoryCd, 0}); }
    static TKeyMemEntry& Slot(int input) { return Memory().GetKeyMemoryFramePtr()->memEntry[input]; }

    void Save(std::uint8_t input, int position)
    {
        panel->Set(kPosition, test::I16(position));
        Locked([&] {
            EXPECT_EQ(Memory().SaveRequest(kStore, FindObject<CMaskStore>(kStore), {Cd::Input, input}), 0);
        });
    }

    // The stored position, or -1 for an empty slot.
    int Recalled(std::uint8_t input)
    {
        int result = 0;
        Locked([&] {
            result = Memory().LoadRequest(kStore, FindObject<CMaskStore>(kStore), {Cd::Input, input});
        });
        // Without a load the live store still has the position of an earlier call, so it is read
        // for a result of 1 and not otherwise.
        return result == 1 ? panel->Read<std::int16_t>(kPosition) : -1;
    }

    // The file with its frame changed.
    static std::string Edited(std::string file, const std::function<void(TKeyMemFrame&)>& edit)
    {
        auto frame = std::make_unique<TKeyMemFrame>();
        // The frame is the tail of the file, so its place is counted back from the end. The file
        // must be at least one frame long.
        char* place = file.data() + file.size() - sizeof *frame;
        std::memcpy(static_cast<void*>(frame.get()), place, sizeof *frame);
        edit(*frame);
        std::memcpy(place, frame.get(), sizeof *frame);
        return file;
    }
};

TEST_F(KeyMemoryFileTest, AStartKeepsTheSoundRecordsOfADamagedSlot)
{
    Save(3, 30);
    Save(4, 40);
    // Slot 3 has one record but claims two objects and 5000 bytes; the start brings its size back
    // to that one record. Slot 4, with a claim of 5 objects, comes back empty.
    Slot(3).entryHeader.storedObjs = 2;
    Slot(3).entryHeader.usedSize = 5000;
    Slot(4).entryHeader.storedObjs = 5;
    Restart();
    EXPECT_EQ(Slot(3).entryHeader.usedSize, sizeof(TKeyMemRecordHead) + sizeof(TMaskStore));
    EXPECT_EQ(Recalled(3), 30);
    EXPECT_EQ(Recalled(4), -1);
}

TEST_F(KeyMemoryFileTest, AWrittenFileIsBoundedAndCheckedSlotBySlot)
{
    for (const std::uint8_t input : {1, 2, 3, 90}) {
        Save(input, input * 10);
    }
    test::TftpPeer client;
    const std::string file = Edited(client.Get(kFile).value(), [](TKeyMemFrame& frame) {
        frame.memEntry[1].entryHeader.usedSize = 447;
        frame.memEntry[177].entryHeader.usedSize = 447;
        // The bad size costs slot 2 its record. Slot 3 keeps its record, but the position spoilt
        // by 0x7F comes back as 0 instead of 30.
        frame.memEntry[2].saveArea[offsetof(TKeyMemRecordHead, size) + 3] = 0xFF;
        frame.memEntry[3].saveArea[sizeof(TKeyMemRecordHead) + 1] = 0x7F;
    });
    // With the live slot cleared after the download, 900 can come from nowhere but the uploaded
    // file.
    Slot(90) = {{.input = 90}};
    ASSERT_TRUE(client.Put(kFile, file));
    EXPECT_THAT((std::vector{Recalled(1), Recalled(2), Recalled(3), Recalled(90)}),
                testing::ElementsAre(10, -1, 0, 900));
}

TEST_F(KeyMemoryFileTest, ACutOrOversizedFileChangesNothing)
{
    test::TftpPeer client;
    // Fetched before slot 1 is filled: if one of the uploads below were taken, slot 1 would be
    // empty and Recalled(1) would give -1.
    const std::string empty = client.Get(kFile).value();
    Save(1, 10);
    // The client hears why.
    const std::size_t header = empty.find("VERSION: 1.0\r\n") + 14 + 5;
    for (const auto& [size, reason] :
         {std::pair{header + 2, "key memory file ends inside its header"},
          std::pair{empty.size() - 100, "key memory file ends inside an entry"}}) {
        EXPECT_FALSE(client.Put(kFile, empty.substr(0, size)));
        EXPECT_EQ(client.errorText, reason);
    }
    client.Put(kFile, Edited(empty, [](TKeyMemFrame& frame) { frame.header.saveAreaSize = 0xFFFFFFF8; }));
    ExpectError("illegal key memory entry size!");
    TakeErrors();
    EXPECT_EQ(Recalled(1), 10);
}

}  // namespace
}  // namespace mixer
