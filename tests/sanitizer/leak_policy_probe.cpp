// SPDX-License-Identifier: GPL-3.0-or-later
// Loses one block in one of several places, so that the leak policy of the
// sanitizer builds (tests/lsan.supp and the options beside it) can be seen to
// hold: a block lost by our own code fails, also when it is lost inside a Qt
// event loop, while one lost inside a platform library that never calls back
// into our code passes.
//
//   leak_policy_probe own        our code, called from QCoreApplication::exec
//   leak_policy_probe fontconfig fontconfig's configuration, never destroyed
//   leak_policy_probe p11kit     the locale p11-kit opens as it loads, with
//                                LOCPATH set (as the locale tests set it)
//   leak_policy_probe gtk        a window under Qt's GTK platform theme, whose
//                                display GTK opens through GLX (needs X)
//   leak_policy_probe own-gtk    the same, and our code loses a block too
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <cstdio>
#include <cstring>

namespace {

// Kept out of line, so that the block is asked for by a frame of our own.
[[gnu::noinline]] void LoseOwnBlock() {
  auto* volatile block = new char[24];
  std::memset(block, 1, 24);
}

// The library is opened by its run-time name, so that the probe needs no
// development files of it: what matters is who asks for the memory.
int LoseInLibrary(const char* soname, const char* symbol) {
  void* library = dlopen(soname, RTLD_NOW);
  if (library == nullptr) {
    std::fprintf(stderr, "leak_policy_probe: cannot open %s: %s\n", soname, dlerror());
    return 2;
  }
  if (symbol != nullptr) {
    using Create = void* (*)();
    auto create = reinterpret_cast<Create>(dlsym(library, symbol));
    if (create == nullptr || create() == nullptr) {
      std::fprintf(stderr, "leak_policy_probe: %s in %s failed\n", symbol, soname);
      return 2;
    }
  }
  return 0;
}

// A shown window under the GTK platform theme: GTK opens the display as the
// theme loads, and Mesa's GLX library keeps what it read of the server.
int ShowUnderGtk(int argc, char** argv, bool lose_own) {
  qputenv("QT_QPA_PLATFORMTHEME", "gtk3");
  QApplication app(argc, argv);
  QWidget window;
  window.show();
  QTimer::singleShot(100, &app, [lose_own] {
    if (lose_own) LoseOwnBlock();
    QCoreApplication::quit();
  });
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  const char* where = argc > 1 ? argv[1] : "";
  if (std::strcmp(where, "own") == 0) {
    QCoreApplication app(argc, argv);
    QTimer::singleShot(0, &app, [] {
      LoseOwnBlock();
      QCoreApplication::quit();
    });
    return QCoreApplication::exec();
  }
  if (std::strcmp(where, "fontconfig") == 0) {
    return LoseInLibrary("libfontconfig.so.1", "FcInitLoadConfigAndFonts");
  }
  if (std::strcmp(where, "p11kit") == 0) {
    return LoseInLibrary("libp11-kit.so.0", nullptr);
  }
  if (std::strcmp(where, "gtk") == 0 || std::strcmp(where, "own-gtk") == 0) {
    return ShowUnderGtk(argc, argv, where[0] == 'o');
  }
  std::fprintf(stderr, "usage: leak_policy_probe own|fontconfig|p11kit|gtk|own-gtk\n");
  return 2;
}
