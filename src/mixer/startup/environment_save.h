// Keeps the environment file on the RAM disk up to date. A change only gives a semaphore; the task "EnvSave"
// writes the file once the changes have rested for a second. The flash is spared: the file is copied there
// once, at the next start.
#pragma once

#include "mixer/base/singleton.h"
#include "mixer/core/objects/object.h"
#include "platform/kernel/semaphore.h"

namespace mixer {

class CEnvironmentSave : public CObject, public Singleton<CEnvironmentSave>
{
public:
    CEnvironmentSave();
    ~CEnvironmentSave() override;

    const char* GetName() const override { return "ENVSAVE"; }

    // Whether the object exists with its semaphore, so that requests can reach the task.
    static bool CanBeRequested();

    // The request, from any task.
    void SaveEnvironmentSettings();

    // The body of the task.
    void Run();

    // Writes the file now, in the calling task, which holds the video lock or may take it. 0, or the errno
    // of the drive that refused the file.
    int WriteNow() const;

private:
    void AwaitQuietSecond() const;
    // 0, or the errno of the drive that refused the file.
    // `temporary` is the writer's own: two writers never share one.
    int WriteEnvironmentSettings(const char* temporary) const;
    void ReportRefusal(int error);
    bool WriteSections(FILE* file) const;
    bool Traces(std::uint32_t level) const;

    os::SEM_ID m_semEnvSave = nullptr;
    // The panels hear of a refused save once, until a save goes through again.
    bool m_refused = false;
};

}  // namespace mixer
