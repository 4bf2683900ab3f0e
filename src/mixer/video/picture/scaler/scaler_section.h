// What a scaler and the store of setting sets share: each has a section of its own in the application file,
// with plain keys only, and neither has anything in the environment file.
#pragma once

#include "mixer/core/objects/video_object.h"
#include "mixer/storage/ini/app_settings_driver.h"

namespace mixer {

class CScalerSection : public CVideoObject, public CAppSettingsDriver
{
public:
    void InitEnvironmentSettings() override;
    int SaveEnvironmentSettings(FILE* file) override;

protected:
    // `className` is for the traces.
    CScalerSection(const char* className, std::span<const EntryKey> keys);

    // The next line after the header; `number` counts from 0. Empty at the end.
    virtual std::string SettingsLine(int number) = 0;
    // Between the state and the buffer on which writing and parsing work, which is done without the lock.
    virtual void FillSettingsBuffer() = 0;
    virtual void TakeSettingsBuffer() = 0;

    void OnEntryString(int section, int entry, int parameter, const char* text) override;
    void OnEntryIntNumberedKey(int section, int keyNumber, int entry, int parameter, int value) override;

    void TraceEntry(int entry, int value) const;
    // From a debug level above 2.
    [[gnu::format(printf, 2, 3)]] void Trace(const char* format, ...) const;

private:
    int GenerateLine(std::span<char> line) override;
    void DriveMySettings(int appNr) override;
    void OnEntryStringNumberedKey(int section, int keyNumber, int entry, int parameter,
                                  const char* text) override;

    const char* m_className = "";
};

}  // namespace mixer
