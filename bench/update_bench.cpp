// SPDX-License-Identifier: GPL-3.0-or-later
// UpdateOutput on a plain form and on the window, and one print of the
// report to a PDF file through the window's own print command, back to back
// and after a pause.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <thread>

#include "input/number_text.h"
#include "input/results.h"
#include "tests/support/print_helpers.h"
#include "ui/race_window.h"

namespace {

// Args: GL1, GL2, GE, GA2.
void BM_UpdateOutput(benchmark::State& state) {
  karvolt::PlainForm form;
  karvolt::RaceState race;
  const std::string fields[] = {std::to_string(state.range(0)), std::to_string(state.range(1)),
                                std::to_string(state.range(2)),
                                karvolt::HalfGameText(static_cast<int>(state.range(3)))};
  int failures = 0;
  const karvolt::MessageFn count = [&](const std::string&) { ++failures; };
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) form.fields[i] = fields[i];
    karvolt::UpdateOutput(form, race, count);
    benchmark::DoNotOptimize(form.results[0].data());
  }
  if (failures) state.SkipWithError("the race failed");
}

BENCHMARK(BM_UpdateOutput)
    ->ArgNames({"GL1", "GL2", "GE", "GA2"})
    ->Args({6, 7, 0, 3})
    ->Args({511, 511, 0, 0})
    ->Args({700, 700, 378, 0})
    ->Args({1022, 1022, 1022, 0});

// One update through the window, as Enter in a field runs it: the widgets'
// texts, marks and colours, on the shown window (the repaints it asks for
// are left to an event loop, which does not run here).
void BM_WindowUpdateOutput(benchmark::State& state) {
  karvolt::RaceState race;
  karvolt::RaceWindow window(race);
  window.show();
  window.findChild<QAction*>("Test")->trigger();
  for (auto _ : state) window.UpdateOutputCommand();
  state.SetLabel("Test race");
}

BENCHMARK(BM_WindowUpdateOutput);

// The window after Help > Test, printing to a PDF file of a folder of its
// own, as Print Setup leaves it after "Print to File (PDF)".
struct PdfWindow {
  QTemporaryDir dir;
  karvolt::RaceState race;
  karvolt::RaceWindow window{race};
  PdfWindow() {
    window.findChild<QAction*>("Test")->trigger();
    window.printerSettings().Confirm(karvolt::test_support::FileChoice(dir.filePath("report.pdf")));
  }
};

void BM_PrintToPdf(benchmark::State& state) {
  PdfWindow pdf;
  for (auto _ : state) pdf.window.PrintCommand();
  state.SetLabel("one page, Test race");
}

BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond);

// One print after the program has sat idle, as a user prints: the pause
// (range(0) ms, not timed) lets the processor and the caches go cold, and
// such a print takes about twice as long as one of a series back to back.
// A first print is made before the timing, as the user's first print of a
// session would be, so that loading the print code is not counted here.
void BM_PrintToPdfAfterPause(benchmark::State& state) {
  PdfWindow pdf;
  pdf.window.PrintCommand();
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
    state.ResumeTiming();
    pdf.window.PrintCommand();
  }
  state.SetLabel("one page, Test race, after an idle pause");
}

BENCHMARK(BM_PrintToPdfAfterPause)
    ->ArgName("pause_ms")
    ->Arg(200)
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
