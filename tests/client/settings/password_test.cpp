#include <cstdlib>
#include <optional>

#include "settings_fixture.h"
#include "support/fresh_process.h"
#include "support/process.h"
#include "support/wait.h"

// GLib, under libsecret, locks with raw futexes, which ThreadSanitizer cannot see.
extern "C" [[gnu::visibility("default")]] const char* __tsan_default_suppressions() {  // NOLINT
    return "race:libglib-2.0.so\nrace:libgio-2.0.so\nrace:libgobject-2.0.so\n";
}

namespace {

/// The session bus is a private one, which does not run until StartKeyring.
class Password : public Settings {
protected:
    Password() { setenv("DBUS_SESSION_BUS_ADDRESS", busAddress_.c_str(), 1); }

    void StartKeyring() {
        const std::vector<std::string> home{"HOME=" + folder.Path(), "XDG_RUNTIME_DIR=" + folder.Path(),
                                            "XDG_DATA_HOME=" + folder.Path()};
        bus_.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address",
                                              "--address=" + busAddress_},
                     home);
        ASSERT_TRUE(bus_->ReadLine());

        keyring_.emplace(
            std::vector<std::string>{"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, home);
        keyring_->Write("keyring password");
        keyring_->CloseInput();
        ASSERT_TRUE(WaitUntil([] {
            return RunCommand({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/",
                               "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"})
                       .output.find("true") != std::string::npos;
        }));
    }

    /// What another run of the client reads for a settings file.
    static std::string PasswordInNextRun(const std::string& path) {
        IClientConfig next;
        next.SetConfig(std::make_shared<FCConfig>(path, "Settings"));
        return next.GetPassword();
    }

    void ExpectNoTraceOf(const std::string& secret) {
        EXPECT_EQ(FileContents().find(secret), std::string::npos);
        EXPECT_FALSE(log.Contains(secret));
    }

private:
    const std::string busAddress_ = "unix:path=" + folder.File("bus");
    std::optional<ChildProcess> bus_;
    std::optional<ChildProcess> keyring_;
};

TEST_F(Password, LivesInTheKeyringForOneSettingsFile) {
    // The process keeps the connection to the first session bus that it reached, and each test has a bus of its own.
    InAFreshProcess([this] {
        ASSERT_NO_FATAL_FAILURE(StartKeyring());

        store->SetString("General", "password", "from-old-file");
        EXPECT_EQ(config.GetPassword(), "from-old-file");
        ExpectNoTraceOf("from-old-file");
        EXPECT_EQ(PasswordInNextRun(store->GetPath()), "from-old-file");

        config.SetValue("General", "password", "from-host");
        ExpectNoTraceOf("from-host");
        EXPECT_EQ(PasswordInNextRun(folder.Path() + "/./iclient.ini"), "from-host");
        EXPECT_EQ(PasswordInNextRun(folder.File("other.ini")), "");

        config.SetPassword("");
        EXPECT_EQ(PasswordInNextRun(store->GetPath()), "");
        EXPECT_FALSE(log.Contains("memory only"));
    });
}

TEST_F(Password, StaysInMemoryWithoutAKeyring) {
    store->SetString("General", "password", "from-old-file");
    config.SetValue("General", "password", "from-host");

    EXPECT_EQ(config.GetPassword(), "from-host");
    EXPECT_EQ(log.Count("memory only"), 1);
    ExpectNoTraceOf("from-");
    EXPECT_EQ(PasswordInNextRun(store->GetPath()), "");
}

}  // namespace
