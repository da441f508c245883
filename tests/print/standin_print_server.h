// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in print server for a test where no cupsd runs: one printer "S",
// the default, with a small printer description, served over HTTP and IPP
// on a socket in a folder of the test's own by a thread of its own, for as
// long as it lives. Every IPP request is answered with S's attributes, and
// GET /printers/S.ppd with the description: enough for libcups to list S
// and for Qt to give a printer on it its CUPS print engine. libcups on the
// creating thread talks to it (cupsSetServer) until it ends.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "print/libcups.h"
#include "tests/print/local_socket.h"

namespace karvolt::test_support {

class StandInPrintServer {
 public:
  StandInPrintServer() {
    const QByteArray path = QFile::encodeName(dir_.filePath("cups.sock"));
    if (!dir_.isValid() || !libcups_.cupsSetServer) return;
    listener_ = ListenAt(path.toStdString());
    if (listener_ < 0) return;
    thread_ = std::thread([this] { Serve(); });
    libcups_.cupsSetServer(path.constData());
    ready_ = true;
  }
  ~StandInPrintServer() {
    if (ready_) libcups_.cupsSetServer(nullptr);
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  StandInPrintServer(const StandInPrintServer&) = delete;
  StandInPrintServer& operator=(const StandInPrintServer&) = delete;

  // Whether it serves, and libcups on this thread talks to it.
  bool ready() const { return ready_; }

 private:
  struct Client {
    int fd = -1;
    std::string in;          // what came and is not answered yet
    bool continued = false;  // 100 Continue sent for the request in `in`
  };

  static void Attribute(std::string& out, char tag, const std::string& name,
                        const std::string& value) {
    out += tag;
    out += char(name.size() >> 8);
    out += char(name.size() & 0xff);
    out += name;
    out += char(value.size() >> 8);
    out += char(value.size() & 0xff);
    out += value;
  }
  static std::string Integer(uint32_t v) {
    return {char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)};
  }

  // S's attributes, as the answer to the IPP request `request`.
  static std::string IppAnswer(const std::string& request) {
    std::string out{'\x02', '\x00', '\x00', '\x00'};  // IPP 2.0, successful-ok
    out += request.size() >= 8 ? request.substr(4, 4) : std::string(4, '\0');
    out += '\x01';
    Attribute(out, '\x47', "attributes-charset", "utf-8");
    Attribute(out, '\x48', "attributes-natural-language", "en");
    out += '\x04';
    Attribute(out, '\x42', "printer-name", "S");
    Attribute(out, '\x45', "printer-uri-supported", "ipp://localhost/printers/S");
    Attribute(out, '\x45', "device-uri", "file:///dev/null");
    Attribute(out, '\x41', "printer-info", "S");
    Attribute(out, '\x41', "printer-make-and-model", "Stand-in");
    Attribute(out, '\x23', "printer-state", Integer(3));   // idle
    Attribute(out, '\x23', "printer-type", Integer(0x4));  // black and white
    Attribute(out, '\x22', "printer-is-accepting-jobs", std::string(1, '\x01'));
    out += '\x03';
    return out;
  }

  static std::string Description() {
    return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
           "*PCFileName: \"STANDIN.PPD\"\n*Manufacturer: \"Stand-in\"\n*Product: \"(Stand-in)\"\n"
           "*ModelName: \"Stand-in\"\n*ShortNickName: \"Stand-in\"\n*NickName: \"Stand-in\"\n"
           "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
           "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
           "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
           "*OpenUI *PageSize/Page Size: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
           "*DefaultPageSize: A4\n*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
           "*CloseUI: *PageSize\n*OpenUI *PageRegion: PickOne\n"
           "*OrderDependency: 10 AnySetup *PageRegion\n*DefaultPageRegion: A4\n"
           "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
           "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"18 36 577 806\"\n"
           "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n";
  }

  // Answers every request whole in `c.in`; false where the client is to be
  // closed.
  static bool Answer(Client& c) {
    for (;;) {
      const size_t end = c.in.find("\r\n\r\n");
      if (end == std::string::npos) return true;
      const std::string head = c.in.substr(0, end + 4);
      size_t length = 0;
      const size_t at = head.find("Content-Length: ");
      if (at != std::string::npos) length = std::stoul(head.substr(at + 16));
      if (head.find("chunked") != std::string::npos) return false;  // libcups sends lengths
      if (c.in.size() < end + 4 + length) {
        // An IPP request waiting for leave to send its body.
        if (!c.continued && head.find("Expect: 100-continue") != std::string::npos) {
          SendAll(c.fd, "HTTP/1.1 100 Continue\r\n\r\n");
          c.continued = true;
        }
        return true;
      }
      const std::string body = c.in.substr(end + 4, length);
      c.in.erase(0, end + 4 + length);
      c.continued = false;
      std::string type = "application/ipp";
      std::string answer;
      if (head.starts_with("GET /printers/S.ppd")) {
        type = "application/vnd.cups-ppd";
        answer = Description();
      } else if (head.starts_with("POST ")) {
        answer = IppAnswer(body);
      } else {
        SendAll(c.fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        continue;
      }
      SendAll(c.fd, "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\nContent-Length: " +
                        std::to_string(answer.size()) + "\r\n\r\n" + answer);
    }
  }

  void Serve() {
    std::vector<Client> clients;
    char buffer[8192];
    while (!stop_) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      for (const Client& c : clients) fds.push_back({c.fd, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
      for (size_t i = 0; i < clients.size(); ++i) {
        if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = ::recv(clients[i].fd, buffer, sizeof(buffer), 0);
        if (n > 0) clients[i].in.append(buffer, size_t(n));
        if (n <= 0 || !Answer(clients[i])) {
          ::close(clients[i].fd);
          clients[i].fd = -1;
        }
      }
      std::erase_if(clients, [](const Client& c) { return c.fd < 0; });
      if (fds[0].revents & POLLIN) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) clients.emplace_back().fd = fd;
      }
    }
    for (const Client& c : clients) ::close(c.fd);
  }

  Libcups libcups_;
  QTemporaryDir dir_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  bool ready_ = false;
};

}  // namespace karvolt::test_support
