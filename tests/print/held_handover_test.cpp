// SPDX-License-Identifier: GPL-3.0-or-later
// The held handover's decisions (print/held_handover.h) against a stand-in
// print system, where no CUPS server runs: which job is created, released or
// cancelled, and what the reason says, when the window gives the job up at
// each step, when the server refuses, and the print after it.
#include <cups/ipp.h>

#include <QtTest>
#include <map>
#include <string>
#include <vector>

#include "print/held_handover.h"

using namespace karvolt;

namespace {

// The step in the middle of which the window gives the job up.
enum class GiveUpAt { kNever, kBeforeAll, kCreate, kSend, kRelease };

// A print system that keeps its jobs in memory: a held job prints once it
// is released, a cancelled one never.
class StandInSystem : public HoldingPrintSystem {
 public:
  struct Job {
    std::string title;
    JobOptions options;
    bool held = true, sent = false, cancelled = false, printed = false;
  };
  std::map<int, Job> jobs;
  std::vector<std::string> calls;
  int next = 1;
  int refuse_create = 0;                  // an ipp_status_t
  GiveUpAt refuse_at = GiveUpAt::kNever;  // the step the server refuses
  std::string released_until;             // the hold a release put back
  GiveUpAt give_up_at = GiveUpAt::kNever;
  JobHandover* handover = nullptr;

  int CreateHeldJob(const std::string& queue, const std::string& title,
                    const JobOptions& options) override {
    calls.push_back("create " + queue);
    At(GiveUpAt::kCreate);
    if (refuse_create) {
      refusal_ = {refuse_create, "refused"};
      return 0;
    }
    jobs[next] = {title, options};
    return next++;
  }
  bool SendDocument(const std::string&, int job, std::string_view pdf) override {
    calls.push_back("send " + std::to_string(job));
    At(GiveUpAt::kSend);
    if (refuse_at == GiveUpAt::kSend) {
      refusal_ = {IPP_STATUS_ERROR_DOCUMENT_FORMAT_NOT_SUPPORTED, "document not taken"};
      return false;
    }
    jobs[job].sent = !pdf.empty();
    return true;
  }
  bool Release(int job, const std::string& hold) override {
    calls.push_back("release " + std::to_string(job));
    At(GiveUpAt::kRelease);
    if (refuse_at == GiveUpAt::kRelease) {
      refusal_ = {IPP_STATUS_ERROR_NOT_POSSIBLE, "not possible"};
      return false;
    }
    released_until = hold;
    Job& j = jobs[job];
    j.held = !hold.empty();
    if (!j.held && j.sent && !j.cancelled) j.printed = true;
    return true;
  }
  bool Cancel(const std::string&, int job) override {
    calls.push_back("cancel " + std::to_string(job));
    Job& j = jobs[job];
    if (j.printed) return false;
    j.cancelled = true;
    return true;
  }
  JobFate Fate(int job) override {
    const Job& j = jobs[job];
    if (j.printed) return JobFate::kPrinted;
    return j.cancelled ? JobFate::kCancelledUnprinted : JobFate::kUnknown;
  }
  Refusal LastRefusal() override { return refusal_; }
  std::string Unreachable() override { return {}; }

 private:
  void At(GiveUpAt step) {
    if (step == give_up_at && handover) handover->GiveUp();
  }
  Refusal refusal_;
};

constexpr const char* kTitle = "Karvolt report";

}  // namespace

Q_DECLARE_METATYPE(GiveUpAt)

class HeldHandoverTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row: one print with a job of the same user and title already held
  // on the queue (job 1, not the window's), then a print that nobody gives
  // up. The other job is never touched; the window's job prints exactly
  // when the reason is empty.
  void handOver_data() {
    QTest::addColumn<GiveUpAt>("give_up_at");
    QTest::addColumn<int>("refuse_create");
    QTest::addColumn<GiveUpAt>("refuse_at");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("calls");
    const QString late = "the print server took the job after it was given up; ";
    const QString cancelled = late + "it was cancelled there and printed nothing (job 2)";
    QTest::newRow("printed") << GiveUpAt::kNever << 0 << GiveUpAt::kNever << QString()
                             << "create A, send 2, release 2";
    QTest::newRow("queue rejects jobs")
        << GiveUpAt::kNever << int(IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) << GiveUpAt::kNever
        << "the queue A rejects jobs (refused)"
        << "create A";
    QTest::newRow("queue gone") << GiveUpAt::kNever << int(IPP_STATUS_ERROR_NOT_FOUND)
                                << GiveUpAt::kNever << "the queue A is gone"
                                << "create A";
    QTest::newRow("given up before the job was made")
        << GiveUpAt::kBeforeAll << 0 << GiveUpAt::kNever << QString(kGivenUp) << "";
    QTest::newRow("given up while the job was made")
        << GiveUpAt::kCreate << 0 << GiveUpAt::kNever << cancelled << "create A, cancel 2";
    QTest::newRow("given up while the document was sent")
        << GiveUpAt::kSend << 0 << GiveUpAt::kNever << cancelled << "create A, send 2, cancel 2";
    // Once let go, the window can no longer give it up: it prints.
    QTest::newRow("given up while it was released") << GiveUpAt::kRelease << 0 << GiveUpAt::kNever
                                                    << QString() << "create A, send 2, release 2";
    QTest::newRow("release refused")
        << GiveUpAt::kNever << 0 << GiveUpAt::kRelease
        << "the print server did not let job 2 go to print (not possible); it was cancelled"
        << "create A, send 2, release 2, cancel 2";
    // A document the server would not take: its job, held, is cancelled
    // rather than left on the queue, held for good.
    QTest::newRow("document refused")
        << GiveUpAt::kNever << 0 << GiveUpAt::kSend << "document not taken"
        << "create A, send 2, cancel 2";
  }
  void handOver() {
    QFETCH(GiveUpAt, give_up_at);
    QFETCH(int, refuse_create);
    QFETCH(GiveUpAt, refuse_at);
    QFETCH(QString, reason);
    QFETCH(QString, calls);
    StandInSystem system;
    system.jobs[system.next++] = {kTitle, {{"job-hold-until", "indefinite"}}};
    system.refuse_create = refuse_create;
    system.refuse_at = refuse_at;
    JobHandover handover;
    system.handover = &handover;
    system.give_up_at = give_up_at;
    if (give_up_at == GiveUpAt::kBeforeAll) handover.GiveUp();
    const std::string said = HandOverHeld(system, "A", kTitle, {{"media", "A4"}}, "%PDF", handover);
    QCOMPARE(QString::fromStdString(said), reason);
    QStringList made;
    for (const std::string& c : system.calls) made << QString::fromStdString(c);
    QCOMPARE(made.join(", "), calls);
    // The other job of the same user and title: untouched, still held.
    QVERIFY(system.jobs[1].held && !system.jobs[1].cancelled && !system.jobs[1].printed);
    if (system.jobs.count(2)) {
      const StandInSystem::Job& mine = system.jobs[2];
      QCOMPARE(mine.printed, reason.isEmpty());
      QCOMPARE(mine.title, std::string(kTitle));
      // Created held, with the options given.
      QCOMPARE(mine.options, (JobOptions{{"media", "A4"}, {"job-hold-until", "indefinite"}}));
    }

    // The next print, which nobody gives up, prints.
    system.calls.clear();
    system.refuse_create = 0;
    system.refuse_at = GiveUpAt::kNever;
    system.give_up_at = GiveUpAt::kNever;
    JobHandover next;
    system.handover = &next;
    QCOMPARE(HandOverHeld(system, "A", kTitle, {}, "%PDF", next), std::string());
    const int id = system.next - 1;
    QVERIFY(system.jobs[id].printed);
    QVERIFY(!system.jobs[1].printed);
  }

  // A hold the user chose among the job options is put back in place of the
  // program's own when the job is let go; "no-hold" is no hold.
  void usersOwnHoldIsKept_data() {
    QTest::addColumn<QString>("hold");
    QTest::addColumn<QString>("kept");
    QTest::newRow("night") << "night"
                           << "night";
    QTest::newRow("no-hold") << "no-hold"
                             << "";
  }
  void usersOwnHoldIsKept() {
    QFETCH(QString, hold);
    QFETCH(QString, kept);
    StandInSystem system;
    JobHandover handover;
    const std::string h = hold.toStdString();
    QCOMPARE(HandOverHeld(system, "A", kTitle, {{"job-hold-until", h}, {"copies", "2"}}, "%PDF",
                          handover),
             std::string());
    QCOMPARE(system.jobs[1].options,
             (JobOptions{{"copies", "2"}, {"job-hold-until", "indefinite"}}));
    QCOMPARE(QString::fromStdString(system.released_until), kept);
    QCOMPARE(system.jobs[1].printed, kept.isEmpty());
  }

  // The window and the job decide once: whoever comes second loses.
  void oneDecision() {
    JobHandover given_up;
    QVERIFY(given_up.GiveUp());
    QVERIFY(!given_up.Commit());
    QVERIFY(given_up.GiveUp());
    QVERIFY(!given_up.Wanted());
    JobHandover committed;
    QVERIFY(committed.Commit());
    QVERIFY(!committed.GiveUp());
    QVERIFY(!committed.Wanted());
  }
};

QTEST_APPLESS_MAIN(HeldHandoverTest)
#include "held_handover_test.moc"
