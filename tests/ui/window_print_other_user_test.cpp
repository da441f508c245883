// SPDX-License-Identifier: GPL-3.0-or-later
// Print Setup on a machine shared with another user (nobody, where the test
// runs as root), who plants a link, a pipe or a file of theirs at the name
// the user chooses in a folder everyone may write, or races a link there:
// OK refuses it in Qt's words and nothing is written through it.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>
#include <optional>

#include "tests/ui/window_print_fixture.h"

using namespace karvolt::test_support;

namespace {

// The second user, or none where this process cannot act as another.
const struct passwd* SecondUser() {
  const struct passwd* nobody = ::getpwnam("nobody");
  return ::geteuid() == 0 ? nobody : nullptr;
}

// setpriv's arguments that run a command as `user`.
QStringList As(const struct passwd* user) {
  return {"--reuid", QString::number(user->pw_uid), "--regid", QString::number(user->pw_gid),
          "--clear-groups"};
}

}  // namespace

class WindowPrintOtherUserTest : public PrintWindowTest {
  Q_OBJECT

 private slots:
  void init() { Start(); }
  void cleanup() { Stop(); }

  // A link another user planted at the chosen name, in a folder everyone
  // may write (sticky, as /tmp): OK in Print Setup refuses the name before
  // Qt's own check opens it (which would create the file the link points
  // to), and the choice stays. A plain file there is asked about, as Qt
  // asks, and taken.
  void setupRefusesAPlantedLink() {
    const struct passwd* nobody = SecondUser();
    if (!nobody) QSKIP("needs a second user: run as root");
    const QString shared = path("shared"), hidden = path("private");
    QVERIFY(makeFolders({{shared, 01777}, {hidden, 0700}}));
    const QString target = hidden + "/created.txt", link = shared + "/report.pdf";
    QCOMPARE(QProcess::execute("setpriv", As(nobody) + QStringList{"ln", "-s", target, link}), 0);
    printTo(path("report.pdf"));
    const std::optional<karvolt::PrintChoice> before = w_->printerSettings().choice();

    QStringList boxes;
    chooseInSetup(link, boxes);
    QCOMPARE(boxes, QStringList{"File " + link +
                                " is not writable.\nPlease choose a different file name."});
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(w_->printerSettings().choice() == before);
    QCOMPARE(TakePrintLog(),
             QStringList{"karvolt.print: Print Setup: will not follow the link at " + link});

    const QString plain = path("plain.pdf");
    QFile old(plain);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    boxes.clear();
    chooseInSetup(plain, boxes);
    QCOMPARE(boxes, QStringList{plain + " already exists.\nDo you want to overwrite it?"});
    QCOMPARE(w_->printerSettings().choice()->file, plain);
  }

  // The user's own link, which another user moves onto the chosen name in a
  // folder where everyone may rename (0777, not sticky): the next Ctrl+P
  // fails with the one line, nothing appears in the user's private folder,
  // and Print Setup refuses the name; once the link is gone the print goes
  // out to a file of the user's own there.
  void printRefusesTheUsersOwnLinkMovedOntoTheName() {
    const struct passwd* nobody = SecondUser();
    if (!nobody) QSKIP("needs a second user: run as root");
    const QString shared = path("shared"), hidden = path("private");
    QVERIFY(makeFolders({{shared, 0777}, {hidden, 0700}}));
    const QString target = hidden + "/created.txt", mine = shared + "/mine",
                  name = shared + "/report.pdf";
    QVERIFY(QFile::link(target, mine));
    printTo(name);
    QCOMPARE(QProcess::execute("setpriv", As(nobody) + QStringList{"mv", mine, name}), 0);

    QCOMPARE(print(), kPrintFailure);
    QCOMPARE(TakePrintLog(),
             QStringList{"karvolt.print: will not follow " + name +
                         ": a link that another user may have placed in a folder others can "
                         "change"});
    QVERIFY(!QFileInfo::exists(target));
    QStringList boxes;
    chooseInSetup(name, boxes);
    QCOMPARE(boxes, QStringList{"File " + name +
                                " is not writable.\nPlease choose a different file name."});
    QCOMPARE(TakePrintLog(),
             QStringList{"karvolt.print: Print Setup: will not follow the link at " + name});

    QVERIFY(QFile::remove(name));
    QCOMPARE(print(), QString());
    QVERIFY(QFileInfo(name).isFile() && !QFileInfo(name).isSymLink());
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(TakePrintLog().isEmpty());
  }

  // What another user leaves at a name in a shared folder and Qt's own check
  // would open or take: a pipe (which blocked the dialog until someone
  // opened its other end) and an empty file of theirs (which would stay
  // theirs, report and all). OK refuses both at once in Qt's words, with
  // one line in the log, and the choice stays; a file of one's own there
  // is then asked about and taken.
  void setupRefusesAPipeAndAnotherUsersFile() {
    const struct passwd* nobody = SecondUser();
    if (!nobody) QSKIP("needs a second user: run as root");
    const QString shared = path("shared");
    QVERIFY(makeFolders({{shared, 01777}}));
    const QString pipe = shared + "/report.pdf", theirs = shared + "/pre.pdf";
    QCOMPARE(QProcess::execute("setpriv", As(nobody) + QStringList{"mkfifo", "-m", "0666", pipe}),
             0);
    QCOMPARE(QProcess::execute("setpriv",
                               As(nobody) + QStringList{"sh", "-c", "umask 0; : > " + theirs}),
             0);
    // Should the dialog open the pipe after all, a reader lets it go on
    // after 3 s rather than hang the test.
    QProcess reader;
    reader.start("timeout", {"6", "sh", "-c", "sleep 3; cat \"$0\" > /dev/null", pipe});
    printTo(path("report.pdf"));
    const std::optional<karvolt::PrintChoice> before = w_->printerSettings().choice();

    struct Row {
      QString file;
      QString box;
      QString log;
    };
    const QList<Row> rows{
        {pipe, "File " + pipe + " is not writable.\nPlease choose a different file name.",
         "karvolt.print: Print Setup: cannot write " + pipe + ": not a regular file"},
        {theirs, "File " + theirs + " is not writable.\nPlease choose a different file name.",
         "karvolt.print: Print Setup: will not write into " + theirs +
             ": a file that another user owns in a folder others can change"},
    };
    for (const Row& row : rows) {
      QStringList boxes;
      QElapsedTimer took;
      took.start();
      chooseInSetup(row.file, boxes);
      QVERIFY2(took.elapsed() < 2000,
               qPrintable(row.file + ": " + QString::number(took.elapsed())));
      QCOMPARE(boxes, QStringList{row.box});
      QCOMPARE(TakePrintLog(), QStringList{row.log});
      QVERIFY(w_->printerSettings().choice() == before);
    }
    struct stat st = {};
    QVERIFY(::stat(QFile::encodeName(theirs).constData(), &st) == 0 && st.st_size == 0 &&
            st.st_uid == nobody->pw_uid);

    const QString mine = shared + "/mine.pdf";
    QFile old(mine);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QStringList boxes;
    chooseInSetup(mine, boxes);
    QCOMPARE(boxes, QStringList{mine + " already exists.\nDo you want to overwrite it?"});
    QCOMPARE(w_->printerSettings().choice()->file, mine);
    QVERIFY(TakePrintLog().isEmpty());
    reader.kill();
    reader.waitForFinished();
  }

  // Another user turns the chosen name into a link to the victim's folder
  // and back, as fast as they can, while the victim confirms Print Setup
  // again and again: the name is looked at once and never opened, so no
  // file ever appears through the link (Qt's own check, which opened the
  // name after the link check, created one).
  void setupNeverOpensTheNameThroughARacingLink() {
    const struct passwd* nobody = SecondUser();
    if (!nobody) QSKIP("needs a second user: run as root");
    const QString shared = path("shared"), hidden = path("private");
    QVERIFY(makeFolders({{shared, 0777}, {hidden, 0700}}));
    const QString target = hidden + "/created.txt", name = shared + "/report.pdf";
    const QByteArray to = QFile::encodeName(target), at = QFile::encodeName(name);
    // Only calls that are safe in the child of a process with threads.
    const pid_t attacker = ::fork();
    if (attacker == 0) {
      if (::setgroups(0, nullptr) != 0 ||
          ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) != 0 ||
          ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0)
        ::_exit(3);
      for (;;) {
        // Where the name is taken, the next round tries again.
        [[maybe_unused]] const int planted = ::symlink(to.constData(), at.constData());
        (void)::unlink(at.constData());
      }
    }
    QVERIFY(attacker > 0);
    int refused = 0, taken = 0;
    for (int round = 0; round < 60 && !QFileInfo::exists(target); ++round) {
      QStringList boxes;
      chooseInSetup(name, boxes);
      if (boxes.isEmpty()) ++taken;
      else ++refused;
    }
    ::kill(attacker, SIGKILL);
    ::waitpid(attacker, nullptr, 0);
    const QString rounds = QString("%1 rounds refused, %2 taken").arg(refused).arg(taken);
    QVERIFY2(!QFileInfo::exists(target),
             qPrintable("a file was created through the link after " + rounds));
    qInfo("%s", qPrintable(rounds));
    QCOMPARE(TakePrintLog().size(), refused);
  }
};

QTEST_MAIN(WindowPrintOtherUserTest)
#include "window_print_other_user_test.moc"
