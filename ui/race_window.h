// SPDX-License-Identifier: GPL-3.0-or-later
// The main window (object name "Form1"). One update runs: Enter in a field
// -> UpdateOutput (input/) -> CheckInputs -> ComputeMagicNumbers ->
// ComputeProbability (model/) -> the result labels, written back through
// the RaceForm interface.
// Every event handler here only starts one named operation.
#pragma once

#include <QColor>
#include <QMainWindow>
#include <array>
#include <optional>

#include "input/race_form.h"
#include "model/message.h"
#include "model/race_state.h"
#include "print/print_job.h"
#include "print/print_setup.h"
#include "report/program_info.h"
#include "ui/window_layout.h"

namespace karvolt {

class RaceWindow : public QMainWindow, public RaceForm {
  Q_OBJECT

 public:
  explicit RaceWindow(RaceState& race, QWidget* parent = nullptr);
  ~RaceWindow() override;

  // RaceForm, over the widgets.
  std::string FieldText(Field f) const override;
  void SetFieldText(Field f, const std::string& text) override;
  void SetMark(Mark m, const std::string& caption) override;
  void SetColor(Tinted t, Rgb color) override;
  std::string ResultText(Result r) const override;
  void SetResultText(Result r, const std::string& caption) override;

  // The commands.
  void UpdateOutputCommand();
  void CheckInputsCommand();
  void AboutCommand();
  void TestCommand();
  void ResetCommand();
  void ExitCommand();
  void PrintCommand();
  void PrintSetupCommand();

  const ProgramInfo& programInfo() const { return info_; }
  // The printer settings the window prints with, as Print Setup confirmed
  // them (see PrinterSettings).
  PrinterSettings& printerSettings() { return printer_; }
  // What runs a print job for a print queue and how long the print command
  // waits for it (RunPrintJob's `run` and `limit`): a test puts a stand-in for
  // the print system here.
  void SetPrintJob(JobRunner run, std::chrono::milliseconds wait) {
    print_job_ = std::move(run);
    print_wait_ = wait;
  }
  // How long the print command and Print Setup let the print server take
  // (kPrintServerWait): a test that waits it out sets a shorter one.
  void SetPrintServerWait(std::chrono::milliseconds wait) {
    print_wait_ = wait;
    printer_.SetWait(wait);
  }
  // Height of one line in the window's font, in twips.
  double LineHeightTwips() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void BuildMenus();
  void Load();
  void LostFocus(Field f);
  void TakeSchemeColours();
  void ShowColour(Tinted t);

  RaceState& race_;
  ProgramInfo info_;
  MessageFn message_;
  WindowControls controls_;
  // The field that held the focus when a menu, a popup or another window
  // took it: its LostFocus runs when the focus lands on another control.
  int focus_away_from_ = -1;
  PrinterSettings printer_;
  JobRunner print_job_ = RunReportJob;
  std::chrono::milliseconds print_wait_ = kPrintServerWait;
  // The check colours as drawn on the scheme's background (see SetColor),
  // read from the palette at start and again on each change of it.
  Rgb scheme_base_, scheme_text_, normal_shown_, error_shown_;
  // What the checks last asked each tinted control for (none yet: its
  // design colour), and the colour it is drawn in.
  std::array<std::optional<Rgb>, kTintedCount> asked_{};
  std::array<QColor, kTintedCount> shown_{};
};

}  // namespace karvolt
