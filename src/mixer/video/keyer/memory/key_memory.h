// Keeps, for every input, the settings that a keyer and its wipe had when that input was last keyed, so that
// keying it again brings the look back. The keyers save and recall under the video-object lock; the
// application loader moves the whole frame as "keymem.bin".
#pragma once

#include "mixer/application/settings/key_memory_frame_ifc.h"
#include "mixer/core/objects/video_object.h"
#include "mixer/video/keyer/memory/key_memory_frame.h"

namespace mixer {

class CKeyMemory : public CVideoObject, public CKeyMemoryFrameIfc
{
public:
    // A keyer's wipe is the object this far below the keyer's own co.
    static constexpr std::uint8_t kKeyerWipeDistance = 8;

    CKeyMemory();

    bool Init(_TCmdDestObj cdCo, CVideoState* state) override;
    bool OnShowState() override;

    // A keyer's save starts the input's slot afresh; any other object is appended. 0, or -1.
    int SaveRequest(_TCmdDestObj source, CVideoObject* object, _TCmdDestObj input);
    // Recalls the slot into the keyer and its wipe, and drives both. 1, 0 for an empty slot, or -1.
    int LoadRequest(_TCmdDestObj destination, CVideoObject* keyer, _TCmdDestObj input);
    // Cuts every slot down to its sound records. With `checkContents` their objects also correct the values.
    void CheckKeymemEntries(bool checkContents);

    TKeyMemFrame* GetKeyMemoryFramePtr() { return m_ptKMF; }
    std::span<std::uint8_t> KeyMemoryFrameBytes() override;
    int GetSize() const { return m_ptKMF != nullptr ? sizeof(TKeyMemFrame) : 0; }

    bool ApplicationFilesArchived() override { return false; }
    int GetApplicationFilesTitle(std::span<char> title, std::uint8_t application) const override;
    int SaveApplicationFiles(std::uint8_t application, const char* server, const char* path) override;
    int LoadApplicationFiles(std::uint8_t application, const char* server, const char* path, bool check,
                             bool correct) override;

private:
    static const KeywordTable<CKeyMemory> kwFuncKeyMem;

    void OnUnsupportedKeyword(const CVideoObjectMsg& msg) override;
    TKeyMemEntry* SlotOf(_TCmdDestObj input, const CVideoObject* object);
    int LoadOrSaveApplicationFiles(bool save, std::uint8_t application, const char* server, const char* path);

    TKeyMemFrame* m_ptKMF = nullptr;
};

}  // namespace mixer
