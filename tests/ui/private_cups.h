// SPDX-License-Identifier: GPL-3.0-or-later
// The queues of the private CUPS server that print/cups_print_test.sh starts
// (A, the default, B and PDF, file devices in KARVOLT_CUPS_OUT): changing
// them and seeing which printed.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include "tests/support/print_helpers.h"

namespace karvolt::test_support {

// An administration command (lpadmin, cupsreject, ...) that succeeded.
inline bool Admin(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

inline QString CupsOut(const QString& name) {
  return QDir(qEnvironmentVariable("KARVOLT_CUPS_OUT")).filePath(name);
}

// lpstat on the private server itself, past the delaying proxy where
// there is one (KARVOLT_CUPS_DIRECT).
inline QString Lpstat(QStringList args) {
  const QString direct = qEnvironmentVariable("KARVOLT_CUPS_DIRECT");
  if (!direct.isEmpty()) args = QStringList{"-h", direct} + args;
  return Run("lpstat", args);
}

// The numbers of the jobs that lpstat lists ("A-12 root 1024 ...").
inline QList<int> JobNumbers(const QString& listing) {
  QList<int> jobs;
  for (const QString& line : listing.split('\n', Qt::SkipEmptyParts)) {
    const QString id = line.section(' ', 0, 0);
    jobs << id.section('-', -1).toInt();
  }
  return jobs;
}

// Jobs the private server has finished on a queue: printed, cancelled or
// aborted.
inline QList<int> EndedJobs(const QString& queue) {
  return JobNumbers(Lpstat({"-W", "completed", "-o", queue}));
}
inline int Completed(const QString& queue) { return int(EndedJobs(queue).size()); }

// The jobs that put pages on paper, as the server's page log has them
// (KARVOLT_CUPS_LOG/page_log: "QUEUE USER JOB [DATE] PAGE COPIES ..."),
// whatever the program says of them: job number to lines of the log.
inline QMap<int, int> PagesPrinted() {
  QMap<int, int> pages;
  QFile log(QDir(qEnvironmentVariable("KARVOLT_CUPS_LOG")).filePath("page_log"));
  if (!log.open(QIODevice::ReadOnly)) return pages;
  for (const QByteArray& line : log.readAll().split('\n'))
    if (!line.isEmpty()) ++pages[line.split(' ').value(2).toInt()];
  return pages;
}

// Waits for the queue's count of finished jobs; a queue of a file device
// must also have written its file, which is then removed for the next job.
inline void WaitForCompleted(const QString& queue, int count) {
  QTRY_COMPARE_WITH_TIMEOUT(Completed(queue), count, 30000);
  if (queue == "PDF") return;
  const QString out = CupsOut(queue + ".ps");
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out).size() > 0, 30000);
  QVERIFY(QFile::remove(out));
}

// A queue of the private server, as cups_print_test.sh makes them.
inline bool AddQueue(const QString& queue) {
  return Admin("lpadmin", {"-p", queue, "-E", "-v", "file://" + CupsOut(queue + ".ps"), "-m",
                           qEnvironmentVariable("KARVOLT_CUPS_PPD")});
}

inline bool PrintedOn(const QString& queue) { return QFile::exists(CupsOut(queue + ".ps")); }

}  // namespace karvolt::test_support
