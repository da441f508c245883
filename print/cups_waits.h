// SPDX-License-Identifier: GPL-3.0-or-later
// The print server as Qt's print dialog meets it on the window's thread:
// Qt asks libcups there and waits as long as the server takes. These bound
// that wait, or keep the server out of it.
#pragma once

#include <QObject>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

namespace karvolt {

class Libcups;

// While it lives, libcups on this thread talks to the print server through
// a relay of the program's own (a socket in a private folder, served by a
// thread): where this thread, since it last ran its event loop, has waited
// on the server's answers for `limit` in all (the window frozen by the
// server), the relay answers the request it waits on itself that the
// service is unavailable, and every request after it in the same freeze
// too, at once; the first logs one line to "karvolt.print". Qt's dialog
// then goes on with what it had: fewer printers, a printer without its
// paper sizes. Only the waits on an answer not yet whole count: the time
// the thread spends elsewhere between answers (building the dialog, or in
// libcups looking up a name) is not the server's, and an answer that came
// whole is never taken back. Once the event loop runs again, requests go
// to the server again. When it ends, libcups on this thread goes back to
// the server it would have used. Where libcups cannot be loaded, or the
// relay cannot be set up, it does nothing.
class BoundedServerWaits : public QObject {
 public:
  explicit BoundedServerWaits(std::chrono::milliseconds limit);
  ~BoundedServerWaits() override;
  BoundedServerWaits(const BoundedServerWaits&) = delete;
  BoundedServerWaits& operator=(const BoundedServerWaits&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Relay;
  std::unique_ptr<Relay> relay_;
};

// While it lives, libcups on this thread talks to no print server at all:
// Qt's dialog finds no printer and offers printing to a file only, at once.
// When it ends, libcups on this thread goes back to the server it would
// have used.
class NoPrintServer {
 public:
  NoPrintServer();
  ~NoPrintServer();
  NoPrintServer(const NoPrintServer&) = delete;
  NoPrintServer& operator=(const NoPrintServer&) = delete;

 private:
  std::unique_ptr<Libcups> libcups_;  // null where it does nothing
  QTemporaryDir empty_;
};

}  // namespace karvolt
