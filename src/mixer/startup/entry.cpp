#include "mixer/startup/entry.h"

#include "mixer/base/logging/version.h"
#include "mixer/startup/mainframe.h"
#include "mixer/startup/supervision.h"
#include "platform/board/status.h"
#include "platform/io/console.h"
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
    delete std::exchange(public_ptheMainframe, nullptr);
    return os::OK;
}

SHELL_COMMAND(startMixer, "start the switcher application");
SHELL_COMMAND(DestroyMixer, "take the switcher application down");
