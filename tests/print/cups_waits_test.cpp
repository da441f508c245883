// SPDX-License-Identifier: GPL-3.0-or-later
// Print Setup's relay between libcups and the print server, against a
// server of the test's own that answers each request as a row says: what
// the client gets, and where the relay answers in the server's stead. This
// thread runs no event loop during a row, as while Qt's dialog asks the
// server: the whole row is one freeze, with the relay's limit at 500 ms.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "print/cups_waits.h"
#include "print/http_message.h"
#include "print/libcups.h"
#include "tests/print/local_socket.h"

namespace {

using karvolt::HttpMessage;
using karvolt::test_support::ConnectTo;
using karvolt::test_support::ListenAt;
using karvolt::test_support::SendAll;

constexpr auto kLimit = std::chrono::milliseconds(500);
const std::string kHead =
    "POST / HTTP/1.1\r\nContent-Length: 4\r\nContent-Type: application/ipp\r\n\r\n";
const std::string kBody = "\x02\x01\x40\x02";
const std::string kAnswer =
    "HTTP/1.1 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 10\r\n\r\n0123456789";
const std::string kEarly = "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n";

// One request and how the server answers it.
struct Step {
  int freeze_before_ms = 0;  // this thread away from the server first
  bool early = false;        // the server answers (kEarly) once the head has come, before the body
  size_t stall_at = std::string::npos;  // sends only this much of kAnswer, then nothing
};
enum class Got { kServers, kRefused, kCutShort };

}  // namespace

Q_DECLARE_METATYPE(std::vector<Step>)
Q_DECLARE_METATYPE(std::vector<Got>)

namespace {

// An answer read to its end, to the connection's end, or for at most 5 s.
std::string ReadAnswer(int fd, bool& closed) {
  HttpMessage answer(HttpMessage::Kind::kAnswer);
  std::string got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!answer.Complete() && std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) != 1) continue;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) {
      closed = true;
      break;
    }
    got.append(buffer, size_t(n));
    answer.Feed(buffer, size_t(n));
  }
  return got;
}

// The server: answers the steps' requests in turn, on whatever connection
// each comes.
class ScriptedServer {
 public:
  explicit ScriptedServer(std::vector<Step> steps) : steps_(std::move(steps)) {
    path_ = QFile::encodeName(dir_.filePath("server.sock")).toStdString();
    listener_ = ListenAt(path_);
    if (listener_ >= 0) thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  const std::string& path() const { return path_; }
  bool serving() const { return thread_.joinable(); }

 private:
  struct Connection {
    int fd;
    HttpMessage request{HttpMessage::Kind::kRequest};
    bool answered = false;
  };

  void Serve() {
    std::vector<Connection> connections;
    size_t next = 0;  // the step of the next request
    while (!stop_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const Connection& c : connections) fds.push_back({c.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      for (size_t i = 0; i < connections.size(); ++i) {
        Connection& c = connections[i];
        if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        const ssize_t n = ::recv(c.fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
          ::close(c.fd);
          c.fd = -1;
          continue;
        }
        c.request.Feed(buffer, size_t(n));
        if (next >= steps_.size()) continue;
        const Step& step = steps_[next];
        if (!c.answered && (step.early || c.request.Complete())) {
          SendAll(c.fd, step.early ? kEarly : kAnswer.substr(0, step.stall_at));
          c.answered = true;
        }
        if (c.request.Complete()) {
          c.request.Restart();
          c.answered = false;
          ++next;
        }
      }
      std::erase_if(connections, [](const Connection& c) { return c.fd < 0; });
      if (fds[0].revents & POLLIN) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) connections.push_back(Connection{fd});
      }
    }
    for (const Connection& c : connections) ::close(c.fd);
  }

  std::vector<Step> steps_;
  QTemporaryDir dir_;
  std::string path_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

class CupsWaitsTest : public QObject {
  Q_OBJECT

 private slots:
  void relayKeepsWhatTheServerAnswered_data() {
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<std::vector<Got>>("got");
    using G = Got;
    // libcups keeps its connection open: a refusal written there after a
    // whole answer would be read as the next request's answer.
    QTest::newRow("whole answers, a freeze between")
        << std::vector<Step>{{}, {800}} << std::vector<Got>{G::kServers, G::kServers};
    QTest::newRow("an answer before the body, a freeze after")
        << std::vector<Step>{{0, true}, {800}} << std::vector<Got>{G::kServers, G::kServers};
    // Waits on the server itself: cut at the limit, and every request after
    // it in the same freeze at once.
    QTest::newRow("no answer") << std::vector<Step>{{0, false, 0}, {}}
                               << std::vector<Got>{G::kRefused, G::kRefused};
    QTest::newRow("half an answer") << std::vector<Step>{{0, false, kAnswer.size() / 2}, {}}
                                    << std::vector<Got>{G::kCutShort, G::kRefused};
  }
  void relayKeepsWhatTheServerAnswered() {
    QFETCH(std::vector<Step>, steps);
    QFETCH(std::vector<Got>, got);
    karvolt::Libcups libcups;
    if (!libcups.cupsSetServer || !libcups.cupsServer) QSKIP("libcups cannot be loaded here");
    ScriptedServer server(steps);
    QVERIFY(server.serving());
    const bool cut = std::find(got.begin(), got.end(), Got::kServers) == got.end();
    const QRegularExpression line("did not answer within 0.5 s; the dialog goes on");
    if (cut) QTest::ignoreMessage(QtWarningMsg, line);
    else QTest::failOnWarning(line);

    libcups.cupsSetServer(server.path().c_str());
    {
      const karvolt::BoundedServerWaits relay(kLimit);
      const std::string relayed = libcups.cupsServer();
      QVERIFY(relayed != server.path());
      int fd = -1;
      for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        std::this_thread::sleep_for(std::chrono::milliseconds(step.freeze_before_ms));
        if (fd < 0) fd = ConnectTo(relayed);
        QVERIFY(fd >= 0);
        bool closed = false;
        QVERIFY(SendAll(fd, kHead));
        if (step.early) QCOMPARE(ReadAnswer(fd, closed), kEarly);
        QVERIFY(SendAll(fd, kBody));
        const std::string answer = step.early ? std::string() : ReadAnswer(fd, closed);
        // As libcups does after an answer that says so.
        if (answer.find("Connection: close") != std::string::npos) closed = true;
        if (!step.early) {
          const Got seen = answer == kAnswer                                      ? Got::kServers
                           : answer.starts_with("HTTP/1.1 503")                   ? Got::kRefused
                           : closed && answer == kAnswer.substr(0, step.stall_at) ? Got::kCutShort
                                                                                  : Got(-1);
          QVERIFY2(
              seen == got[i],
              qPrintable(
                  QString("request %1 got: %2").arg(i + 1).arg(QString::fromStdString(answer))));
        }
        if (closed) {
          ::close(fd);
          fd = -1;
        }
      }
      if (fd >= 0) ::close(fd);
    }
    libcups.cupsSetServer(nullptr);
  }
};

QTEST_GUILESS_MAIN(CupsWaitsTest)
#include "cups_waits_test.moc"
