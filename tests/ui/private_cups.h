// SPDX-License-Identifier: GPL-3.0-or-later
// The queues of the private CUPS server that print/cups_print_test.sh starts
// (A, the default, B and PDF, file devices in KARVOLT_CUPS_OUT): changing
// them and seeing which printed.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Jobs the private server has finished on a queue.
inline int Completed(const QString& queue) {
  const QString jobs = Run("lpstat", {"-W", "completed", "-o", queue});
  return int(jobs.split('\n', Qt::SkipEmptyParts).size());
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
