#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/settings/client_config.h"
#include "foundation/settings/config.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

/// Client settings over an empty file, with every log level on.
class Settings : public testing::Test {
protected:
    Settings() { config.SetConfig(store); }

    std::string FileContents() {
        store->Flush();
        return FileText(store->GetPath());
    }

    TempDir folder;
    LogCapture log;
    std::shared_ptr<FCConfig> store = std::make_shared<FCConfig>(folder.File("iclient.ini"), "Settings");
    IClientConfig config;
};
