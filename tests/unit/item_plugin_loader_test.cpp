// The item component's loader: only <game folder>/plugin/tools/libPropDll.so, by absolute path and inside the
// game folder; a broken or crashing component never enters the client, and each refusal is one line on
// standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/item_plugin_loader.h"
#include "support/fake_platform.h"
#include "support/param_names.h"

namespace qimbo::testing {
namespace {

namespace fs = std::filesystem;

// Gives the path of one specially built component, so Variant("gap") ends in /libPropDll_gap.so.
// The folder is fixed when the tests are compiled. Install then copies the file under its plain
// name, so the loader sees no difference in name.
std::string Variant(const std::string& name) {
  return std::string(QIMBO_TEST_PLUGINS) + "/libPropDll_" + name + ".so";
}

// A fresh game folder (and a folder beside it, outside the game) for one test.
class ItemPluginLoaderTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The process number keeps runs at the same time apart, and the test's name keeps the tests of
    // one run apart.
    root = fs::temp_directory_path() / ("qimbo-loader-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A killed run may have left a folder of the same name, and its libPropDll.so would make
    // copy_file in Install throw.
    fs::remove_all(root);
    game = root / "game";
    outside = root / "elsewhere";
    // The missing parents are made as well, among them the extra level in root that comes from the
    // slash in a parameterised test's name.
    fs::create_directories(game / "plugin" / "tools");
    fs::create_directories(outside);
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path Library() const { return game / "plugin" / "tools" / "libPropDll.so"; }
  // Copies without an overwrite option, so a second Install in one test would throw. The tools
  // folder must still exist.
  void Install(const std::string& from) { fs::copy_file(from, Library()); }

  // Each call builds a new loader and destroys the one before. A test that wants to ask the same
  // loader again therefore calls loader->Create itself.
  platform::ItemPlugin* Create(const std::string& folder) {
    loader = std::make_unique<platform::DlItemPluginLoader>(folder, process);
    return loader->Create(platform::ItemInit{"alice", "key", 1, 7});
  }

  // These members are public because the arrange functions of Refusal are lambdas outside the
  // class. The loader is declared after process so that it is destroyed first, while the process
  // it was given still exists.
  fs::path root, game, outside;
  FakeProcess process;
  std::unique_ptr<platform::DlItemPluginLoader> loader;
};

TEST_F(ItemPluginLoaderTest, TheSampleComponentInTheGameFolderLoadsAndStarts) {
  Install(QIMBO_SAMPLE_PLUGIN);
  platform::ItemPlugin* plugin = Create(game.string());
  ASSERT_NE(plugin, nullptr);
  EXPECT_TRUE(process.warnings.empty());
  // The test starts the component itself, with the same four values that Create passed in
  // ItemInit.
  ASSERT_TRUE(plugin->Initdll("alice", "key", 1, 7));
  platform::ChestInfo chests;
  EXPECT_TRUE(plugin->GetBaoInfo(chests));
  EXPECT_EQ(chests.placeX.size(), 15u);
  EXPECT_EQ(chests.arrival.size(), 8u);
  // Stops the test before the index below could run past the end; a PNG signature alone takes
  // eight bytes.
  ASSERT_GT(chests.closedChest.size(), 8u);
  EXPECT_EQ(chests.closedChest[1], 'P');  // an encoded PNG
  // Its greeting waits as the first request, a notice.
  ASSERT_EQ(plugin->CheckSendBuff(), 1);
  platform::ItemRequest request;
  // CheckSendBuff has just reported a waiting request, which is fetched here.
  plugin->GetSendBuff(request);
  EXPECT_EQ(request.kind, 0);
  EXPECT_FALSE(request.text.empty());
  // The same component is handed out again.
  EXPECT_EQ(loader->Create(platform::ItemInit{}), plugin);
}

TEST_F(ItemPluginLoaderTest, ALinkInsideTheGameFolderIsFollowed) {
  fs::create_directories(game / "lib");
  fs::copy_file(QIMBO_SAMPLE_PLUGIN, game / "lib" / "real.so");
  // Both ends of the link lie below the game folder. LinkToALibraryOutside differs only in where
  // the link ends, so together they show that the resolved path decides.
  fs::create_symlink(game / "lib" / "real.so", Library());
  EXPECT_NE(Create(game.string()), nullptr);
  EXPECT_TRUE(process.warnings.empty());
}

// Every way the library is not used: the client plays without items and says why, once.
struct Refusal {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  // Runs in the test body, after SetUp has made an empty tools folder, and changes that folder
  // through the fixture it is given.
  std::function<std::string(ItemPluginLoaderTest&)> arrange;  // gives the game folder to load from
  const char* said;                                           // part of the line on standard error
};

// Without this, googletest would print the raw bytes of the struct when a case fails.
void PrintTo(const Refusal& r, std::ostream* os) {
  *os << r.name;
}

class LoaderRefusals : public ItemPluginLoaderTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(LoaderRefusals, NeverLoadsAndSaysSoOnce) {
  const std::string folder = GetParam().arrange(*this);
  EXPECT_EQ(Create(folder), nullptr);
  EXPECT_EQ(loader->Create(platform::ItemInit{}), nullptr);  // asked again: still none, nothing more said
  // Two calls of Create came before, so a count of one also proves that the second stayed silent.
  // The ASSERT guards the index below.
  ASSERT_EQ(process.warnings.size(), 1u);
  EXPECT_NE(process.warnings[0].find(GetParam().said), std::string::npos) << process.warnings[0];
}

INSTANTIATE_TEST_SUITE_P(
    ItemPluginLoader, LoaderRefusals,
    ::testing::Values(Refusal{"Missing", [](ItemPluginLoaderTest& t) { return t.game.string(); },
                              "there is none"},
                      Refusal{"RelativeGameFolder",
                              [](ItemPluginLoaderTest& t) {
                                t.Install(QIMBO_SAMPLE_PLUGIN);
                                return fs::relative(t.game, fs::current_path()).string();
                              },
                              "not an absolute path"},
                      Refusal{"LinkToALibraryOutside",
                              [](ItemPluginLoaderTest& t) {
                                fs::copy_file(QIMBO_SAMPLE_PLUGIN, t.outside / "libPropDll.so");
                                fs::create_symlink(t.outside / "libPropDll.so", t.Library());
                                return t.game.string();
                              },
                              "outside the game folder"},
                      Refusal{"ToolsFolderLinkedOutside",
                              [](ItemPluginLoaderTest& t) {
                                fs::remove_all(t.game / "plugin" / "tools");
                                fs::copy_file(QIMBO_SAMPLE_PLUGIN, t.outside / "libPropDll.so");
                                fs::create_directory_symlink(t.outside, t.game / "plugin" / "tools");
                                return t.game.string();
                              },
                              "outside the game folder"},
                      Refusal{"NotALibrary",
                              [](ItemPluginLoaderTest& t) {
                                std::FILE* f = std::fopen(t.Library().c_str(), "w");
                                std::fputs("not a library", f);
                                std::fclose(f);
                                return t.game.string();
                              },
                              "not a loadable library"},
                      Refusal{"TableOfAnotherVersion",
                              [](ItemPluginLoaderTest& t) {
                                t.Install(Variant("old_table"));
                                return t.game.string();
                              },
                              "table of operations"},
                      Refusal{"TableWithAGap",
                              [](ItemPluginLoaderTest& t) {
                                t.Install(Variant("gap"));
                                return t.game.string();
                              },
                              "table of operations"},
                      Refusal{"CrashesWhileLoading",
                              [](ItemPluginLoaderTest& t) {
                                t.Install(Variant("crash"));
                                return t.game.string();
                              },
                              "crashed while loading"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// The trial only loads the library and looks at its table: the component is started once, by the client,
// and the player's login key reaches it once.
TEST_F(ItemPluginLoaderTest, TheComponentStartsOnceInTheClientOnly) {
  const fs::path log = root / "prop.log";
  ::setenv("QIMBO_PROP_LOG", log.c_str(), 1);
  Install(QIMBO_SAMPLE_PLUGIN);
  platform::ItemPlugin* plugin = Create(game.string());
  ASSERT_NE(plugin, nullptr);
  EXPECT_FALSE(fs::exists(log)) << "an operation ran during the trial";
  ASSERT_TRUE(plugin->Initdll("alice", "key", 1, 7));
  ::unsetenv("QIMBO_PROP_LOG");
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_EQ(lines, std::vector<std::string>{"Initdll alice 1 7 key"});
}

// A component that declines to start is handed over all the same: the client releases it in its own way.
TEST_F(ItemPluginLoaderTest, AComponentThatDeclinesIsHandedOverToBeReleased) {
  Install(Variant("decline"));
  platform::ItemPlugin* plugin = Create(game.string());
  // Create hands the component over with no regard to the answer Initdll gives next.
  ASSERT_NE(plugin, nullptr);
  EXPECT_FALSE(plugin->Initdll("alice", "key", 1, 7));
  // Releasing after a declined start must pass without a line on standard error.
  loader->Release();
  EXPECT_TRUE(process.warnings.empty());
}

}  // namespace
}  // namespace qimbo::testing
