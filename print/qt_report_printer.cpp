// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/qt_report_printer.h"

#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>
#include <string_view>

#include "file/report_file.h"
#include "print/print_setup.h"
#include "print/qt_internals.h"

namespace karvolt {

namespace {

constexpr double kTwipsPerPoint = kTwipsPerInch / 72.0;

// What QPrinter::HighResolution gives a PDF printer.
constexpr int kPdfResolution = 1200;

// The libcups that Qt's print plugin loaded, held while its functions are
// called: only the reference taken here is given back, Qt's stays. Empty
// where no libcups is loaded (then nothing went to CUPS either).
class Libcups {
 public:
  Libcups() : handle_(LoadedLibcups()) {}
  ~Libcups() {
    if (handle_) dlclose(handle_);
  }
  Libcups(const Libcups&) = delete;
  Libcups& operator=(const Libcups&) = delete;
  explicit operator bool() const { return handle_ != nullptr; }
  // The function `name` as type `Fn`, or null.
  template <typename Fn>
  Fn Function(const char* name) const {
    return reinterpret_cast<Fn>(dlsym(handle_, name));
  }

 private:
  void* handle_;
};

// The answer of CUPS to the last request of this thread, read from the
// libcups that Qt's print plugin loaded for the job. The program does not
// link libcups: it and the libraries behind it load only when Qt first
// needs a printer. `status` is 0 and `text` empty when the last request
// succeeded, or when no libcups is loaded (then no job went to CUPS
// either).
struct CupsAnswer {
  int status = 0;  // ipp_status_t
  std::string text;
};

CupsAnswer LastCupsAnswer() {
  const Libcups cups;
  if (!cups) return {};
  // ipp_status_t cupsLastError(void); const char* cupsLastErrorString(void);
  const auto last_error = cups.Function<int (*)()>("cupsLastError");
  const auto last_text = cups.Function<const char* (*)()>("cupsLastErrorString");
  // IPP_STATUS_OK_EVENTS_COMPLETE: the last of the successful status codes.
  constexpr int kLastOkStatus = 0x0007;
  CupsAnswer answer;
  if (last_error && last_error() > kLastOkStatus) {
    answer.status = last_error();
    const char* text = last_text ? last_text() : nullptr;
    answer.text = text && *text ? text : "refused by CUPS";
  }
  return answer;
}

// The print server that libcups talks to (CUPS_SERVER, the client's
// configuration, or the local socket), as libcups names it: a socket's path
// or host:port. Empty where no libcups is loaded.
std::string PrintServerName() {
  const Libcups cups;
  if (!cups) return {};
  // const char* cupsServer(void); int ippPort(void);
  const auto server = cups.Function<const char* (*)()>("cupsServer");
  const auto port = cups.Function<int (*)()>("ippPort");
  std::string name = server && server() ? server() : "";
  if (!name.empty() && name.front() != '/' && name.find(':') == std::string::npos && port)
    name += ":" + std::to_string(port());
  return name;
}

// Why the print server cannot be reached, or an empty text where it takes
// connections. A socket path is tried as it is; a host by TCP.
std::string UnreachableServer() {
  const std::string server = PrintServerName();
  if (server.empty()) return {};
  int error = 0;
  if (server.front() == '/') {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    if (fd < 0 || server.size() >= sizeof at.sun_path) return {};
    std::memcpy(at.sun_path, server.c_str(), server.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) error = errno;
    ::close(fd);
  } else {
    const size_t colon = server.rfind(':');
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(server.substr(0, colon).c_str(), server.substr(colon + 1).c_str(), &hints,
                      &found) != 0)
      return "the print server " + server + " is not known";
    error = ECONNREFUSED;
    for (addrinfo* a = found; a && error; a = a->ai_next) {
      const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
      if (fd < 0) continue;
      error = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
      ::close(fd);
    }
    ::freeaddrinfo(found);
  }
  if (error == 0) return {};
  if (error == ENOENT) return "there is no print server at " + server;
  if (error == ECONNREFUSED) return "the print server at " + server + " refused the connection";
  return "cannot reach the print server at " + server + ": " + std::strerror(error);
}

// Cancels the newest active job of this user on `queue` (a queue's name,
// or name/instance) called `title` and created since `since`: the one
// this thread has just handed over, which Qt does not tell the number of.
// Says what became of it.
std::string CancelLateJob(const QString& queue, const QString& title, std::time_t since) {
  const std::string unknown = "the print server took the job after it was given up; ";
  const Libcups cups;
  if (!cups) return unknown + "whether it prints is not known (no libcups)";
  // The layout of cups_job_t, as cups.h has kept it since CUPS 1.1.
  struct CupsJob {
    int id;
    char *dest, *title, *user, *format;
    int state, size, priority;
    std::time_t completed_time, creation_time, processing_time;
  };
  using GetJobsFn = int (*)(void* http, CupsJob** jobs, const char* name, int mine, int which);
  using FreeJobsFn = void (*)(int count, CupsJob* jobs);
  // ipp_status_t cupsCancelJob2(http_t*, const char* name, int job_id, int purge)
  using CancelFn = int (*)(void* http, const char* name, int job, int purge);
  const auto get_jobs = cups.Function<GetJobsFn>("cupsGetJobs2");
  const auto free_jobs = cups.Function<FreeJobsFn>("cupsFreeJobs");
  const auto cancel = cups.Function<CancelFn>("cupsCancelJob2");
  if (!get_jobs || !free_jobs || !cancel)
    return unknown + "whether it prints is not known (no cupsCancelJob2)";
  const QByteArray name = queue.section(u'/', 0, 0).toLocal8Bit();
  const QByteArray wanted_title = title.toLocal8Bit();
  CupsJob* jobs = nullptr;
  constexpr int kActiveJobs = 0;  // CUPS_WHICHJOBS_ACTIVE
  const int count = get_jobs(nullptr, &jobs, name.constData(), 1, kActiveJobs);
  int newest = 0;
  for (int i = 0; i < count; ++i) {
    const CupsJob& j = jobs[i];
    // A second of slack for the server's clock.
    if (j.title && wanted_title == j.title && j.creation_time + 1 >= since && j.id > newest)
      newest = j.id;
  }
  if (count > 0) free_jobs(count, jobs);
  if (newest == 0) return unknown + "it was not found among the queue's jobs, and may have printed";
  if (cancel(nullptr, name.constData(), newest, 0) == 0)  // IPP_STATUS_OK
    return unknown + "it was cancelled there (job " + std::to_string(newest) + ")";
  return unknown + "it could not be cancelled (" + LastCupsAnswer().text + "), and may print";
}

// Why a queue that was chosen, or any printer at all, is missing.
std::string MissingPrinter(const QString& queue) {
  const std::string unreachable = UnreachableServer();
  if (!unreachable.empty()) return unreachable;
  if (queue.isEmpty())
    return "the print system has no default printer, and no output file was chosen";
  return "the queue " + queue.toStdString() + " is gone";
}

// Whether `pdf` is a whole PDF as Qt writes it: it ends with the "%%EOF"
// trailer, and the "startxref" offset before it points inside the file at
// its cross-reference table.
bool IsCompletePdf(const QByteArray& pdf) {
  const qsizetype size = pdf.size();
  if (size < 64) return false;
  const QByteArray tail = pdf.right(64).trimmed();
  if (!tail.endsWith("%%EOF")) return false;
  const qsizetype at = tail.lastIndexOf("startxref");
  if (at < 0) return false;
  bool ok = false;
  const qint64 xref = tail.mid(at + 9, tail.size() - 5 - at - 9).trimmed().toLongLong(&ok);
  return ok && xref > 0 && xref < size - 4 && pdf.mid(xref, 4) == "xref";
}

}  // namespace

QtReportPrinter::QtReportPrinter(const std::optional<PrintChoice>& choice, const QFont& face,
                                 std::function<bool()> wanted)
    : wanted_(std::move(wanted)), font_(face) {
  // Qt spools a job for a print queue to a file: a limit on file sizes
  // fails the job, not the program.
  IgnoreFileSizeSignal();
  font_.setWeight(QFont::Normal);
  font_.setItalic(false);
  font_.setUnderline(false);
  font_.setStrikeOut(false);
  if (choice && choice->ToFile()) {
    // Drawn into memory and checked there; the file is only written once
    // the report is whole. No print system is asked.
    pdf_target_ = choice->file;
    if (pdf_target_.isEmpty()) return;
    pdf_buffer_.setBuffer(&pdf_bytes_);
    pdf_buffer_.open(QIODevice::WriteOnly);
    pdf_ = std::make_unique<QPdfWriter>(&pdf_buffer_);
    pdf_->setResolution(kPdfResolution);
    pdf_->setTitle(choice->doc_name);
    QPageLayout layout = choice->layout;
    if (choice->full_page) layout.setMode(QPageLayout::FullPageMode);
    pdf_->setPageLayout(layout);
    return;
  }
  // The print system's default printer as it is now, or the chosen queue.
  job_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (choice) {
    ApplyChoice(*choice, *job_);
    printer_missing_ =
        job_->outputFormat() != QPrinter::NativeFormat || job_->printerName() != choice->printer;
    chosen_queue_ = choice->printer;
  }
  job_->setDocName(choice ? choice->doc_name : QString(kReportDocName));
}

// A PDF job that failed half-way only ever reached memory. A native one is
// ended only where nothing is sent by it: Qt hands the job to CUPS when the
// painter ends, and QPrinter::abort() does not stop that, so a job given up
// half-way keeps its painter and printer for good.
QtReportPrinter::~QtReportPrinter() {
  if (painter_->isActive() && job_) {
    (void)painter_.release();
    (void)job_.release();
  } else if (painter_->isActive()) {
    painter_->end();
  }
}

void QtReportPrinter::SetFontSize(float points) {
  font_.setPointSizeF(points);
  if (painter_->isActive()) painter_->setFont(font_);
}

float QtReportPrinter::ScaleHeight() {
  if (printer_missing_) throw PrintFailure(MissingPrinter(chosen_queue_));
  if (!pdf_ && !job_) throw PrintFailure("no output file chosen");
  const QRectF area = device().pageLayout().paintRect(QPageLayout::Point);
  if (area.height() <= 0) throw PrintFailure("no printable area");
  return static_cast<float>(area.height() * kTwipsPerPoint);
}

void QtReportPrinter::Begin() {
  if (printer_missing_) throw PrintFailure(MissingPrinter(chosen_queue_));
  // Where the font system has no font at all, Qt draws every character as
  // a box: a page of black bars is no report.
  if (QFontInfo(font_).family().isEmpty()) throw PrintFailure("no font to draw the report in");
  if (wanted_ && !wanted_()) throw PrintFailure(kGivenUp);
  if (pdf_) {
    if (!painter_->begin(pdf_.get())) throw PrintFailure("cannot start the PDF file");
  } else if (!job_) {
    throw PrintFailure("no output file chosen");
  } else if (job_->outputFormat() == QPrinter::PdfFormat) {
    // With no printer at all Qt falls back to PDF output without a file name.
    throw PrintFailure(MissingPrinter(QString()));
  } else if (!painter_->begin(job_.get())) {
    throw PrintFailure("cannot start the print job on " + job_->printerName().toStdString());
  }
  painter_->setFont(font_);
}

void QtReportPrinter::PrintLines(const std::string& text) {
  if (!painter_->isActive()) Begin();
  else if (page_finished_ && !device().newPage()) throw PrintFailure("cannot start a new page");
  page_finished_ = false;

  QPagedPaintDevice& on = device();
  const double dots_per_twip = on.logicalDpiY() / kTwipsPerInch;
  const QFontMetricsF metrics(font_, &on);
  double y = current_y_ * dots_per_twip;
  // Each line is its own left-to-right paragraph: left alone, Qt would take
  // the direction from its first strong character, so a date that starts
  // with a right-to-left mark would run from the right, indent and all.
  QTextOption left_to_right(Qt::AlignLeft | Qt::AlignAbsolute);
  left_to_right.setTextDirection(Qt::LeftToRight);
  left_to_right.setWrapMode(QTextOption::NoWrap);
  const QString all = QString::fromStdString(text);
  for (const QString& line : all.split(u'\n')) {
    if (!line.isEmpty()) {
      QTextLayout layout(line, font_, &on);
      layout.setTextOption(left_to_right);
      layout.beginLayout();
      QTextLine row = layout.createLine();
      layout.endLayout();
      if (row.isValid())
        layout.draw(painter_.get(), QPointF(0.0, y + metrics.ascent() - row.ascent()));
    }
    y += metrics.height();
  }
  current_y_ = static_cast<float>(y / dots_per_twip);
}

void QtReportPrinter::NewPage() {
  // Qt's newPage() followed by end() would add an empty sheet, so the page
  // break is only noted; the next PrintLines turns it into a real one.
  if (painter_->isActive()) page_finished_ = true;
}

void QtReportPrinter::EndDoc() {
  if (!painter_->isActive()) return;
  if (job_ && wanted_ && !wanted_()) throw PrintFailure(kGivenUp);
  const std::time_t handed_over = std::time(nullptr);
  if (!painter_->end()) throw PrintFailure("the print job was refused");
  page_finished_ = false;
  if (!pdf_target_.isEmpty()) return CommitPdf();
  if (job_->printerState() == QPrinter::Error) throw PrintFailure("the printer reports an error");
  if (job_->outputFormat() == QPrinter::NativeFormat) {
    // Qt hands the job to CUPS inside end() and drops the answer, so a queue
    // that refuses jobs would look like success. Its call was the last CUPS
    // request of this thread, whose status CUPS keeps for us.
    const CupsAnswer refused = LastCupsAnswer();
    // IPP_STATUS_ERROR_NOT_FOUND, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS
    constexpr int kNotFound = 0x0406, kNotAccepting = 0x0506;
    const std::string queue = job_->printerName().toStdString();
    if (refused.status == kNotAccepting)
      throw PrintFailure("the queue " + queue + " rejects jobs (" + refused.text + ")");
    if (refused.status == kNotFound) throw PrintFailure("the queue " + queue + " is gone");
    if (refused.status != 0) {
      const std::string unreachable = UnreachableServer();
      throw PrintFailure(unreachable.empty() ? refused.text : unreachable);
    }
    // The server took the job only after the window had given it up and
    // told the user it failed: it must not print.
    if (wanted_ && !wanted_())
      throw PrintFailure(CancelLateJob(job_->printerName(), job_->docName(), handed_over));
  }
}

void QtReportPrinter::CommitPdf() {
  pdf_.reset();
  if (!IsCompletePdf(pdf_bytes_)) throw PrintFailure("the PDF file was not made whole");
  WriteReportFile(QFile::encodeName(pdf_target_).toStdString(),
                  std::string_view(pdf_bytes_.constData(), size_t(pdf_bytes_.size())), wanted_);
}

}  // namespace karvolt
