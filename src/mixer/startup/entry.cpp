#include "mixer/startup/entry.h"

#include "mixer/base/logging/version.h"
#include "mixer/startup/mainframe.h"
#include "mixer/startup/supervision.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
#include "platform/kernel/semaphore.h"
#include "platform/shell/command.h"

#include <utility>

namespace mixer {
namespace {

// Time for feedback and a pending environment file to get out.
constexpr int kFarewellTicks = 100;

CMainframe* public_ptheMainframe = nullptr;

void PrintJX48Title()
{
    static constexpr const char* kLines[] = {
        "",
        "",
        "          ]]]]]]]]]]   ]]]      ]]]         ]]]]]     ]]]]]]]]",
        "                 ]]]    ]]]    ]]]         ]]]]]]    ]]]    ]]]",
        "                 ]]]     ]]]  ]]]         ]]] ]]]    ]]]    ]]]",
        "                 ]]]      ]]]]]]         ]]]  ]]]    ]]]    ]]]",
        "                 ]]]       ]]]]         ]]]   ]]]     ]]]]]]]]",
        "                 ]]]      ]]]]]]       ]]]]]]]]]]]]  ]]]    ]]]",
        "        ]]]      ]]]     ]]]  ]]]             ]]]    ]]]    ]]]",
        "         ]]]    ]]]     ]]]    ]]]            ]]]    ]]]    ]]]",
        "          ]]]]]]]]     ]]]      ]]]           ]]]     ]]]]]]]]",
        "",
        "",
    };
    for (const char* line : kLines) {
        os::printf("%-68s\n", line);
    }
}

}  // namespace
}  // namespace mixer

int startMixer()
{
    using namespace mixer;
    if (os::sysTestSwitch() != 0 || (os::sysDilSwitchGet() & os::kDilBanner) != 0) {
        PrintJX48Title();
    } else {
        os::print("\nEi gude wie?\n");
    }
    SWVersion();
    ClearTaskSupervision();
    InstallCheck();
    if (public_ptheMainframe == nullptr) {
        public_ptheMainframe = new CMainframe();
        public_ptheMainframe->Create();
    }
    return os::OK;
}

int DestroyMixer()
{
    using namespace mixer;
    SWVersion();
    os::print("\nSo long...\n");
    os::taskDelay(kFarewellTicks);
    DeInstallCheck();
    // A task deleted while it takes the application down, as the frame's stop deletes the shell, goes only
    // once it has finished: cut off, it would leave the objects half deleted, and nothing for the stop to
    // take down.
    const os::SEM_ID whole = os::semMCreate(os::SEM_Q_PRIORITY | os::SEM_DELETE_SAFE);
    os::semTake(whole, os::WAIT_FOREVER);
    delete std::exchange(public_ptheMainframe, nullptr);
    os::semGive(whole);
    os::semDelete(whole);
    return os::OK;
}

SHELL_COMMAND(startMixer, "start the switcher application");
SHELL_COMMAND(DestroyMixer, "take the switcher application down");
