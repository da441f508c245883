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
#include "model/message_fn.h"
#include "model/race_state.h"
#include "print/print_job.h"
#include "print/print_setup.h"
#include "report/program_info.h"
#include "ui/announcer.h"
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
  void ShowColours();
  void ShowColour(Tinted t);
  void SayResults();

  RaceState& race_;
  ProgramInfo info_;
  MessageFn message_;
  WindowControls controls_;
  // What a screen reader is told after a command (see UpdateOutputCommand).
  Announcer announcer_{*this};
  // The field that held the focus when a menu, a popup or another window
  // took it: its LostFocus runs when the focus lands on another control.
  int focus_away_from_ = -1;
  PrinterSettings printer_;
  JobRunner print_job_ = RunReportJob;
  std::chrono::milliseconds print_wait_ = kPrintServerWait;
  // What the checks last asked each tinted control for (none yet: its
  // design colour), and the colour it is drawn in, chosen against the
  // background it is drawn on (see SetColor).
  ByTinted<std::optional<Rgb>> asked_{};
  ByTinted<QColor> shown_{};
  // What each shown colour was chosen from, so that an update that changes
  // none of it chooses nothing again.
  struct ChosenFrom {
    Rgb asked, background, scheme_text;
    double ratio = 0;
    friend bool operator==(const ChosenFrom&, const ChosenFrom&) = default;
  };
  ByTinted<std::optional<ChosenFrom>> chosen_from_{};
  // The contrast the scheme's check colours need (TextContrastFor), taken
  // from the window's palette at start and on each change of it.
  double text_ratio_ = 0;
  void TakeTextRatio();
};

}  // namespace karvolt
