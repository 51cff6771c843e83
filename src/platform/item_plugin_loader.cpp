/*
 * Decides whether the game folder's item library can be used and puts its C table of operations
 * behind the client's ItemPlugin interface. Create leads the way: ItemLibraryPath settles the
 * file, RunProbe tries it in a forked child, and only then does dlopen bring it into the client,
 * where CheckTable looks at the table again before a DlItemPlugin wraps it. The adapter turns
 * strings and flags into C values on the way in and copies arrays and texts on the way out. A
 * refusal at any step is remembered, so later calls to Create give null at once.
 */
#include "platform/item_plugin_loader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/files.h"
#include "platform/prop_dll_abi.h"

namespace qimbo::platform {

namespace {

// Begins with a slash because it is appended directly to the game folder.
constexpr const char* kLibrary = "/plugin/tools/libPropDll.so";
// Nothing the component hands over is taken beyond these sizes.
constexpr std::uint32_t kMaxCount = 4096;
// 4u << 20 is 4,194,304 bytes; a longer picture is cut there, not refused.
constexpr std::uint32_t kMaxPicture = 4u << 20;
constexpr std::size_t kMaxText = 4096;

// Child exit statuses of the trial. None is 0 or 1: a component that calls exit() while loading, or a crash
// caught by a runtime that ends the process with status 1 (as a sanitizer does), must not pass for a
// component that loaded.
constexpr int kProbeLoaded = 81;
constexpr int kProbeNoLibrary = 83;
constexpr int kProbeBadTable = 84;

// The path with links followed, or empty when it cannot be resolved, for example because nothing
// exists there. realpath allocates the result, so it is freed once copied.
std::string RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string out(real);
  ::free(real);
  return out;
}

// The component's table of operations, when it is one this client speaks: the right version, large enough,
// and every operation there.
const QimboPropTable* CheckTable(void* library, std::string* why) {
  void* symbol = ::dlsym(library, QIMBO_PROP_ENTRY);
  if (symbol == nullptr) {
    *why = "it has no " QIMBO_PROP_ENTRY " function";
    return nullptr;
  }
  QimboPropEntry entry = nullptr;
  // The symbol arrives as an object pointer; copying its bytes gives the function pointer without
  // a cast between the two kinds.
  std::memcpy(&entry, &symbol, sizeof entry);
  const QimboPropTable* table = entry();
  // The version and size are tested before any operation is read, since a shorter table would be
  // read past its end. A larger table passes.
  if (table == nullptr || table->abiVersion != QIMBO_PROP_ABI_VERSION ||
      table->size < sizeof(QimboPropTable)) {
    *why = "its table of operations is of another version";
    return nullptr;
  }
  // DlItemPlugin calls these pointers without testing them, so an operation added to the table
  // must be added here too, or a null one would go unnoticed until its first call.
  const void* operations[] = {
      reinterpret_cast<const void*>(table->Initdll),       reinterpret_cast<const void*>(table->GetBaoInfo),
      reinterpret_cast<const void*>(table->CheckSendBuff), reinterpret_cast<const void*>(table->GetSendBuff),
      reinterpret_cast<const void*>(table->Rec_MSG),       reinterpret_cast<const void*>(table->GetScoreInfo),
      reinterpret_cast<const void*>(table->ShowGif),       reinterpret_cast<const void*>(table->InitShowNext),
      reinterpret_cast<const void*>(table->InitShowEnd),   reinterpret_cast<const void*>(table->SetUserinfo),
      reinterpret_cast<const void*>(table->ClearUser),     reinterpret_cast<const void*>(table->rec_state),
      reinterpret_cast<const void*>(table->Ainit),         reinterpret_cast<const void*>(table->setbankstate),
      reinterpret_cast<const void*>(table->SetKeyDown),    reinterpret_cast<const void*>(table->FixBuffPos),
      reinterpret_cast<const void*>(table->UpdataMyProp),  reinterpret_cast<const void*>(table->InitExit)};
  for (const void* op : operations) {
    if (op == nullptr) {
      *why = "its table of operations has gaps";
      return nullptr;
    }
  }
  return table;
}

// Null gives an empty string. strnlen stops at kMaxText, so a text without its NUL is read for at
// most 4096 bytes.
std::string Text(const char* s) {
  if (s == nullptr) return {};
  return std::string(s, ::strnlen(s, kMaxText));
}

// Works for each of the ABI's number arrays, as they share the data and count fields. Null data
// gives an empty vector whatever the count says; a count of 5000 under the default limit yields
// the first 4096 elements.
template <typename T, typename Array>
std::vector<T> Take(const Array& a, std::uint32_t max = kMaxCount) {
  if (a.data == nullptr) return {};
  return std::vector<T>(a.data, a.data + std::min(a.count, max));
}

std::vector<std::string> Texts(const QimboTexts& a) {
  std::vector<std::string> out;
  if (a.data == nullptr) return out;
  // A null entry becomes an empty string and is not skipped, so later entries keep their index,
  // which stands for a table position in the score arrays.
  for (std::uint32_t i = 0; i < std::min(a.count, kMaxCount); ++i) out.push_back(Text(a.data[i]));
  return out;
}

// The component behind the client's interface: every array and text it hands over is copied, within bounds.
class DlItemPlugin : public ItemPlugin {
 public:
  // Only a reference is kept: the table lives in the library, which must therefore stay open as
  // long as this object is used.
  explicit DlItemPlugin(const QimboPropTable& t) : t_(t) {}

  bool Initdll(const std::string& playerName, const std::string& loginKey, int sizeMode,
               int itemGameId) override {
    return t_.Initdll(playerName.c_str(), loginKey.c_str(), sizeMode, itemGameId) != 0;
  }
  bool GetBaoInfo(ChestInfo& out) override {
    // Zeroed first, so an array the component leaves unset has null data and comes out empty.
    QimboChestInfo info{};
    const bool pick = t_.GetBaoInfo(&info) != 0;
    // Copied whatever the answer was, so `out` is overwritten even when the method returns false.
    out.placeX = Take<std::int32_t>(info.placeX);
    out.placeY = Take<std::int32_t>(info.placeY);
    out.arrival = Take<std::int32_t>(info.arrival);
    out.anchors = Take<std::int32_t>(info.anchors);
    out.animation = Take<std::int16_t>(info.animation);
    out.closedChest = Take<std::uint8_t>(info.closedChest, kMaxPicture);
    out.closedSize = Take<std::int32_t>(info.closedSize);
    out.openedChest = Take<std::uint8_t>(info.openedChest, kMaxPicture);
    out.openedSize = Take<std::int32_t>(info.openedSize);
    return pick;
  }
  int CheckSendBuff() override { return t_.CheckSendBuff(); }
  void GetSendBuff(ItemRequest& out) override {
    QimboRequest r{};
    t_.GetSendBuff(&r);
    out.picture = Take<std::uint8_t>(r.picture, kMaxPicture);
    out.text = Text(r.text);
    out.bytes = Take<std::uint8_t>(r.bytes);
    out.kind = r.kind;
    out.rect = Take<std::int32_t>(r.rect);
    out.style = Take<std::int32_t>(r.style);
  }
  void Rec_MSG(std::array<std::uint8_t, 272>& frame) override { t_.Rec_MSG(frame.data()); }
  int GetScoreInfo(ItemScoreInfo& out) override {
    QimboScoreInfo s{};
    const int ready = t_.GetScoreInfo(&s);
    // Only an answer of 1 fills `out`; with any other it keeps what the caller had in it.
    if (ready == 1) {
      out.lines = Texts(s.lines);
      out.coins = Take<double>(s.coins);
      out.names = Texts(s.names);
      out.prizes = Texts(s.prizes);
    }
    return ready;
  }
  void ShowGif(int which, bool visible) override { t_.ShowGif(which, visible ? 1 : 0); }
  void InitShowNext(bool handStarting) override { t_.InitShowNext(handStarting ? 1 : 0); }
  void InitShowEnd() override { t_.InitShowEnd(); }
  bool SetUserinfo(const ItemUser& user) override {
    // Borrows the strings of `user`, so the pointers hold only for the length of this call.
    const QimboUser u{user.nickname.c_str(), user.accountName.c_str(), user.seat,
                      user.position,         user.hasCredit ? 1 : 0,   user.sex,
                      user.title.c_str(),    user.avatarCode.c_str()};
    return t_.SetUserinfo(&u) != 0;
  }
  void ClearUser(int position) override { t_.ClearUser(position); }
  void rec_state(int kind, bool state, std::optional<int> position) override {
    // A missing position travels as -1, because 0 is a real position, the player's.
    t_.rec_state(kind, state ? 1 : 0, position.value_or(-1));
  }
  void Ainit(const std::string& tableFile) override { t_.Ainit(tableFile.c_str()); }
  void setbankstate(int state) override { t_.setbankstate(state); }
  void SetKeyDown(int key) override { t_.SetKeyDown(key); }
  void FixBuffPos() override { t_.FixBuffPos(); }
  void UpdataMyProp(bool flag) override { t_.UpdataMyProp(flag ? 1 : 0); }
  void InitExit(int how) override { t_.InitExit(how); }

 private:
  const QimboPropTable& t_;
};

// The trial in a child process: loads the library and checks that it hands over a whole table of operations.
// None of them is called there: the component starts once, in the client, with the player's login key. The
// child says nothing on the client's standard streams and never returns into the client's code.
[[noreturn]] void Probe(const std::string& path) {
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
  }
  // RTLD_NOW resolves the library's functions at once, so a missing one fails the load here and
  // not in a later call. The client loads with the same flags, which keeps the trial
  // representative.
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // _exit skips the exit handlers and buffered output inherited from the client, which must not
  // run a second time in the child.
  if (library == nullptr) ::_exit(kProbeNoLibrary);
  std::string why;
  const QimboPropTable* table = CheckTable(library, &why);
  if (table == nullptr) ::_exit(kProbeBadTable);
  ::_exit(kProbeLoaded);
}

// Runs the trial; empty when the library survived it, else why it is not used.
std::string RunProbe(const std::string& path, int timeoutMs) {
  const pid_t child = ::fork();
  if (child < 0) return "no process could be started to try it";
  // Only the parent gets past this line, as Probe ends the child.
  if (child == 0) Probe(path);
  int status = 0;
  // Polls every 10 ms, counting pauses rather than reading a clock: the default limit of 10000
  // allows about 1000 of them. The child is looked at before the limit is tested, so one that ends
  // during the last pause still counts.
  for (int waited = 0;; waited += 10) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0) return "its trial start was lost";
    if (waited >= timeoutMs) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      // By now the child has been killed and waited for, so no zombie is left.
      return "it did not finish loading";
    }
    const timespec pause{0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  if (WIFSIGNALED(status))
    return "it crashed while loading (signal " + std::to_string(WTERMSIG(status)) + ")";
  if (!WIFEXITED(status)) return "its trial ended abnormally";
  switch (WEXITSTATUS(status)) {
    case kProbeLoaded:
      return {};
    case kProbeNoLibrary:
      return "it is not a loadable library";
    case kProbeBadTable:
      return "its table of operations is missing, of another version or has gaps";
    default:
      // A crash the process's own runtime caught (a sanitizer reports it and exits) ends here too.
      return "it crashed while loading or ended the process (status " + std::to_string(WEXITSTATUS(status)) +
             ")";
  }
}

}  // namespace

std::string ItemLibraryPath(const std::string& gameFolder, std::string* why) {
  if (gameFolder.empty() || gameFolder.front() != '/') {
    *why = "the game folder is not an absolute path";
    return {};
  }
  const std::string path = gameFolder + kLibrary;
  // Both paths are resolved, so a game folder that is itself reached through a link still matches
  // its library.
  const std::string game = RealPath(gameFolder);
  const std::string real = RealPath(path);
  if (game.empty() || real.empty() || !IsRegularFile(real)) {
    *why = "there is none at " + path;
    return {};
  }
  // The closing slash keeps a neighbour from matching: /games/ab/x.so does not begin with
  // /games/a/. The root already ends in one.
  const std::string inside = game == "/" ? game : game + "/";
  if (real.compare(0, inside.size(), inside) != 0) {
    *why = path + " leads outside the game folder";
    return {};
  }
  return real;
}

DlItemPluginLoader::DlItemPluginLoader(std::string gameFolder, Process& process)
    : gameFolder_(std::move(gameFolder)), process_(process) {}

DlItemPluginLoader::~DlItemPluginLoader() = default;

// Sets the lasting refusal along with the warning; Create tests it first, which is why the reason
// is said once.
void DlItemPluginLoader::Refuse(const std::string& why) {
  refused_ = true;
  process_.Warn("qimbo: playing without items: item plug-in not used: " + why);
}

// The start data is ignored, since the trial does not start the component; the caller does that
// through Initdll.
ItemPlugin* DlItemPluginLoader::Create(const ItemInit&) {
  if (plugin_) return plugin_.get();
  if (refused_) return nullptr;
  std::string why;
  const std::string path = ItemLibraryPath(gameFolder_, &why);
  if (path.empty()) {
    Refuse(why);
    return nullptr;
  }
  // The handle outlives Release, so a second Create skips the trial and the load and only builds a
  // new adapter.
  if (library_ == nullptr) {
    why = RunProbe(path, probeTimeoutMs);
    if (!why.empty()) {
      Refuse(why);
      return nullptr;
    }
    library_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
      Refuse("it could not be loaded");
      return nullptr;
    }
  }
  // The trial's table belonged to the child's memory, so it has to be fetched and checked again in
  // this process.
  const QimboPropTable* table = CheckTable(library_, &why);
  if (table == nullptr) {
    Refuse(why);
    return nullptr;
  }
  plugin_ = std::make_unique<DlItemPlugin>(*table);
  return plugin_.get();
}

// Destroys the adapter only, so pointers from an earlier Create become invalid while the library
// stays loaded.
void DlItemPluginLoader::Release() {
  plugin_.reset();
}

}  // namespace qimbo::platform
