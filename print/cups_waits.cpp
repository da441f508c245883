// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/cups_waits.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "print/http_message.h"
#include "print/libcups.h"
#include "print/print_log.h"

namespace karvolt {

namespace {

using Clock = std::chrono::steady_clock;

// Of libcups (libcups.h), only cupsServer and ippPort are used here, which
// give the server this thread talks to, and cupsSetServer, which sets it
// for this thread alone (and closes the connection to the one before),
// NULL going back to the default (CUPS_SERVER, client.conf).

// What the relay answers in the server's stead. libcups takes it as the
// server's refusal of the request and opens a new connection for the next.
constexpr char kUnavailable[] =
    "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

// A connection to `server` (a socket's path, or a host with `port`), given
// up after `limit`; -1 where there is none.
int ConnectUpstream(const std::string& server, int port, std::chrono::milliseconds limit) {
  auto finish = [limit](int fd, const sockaddr* addr, socklen_t size) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    if (::connect(fd, addr, size) != 0) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t len = sizeof(error);
      if (errno != EINPROGRESS || ::poll(&p, 1, int(limit.count())) != 1 ||
          ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) {
        ::close(fd);
        return -1;
      }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
  };
  if (!server.empty() && server[0] == '/') {
    sockaddr_un addr{};
    if (server.size() >= sizeof(addr.sun_path)) return -1;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, server.c_str(), server.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return fd < 0 ? -1 : finish(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr));
  }
  std::string host = server;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (s >= 0) fd = finish(s, a->ai_addr, a->ai_addrlen);
  }
  ::freeaddrinfo(found);
  return fd;
}

}  // namespace

struct BoundedServerWaits::Relay {
  Libcups libcups;
  std::string upstream;
  int port = 631;
  std::chrono::milliseconds limit{0};
  QTemporaryDir dir;
  int listener = -1;
  int wake[2] = {-1, -1};
  std::atomic<bool> stop{false};
  // When the window's thread last ran its event loop (or took input from
  // the window system, which the loop hands out), in ms of the steady clock.
  std::atomic<int64_t> loop_seen{NowMs()};
  std::thread thread;

  struct Link {
    int client = -1;
    int server = -1;
    // Since when the client has waited on the server's answer to its
    // request, in ms; -1 while it waits on nothing (its last answer whole).
    int64_t waiting_since = -1;
    HttpMessage request{HttpMessage::Kind::kRequest};
    HttpMessage answer{HttpMessage::Kind::kAnswer};
    bool answered = false;  // in the server's stead

    // Whether the client's last request has come whole (or cannot be
    // told), or none has come yet.
    bool SentWhole() const { return !request.Begun() || request.Complete() || !request.Framed(); }
  };

  // The time the window's thread has waited on the server since it last
  // ran its event loop: only that is the server's, not the time it spent
  // building the dialog, or in libcups looking up a name, between answers.
  struct Freeze {
    int64_t loop_seen = -1;  // the loop's last run these belong to
    int64_t waited = 0;      // on answers that have come, in ms
    bool logged = false;

    // Where the event loop has run since, a new freeze begins.
    void Follow(int64_t seen) {
      if (seen == loop_seen) return;
      loop_seen = seen;
      waited = 0;
      logged = false;
    }
    int64_t WaitedOn(const Link& l, int64_t now) const {
      return l.waiting_since < 0 ? 0 : now - std::max(l.waiting_since, loop_seen);
    }
    void Answered(Link& l, int64_t now) {
      waited += WaitedOn(l, now);
      l.waiting_since = -1;
    }
  };

  // Answers `l` in the server's stead; the client's further bytes are read
  // and dropped until it closes. Where part of the server's answer went
  // through already, the refusal would read as the rest of it: the client
  // is only told that the answer ends there, short.
  void Refuse(Link& l, Freeze& freeze, int64_t now) {
    freeze.Answered(l, now);
    if (!l.answer.Begun()) WriteAll(l.client, kUnavailable, sizeof(kUnavailable) - 1);
    ::shutdown(l.client, SHUT_WR);
    if (l.server >= 0) ::close(l.server);
    l.server = -1;
    l.answered = true;
  }

  void Run() {
    std::vector<Link> links;
    Freeze freeze;
    char buffer[16384];
    while (!stop.load()) {
      std::vector<pollfd> fds{{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
      for (const Link& l : links) {
        fds.push_back({l.client, POLLIN, 0});
        fds.push_back({l.server, short(l.server >= 0 ? POLLIN : 0), 0});
      }
      if (::poll(fds.data(), fds.size(), 20) < 0 && errno != EINTR) break;
      freeze.Follow(loop_seen.load());
      // Whether the window's thread has waited on the server for the
      // limit in this freeze, counting what it waits on now.
      const auto over = [&](int64_t now) {
        int64_t waited = freeze.waited;
        for (const Link& l : links) waited += freeze.WaitedOn(l, now);
        return waited >= limit.count();
      };
      for (size_t i = 0; i < links.size(); ++i) {
        Link& l = links[i];
        const short from_client = fds[2 + 2 * i].revents;
        const short from_server = fds[3 + 2 * i].revents;
        bool closed = false;
        if (from_client & (POLLIN | POLLHUP | POLLERR)) {
          const ssize_t n = ::recv(l.client, buffer, sizeof(buffer), 0);
          const int64_t now = NowMs();
          if (n <= 0) {
            closed = true;
          } else if (l.answered) {
            // The rest of a request answered already: dropped.
          } else {
            // A request begins once the last one has been sent whole and
            // its answer has begun (libcups sends one at a time, and may
            // have its answer before its body: a 401); until then these
            // bytes are the rest of the last one.
            if (l.SentWhole() && (l.waiting_since < 0 || l.answer.Begun())) {
              if (l.waiting_since >= 0) freeze.Answered(l, now);
              l.request.Restart();
              l.answer.Restart();
              l.waiting_since = now;
            }
            l.request.Feed(buffer, size_t(n));
            // A link's first request meets the server, unless the window
            // has waited on it for the limit already.
            if (l.server < 0 && !over(now)) l.server = ConnectUpstream(upstream, port, limit);
            if (l.server < 0) Refuse(l, freeze, NowMs());
            else if (!WriteAll(l.server, buffer, size_t(n))) closed = true;
          }
        }
        if (!closed && l.server >= 0 && (from_server & (POLLIN | POLLHUP | POLLERR))) {
          const ssize_t n = ::recv(l.server, buffer, sizeof(buffer), 0);
          if (n <= 0 || !WriteAll(l.client, buffer, size_t(n))) {
            closed = true;
          } else {
            l.answer.Feed(buffer, size_t(n));
            if (l.answer.Complete() && l.waiting_since >= 0) freeze.Answered(l, NowMs());
          }
        }
        if (closed) {
          freeze.Answered(l, NowMs());
          ::close(l.client);
          if (l.server >= 0) ::close(l.server);
          l.client = -1;
        }
      }
      // The request the window waits on, where its waits on the server in
      // this freeze reach the limit, whether no answer came or half of one.
      // An answer that has come whole is never taken back.
      const int64_t now = NowMs();
      if (over(now)) {
        for (Link& l : links) {
          if (l.client < 0 || l.server < 0 || l.waiting_since < 0) continue;
          if (!freeze.logged) {
            freeze.logged = true;
            qCWarning(lcPrint).noquote()
                << QString(
                       "Print Setup: the print server did not answer within %1 s; the "
                       "dialog goes on without its answer")
                       .arg(limit.count() / 1000.0);
          }
          Refuse(l, freeze, now);
        }
      }
      std::erase_if(links, [](const Link& l) { return l.client < 0; });
      if (fds[1].revents & POLLIN) {
        // The server is met when the link's first request comes; where it
        // cannot be, that request is answered in its stead (a link closed
        // at once would have libcups reconnect at once, again and again).
        const int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) links.emplace_back().client = client;
      }
      if (fds[0].revents & POLLIN) {
        char drain[64];
        while (::read(wake[0], drain, sizeof(drain)) > 0) {
        }
      }
    }
    for (const Link& l : links) {
      ::close(l.client);
      if (l.server >= 0) ::close(l.server);
    }
  }
};

BoundedServerWaits::BoundedServerWaits(std::chrono::milliseconds limit) {
  auto relay = std::make_unique<Relay>();
  const Libcups& cups = relay->libcups;
  const QByteArray path = QFile::encodeName(relay->dir.filePath("cups.sock"));
  sockaddr_un addr{};
  if (!cups.cupsServer || !cups.ippPort || !cups.cupsSetServer || !relay->dir.isValid() ||
      size_t(path.size()) >= sizeof(addr.sun_path) ||
      ::pipe2(relay->wake, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  relay->upstream = cups.cupsServer();
  relay->port = cups.ippPort();
  relay->limit = limit;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.constData(), size_t(path.size()) + 1);
  relay->listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (relay->listener < 0 ||
      ::bind(relay->listener, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
      ::listen(relay->listener, 16) != 0) {
    if (relay->listener >= 0) ::close(relay->listener);
    ::close(relay->wake[0]);
    ::close(relay->wake[1]);
    return;
  }
  relay_ = std::move(relay);
  Relay* r = relay_.get();
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                     [r] { r->loop_seen = NowMs(); });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, this,
                     [r] { r->loop_seen = NowMs(); });
  }
  // A dispatcher that blocks without saying when it wakes (GLib's): the
  // input it hands out marks the end of its sleep.
  QCoreApplication::instance()->installEventFilter(this);
  r->thread = std::thread([r] { r->Run(); });
  r->libcups.cupsSetServer(path.constData());
}

BoundedServerWaits::~BoundedServerWaits() {
  if (!relay_) return;
  QCoreApplication::instance()->removeEventFilter(this);
  relay_->libcups.cupsSetServer(nullptr);
  relay_->stop = true;
  (void)!::write(relay_->wake[1], "x", 1);
  relay_->thread.join();
  ::close(relay_->listener);
  ::close(relay_->wake[0]);
  ::close(relay_->wake[1]);
}

bool BoundedServerWaits::eventFilter(QObject*, QEvent* event) {
  if (event->spontaneous()) relay_->loop_seen = NowMs();
  return false;
}

NoPrintServer::NoPrintServer() : libcups_(std::make_unique<Libcups>()) {
  if (!libcups_->cupsSetServer || !empty_.isValid()) {
    libcups_.reset();
    return;
  }
  // A socket in a folder of one's own that nobody listens on: connecting
  // fails at once.
  libcups_->cupsSetServer(QFile::encodeName(empty_.filePath("none.sock")).constData());
}

NoPrintServer::~NoPrintServer() {
  if (!libcups_) return;
  libcups_->cupsSetServer(nullptr);
  libcups_.reset();
}

}  // namespace karvolt
