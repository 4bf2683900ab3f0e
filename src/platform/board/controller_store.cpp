// Power-up and power-down of the controller board.
#include "platform/board/controller_store.h"

#include "platform/board/host_queues.h"
#include "platform/board/mapped_file.h"
#include "platform/kernel/lifecycle.h"
#include "platform/sim/controller.h"

#include <optional>

namespace os {

MSG_Q_ID msgQCpRseID = nullptr;
MSG_Q_ID msgQRseCpID = nullptr;

namespace board {

namespace {

std::optional<MappedFile> g_file;

void StartBoard()
{
    g_file.emplace("controller.bin", sizeof(ControllerStore));
    const bool firstStart = Store().mark != ControllerStore::kFurnished;
    if (firstStart) {
        Store() = {};
    }

    StartIdentity();
    StartCalendar();
    StartReset();
    StartMemory();
    StartPartitions(firstStart);
    StartSnmp();
    StartStatus();

    // Only now, so that a first start that is cut short is made again.
    Store().mark = ControllerStore::kFurnished;
}

void StopBoard()
{
    StopMemory();
    g_file.reset();
    msgQCpRseID = nullptr;
    msgQRseCpID = nullptr;
    sim::Controller() = {};
}

const Service kService{Stage::Board, StartBoard, StopBoard};

}  // namespace

ControllerStore& Store()
{
    return *reinterpret_cast<ControllerStore*>(g_file->Data());
}

}  // namespace board

}  // namespace os
