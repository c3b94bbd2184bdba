/*
 * Checks two kinds of stored data: spoken audio cached as files named by a hash of what was asked
 * for, and an API key held in the desktop keyring. The cache tests write into a temporary folder
 * and read the same parts back. The keyring tests point the process at a bus address first,
 * because the code under test finds the keyring through the environment. That environment is
 * shared by the whole process, so a changed variable has to be put back before another test relies
 * on it.
 */
#include "readthrough/store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "../support/child.hpp"
#include "platform/keyring.hpp"
#include "platform/service_key.hpp"

namespace vorlan::readthrough::store {
namespace {

namespace fs = std::filesystem;

TEST(AudioCache, KeyIsTheHashOfItsParts) {
  // The digest is written out so that a change to the hash, the order of the parts or the
  // separators fails here; such a change would leave files already cached under names no longer
  // looked up.
  EXPECT_EQ(cache_key("eleven_v4", "voice1", false, "Hello."),
            "7d8324d9067d404ae35fd53158a67d42a7bb552e832c72519961d91bc8de94e6");
  EXPECT_NE(cache_key("eleven_v4", "voice1", true, "Hello."),
            cache_key("eleven_v4", "voice1", false, "Hello."));
  // The separators keep parts from running into each other.
  EXPECT_NE(cache_key("a", "bc", false, ""), cache_key("ab", "c", false, ""));
}

TEST(AudioCache, KeepAndRead) {
  test::TempFolder dir;
  // Neither folder exists yet: a read must report a miss rather than fail, and the first keep must
  // create both levels.
  const Cache cache{dir.path() / "deep" / "read-through"};
  EXPECT_EQ(cache.read("eleven_v4", "v", false, "Hi."), std::nullopt);
  // The explicit length of 9 (3 + 1 + 5) keeps the zero byte inside the data; built from the
  // literal alone, the string would end after "ID3".
  cache.keep("eleven_v4", "v", false, "Hi.", std::string("ID3\0bytes", 9));
  EXPECT_EQ(cache.read("eleven_v4", "v", false, "Hi."), std::string("ID3\0bytes", 9));
  EXPECT_EQ(cache.path("eleven_v4", "v", false, "Hi.").filename(),
            cache_key("eleven_v4", "v", false, "Hi.") + ".mp3");
  // A preview is kept under the model "sample" with no voice.
  cache.keep("sample", "", false, "https://cdn.test/p.mp3", "clip");
  EXPECT_TRUE(fs::exists(cache.folder /
                         (cache_key("sample", "", false, "https://cdn.test/p.mp3") + ".mp3")));
}

TEST(AudioCache, StalePartFilesAreIgnoredAndWritersNeverShareAFile) {
  test::TempFolder dir;
  const Cache cache{dir.path()};
  const std::string stem = cache_key("m", "v", false, "line");
  // The stream is a temporary, closed at the end of this statement, so "half" is on disk before
  // the read below.
  std::ofstream(dir.path() / (stem + ".part")) << "half";
  EXPECT_EQ(cache.read("m", "v", false, "line"), std::nullopt);

  // Two writers of the same line at once: the file that stays is one of them, whole.
  const std::string a(300'000, 'a');
  // Each text is one repeated letter, so a file mixed from both writers or cut short equals
  // neither.
  const std::string b(300'000, 'b');
  for (int round = 0; round < 5; ++round) {
    std::thread first([&] { cache.keep("m", "v", false, "line", a); });
    std::thread second([&] { cache.keep("m", "v", false, "line", b); });
    first.join();
    second.join();
    const auto got = cache.read("m", "v", false, "line");
    ASSERT_TRUE(got == a || got == b);
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 2u);  // the stale ".part" and the line; no temporary is left behind
}

TEST(AudioCache, UserCacheFollowsTheCacheFolder) {
  test::TempFolder dir;
  ::setenv("XDG_CACHE_HOME", dir.path().c_str(), 1);
  EXPECT_EQ(cache_path("m", "v", true, "t"),
            dir.path() / "vorlan" / "read-through" / (cache_key("m", "v", true, "t") + ".mp3"));
  keep("m", "v", true, "t", "x");
  EXPECT_EQ(cached("m", "v", true, "t"), "x");
  ::unsetenv("XDG_CACHE_HOME");
}

// Sets an environment variable for one test.
class Env {
 public:
  // The old value is copied at once, since the pointer from getenv may no longer hold after
  // setenv.
  Env(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~Env() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Borrowed, not copied: the name must outlive the object, as the string literals used here do.
  const char* name_;
  // Empty when the variable was not set at all, which the destructor answers by unsetting it
  // rather than leaving an empty value.
  std::optional<std::string> old_;
};

TEST(KeyStore, AutomationRunNeverTouchesTheKeyring) {
  // A bus that does not exist: any keyring call would fail differently.
  const Env bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  const Env qa("VORLAN_QA", "");
  EXPECT_EQ(load_key(), std::nullopt);
  EXPECT_EQ(save_key("sk_0123456789abcdef"), std::unexpected(std::string("not kept in a QA run")));
  remove_key();
}

TEST(KeyStore, WithoutAKeyringTheWriterIsTold) {
  const Env bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
  const auto read = platform::keyring::read({"Vorlan", "ElevenLabs API key"});
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().kind, platform::keyring::ErrorKind::NoKeyring);
  // The same failure that the platform read reports as an error comes out of load_key as "no key";
  // save_key is the one that passes a reason on.
  EXPECT_EQ(load_key(), std::nullopt);
  const auto saved = save_key("sk_0123456789abcdef");
  ASSERT_FALSE(saved.has_value());
  // The caller words a missing keyring in the interface's language.
  EXPECT_EQ(saved.error(), service_key::kNoKeyring);
  remove_key();  // silent
}

// A private session bus with an unlocked keyring daemon on it, for one test.
class SecretService {
 public:
  // Every early return sets why_ first, so an empty why_ after construction means the daemon
  // answered.
  SecretService() {
    if (!test::has_program("dbus-daemon") || !test::has_program("gnome-keyring-daemon")) {
      why_ = "dbus-daemon and gnome-keyring-daemon are needed";
      return;
    }
    const fs::path runtime = dir_.path() / "run";
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    // No service folders: nothing but our daemon may answer for the Secret Service.
    std::ofstream(dir_.path() / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>unix:dir="
        << runtime.string()
        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
           "<allow own=\"*\"/></policy></busconfig>\n";
    // --nofork keeps the bus as our own child process, and --print-address=1 makes it write its
    // address to standard output, where line() picks it up.
    bus_ =
        test::Child::start({"dbus-daemon", "--config-file=" + (dir_.path() / "bus.conf").string(),
                            "--nofork", "--print-address=1"});
    const auto address = bus_ ? bus_->line() : std::nullopt;
    if (!address) {
      why_ = "the session bus did not start";
      return;
    }
    // Must come before the probe below, which runs in this process and finds the bus through this
    // variable.
    env_.emplace("DBUS_SESSION_BUS_ADDRESS", address->c_str());
    // HOME and the data folder lie in the temporary folder, which keeps the user's own keyring
    // files out of the test. With --unlock the daemon takes the password from standard input.
    keyring_ = test::Child::start(
        {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
        {"DBUS_SESSION_BUS_ADDRESS=" + *address, "HOME=" + dir_.path().string(),
         "XDG_RUNTIME_DIR=" + runtime.string(), "XDG_DATA_HOME=" + dir_.path().string()},
        "test-password");
    for (int i = 0; i < 100; ++i) {
      const auto probe = platform::keyring::read({"probe", "probe"});
      // Tests whether the keyring answered, not whether the entry exists: a missing entry is a
      // successful read holding nothing. With 100 tries 50 ms apart, the wait is about 5 s plus
      // the reads.
      if (probe) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why_ = "the keyring daemon did not answer";
  }
  const std::string& why() const { return why_; }

 private:
  // Members are destroyed in reverse order: the daemon's handle, the restored environment, the
  // bus, and last the folder they all use.
  test::TempFolder dir_;
  std::optional<test::Child> bus_;
  std::optional<Env> env_;
  std::optional<test::Child> keyring_;
  std::string why_;
};

TEST(KeyStore, RealSecretService) {
  SecretService service;
  if (!service.why().empty()) GTEST_SKIP() << service.why();
  EXPECT_EQ(load_key(), std::nullopt);
  ASSERT_TRUE(save_key("sk_0123456789abcdef").has_value());
  EXPECT_EQ(load_key(), "sk_0123456789abcdef");
  // Written past save_key, straight into the entry that load_key reads, to put a blank value
  // there.
  ASSERT_TRUE(platform::keyring::write({"Vorlan", "ElevenLabs API key"}, "   ").has_value());
  EXPECT_EQ(load_key(), std::nullopt);  // blank counts as no key
  ASSERT_TRUE(save_key("sk_0123456789abcdef").has_value());
  remove_key();
  EXPECT_EQ(load_key(), std::nullopt);
  const auto gone = platform::keyring::read({"Vorlan", "ElevenLabs API key"});
  // Two layers: the outer value says the keyring answered, the inner nullopt that the entry is
  // gone and not merely blank.
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(*gone, std::nullopt);
}

}  // namespace
}  // namespace vorlan::readthrough::store
